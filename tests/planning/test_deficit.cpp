/*
 * Tests the mass-planning screen's deficit calculation, from the helpers that round masses to
 * quarters, put them into words and quote CSV cells, up to the whole form run against a seeded
 * database. The DeficitTest fixture loads recipes, orders and stock, opens the form on its
 * automatic tab and reads the recipe memory table, whose current record filters the article table,
 * along with the KPI labels and grids. A button that asks the user needs its answers queued with
 * ui->Expect before the call, and each request is recorded so it can be checked afterwards. The
 * generation tests then read ge_lotes and ge_stock_envasado back through dm's connection.
 */
#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "TempDir.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uDeficit.h"
#include "uExceptions.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Masses round up to the next quarter, and anything at or below zero gives 0: 1.4 becomes 1.5 and
// 0.01 becomes 0.25. An exact quarter stays as it is, but 0.25 plus 1e-12 already climbs to 0.5.
TEST(Deficit, QuarterMasses)
{
    const std::pair<double, double> cases[] = {{0, 0},        {-1, 0},      {0.2, 0.25}, {0.25, 0.25}, {0.75, 0.75},
                                               {2, 2},        {1.4, 1.5},   {0.01, 0.25}, {0.25 + 1e-12, 0.5}};
    for (const auto& [x, expected] : cases) EXPECT_DOUBLE_EQ(AjustarCuartoMasaValor(x), expected) << x;
}

TEST(Deficit, TextOfMasses)
{
    // The expected texts fix the wording. Whole masses read "N masas". A lone quarter, half or
    // three quarters shows its value in brackets. A whole part with a quarter is joined with "y".
    // Any other value, such as 2.37, is a plain decimal. Values just off a quarter, such as 1.005
    // and 0.255, still read as 1 and as a quarter.
    const std::pair<double, const char*> cases[] = {
        {0, "0 masas"},           {-2, "0 masas"},          {2, "2 masas"},          {1, "1 masas"},
        {0.25, "1/4 masa (0.25)"}, {0.5, "1/2 masa (0.50)"},  {0.75, "3/4 masas (0.75)"}, {1.5, "1 y 1/2 masas (1,50)"},
        {2.25, "2 y 1/4 masas (2,25)"}, {3.75, "3 y 3/4 masas (3,75)"}, {2.37, "2,37 masas"}, {1.005, "1 masas"},
        {0.255, "1/4 masa (0.25)"}};
    for (const auto& [x, expected] : cases) EXPECT_EQ(TextoMasasValor(x), QString::fromUtf8(expected)) << x;
}

// Every cell is wrapped in double quotes with any inner quotes doubled, so a semicolon inside the
// text stays in one cell.
TEST(Deficit, CsvQuoting)
{
    EXPECT_EQ(CsvQuoted(QStringLiteral("Panettone")), QStringLiteral("\"Panettone\""));
    EXPECT_EQ(CsvQuoted(QStringLiteral("Caja \"grande\"; 1 kg")), QStringLiteral("\"Caja \"\"grande\"\"; 1 kg\""));
    // Text that a spreadsheet would run as a formula is shown as text.
    const char* const cases[][2] = {
        {"=HYPERLINK(\"http://x\";\"pulse\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"pulse\"\")\""},
        {"+34 600", "\"'+34 600\""}, {"-1+1", "\"'-1+1\""}, {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\t=1", "\"'\t=1\""}, {"\r=1", "\"'\r=1\""},
        {"Masa = 2", "\"Masa = 2\""}, {"", "\"\""}, {"'ya", "\"'ya\""}};
    // Text that starts with =, +, -, @, a tab or a carriage return gets an apostrophe inside the
    // quotes. An equals sign later in the text, an empty string, or text that already starts with
    // an apostrophe is left unchanged.
    for (const auto& [text, expected] : cases) EXPECT_EQ(CsvQuoted(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

// Recipes Alfa (1.5 masses), Beta (a deficit but 0 units per mass) and Gamma (0.25 masses),
// with orders in every state and stock in two warehouses.
const char* const Pedidos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central'), (2, 'Tienda');
INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Uno'), (4, 'Obrador Cuatro');
INSERT INTO ob_recetas (id, descripcion, prefijo_lote) VALUES (10, 'Alfa', 'A'), (11, 'Beta', 'BE'), (12, 'Gamma', NULL), (13, 'Delta', 'D');
INSERT INTO ge_articulos (id, codigo, descripcion, activo) VALUES
  (201, 'U', 'Art Uno', 1), (202, 'D', 'Art Dos "Especial"', 1), (203, 'T', 'Art Tres', 1), (204, 'C', 'Art Cuatro', 1),
  (205, 'X', 'Art Inactivo', 0);
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base, activo) VALUES
  (10, 201, 50, 1), (10, 202, NULL, 1), (11, 203, 0, 1), (12, 204, 100, 1), (13, 205, 10, 1), (13, 201, 10, 0);
INSERT INTO ge_pedidos (id, estado) VALUES (1, 'PENDIENTE'), (2, 'CONFIRMADO'), (3, 'ENTREGADO'), (4, 'CANCELADO');
INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES
  (1, 201, 60), (2, 201, 40), (1, 202, 20), (2, 203, 10), (1, 204, 20), (3, 201, 1000), (4, 204, 500), (1, 205, 99);
INSERT INTO ge_stock_envasado (id_almacen, id_articulo, estado_fabricacion, cantidad_unidades, cantidad_reservada) VALUES
  (1, 201, 'PRODUCIDO', 40, 10), (2, 201, 'PRODUCIDO', 500, 0), (1, 202, 'CANCELADO', 50, NULL);
)SQL";

// Seeds the Pedidos rows before each test. Most expectations rest on these numbers: Alfa's Art Uno
// has 60 + 40 units on pending and confirmed orders, 40 produced in warehouse 1 with 10 reserved,
// and 50 units per mass. Gamma's Art Cuatro has 20 pending and 100 per mass. Beta's Art Tres has
// 10 pending and 0 per mass.
class DeficitTest : public ScreenTest<TfrmPlanificacionMasasProduccion> {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the rows go in after it, so each test starts from the
        // same data.
        ScreenTest::SetUp();
        Exec(QString::fromUtf8(Pedidos));
    }


    // Opens the screen and switches to the automatic tab as a user does.
    void OpenAutomatic(bool soloConDeficit = true)
    {
        // Builds a fresh form on each call, replacing any form the fixture held before.
        frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
        frm->FormShow();
        // The box is set before the tab switch, so the calculation the switch runs already uses
        // it.
        frm->chkSoloConDeficit->setChecked(soloConDeficit);
        frm->pcModo->setCurrentWidget(frm->tsCalculoPedidos);
    }

    // Locates the named recipe and returns one of its fields. The locate also makes that recipe
    // current, which is why tests call this only to filter the article table.
    QVariant Recipe(const QString& nombre, const char* field)
    {
        // A failed locate is reported by name, but the test goes on and reads the field of
        // whatever record is current.
        EXPECT_TRUE(frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), nombre)) << nombre.toStdString();
        return frm->mtRecetas.FieldByName(QString::fromLatin1(field)).Value();
    }

    // Copies each record of the article table in field order. Because the table is filtered on the
    // current recipe, the list holds only that recipe's articles.
    QList<QVariantList> Articles()
    {
        QList<QVariantList> rows;
        TMemTable& t = frm->mtArticulos;
        for (int r = 0; r < t.RecordCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < t.FieldCount(); ++f) row << t.ValueAt(r, f);
            rows << row;
        }
        return rows;
    }

};

// Only pending and confirmed orders count. For Art Uno, 60 + 40 = 100 pending, less 40 − 10 = 30
// available in warehouse 1, leaves a deficit of 70. Then 70 / 50 units per mass gives 1.4 masses,
// rounded up to 1.5.
TEST_F(DeficitTest, DeficitsPerArticleAndQuarterMassesPerRecipe)
{
    OpenAutomatic();
    EXPECT_EQ(frm->mtRecetas.FieldNames(), (QStringList{"receta_id", "receta_nombre", "cant_articulos", "total_deficit_uds",
                                                        "masas_exactas", "masas_ajustadas", "masas_texto", "estado_lote"}));
    // Delta drops out because 205 is an inactive article and its link to 201 is inactive.
    ASSERT_EQ(frm->mtRecetas.RecordCount(), 3) << "Delta has no active article";
    EXPECT_EQ(frm->mtRecetas.ValueAt(0, 1).toString(), QStringLiteral("Alfa")) << "by recipe description";
    EXPECT_EQ(frm->mtRecetas.ValueAt(2, 1).toString(), QStringLiteral("Gamma"));

    EXPECT_EQ(Recipe(QStringLiteral("Alfa"), "cant_articulos").toInt(), 1) << "Art Dos is covered by stock";
    EXPECT_DOUBLE_EQ(Recipe(QStringLiteral("Alfa"), "total_deficit_uds").toDouble(), 70);
    EXPECT_DOUBLE_EQ(Recipe(QStringLiteral("Alfa"), "masas_exactas").toDouble(), 1.4);
    EXPECT_DOUBLE_EQ(Recipe(QStringLiteral("Alfa"), "masas_ajustadas").toDouble(), 1.5);
    EXPECT_EQ(Recipe(QStringLiteral("Alfa"), "masas_texto").toString(), QStringLiteral("1 y 1/2 masas (1,50)"));
    EXPECT_EQ(Recipe(QStringLiteral("Alfa"), "estado_lote").toString(), QStringLiteral("PENDIENTE DE CREAR"));
    // Beta has a deficit of 10 but 0 units per mass, so no masses come from it.
    EXPECT_DOUBLE_EQ(Recipe(QStringLiteral("Beta"), "masas_ajustadas").toDouble(), 0) << "0 units per mass";
    EXPECT_EQ(Recipe(QStringLiteral("Beta"), "masas_texto").toString(), QStringLiteral("0 masas"));
    EXPECT_EQ(Recipe(QStringLiteral("Gamma"), "masas_texto").toString(), QStringLiteral("1/4 masa (0.25)"));

    // Alfa is current: its article only.
    Recipe(QStringLiteral("Alfa"), "receta_id");
    // Making Alfa current leaves only its articles. With the box ticked, Art Dos, covered by 50
    // units of stock, is left out.
    ASSERT_EQ(frm->mtArticulos.RecordCount(), 1);
    const QVariantList uno = Articles().first();
    EXPECT_EQ(uno.at(0).toInt(), 201);
    // Columns 4 to 9 are pending, available, deficit, units per mass, share of masses and batch
    // code. The batch code stays empty until a batch is created.
    EXPECT_DOUBLE_EQ(uno.at(4).toDouble(), 100) << "pending and confirmed orders only";
    EXPECT_DOUBLE_EQ(uno.at(5).toDouble(), 30) << "this warehouse's stock less the reserved units";
    EXPECT_DOUBLE_EQ(uno.at(6).toDouble(), 70);
    EXPECT_DOUBLE_EQ(uno.at(7).toDouble(), 50);
    EXPECT_DOUBLE_EQ(uno.at(8).toDouble(), 1.4);
    EXPECT_EQ(uno.at(9).toString(), QString());

    Recipe(QStringLiteral("Beta"), "receta_id");
    ASSERT_EQ(frm->mtArticulos.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Articles().first().at(6).toDouble(), 10);
    EXPECT_DOUBLE_EQ(Articles().first().at(8).toDouble(), 0) << "positive deficit, no masses";

    // Beta's zero masses leave two recipes in the KPI. The masses KPI adds the rounded values, 1.5
    // + 0.25 = 1.75, written with a comma.
    EXPECT_EQ(frm->lblKpiRecetasVal->text(), QStringLiteral("2"));
    EXPECT_EQ(frm->lblKpiMasasVal->text(), QStringLiteral("1,75"));
}

TEST_F(DeficitTest, WithoutTheCheckBoxCoveredArticlesAndRecipesShowToo)
{
    // With the box unticked, covered articles stay in. Alfa's Art Dos (20 pending, 50 in stock)
    // adds a row but no masses, so Alfa's exact masses stay at 1.4.
    OpenAutomatic(false);
    ASSERT_EQ(frm->mtRecetas.RecordCount(), 3);
    EXPECT_EQ(Recipe(QStringLiteral("Alfa"), "cant_articulos").toInt(), 2);
    EXPECT_DOUBLE_EQ(Recipe(QStringLiteral("Alfa"), "masas_exactas").toDouble(), 1.4);
    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Alfa"));
    ASSERT_EQ(frm->mtArticulos.RecordCount(), 2);
    const QVariantList dos = Articles().at(0);   // by article description: "Art Dos" first
    EXPECT_DOUBLE_EQ(dos.at(6).toDouble(), 0) << "stock above pending: no deficit";
    EXPECT_DOUBLE_EQ(dos.at(7).toDouble(), 189) << "no units per mass given: 189";

    // Ticking the box recalculates.
    frm->chkSoloConDeficit->click();
    // After the click, the count drops back to Alfa's single article with a deficit.
    EXPECT_EQ(Recipe(QStringLiteral("Alfa"), "cant_articulos").toInt(), 1);
}

// With no order lines there is no recipe to make current, so the article table is filtered on a
// receta_id of -1 that matches nothing. The KPIs then show 0 and 0,00.
TEST_F(DeficitTest, AnEmptyCalculationShowsNoArticles)
{
    Exec(QStringLiteral("DELETE FROM ge_pedidos_lineas"));
    OpenAutomatic();
    EXPECT_TRUE(frm->mtRecetas.IsEmpty());
    EXPECT_TRUE(frm->mtArticulos.IsEmpty());
    EXPECT_EQ(frm->mtArticulos.Filter(), QStringLiteral("receta_id = -1"));
    EXPECT_EQ(frm->lblKpiRecetasVal->text(), QStringLiteral("0"));
    EXPECT_EQ(frm->lblKpiMasasVal->text(), QStringLiteral("0,00"));
}

TEST_F(DeficitTest, GridsShowTheTablesWithTheirColours)
{
    OpenAutomatic();
    // The grid is backed by a TDataSetTableModel, whose row count matches the three recipes.
    auto* recetas = qobject_cast<TDataSetTableModel*>(frm->dbgRecetas->model());
    ASSERT_TRUE(recetas);
    EXPECT_EQ(recetas->rowCount(), 3);
    EXPECT_EQ(recetas->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Masas a Fabricar (+1/4)"));
    EXPECT_EQ(frm->dbgRecetas->columnWidth(0), 250);
    // Column 3 is masas_exactas, shown with four decimals, while its tooltip carries the
    // unformatted 1.4 in the same comma style.
    EXPECT_EQ(recetas->DisplayText(0, 3), QStringLiteral("1,4000")) << "masses with four decimals";
    EXPECT_EQ(recetas->data(recetas->index(0, 3), Qt::ToolTipRole).toString(), QStringLiteral("1,4")) << "the whole value";
    // Alfa (row 0) has masses and gets navy text. Beta (row 1) returns no colour, so the grid's
    // own colour applies.
    EXPECT_EQ(recetas->data(recetas->index(0, 4), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
    EXPECT_EQ(recetas->data(recetas->index(1, 4), Qt::ForegroundRole), QVariant()) << "no masses: the grid's colour";
    EXPECT_TRUE(recetas->data(recetas->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);

    // Picking a row in the grid moves the recipe table and its articles follow.
    frm->dbgRecetas->selectRow(2);
    // Row 2 is Gamma, third by description, and its single article, Art Cuatro, then fills the
    // article grid.
    EXPECT_EQ(frm->mtRecetas.FieldByName(QStringLiteral("receta_nombre")).AsString(), QStringLiteral("Gamma"));
    auto* articulos = qobject_cast<TDataSetTableModel*>(frm->dbgArticulos->model());
    ASSERT_EQ(articulos->rowCount(), 1);
    EXPECT_EQ(articulos->DisplayText(0, 1), QStringLiteral("Art Cuatro"));
    EXPECT_EQ(articulos->data(articulos->index(0, 4), Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
}

// The seeded batch with codigo 57 is inactive yet still counts for numbering, so the new batch
// gets 58. Only Art Uno has a deficit in Alfa, so one batch is written, carrying the 70 units of
// deficit rather than the rounded masses.
TEST_F(DeficitTest, GeneratingOneRecipeWritesABatchAndPendingStockPerArticleWithDeficit)
{
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo, activo) VALUES (57, 0)"));
    dm->CurrentUserId = QStringLiteral("7");
    OpenAutomatic(false);
    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Alfa"));
    // Two answers are queued in order: Yes for the confirmation and OK for the result box.
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    frm->btnGenerarLoteRecetaClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("¿Desea crear los lotes y el stock envasado PENDIENTE para la receta \"Alfa\" (1 y 1/2 masas (1,50))?"));
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("Se han creado 1 lote(s) en ge_lotes y ge_stock_envasado (PENDIENTE) con éxito."));

    const QString dd = QDate::currentDate().toString(QStringLiteral("dd"));
    TDbQuery q(dm->dbConn.get());
    q.Open(QStringLiteral("SELECT l.*, s.id_almacen, s.id_articulo AS s_art, s.estado_fabricacion, s.cantidad_unidades, "
                          "s.cantidad_producida, s.cantidad_reservada, s.id_formato_presentacion, s.id_user_creator AS s_user "
                          "FROM ge_lotes l JOIN ge_stock_envasado s ON s.id_lote = l.id"));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 58);
    // codigo_antiguo joins the recipe prefix A, today's day as two digits, the letter A, and the
    // code padded to four digits.
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo_antiguo")).AsString(), QStringLiteral("A%1A0058").arg(dd));
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_receta")).AsInteger(), 10);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_articulo")).AsInteger(), 201);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_obrador")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("fecha")).AsDate(), QDate::currentDate());
    EXPECT_EQ(q.FieldByName(QStringLiteral("observaciones")).AsString(),
              QStringLiteral("Planificación Logística - Receta: Alfa (Masa: 1 y 1/2 masas (1,50))"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_user_update")).AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_almacen")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("estado_fabricacion")).AsString(), QStringLiteral("PENDIENTE"));
    // The 70 units are Art Uno's deficit, not 1.5 masses times 50.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("cantidad_unidades")).AsFloat(), 70);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("cantidad_reservada")).AsFloat(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_formato_presentacion")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("s_user")).AsInteger(), 7);

    // After generation the current recipe is marked. The new code appears on Art Uno's row, which
    // is second by description, while Art Dos stays blank.
    EXPECT_EQ(frm->mtRecetas.FieldByName(QStringLiteral("estado_lote")).AsString(), QStringLiteral("LOTES CREADOS"));
    EXPECT_EQ(frm->mtArticulos.RecordCount(), 2) << "the filter stays on the recipe";
    EXPECT_EQ(Articles().at(0).at(9).toString(), QString()) << "Art Dos has no deficit";
    EXPECT_EQ(Articles().at(1).at(9).toString(), QStringLiteral("A%1A0058").arg(dd));

    // The next calculation counts the new PENDIENTE stock.
    frm->btnRecalcularClick();
    // The new 70 PENDIENTE units now count as stock. 30 + 70 covers the 100 ordered, so Alfa's
    // exact masses fall to 0.
    EXPECT_DOUBLE_EQ(Recipe(QStringLiteral("Alfa"), "masas_exactas").toDouble(), 0);
}

// Beta has a deficit but no masses, so the button only informs the user and needs only an OK.
// Answering No to Alfa's confirmation also leaves ge_lotes empty.
TEST_F(DeficitTest, ARecipeWithoutMassesOnlyInforms)
{
    OpenAutomatic();
    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Beta"));
    ui->Expect(mrOk);
    frm->btnGenerarLoteRecetaClick();
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Esta receta no tiene déficit ni masas a generar."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 0);

    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Alfa"));
    ui->Expect(mrNo);
    frm->btnGenerarLoteRecetaClick();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 0) << "answered No";
}

// Each recipe is stepped through with a progress entry, but only recipes with masses get a batch.
// Alfa takes 58, Beta is passed over with its 0 masses, and Gamma takes 59.
TEST_F(DeficitTest, GeneratingAllRecipesGivesConsecutiveCodesWithProgress)
{
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo) VALUES (57)"));
    OpenAutomatic();
    frm->cbbAlmacen->SetItemIndex(-1);   // nothing selected: warehouse and workshop 1
    frm->cbbObrador->SetItemIndex(-1);
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    frm->btnGenerarTodosLotesClick();
    EXPECT_EQ(ui->Requests().first().Text,
              QStringLiteral("¿Confirma que desea crear los lotes y stock envasado PENDIENTE para TODAS las recetas con déficit?"));
    EXPECT_EQ(ui->Requests().last().Text,
              QStringLiteral("Proceso completado: Se han creado un total de 2 lote(s) con stock envasado PENDIENTE."));
    // Each progress entry reads step/total, then the recipe's position and name. The progress
    // display is closed at the end.
    EXPECT_EQ(ui->ProgressLog(), (QStringList{"1/3 Receta 1 de 3: Alfa", "2/3 Receta 2 de 3: Beta", "3/3 Receta 3 de 3: Gamma"}));
    EXPECT_FALSE(ui->ProgressShown());

    const QString dd = QDate::currentDate().toString(QStringLiteral("dd"));
    TDbQuery q(dm->dbConn.get());
    q.Open(QStringLiteral("SELECT l.codigo, l.codigo_antiguo, l.id_obrador, s.id_almacen, s.cantidad_unidades FROM ge_lotes l "
                          "JOIN ge_stock_envasado s ON s.id_lote = l.id ORDER BY l.codigo"));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 58);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_obrador")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_almacen")).AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 59);
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo_antiguo")).AsString(), QStringLiteral("P%1A0059").arg(dd)) << "no prefix: P";
    // Gamma's 20 units are Art Cuatro's deficit.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("cantidad_unidades")).AsFloat(), 20);
    EXPECT_EQ(Recipe(QStringLiteral("Gamma"), "estado_lote").toString(), QStringLiteral("LOTES CREADOS"));
    EXPECT_EQ(Recipe(QStringLiteral("Beta"), "estado_lote").toString(), QStringLiteral("PENDIENTE DE CREAR"));
}

// Generation marks each recipe in the window's table, and later presses skip marked recipes. So
// neither the all-recipes button nor the single-recipe button books the same deficit again until
// Recalcular is pressed.
TEST_F(DeficitTest, ASecondRunInTheSameWindowBooksNothingTwice)
{
    OpenAutomatic();
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    frm->btnGenerarTodosLotesClick();
    // The batch count and the PENDIENTE total are kept here to compare after the repeated presses.
    const int lotes = Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt();
    const double unidades = Scalar(QStringLiteral("SELECT SUM(cantidad_unidades) FROM ge_stock_envasado WHERE estado_fabricacion = "
                                                  "'PENDIENTE'")).toDouble();
    ASSERT_EQ(lotes, 2);

    ui->Expect(mrYes);
    ui->Expect(mrOk);
    frm->btnGenerarTodosLotesClick();
    EXPECT_EQ(ui->Requests().last().Text,
              QStringLiteral("Proceso completado: Se han creado un total de 0 lote(s) con stock envasado PENDIENTE."));

    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Alfa"));
    ui->Expect(mrOk);
    frm->btnGenerarLoteRecetaClick();
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Los lotes de la receta \"Alfa\" ya se han creado en esta ventana. Pulse "
                                                         "Recalcular para calcular de nuevo el déficit."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), lotes);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT SUM(cantidad_unidades) FROM ge_stock_envasado WHERE estado_fabricacion = "
                                           "'PENDIENTE'")).toDouble(), unidades)
        << "the deficit is booked once";
}

// The other connection opens a transaction and takes the numbering. This connection's lock wait is
// cut to one second, so each attempt times out quickly. The button tries 3 times, then throws a
// Spanish message saying that nothing was saved.
TEST_F(DeficitTest, NumberingHeldByAnotherPlannerEndsInSpanishAfterTheRetries)
{
    // Another planner holds the batch numbering (an open transaction that took it) for longer
    // than this connection waits.
    TdmgMain otro(nullptr);
    otro.dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
    otro.Connect();
    otro.dbConn->StartTransaction();
    otro.TomarNumeracionLotes();
    dm->dbConn->ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));

    OpenAutomatic();
    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Alfa"));
    // Only the confirmation is queued, because the exception leaves before any result box.
    ui->Expect(mrYes);
    try {
        frm->btnGenerarLoteRecetaClick();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error al generar lotes y stock envasado: Otro usuario estaba guardando lotes u órdenes "
                                              "al mismo tiempo y la operación no se ha podido completar tras 3 intentos; no se ha "
                                              "guardado nada. Vuelva a intentarlo."));
    }
    // Releases the other planner's transaction. The table must still be empty, and this connection
    // must not be left inside a transaction.
    otro.dbConn->Rollback();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 0);
    EXPECT_FALSE(dm->dbConn->InTransaction());

    ui->Expect(mrYes);   // the other planner is done: the same button succeeds
    ui->Expect(mrOk);
    frm->btnGenerarLoteRecetaClick();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 1);
}

// A trigger makes any stock row for article 206 fail. Recipes run in description order, so Alfa
// commits first. Gamma's batch for Art Cuatro is then undone together with its failing Art Zeta
// row, and the run stops with a message counting what stayed saved.
TEST_F(DeficitTest, AFailingRecipeIsRolledBackWholeAndStopsTheRun)
{
    Exec(QStringLiteral("INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (206, 'Z', 'Art Zeta');"
                        "INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (12, 206, 10);"
                        "INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES (1, 206, 100)"));
    dm->dbConn->ExecSQL(QStringLiteral(
        "CREATE TRIGGER bloqueo BEFORE INSERT ON ge_stock_envasado FOR EACH ROW BEGIN IF NEW.id_articulo = 206 THEN "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'almacén bloqueado'; END IF; END"));
    OpenAutomatic();
    // Gamma: Art Cuatro (204) goes in, then Art Zeta (206), whose stock row fails.
    ui->Expect(mrYes);
    try {
        frm->btnGenerarTodosLotesClick();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error al generar lotes y stock envasado: almacén bloqueado\r\n"
                                              "Antes del error se crearon y quedan guardados 1 lote(s) con stock envasado "
                                              "PENDIENTE de 1 receta(s), marcadas \"LOTES CREADOS\"."))
            << "what was committed before the failure is reported";
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(id_receta ORDER BY id) FROM ge_lotes")).toString(), QStringLiteral("10"))
        << "Alfa committed, Gamma rolled back whole";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_stock_envasado WHERE estado_fabricacion = 'PENDIENTE'")).toInt(), 1);
    EXPECT_EQ(Recipe(QStringLiteral("Alfa"), "estado_lote").toString(), QStringLiteral("LOTES CREADOS"));
    EXPECT_EQ(Recipe(QStringLiteral("Gamma"), "estado_lote").toString(), QStringLiteral("PENDIENTE DE CREAR"));
    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Gamma"));
    // Gamma's article rows hold no batch code, since its batches were rolled back.
    for (const QVariantList& row : Articles()) EXPECT_EQ(row.at(9).toString(), QString()) << "no code for a batch that is not there";
    // Only the confirmation was asked, because the exception skipped the summary box.
    EXPECT_EQ(ui->Requests().size(), 1) << "no summary box";
    EXPECT_FALSE(dm->dbConn->InTransaction());

    // Pressed as a button, the error reaches the error box and goes no further.
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    // Pressed through click, the error becomes an error-kind message box answered by the queued
    // OK, and nothing is thrown to the test.
    frm->btnGenerarTodosLotes->click();
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Error);
    EXPECT_TRUE(ui->Requests().last().Text.startsWith(QStringLiteral("Error al generar lotes y stock envasado: ")));
}

// Gamma is current and the box is unticked, yet the export writes every recipe's articles,
// including Art Dos with no deficit, ordered by recipe and then by article description. The path
// has no extension, so .csv is added, and the existing file is replaced.
TEST_F(DeficitTest, CsvExportOfEveryRecipeInBytes)
{
    Exec(QStringLiteral("UPDATE ob_recetas SET descripcion = 'Alfa \"Especial\"' WHERE id = 10"));
    OpenAutomatic(false);
    frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Gamma"));
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("salida"));
    dir.Write(QStringLiteral("salida.csv"), "contenido viejo que se sustituye");
    ui->Expect(mrOk, path);
    ui->Expect(mrOk);
    frm->btnExportarClick();
    const TInteractionRequest& save = ui->Requests().first();
    EXPECT_EQ(save.Kind, TRequestKind::SaveFile);
    // The save dialog proposes a name with today's date as yyyyMMdd, and a filter string made of
    // pipe-separated pairs.
    EXPECT_EQ(save.Value, QStringLiteral("Planificacion_Masas_%1.csv").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(save.Text, QStringLiteral("Archivos CSV (*.csv)|*.csv|Todos los archivos (*.*)|*.*"));
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Archivo exportado correctamente a:\r\n") + path + QStringLiteral(".csv"));

    // The expected bytes are a UTF-8 BOM, a header row, semicolon separators and CRLF line ends.
    // Numbers use a comma and two decimals, except the mass share, which has four. Text cells are
    // quoted with inner quotes doubled, even an empty batch code.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
        "Receta;ArticuloID;Articulo;PendientePedidos;StockDisponible;Deficit;RendimientoPorMasa;AporteMasa;Lote\r\n"
        "\"Alfa \"\"Especial\"\"\";202;\"Art Dos \"\"Especial\"\"\";20,00;50,00;0,00;189,00;0,0000;\"\"\r\n"
        "\"Alfa \"\"Especial\"\"\";201;\"Art Uno\";100,00;30,00;70,00;50,00;1,4000;\"\"\r\n"
        "\"Beta\";203;\"Art Tres\";10,00;0,00;10,00;0,00;0,0000;\"\"\r\n"
        "\"Gamma\";204;\"Art Cuatro\";20,00;0,00;20,00;100,00;0,2000;\"\"\r\n";
    EXPECT_EQ(dir.Read(QStringLiteral("salida.csv")).toStdString(), expected.toStdString());
    // After the export, the article table is filtered on Gamma again, leaving its one article.
    EXPECT_EQ(frm->mtArticulos.RecordCount(), 1) << "the grid follows the current recipe again";
}

// With no order lines, the file holds only the BOM and the header. The default locale is switched
// to US English for this test and restored at the end, since QLocale::setDefault changes it for
// the whole process.
TEST_F(DeficitTest, CsvOfAnEmptyTableAndACancelledDialog)
{
    Exec(QStringLiteral("DELETE FROM ge_pedidos_lineas"));
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    OpenAutomatic();
    TempDir dir;
    // Cancelling the save dialog ends the export with no further request.
    ui->Expect(mrCancel);
    frm->btnExportarClick();
    EXPECT_EQ(ui->Requests().size(), 1) << "cancel ends it";
    ui->Expect(mrOk, dir.Path(QStringLiteral("vacio.csv")));
    ui->Expect(mrOk);
    frm->btnExportarClick();
    EXPECT_EQ(dir.Read(QStringLiteral("vacio.csv")),
              QByteArray("\xEF\xBB\xBFReceta;ArticuloID;Articulo;PendientePedidos;StockDisponible;Deficit;RendimientoPorMasa;AporteMasa;Lote\r\n"));
    QLocale::setDefault(saved);
}

// SetActivePage before FormShow asks for the automatic tab, but the form opens on the manual one.
// Switching to the automatic tab calculates. Switching away and back with rows already present
// does not, so the deleted order lines show only after Recalcular.
TEST_F(DeficitTest, OpeningOnTheAutomaticTabCalculatesAndASecondSwitchDoesNot)
{
    frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
    frm->SetActivePage(frm->tsCalculoPedidos);
    frm->FormShow();   // no company: the manual tab
    EXPECT_EQ(frm->pcModo->currentWidget(), frm->tsPlanManual);
    frm->pcModo->setCurrentWidget(frm->tsCalculoPedidos);
    ASSERT_EQ(frm->mtRecetas.RecordCount(), 3);
    Exec(QStringLiteral("DELETE FROM ge_pedidos_lineas"));
    frm->pcModo->setCurrentWidget(frm->tsPlanManual);
    frm->pcModo->setCurrentWidget(frm->tsCalculoPedidos);
    EXPECT_EQ(frm->mtRecetas.RecordCount(), 3) << "rows present: no recalculation";
    frm->btnRecalcular->click();
    EXPECT_EQ(frm->mtRecetas.RecordCount(), 0);
}

}  // namespace
