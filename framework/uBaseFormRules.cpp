/*
 * Pure rules behind the base form, with no state of their own. They decide whether an identity
 * property holds a set value and whether a member name marks an identity. They compute the next
 * sort order for a clicked title and the client width that fits a grid. They also swap a typed
 * decimal key to the locale's separator.
 */
#include "uBaseFormRules.h"

bool IsIdValueSet(const QVariant& value, int declaredType)
{
    // A property declared as QVariant is judged by its text, so both integer 0 and the string "0"
    // count as unset.
    if (declaredType == QMetaType::QVariant) {
        if (!value.isValid() || value.isNull()) return false;
        const QString text = value.toString();
        return !text.isEmpty() && text != QLatin1String("0");
    }
    if (!value.isValid() || value.isNull()) return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return !value.toString().isEmpty();
    default:
        // Enumerations count by their number; objects and records never.
        if (value.metaType().flags() & QMetaType::IsEnumeration) return value.toLongLong() != 0;
        return false;
    }
}

bool IsIdentityMemberName(const QString& name)
{
    return name.endsWith(QLatin1String("id"), Qt::CaseInsensitive);
}

// Example with field "Name": current "name" or "Name:A" gives "Name:D", while "Name:D" or any
// other field gives "Name:A".
QString NextIndexFieldNames(const QString& current, const QString& fieldName)
{
    if (current.compare(fieldName, Qt::CaseInsensitive) == 0 ||
        current.compare(fieldName + QStringLiteral(":A"), Qt::CaseInsensitive) == 0)
        return fieldName + QStringLiteral(":D");
    return fieldName + QStringLiteral(":A");
}

// A different column always starts ascending; the same column flips "A" to "D", and any other
// direction to "A".
QString NextSortDirection(const QString& lastColumn, const QString& lastDirection, const QString& column)
{
    if (column != lastColumn) return QStringLiteral("A");
    return lastDirection == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
}

std::optional<int> WidenedClientWidth(const TWidenInput& in)
{
    int sum = in.VisibleColumnsWidth;
    // Example: columns 600 with indicator give 640; against a grid client width of 540 the delta
    // is 100. Form client 650 plus 100 is raised to the 800 floor, and a work area of 790 returns
    // 740.
    if (sum < 150) return std::nullopt;
    if (in.ShowsIndicator) sum += 15;
    sum += 25;
    const int delta = sum - in.GridClientWidth;
    if (delta == 0) return std::nullopt;
    const int w = std::max(in.FormClientWidth + delta, 800);
    return in.WorkAreaWidth > w ? w : in.WorkAreaWidth - 50;
}

// Only '.' and ',' are exchanged, and only toward the other separator; every other key passes
// unchanged.
QChar ExchangeDecimalKey(QChar key, QChar decimalSeparator)
{
    if (key == QLatin1Char('.') && decimalSeparator == QLatin1Char(',')) return QLatin1Char(',');
    if (key == QLatin1Char(',') && decimalSeparator == QLatin1Char('.')) return QLatin1Char('.');
    return key;
}
