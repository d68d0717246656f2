#include "uScramble.h"

namespace {

const QLatin1String Prefix("ENC:");

bool ParseHex(QStringView group, quint32* value)
{
    quint32 v = 0;
    for (QChar c : group) {
        const int d = c.isDigit() ? c.digitValue()
                    : (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')) ? c.toUpper().unicode() - 'A' + 10
                    : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<quint32>(d);
    }
    *value = v;
    return !group.isEmpty();
}

}  // namespace

bool IsScrambled(const QString& value) { return value.left(4).compare(Prefix, Qt::CaseInsensitive) == 0; }

QString ScrambleText(const QString& plain, quint16 key)
{
    QString out = Prefix;
    for (QChar c : plain) out += QStringLiteral("%1").arg(c.unicode() ^ key, 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

QString UnscrambleText(const QString& value, quint16 key)
{
    if (!IsScrambled(value)) return value;
    const QStringView rest = QStringView(value).mid(4);
    QString out;
    // Groups start at every fourth character while a start lies before the last character:
    // a lone trailing digit is ignored, a trailing pair or triple is read as a shorter number.
    for (qsizetype i = 0; i + 1 < rest.size(); i += 4) {
        quint32 v = 0;
        if (ParseHex(rest.mid(i, 4), &v)) out += QChar(static_cast<char16_t>((v ^ key) & 0xFFFF));
    }
    return out;
}
