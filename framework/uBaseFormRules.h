#pragma once
// Rules of the base editor form that need no window: identity values, title-click order,
// widening to a grid, the decimal key.

#include <QChar>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// Whether an identity member holds a value. `declaredType` is the member's declared type
// (QMetaType::QVariant for a variant member, whose value is judged by its text).
bool IsIdValueSet(const QVariant& value, int declaredType);

// Whether a member name marks a record identity: a property ending in "Id", or a field
// member "F...Id" (exposed as a property of that name), ignoring case.
bool IsIdentityMemberName(const QString& name);

// The IndexFieldNames after a title click on `fieldName` when the order is `current`.
QString NextIndexFieldNames(const QString& current, const QString& fieldName);
// The grid's own sort memory: "A" for a new column, the other direction for the same one.
QString NextSortDirection(const QString& lastColumn, const QString& lastDirection, const QString& column);

struct TWidenInput {
    int VisibleColumnsWidth = 0;
    bool ShowsIndicator = false;
    int GridClientWidth = 0;
    int FormClientWidth = 0;
    int WorkAreaWidth = 0;
};
// The form's new client width to fit its grid, or nothing to change.
std::optional<int> WidenedClientWidth(const TWidenInput& in);

// The decimal key in a numeric cell: "." becomes "," where the decimal separator is ",",
// and "," becomes "." where it is ".".
QChar ExchangeDecimalKey(QChar key, QChar decimalSeparator);
