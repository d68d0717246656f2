/*
 * Builds the texts of the traceability statements from shared fragments: a batch-code expression,
 * the columns and joins of an order, and two recursive CTEs. The backward statements all begin
 * with the same CTE, which walks up from the orders of batch :lote_id. The forward statements all
 * begin with a CTE that walks down from the weighings of one receipt or of one supplier lot.
 * Probable links join on date, workshop and two recipe constants. Only the texts are made here;
 * the caller binds the named parameters.
 */
#include "uTrazabilidadSql.h"

#include "uOrdenesConsultas.h"
#include "uPlanModel.h"

namespace {

// The recipe constants go into the text as plain decimal literals. They are integers, so they need
// no quoting.
QString Receta(int AId) { return QString::number(AId); }

// How a batch code reads: the printed code where there is one, else the number.
QString CodigoLote(const QString& AAlias)
{
    // NULLIF turns an empty printed code into NULL, so COALESCE falls back to the number cast to
    // text. For example, codigo_antiguo '' with codigo 57 reads "57".
    return QStringLiteral("COALESCE(NULLIF(%1.codigo_antiguo, ''), CAST(%1.codigo AS CHAR))").arg(AAlias);
}

// The columns of an order `e` and the joins they need (recipe, workshop, own batch).
QString ColumnasOrden()
{
    // Uses the aliases e, r, o and lo that JoinsOrden provides. It ends with a space so that FROM
    // can follow directly.
    return QStringLiteral("e.fecha, e.tipo, r.descripcion AS receta, o.nombre AS obrador, e.numero_masas, ") +
           CodigoLote(QStringLiteral("lo")) + QStringLiteral(" AS lote_codigo, ") + SqlEstadoOrden() +
           QStringLiteral(" AS estado ");
}

QString JoinsOrden()
{
    // Every join is LEFT, so an order with no recipe, workshop or own batch still gives its row,
    // with NULLs. Alias e must already be in the FROM clause.
    return QStringLiteral("LEFT JOIN ob_recetas r ON r.id = e.id_receta LEFT JOIN ge_obradores o ON o.id = e.id_obrador "
                          "LEFT JOIN ge_lotes lo ON lo.id = e.lote_id ");
}

// The batches of one code, with the columns of a batch node.
QString SqlLotes(const QString& ACondicion, bool AConFecha)
{
    // ACondicion is spliced after WHERE and must use alias l. With AConFecha the caller must also
    // bind :fecha. The description falls back from article to recipe to ''.
    return QStringLiteral("SELECT l.id, l.fecha, ") + CodigoLote(QStringLiteral("l")) +
           QStringLiteral(" AS codigo, COALESCE(a.descripcion, r.descripcion, '') AS descripcion, o.nombre AS obrador "
                          "FROM ge_lotes l LEFT JOIN ge_articulos a ON a.id = l.id_articulo "
                          "LEFT JOIN ob_recetas r ON r.id = l.id_receta LEFT JOIN ge_obradores o ON o.id = l.id_obrador "
                          "WHERE ") +
           ACondicion + (AConFecha ? QStringLiteral(" AND l.fecha = :fecha") : QString()) +
           QStringLiteral(" ORDER BY l.fecha, l.id");
}

// Up the chain from the orders of batch :lote_id. The rows (order, the order it was reached
// from, probable) are distinct, so a chain that loops back on itself still ends.
QString CteHaciaAtras()
{
    // The anchor takes the batch's own order and the orders that list it as a flavour batch. The
    // recursive steps add each explicit origin, with hijo_id set to the order it was reached from,
    // and the probable mother dough. The probable step may match several mother doughs of that
    // date and workshop, giving one row each. UNION drops repeated rows, so the recursion stops.
    return QStringLiteral(
               "WITH RECURSIVE alcance (id, hijo_id, probable) AS ("
               "SELECT e.id, CAST(NULL AS SIGNED), 0 FROM ob_elaboraciones e WHERE e.lote_id = :lote_id "
               "UNION SELECT rep.elaboracion_id, CAST(NULL AS SIGNED), 0 FROM ob_elaboraciones_reparto rep "
               "WHERE rep.lote_inclusion_id = :lote_id "
               "UNION SELECT h.elaboracion_origen_id, a.id, 0 FROM alcance a JOIN ob_elaboraciones h ON h.id = a.id "
               "WHERE h.elaboracion_origen_id IS NOT NULL "
               // A first paste without an explicit origin: the mother dough made with it.
               "UNION SELECT m.id, a.id, 1 FROM alcance a JOIN ob_elaboraciones p ON p.id = a.id AND p.id_receta = %1 "
               "AND p.elaboracion_origen_id IS NULL JOIN ob_elaboraciones m ON m.fecha = p.fecha "
               "AND m.id_obrador = p.id_obrador AND m.id_receta = %2) ")
        .arg(Receta(PlanConst::RecetaPrimerEmpaste), Receta(PlanConst::RecetaMasaMadre));
}

// The weighings that start the forward walk.
QString CondicionConsumos(bool APorEntrada)
{
    // By lot, every receipt carrying that supplier lot starts the walk. A lot received twice
    // therefore reaches the orders of both receipts.
    return APorEntrada ? QStringLiteral("c.lote_consumido_id = :entrada")
                       : QStringLiteral("c.lote_consumido_id IN (SELECT en.id FROM ge_entradas_materias_primas en "
                                        "WHERE en.lote = :lote)");
}

// Down the chain from the orders that weighed the lot; `ordenes` is every order reached.
QString CteHaciaAdelante(bool APorEntrada)
{
    // Starting orders have padre_id NULL. The lotes CTE gives an order's own batch with orden_lote
    // 0 and its flavour batches with the reparto row id. UNION ALL keeps two reparto rows of the
    // same batch apart. The text leaves the WITH open, so a statement may append a further CTE
    // after a comma.
    return QStringLiteral(
               "WITH RECURSIVE alcance (id, padre_id, probable) AS ("
               "SELECT c.elaboracion_id, CAST(NULL AS SIGNED), 0 FROM ob_lotes_consumidos c WHERE %1 "
               "UNION SELECT h.id, a.id, 0 FROM alcance a JOIN ob_elaboraciones h ON h.elaboracion_origen_id = a.id "
               // From a mother dough to the first paste of its date and workshop that names no origin.
               "UNION SELECT p.id, a.id, 1 FROM alcance a JOIN ob_elaboraciones m ON m.id = a.id AND m.id_receta = %2 "
               "JOIN ob_elaboraciones p ON p.fecha = m.fecha AND p.id_obrador = m.id_obrador AND p.id_receta = %3 "
               "AND p.elaboracion_origen_id IS NULL), "
               "ordenes AS (SELECT DISTINCT id FROM alcance), "
               "lotes (elaboracion_id, id_lote, sabor, cantidad, orden_lote) AS ("
               "SELECT e.id, e.lote_id, NULL, NULL, 0 FROM ordenes x "
               "JOIN ob_elaboraciones e ON e.id = x.id WHERE e.lote_id IS NOT NULL "
               "UNION ALL SELECT rep.elaboracion_id, rep.lote_inclusion_id, rep.sabor, rep.cantidad, rep.id FROM ordenes x "
               "JOIN ob_elaboraciones_reparto rep ON rep.elaboracion_id = x.id WHERE rep.lote_inclusion_id IS NOT NULL) ")
        .arg(CondicionConsumos(APorEntrada), Receta(PlanConst::RecetaMasaMadre), Receta(PlanConst::RecetaPrimerEmpaste));
}

}  // namespace

// Matches the printed code exactly; the caller binds :codigo.
QString SqlLotesPorCodigo(bool AConFecha) { return SqlLotes(QStringLiteral("l.codigo_antiguo = :codigo"), AConFecha); }

// Matches the batch number; the caller binds :numero.
QString SqlLotesPorNumero(bool AConFecha) { return SqlLotes(QStringLiteral("l.codigo = :numero"), AConFecha); }

QString SqlOrdenesHaciaAtras()
{
    // The LEFT JOIN from alcance keeps an origin id whose order is gone, with existe 0 and NULL
    // columns.
    return CteHaciaAtras() + QStringLiteral("SELECT a.id, a.hijo_id, a.probable, e.id IS NOT NULL AS existe, ") +
           ColumnasOrden() + QStringLiteral("FROM alcance a LEFT JOIN ob_elaboraciones e ON e.id = a.id ") + JoinsOrden() +
           QStringLiteral("ORDER BY a.id, a.hijo_id");
}

QString SqlConsumosHaciaAtras()
{
    // DISTINCT ids are needed because an order reached along two paths appears in several alcance
    // rows. Without it, an order reached twice would have its weighings joined twice and SUM would
    // double them. Grouping is per order, receipt and unit, so two kg weighings of one receipt
    // make one line, while kg and g stay separate.
    return CteHaciaAtras() +
           QStringLiteral("SELECT c.elaboracion_id, c.lote_consumido_id, SUM(c.cantidad) AS cantidad, c.unidad, "
                          "en.id IS NOT NULL AS existe, en.lote, en.fecha, COALESCE(mp.descripcion, en.descripcion, '') AS material "
                          "FROM (SELECT DISTINCT id FROM alcance) a JOIN ob_lotes_consumidos c ON c.elaboracion_id = a.id "
                          "LEFT JOIN ge_entradas_materias_primas en ON en.id = c.lote_consumido_id "
                          "LEFT JOIN ge_materias_primas mp ON mp.id = en.id_materia_prima "
                          "GROUP BY c.elaboracion_id, c.lote_consumido_id, c.unidad, en.id, en.lote, en.fecha, mp.descripcion, "
                          "en.descripcion ORDER BY c.elaboracion_id, MIN(c.id)");
}

QString SqlEntradas(bool APorEntrada)
{
    // Orders the receipts by date, then id.
    return QStringLiteral("SELECT en.id, en.lote, en.fecha, COALESCE(mp.descripcion, en.descripcion, '') AS material "
                          "FROM ge_entradas_materias_primas en LEFT JOIN ge_materias_primas mp ON mp.id = en.id_materia_prima "
                          "WHERE ") +
           (APorEntrada ? QStringLiteral("en.id = :entrada") : QStringLiteral("en.lote = :lote")) +
           QStringLiteral(" ORDER BY en.fecha, en.id");
}

QString SqlConsumosHaciaAdelante(bool APorEntrada)
{
    // Starts from the weighings rather than from the receipt rows, so a deleted receipt id still
    // reaches its orders. An order that is gone keeps its row with existe 0.
    return QStringLiteral("SELECT c.lote_consumido_id, c.elaboracion_id, SUM(c.cantidad) AS cantidad, c.unidad, "
                          "e.id IS NOT NULL AS existe, ") +
           ColumnasOrden() +
           QStringLiteral("FROM ob_lotes_consumidos c LEFT JOIN ob_elaboraciones e ON e.id = c.elaboracion_id ") + JoinsOrden() +
           QStringLiteral("WHERE ") + CondicionConsumos(APorEntrada) +
           QStringLiteral(" GROUP BY c.lote_consumido_id, c.elaboracion_id, c.unidad ORDER BY c.lote_consumido_id, "
                          "MIN(c.id)");
}

QString SqlOrdenesHaciaAdelante(bool APorEntrada)
{
    // The inner join loses nothing, since the recursion itself only reaches rows that exist, so
    // existe is a constant 1. Starting orders (padre_id NULL) are left out; the weighings
    // statement gives them. An order reached from two parents yields one row per parent.
    return CteHaciaAdelante(APorEntrada) + QStringLiteral("SELECT a.id, a.padre_id, a.probable, 1 AS existe, ") + ColumnasOrden() +
           QStringLiteral("FROM alcance a JOIN ob_elaboraciones e ON e.id = a.id ") + JoinsOrden() +
           QStringLiteral("WHERE a.padre_id IS NOT NULL ORDER BY a.padre_id, a.id");
}

QString SqlLotesHaciaAdelante(bool APorEntrada)
{
    // Gives one row per batch and per packaged stock row. A batch with three stock rows repeats
    // its columns three times, and a batch without stock gives one row with stock_id NULL. existe
    // 0 marks an id_lote whose batch is gone.
    return CteHaciaAdelante(APorEntrada) +
           QStringLiteral("SELECT x.elaboracion_id, x.orden_lote, x.id_lote, x.cantidad, l.id IS NOT NULL AS existe, l.fecha, ") +
           CodigoLote(QStringLiteral("l")) +
           QStringLiteral(" AS codigo, COALESCE(a.descripcion, x.sabor, r.descripcion, '') AS descripcion, "
                          "o.nombre AS obrador, s.id AS stock_id, s.estado_fabricacion, s.cantidad_unidades, "
                          "alm.descripcion AS almacen, sa.descripcion AS stock_articulo "
                          "FROM lotes x LEFT JOIN ge_lotes l ON l.id = x.id_lote LEFT JOIN ge_articulos a ON a.id = l.id_articulo "
                          "LEFT JOIN ob_recetas r ON r.id = l.id_receta LEFT JOIN ge_obradores o ON o.id = l.id_obrador "
                          "LEFT JOIN ge_stock_envasado s ON s.id_lote = x.id_lote LEFT JOIN ge_almacenes alm ON alm.id = s.id_almacen "
                          "LEFT JOIN ge_articulos sa ON sa.id = s.id_articulo "
                          "ORDER BY x.elaboracion_id, x.orden_lote, x.id_lote, s.id");
}

QString SqlAlbaranesHaciaAdelante(bool APorEntrada)
{
    // The articles of a batch are its own article plus those of its stock rows, and UNION merges
    // an article found both ways. Each delivery note dated on or after the batch date counts once
    // per batch and article, with its line quantities summed. A note can therefore appear under
    // several batches.
    return CteHaciaAdelante(APorEntrada) +
           QStringLiteral(
               ", articulos (id_lote, fecha, id_articulo) AS ("
               "SELECT l.id, l.fecha, l.id_articulo FROM (SELECT DISTINCT id_lote FROM lotes) x JOIN ge_lotes l ON l.id = x.id_lote "
               "WHERE l.id_articulo IS NOT NULL "
               "UNION SELECT l.id, l.fecha, s.id_articulo FROM (SELECT DISTINCT id_lote FROM lotes) x "
               "JOIN ge_lotes l ON l.id = x.id_lote JOIN ge_stock_envasado s ON s.id_lote = l.id WHERE s.id_articulo IS NOT NULL) "
               "SELECT ar.id_lote, alb.id, alb.serie, alb.numero, alb.fecha, COALESCE(cl.nombre, '') AS cliente, "
               "COALESCE(art.descripcion, '') AS articulo, SUM(al.cantidad) AS cantidad "
               "FROM articulos ar JOIN ge_albaranes_lineas al ON al.id_articulo = ar.id_articulo "
               "JOIN ge_albaranes alb ON alb.id = al.albaran_id AND alb.fecha >= ar.fecha "
               "LEFT JOIN ge_clientes cl ON cl.id = alb.cliente_id LEFT JOIN ge_articulos art ON art.id = al.id_articulo "
               // A constant lower bound lets the server read the delivery notes by date.
               "WHERE alb.fecha >= :desde "
               "GROUP BY ar.id_lote, alb.id, alb.serie, alb.numero, alb.fecha, cl.nombre, al.id_articulo, art.descripcion "
               "ORDER BY ar.id_lote, alb.fecha, alb.id, al.id_articulo");
}
