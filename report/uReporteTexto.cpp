/*
 * Fills a report with one A4 page for a plain-text sheet. The page has a header band with title
 * and subtitle, a footer with the page count and a master-data band holding the whole text.
 * Whatever the report held before is cleared first.
 */
#include "uReporteTexto.h"

void PrepararReporteImpresion(TReport* AReport, const QString& ATitulo, const QString& ACuerpo, const QString& ASubtitulo)
{
    if (!AReport) return;
    AReport->Clear();
    AReport->ReportOptions.Name = ATitulo;
    TReportPage& page = AReport->AddPage(QStringLiteral("Page1"));
    page.PaperSize = 9;
    page.PaperWidth = 210;
    page.PaperHeight = 297;
    page.Orientation = TReportOrientation::Portrait;
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 10;

    TReportBand& cabecera = page.AddBand(TReportBandKind::PageHeader, QStringLiteral("PageHeader1"), 46);
    // 718 units is the A4 width minus both margins, 190 mm × 96/25.4 ≈ 718. The subtitle ends at
    // 40, inside the band's 46.
    TReportText& titulo = cabecera.AddText(QStringLiteral("memTitulo"), 0, 0, 718, 22, ATitulo);
    titulo.Font = {QStringLiteral("Segoe UI"), 11, true, 0x2C2C2C};
    TReportText& subtitulo = cabecera.AddText(QStringLiteral("memSubtitulo"), 0, 22, 718, 18, ASubtitulo);
    subtitulo.Font = {QStringLiteral("Segoe UI"), 9, false, 0x555555};

    TReportBand& pie = page.AddBand(TReportBandKind::PageFooter, QStringLiteral("PageFooter1"), 18);
    TReportText& pagina = pie.AddText(QStringLiteral("memPagina"), 0, 2, 718, 16, QStringLiteral("Página [Page#] de [TotalPages#]"));
    pagina.Font = {QStringLiteral("Segoe UI"), 8, false, 0x777777};
    pagina.HAlign = TReportAlign::Right;
    // Only this text expands the page macros. Brackets in the title or the body print as typed.
    pagina.ExpandPageMacros = true;

    TReportBand& datos = page.AddBand(TReportBandKind::MasterData, QStringLiteral("MasterData1"), 20);
    datos.RowCount = 1;
    datos.Stretched = true;
    // The body can run longer than a page. Stretching and splitting let it continue on the next
    // pages at line boundaries.
    datos.AllowSplit = true;
    TReportText& cuerpo = datos.AddText(QStringLiteral("memCuerpo"), 0, 0, 718, 20, ACuerpo);
    // A fixed-pitch font keeps the sheet's fixed-width columns aligned.
    cuerpo.Font = {QStringLiteral("Consolas"), 8, false, 0x000000};
    cuerpo.StretchToContent = true;
    cuerpo.ShiftWithGrowth = true;
}
