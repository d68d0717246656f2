/*
 * Tests the data module's service methods against a test database, with rows seeded through Exec
 * and read back with TDbQuery or taken from each method's return value. The covered methods are
 * batch numbering and saving, the batch and product listings, the next document number per
 * company, brace stripping from identifiers, price lookup order and the choice of a document
 * series. PriceTest and SeriesTest seed shared rows in SetUp and wrap the call under test with
 * fixed arguments. The opening expectations of the first test assume the fixture's tables start
 * empty.
 */
#include "DbFixture.h"
#include "uExceptions.h"

#include <gtest/gtest.h>

namespace {

using ServicesTest = DbTest;

TEST_F(ServicesTest, NextBatchCodeCountsEveryBatchAndSeesTheOpenTransaction)
{
    // With no rows, the next code is 1, so the count starts from zero rather than failing on an
    // empty maximum.
    EXPECT_EQ(dm->GetNextCodigoLote(), 1) << "empty table";
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo, activo) VALUES (12, 1), (57, 0)"));
    // The next code is the highest code plus one across every row: 57 + 1 = 58, whatever the
    // activo flag says.
    EXPECT_EQ(dm->GetNextCodigoLote(), 58) << "an inactive batch counts too";
    // Asking again gives the same number, because the call only reads; two callers can get the
    // same code until one of them saves it.
    EXPECT_EQ(dm->GetNextCodigoLote(), 58) << "nothing is reserved";
    {
        // The guard rolls back when it leaves scope without Commit, so the row saved inside it is
        // undone at the closing brace.
        TDbTransaction tx(*dm->dbConn);
        dm->GuardarLote(58, 0, 0, QDateTime::currentDateTime(), QString());
        // The open transaction's own insert of 58 is already visible on this connection, so the
        // next code becomes 59.
        EXPECT_EQ(dm->GetNextCodigoLote(), 59);
    }
    EXPECT_EQ(dm->GetNextCodigoLote(), 58) << "rolled back";
}

TEST_F(ServicesTest, GuardarLoteWritesNullForMissingValues)
{
    Exec(QStringLiteral("INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (101, 'A', 'Panettone');"
                        "INSERT INTO ge_obradores (id, nombre) VALUES (2, 'Obrador')"));
    // Article and workshop ids of 0 and an observation made only of spaces are meant to be stored
    // as NULL, and no user has been set yet.
    dm->GuardarLote(7, 0, 0, QDateTime(QDate(2026, 12, 13), QTime(18, 30)), QStringLiteral("   "));
    dm->CurrentUserId = QStringLiteral("42");
    // The observation is trimmed, and the current user id "42" fills both the creator and the
    // update columns.
    dm->GuardarLote(8, 101, 2, QDateTime(QDate(2026, 12, 14), QTime(0, 0)), QStringLiteral("  para tienda "));
    // This overload takes the code and the article as text; it is called twice, once per bad user
    // id, so the code 9 is stored twice.
    for (const char* user : {"-3", "abc"}) {
        dm->CurrentUserId = QString::fromLatin1(user);
        dm->GuardarLote(QStringLiteral("9"), QStringLiteral("xyz"), QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    }

    TDbQuery q(dm->dbConn.get());
    q.Open(QStringLiteral("SELECT * FROM ge_lotes ORDER BY id"));
    // Four rows in id order: codes 7, 8, 9 and 9.
    ASSERT_EQ(q.RecordCount(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 7);
    // The numeric code is also written to the old text code column as its decimal text.
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo_antiguo")).AsString(), QStringLiteral("7"));
    for (const char* column : {"id_articulo", "id_obrador", "observaciones", "id_user_creator", "id_user_update", "id_receta"})
        EXPECT_TRUE(q.FieldByName(QString::fromLatin1(column)).IsNull()) << column;
    // Only the date part of the date-time is kept; the time of day is dropped.
    EXPECT_EQ(q.FieldByName(QStringLiteral("fecha")).AsDate(), QDate(2026, 12, 13)) << "date part only";
    // Every saved batch is active.
    EXPECT_EQ(q.FieldByName(QStringLiteral("activo")).AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_articulo")).AsInteger(), 101);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_obrador")).AsInteger(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("observaciones")).AsString(), QStringLiteral("para tienda"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_user_creator")).AsInteger(), 42);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_user_update")).AsInteger(), 42);
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 9);
    // The article text "xyz" converts to 0, which is then stored as NULL like any other zero id.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("id_articulo")).IsNull()) << "text that is no number counts as 0";
    // User ids "-3" and "abc" are not positive integers, so neither user column gets a value.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("id_user_creator")).IsNull()) << "not a positive integer";
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("id_user_creator")).IsNull());
}

TEST_F(ServicesTest, ListingsShowPrintedCodesAndNamesNewestFirst)
{
    // Batch 1 has an empty text code and a recipe, batch 2 has a text code and an article but no
    // recipe, batch 3 has neither, and batch 4 is inactive.
    Exec(QStringLiteral(
        "INSERT INTO ob_recetas (id, descripcion) VALUES (5, 'Masa Base');"
        "INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (101, 'A1', 'Panettone 100%'), (102, 'A2', 'Pandoro');"
        "INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Principal');"
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, activo) VALUES"
        " (1, 10, '', 5, NULL, 1, '2026-12-01', 1),"
        " (2, 11, 'C1120122', NULL, 101, NULL, '2026-12-02', 1),"
        " (3, 12, NULL, NULL, NULL, NULL, '2026-12-02', 1),"
        " (4, 13, 'X', NULL, NULL, NULL, '2026-12-03', 0)"));
    // The listing orders by date descending, and among equal dates by id descending, so batch 3
    // comes before batch 2.
    dm->RefreshLotes();
    TDbQuery& l = *dm->qryLotes;
    EXPECT_EQ(l.FieldNames(), (QStringList{"id", "codigo", "receta", "articulo", "obrador", "fecha", "observaciones"}));
    ASSERT_EQ(l.RecordCount(), 3) << "inactive batches are not listed";
    EXPECT_EQ(l.FieldByName(QStringLiteral("id")).AsInteger(), 3);
    EXPECT_EQ(l.FieldByName(QStringLiteral("codigo")).AsString(), QStringLiteral("12"));
    // With neither a recipe nor an article, the recipe column holds a fixed label.
    EXPECT_EQ(l.FieldByName(QStringLiteral("receta")).AsString(), QStringLiteral("(Sin Receta)"));
    l.Next();
    // A non-empty old text code is shown instead of the number.
    EXPECT_EQ(l.FieldByName(QStringLiteral("codigo")).AsString(), QStringLiteral("C1120122"));
    // Without a recipe, the article description fills the recipe column.
    EXPECT_EQ(l.FieldByName(QStringLiteral("receta")).AsString(), QStringLiteral("Panettone 100%"));
    l.Next();
    // Both a NULL and an empty text code fall back to the numeric code.
    EXPECT_EQ(l.FieldByName(QStringLiteral("codigo")).AsString(), QStringLiteral("10")) << "empty text code: the number";
    EXPECT_EQ(l.FieldByName(QStringLiteral("receta")).AsString(), QStringLiteral("Masa Base"));
    EXPECT_EQ(l.FieldByName(QStringLiteral("obrador")).AsString(), QStringLiteral("Principal"));

    // An empty search text lists every product.
    dm->RefreshProductos(QString());
    EXPECT_EQ(dm->qryProductos->FieldNames(), (QStringList{"id", "codigo", "descripcion"}));
    EXPECT_EQ(dm->qryProductos->RecordCount(), 2);
    // The search matches part of the description and ignores case, so "pan" finds both products.
    dm->RefreshProductos(QStringLiteral("pan"));
    EXPECT_EQ(dm->qryProductos->RecordCount(), 2);
    // The percent sign is matched as a literal character, so only the description that contains it
    // is kept.
    dm->RefreshProductos(QStringLiteral("100%"));   // the user's text is a value, % included
    EXPECT_EQ(dm->qryProductos->RecordCount(), 1);
    // The quoted text is bound as a value, so it matches no description and changes no condition.
    dm->RefreshProductos(QStringLiteral("' OR 1=1 -- "));
    EXPECT_EQ(dm->qryProductos->RecordCount(), 0);
}

TEST_F(ServicesTest, NextDocumentNumberPerCompany)
{
    // Company 1 has numbers in two series; the next number is its highest across all of them plus
    // one, 12 + 1 = 13, and company 2's 40 is not counted.
    Exec(QStringLiteral("INSERT INTO ge_albaranes (empresa_id, serie, numero) VALUES (1, 'A', 7), (1, 'B', 12), (2, 'A', 40)"));
    dm->CurrentCompanyId = QStringLiteral("1");
    EXPECT_EQ(dm->GetNextIDS(QStringLiteral("ge_albaranes")), QStringLiteral("13"));
    // A table with no rows for the company starts at "1", and so does a company with no rows at
    // all.
    EXPECT_EQ(dm->GetNextIDS(QStringLiteral("ge_facturas")), QStringLiteral("1"));
    dm->CurrentCompanyId = QStringLiteral("3");
    EXPECT_EQ(dm->GetNextIDS(QStringLiteral("ge_albaranes")), QStringLiteral("1"));
}

TEST(NextDocumentNumber, WithoutCompanyOrWithABadTableNameTouchesNoDatabase)
{
    // The module is never connected, so any expectation that passes here shows that no statement
    // was sent.
    TdmgMain dm(nullptr);   // never connected: any statement would fail
    // With no current company the result is "1" before any query is attempted.
    EXPECT_EQ(dm.GetNextIDS(QStringLiteral("ge_albaranes")), QStringLiteral("1"));
    dm.CurrentCompanyId = QStringLiteral("1");
    // Names with spaces, dots or statement separators, and the empty name, are rejected with an
    // EDatabaseError before any SQL is built.
    for (const char* bad : {"ge_albaranes WHERE 1=1; DROP TABLE ge_lotes; --", "", "ge albaranes", "db.ge_albaranes"}) {
        try {
            dm.GetNextIDS(QString::fromUtf8(bad));
            FAIL() << bad;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nombre de tabla no válido"))) << e.Message().toStdString();
        }
    }
}

TEST(CleanUUID, RemovesEveryBrace)
{
    // Braces are removed anywhere in the text, not just at the ends; empty text and text without
    // braces come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"a{b}c}{", "abc"},
        {"", ""},
        {"sin-llaves", "sin-llaves"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(TdmgMain::CleanUUID(QString::fromLatin1(in)), QString::fromLatin1(out));
}

class PriceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Customer 1 belongs to group 9, while customers 2 and 3 have no group. For article 101
        // the group has a price for a 10 to 50 unit band, an open price, and a price that expired
        // before the test moment. For article 102 it has a dated price and an open one. Customer
        // 1's own price for 101 loses to the group's prices. Customer 2 has a dated and an open
        // price for 101, and a price for 103 that only starts after the test moment.
        Exec(QStringLiteral(
            "INSERT INTO ge_clientes (id, nombre, clientesgrupo_id) VALUES (1, 'Grupo', 9), (2, 'Solo', NULL), (3, 'Nada', NULL);"
            "INSERT INTO ge_clientes_grupos_precios (id_cliente_grupo, id_articulo, precio, und_min, und_max, valido_desde, valido_hasta, created_at) VALUES"
            " (9, 101, 14.90, 10, 50, NULL, NULL, '2026-01-01'),"
            " (9, 101, 15.90, NULL, NULL, NULL, NULL, '2026-01-01'),"
            " (9, 101, 99.00, NULL, NULL, NULL, '2026-11-30', '2026-01-01'),"
            " (9, 102, 8.00, NULL, NULL, '2026-12-01', NULL, '2026-01-01'),"
            " (9, 102, 8.50, NULL, NULL, NULL, NULL, '2026-06-01');"
            "INSERT INTO ge_clientes_precios (id_cliente, id_articulo, precio, valido_desde, valido_hasta, created_at) VALUES"
            " (1, 101, 1.00, NULL, NULL, '2026-01-01'),"
            " (2, 101, 16.75, '2026-11-13', NULL, '2026-01-01'),"
            " (2, 101, 17.00, NULL, NULL, '2026-12-01'),"
            " (2, 103, 5.00, '2027-01-01', NULL, '2026-01-01')"));
    }
    // Every lookup uses the same fixed moment and the same default price, 3.33, so the cases
    // differ only in customer, article and quantity.
    double Price(const char* cliente, const char* articulo, double cantidad)
    {
        return dm->GetPrecioArticuloCliente(QString::fromLatin1(cliente), QString::fromLatin1(articulo),
                                            QDateTime(QDate(2026, 12, 13), QTime(12, 0)), 3.33, cantidad);
    }
};

TEST_F(PriceTest, GroupBandsThenCustomerPricesThenTheDefault)
{
    struct Case { const char* cliente; const char* articulo; double cantidad; double expected; const char* why; };
    // Quantities are truncated to a whole number but never below 1, so 10.9 becomes 10 and falls
    // in the band, while 0.5 becomes 1. A dated price beats an open one at each level, a group
    // band beats the group's open price, and any group price beats the customer's own.
    const Case cases[] = {
        {"1", "101", 20, 14.90, "inside the 10-50 band"},
        {"1", "101", 60, 15.90, "outside the band: the open price; the expired one is skipped"},
        {"1", "101", 0.5, 15.90, "half a unit counts as 1"},
        {"1", "101", 10.9, 14.90, "10.9 is truncated to 10: the band"},
        {"1", "102", 1, 8.00, "dated validity before open validity"},
        {"2", "101", 1, 16.75, "customer price valid from last month before the open one"},
        {"2", "103", 1, 3.33, "not valid yet: the default"},
        {"3", "101", 1, 3.33, "no prices at all: the default"},
        {"0", "101", 1, 3.33, "no customer"},
        {"", "101", 1, 3.33, "no customer"},
        {"1", "0", 1, 3.33, "no article"},
        {"x1", "101", 1, 3.33, "an id that is no number is still looked up, as text"},
    };
    // EXPECT_DOUBLE_EQ is used because the prices come back as doubles read from decimal columns.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Price(c.cliente, c.articulo, c.cantidad), c.expected) << c.why;
}

class SeriesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The validity dates are relative to today so that the cases hold on any day the tests
        // run.
        const QDate today = QDate::currentDate();
        TDbQuery q(dm->dbConn.get());
        // Company 1 has a series that ended yesterday, a default open series A and a series T
        // valid around today. Company 2 only has Z, which starts tomorrow. Company 3 only has an
        // inactive default series.
        q.SetSQL(QStringLiteral(
            "INSERT INTO ge_series (empresa_id, serie, activo, por_defecto, fecha_inicio, fecha_fin, sig_numero_albaran,"
            " sig_numero_factura, sig_numero_presupuesto) VALUES"
            " (1, 'VIEJA', 1, 0, NULL, :ayer, 100, 200, 300),"
            " (1, 'A', 1, 1, NULL, NULL, 11, 21, 31),"
            " (1, 'T', 1, 0, :inicio, :fin, 12, 22, 32),"
            " (2, 'Z', 1, 0, :manana, NULL, 5, 6, 7),"
            " (3, 'OFF', 0, 1, NULL, NULL, 1, 1, 1)"));
        q.ParamByName(QStringLiteral("ayer")).SetAsDate(today.addDays(-1));
        q.ParamByName(QStringLiteral("inicio")).SetAsDate(today.addDays(-10));
        q.ParamByName(QStringLiteral("fin")).SetAsDate(today.addDays(10));
        q.ParamByName(QStringLiteral("manana")).SetAsDate(today.addDays(1));
        q.ExecSQL();
    }
    // The chosen series and number are written into the serie and numero members; the return value
    // says whether a series was found.
    bool Get(const char* empresa, const char* tipo, const char* actual)
    {
        return dm->GetSerieYNumeroDocumento(QString::fromLatin1(empresa), QString::fromLatin1(tipo),
                                            QDateTime::currentDateTime(), QString::fromLatin1(actual), serie, numero);
    }
    // These values are placeholders that show whether a failed lookup touched its outputs.
    QString serie = QStringLiteral("sin tocar");
    int numero = -1;
};

TEST_F(SeriesTest, ChoosesTheSeriesAndItsCounter)
{
    struct Case { const char* empresa; const char* tipo; const char* actual; const char* serie; int numero; };
    // The kind of document is compared without regard to case. Invoice and quote kinds read their
    // own counters, and every other kind reads the delivery-note counter. A requested series is
    // used only if it is valid today; otherwise the company's default is used. When no series is
    // valid today, any active series of the company is taken, which is how company 2 gets Z.
    const Case cases[] = {
        {"1", "factura", "", "A", 21},           // lower case selects the invoice counter
        {"1", "PRESUPUESTO", "", "A", 31},
        {"1", "PEDIDO", "", "A", 11},            // any other kind: the delivery-note counter
        {"1", "ALBARAN", "T", "T", 12},          // an explicit series valid today
        {"1", "FACTURA", "VIEJA", "A", 21},      // ended yesterday: the default series instead
        {"1", "ALBARAN", "NOEXISTE", "A", 11},
        {"2", "ALBARAN", "", "Z", 5},            // none valid today: any active series of the company
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Get(c.empresa, c.tipo, c.actual)) << c.tipo << " " << c.actual;
        EXPECT_EQ(serie, QString::fromLatin1(c.serie)) << c.tipo << " " << c.actual;
        EXPECT_EQ(numero, c.numero) << c.tipo << " " << c.actual;
    }
}

TEST_F(SeriesTest, NoSeriesLeavesTheOutputsUntouched)
{
    // Company 3 has only an inactive series and company 4 has none, so both lookups fail, even
    // with a series name given.
    EXPECT_FALSE(Get("3", "ALBARAN", ""));
    EXPECT_FALSE(Get("4", "ALBARAN", "A"));
    EXPECT_EQ(serie, QStringLiteral("sin tocar"));
    EXPECT_EQ(numero, -1);
}

}  // namespace
