#pragma once
// Client-side filter expressions of datasets, e.g.
//   receta_id = 12 AND (descripcion LIKE 'pan%' OR activo = True) AND fecha >= {d 2026-01-31}
// Comparisons = <> < <= > >=, LIKE with % and _, IS [NOT] NULL, AND, OR, NOT, parentheses,
// 'quoted texts' with '' for a quote, numbers, True/False and dates {d yyyy-mm-dd}.
// A comparison with NULL is false, as in SQL.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TFilterExpr {
public:
    // Resolves a field name to its column index, -1 when there is no such field.
    using TFieldResolver = std::function<int(const QString&)>;

    // Raises EDatabaseError with the position of the fault for a malformed expression or an
    // unknown field.
    static std::shared_ptr<TFilterExpr> Parse(const QString& text, const TFieldResolver& resolve);

    virtual ~TFilterExpr() = default;
    virtual bool Matches(const QVariantList& row, bool caseInsensitive) const = 0;
};

// SQL LIKE over texts: % any run, _ one character.
bool LikeMatch(const QString& text, const QString& pattern, bool caseInsensitive);
