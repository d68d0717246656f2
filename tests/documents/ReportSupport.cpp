/*
 * Helpers for report and PDF tests. BuildPrintout hands its work to the production printout
 * builder. The other helpers run the pdftotext, pdffonts, pdfinfo, pdftoppm and zbarimg
 * command-line tools through Run. Run waits up to 30 s for a tool, throws std::runtime_error with
 * the tool's stderr on a timeout or a nonzero exit, and otherwise returns its stdout decoded as
 * UTF-8.
 */
#include "ReportSupport.h"
#include "uReporteTexto.h"

#include <QProcess>
#include <stdexcept>

void BuildPrintout(TReport& report, const QString& title, const QString& body, const QString& subtitle)
{
    PrepararReporteImpresion(&report, title, body, subtitle);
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
    // The "-" output sends the text to stdout. pdftotext ends each page with a form feed, so the
    // split gives one entry per page plus a trailing blank piece, which the next line removes.
    QStringList pages = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString PdfFonts(const QString& pdfFile)
{
    return Run(QStringLiteral("pdffonts"), {pdfFile});
}

QString PdfInfo(const QString& pdfFile)
{
    return Run(QStringLiteral("pdfinfo"), {pdfFile});
}

QStringList PdfBarcodes(const QString& pdfFile, int page, const QString& png)
{
    // With -singlefile, pdftoppm adds ".png" to the output root itself. The root is therefore png
    // without its last four characters, which only works when png ends in ".png".
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), pdfFile, png.chopped(4)});
    QStringList found = Run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The reader hands GS1's function character over as the group separator.
    for (QString& s : found) s.remove(QChar(0x1D));
    // Sorting makes the result independent of the order in which the reader finds the codes.
    found.sort();
    return found;
}
