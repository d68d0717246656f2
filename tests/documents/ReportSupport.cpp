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
    QStringList pages = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString PdfFonts(const QString& pdfFile)
{
    return Run(QStringLiteral("pdffonts"), {pdfFile});
}
