/*
 * Formats times, dates and fixed-decimal numbers for display, reads numbers typed by the user with
 * a fallback, and rounds halves to even. FormatFixed is the single place where the locale's
 * decimal separator replaces "."; FormatC sends its "%f" conversions through it, so both produce
 * the same text. FormatC scans the format once, left to right, and takes the arguments in order. A
 * malformed format, a missing argument or a non-numeric value for "%d" or "%f" raises
 * EConvertError.
 */
#include "uFormat.h"
#include "uExceptions.h"

#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

QString FormatHora(const QTime& time)
{
    if (!time.isValid()) return {};
    return time.toString(time.second() != 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString FormatFechaHora(const QDateTime& moment)
{
    if (!moment.isValid()) return {};
    return moment.date().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + FormatHora(moment.time());
}

QString FormatFixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Detects a negative zero: every character is a '0' apart from the sign and the point. For
    // "-0.00" that is 3 zeros + 1 + 1 = 5, the size, so the sign is removed. "-0.50" has 2 + 1 + 1
    // = 4, not 5, so it keeps its sign.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) + 1 + (decimals > 0 ? 1 : 0) == text.size())
        text.remove(0, 1);   // "-0.00" reads as "0.00"
    // QString::number always writes ".", so the default locale's separator replaces it afterwards;
    // in a comma locale 3.5 with one decimal gives "3,5".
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
    // "1,5" reads as 1.5. "1.234,5" becomes "1.234.5", which is not a number, so the fallback is
    // returned.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? v : fallback;
}

int RoundHalfEven(double value)
{
    // 2.5 gives 2, 3.5 gives 4, -0.5 gives 0.
    return static_cast<int>(std::nearbyint(value));   // the default rounding mode: to nearest, ties to even
}

QString FormatC(const QString& format, const QVariantList& args)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A '%' as the last character has no conversion.
        if (++i >= n) throw EConvertError(QStringLiteral("Formato incompleto: '%1'").arg(format));
        if (format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        bool left = false, zero = false;
        // Flags may repeat and come in any order; "%-08d" sets both, and "-" then takes precedence
        // further down.
        for (; i < n && (format.at(i) == QLatin1Char('-') || format.at(i) == QLatin1Char('0')); ++i)
            (format.at(i) == QLatin1Char('-') ? left : zero) = true;
        int width = 0;
        for (; i < n && format.at(i).isDigit(); ++i) width = width * 10 + format.at(i).digitValue();
        int precision = -1;
        // A lone "." sets precision 0, so "%.f" prints no decimals.
        if (i < n && format.at(i) == QLatin1Char('.')) {
            precision = 0;
            for (++i; i < n && format.at(i).isDigit(); ++i) precision = precision * 10 + format.at(i).digitValue();
        }
        if (i >= n) throw EConvertError(QStringLiteral("Formato incompleto: '%1'").arg(format));
        // Arguments are used one per conversion; extra arguments are never checked.
        if (next >= args.size()) throw EConvertError(QStringLiteral("Faltan argumentos para el formato '%1'").arg(format));
        const QVariant& arg = args.at(next++);
        QString text;
        bool ok = true;
        switch (format.at(i).toLatin1()) {
        case 's':
            text = arg.toString();
            // For %s the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0) text.truncate(precision);
            break;
        case 'd': {
            const qlonglong v = arg.toLongLong(&ok);
            text = QString::number(v);
            break;
        }
        case 'f': {
            const double v = arg.toDouble(&ok);
            // With no precision, %f prints 6 decimals.
            text = FormatFixed(v, precision < 0 ? 6 : precision);
            break;
        }
        default:
            throw EConvertError(QStringLiteral("Formato no válido: '%1'").arg(format));
        }
        // `next` has already been advanced, so the message gives the argument's 1-based position.
        if (!ok) throw EConvertError(QStringLiteral("El argumento %1 no es un número en '%2'").arg(next).arg(format));
        // Width is compared with the text after the separator has been substituted; longer text is
        // never cut.
        if (text.size() < width) {
            if (left)
                text = text.leftJustified(width);
            else if (zero && format.at(i) != QLatin1Char('s')) {
                // The zeros go after the sign: "%06.2f" with -1.5 gives "-1.50", then "01.50"
                // padded to 5, then "-01.50".
                const bool negative = text.startsWith(QLatin1Char('-'));
                text = text.mid(negative ? 1 : 0).rightJustified(width - (negative ? 1 : 0), QLatin1Char('0'));
                if (negative) text.prepend(QLatin1Char('-'));
            } else
                text = text.rightJustified(width);
        }
        out += text;
    }
    return out;
}
