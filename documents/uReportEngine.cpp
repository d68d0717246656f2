/*
 * Turns a report design into absolute page positions, then draws those positions on any paged Qt
 * device. LayoutBand measures each band once at 96 units per inch: stretching texts become one
 * item per wrapped line, and shrinking texts get a smaller font. TPaginator stacks the laid-out
 * master bands between the repeated header and footer. It starts a new page when an item would
 * cross the footer, and it records which texts hold page macros. PrepareReport fills those macros
 * only after every page exists. RenderPreparedPages scales screen units to the device, and the
 * PDF, print and preview entry points all go through it.
 */
#include "uReportEngine.h"

#include "uAppTheme.h"
#include "uArchivoSalida.h"
#include "uCodigoBarras.h"
#include "uUserInteraction.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace {

// Inner gaps between a text's frame and its content, in screen units.
constexpr double GapX = 2;
// Each frame loses 2 * GapX of width and 2 * GapY of height to these gaps. Every wrapped line is
// placed GapY below its frame top.
constexpr double GapY = 1;

// The point size is divided by the scale the painter already applies. At 1200 dpi, sy is 12.5, so
// a 10 pt font is set at 0.8 pt; after the ×12.5 transform it lands at its 10 pt design size.
// Measuring passes 1.0, because the measuring device already works in screen units.
QFont MakeFont(const TReportFont& f, double scaleToDevice)
{
    QFont font(f.Name);
    font.setPointSizeF(f.Size / scaleToDevice);
    font.setBold(f.Bold);
    return font;
}

// Texts are measured at 96 per inch, the unit positions are given in.
const QPaintDevice& MeasureDevice()
{
    // One shared 1×1 image serves as the measuring device. 96 dots per inch becomes about 3780
    // dots per meter after qRound.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(96 / 0.0254));
        i.setDotsPerMeterY(qRound(96 / 0.0254));
        return i;
    }();
    return image;
}

// Breaks a text into the lines it takes at a given width: at its own line breaks first, then
// at word boundaries (or anywhere inside a word longer than the width).
QStringList WrapLines(const QString& text, const QFont& font, double width, bool wordWrap)
{
    QString plain = text;
    // CR LF and lone CR become LF, so every line-break style splits into the same paragraphs.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        // An empty paragraph still takes one line, so blank lines keep their height. Without word
        // wrap, each paragraph stays one line whatever its width.
        if (!wordWrap || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font, const_cast<QPaintDevice*>(&MeasureDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is clamped to at least 1, so a frame narrower than its gaps still yields
            // lines instead of an invalid layout.
            line.setLineWidth(std::max(1.0, width));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

// Whether a text fits a frame at a font, broken at word boundaries only (never inside a word).
bool TextFits(const QString& text, const QFont& font, double width, double height, bool wordWrap)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const double lineHeight = QFontMetricsF(font, const_cast<QPaintDevice*>(&MeasureDevice())).lineSpacing();
    int lines = 0;
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, const_cast<QPaintDevice*>(&MeasureDevice()));
        QTextOption option;
        option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Only word-boundary wrapping is allowed here. A single word wider than the frame
            // therefore fails the test outright, and the caller tries a smaller size.
            if (line.naturalTextWidth() > width) return false;
            ++lines;
        }
        layout.endLayout();
        lines = std::max(lines, 1);
    }
    // The fit is the total line count times the font's line spacing, compared with the frame's
    // inner height.
    return lines * lineHeight <= height;
}

// The largest size, from the text's own down to a floor, at which it fits its frame. Fonts
// are measured at screen resolution and drawn at the device's, whose hinting differs a
// little: the frame is taken slightly narrower.
double ShrunkFontSize(const TReportText& t)
{
    constexpr double MinSize = 4, Step = 0.25;
    // Example: a 100-unit-wide frame leaves (100 - 4) * 0.96 = 92.16 units to test against.
    const double width = std::max(1.0, t.Width - 2 * GapX) * 0.96, height = std::max(1.0, t.Height - 2 * GapY);
    // Sizes step down by 0.25. A 10 pt text tries 10, 9.75, … 4.25, and if none fits the result is
    // 4. A text already at or below 4 is returned at its own size untested.
    for (double size = t.Font.Size; size > MinSize; size -= Step) {
        TReportFont f = t.Font;
        f.Size = size;
        if (TextFits(t.Text, MakeFont(f, 1.0), width, height, t.WordWrap)) return size;
    }
    return std::min(t.Font.Size, MinSize);
}

// One placed piece of a band, in band coordinates: a text or a barcode.
struct TBandItem {
    // Top and Height are in band coordinates, before the band is placed on a page.
    double Top = 0, Height = 0;
    TPreparedText Text;
    bool Macros = false;   // page macros are filled in once the page count is known
    std::optional<TPreparedBarcode> Barcode;
};

// Height is the band's design height, or more for a stretched band whose content grew.
struct TBandLayout {
    double Height = 0;
    std::vector<TBandItem> Items;   // ordered by Top
};

// Works in two passes. First every text is measured, so that growth is known. Then each text is
// placed, shifted down by the growth of the texts above it.
TBandLayout LayoutBand(const TReportBand& band)
{
    struct TMeasured {
        const TReportText* Text;
        QStringList Lines;
        double LineHeight;
        double Growth;
    };
    std::vector<TMeasured> measured;
    for (const auto& t : band.Texts) {
        const QFont font = MakeFont(t->Font, 1.0);
        const double lineHeight = QFontMetricsF(font, const_cast<QPaintDevice*>(&MeasureDevice())).lineSpacing();
        TMeasured m{t.get(), {}, lineHeight, 0};
        if (t->StretchToContent) {
            m.Lines = WrapLines(t->Text, font, t->Width - 2 * GapX, t->WordWrap);
            // Growth is how far the wrapped text overflows its frame. Example: 3 lines of 15 units
            // in a 20-unit frame gives 45 + 2 - 20 = 27; text that fits gives 0.
            m.Growth = std::max(0.0, m.Lines.size() * lineHeight + 2 * GapY - t->Height);
        }
        measured.push_back(std::move(m));
    }

    TBandLayout out;
    double bottom = band.Height;
    for (const TMeasured& m : measured) {
        const TReportText& t = *m.Text;
        double shift = 0;
        // A text that shifts with growth moves down by the sum of the growth of every other text
        // whose frame ends at or above its top.
        if (t.ShiftWithGrowth)
            for (const TMeasured& above : measured)
                if (above.Text != &t && above.Growth > 0 && above.Text->Top + above.Text->Height <= t.Top)
                    shift += above.Growth;
        const double top = t.Top + shift;
        TPreparedText base;
        base.Left = t.Left + GapX;
        base.Width = std::max(0.0, t.Width - 2 * GapX);
        base.Font = t.Font;
        base.HAlign = t.HAlign;
        const bool macros = t.ExpandPageMacros;
        if (t.StretchToContent) {
            // One item per line, so that a page break can fall between any two lines.
            for (int i = 0; i < m.Lines.size(); ++i) {
                // Line i sits i line heights below the frame's inner top and is exactly one line
                // high.
                TBandItem item{top + GapY + i * m.LineHeight, m.LineHeight, base, macros, std::nullopt};
                item.Text.Text = m.Lines[i];
                out.Items.push_back(std::move(item));
            }
        } else {
            TBandItem item{top + GapY, std::max(0.0, t.Height - 2 * GapY), base, macros, std::nullopt};
            item.Text.WordWrap = t.WordWrap;
            item.Text.Text = t.Text;
            // The font is shrunk, but the frame keeps its design size.
            if (t.ShrinkToFit) item.Text.Font.Size = ShrunkFontSize(t);
            out.Items.push_back(std::move(item));
        }
        // Only a stretched band gets taller to hold its grown content. Otherwise the band keeps
        // its design height and content may run past it.
        if (band.Stretched) bottom = std::max(bottom, top + t.Height + m.Growth);
    }
    for (const auto& b : band.Barcodes) {
        // The bars come from the barcode data. The renderer multiplies them by the barcode's width
        // and height, so they are fractions of its box.
        TPreparedBarcode barcode{b->Left, 0, b->Width, b->Height, b->Data, BarrasGs1_128(b->Data)};
        TBandItem item{b->Top, b->Height, {}, false, std::move(barcode)};
        out.Items.push_back(std::move(item));
        if (band.Stretched) bottom = std::max(bottom, b->Top + b->Height);
    }
    // The stable sort keeps design order among items with equal tops, so the splitting loop in
    // Place can walk items downward.
    std::stable_sort(out.Items.begin(), out.Items.end(),
                     [](const TBandItem& a, const TBandItem& b) { return a.Top < b.Top; });
    out.Height = bottom;
    return out;
}

// Fills pages of one design page, keeping header and footer on each.
class TPaginator {
public:
    // Texts whose page macros wait for the page count: (page index, text index).
    using TMacroList = std::vector<std::pair<size_t, size_t>>;

    // Header and footer are laid out once per design page. If several bands share a kind, the last
    // one wins. Margins in millimetres are converted to report units.
    TPaginator(const TReportPage& page, std::vector<TPreparedPage>& out, TMacroList& macros)
        : FPage(page), FOut(out), FMacros(macros)
    {
        for (const auto& b : page.Bands) {
            if (b->Kind == TReportBandKind::PageHeader) FHeader = LayoutBand(*b);
            if (b->Kind == TReportBandKind::PageFooter) FFooter = LayoutBand(*b);
        }
        const double paperHeight = page.EffectiveHeight() * ReportUnitsPerMm;
        FLeft = page.LeftMargin * ReportUnitsPerMm;
        FBodyTop = page.TopMargin * ReportUnitsPerMm + FHeader.Height;
        FFooterTop = paperHeight - page.BottomMargin * ReportUnitsPerMm - FFooter.Height;
        // A first page exists from construction on, so PlaceItem can always write to FOut.back().
        NewPage();
    }

    void Place(const TBandLayout& band, bool allowSplit)
    {
        // A band with no items only moves the cursor, even past the footer line.
        if (FCursor + band.Height <= FFooterTop || band.Items.empty()) {
            PlaceItems(band.Items, 0);
            FCursor += band.Height;
            return;
        }
        // Unsplittable bands move whole to a fresh page; whatever is taller than a page is
        // still split rather than cut off.
        if (!allowSplit && FCursor > FBodyTop) {
            NewPage();
            if (FCursor + band.Height <= FFooterTop) {
                PlaceItems(band.Items, 0);
                FCursor += band.Height;
                return;
            }
        }
        double consumed = 0;   // band coordinate shown at FCursor
        for (const TBandItem& item : band.Items) {
            // Without this test, an item taller than the whole body area would start empty page
            // after empty page. On a fresh page with nothing above it, the item is placed anyway.
            const bool pageHoldsSomething = FCursor > FBodyTop || item.Top > consumed;
            // Example: footer line at 1000 and cursor at 950. An item at band top 60 with height
            // 15 would end at 1025, so a new page starts and consumed becomes 60. The item then
            // lands at the body top.
            if (FCursor + (item.Top - consumed) + item.Height > FFooterTop && pageHoldsSomething) {
                NewPage();
                consumed = item.Top;
            }
            PlaceItem(item, FCursor + item.Top - consumed);
        }
        // Only the part of the band below the last break advances the cursor. In the example
        // above, a 100-high band adds 40.
        FCursor += std::max(0.0, band.Height - consumed);
    }

private:
    // The cursor is set before each call to PlaceItems, because PlaceItem takes positions from
    // FCursor. The header is placed at the top margin and the footer at FFooterTop, and the cursor
    // then rests at the body top.
    void NewPage()
    {
        TPreparedPage p;
        p.PaperWidth = FPage.EffectiveWidth();
        p.PaperHeight = FPage.EffectiveHeight();
        p.Orientation = FPage.Orientation;
        FOut.push_back(std::move(p));
        FCursor = FPage.TopMargin * ReportUnitsPerMm;
        PlaceItems(FHeader.Items, 0);
        const double bodyTop = FCursor + FHeader.Height;
        FCursor = FFooterTop;
        PlaceItems(FFooter.Items, 0);
        FCursor = bodyTop;
    }

    void PlaceItems(const std::vector<TBandItem>& items, double consumed)
    {
        for (const TBandItem& item : items) PlaceItem(item, FCursor + item.Top - consumed);
    }

    // The left margin is added here. Top is already an absolute page position.
    void PlaceItem(const TBandItem& item, double top)
    {
        if (item.Barcode) {
            TPreparedBarcode b = *item.Barcode;
            b.Left += FLeft;
            b.Top = top;
            FOut.back().Barcodes.push_back(std::move(b));
            return;
        }
        TPreparedText t = item.Text;
        t.Left += FLeft;
        t.Top = top;
        t.Height = item.Height;
        // The recorded text index is the slot the text is about to take, because it is taken
        // before push_back.
        if (item.Macros) FMacros.emplace_back(FOut.size() - 1, FOut.back().Texts.size());
        FOut.back().Texts.push_back(std::move(t));
    }

    const TReportPage& FPage;
    std::vector<TPreparedPage>& FOut;
    TMacroList& FMacros;
    TBandLayout FHeader, FFooter;
    double FLeft = 0, FBodyTop = 0, FFooterTop = 0, FCursor = 0;
};

Qt::Alignment ToQt(TReportAlign a)
{
    switch (a) {
    case TReportAlign::Center: return Qt::AlignHCenter;
    case TReportAlign::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// The low byte is red, the next is green and the third is blue. 0x0000FF gives pure red, and
// 0xFF0000 gives pure blue.
QColor FromBgr(unsigned bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QPageLayout LayoutOf(const TPreparedPage& p)
{
    // The paper size is always passed upright, so only Orientation decides the direction. A
    // 297×210 landscape page becomes 210×297 with landscape orientation.
    const QSizeF portrait(std::min(p.PaperWidth, p.PaperHeight), std::max(p.PaperWidth, p.PaperHeight));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), p.Orientation == TReportOrientation::Landscape
                                                                       ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void RenderToPrinter(TReport& report, QPrinter* printer)
{
    // A full page puts the origin at the paper's corner, which matches the zero margins that
    // LayoutOf sets.
    printer->setFullPage(true);
    // The printer takes the first page's layout before rendering begins, so its first page has the
    // right size.
    if (!report.PreparedPages.empty()) printer->setPageLayout(LayoutOf(report.PreparedPages.front()));
    RenderPreparedPages(report, *printer);
}

}  // namespace

QString ExpandPageMacros(const QString& AText, int APage, int ATotalPages)
{
    QString s = AText;
    // The replacement is literal and case-sensitive, so "[page#]" stays as typed.
    s.replace(QStringLiteral("[Page#]"), QString::number(APage));
    s.replace(QStringLiteral("[TotalPages#]"), QString::number(ATotalPages));
    return s;
}

// Pages from all design pages go into one shared vector, so page numbers and the total run across
// the whole report.
void PrepareReport(TReport& AReport)
{
    // This runs before any measuring, so layout and drawing go through the same font mapping.
    TAppTheme::MapWindowsFonts();
    AReport.ClearPreparedPages();
    std::vector<TPreparedPage> pages;
    TPaginator::TMacroList withMacros;
    for (const auto& page : AReport.Pages) {
        TPaginator paginator(*page, pages, withMacros);
        for (const auto& band : page->Bands) {
            if (band->Kind != TReportBandKind::MasterData) continue;
            const TBandLayout layout = LayoutBand(*band);
            // The same layout is placed RowCount times; a count of zero or less places nothing.
            // Header and footer bands are never placed here, and neither are other band kinds.
            for (int r = 0; r < band->RowCount; ++r) paginator.Place(layout, band->AllowSplit);
        }
    }
    const int total = static_cast<int>(pages.size());
    // Macros can only be filled once the total is known. Example: with 3 pages,
    // "[Page#]/[TotalPages#]" on the second page becomes "2/3".
    for (const auto& [p, i] : withMacros)
        pages[p].Texts[i].Text = ExpandPageMacros(pages[p].Texts[i].Text, static_cast<int>(p) + 1, total);
    AReport.PreparedPages = std::move(pages);
}

void RenderPreparedPages(const TReport& AReport, QPagedPaintDevice& ADevice)
{
    TAppTheme::MapWindowsFonts();
    if (AReport.PreparedPages.empty()) return;
    // The layout is set before painter.begin, so the first device page gets the first prepared
    // page's size. Each later page sets its layout before newPage.
    ADevice.setPageLayout(LayoutOf(AReport.PreparedPages.front()));
    QPainter painter;
    if (!painter.begin(&ADevice)) throw EReportError(QStringLiteral("No se pudo iniciar la salida del informe."));
    bool first = true;
    for (const TPreparedPage& page : AReport.PreparedPages) {
        if (!first) {
            ADevice.setPageLayout(LayoutOf(page));
            if (!ADevice.newPage()) throw EReportError(QStringLiteral("No se pudo añadir una página al informe."));
        }
        first = false;
        // Positions are in screen units; the device may have any resolution.
        const double sx = ADevice.logicalDpiX() / 96.0, sy = ADevice.logicalDpiY() / 96.0;
        painter.resetTransform();
        painter.scale(sx, sy);
        for (const TPreparedText& t : page.Texts) {
            if (t.Text.isEmpty()) continue;
            painter.setFont(MakeFont(t.Font, sy));
            painter.setPen(FromBgr(t.Font.Color));
            int flags = ToQt(t.HAlign) | Qt::AlignTop;
            if (t.WordWrap) flags |= Qt::TextWordWrap;
            // The height is at least 1, so a zero-height line frame still draws its top-aligned
            // text.
            painter.drawText(QRectF(t.Left, t.Top, t.Width, std::max(t.Height, 1.0)), flags, t.Text);
        }
        // Barcodes are drawn after the texts, as black rectangles scaled from their fractional
        // bars.
        for (const TPreparedBarcode& b : page.Barcodes)
            for (const QRectF& bar : b.Bars)
                painter.fillRect(QRectF(b.Left + bar.x() * b.Width, b.Top + bar.y() * b.Height, bar.width() * b.Width,
                                        bar.height() * b.Height),
                                 Qt::black);
    }
    painter.end();
}

void ExportReportToPdf(TReport& AReport, const QString& AFileName)
{
    // Export always lays the report out again, even when prepared pages exist.
    PrepareReport(AReport);
    try {
        TArchivoSalida salida(AFileName);
        {
            // The PDF writer reports nothing about its device: the writer of the file keeps any
            // failed write and the commit raises it.
            QPdfWriter writer(&salida.Dispositivo());
            writer.setCreator(QStringLiteral("Planificación de producción"));
            writer.setTitle(AReport.ReportOptions.Name);
            // 300 dpi feeds the device scale in RenderPreparedPages.
            writer.setResolution(300);
            if (AReport.PreparedPages.empty()) {
                // An empty report still gives a valid, blank one-page file.
                QPainter painter(&writer);
            } else {
                RenderPreparedPages(AReport, writer);
            }
        }
        salida.Confirmar();
    } catch (const EArchivoSalida& e) {
        throw EReportError(e.Message());
    }
}

bool PrintReport(TReport& AReport)
{
    // Existing prepared pages are reused, so a report that was previewed prints without being laid
    // out again.
    if (!AReport.HasPreparedPages()) PrepareReport(AReport);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(AReport.ReportOptions.Name);
    QPrintDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    // On cancel nothing is drawn and the printer is discarded.
    if (UI().ShowModal(&dialog) != mrOk) return false;
    RenderToPrinter(AReport, &printer);
    return true;
}

void ShowReportPreview(TReport& AReport, bool APrepare)
{
    // The report is prepared at most once per call. Each paint request the dialog sends only
    // renders the pages.
    if (APrepare || !AReport.HasPreparedPages()) PrepareReport(AReport);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(AReport.ReportOptions.Name);
    QPrintPreviewDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("PreviewForm"));
    dialog.setWindowTitle(QStringLiteral("Vista previa: ") + AReport.ReportOptions.Name);
    dialog.resize(900, 700);
    // The report is captured by reference. This holds because the dialog is modal and ends before
    // the function returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&AReport](QPrinter* p) {
                         // Raised inside Qt's paint request: shown here, it cannot travel further.
                         try {
                             RenderToPrinter(AReport, p);
                         } catch (const Exception& e) {
                             UI().ShowError(e.Message());
                         }
                     });
    UI().ShowModal(&dialog);
}
