/*
 * Builders and page geometry for the report model. Pages own their bands and bands own their texts
 * through unique_ptr, and each Add method returns a reference to the new element so the caller can
 * go on setting it up; the reference stays valid as more elements are added, since each element
 * lives on the heap.
 */
#include "uReportModel.h"

#include <algorithm>

TReportText& TReportBand::AddText(const QString& name, double left, double top, double width, double height,
                                  const QString& text)
{
    auto t = std::make_unique<TReportText>();
    t->Name = name;
    t->Left = left;
    t->Top = top;
    t->Width = width;
    t->Height = height;
    t->Text = text;
    Texts.push_back(std::move(t));
    return *Texts.back();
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
    // Orientation decides which paper side is the width, whatever order the sides were stored in.
    // Paper of 210 by 297, or 297 by 210, gives a width of 297 in landscape and 210 in portrait.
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
    // Options go back to their defaults, so a cleared report also loses its name.
    ReportOptions = TReportOptions();
}

TReportPage& TReport::AddPage(const QString& name)
{
    auto p = std::make_unique<TReportPage>();
    p->Name = name;
    Pages.push_back(std::move(p));
    return *Pages.back();
}
