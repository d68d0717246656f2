/*
 * Loads the packaged-stock rows that labels print and derives what each label shows. Cargar runs
 * one query per key (a manufacturing order, or a printed batch code with date and workshop), turns
 * every result row into a TEtiquetaStock through LeerFila and drops stock ids it has already seen.
 * The shelf-life date, its kind and the GS1 data all derive from a row's production date,
 * shelf-life days and use-by flag. NumeroEtiquetas and EtiquetasAImprimir both count labels per
 * row through EtiquetasDeFila, so the count and the expanded list agree.
 */
#include "uEtiquetasDatos.h"

#include "dmg_Main.h"
#include "uDbQuery.h"

#include <QSet>
#include <cmath>
#include <functional>

namespace {

// %1 is the production-date expression, which differs per query. A batch's older code replaces its
// code unless it is null or empty, since NULLIF turns '' into NULL.
const QString CamposEtiqueta = QStringLiteral(
    "SELECT s.id AS stock_id, s.id_articulo, s.cantidad_unidades, l.id AS lote_id, "
    "COALESCE(NULLIF(l.codigo_antiguo, ''), l.codigo) AS lote_codigo, %1 AS fecha_produccion, "
    "a.codigo AS articulo_codigo, a.descripcion AS articulo_desc, a.vida_util_dias, a.vida_util_caducidad ");

// A batch without a date takes the date of the order that made it. A stock row belongs to the
// share that booked it; rows from before that link was kept, to every share of their batch.
const QString SqlPorOrden = CamposEtiqueta.arg(QStringLiteral("COALESCE(l.fecha, e.fecha)")) + QStringLiteral(
    "FROM ob_elaboraciones e "
    "JOIN ob_elaboraciones_reparto r ON r.elaboracion_id = e.id "
    "JOIN ge_lotes l ON l.id = r.lote_inclusion_id "
    "JOIN ge_stock_envasado s ON (s.id_reparto = r.id OR (s.id_reparto IS NULL AND s.id_lote = l.id)) "
    "LEFT JOIN ge_articulos a ON a.id = s.id_articulo "
    "WHERE e.id = :orden AND s.estado_fabricacion <> 'CANCELADO' "
    "ORDER BY r.id, s.id");

// This query matches only the older code column and links stock by batch alone, not by share.
const QString SqlPorLote = CamposEtiqueta.arg(QStringLiteral("l.fecha")) + QStringLiteral(
    "FROM ge_lotes l "
    "JOIN ge_stock_envasado s ON s.id_lote = l.id "
    "LEFT JOIN ge_articulos a ON a.id = s.id_articulo "
    "WHERE l.codigo_antiguo = :codigo AND l.fecha = :fecha AND l.id_obrador = :obrador "
    "AND s.estado_fabricacion <> 'CANCELADO' "
    "ORDER BY s.id");

TEtiquetaStock LeerFila(const TDbQuery& q)
{
    TEtiquetaStock e;
    e.StockId = q.FieldByName(QStringLiteral("stock_id")).AsInteger();
    e.ArticuloId = q.FieldByName(QStringLiteral("id_articulo")).AsInteger();
    e.Unidades = q.FieldByName(QStringLiteral("cantidad_unidades")).AsFloat();
    e.LoteId = q.FieldByName(QStringLiteral("lote_id")).AsInteger();
    e.LoteCodigo = q.FieldByName(QStringLiteral("lote_codigo")).AsString().trimmed();
    e.FechaProduccion = q.FieldByName(QStringLiteral("fecha_produccion")).AsDate();
    e.ArticuloCodigo = q.FieldByName(QStringLiteral("articulo_codigo")).AsString();
    e.ArticuloDesc = q.FieldByName(QStringLiteral("articulo_desc")).AsString();
    // A null shelf life leaves VidaUtilDias empty, which later means no date on the label and a
    // warning. The batch is use-by only when vida_util_caducidad is exactly 1.
    const TField& dias = q.FieldByName(QStringLiteral("vida_util_dias"));
    if (!dias.IsNull()) e.VidaUtilDias = dias.AsInteger();
    e.Caducidad = q.FieldByName(QStringLiteral("vida_util_caducidad")).AsInteger() == 1;
    return e;
}

// One prepared statement for every key; a stock row met twice is listed once.
template <typename TClave>
std::vector<TEtiquetaStock> Cargar(const QString& sql, const QList<TClave>& AClaves,
                                   const std::function<void(TDbQuery&, const TClave&)>& AEnlazar)
{
    std::vector<TEtiquetaStock> filas;
    QSet<int> vistas;
    // The query object and its SQL are set up once; for each key the parameters are rebound, the
    // query is reopened, and it is closed before the next key.
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryEtiquetas"));
    q.SetSQL(sql);
    for (const TClave& clave : AClaves) {
        AEnlazar(q, clave);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            TEtiquetaStock e = LeerFila(q);
            // Keys can share stock rows, because the order query also gives every share the
            // unlinked rows of its batch; the first occurrence is kept, in its place.
            if (vistas.contains(e.StockId)) continue;
            vistas.insert(e.StockId);
            filas.push_back(std::move(e));
        }
        q.Close();
    }
    return filas;
}

qint64 EtiquetasDeFila(const TEtiquetaStock& fila, int porFila)
{
    // A positive per-row count wins; otherwise the units are rounded up, with 1e-9 absorbing float
    // noise, and the result is at least 1. For example, 2.3 gives 3, 3.0000000001 gives 3, and 0
    // gives 1.
    if (porFila > 0) return porFila;
    return std::max<qint64>(1, static_cast<qint64>(std::ceil(fila.Unidades - 1e-9)));
}

}  // namespace

QDate FechaVidaUtil(const QDate& AProduccion, std::optional<int> ADias)
{
    // There is no date without a shelf life, without a valid production date, or with negative
    // days; 0 days gives the production date itself.
    if (!ADias || !AProduccion.isValid() || *ADias < 0) return {};
    return AProduccion.addDays(*ADias);
}

TTipoFechaVida TEtiquetaStock::TipoFecha() const
{
    // Ninguna whenever FechaVida is invalid, so the use-by flag alone never produces a date.
    if (!FechaVida().isValid()) return TTipoFechaVida::Ninguna;
    return Caducidad ? TTipoFechaVida::Caducidad : TTipoFechaVida::ConsumoPreferente;
}

QDate TEtiquetaStock::FechaVida() const { return FechaVidaUtil(FechaProduccion, VidaUtilDias); }

QString TextoTipoFecha(TTipoFechaVida ATipo)
{
    switch (ATipo) {
    case TTipoFechaVida::ConsumoPreferente: return QStringLiteral("Consumir preferentemente antes del");
    case TTipoFechaVida::Caducidad: return QStringLiteral("Fecha de caducidad");
    default: return {};
    }
}

QString DatosGs1(const TEtiquetaStock& AEtiqueta)
{
    const QString yymmdd = QStringLiteral("yyMMdd");
    QString datos;
    // For example, a production date of 9 March 2026 adds (11)260309.
    if (AEtiqueta.FechaProduccion.isValid())
        datos += QStringLiteral("(11)") + AEtiqueta.FechaProduccion.toString(yymmdd);
    switch (AEtiqueta.TipoFecha()) {
    case TTipoFechaVida::ConsumoPreferente: datos += QStringLiteral("(15)") + AEtiqueta.FechaVida().toString(yymmdd); break;
    case TTipoFechaVida::Caducidad: datos += QStringLiteral("(17)") + AEtiqueta.FechaVida().toString(yymmdd); break;
    default: break;
    }
    // (10) is always appended, even when the code is empty.
    datos += QStringLiteral("(10)") + AEtiqueta.LoteCodigo;
    return datos;
}

std::vector<TEtiquetaStock> CargarEtiquetasOrdenes(const QList<int>& AOrdenes)
{
    return Cargar<int>(SqlPorOrden, AOrdenes, [](TDbQuery& q, const int& orden) {
        q.ParamByName(QStringLiteral("orden")).SetAsInteger(orden);
    });
}

std::vector<TEtiquetaStock> CargarEtiquetasLotes(const QStringList& ACodigos, const QDate& AFecha, int AObradorId)
{
    // The lambda captures by reference, which holds only because Cargar calls it before this
    // function returns.
    return Cargar<QString>(SqlPorLote, ACodigos, [&](TDbQuery& q, const QString& codigo) {
        q.ParamByName(QStringLiteral("codigo")).SetAsString(codigo);
        q.ParamByName(QStringLiteral("fecha")).SetAsDate(AFecha);
        q.ParamByName(QStringLiteral("obrador")).SetAsInteger(AObradorId);
    });
}

QStringList ArticulosSinVidaUtil(const std::vector<TEtiquetaStock>& AFilas)
{
    QStringList articulos;
    for (const TEtiquetaStock& e : AFilas) {
        // A shelf life of 0 days counts as present; only the missing or negative values that
        // FechaVidaUtil rejects are listed.
        if (e.VidaUtilDias && *e.VidaUtilDias >= 0) continue;
        // Names are deduplicated by the shown text, so two articles with the same description are
        // listed once.
        const QString nombre = e.ArticuloDesc.isEmpty() ? QStringLiteral("Artículo %1").arg(e.ArticuloId) : e.ArticuloDesc;
        if (!articulos.contains(nombre)) articulos << nombre;
    }
    return articulos;
}

QString AvisoSinVidaUtil(const std::vector<TEtiquetaStock>& AFilas)
{
    const QStringList articulos = ArticulosSinVidaUtil(AFilas);
    if (articulos.isEmpty()) return {};
    return QStringLiteral("Los siguientes artículos no tienen vida útil; sus etiquetas se imprimen sin fecha de "
                          "consumo ni de caducidad:\r\n\r\n• ") +
           articulos.join(QStringLiteral("\r\n• "));
}

qint64 NumeroEtiquetas(const std::vector<TEtiquetaStock>& AFilas, int APorFila)
{
    qint64 total = 0;
    for (const TEtiquetaStock& e : AFilas) total += EtiquetasDeFila(e, APorFila);
    return total;
}

std::vector<TEtiquetaStock> EtiquetasAImprimir(const std::vector<TEtiquetaStock>& AFilas, int APorFila)
{
    std::vector<TEtiquetaStock> etiquetas;
    // The reserve is exact, because NumeroEtiquetas sums the same EtiquetasDeFila counts the loop
    // below pushes.
    etiquetas.reserve(static_cast<size_t>(NumeroEtiquetas(AFilas, APorFila)));
    for (const TEtiquetaStock& e : AFilas)
        for (qint64 i = EtiquetasDeFila(e, APorFila); i > 0; --i) etiquetas.push_back(e);
    return etiquetas;
}

QString NombreEmpresaEtiquetas()
{
    // The name held by the data module wins; otherwise an active company is read from the
    // database.
    if (!dmgMain->CurrentCompanyName.trimmed().isEmpty()) return dmgMain->CurrentCompanyName.trimmed();
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryEmpresaEtiquetas"));
    // Sorting on id = :id descending puts the current company first if it is active, then the
    // lowest id; an unparsable current id binds 0.
    q.SetSQL(QStringLiteral("SELECT nombre FROM ge_empresas WHERE activo = 1 ORDER BY id = :id DESC, id LIMIT 1"));
    bool ok = false;
    const int id = dmgMain->CurrentCompanyId.toInt(&ok);
    q.ParamByName(QStringLiteral("id")).SetAsInteger(ok ? id : 0);
    q.Open();
    // The result is empty when no company is active.
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("nombre")).AsString();
}
