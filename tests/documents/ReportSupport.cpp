#include "ReportSupport.h"

#include <QProcess>
#include <stdexcept>

void BuildPrintout(TReport& report, const QString& title, const QString& body, const QString& subtitle)
{
    report.Clear();
    report.ReportOptions.Name = title;
    TReportPage& page = report.AddPage(QStringLiteral("Page1"));
    page.PaperSize = 9;
    page.PaperWidth = 210;
    page.PaperHeight = 297;

    TReportBand& header = page.AddBand(TReportBandKind::PageHeader, QStringLiteral("PageHeader1"), 46);
    TReportText& t = header.AddText(QStringLiteral("memTitle"), 0, 0, 718, 22, title);
    t.Font = {QStringLiteral("Segoe UI"), 11, true, 0x2C2C2C};
    TReportText& s = header.AddText(QStringLiteral("memSubtitle"), 0, 22, 718, 18, subtitle);
    s.Font = {QStringLiteral("Segoe UI"), 9, false, 0x555555};

    TReportBand& footer = page.AddBand(TReportBandKind::PageFooter, QStringLiteral("PageFooter1"), 18);
    TReportText& f = footer.AddText(QStringLiteral("memPage"), 0, 2, 718, 16, QStringLiteral("Página [Page#] de [TotalPages#]"));
    f.Font = {QStringLiteral("Segoe UI"), 8, false, 0x777777};
    f.HAlign = TReportAlign::Right;
    f.ExpandPageMacros = true;

    TReportBand& master = page.AddBand(TReportBandKind::MasterData, QStringLiteral("MasterData1"), 20);
    master.RowCount = 1;
    master.Stretched = true;
    master.AllowSplit = true;
    TReportText& b = master.AddText(QStringLiteral("memBody"), 0, 0, 718, 20, body);
    b.Font = {QStringLiteral("Consolas"), 8, false, 0};
    b.StretchToContent = true;
    b.ShiftWithGrowth = true;
}

namespace {
QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError())).toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

QStringList PdfPages(const QString& pdfFile)
{
    QStringList pages = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString PdfFonts(const QString& pdfFile)
{
    return Run(QStringLiteral("pdffonts"), {pdfFile});
}
