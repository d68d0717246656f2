/*
 * Text rules for the planning: batch codes, flavour prefixes, kilogram conversion and checks of
 * typed figures. The helpers count code points, stepping over surrogate pairs, so every cut by
 * length keeps a pair whole.
 */
#include "uPlanRules.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// The first `count` characters (code points) of a text.
QString LeftChars(const QString& text, int count)
{
    qsizetype i = 0;
    // Walks forward one code unit, or two for a surrogate pair, until count characters are passed.
    for (int n = 0; n < count && i < text.size(); ++n)
        i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    return text.left(i);
}

int CharCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

// The last `count` characters (code points) of a text.
QString RightChars(const QString& text, int count)
{
    qsizetype i = text.size();
    // Walks back from the end in the same way.
    for (int n = 0; n < count && i > 0; ++n)
        i -= i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate() ? 2 : 1;
    return text.mid(i);
}

// The three digits of n modulo 1000, for any n (the smallest integer has no absolute value).
QString TresDigitos(qlonglong n)
{
    // C++ % keeps the dividend's sign, so -1234 gives -234, printed as "234". A value of 5 gives
    // "005".
    const qlonglong r = n % 1000;
    return QStringLiteral("%1").arg(r < 0 ? -r : r, 3, 10, QLatin1Char('0'));
}

}  // namespace

QString FormatearCodigoLote(const QString& APrefijo, int ANumeroMasa, const QDate& AFecha, const QString& ALoteBase)
{
    const QString dd = QStringLiteral("%1").arg(AFecha.day(), 2, 10, QLatin1Char('0'));
    QString p = APrefijo.trimmed().toUpper();
    if (p.isEmpty()) p = QStringLiteral("P");
    const QString base = ALoteBase.trimmed();
    bool isInteger = false;
    const qlonglong v = base.toLongLong(&isInteger);
    QString s;
    // A numeric base such as "42" gives "042". A non-numeric base shorter than three characters,
    // the empty one included, gives the mass number. Otherwise the last three characters are used.
    if (!base.isEmpty() && isInteger) s = TresDigitos(v);
    else if (CharCount(base) < 3) s = TresDigitos(ANumeroMasa);
    else s = RightChars(base, 3);
    // With prefix "P", day 15 and base "42" the result is "P15A0042". With "CH" it is "CH15A042".
    // Longer prefixes keep their first two characters, so both forms come to eight characters.
    const QString code = CharCount(p) == 1 ? p + dd + QStringLiteral("A0") + s : LeftChars(p, 2) + dd + QStringLiteral("A") + s;
    return LeftChars(code, 8);
}

QString PrefijoDeSabor(const QString& prefijoProducto, const QString& recetaDesc)
{
    if (!prefijoProducto.isEmpty()) return prefijoProducto;
    // Skips the first ten characters, measured in code units via LeftChars, and takes the next
    // one: "ABCDEFGHIJK" gives "K". A description of ten characters or fewer gives "P".
    const QString atEleven = LeftChars(recetaDesc.mid(LeftChars(recetaDesc, 10).size()), 1);
    return atEleven.isEmpty() ? QStringLiteral("P") : atEleven;
}

double KgDesdeIngrediente(double cantidad, const QString& unidad)
{
    const QString u = unidad.trimmed().toLower();
    if (u == QLatin1String("g") || u == QLatin1String("gr") || u == QLatin1String("gramos")) return cantidad / 1000.0;
    // Other units go by size. 80 reads as grams and gives 0.08 kg, while 50 and below read as
    // kilograms.
    return cantidad > 50 ? cantidad / 1000.0 : cantidad;
}

double ParseDecimalComma(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;   // "nan" and "inf" read as numbers, but are none
}

bool MasasFueraDeLimite(const QString& text)
{
    // Only plain digit strings are judged, so "-5", "12a" and "" return false.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // toLongLong fails on a digit string too long for the type, and that counts as over the limit.
    // "1000" passes, while "1001" is refused.
    return !ok || v > MaxMasasDia;
}

QString MensajeLimiteMasas(const QString& text)
{
    return QStringLiteral("Número de masas no válido: %1. El máximo es %2 masas por día.").arg(text.trimmed()).arg(MaxMasasDia);
}

bool ExtraFueraDeLimite(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Non-numbers return false. 10000 passes, while 10000.5 is refused.
    return ok && !(v <= MaxMasaMadreExtraKg);   // infinities and NaN are above every bound
}

QString MensajeLimiteExtra(const QString& text)
{
    return QStringLiteral("Masa madre extra no válida: %1 kg. El máximo es %2 kg por día.")
        .arg(text.trimmed())
        .arg(MaxMasaMadreExtraKg, 0, 'f', 0);
}

QDate FechaLoteMinima() { return QDate(2000, 1, 1); }
QDate FechaLoteMaxima() { return QDate(2099, 12, 31); }
// A null or invalid date fails before the range is checked.
bool FechaLoteValida(const QDate& date) { return date.isValid() && date >= FechaLoteMinima() && date <= FechaLoteMaxima(); }
