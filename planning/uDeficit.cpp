#include "uDeficit.h"
#include "uFormat.h"

#include <cmath>

double AjustarCuartoMasaValor(double x)
{
    if (x <= 0) return 0;
    return static_cast<int>(std::ceil(4 * x)) / 4.0;
}

QString TextoMasasValor(double x)
{
    if (x <= 0) return QStringLiteral("0 masas");
    const int n = static_cast<int>(x);
    const double f = x - n;
    const auto near = [f](double v) { return std::abs(f - v) <= 0.01; };
    const QString fixed = FormatFixed(x, 2);
    if (near(0)) return QStringLiteral("%1 masas").arg(n);
    if (near(0.25)) return n == 0 ? QStringLiteral("1/4 masa (0.25)") : QStringLiteral("%1 y 1/4 masas (%2)").arg(QString::number(n), fixed);
    if (near(0.5)) return n == 0 ? QStringLiteral("1/2 masa (0.50)") : QStringLiteral("%1 y 1/2 masas (%2)").arg(QString::number(n), fixed);
    if (near(0.75)) return n == 0 ? QStringLiteral("3/4 masas (0.75)") : QStringLiteral("%1 y 3/4 masas (%2)").arg(QString::number(n), fixed);
    return QStringLiteral("%1 masas").arg(fixed);
}

QString CsvQuoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}
