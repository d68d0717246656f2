/*
 * Builds the filter text of a list screen from up to three parts, each added only when its field
 * is set: the alphabet bar becomes a LIKE or a digit range, the status drop-down a comparison or a
 * flag test, and the date group a lower bound or a closed range of days. The parts are joined with
 * " AND ". A status entry is read as "name=value": the name is what the drop-down shows and the
 * value is what gets compared. Text values are always quoted by QuotedFilterText.
 */
#include "uListFilter.h"

namespace {

// Case-insensitive, so "ACTIVO" and "activo" match alike.
bool Same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// "(f = True)" / "(f = 1)" for the yes-text, "(f = False OR f IS NULL)" / "(f = 0 OR f IS NULL)"
// for the no-text, else the plain comparison with the value.
QString FlagCondition(const QString& field, bool isBoolean, bool yes, bool no, const QString& value)
{
    // A boolean column is compared with True/False and any other column with 1/0.
    if (yes) return QStringLiteral("(%1 = %2)").arg(field, isBoolean ? QStringLiteral("True") : QStringLiteral("1"));
    // The no-text also matches NULL, so a row whose flag was never set counts as no.
    if (no)
        return QStringLiteral("(%1 = %2 OR %1 IS NULL)").arg(field, isBoolean ? QStringLiteral("False") : QStringLiteral("0"));
    // Neither text matched: with field "pagado" and value "Parcial" this gives "(pagado =
    // 'Parcial')".
    return QStringLiteral("(%1 = %2)").arg(field, QuotedFilterText(value));
}

// The checks run in a fixed order: comma list first, then the combined field, then the known flag
// fields, then a plain comparison.
QString StatusCondition(const TListFilterInput& in)
{
    const QString& field = in.StatusFilterField;
    const QString& shown = in.StatusShown;
    const QString value = StatusFilterValue(in.StatusValues, shown);
    const auto isBool = [&](const QString& f) { return in.IsBooleanField ? in.IsBooleanField(f) : IsFlagFieldName(f); };

    // A comma list comes before the flag checks and becomes ORed equalities. For example, value
    // "A, P" on field "estado" gives "((estado = 'A') OR (estado = 'P'))". Blank items are
    // skipped, and a list of blanks gives no condition.
    if (value.contains(QLatin1Char(','))) {
        QStringList items;
        for (const QString& raw : value.split(QLatin1Char(','))) {
            const QString item = raw.trimmed();
            if (!item.isEmpty()) items << QStringLiteral("(%1 = %2)").arg(field, QuotedFilterText(item));
        }
        return items.isEmpty() ? QString() : QStringLiteral("(") + items.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    // This field name is not a column: each shown text tests one of two columns, and an unknown
    // text gives no condition.
    if (Same(field, "comprobado_consolidado")) {
        if (Same(shown, "Validado")) return QStringLiteral("(comprobado = True)");
        if (Same(shown, "No Validado")) return QStringLiteral("(comprobado = False OR comprobado IS NULL)");
        if (Same(shown, "Consolidado")) return QStringLiteral("(consolidado = True)");
        if (Same(shown, "No Consolidado")) return QStringLiteral("(consolidado = False OR consolidado IS NULL)");
        return {};
    }
    if (Same(field, "activo") || Same(field, "active"))
        return FlagCondition(field, isBool(field), Same(shown, "Activo") || Same(shown, "Active"),
                             Same(shown, "Inactivo") || Same(shown, "Inactive"), value);
    if (Same(field, "facturado"))
        return FlagCondition(field, isBool(field), Same(shown, "Facturado"), Same(shown, "Pendiente"), value);
    if (Same(field, "pagada") || Same(field, "pagado"))
        return FlagCondition(field, isBool(field), Same(shown, "Pagada") || Same(shown, "Pagado"), Same(shown, "Pendiente"), value);
    return QStringLiteral("(%1 = %2)").arg(field, QuotedFilterText(value));
}

// Dates go out as "{d yyyy-MM-dd}", without quotes.
QString DateText(const QDate& d) { return QStringLiteral("{d ") + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("}"); }

QString DateCondition(const TListFilterInput& in)
{
    const QString& field = in.DateFilterField;
    switch (in.DateButton) {
    case TDateFilterButton::All: return {};
    // Today, Week and Month set only a lower bound; Month uses QDate::addMonths, which moves a day
    // that does not exist back to the month's last day.
    case TDateFilterButton::Today: return field + QStringLiteral(" >= ") + DateText(in.Today);
    case TDateFilterButton::Week: return field + QStringLiteral(" >= ") + DateText(in.Today.addDays(-7));
    case TDateFilterButton::Month: return field + QStringLiteral(" >= ") + DateText(in.Today.addMonths(-1));
    case TDateFilterButton::Custom:
        // The end is exclusive at the day after DateEnd, so values later on the end day still
        // match: from the 1st to the 5th gives ">= 1st AND < 6th".
        return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(field, DateText(in.DateStart), DateText(in.DateEnd.addDays(1)));
    }
    return {};
}

}  // namespace

// "O'Brien" becomes "'O''Brien'".
QString QuotedFilterText(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The first entry whose name part equals `shown`, ignoring case, gives its value part. An entry
// without '=' never matches here.
QString StatusFilterValue(const QStringList& statusValues, const QString& shown)
{
    for (const QString& entry : statusValues) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq).compare(shown, Qt::CaseInsensitive) == 0) return entry.mid(eq + 1);
    }
    return shown;
}

QString StatusDisplayText(const QString& entry)
{
    const int eq = entry.indexOf(QLatin1Char('='));
    return eq >= 0 ? entry.left(eq) : entry;
}

bool IsFlagFieldName(const QString& field)
{
    for (const char* name : {"activo", "active", "facturado", "pagada", "pagado", "comprobado", "consolidado"})
        if (Same(field, name)) return true;
    return false;
}

QString BuildListFilter(const TListFilterInput& in)
{
    QStringList conditions;
    // Both the field and a letter are needed. A letter "A" gives "field LIKE 'A%'".
    if (!in.AlphaFilterField.isEmpty() && !in.SelectedLetter.isEmpty()) {
        const QString& f = in.AlphaFilterField;
        if (in.SelectedLetter == QLatin1String("0-9"))
            conditions << QStringLiteral("(%1 >= '0') AND (%1 <= '9')").arg(f);
        else
            conditions << f + QStringLiteral(" LIKE ") + QuotedFilterText(in.SelectedLetter + QLatin1Char('%'));
    }
    // A shown text that StatusCondition does not recognise gives an empty condition, and an empty
    // condition is left out.
    if (!in.StatusFilterField.isEmpty() && !in.StatusShown.isEmpty()) {
        const QString c = StatusCondition(in);
        if (!c.isEmpty()) conditions << c;
    }
    if (!in.DateFilterField.isEmpty()) {
        const QString c = DateCondition(in);
        if (!c.isEmpty()) conditions << c;
    }
    // No condition gives an empty string, which leaves the list unfiltered.
    return conditions.join(QStringLiteral(" AND "));
}
