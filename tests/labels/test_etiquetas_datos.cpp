/*
 * Tests the data side of stock-label printing: shelf-life dates, how many labels each stock row
 * gets, and loading stock rows for production orders or batches. It also covers the company name
 * on the labels and the printing flow with its dialogs. The database fixture holds two orders,
 * five batches and stock rows in several states, among them one booked by another order's share,
 * one cancelled and one in another workshop. Printing is driven by a scripted interaction whose
 * queued replies must match the flow's questions in order.
 */
#include "DbFixture.h"
#include "ReportSupport.h"
#include "TempDir.h"
#include "frm_PrintOptions.h"
#include "uControls.h"
#include "uEtiquetasDatos.h"
#include "uEtiquetasInforme.h"
#include "uImprimirEtiquetas.h"
#include "uUserInteraction.h"

#include <gtest/gtest.h>

namespace {

// Days are added on the calendar: 31 January 2026 plus 30 passes 28 days of February and ends on 2
// March. Zero days gives the production day itself, and an invalid production date gives an
// invalid result.
TEST(FechaVidaUtil, FollowsTheCalendarAcrossMonthEndsAndLeapDays)
{
    struct {
        QDate produccion;
        std::optional<int> dias;
        QDate esperada;
    } casos[] = {
        {QDate(2026, 1, 31), 30, QDate(2026, 3, 2)},     // through a short February
        {QDate(2026, 4, 30), 1, QDate(2026, 5, 1)},      // a 30-day month's end
        {QDate(2026, 12, 31), 1, QDate(2027, 1, 1)},     // the year's end
        {QDate(2028, 2, 28), 1, QDate(2028, 2, 29)},     // leap day
        {QDate(2027, 2, 28), 1, QDate(2027, 3, 1)},      // no leap day
        {QDate(2028, 2, 29), 365, QDate(2029, 2, 28)},   // from a leap day
        {QDate(2028, 2, 1), 29, QDate(2028, 3, 1)},
        {QDate(2026, 6, 15), 0, QDate(2026, 6, 15)},
        {QDate(2026, 6, 15), std::nullopt, QDate()},     // no shelf life: no date
        {QDate(), 10, QDate()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FechaVidaUtil(c.produccion, c.dias), c.esperada)
            << c.produccion.toString(Qt::ISODate).toStdString() << " + " << c.dias.value_or(-1);
}

TEST(EtiquetasAImprimir, OnePerUnitOrAFixedNumberPerRow)
{
    // With zero labels per row, each row gets one label per unit, rounded up and at least one: 3,
    // then 3 for 2.5, then 1 for 0, making 7. A fixed 2 per row gives 6. NumeroEtiquetas must
    // agree with the list's length.
    std::vector<TEtiquetaStock> filas(3);
    filas[0].StockId = 1, filas[0].Unidades = 3;
    filas[1].StockId = 2, filas[1].Unidades = 2.5;   // a part unit still gets its label
    filas[2].StockId = 3, filas[2].Unidades = 0;     // a row always gets one
    // Labels come out grouped by row, in row order.
    const auto ids = [](const std::vector<TEtiquetaStock>& v) {
        std::vector<int> out;
        for (const auto& e : v) out.push_back(e.StockId);
        return out;
    };
    EXPECT_EQ(ids(EtiquetasAImprimir(filas, 0)), (std::vector<int>{1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(NumeroEtiquetas(filas, 0), 7);
    EXPECT_EQ(ids(EtiquetasAImprimir(filas, 2)), (std::vector<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(NumeroEtiquetas(filas, 2), 6);
}

// An order of two flavours and one of another flavour; articles with a best-before life, a
// use-by life and none.
class EtiquetasDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Article 101 has a 30-day best-before life, 102 a 10-day use-by life, and 103 none. Order
        // 50 shares into batches 1, 2 and 3, and order 51 into batch 4. Batch 5 repeats batch 1's
        // printed code and date in workshop 2, and batch 2 has no date.
        Exec(QStringLiteral(R"SQL(
INSERT INTO ge_empresas (id, nombre, activo) VALUES (1, 'Antigua', 0), (2, 'Pastelería del Norte', 1);
INSERT INTO ge_articulos (id, codigo, descripcion, activo, vida_util_dias, vida_util_caducidad) VALUES
  (101, 'A', 'Panettone Clásico 1 kg', 1, 30, 0), (102, 'B', 'Trufa fresca', 1, 10, 1),
  (103, 'C', 'Sin vida útil', 1, NULL, NULL);
INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha) VALUES
  (1, 7, 'C2602281', 10, 101, 1, '2028-02-28'), (2, 7, 'C2602282', 10, 102, 1, NULL),
  (3, 7, 'C2602283', 10, 103, 1, '2026-01-31'), (4, 8, '', 10, 101, 1, '2026-12-31'),
  (5, 9, 'C2602281', 10, 101, 2, '2028-02-28');
INSERT INTO ob_elaboraciones (id, tipo, fecha, lote_id) VALUES
  (50, 'segundo_empaste', '2026-04-30', NULL), (51, 'segundo_empaste', '2026-12-31', NULL);
INSERT INTO ob_elaboraciones_reparto (id, elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES
  (1, 50, 'Clásico', 50, 120, 1), (2, 50, 'Trufa', 25, 40, 2), (3, 50, 'Otro', 25, 5, 3), (4, 51, 'Clásico', 100, 8, 4);
INSERT INTO ge_stock_envasado (id, id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES
  (10, 1, 101, 1, 'PENDIENTE', 120), (11, 1, 102, 2, 'PENDIENTE', 40), (12, 1, 103, 3, 'PRODUCIDO', 5),
  (13, 1, 101, 1, 'CANCELADO', 99), (14, 1, 101, 4, 'PENDIENTE', 8), (16, 1, 101, 5, 'PENDIENTE', 6);
-- Booked by order 51's share on order 50's first batch.
INSERT INTO ge_stock_envasado (id, id_almacen, id_articulo, id_lote, id_reparto, estado_fabricacion, cantidad_unidades) VALUES
  (17, 1, 101, 1, 4, 'PENDIENTE', 3);
)SQL"));
    }
};

TEST_F(EtiquetasDbTest, AnOrdersFlavourBatchesGiveTheirStockRowsWithTheDatesOfTheShelfLife)
{
    // Order 50 gives rows 10, 11 and 12, the PRODUCIDO row 12 included. Row 13 is cancelled, and
    // row 17, although it sits on batch 1, was booked by order 51's share.
    const std::vector<TEtiquetaStock> filas = CargarEtiquetasOrdenes({50});
    ASSERT_EQ(filas.size(), 3u);   // the cancelled row and the other order's stock are left out

    EXPECT_EQ(filas[0].StockId, 10);
    EXPECT_EQ(filas[0].ArticuloDesc, QStringLiteral("Panettone Clásico 1 kg"));
    EXPECT_EQ(filas[0].LoteCodigo, QStringLiteral("C2602281"));
    EXPECT_EQ(filas[0].Unidades, 120);
    // 28 February 2028 plus 30 days crosses the leap day and gives 29 March. The GS1 string holds
    // production date (11), best-before date (15) and batch (10), with dates as YYMMDD.
    EXPECT_EQ(filas[0].FechaVida(), QDate(2028, 3, 29));
    EXPECT_EQ(filas[0].TipoFecha(), TTipoFechaVida::ConsumoPreferente);
    EXPECT_EQ(DatosGs1(filas[0]), QStringLiteral("(11)280228(15)280329(10)C2602281"));

    // A batch without a date takes the order's.
    EXPECT_EQ(filas[1].FechaProduccion, QDate(2026, 4, 30));
    // 30 April plus 10 days gives 10 May. A use-by life is written under (17) instead of (15).
    EXPECT_EQ(filas[1].FechaVida(), QDate(2026, 5, 10));
    EXPECT_EQ(filas[1].TipoFecha(), TTipoFechaVida::Caducidad);
    EXPECT_EQ(TextoTipoFecha(filas[1].TipoFecha()), QStringLiteral("Fecha de caducidad"));
    EXPECT_EQ(DatosGs1(filas[1]), QStringLiteral("(11)260430(17)260510(10)C2602282"));

    // With no shelf life, the string keeps only the production date and the batch.
    EXPECT_FALSE(filas[2].FechaVida().isValid());
    EXPECT_EQ(filas[2].TipoFecha(), TTipoFechaVida::Ninguna);
    EXPECT_EQ(DatosGs1(filas[2]), QStringLiteral("(11)260131(10)C2602283"));
}

TEST_F(EtiquetasDbTest, ArticlesWithoutShelfLifeAreReportedOnce)
{
    // Row 15 adds another stock row of article 103, yet the list names the article once. Order 51
    // holds only article 101, so it gives no warning.
    Exec(QStringLiteral("INSERT INTO ge_stock_envasado (id, id_articulo, id_lote, cantidad_unidades) VALUES (15, 103, 3, 2)"));
    const std::vector<TEtiquetaStock> filas = CargarEtiquetasOrdenes({50});
    EXPECT_EQ(ArticulosSinVidaUtil(filas), QStringList{QStringLiteral("Sin vida útil")});
    EXPECT_TRUE(AvisoSinVidaUtil(filas).contains(QStringLiteral("• Sin vida útil")));
    EXPECT_TRUE(AvisoSinVidaUtil(CargarEtiquetasOrdenes({51})).isEmpty());
}

TEST_F(EtiquetasDbTest, SeveralOrdersOrBatchesListEachStockRowOnce)
{
    std::vector<int> ids;
    // Order 51 is given twice, but its rows 14 and 17 appear once. Orders keep the sequence given,
    // so 51's rows come before 50's.
    for (const auto& e : CargarEtiquetasOrdenes({51, 50, 51})) ids.push_back(e.StockId);
    EXPECT_EQ(ids, (std::vector<int>{14, 17, 10, 11, 12}));

    // A batch without a printed code shows its correlative.
    EXPECT_EQ(CargarEtiquetasOrdenes({51}).front().LoteCodigo, QStringLiteral("8"));

    // A plan's batches by printed code, batch date and workshop: the same code on another day
    // or in another workshop is another batch.
    const auto lotes = [](int obrador) {
        std::vector<int> ids;
        // C2602283 is dated 2026 and misses the date, and the repeated C2602281 lists its rows
        // once. Workshop 1 gives rows 10 and 17, leaving out the cancelled 13, and workshop 2
        // gives row 16.
        for (const auto& e : CargarEtiquetasLotes({QStringLiteral("C2602283"), QStringLiteral("C2602281"),
                                                   QStringLiteral("C2602281")}, QDate(2028, 2, 28), obrador))
            ids.push_back(e.StockId);
        return ids;
    };
    EXPECT_EQ(lotes(1), (std::vector<int>{10, 17})) << "every row of the batch, whichever share booked it";
    EXPECT_EQ(lotes(2), (std::vector<int>{16}));
}

TEST_F(EtiquetasDbTest, TheCompanyIsTheOneTheProgramWorksForElseTheFirstActive)
{
    // Without a name set, the first active company is used, skipping the inactive Antigua.
    // CurrentCompanyName takes precedence once it is set.
    EXPECT_EQ(NombreEmpresaEtiquetas(), QStringLiteral("Pastelería del Norte"));
    dm->CurrentCompanyName = QStringLiteral("Obrador Central");
    EXPECT_EQ(NombreEmpresaEtiquetas(), QStringLiteral("Obrador Central"));
}

// The scripted planner of one test.
class PlannerScript {
public:
    // ui is declared before previous, so it is initialised first and can be handed over in
    // previous's initialiser. The installed interaction owns ui. The destructor puts the previous
    // interaction back, and the returned one, ui, is destroyed with the discarded result.
    PlannerScript() : ui(new TScriptedUserInteraction), previous(SetUserInteraction(std::unique_ptr<TUserInteraction>(ui))) {}
    ~PlannerScript() { SetUserInteraction(std::move(previous)); }
    TScriptedUserInteraction* ui;
    std::unique_ptr<TUserInteraction> previous;
};

TEST_F(EtiquetasDbTest, PrintingWarnsAsksTheLabelsPerRowAndPrintsInTheFormatChosenInThePrintOptions)
{
    // Raising row 10 to 400 units makes one label per unit 400 + 40 + 5 = 445.
    Exec(QStringLiteral("UPDATE ge_stock_envasado SET cantidad_unidades = 400 WHERE id = 10"));
    TempDir dir;
    const QString pdf = dir.Path(QStringLiteral("etiquetas.pdf"));
    PlannerScript script;
    TScriptedUserInteraction& ui = *script.ui;
    // The six replies must come in exactly this order. A missing or extra one would show up in
    // Unexpected.
    ui.Expect(mrOk);                          // the articles without shelf life
    ui.Expect(mrOk, QStringLiteral("0"));     // one label per unit...
    ui.Expect(mrNo);                          // ...are 445: one per stock row instead
    ui.Expect(mrOk, pdf);                     // the print options' PDF save dialog
    ui.Expect(mrOk);                          // "Reporte exportado correctamente a PDF."
    ui.Expect(mrOk);                          // the print options dialog closes
    QStringList formatos;
    // The print options window is handled inside the modal call. The offered formats are recorded,
    // the second format is picked, its change handler is called, and the PDF button is pressed,
    // which asks for the file name queued above.
    ui.OnShowModal = [&](QWidget* window) {
        auto* opciones = qobject_cast<TfrmPrintOptions*>(window);
        ASSERT_NE(opciones, nullptr);
        for (int i = 0; i < opciones->cbbFormato->count(); ++i) formatos << opciones->cbbFormato->itemText(i);
        EXPECT_FALSE(opciones->pnlFormatSelector->isHidden());
        opciones->cbbFormato->setCurrentIndex(1);
        opciones->cbbFormatoChange();
        opciones->btnPDFClick();
    };
    ImprimirEtiquetas(nullptr, CargarEtiquetasOrdenes({50}), QStringLiteral("Etiquetas_Orden_50"));

    EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(ui.Requests().size(), 6);
    EXPECT_EQ(ui.Requests()[0].MessageKind, TMessageKind::Warning);
    EXPECT_TRUE(ui.Requests()[0].Text.contains(QStringLiteral("• Sin vida útil")));
    EXPECT_EQ(ui.Requests()[1].Kind, TRequestKind::InputQuery);
    EXPECT_TRUE(ui.Requests()[2].Text.contains(QStringLiteral("445 etiquetas"))) << ui.Requests()[2].Text.toStdString();
    // The combo box must offer the same formats, in the same order, as NombresFormatosEtiqueta.
    EXPECT_EQ(formatos, NombresFormatosEtiqueta());
    EXPECT_EQ(PdfPages(pdf).size(), 3) << "one roll label per stock row";
    EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("283 x 142 pts")));
}

TEST_F(EtiquetasDbTest, NothingIsPrintedWithoutStockOrWhenThePlannerCancelsOrAnswersNonsense)
{
    PlannerScript script;
    TScriptedUserInteraction& ui = *script.ui;
    ui.Expect(mrOk);
    // An empty list gets a single message and nothing else.
    ImprimirEtiquetas(nullptr, {}, QStringLiteral("x"));
    ASSERT_EQ(ui.Requests().size(), 1);
    EXPECT_EQ(ui.Requests()[0].Text, QStringLiteral("No hay stock envasado que etiquetar."));

    // Cancelling ends quietly after one request. A non-number or a negative count gets one
    // acknowledged error message, two requests in all. In every case the print options dialog
    // never opens, since it would add a further request.
    for (const auto& [resultado, valor, mensajes] : {std::tuple{mrCancel, QString(), 0}, std::tuple{mrOk, QStringLiteral("dos"), 1},
                                                     std::tuple{mrOk, QStringLiteral("-1"), 1}}) {
        ui.Clear();
        ui.Expect(resultado, valor);
        if (mensajes) ui.Expect(mrOk);
        ImprimirEtiquetas(nullptr, CargarEtiquetasOrdenes({51}), QStringLiteral("x"));
        EXPECT_TRUE(ui.Unexpected().isEmpty()) << valor.toStdString();
        EXPECT_EQ(ui.Requests().size(), 1 + mensajes) << "no print options dialog after " << valor.toStdString();
    }
}

}  // namespace
