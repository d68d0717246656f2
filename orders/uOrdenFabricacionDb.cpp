#include "uOrdenFabricacionDb.h"
#include "dmg_Main.h"
#include "uDbConnection.h"
#include "uDbQuery.h"
#include "uOrdenesConsultas.h"

#include <map>

namespace {

// The statements of one save, each prepared once however many shares there are.
class TSentencias {
public:
    explicit TSentencias(TDbConnection& conn) : FConn(conn) {}

    TDbQuery& Sql(const QString& sql)
    {
        auto& q = FQueries[sql];
        if (!q) {
            q = std::make_unique<TDbQuery>(&FConn, QStringLiteral("qryGuardarOrden"));
            q->SetSQL(sql);
        }
        q->Close();
        return *q;
    }

    int UltimoId()
    {
        TDbQuery& q = Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS last_id"));
        q.Open();
        const int id = q.FieldByName(QStringLiteral("last_id")).AsInteger();
        q.Close();
        return id;
    }

private:
    TDbConnection& FConn;
    std::map<QString, std::unique_ptr<TDbQuery>> FQueries;
};

void SetIdOrNull(TParam& p, int id) { id >= 1 ? p.SetAsInteger(id) : p.Clear(); }

// A share goes with its PENDIENTE stock; its batch stays, other stock too.
void EliminarReparto(TSentencias& s, int ARepartoId, int ALoteId)
{
    TDbQuery& rep = s.Sql(QStringLiteral("DELETE FROM ob_elaboraciones_reparto WHERE id = :id"));
    rep.ParamByName(QStringLiteral("id")).SetAsInteger(ARepartoId);
    rep.ExecSQL();
    if (ALoteId < 1) return;
    TDbQuery& stock = s.Sql(QStringLiteral("DELETE FROM ge_stock_envasado WHERE id_lote = :lote AND estado_fabricacion = 'PENDIENTE'"));
    stock.ParamByName(QStringLiteral("lote")).SetAsInteger(ALoteId);
    stock.ExecSQL();
}

void InsertarStock(TSentencias& s, const TArticuloProducirItem& item)
{
    TDbQuery& q = s.Sql(QStringLiteral(
        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, id_formato_presentacion,   estado_fabricacion, "
        "cantidad_unidades, cantidad_producida, cantidad_reservada, created_at, id_user_creator) VALUES (1, :art, :lote, 1, "
        ":estado, :cant, 0.0, 0.0, NOW(), 1)"));
    q.ParamByName(QStringLiteral("art")).SetAsInteger(item.ArticuloId);
    q.ParamByName(QStringLiteral("lote")).SetAsInteger(item.LoteInclusionId);
    q.ParamByName(QStringLiteral("estado")).SetAsString(item.EstadoFabricacion);
    q.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    q.ExecSQL();
}

void ActualizarRepartoGuardado(TSentencias& s, const TArticuloProducirItem& item)
{
    TDbQuery& rep = s.Sql(QStringLiteral(
        "UPDATE ob_elaboraciones_reparto SET   sabor = :sabor, porcentaje = :porc, cantidad = :cant WHERE id = :id"));
    rep.ParamByName(QStringLiteral("sabor")).SetAsString(item.Sabor);
    rep.ParamByName(QStringLiteral("porc")).SetAsFloat(item.Porcentaje);
    rep.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    rep.ParamByName(QStringLiteral("id")).SetAsInteger(item.RepartoId);
    rep.ExecSQL();
    if (item.LoteInclusionId < 1) return;

    TDbQuery& lote = s.Sql(QStringLiteral(
        "UPDATE ge_lotes SET   codigo_antiguo = :cod_ant,   id_articulo = :articulo,   observaciones = :obs WHERE id = :id"));
    lote.ParamByName(QStringLiteral("cod_ant")).SetAsString(item.LoteCodigo);
    SetIdOrNull(lote.ParamByName(QStringLiteral("articulo")), item.ArticuloId);
    lote.ParamByName(QStringLiteral("obs")).SetAsString(item.Observaciones);
    lote.ParamByName(QStringLiteral("id")).SetAsInteger(item.LoteInclusionId);
    lote.ExecSQL();
    if (item.ArticuloId < 1) return;

    TDbQuery& existe = s.Sql(QStringLiteral("SELECT id FROM ge_stock_envasado WHERE id_lote = :lote"));
    existe.ParamByName(QStringLiteral("lote")).SetAsInteger(item.LoteInclusionId);
    existe.Open();
    const bool hayStock = !existe.IsEmpty();
    existe.Close();
    if (!hayStock) {
        InsertarStock(s, item);
        return;
    }
    TDbQuery& stock = s.Sql(QStringLiteral(
        "UPDATE ge_stock_envasado SET   id_articulo = :art,   cantidad_unidades = :cant,   estado_fabricacion = :estado "
        "WHERE id_lote = :lote"));
    stock.ParamByName(QStringLiteral("art")).SetAsInteger(item.ArticuloId);
    stock.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    stock.ParamByName(QStringLiteral("estado")).SetAsString(item.EstadoFabricacion);
    stock.ParamByName(QStringLiteral("lote")).SetAsInteger(item.LoteInclusionId);
    stock.ExecSQL();
}

void InsertarRepartoNuevo(TdmgMain& dm, TSentencias& s, int AElaboracionId, const TCabeceraOrden& c,
                          TArticuloProducirItem& item)
{
    if (item.LoteInclusionId == 0) {
        const int codigo = dm.GetNextCodigoLote();
        TDbQuery& lote = s.Sql(QStringLiteral(
            "INSERT INTO ge_lotes (codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones, activo, "
            "id_user_creator) VALUES (:codigo, :cod_ant, :receta, :articulo, :obrador, :fecha, :obs, 1, 1)"));
        lote.ParamByName(QStringLiteral("codigo")).SetAsInteger(codigo);
        lote.ParamByName(QStringLiteral("cod_ant")).SetAsString(item.LoteCodigo);
        lote.ParamByName(QStringLiteral("receta")).SetAsInteger(c.RecetaId);
        SetIdOrNull(lote.ParamByName(QStringLiteral("articulo")), item.ArticuloId);
        lote.ParamByName(QStringLiteral("obrador")).SetAsInteger(c.ObradorId);
        lote.ParamByName(QStringLiteral("fecha")).SetAsDate(c.Fecha);
        lote.ParamByName(QStringLiteral("obs")).SetAsString(item.Observaciones);
        lote.ExecSQL();
        item.LoteInclusionId = s.UltimoId();
    }
    TDbQuery& rep = s.Sql(QStringLiteral(
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id, "
        "id_user_creator) VALUES (:elab, :sabor, :porc, :cant, :lote, 1)"));
    rep.ParamByName(QStringLiteral("elab")).SetAsInteger(AElaboracionId);
    rep.ParamByName(QStringLiteral("sabor")).SetAsString(item.Sabor);
    rep.ParamByName(QStringLiteral("porc")).SetAsFloat(item.Porcentaje);
    rep.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    rep.ParamByName(QStringLiteral("lote")).SetAsInteger(item.LoteInclusionId);
    rep.ExecSQL();
    item.RepartoId = s.UltimoId();
    if (item.ArticuloId >= 1) InsertarStock(s, item);
}

void BindCabecera(TDbQuery& q, const TCabeceraOrden& c)
{
    q.ParamByName(QStringLiteral("fecha")).SetAsDate(c.Fecha);
    q.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(c.ObradorId);
    q.ParamByName(QStringLiteral("id_receta")).SetAsInteger(c.RecetaId);
    q.ParamByName(QStringLiteral("multiplicador")).SetAsFloat(c.Multiplicador);
    q.ParamByName(QStringLiteral("numero_masas")).SetAsInteger(c.NumeroMasas);
    q.ParamByName(QStringLiteral("observaciones")).SetAsString(c.Observaciones);
}

// Writes the header; returns the order id.
int GuardarCabecera(TSentencias& s, QString& AElaboracionId, const TCabeceraOrden& c)
{
    if (EsOrdenNueva(AElaboracionId)) {
        // The order has no batch of its own yet: lote_id stays NULL rather than naming an
        // unrelated batch.
        TDbQuery& q = s.Sql(QStringLiteral(
            "INSERT INTO ob_elaboraciones (  tipo, fecha, id_obrador, id_receta, lote_id, multiplicador, numero_masas,   "
            "observaciones, reparto_modo) VALUES (  'segundo_empaste', :fecha, :id_obrador, :id_receta, NULL, :multiplicador, "
            ":numero_masas,   :observaciones, 'porcentaje')"));
        BindCabecera(q, c);
        q.ExecSQL();
        const int id = s.UltimoId();
        AElaboracionId = QString::number(id);
        return id;
    }
    bool ok = false;
    int id = AElaboracionId.toInt(&ok);
    if (!ok) id = 0;
    TDbQuery& q = s.Sql(QStringLiteral(
        "UPDATE ob_elaboraciones SET   fecha = :fecha, id_obrador = :id_obrador, id_receta = :id_receta,   "
        "multiplicador = :multiplicador, numero_masas = :numero_masas,   observaciones = :observaciones WHERE id = :id"));
    BindCabecera(q, c);
    q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    q.ExecSQL();
    return id;
}

}  // namespace

bool EsOrdenNueva(const QString& AElaboracionId)
{
    return AElaboracionId.isEmpty() || AElaboracionId == QLatin1String("(Nueva)");
}

void GuardarOrdenFabricacion(TdmgMain& ADataModule, QString& AElaboracionId, const TCabeceraOrden& ACabecera,
                             TArticulosProducir& AArticulos)
{
    // Ids as they were: a failed attempt's ids name rows the rollback removed.
    const QString idAntes = AElaboracionId;
    std::vector<std::pair<int, int>> idsAntes;
    idsAntes.reserve(AArticulos.size());
    for (const auto& item : AArticulos) idsAntes.emplace_back(item->RepartoId, item->LoteInclusionId);

    try {
        TDbConnection& conn = *ADataModule.dbConn;
        TSentencias s(conn);
        TDbTransaction tx(conn);
        const int elaboracionId = GuardarCabecera(s, AElaboracionId, ACabecera);
        for (auto& item : AArticulos) {
            if (item->Eliminado) {
                if (item->RepartoId >= 1) EliminarReparto(s, item->RepartoId, item->LoteInclusionId);
            } else if (item->RepartoId != 0) {
                ActualizarRepartoGuardado(s, *item);
            } else {
                InsertarRepartoNuevo(ADataModule, s, elaboracionId, ACabecera, *item);
            }
        }
        tx.Commit();
    } catch (...) {
        AElaboracionId = idAntes;
        for (size_t i = 0; i < AArticulos.size(); ++i) {
            AArticulos[i]->RepartoId = idsAntes[i].first;
            AArticulos[i]->LoteInclusionId = idsAntes[i].second;
        }
        throw;
    }
}

TArticulosProducir CargarArticulosOrden(TDbConnection& AConn, const QString& AElaboracionId, int ANumeroMasas,
                                        QString& ALoteBase)
{
    TArticulosProducir items;
    ALoteBase.clear();
    if (EsOrdenNueva(AElaboracionId)) return items;

    TDbQuery q(&AConn, QStringLiteral("qryArticulosOrden"));
    q.SetSQL(QStringLiteral("SELECT e.id_receta, l.codigo_antiguo AS lote_base FROM ob_elaboraciones e LEFT JOIN ge_lotes l "
                            "ON e.lote_id = l.id WHERE e.id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
    q.Open();
    int recetaId = 0;
    if (!q.IsEmpty()) {
        recetaId = q.FieldByName(QStringLiteral("id_receta")).AsInteger();
        ALoteBase = q.FieldByName(QStringLiteral("lote_base")).AsString();
    }

    q.SetSQL(QStringLiteral(
        "SELECT rep.id AS reparto_id, rep.sabor, rep.porcentaje, rep.cantidad, rep.lote_inclusion_id, "
        "COALESCE(l.codigo_antiguo, CAST(l.codigo AS CHAR), '') AS lote_codigo, l.id_articulo, "
        "COALESCE(l.observaciones, '') AS lote_obs, COALESCE(CAST(a.id AS CHAR), '') AS art_cod, "
        "COALESCE(a.descripcion, '') AS art_desc, COALESCE(se.estado_fabricacion, 'PENDIENTE') AS estado_fab "
        "FROM ob_elaboraciones_reparto rep LEFT JOIN ge_lotes l ON rep.lote_inclusion_id = l.id "
        "LEFT JOIN ge_articulos a ON l.id_articulo = a.id LEFT JOIN ge_stock_envasado se ON se.id_lote = rep.lote_inclusion_id "
        "WHERE rep.elaboracion_id = :id ORDER BY rep.id"));
    q.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto item = std::make_unique<TArticuloProducirItem>();
        item->RepartoId = q.FieldByName(QStringLiteral("reparto_id")).AsInteger();
        item->Sabor = q.FieldByName(QStringLiteral("sabor")).AsString();
        item->Porcentaje = q.FieldByName(QStringLiteral("porcentaje")).AsFloat();
        item->Cantidad = q.FieldByName(QStringLiteral("cantidad")).AsFloat();
        item->LoteInclusionId = q.FieldByName(QStringLiteral("lote_inclusion_id")).AsInteger();
        item->LoteCodigo = q.FieldByName(QStringLiteral("lote_codigo")).AsString();
        item->ArticuloId = q.FieldByName(QStringLiteral("id_articulo")).AsInteger();   // 0 for NULL
        item->ArticuloCodigo = q.FieldByName(QStringLiteral("art_cod")).AsString();
        item->ArticuloDesc = q.FieldByName(QStringLiteral("art_desc")).AsString();
        item->EstadoFabricacion = q.FieldByName(QStringLiteral("estado_fab")).AsString();
        item->Observaciones = q.FieldByName(QStringLiteral("lote_obs")).AsString();
        items.push_back(std::move(item));
    }
    if (!items.empty() || recetaId < 1) return items;

    // No shares yet: one per active product of the recipe.
    q.SetSQL(SqlProductosActivosReceta());
    q.ParamByName(QStringLiteral("receta_id")).SetAsInteger(recetaId);
    q.Open();
    const int n = q.RecordCount() > 0 ? q.RecordCount() : 1;
    for (q.First(); !q.Eof(); q.Next()) {
        auto item = std::make_unique<TArticuloProducirItem>();
        item->Sabor = q.FieldByName(QStringLiteral("art_desc")).AsString();
        item->Porcentaje = 100.0 / n;
        item->Cantidad = ANumeroMasas * q.FieldByName(QStringLiteral("unidades_base")).AsFloat();
        item->LoteCodigo = ALoteBase;
        item->ArticuloId = q.FieldByName(QStringLiteral("articulo_id")).AsInteger();
        item->ArticuloCodigo = q.FieldByName(QStringLiteral("art_cod")).AsString();
        item->ArticuloDesc = item->Sabor;
        items.push_back(std::move(item));
    }
    return items;
}

void EliminarOrdenFabricacion(TdmgMain& ADataModule, const QString& AElaboracionId)
{
    TDbConnection& conn = *ADataModule.dbConn;
    TSentencias s(conn);
    TDbTransaction tx(conn);
    TDbQuery& repartos = s.Sql(QStringLiteral(
        "SELECT id, lote_inclusion_id FROM ob_elaboraciones_reparto WHERE elaboracion_id = :id ORDER BY id"));
    repartos.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
    repartos.Open();
    std::vector<std::pair<int, int>> ids;
    for (repartos.First(); !repartos.Eof(); repartos.Next())
        ids.emplace_back(repartos.FieldByName(QStringLiteral("id")).AsInteger(),
                         repartos.FieldByName(QStringLiteral("lote_inclusion_id")).AsInteger());
    repartos.Close();
    for (const auto& [repartoId, loteId] : ids) EliminarReparto(s, repartoId, loteId);

    TDbQuery& exec = *ADataModule.qryExec;
    exec.Close();
    exec.SetSQL(QStringLiteral("DELETE FROM ob_elaboraciones WHERE id = :id"));
    exec.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
    exec.ExecSQL();
    tx.Commit();
}
