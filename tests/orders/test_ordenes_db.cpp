/*
 * Tests the database helpers behind the order screens directly on a connection, with no form: the
 * statement that builds the list and its search, the preview tree, loading an order's shares or
 * seeding them from its recipe, saving an order with its batches and stock, and deleting one. Each
 * test adds only the rows it needs on top of the base data and checks the tables afterwards
 * through Scalar and Count. The joined search is compared row for row with a reference built from
 * per-order subqueries, and LoteCompartidoTest rebuilds the tables so that two orders point at one
 * batch, with and without stock rows linked to their shares.
 */
#include "QStringPrinter.h"
#include "DbFixture.h"
#include "OrdersData.h"
#include "uOrdenFabricacionDb.h"
#include "uOrdenesConsultas.h"
#include "uDbQuery.h"

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
// Readable lists in failure messages.
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QStringLiteral(" | ")).toStdString(); }
QT_END_NAMESPACE

namespace {

class OrdenesDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec(QString::fromUtf8(OrdersBaseData));
    }

    int Count(const QString& sql) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql).toInt(); }

    static std::unique_ptr<TArticuloProducirItem> Nuevo(const QString& sabor, int articulo, double porc, double cant)
    {
        // Builds an unsaved share item; every such item carries the code C13A0001, which the save
        // writes into each new batch.
        auto item = std::make_unique<TArticuloProducirItem>();
        item->Sabor = sabor;
        item->ArticuloId = articulo;
        item->Porcentaje = porc;
        item->Cantidad = cant;
        item->LoteCodigo = QStringLiteral("C13A0001");
        return item;
    }

    static TCabeceraOrden Cabecera()
    {
        // The header for the save tests; its values come back in the concatenation checked after
        // the first save.
        TCabeceraOrden c;
        c.Fecha = QDate(2026, 12, 13);
        c.ObradorId = 2;
        c.RecetaId = 10;
        c.NumeroMasas = 2;
        c.Multiplicador = 1.5;
        c.Observaciones = QStringLiteral("Turno de mañana");
        return c;
    }

    // Ids of the list statement's rows for a search text and workshop (0: all).
    QList<int> Lista(const QString& search, int obrador = 0)
    {
        // Parameters are bound as the statement expects: obrador_id only when there is a workshop,
        // and search, trimmed and wrapped in % on both sides, only when the trimmed text is not
        // empty. SqlListaOrdenes is given the same two facts.
        TDbQuery q(dm->dbConn.get(), QStringLiteral("qryLista"));
        q.SetSQL(SqlListaOrdenes(obrador > 0, search));
        if (obrador > 0) q.ParamByName(QStringLiteral("obrador_id")).SetAsInteger(obrador);
        if (!search.trimmed().isEmpty())
            q.ParamByName(QStringLiteral("search")).SetAsString(QLatin1Char('%') + search.trimmed() + QLatin1Char('%'));
        q.Open();
        QList<int> ids;
        for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName(QStringLiteral("id")).AsInteger();
        return ids;
    }

    QStringList Textos(const TNodoArbol& nodo, int depth = 0)
    {
        // Two spaces per level, so the expected lists show the nesting.
        QStringList out{QString(depth * 2, QLatin1Char(' ')) + nodo.Texto};
        for (const TNodoArbol& h : nodo.Hijos) out << Textos(h, depth + 1);
        return out;
    }
};

// ---- the list statement ----------------------------------------------------------------------

TEST_F(OrdenesDbTest, StateComesFromTheTwoTimes)
{
    // Order 4 has only an end time and still counts as finished, because the end time is checked
    // before the start time.
    Exec(QStringLiteral(
        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, hora_inicio, hora_fin) VALUES "
        "(1, '2026-12-01', 1, 10, NULL, NULL), (2, '2026-12-01', 1, 10, '08:00', NULL), "
        "(3, '2026-12-01', 1, 10, '08:00', '10:30'), (4, '2026-12-01', 1, 10, NULL, '10:30')"));
    TDbQuery q(dm->dbConn.get(), QStringLiteral("qryLista"));
    q.Open(SqlListaOrdenes(false, QString()));
    QMap<int, QString> estados;
    for (q.First(); !q.Eof(); q.Next())
        estados[q.FieldByName(QStringLiteral("id")).AsInteger()] = q.FieldByName(QStringLiteral("estado_nombre")).AsString();
    EXPECT_EQ(estados.value(1), QStringLiteral("PENDIENTE"));
    EXPECT_EQ(estados.value(2), QStringLiteral("EN AMASADO"));
    EXPECT_EQ(estados.value(3), QStringLiteral("FINALIZADA"));
    EXPECT_EQ(estados.value(4), QStringLiteral("FINALIZADA")) << "an end time alone finishes the order";
    // FieldNames fixes the columns and their order, which BusquedaPorOrden repeats column for
    // column.
    EXPECT_EQ(q.FieldNames(),
              (QStringList{"id", "fecha", "id_obrador", "obrador_nombre", "id_receta", "receta_nombre", "numero_masas",
                           "multiplicador", "hora_inicio", "hora_fin", "temp_obrador", "temp_masa_final",
                           "tiempo_real_minutos", "ok_visual", "observaciones", "estado_nombre"}));
}

TEST_F(OrdenesDbTest, SearchLooksIntoSharesBatchesAndRecipeArticles)
{
    // Order 200 shares to batch 1, 201 to batch 2 and 203 to batch 3, which has no article; 203
    // and 204 have a start time, so they are being kneaded.
    Exec(QStringLiteral(
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (1, 51234, 'D01A0001', 101), "
        "(2, 777, 'X123Y', 102), (3, 888, 'D01A0002', NULL);"
        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, hora_inicio, observaciones) VALUES "
        "(123, '2026-12-01', 1, 12, NULL, ''), (200, '2026-12-02', 1, 12, NULL, ''), (201, '2026-12-03', 1, 12, NULL, ''), "
        "(202, '2026-12-04', 2, 11, NULL, ''), (203, '2026-12-05', 2, 12, '07:00', ''), (204, '2026-12-05', 1, 12, '07:00', 'ok');"
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
        "(200, 'Clásico', 100, 10, 1), (201, 'Chocolate', 100, 10, 2), (203, 'Nada', 100, 10, 3)"));

    EXPECT_EQ(Lista(QStringLiteral("123")), (QList<int>{202, 201, 200, 123}))
        << "the id, a batch number, a batch code and an article of the recipe (inactive too), newest first";
    EXPECT_EQ(Lista(QStringLiteral(" en amasado ")), (QList<int>{204, 203})) << "the state, trimmed, any case";
    EXPECT_EQ(Lista(QStringLiteral("chocolate")), (QList<int>{201})) << "the share's article and flavour";
    EXPECT_EQ(Lista(QString(), 2), (QList<int>{203, 202})) << "one workshop";
    // For blank text Lista binds no search, and all six orders come back.
    EXPECT_EQ(Lista(QStringLiteral("   ")).size(), 6) << "a blank search adds no condition";
    EXPECT_EQ(Lista(QStringLiteral("en amasado"), 1), (QList<int>{204})) << "both conditions";
}

TEST_F(OrdenesDbTest, SearchTextIsBoundNeverPasted)
{
    Exec(QStringLiteral("INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, observaciones) VALUES "
                        "(1, '2026-12-01', 1, 12, 'it''s'), (2, '2026-12-01', 1, 12, 'x')"));
    // The quote is bound as data, so "it's" matches the stored text exactly, and the other string
    // is only text that no column contains.
    EXPECT_EQ(Lista(QStringLiteral("it's")), (QList<int>{1}));
    EXPECT_TRUE(Lista(QStringLiteral("' OR '1'='1")).isEmpty());
}

// The search as a subquery per order: what the joined search must return, row for row.
QString BusquedaPorOrden(bool conObrador)
{
    // In the reference statement, each EXISTS subquery looks at one order's shares or recipe
    // products, so a match yields at most one row per order however many shares match. The joined
    // statement must return the same rows in the same order.
    return QStringLiteral(
               "SELECT e.id, e.fecha, e.id_obrador, o.nombre AS obrador_nombre, e.id_receta, r.descripcion AS receta_nombre, "
               "e.numero_masas, e.multiplicador, e.hora_inicio, e.hora_fin, e.temp_obrador, e.temp_masa_final, "
               "e.tiempo_real_minutos, e.ok_visual, e.observaciones, CASE WHEN e.hora_fin IS NOT NULL THEN 'FINALIZADA' "
               "WHEN e.hora_inicio IS NOT NULL THEN 'EN AMASADO' ELSE 'PENDIENTE' END AS estado_nombre "
               "FROM ob_elaboraciones e LEFT JOIN ob_recetas r ON e.id_receta = r.id LEFT JOIN ge_obradores o ON "
               "e.id_obrador = o.id WHERE 1=1 ") +
           (conObrador ? QStringLiteral("AND e.id_obrador = :obrador_id ") : QString()) +
           QStringLiteral(
               "AND (  r.descripcion LIKE :search   OR o.nombre LIKE :search   OR CAST(e.id AS CHAR) LIKE :search "
               "  OR e.observaciones LIKE :search   OR (CASE WHEN e.hora_fin IS NOT NULL THEN 'FINALIZADA' WHEN "
               "e.hora_inicio IS NOT NULL THEN 'EN AMASADO' ELSE 'PENDIENTE' END) LIKE :search   OR EXISTS (    SELECT 1 "
               "FROM ob_elaboraciones_reparto rep     LEFT JOIN ge_lotes l ON rep.lote_inclusion_id = l.id     LEFT JOIN "
               "ge_articulos a ON l.id_articulo = a.id     WHERE rep.elaboracion_id = e.id       AND (        "
               "a.descripcion LIKE :search         OR rep.sabor LIKE :search         OR CAST(a.id AS CHAR) LIKE :search "
               "        OR l.codigo_antiguo LIKE :search         OR CAST(l.codigo AS CHAR) LIKE :search      )  )   OR "
               "EXISTS (    SELECT 1 FROM ob_recetas_productos rp     JOIN ge_articulos a2 ON rp.articulo_id = a2.id     "
               "WHERE rp.receta_id = e.id_receta       AND (        a2.descripcion LIKE :search         OR CAST(a2.id AS "
               "CHAR) LIKE :search      )  )) ORDER BY e.fecha DESC, e.id DESC");
}

// Every row of a statement, each value as text.
QStringList Filas(TDbConnection* conn, const QString& sql, const QString& search, int obrador)
{
    TDbQuery q(conn, QStringLiteral("qryFilas"));
    q.SetSQL(sql);
    // The search is always bound, wrapped in %, so only statements that have a :search placeholder
    // can go through here.
    q.ParamByName(QStringLiteral("search")).SetAsString(QLatin1Char('%') + search + QLatin1Char('%'));
    if (obrador > 0) q.ParamByName(QStringLiteral("obrador_id")).SetAsInteger(obrador);
    q.Open();
    QStringList filas;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList valores;
        // A null is shown as ∅ so that it differs from an empty string in the comparison.
        for (int i = 0; i < q.FieldCount(); ++i) valores << (q.Fields(i).IsNull() ? QStringLiteral("∅") : q.Fields(i).AsString());
        filas << valores.join(QLatin1Char('|'));
    }
    return filas;
}

TEST_F(OrdenesDbTest, JoinedSearchReturnsTheRowsOfASubqueryPerOrder)
{
    // Traps: order 300's own batch matches but no share uses it; a share without batch; a batch
    // without article; a share of an order that is gone; two shares of one order matching (one row still);
    // case and accents; an inactive product of the recipe; a recipe of no products.
    Exec(QStringLiteral(
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (1, 51234, 'D01A0001', 101), "
        "(2, 777, 'x123y', 102), (3, 888, NULL, NULL), (4, 4321, 'PROPIO99', 103);"
        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, lote_id, hora_inicio, hora_fin, observaciones) VALUES "
        "(123, '2026-12-01', 1, 12, NULL, NULL, NULL, NULL), (200, '2026-12-02', 1, 12, NULL, NULL, NULL, ''), "
        "(201, '2026-12-02', 2, 12, NULL, '07:00', NULL, 'Crema catalana'), (202, '2026-12-04', 2, 11, NULL, NULL, NULL, ''), "
        "(203, '2026-12-05', 2, NULL, NULL, '07:00', '08:00', NULL), (300, '2026-12-05', 1, 12, 4, NULL, NULL, ''), "
        "(301, '2026-12-06', NULL, 10, NULL, NULL, NULL, 'pedido ESPECIAL');"
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
        "(200, 'Clásico', 50, 10, 1), (200, 'Clasico bis', 50, 10, 1), (201, 'Chocolate', 100, 10, 2), "
        "(203, 'Nata', 100, 10, 3), (202, 'Sin lote', 100, 10, NULL), (999, 'Huérfano', 100, 10, 4)"));
    // Besides plain words, the list has LIKE wildcards ("8_8" and "cl_sico", where _ stands for
    // any single character), a space, spellings with and without accents, and texts that match
    // nothing; each is run both without a workshop and with the second one.
    const QStringList busquedas = {"123", "d01a", "D01A0001", "clasico", "CLÁSICO", "chocolate", "en amasado", "finalizada",
                                   "norte", "navidad", "1234", "888", "propio99", "sin lote", "huérfano", "crema", "especial",
                                   "777", "1", "pendiente", "sur", "zzz", "8_8", "cl_sico", "5 1", "a2",
                                   // digits alone: a batch number whole, one with a leading zero, the
                                   // order's own batch number (no share's), digits of a code only
                                   "51234", "0001", "4321", "20", "99"};
    for (const QString& busqueda : busquedas)
        for (const int obrador : {0, 2}) {
            const QStringList esperadas = Filas(dm->dbConn.get(), BusquedaPorOrden(obrador > 0), busqueda, obrador);
            EXPECT_EQ(Filas(dm->dbConn.get(), SqlListaOrdenes(obrador > 0, busqueda), busqueda, obrador), esperadas)
                << busqueda.toStdString() << " obrador " << obrador;
        }
    // Order 300's own batch 4 is named by lote_id, not by a share, and the only share on batch 4
    // belongs to order 999, which does not exist, so the reference finds nothing.
    EXPECT_TRUE(Filas(dm->dbConn.get(), BusquedaPorOrden(false), QStringLiteral("propio99"), 0).isEmpty())
        << "the order's own batch is no share";
    // Order 301 matches through the name of its recipe 10, and order 200 through its two shares;
    // 301 comes first because of its later date.
    const QStringList clasico = Filas(dm->dbConn.get(), SqlListaOrdenes(false, QStringLiteral("clasico")), QStringLiteral("clasico"), 0);
    ASSERT_EQ(clasico.size(), 2) << "accents and case do not matter; two matching shares still give one row";
    EXPECT_TRUE(clasico[0].startsWith(QStringLiteral("301|")) && clasico[1].startsWith(QStringLiteral("200|")));
}

TEST_F(OrdenesDbTest, OneOrderAloneWithTheListsOtherConditions)
{
    Exec(QStringLiteral("INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta) VALUES "
                        "(1, '2026-12-01', 1, 10), (2, '2026-12-01', 2, 10)"));
    const auto ids = [&](int orden, int obrador) {
        TDbQuery q(dm->dbConn.get(), QStringLiteral("qryUna"));
        // The third argument adds the :orden_id condition and keeps the workshop filter.
        q.SetSQL(SqlListaOrdenes(obrador > 0, QString(), true));
        q.ParamByName(QStringLiteral("orden_id")).SetAsInteger(orden);
        if (obrador > 0) q.ParamByName(QStringLiteral("obrador_id")).SetAsInteger(obrador);
        q.Open();
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName(QStringLiteral("id")).AsInteger();
        return out;
    };
    EXPECT_EQ(ids(2, 0), QList<int>{2});
    EXPECT_EQ(ids(2, 2), QList<int>{2});
    EXPECT_TRUE(ids(2, 1).isEmpty()) << "another workshop's order is not in the list";
    EXPECT_TRUE(ids(9, 0).isEmpty());
}

// ---- the preview tree ------------------------------------------------------------------------

TEST_F(OrdenesDbTest, PreviewTreeOfSharesArticlesOrNothing)
{
    Exec(QStringLiteral(
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (1, 41, 'C13A0041', 101), (2, 42, NULL, NULL);"
        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES "
        "(1, 101, 1, 'PENDIENTE', 60), (2, 101, 1, 'PRODUCIDO', 6);"
        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta) VALUES (5, '2026-12-01', 1, 10);"
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
        "(5, 'Clásico', 62.5, 125.4, 1), (5, 'Libre', 37.5, 75, 2)"));

    // One share line per stock row of its batch (in no particular order); the batch number
    // when the batch has no code.
    QStringList conStock = Textos(ArbolOrden(*dm->dbConn, QStringLiteral("5"), QStringLiteral("Panettone Clásico"),
                                             QStringLiteral("2"), 10));
    // Six lines: the root, two share lines for batch 1's two stock rows, each with its article,
    // and one line for the share "Libre", whose batch 2 has neither an article nor stock.
    ASSERT_EQ(conStock.size(), 6);
    // The two stock rows come in no set order, so the produced one is swapped into the later
    // position before the comparison.
    if (conStock[2].contains(QStringLiteral("PRODUCIDO"))) std::swap(conStock[2], conStock[4]);
    // 125.4 units print as 125, and 62.5 % prints as "62,5" with a decimal comma; batch 2 has no
    // code, so its number 42 is shown.
    EXPECT_EQ(conStock, (QStringList{"📁 Orden #5: Panettone Clásico [2 Masas]",
                                     "  📦 Clásico (62,5%) ➔ 125 uds [Lote: C13A0041]",
                                     "    🏷️ Art: 101 - Clásico 1 kg [PENDIENTE]",
                                     "  📦 Clásico (62,5%) ➔ 125 uds [Lote: C13A0041]",
                                     "    🏷️ Art: 101 - Clásico 1 kg [PRODUCIDO]",
                                     "  📦 Libre (37,5%) ➔ 75 uds [Lote: 42]"}));

    // Order 6 has no shares, so the recipe's active products are listed with their units per masa.
    EXPECT_EQ(Textos(ArbolOrden(*dm->dbConn, QStringLiteral("6"), QStringLiteral("Panettone Clásico"), QStringLiteral("1"), 10)),
              (QStringList{"📁 Orden #6: Panettone Clásico [1 Masas]", "  🏷️ Art: 101 - Clásico 1 kg (189 uds/masa)",
                           "  🏷️ Art: 102 - Chocolate 1 kg (100 uds/masa)", "  🏷️ Art: 103 - Frutas 1 kg (50 uds/masa)"}))
        << "without shares: the recipe's active articles";

    // Recipe 11 has no active product and order 7 has no shares, so a single information line
    // appears.
    EXPECT_EQ(Textos(ArbolOrden(*dm->dbConn, QStringLiteral("7"), QStringLiteral("Pan Dulce"), QStringLiteral("1"), 11)),
              (QStringList{"📁 Orden #7: Pan Dulce [1 Masas]", "  ℹ️ Sin artículos o repartos definidos"}));
}

// ---- loading and seeding ---------------------------------------------------------------------

TEST_F(OrdenesDbTest, OrderWithoutSharesIsSeededFromItsRecipe)
{
    // Batch 9 is order 8's own batch and gives the base code; order 8 has no shares.
    Exec(QStringLiteral("INSERT INTO ge_lotes (id, codigo, codigo_antiguo) VALUES (9, 9, 'BASE-09');"
                        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, lote_id, numero_masas) VALUES "
                        "(8, '2026-12-01', 1, 10, 9, 2)"));
    QString loteBase;
    // The masa count of 2 multiplies each product's units per masa: 189 × 2 = 378, 100 × 2 = 200
    // and 50 × 2 = 100, while the three active products split 100 % equally.
    const TArticulosProducir items = CargarArticulosOrden(*dm->dbConn, QStringLiteral("8"), 2, loteBase);
    EXPECT_EQ(loteBase, QStringLiteral("BASE-09"));
    ASSERT_EQ(items.size(), 3u) << "the inactive product stays out";
    const double units[] = {189 * 2, 100 * 2, 50 * 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->RepartoId, 0) << "new until saved";
        EXPECT_EQ(items[i]->LoteInclusionId, 0);
        EXPECT_DOUBLE_EQ(items[i]->Porcentaje, 100.0 / 3);
        EXPECT_DOUBLE_EQ(items[i]->Cantidad, units[i]);
        EXPECT_EQ(items[i]->LoteCodigo, QStringLiteral("BASE-09"));
        EXPECT_EQ(items[i]->EstadoFabricacion, QStringLiteral("PENDIENTE"));
    }
    EXPECT_EQ(items[1]->ArticuloId, 102);
    EXPECT_EQ(items[1]->Sabor, QStringLiteral("Chocolate 1 kg"));
    EXPECT_EQ(items[1]->ArticuloCodigo, QStringLiteral("102"));

    // "(Nueva)" is a new order without an id, so no items are loaded.
    EXPECT_TRUE(CargarArticulosOrden(*dm->dbConn, QStringLiteral("(Nueva)"), 2, loteBase).empty());
}

// ---- saving ----------------------------------------------------------------------------------

TEST_F(OrdenesDbTest, NewOrderInsertsOnceThenUpdates)
{
    TArticulosProducir items;
    items.push_back(Nuevo(QStringLiteral("Clásico"), 101, 12.5, 40));
    items.push_back(Nuevo(QStringLiteral("Sin artículo"), 0, 87.5, 60));
    // "(Nueva)" marks an unsaved order; the save writes the new id back into this string.
    QString id = QStringLiteral("(Nueva)");
    // The new batch code follows the highest existing one; with no batches yet, the first share's
    // batch gets 0 + 1 = 1.
    const int codigoAntes = Scalar(QStringLiteral("SELECT COALESCE(MAX(codigo), 0) FROM ge_lotes")).toInt();

    GuardarOrdenFabricacion(*dm, id, Cabecera(), items);

    ASSERT_EQ(Count(QStringLiteral("ob_elaboraciones")), 1);
    EXPECT_EQ(id, Scalar(QStringLiteral("SELECT id FROM ob_elaboraciones")).toString());
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT lote_id FROM ob_elaboraciones")).isNull())
        << "a new order names no batch of its own";
    // The stored decimals show their column scale, 1.5000 and 2.00; tipo and reparto_modo are
    // filled in by the save, since the header does not carry them.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', tipo, fecha, id_obrador, id_receta, multiplicador, numero_masas, "
                                    "observaciones, reparto_modo) FROM ob_elaboraciones")).toString(),
              QStringLiteral("segundo_empaste|2026-12-13|2|10|1.5000|2.00|Turno de mañana|porcentaje"));
    EXPECT_GT(items[0]->RepartoId, 0);
    EXPECT_GT(items[0]->LoteInclusionId, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, "
                                    "activo) FROM ge_lotes WHERE id = %1").arg(items[0]->LoteInclusionId)).toString(),
              QStringLiteral("%1|C13A0001|10|101|2|2026-12-13|1").arg(codigoAntes + 1));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', id_almacen, id_articulo, estado_fabricacion, cantidad_unidades) "
                                    "FROM ge_stock_envasado WHERE id_lote = %1").arg(items[0]->LoteInclusionId)).toString(),
              QStringLiteral("1|101|PENDIENTE|40.000"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', elaboracion_id, sabor, porcentaje, cantidad) FROM "
                                    "ob_elaboraciones_reparto WHERE id = %1").arg(items[0]->RepartoId)).toString(),
              id + QStringLiteral("|Clásico|12.500|40.000"));
    // The share without an article: a batch with no article and no stock.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT id_articulo FROM ge_lotes WHERE id = %1").arg(items[1]->LoteInclusionId)).isNull());
    EXPECT_EQ(Count(QStringLiteral("ge_stock_envasado WHERE id_lote = %1").arg(items[1]->LoteInclusionId)), 0);
    // Each share gets a batch of its own.
    EXPECT_NE(items[0]->LoteInclusionId, items[1]->LoteInclusionId);

    // Second save of the same window: updates.
    const QString firstId = id;
    const int repartoId = items[0]->RepartoId;
    items[0]->Sabor = QStringLiteral("Clásico XL");
    items[0]->Cantidad = 45;
    TCabeceraOrden c = Cabecera();
    c.NumeroMasas = 3;
    // The same id and items, now holding their ids, so the rows are updated in place: one order,
    // two shares, two batches and one stock row remain.
    GuardarOrdenFabricacion(*dm, id, c, items);
    EXPECT_EQ(id, firstId);
    EXPECT_EQ(items[0]->RepartoId, repartoId);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 1);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto")), 2);
    EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 2);
    EXPECT_EQ(Count(QStringLiteral("ge_stock_envasado")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT numero_masas FROM ob_elaboraciones")).toDouble(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sabor FROM ob_elaboraciones_reparto WHERE id = %1").arg(repartoId)).toString(),
              QStringLiteral("Clásico XL"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT cantidad_unidades FROM ge_stock_envasado")).toDouble(), 45);
}

TEST_F(OrdenesDbTest, StoredSharesAreUpdatedAndDeleted)
{
    Exec(QStringLiteral(
        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta) VALUES (30, '2026-12-01', 1, 10);"
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (1, 1, 'L1', 101), (2, 2, 'L2', NULL), (3, 3, 'L3', 103);"
        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES "
        "(4, 101, 1, 'PENDIENTE', 10), (4, 103, 3, 'PENDIENTE', 30), (4, 103, 3, 'PRODUCIDO', 3);"
        "INSERT INTO ob_elaboraciones_reparto (id, elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
        "(1, 30, 'Uno', 40, 10, 1), (2, 30, 'Dos', 30, 20, 2), (3, 30, 'Tres', 30, 30, 3)"));
    QString loteBase;
    // One item per share; share 2's batch has no article, so its ArticuloId is 0.
    TArticulosProducir items = CargarArticulosOrden(*dm->dbConn, QStringLiteral("30"), 1, loteBase);
    ASSERT_EQ(items.size(), 3u) << "one item per share, though share 3's batch has two stock rows";
    EXPECT_EQ(items[0]->ArticuloId, 101);
    EXPECT_EQ(items[1]->ArticuloId, 0);
    EXPECT_EQ(items[2]->EstadoFabricacion, QStringLiteral("PENDIENTE")) << "its own row, the one of its quantity";

    items[0]->ArticuloId = 102;   // article changed
    items[0]->EstadoFabricacion = QStringLiteral("EN PROCESO");
    items[0]->LoteCodigo = QStringLiteral("L1-B");
    items[0]->Observaciones = QStringLiteral("Horno 2");
    // Share 2 had no stock row because its batch had no article.
    items[1]->ArticuloId = 101;   // no stock yet
    items[1]->Cantidad = 22;
    // Eliminado makes the save remove the share instead of updating it.
    items[2]->Eliminado = true;
    QString id = QStringLiteral("30");
    GuardarOrdenFabricacion(*dm, id, Cabecera(), items);

    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', codigo_antiguo, id_articulo, observaciones) FROM ge_lotes WHERE id = 1"))
                  .toString(),
              QStringLiteral("L1-B|102|Horno 2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', id_almacen, id_articulo, estado_fabricacion) FROM ge_stock_envasado "
                                    "WHERE id_lote = 1")).toString(),
              QStringLiteral("4|102|EN PROCESO")) << "the existing stock row is updated in place";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', id_almacen, id_articulo, estado_fabricacion, cantidad_unidades) FROM "
                                    "ge_stock_envasado WHERE id_lote = 2")).toString(),
              QStringLiteral("1|101|PENDIENTE|22.000")) << "a stored share without stock gets one in warehouse 1";
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE id = 3")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(estado_fabricacion) FROM ge_stock_envasado WHERE id_lote = 3")).toString(),
              QStringLiteral("PRODUCIDO")) << "only the PENDIENTE stock goes with the share";
    EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 3) << "batches stay";

    // Saving with the flag still set finds nothing left to delete and throws nothing; two shares
    // remain.
    GuardarOrdenFabricacion(*dm, id, Cabecera(), items);   // deleted again, harmlessly
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto")), 2);
}

TEST_F(OrdenesDbTest, FailedSaveRestoresIdsSoTheRetryInserts)
{
    TArticulosProducir items;
    items.push_back(Nuevo(QStringLiteral("Clásico"), 101, 50, 40));
    items.push_back(Nuevo(QStringLiteral("Desconocido"), 999, 50, 40));   // no such article: the batch insert fails
    QString id = QStringLiteral("(Nueva)");

    // The save runs in one transaction; the throw leaves both the database and the ids passed in
    // as they were before the call.
    EXPECT_THROW(GuardarOrdenFabricacion(*dm, id, Cabecera(), items), std::exception);
    EXPECT_EQ(id, QStringLiteral("(Nueva)"));
    // Item 0's share and batch were inserted before item 1 failed, yet its ids are back to 0: the
    // rollback removed those rows, so the retry must insert them again.
    EXPECT_EQ(items[0]->RepartoId, 0);
    EXPECT_EQ(items[0]->LoteInclusionId, 0);
    EXPECT_EQ(items[1]->LoteInclusionId, 0);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 0) << "rolled back whole";
    EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 0);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto")), 0);
    EXPECT_EQ(Count(QStringLiteral("ge_stock_envasado")), 0);
    EXPECT_FALSE(dm->dbConn->InTransaction());

    // With a valid article, the same items and the "(Nueva)" id insert everything afresh.
    items[1]->ArticuloId = 102;
    GuardarOrdenFabricacion(*dm, id, Cabecera(), items);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 1);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE elaboracion_id = %1").arg(id)), 2);
    EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 2);
    EXPECT_EQ(Count(QStringLiteral("ge_stock_envasado")), 2);

    // A stored order: its own id and the stored shares' ids survive a failure untouched.
    const int reparto0 = items[0]->RepartoId;
    // A third, new item whose article does not exist makes this save fail as well.
    items.push_back(Nuevo(QStringLiteral("Otro"), 999, 0, 0));
    const QString storedId = id;
    EXPECT_THROW(GuardarOrdenFabricacion(*dm, id, Cabecera(), items), std::exception);
    EXPECT_EQ(id, storedId);
    EXPECT_EQ(items[0]->RepartoId, reparto0);
    // The new item's ids are reset, while the stored share keeps its own.
    EXPECT_EQ(items[2]->RepartoId, 0);
    EXPECT_EQ(items[2]->LoteInclusionId, 0);
    EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 2);
}

// ---- deleting an order -----------------------------------------------------------------------

TEST_F(OrdenesDbTest, DeletingAnOrderTakesItsSharesAndPendingStock)
{
    Exec(QStringLiteral(
        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta) VALUES (40, '2026-12-01', 1, 10), (41, '2026-12-01', 1, 10);"
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (1, 1, 'L1', 101), (2, 2, 'L2', 102), (3, 3, 'L3', 101);"
        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES "
        "(1, 101, 1, 'PENDIENTE', 10), (1, 101, 1, 'PRODUCIDO', 4), (1, 102, 2, 'PENDIENTE', 20), (1, 101, 3, 'PENDIENTE', 7);"
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
        "(40, 'Uno', 50, 10, 1), (40, 'Dos', 50, 20, 2), (41, 'Otra', 100, 7, 3)"));

    // Order 40 has shares on batches 1 and 2; order 41 has one on batch 3.
    EliminarOrdenFabricacion(*dm, QStringLiteral("40"));

    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones WHERE id = 40")), 0);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE elaboracion_id = 40")), 0);
    EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 3) << "batches stay";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(id_lote, estado_fabricacion) ORDER BY id) FROM ge_stock_envasado"))
                  .toString(),
              QStringLiteral("1PRODUCIDO,3PENDIENTE")) << "other stock and other orders stay";
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto")), 1);
    // The delete leaves no transaction open.
    EXPECT_FALSE(dm->dbConn->InTransaction());
}


// ---- orders that share a batch ---------------------------------------------------------------

// Two orders whose shares point at one batch (a plan saved twice, or older data), each share
// with the stock row it booked: linked to it (`enlazado`) or, as older rows are, not. Starts
// from empty tables, so one test can try both.
class LoteCompartidoTest : public OrdenesDbTest {
protected:
    // Builds orders 50 and 51, whose shares 70 and 71 both use batch 7; each stock row has the
    // quantity of its share, 189 and 120, and carries the share's id only when enlazado is set.
    void Datos(bool enlazado)
    {
        Exec(QStringLiteral("DELETE FROM ge_stock_envasado; DELETE FROM ob_elaboraciones_reparto; DELETE FROM ob_elaboraciones; "
                            "DELETE FROM ge_lotes"));
        Exec(QStringLiteral(
            "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta) VALUES (50, '2026-12-01', 1, 10), (51, '2026-12-01', 1, 10);"
            "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (7, 7, 'C01A0007', 101);"
            "INSERT INTO ob_elaboraciones_reparto (id, elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
            "(70, 50, 'Clásico', 100, 189, 7), (71, 51, 'Clásico', 100, 120, 7);"
            "INSERT INTO ge_stock_envasado (id, id_almacen, id_articulo, id_lote, id_reparto, estado_fabricacion, cantidad_unidades) "
            "VALUES (1, 1, 101, 7, %1, 'PENDIENTE', 189), (2, 1, 101, 7, %2, 'PENDIENTE', 120)")
                 .arg(enlazado ? QStringLiteral("70") : QStringLiteral("NULL"), enlazado ? QStringLiteral("71") : QStringLiteral("NULL")));
    }

    // Each stock row as id:quantity, with the quantity as an integer, in id order; empty when no
    // row is left.
    QString Stock() { return Scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(id, ':', CAST(cantidad_unidades AS SIGNED)) ORDER BY id) FROM "
                                                   "ge_stock_envasado")).toString(); }
};

TEST_F(LoteCompartidoTest, CancellingOneOrderLeavesTheStockTheOtherBooked)
{
    for (const bool enlazado : {true, false}) {
        SCOPED_TRACE(enlazado ? "linked rows" : "older unlinked rows");
        Datos(enlazado);
        // Even when the rows carry no share id, deleting order 51 takes only row 2 and leaves row
        // 1 in place.
        EliminarOrdenFabricacion(*dm, QStringLiteral("51"));
        EXPECT_EQ(Stock(), QStringLiteral("1:189")) << "order 50's stock stays";
        EliminarOrdenFabricacion(*dm, QStringLiteral("50"));
        EXPECT_EQ(Stock(), QString());
        EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 1) << "the batch stays";
    }
}

TEST_F(LoteCompartidoTest, AnOrderOpensWithItsRealSharesAndSavesOnlyItsOwnStockRow)
{
    for (const bool enlazado : {true, false}) {
        SCOPED_TRACE(enlazado ? "linked rows" : "older unlinked rows");
        Datos(enlazado);
        QString loteBase;
        TArticulosProducir items = CargarArticulosOrden(*dm->dbConn, QStringLiteral("51"), 1, loteBase);
        ASSERT_EQ(items.size(), 1u) << "one share, not one per stock row of its batch";
        // Row 2 is the one with share 71's quantity of 120.
        EXPECT_EQ(items[0]->StockId, 2);
        // The single share carries 100 %, so the summary's percentage is 100.
        EXPECT_EQ(ResumenReparto(items).Porcentaje, 100.0);

        items[0]->Cantidad = 150;
        items[0]->EstadoFabricacion = QStringLiteral("EN PROCESO");
        QString id = QStringLiteral("51");
        GuardarOrdenFabricacion(*dm, id, Cabecera(), items);
        // CONCAT_WS skips NULL, so the unlinked row 1 reads "1/189/PENDIENTE", without a share id.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', id, id_reparto, CAST(cantidad_unidades AS SIGNED), estado_fabricacion) "
                                        "ORDER BY id) FROM ge_stock_envasado")).toString(),
                  QStringLiteral("%1,2/71/150/EN PROCESO").arg(enlazado ? QStringLiteral("1/70/189/PENDIENTE") : QStringLiteral("1/189/PENDIENTE")))
            << "the other order's row is untouched; this one's is now linked to its share";

        items[0]->Eliminado = true;   // removing the share takes only its own PENDIENTE stock
        items[0]->EstadoFabricacion = QStringLiteral("PENDIENTE");
        // The save above set row 2 to EN PROCESO; it is reset to PENDIENTE so that removing the
        // share may delete it.
        Exec(QStringLiteral("UPDATE ge_stock_envasado SET estado_fabricacion = 'PENDIENTE' WHERE id = 2"));
        GuardarOrdenFabricacion(*dm, id, Cabecera(), items);
        // Only order 50's row remains.
        EXPECT_EQ(Stock(), QStringLiteral("1:189"));
    }
}

TEST_F(OrdenesDbTest, AnOrderFinishedAfterTheListLoadedIsNotDeleted)
{
    Exec(QStringLiteral(
        "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, hora_inicio, hora_fin) VALUES "
        "(60, '2026-12-01', 1, 10, '06:00', '08:30');"
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (8, 8, 'L8', 101);"
        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES "
        "(1, 101, 8, 'PENDIENTE', 10);"
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
        "(60, 'Uno', 100, 10, 8)"));
    // The order already has both times, so the delete must throw EOrdenFinalizada before it
    // touches any row.
    try {
        EliminarOrdenFabricacion(*dm, QStringLiteral("60"));
        FAIL() << "deleted";
    } catch (const EOrdenFinalizada& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se puede eliminar una orden de fabricación que ya ha sido finalizada."));
    }
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 1);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto")), 1);
    EXPECT_EQ(Count(QStringLiteral("ge_stock_envasado")), 1);
    // No transaction stays open after the refusal.
    EXPECT_FALSE(dm->dbConn->InTransaction());
}

}  // namespace
