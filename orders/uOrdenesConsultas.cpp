/*
 * Builds the SQL behind the order list and the production monitor, and the text trees that show
 * one order's shares. Both queries share the same columns, joins and state expression, so the
 * state text the list searches and the delegate colours always takes one of the same three values.
 * ArbolOrden reads an order's shares into a TNodoArbol, falling back to the recipe's active
 * products. MostrarArbol copies any such tree into a QTreeWidget, and TEstadoOrdenDelegate colours
 * cells whose text is a state.
 */
#include "uOrdenesConsultas.h"
#include "uArticuloProducir.h"
#include "uDbQuery.h"
#include "uFormat.h"

#include <QTreeWidget>
#include <algorithm>

QString SqlEstadoOrden()
{
    // The state is worked out from the times, not stored. A finish time wins, so an order with
    // both times is FINALIZADA and one with only a start is EN AMASADO.
    return QStringLiteral("CASE WHEN e.hora_fin IS NOT NULL THEN 'FINALIZADA' WHEN e.hora_inicio IS NOT NULL THEN "
                          "'EN AMASADO' ELSE 'PENDIENTE' END");
}

QString SqlProductosActivosReceta()
{
    // The caller binds :receta_id. The column names are the ones CargarArticulosOrden and
    // ArbolOrden read.
    return QStringLiteral(
        "SELECT rp.articulo_id, CAST(a.id AS CHAR) AS art_cod, a.descripcion AS art_desc, rp.unidades_base FROM "
        "ob_recetas_productos rp JOIN ge_articulos a ON rp.articulo_id = a.id WHERE rp.receta_id = :receta_id AND "
        "rp.activo = 1");
}

namespace {

// The columns and joins the list and the monitor share, up to the state.
QString SqlColumnasOrden()
{
    // Both select lists continue after this text, so it ends on a complete column with no trailing
    // comma.
    return QStringLiteral("e.id_receta, r.descripcion AS receta_nombre, e.numero_masas, e.multiplicador, e.hora_inicio, "
                          "e.hora_fin, e.temp_obrador, e.temp_masa_final, e.tiempo_real_minutos, e.ok_visual, "
                          "e.observaciones, ") +
           SqlEstadoOrden() + QStringLiteral(" AS estado_nombre");
}

QString SqlJoinsOrden()
{
    // Left joins keep orders whose recipe or workshop row is missing; those rows get null names.
    return QStringLiteral("FROM ob_elaboraciones e LEFT JOIN ob_recetas r ON e.id_receta = r.id LEFT JOIN ge_obradores o "
                          "ON e.id_obrador = o.id ");
}

}  // namespace

bool BusquedaPuedeSerNumero(const QString& ABusqueda)
{
    // True unless a letter appears. "12", "12%" and "" pass; "12a" does not.
    return std::none_of(ABusqueda.cbegin(), ABusqueda.cend(), [](QChar c) { return c.isLetter(); });
}

QString SqlListaOrdenes(bool AConObrador, const QString& ABusqueda, bool AConOrden)
{
    // Text made only of spaces counts as no search, and the plain joins are used.
    const bool conBusqueda = !ABusqueda.trimmed().isEmpty();
    // A number written out never holds a letter: a text with one skips comparing ids and batch
    // numbers, which would cost a conversion per row and can match nothing.
    const bool numeros = conBusqueda && BusquedaPuedeSerNumero(ABusqueda);
    // Adds the OR condition only when the text can be a number; otherwise it adds nothing to the
    // SQL.
    const auto siNumeros = [numeros](const char* ACondicion) {
        return numeros ? QStringLiteral(" OR ") + QLatin1String(ACondicion) : QString();
    };
    QString sql = QStringLiteral("SELECT ");
    if (conBusqueda) {
        // The orders found are few: they are gathered first, each kind of match from the side
        // its text is in (a recipe, workshop, flavour, batch or article is compared once, not
        // once per order; the flavours, few and repeated, once per distinct value), and only
        // then joined to their order, recipe and workshop and sorted. Each part names its join
        // order: the server would otherwise start from the large side. The state is compared as
        // three constants the server works out once.
        sql += QStringLiteral("STRAIGHT_JOIN ");
    }
    // The selected columns are the same in both branches; only the FROM part differs.
    sql += QStringLiteral("e.id, e.fecha, e.id_obrador, o.nombre AS obrador_nombre, ") + SqlColumnasOrden() + QStringLiteral(" ");
    if (conBusqueda) {
        // Every part binds the same :search, and the pattern, wildcards included, comes from the
        // caller. UNION drops duplicate ids, so an order matched by several criteria appears once.
        sql += QStringLiteral(
                   "FROM ("
                   "  SELECT e2.id FROM ob_elaboraciones e2 WHERE e2.observaciones LIKE :search") +
               siNumeros("CAST(e2.id AS CHAR) LIKE :search") +
               QStringLiteral(
                   "    OR (e2.hora_fin IS NOT NULL AND 'FINALIZADA' LIKE :search) "
                   "    OR (e2.hora_fin IS NULL AND e2.hora_inicio IS NOT NULL AND 'EN AMASADO' LIKE :search) "
                   "    OR (e2.hora_fin IS NULL AND e2.hora_inicio IS NULL AND 'PENDIENTE' LIKE :search) "
                   "  UNION "
                   "  SELECT STRAIGHT_JOIN e3.id FROM ("
                   "    SELECT r2.id AS receta_id FROM ob_recetas r2 WHERE r2.descripcion LIKE :search "
                   "    UNION "
                   "    SELECT STRAIGHT_JOIN rp.receta_id FROM ge_articulos a2 JOIN ob_recetas_productos rp ON rp.articulo_id = a2.id "
                   "    WHERE a2.descripcion LIKE :search") +
               siNumeros("CAST(a2.id AS CHAR) LIKE :search") +
               QStringLiteral(
                   "  ) busq_rec JOIN ob_elaboraciones e3 ON e3.id_receta = busq_rec.receta_id "
                   "  UNION "
                   "  SELECT STRAIGHT_JOIN e4.id FROM ge_obradores o2 JOIN ob_elaboraciones e4 ON e4.id_obrador = o2.id "
                   "  WHERE o2.nombre LIKE :search "
                   "  UNION "
                   "  SELECT STRAIGHT_JOIN rep.elaboracion_id FROM ("
                   "    SELECT sabor FROM ob_elaboraciones_reparto GROUP BY sabor HAVING sabor LIKE :search"
                   "  ) sab JOIN ob_elaboraciones_reparto rep ON rep.sabor = sab.sabor AND rep.sabor LIKE :search "
                   "  UNION "
                   "  SELECT STRAIGHT_JOIN rep.elaboracion_id FROM ge_lotes l "
                   "  JOIN ob_elaboraciones_reparto rep ON rep.lote_inclusion_id = l.id "
                   "  WHERE l.codigo_antiguo LIKE :search") +
               siNumeros("CAST(l.codigo AS CHAR) LIKE :search") +
               QStringLiteral(
                   "  UNION "
                   "  SELECT STRAIGHT_JOIN rep.elaboracion_id FROM ge_articulos a "
                   "  JOIN ge_lotes l ON l.id_articulo = a.id "
                   "  JOIN ob_elaboraciones_reparto rep ON rep.lote_inclusion_id = l.id "
                   "  WHERE a.descripcion LIKE :search") +
               siNumeros("CAST(a.id AS CHAR) LIKE :search") +
               QStringLiteral(
                   ") busq JOIN ob_elaboraciones e ON e.id = busq.id "
                   "LEFT JOIN ob_recetas r ON e.id_receta = r.id LEFT JOIN ge_obradores o ON e.id_obrador = o.id ");
    } else {
        // Without a search, every order goes through the shared joins.
        sql += SqlJoinsOrden();
    }
    // 1=1 lets each optional filter below start with AND.
    sql += QStringLiteral("WHERE 1=1 ");
    // The caller binds :obrador_id and :orden_id only when it asked for these filters.
    if (AConObrador) sql += QStringLiteral("AND e.id_obrador = :obrador_id ");
    if (AConOrden) sql += QStringLiteral("AND e.id = :orden_id ");
    sql += QStringLiteral("ORDER BY e.fecha DESC, e.id DESC");
    return sql;
}

// Orders of one date, each with the number of lots consumed for it. In-progress orders come first,
// then those not started, then finished ones, newest first within each group. An order with a
// finish but no start sorts with those not started.
QString SqlMonitor(bool AConObrador)
{
    QString sql = QStringLiteral("SELECT e.id, e.fecha, o.nombre AS obrador_nombre, ") + SqlColumnasOrden() +
                  QStringLiteral(", (SELECT COUNT(*) FROM ob_lotes_consumidos c WHERE c.elaboracion_id = e.id) AS "
                                 "consumos_count ") +
                  SqlJoinsOrden() + QStringLiteral("WHERE e.fecha = :fecha ");
    if (AConObrador) sql += QStringLiteral("AND e.id_obrador = :obrador ");
    sql += QStringLiteral("ORDER BY CASE   WHEN e.hora_inicio IS NOT NULL AND e.hora_fin IS NULL THEN 1   WHEN "
                          "e.hora_inicio IS NULL THEN 2   ELSE 3 END, e.id DESC");
    return sql;
}

// The root text is built from the caller's values. Each share becomes a node, with a child for its
// article when the batch has one. Recipe products are listed only when the order has no shares,
// and a placeholder when even those are missing, so the root always has children.
TNodoArbol ArbolOrden(TDbConnection& AConn, const QString& AElaboracionId, const QString& ARecetaNombre,
                      const QString& ANumeroMasas, int ARecetaId)
{
    TNodoArbol raiz{QStringLiteral("📁 Orden #%1: %2 [%3 Masas]").arg(AElaboracionId, ARecetaNombre, ANumeroMasas), {}};
    TDbQuery q(&AConn, QStringLiteral("qryArbolOrden"));
    q.SetSQL(QStringLiteral(
        "SELECT rep.id, rep.sabor, rep.porcentaje, rep.cantidad, COALESCE(l.codigo_antiguo, CAST(l.codigo AS CHAR), '') AS "
        "lote_codigo, COALESCE(CAST(a.id AS CHAR), '') AS art_cod, COALESCE(a.descripcion, '') AS art_desc, "
        "COALESCE(se.estado_fabricacion, 'PENDIENTE') AS estado_fab FROM ob_elaboraciones_reparto rep LEFT JOIN ge_lotes l "
        "ON rep.lote_inclusion_id = l.id LEFT JOIN ge_articulos a ON l.id_articulo = a.id LEFT JOIN ge_stock_envasado se "
        "ON se.id_lote = rep.lote_inclusion_id WHERE rep.elaboracion_id = :id ORDER BY rep.id"));
    q.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TNodoArbol reparto{TextoNodoReparto(q.FieldByName(QStringLiteral("sabor")).AsString(),
                                            q.FieldByName(QStringLiteral("porcentaje")).AsFloat(),
                                            q.FieldByName(QStringLiteral("cantidad")).AsFloat(),
                                            q.FieldByName(QStringLiteral("lote_codigo")).AsString()),
                           {}};
        const QString desc = q.FieldByName(QStringLiteral("art_desc")).AsString();
        if (!desc.isEmpty())
            reparto.Hijos.push_back({QStringLiteral("🏷️ Art: %1 - %2 [%3]")
                                         .arg(q.FieldByName(QStringLiteral("art_cod")).AsString(), desc,
                                              q.FieldByName(QStringLiteral("estado_fab")).AsString()),
                                     {}});
        raiz.Hijos.push_back(std::move(reparto));
    }
    // Shares found: the recipe is not read.
    if (!raiz.Hijos.empty()) return raiz;

    q.SetSQL(SqlProductosActivosReceta());
    q.ParamByName(QStringLiteral("receta_id")).SetAsInteger(ARecetaId);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        raiz.Hijos.push_back({QStringLiteral("🏷️ Art: %1 - %2 (%3 uds/masa)")
                                  .arg(q.FieldByName(QStringLiteral("art_cod")).AsString(),
                                       q.FieldByName(QStringLiteral("art_desc")).AsString(),
                                       FormatFixed(q.FieldByName(QStringLiteral("unidades_base")).AsFloat(), 0)),
                              {}});
    if (raiz.Hijos.empty()) raiz.Hijos.push_back({QStringLiteral("ℹ️ Sin artículos o repartos definidos"), {}});
    return raiz;
}

// Looks the order up, restricted to one workshop when AObrador is positive. Returns nullopt when
// the order does not exist or belongs to another workshop.
std::optional<TNodoArbol> ArbolOrdenSola(TDbConnection& AConn, int AOrden, int AObrador)
{
    TDbQuery q(&AConn, QStringLiteral("qryOrdenSola"));
    q.SetSQL(QStringLiteral("SELECT e.id, r.descripcion AS receta_nombre, e.numero_masas, e.id_receta FROM ob_elaboraciones e "
                            "LEFT JOIN ob_recetas r ON e.id_receta = r.id WHERE e.id = :orden_id") +
             (AObrador > 0 ? QStringLiteral(" AND e.id_obrador = :obrador_id") : QString()));
    q.ParamByName(QStringLiteral("orden_id")).SetAsInteger(AOrden);
    if (AObrador > 0) q.ParamByName(QStringLiteral("obrador_id")).SetAsInteger(AObrador);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return ArbolOrden(AConn, q.FieldByName(QStringLiteral("id")).AsString(), q.FieldByName(QStringLiteral("receta_nombre")).AsString(),
                      q.FieldByName(QStringLiteral("numero_masas")).AsString(), q.FieldByName(QStringLiteral("id_receta")).AsInteger());
}

namespace {

// Each node is created under its parent before its children, so the widget keeps the order of
// Hijos. The tooltip shows the full text when the column cuts it off.
void AnadirNodos(QTreeWidgetItem* padre, const TNodoArbol& nodo)
{
    auto* item = new QTreeWidgetItem(padre, QStringList{nodo.Texto});
    item->setToolTip(0, nodo.Texto);
    for (const TNodoArbol& hijo : nodo.Hijos) AnadirNodos(item, hijo);
}

}  // namespace

void MostrarArbol(QTreeWidget* ATree, const TNodoArbol& ARaiz)
{
    // Updates are off while the tree is cleared and rebuilt, so it repaints once, fully expanded.
    ATree->setUpdatesEnabled(false);
    ATree->clear();
    auto* raiz = new QTreeWidgetItem(ATree, QStringList{ARaiz.Texto});
    raiz->setToolTip(0, ARaiz.Texto);
    for (const TNodoArbol& hijo : ARaiz.Hijos) AnadirNodos(raiz, hijo);
    ATree->expandAll();
    ATree->setUpdatesEnabled(true);
}

// Any other text gets default, invalid colours, and the delegate then leaves the cell as the style
// drew it.
TColoresEstado ColoresEstadoOrden(const QString& AEstado)
{
    if (AEstado == QLatin1String("PENDIENTE")) return {QColor(224, 224, 224), QColor(Qt::black)};
    if (AEstado == QLatin1String("EN AMASADO")) return {QColor(214, 243, 255), QColor(0, 51, 102)};
    if (AEstado == QLatin1String("FINALIZADA")) return {QColor(212, 252, 212), QColor(0, 68, 0)};
    return {};
}

// Colours come from the cell's displayed text, so any column whose text is a state name is
// coloured. Selected cells keep the state's text colour.
void TEstadoOrdenDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const TColoresEstado colores = ColoresEstadoOrden(index.data(Qt::DisplayRole).toString());
    if (!colores.Fondo.isValid()) return;
    option->backgroundBrush = colores.Fondo;
    option->palette.setColor(QPalette::Text, colores.Texto);
    option->palette.setColor(QPalette::HighlightedText, colores.Texto);
}
