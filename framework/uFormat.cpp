#include "uFormat.h"

#include <QLocale>
#include <cmath>

QString FormatFixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) + 1 + (decimals > 0 ? 1 : 0) == text.size())
        text.remove(0, 1);   // "-0.00" reads as "0.00"
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

int ParseIntOr(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

double ParseDecimalOr(const QString& text, double fallback)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? v : fallback;
}

int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));   // the default rounding mode: to nearest, ties to even
}
