/*
 * Runs the report engine end to end: each test builds a printout with BuildPrintout or by hand
 * from pages, bands and texts, prepares it, and either inspects the prepared pages or exports a
 * PDF and reads its text and font table back. BodyLines makes numbered input lines, Lines turns a
 * page's text into comparable lines, and Export joins the PDF export to the page reader. Together
 * the tests check page splitting with title, subtitle and a page footer on every page, literal
 * brackets, embedded fonts, wrapping of stretched bands, failure on an unwritable path, and that
 * preview and print ask the installed user interaction service.
 */
#include "ReportSupport.h"
#include "TempDir.h"
#include "uReportEngine.h"
#include "uUserInteraction.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Title = QStringLiteral("HOJA DE FABRICACIÓN Y CONSUMO DE MATERIAS PRIMAS");
const QString Subtitle = QStringLiteral("Fecha de Producción: 14/12/2026 | Obrador: Obrador Norte");

QStringList BodyLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("    Linea %1 del cuerpo : %2 kg").arg(i, 3, 10, QLatin1Char('0')).arg(i * 1.5, 9, 'f', 2);
    return lines;
}

// Lines of a page's text with runs of blanks made one (the reader spaces by position), empty
// ones dropped.
QStringList Lines(const QString& page)
{
    QStringList out;
    for (const QString& l : page.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) out << l.simplified();
    return out;
}

// Prints the report to a PDF and reads it back page by page.
QStringList Export(TReport& report, const TempDir& dir, const QString& name = QStringLiteral("informe.pdf"))
{
    const QString file = dir.Path(name);
    ExportReportToPdf(report, file);
    return PdfPages(file);
}

TEST(ReportEngine, LongBodySplitsAcrossPagesWithHeaderAndFooterOnEach)
{
    TReport report;
    // Enough lines for a little more than two pages.
    TReport probe;
    BuildPrintout(probe, Title, BodyLines(1).join(QStringLiteral("\r\n")), Subtitle);
    int count = 60;
    // The count grows from 60 in steps of 10, re-preparing the probe each time, and stops at the
    // first count that gives exactly three prepared pages, so the test does not depend on fixed
    // font metrics.
    for (; count < 400; count += 10) {
        BuildPrintout(probe, Title, BodyLines(count).join(QStringLiteral("\r\n")), Subtitle);
        PrepareReport(probe);
        if (probe.PreparedPageCount() == 3) break;
    }
    // No count below 400 gave three pages, so the rest of the test would be meaningless.
    ASSERT_EQ(probe.PreparedPageCount(), 3);
    const QStringList body = BodyLines(count);
    BuildPrintout(report, Title, body.join(QStringLiteral("\r\n")), Subtitle);

    TempDir dir;
    const QStringList pages = Export(report, dir);
    ASSERT_EQ(pages.size(), 3);
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList lines = Lines(pages[p]);
        // Every page must have at least the title, the subtitle and the footer.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines.first(), Title) << "page " << p + 1;
        EXPECT_EQ(lines[1], Subtitle) << "page " << p + 1;
        EXPECT_EQ(lines.last(), QStringLiteral("Página %1 de 3").arg(p + 1));
        // mid(2, size - 3) skips the two header lines and the footer; a page of 40 lines gives
        // indices 2 to 38, that is 37 body lines.
        for (const QString& l : lines.mid(2, lines.size() - 3)) printed << l;
    }
    QStringList expected;
    for (const QString& l : body) expected << l.simplified();
    // The pages joined must equal the whole body, so no line is lost or printed twice at a page
    // break.
    EXPECT_EQ(printed, expected) << "every body line exactly once, in order";
    EXPECT_TRUE(Lines(pages[1]).contains(QStringLiteral("Página 2 de 3")));
}

TEST(ReportEngine, BracketsInTitleSubtitleAndBodyPrintLiterally)
{
    TReport report;
    // Each CRLF-separated piece becomes its own printed line, giving three body lines.
    const QString body = QStringLiteral("Total [Page#] piezas\r\nCalculo [1+1] y [TotalPages#]\r\n<b>sin formato</b> & más");
    BuildPrintout(report, QStringLiteral("Informe [Date]"), body, QStringLiteral("Sub [Page#]"));
    TempDir dir;
    const QStringList pages = Export(report, dir);
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = Lines(pages[0]);
    // Only the footer is expanded; macro-like brackets in title, subtitle and body, and tag-like
    // text, come out exactly as typed.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Informe [Date]"), QStringLiteral("Sub [Page#]"),
                                  QStringLiteral("Total [Page#] piezas"), QStringLiteral("Calculo [1+1] y [TotalPages#]"),
                                  QStringLiteral("<b>sin formato</b> & más"), QStringLiteral("Página 1 de 1")}));
}

TEST(ReportEngine, PdfEmbedsTheMappedFonts)
{
    TReport report;
    BuildPrintout(report, Title, QStringLiteral("cuerpo"), Subtitle);
    TempDir dir;
    const QString file = dir.Path(QStringLiteral("fuentes.pdf"));
    ExportReportToPdf(report, file);
    // The first two rows of the font table are its heading and are dropped.
    const QStringList rows = PdfFonts(file).split(QLatin1Char('\n')).mid(2);
    int fonts = 0;
    for (const QString& row : rows) {
        if (row.trimmed().isEmpty()) continue;
        ++fonts;
        const QStringList cols = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name type [encoding...] emb sub uni object-id generation: "emb" is the fifth from the end.
        ASSERT_GE(cols.size(), 6);
        // The column is counted from the end because the encoding may span several words.
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << row.toStdString();
    }
    // Each non-empty row is one font, and each must be embedded.
    EXPECT_GE(fonts, 2) << "a proportional and a fixed-pitch family";
    const QString table = PdfFonts(file);
    EXPECT_TRUE(table.contains(QStringLiteral("Mono"))) << table.toStdString() << "Consolas maps to a monospaced family";
}

TEST(ReportEngine, WrapsLongLinesAndGrowsHeaderlessBandsWithoutLosingText)
{
    TReport report;
    TReportPage& page = report.AddPage();
    page.Orientation = TReportOrientation::Landscape;
    // A band of height 20 printed for two records.
    TReportBand& band = page.AddBand(TReportBandKind::MasterData, QStringLiteral("MasterData1"), 20);
    band.Stretched = true;
    band.AllowSplit = true;
    band.RowCount = 2;
    // Thirty words in a 200-wide box, far more than one line, so the text must wrap and the band
    // must grow.
    TReportText& t = band.AddText(QStringLiteral("memo"), 0, 0, 200, 20,
                                  QStringLiteral("palabra ").repeated(30).trimmed());
    t.StretchToContent = true;
    TReportText& below = band.AddText(QStringLiteral("below"), 0, 20, 200, 20, QStringLiteral("DEBAJO"));
    // The text placed under the memo must be pushed down by however much the memo grew.
    below.ShiftWithGrowth = true;
    PrepareReport(report);
    ASSERT_EQ(report.PreparedPageCount(), 1);
    const TPreparedPage& p = report.PreparedPages[0];
    EXPECT_GT(p.PaperWidth, p.PaperHeight) << "landscape";
    double lastMemoBottom = 0, belowTop = 0;
    int words = 0;
    // lastMemoBottom ends as the bottom of the last memo fragment seen before the first DEBAJO;
    // belowTop is the top of that first DEBAJO.
    for (const TPreparedText& text : p.Texts) {
        if (text.Text == QLatin1String("DEBAJO")) {
            if (belowTop == 0) belowTop = text.Top;
            continue;
        }
        if (belowTop == 0) lastMemoBottom = text.Top + text.Height;
        words += text.Text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    }
    // Thirty words per record times two records; DEBAJO is skipped by the continue above, so it is
    // not counted.
    EXPECT_EQ(words, 60) << "both records, every word";
    EXPECT_GE(belowTop, lastMemoBottom) << "the text below moved down by the growth";
}

TEST(ReportEngine, UnwritableFileRaisesAndPreviewAndPrintGoThroughTheInteractionService)
{
    TReport report;
    BuildPrintout(report, Title, QStringLiteral("cuerpo"), Subtitle);
    TempDir dir;
    // The intermediate folders do not exist under the temporary folder, so the export raises
    // EReportError.
    EXPECT_THROW(ExportReportToPdf(report, dir.Path(QStringLiteral("no/existe/informe.pdf"))), EReportError);

    // The raw pointer is kept to script answers and read requests; ownership goes to
    // SetUserInteraction, which hands back the previous service, restored at the end.
    auto* ui = new TScriptedUserInteraction;
    auto previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    ui->Expect(mrOk);       // preview closes
    ui->Expect(mrCancel);   // print dialog cancelled
    // Clearing the prepared pages makes the preview do the preparing.
    report.ClearPreparedPages();
    ShowReportPreview(report, false);
    EXPECT_TRUE(report.HasPreparedPages()) << "a preview prepares an unprepared report";
    // The cancelled print dialog makes PrintReport return false.
    EXPECT_FALSE(PrintReport(report));
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("PreviewForm"));
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("PrintDialog"));
    EXPECT_TRUE(ui->Unexpected().isEmpty());
    SetUserInteraction(std::move(previous));
}

TEST(ReportEngine, PageMacrosOnlyWhereAsked)
{
    // Only [Page#] and [TotalPages#] are replaced, here by 2 and 3; other brackets stay untouched.
    EXPECT_EQ(ExpandPageMacros(QStringLiteral("Página [Page#] de [TotalPages#] [Date] [1+1]"), 2, 3),
              QStringLiteral("Página 2 de 3 [Date] [1+1]"));
}

}  // namespace
