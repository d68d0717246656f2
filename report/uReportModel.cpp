/*
 * Builds the report model in code. Each Add method creates the object, appends it to its owner's
 * vector and returns a reference to it, for the caller to fill in the remaining fields. Because
 * the objects sit behind unique_ptr, a reference stays valid while its vector grows. It stays
 * valid until Clear drops the pages.
 */
#include "uReportModel.h"

#include <algorithm>

namespace {

// A text or barcode at its place in a band.
template <typename T>
std::unique_ptr<T> Placed(const QString& name, double left, double top, double width, double height)
{
    // Sets only the name and frame. AddText and AddBarcode then set the content.
    auto item = std::make_unique<T>();
    item->Name = name;
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = height;
    return item;
}

}  // namespace

TReportText& TReportBand::AddText(const QString& name, double left, double top, double width, double height,
                                  const QString& text)
{
    Texts.push_back(Placed<TReportText>(name, left, top, width, height));
    Texts.back()->Text = text;
    return *Texts.back();
}

TReportBarcode& TReportBand::AddBarcode(const QString& name, double left, double top, double width, double height,
                                        const QString& data)
{
    Barcodes.push_back(Placed<TReportBarcode>(name, left, top, width, height));
    Barcodes.back()->Data = data;
    return *Barcodes.back();
}

TReportBand& TReportPage::AddBand(TReportBandKind kind, const QString& name, double height)
{
    auto b = std::make_unique<TReportBand>();
    b->Kind = kind;
    b->Name = name;
    b->Height = height;
    Bands.push_back(std::move(b));
    return *Bands.back();
}

double TReportPage::EffectiveWidth() const
{
    // Width and height may be stored in either order, so the orientation alone decides. A 210×297
    // page in landscape is 297 wide and 210 high.
    const double lo = std::min(PaperWidth, PaperHeight), hi = std::max(PaperWidth, PaperHeight);
    return Orientation == TReportOrientation::Landscape ? hi : lo;
}

double TReportPage::EffectiveHeight() const
{
    const double lo = std::min(PaperWidth, PaperHeight), hi = std::max(PaperWidth, PaperHeight);
    return Orientation == TReportOrientation::Landscape ? lo : hi;
}

void TReport::Clear()
{
    Pages.clear();
    PreparedPages.clear();
    // This also empties the report's name.
    ReportOptions = TReportOptions();
}

TReportPage& TReport::AddPage(const QString& name)
{
    auto p = std::make_unique<TReportPage>();
    p->Name = name;
    Pages.push_back(std::move(p));
    return *Pages.back();
}
