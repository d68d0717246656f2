#include "uDeficit.h"
#include "uFormat.h"

#include <cmath>

double AjustarCuartoMasaValor(double x)
{
    if (!(x > 0)) return 0;   // also NaN
    // In doubles: an integer type would overflow on a huge sum.
    return std::ceil(4 * x) / 4.0;
}

QString TextoMasasValor(double x)
{
    if (!(x > 0)) return QStringLiteral("0 masas");
    // The whole part stays a double: a huge figure must not overflow an integer.
    const double whole = std::trunc(x);
    const QString n = QString::number(whole, 'f', 0);
    const double f = x - whole;
    const auto near = [f](double v) { return std::abs(f - v) <= 0.01; };
    const QString fixed = FormatFixed(x, 2);
    if (near(0)) return QStringLiteral("%1 masas").arg(n);
    if (near(0.25)) return whole == 0 ? QStringLiteral("1/4 masa (0.25)") : QStringLiteral("%1 y 1/4 masas (%2)").arg(n, fixed);
    if (near(0.5)) return whole == 0 ? QStringLiteral("1/2 masa (0.50)") : QStringLiteral("%1 y 1/2 masas (%2)").arg(n, fixed);
    if (near(0.75)) return whole == 0 ? QStringLiteral("3/4 masas (0.75)") : QStringLiteral("%1 y 3/4 masas (%2)").arg(n, fixed);
    return QStringLiteral("%1 masas").arg(fixed);
}

QString CsvQuoted(const QString& text)
{
    // A text a spreadsheet would take for a formula (=, +, -, @, or a tab or carriage return
    // before one) gets an apostrophe in front and is shown as the text it is.
    static const QString formula = QStringLiteral("=+-@\t\r");
    QString inner = !text.isEmpty() && formula.contains(text.front()) ? QLatin1Char('\'') + text : text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}
