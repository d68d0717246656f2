#pragma once
// A small band report built in code: a report holds pages; a page holds bands (page header,
// page footer, master data); a band holds text objects. Preparing the report (documents/,
// uReportEngine) turns it into prepared pages of positioned texts, which the engine then draws
// to PDF, a printer or a preview.
//
// Units: paper sizes and margins in millimetres; band heights and text positions in screen
// units of 96 per inch, relative to the band (texts) and the page's margins (bands).
// Colours are written 0xBBGGRR, as the screens' colour constants are.

#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

enum class TReportAlign { Left, Center, Right };
enum class TReportOrientation { Portrait, Landscape };
enum class TReportBandKind { PageHeader, PageFooter, MasterData };

struct TReportFont {
    QString Name = QStringLiteral("Arial");
    double Size = 10;          // points
    bool Bold = false;
    unsigned Color = 0;        // 0xBBGGRR
};

struct TReportText {
    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    TReportFont Font;
    TReportAlign HAlign = TReportAlign::Left;
    bool WordWrap = true;
    // Grows to the height of its content (never shrinks below Height).
    bool StretchToContent = false;
    // Moves down by the growth of the stretching texts above it in the same band.
    bool ShiftWithGrowth = false;
    // Only texts that ask for it have "[Page#]" and "[TotalPages#]" replaced; every other
    // text, and every other bracket, is printed as it stands.
    bool ExpandPageMacros = false;
    // Takes a smaller font until the text fits its frame, broken at word boundaries only:
    // a label's text is shrunk, never cut.
    bool ShrinkToFit = false;
    QString Text;
};

// A GS1-128 barcode, drawn by the barcode library from its element string: application
// identifiers in parentheses followed by their data, such as "(11)261213(10)C2612131".
struct TReportBarcode {
    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;   // the bars and their quiet zones
    QString Data;
};

struct TReportBand {
    QString Name;
    TReportBandKind Kind = TReportBandKind::MasterData;
    double Height = 0;
    int RowCount = 1;            // master data: how many records the band prints
    bool Stretched = false;      // grows with its stretching texts
    bool AllowSplit = false;     // may continue on the next page at a line boundary
    std::vector<std::unique_ptr<TReportText>> Texts;
    std::vector<std::unique_ptr<TReportBarcode>> Barcodes;

    TReportText& AddText(const QString& name, double left, double top, double width, double height,
                         const QString& text = {});
    TReportBarcode& AddBarcode(const QString& name, double left, double top, double width, double height,
                               const QString& data);
};

struct TReportPage {
    QString Name;
    int PaperSize = 9;                 // the platform's paper code (9 = A4); informational
    double PaperWidth = 210;           // mm, as laid out (portrait width)
    double PaperHeight = 297;          // mm
    TReportOrientation Orientation = TReportOrientation::Portrait;
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
    std::vector<std::unique_ptr<TReportBand>> Bands;

    TReportBand& AddBand(TReportBandKind kind, const QString& name, double height);
    // Paper size in the orientation it is printed in.
    double EffectiveWidth() const;
    double EffectiveHeight() const;
};

// One text placed on a prepared page, in screen units from the paper's top-left corner.
struct TPreparedText {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    TReportFont Font;
    TReportAlign HAlign = TReportAlign::Left;
    bool WordWrap = false;
    QString Text;
};

// A barcode placed on a prepared page: its frame, in screen units from the paper's top-left
// corner, and its bars as fractions of that frame.
struct TPreparedBarcode {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QString Data;
    std::vector<QRectF> Bars;
};

struct TPreparedPage {
    double PaperWidth = 210, PaperHeight = 297;   // mm, in print orientation
    TReportOrientation Orientation = TReportOrientation::Portrait;
    std::vector<TPreparedText> Texts;
    std::vector<TPreparedBarcode> Barcodes;
};

struct TReportOptions {
    QString Name;   // the report's name; output file names start from it
};

class TReport {
public:
    TReportOptions ReportOptions;
    std::vector<std::unique_ptr<TReportPage>> Pages;
    std::vector<TPreparedPage> PreparedPages;

    // Removes pages and prepared pages; the report is empty afterwards.
    void Clear();
    TReportPage& AddPage(const QString& name = {});
    bool HasPreparedPages() const { return !PreparedPages.empty(); }
    void ClearPreparedPages() { PreparedPages.clear(); }
    int PreparedPageCount() const { return static_cast<int>(PreparedPages.size()); }
};

// Screen units per millimetre (96 per inch).
inline constexpr double ReportUnitsPerMm = 96.0 / 25.4;
