/*
 * Checks the stock-label report end to end. ConstruirInformeEtiquetas fills a TReport from
 * TEtiquetaStock rows and ExportReportToPdf writes it. The PDF's text, page size and barcodes are
 * then read back through the ReportSupport helpers and compared with the input rows. Etiqueta and
 * Etiquetas build rows whose batch codes, dates, shelf lives and expiry kind follow the index, so
 * each expected string can be worked out by hand. Other tests cover GS1 validation in
 * BarrasGs1_128, lookup of formats by name, and screenshots of the modal preview taken through a
 * scripted user interaction.
 */
#include "ReportSupport.h"
#include "TempDir.h"
#include "uCodigoBarras.h"
#include "uEtiquetasInforme.h"
#include "uReportEngine.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString OutputFolder()
{
    // The folder comes from a build-time macro and lies outside any TempDir, so PNGs copied or
    // grabbed into it outlive the test for a person to look at; mkpath also creates missing
    // parents and does nothing when the folder exists.
    const QString folder = QStringLiteral(PASTELERIAS_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    return folder;
}

// The element string without its parentheses: what a scanner hands over.
QString SinParentesis(QString datos) { return datos.remove(QRegularExpression(QStringLiteral("[()]"))); }

// Label n gets stock id n, article id 100 + n and batch code C26 followed by n padded to five
// digits (n = 1 gives C2600001); production is 1 Feb 2028 plus n days, so label 1 is made on
// 02/02/2028.
TEtiquetaStock Etiqueta(int n, const QString& articulo, std::optional<int> dias, bool caducidad)
{
    TEtiquetaStock e;
    e.StockId = n;
    e.ArticuloId = 100 + n;
    e.ArticuloDesc = articulo;
    e.LoteCodigo = QStringLiteral("C26%1").arg(n, 5, 10, QLatin1Char('0'));
    e.FechaProduccion = QDate(2028, 2, 1).addDays(n);
    e.Unidades = 10 + n;
    e.VidaUtilDias = dias;
    e.Caducidad = caducidad;
    return e;
}

// Every third label has no shelf life (nullopt) and the rest have 28 days; even labels carry an
// expiry date (Caducidad) and odd ones a best-before date, so one sheet shows both wordings.
std::vector<TEtiquetaStock> Etiquetas(int n)
{
    std::vector<TEtiquetaStock> v;
    for (int i = 1; i <= n; ++i)
        v.push_back(Etiqueta(i, QStringLiteral("Panettone %1").arg(i), i % 3 == 0 ? std::nullopt : std::optional<int>(28),
                             i % 2 == 0));
    return v;
}

const QString Empresa = QStringLiteral("Pastelería del Norte");

TEST(EtiquetasInforme, TheBarcodesOfAnA4SheetDecodeBackToTheLabelsData)
{
    TempDir dir;
    // At 24 labels a sheet, the 25th spills alone onto a second page.
    const std::vector<TEtiquetaStock> etiquetas = Etiquetas(25);
    TReport report;
    report.ReportOptions.Name = QStringLiteral("Etiquetas");
    ConstruirInformeEtiquetas(report, etiquetas, Empresa, TFormatoEtiqueta::A4);
    const QString pdf = dir.Path(QStringLiteral("etiquetas.pdf"));
    ExportReportToPdf(report, pdf);

    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2) << "24 labels a sheet";
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Panettone 25")));
    EXPECT_TRUE(pages[0].contains(Empresa));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Lote: C2600001")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Fecha de fabricación: 02/02/2028")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Fecha de caducidad: 02/03/2028")));          // 3 Feb + 28: leap day
    // Label 1 is odd, so it gets a best-before date: 2 Feb plus 28 days crosses 29 Feb 2028 and
    // lands on 1 March.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Consumir preferentemente antes del: 01/03/2028")));

    QStringList expected;
    // Only the first 24 labels are on page 1, and scanners return the element string without
    // parentheses. The list is sorted, so the equality expects PdfBarcodes to report its decodes
    // in sorted order rather than in layout order.
    for (int i = 0; i < 24; ++i) expected << SinParentesis(DatosGs1(etiquetas[i]));
    expected.sort();
    EXPECT_EQ(PdfBarcodes(pdf, 1, dir.Path(QStringLiteral("a4.png"))), expected);
    const QString copia = OutputFolder() + QStringLiteral("/etiquetas-a4-pdf.png");
    // QFile::copy will not overwrite an existing file, so the copy from a previous run is removed
    // first.
    QFile::remove(copia);
    QFile::copy(dir.Path(QStringLiteral("a4.png")), copia);
}

TEST(EtiquetasInforme, ARollPrintsOneLabelAPageThatDecodes)
{
    TempDir dir;
    std::vector<TEtiquetaStock> etiquetas = Etiquetas(3);
    TReport report;
    ConstruirInformeEtiquetas(report, etiquetas, Empresa, TFormatoEtiqueta::Rollo);
    const QString pdf = dir.Path(QStringLiteral("rollo.pdf"));
    ExportReportToPdf(report, pdf);
    // The roll format puts one label on each page, so three labels give three pages of the size
    // PdfInfo reports.
    EXPECT_EQ(PdfPages(pdf).size(), 3);
    EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("283 x 142 pts"))) << PdfInfo(pdf).toStdString();
    // Page 2 must carry exactly the barcode of the second label, etiquetas[1]; the page numbers
    // PdfBarcodes takes start at 1.
    EXPECT_EQ(PdfBarcodes(pdf, 2, dir.Path(QStringLiteral("rollo.png"))),
              QStringList{SinParentesis(DatosGs1(etiquetas[1]))});
}

TEST(EtiquetasInforme, TextThatDoesNotFitIsShrunkNeverCut)
{
    TempDir dir;
    const QString largo = QStringLiteral(
        "Panettone de chocolate negro con naranja confitada, almendras tostadas y pasas al ron, edición especial");
    TReport report;
    // A single label whose article name is far too long for its box.
    ConstruirInformeEtiquetas(report, {Etiqueta(1, largo, 30, false)}, Empresa, TFormatoEtiqueta::A4);
    // PrepareReport lays out pages without exporting them, so the prepared text items can be
    // inspected: the item must hold the whole string and use a font smaller than 9.
    PrepareReport(report);
    const auto& texts = report.PreparedPages.at(0).Texts;
    const auto articulo = std::find_if(texts.begin(), texts.end(), [&](const TPreparedText& t) { return t.Text == largo; });
    ASSERT_NE(articulo, texts.end());
    EXPECT_LT(articulo->Font.Size, 9) << "shrunk";
    const QString pdf = dir.Path(QStringLiteral("largo.pdf"));
    ExportReportToPdf(report, pdf);
    // Ligatures ("ﬁ") back to their letters.
    QString text = PdfPages(pdf).at(0).normalized(QString::NormalizationForm_KC);
    // Wrapping splits the name across lines; collapsing every run of whitespace to one space lets
    // the full name be found as a single string.
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    EXPECT_TRUE(text.contains(largo)) << text.toStdString();
}

TEST(EtiquetasInforme, DataThatGs1RefusesIsReportedNotDrawn)
{
    // BarrasGs1_128 validates before drawing and throws EReportError for spaces and Ñ, for a batch
    // (10) longer than 20 characters and for a date (11) shorter than six digits; a well-formed
    // string yields a non-empty bar list.
    EXPECT_THROW(BarrasGs1_128(QStringLiteral("(10)LOTE CON ESPACIOS Y ÑAÑA")), EReportError);
    EXPECT_THROW(BarrasGs1_128(QStringLiteral("(10)ABCDEFGHIJKLMNOPQRSTU")), EReportError);   // 21 characters
    EXPECT_THROW(BarrasGs1_128(QStringLiteral("(11)2612(10)A")), EReportError);                // a short date
    EXPECT_FALSE(BarrasGs1_128(QStringLiteral("(11)261213(10)C2612131")).empty());
}

TEST(EtiquetasInforme, FormatsByNameAndCommandLineWord)
{
    // Lookup ignores case, the second entry of the name list maps to Rollo, and an unknown word
    // gives nullopt rather than a default format.
    EXPECT_EQ(FormatoEtiquetaDeNombre(QStringLiteral("a4")), TFormatoEtiqueta::A4);
    EXPECT_EQ(FormatoEtiquetaDeNombre(QStringLiteral("ROLLO")), TFormatoEtiqueta::Rollo);
    EXPECT_EQ(FormatoEtiquetaDeNombre(NombresFormatosEtiqueta().at(1)), TFormatoEtiqueta::Rollo);
    EXPECT_EQ(FormatoEtiquetaDeNombre(QStringLiteral("carta")), std::nullopt);
}

// The preview as the planner sees it, for a look at the 24-label sheet and at a roll label.
TEST(EtiquetasInforme, PreviewScreenshots)
{
    // One sheet of 24 labels and a single roll label, each saved under its own PNG name in
    // OutputFolder.
    for (const auto& [formato, cantidad, nombre] :
         {std::tuple{TFormatoEtiqueta::A4, 24, QStringLiteral("etiquetas-a4-vista-previa")},
          std::tuple{TFormatoEtiqueta::Rollo, 1, QStringLiteral("etiquetas-rollo-vista-previa")}}) {
        TReport report;
        report.ReportOptions.Name = QStringLiteral("Etiquetas");
        ConstruirInformeEtiquetas(report, Etiquetas(cantidad), Empresa, formato);
        // The raw pointer stays usable after ownership passes to SetUserInteraction, because the
        // scripted object stays installed until the previous interaction is put back at the end of
        // the loop body.
        auto* ui = new TScriptedUserInteraction;
        auto previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
        bool grabbed = false;
        // Before C++20 a lambda cannot capture a structured binding, hence the init-capture copy
        // of nombre. The window is sized and shown, its preview is refitted and redrawn, and
        // pending events are processed so the grab sees painted pages.
        ui->OnShowModal = [&, nombre = nombre](QWidget* window) {
            window->resize(900, 1000);
            window->show();
            if (auto* preview = window->findChild<QPrintPreviewWidget*>()) {
                preview->fitInView();
                preview->updatePreview();
            }
            QApplication::processEvents();
            grabbed = window->grab().save(OutputFolder() + QLatin1Char('/') + nombre + QStringLiteral(".png"));
            window->hide();
        };
        // Queues the answer that closes the modal preview so ShowReportPreview returns;
        // Unexpected() then confirms that no other request went unanswered.
        ui->Expect(mrOk);
        ShowReportPreview(report, true);
        EXPECT_TRUE(grabbed);
        EXPECT_TRUE(ui->Unexpected().isEmpty());
        SetUserInteraction(std::move(previous));
    }
}

}  // namespace
