// The dataset filter parser and matcher: any text either parses or raises EDatabaseError,
// and a parsed filter can be matched against rows.

#include "FuzzInput.h"
#include "uExceptions.h"
#include "uFilterExpr.h"

#include <QDate>
#include <QVariant>

// Each run tries the parser and the matcher and then LikeMatch, so no single failure stops the
// others from being exercised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = FuzzText(data, size);
    // Field names resolve case-insensitively to their index in this list, and any other name to
    // -1, so the parser meets both known and unknown fields.
    const auto resolve = [](const QString& name) {
        static const QStringList fields = {QStringLiteral("id"), QStringLiteral("nombre"), QStringLiteral("fecha"),
                                           QStringLiteral("activo"), QStringLiteral("importe")};
        return static_cast<int>(fields.indexOf(name.toLower()));
    };
    try {
        const auto filter = TFilterExpr::Parse(text, resolve);
        // Each row has one value per resolved field, in list order: an ordinary row, one of nulls
        // and empty values, and one with a negative id, quotes and LIKE wildcards, a plain 0 in
        // the bool column and negative zero.
        const QVariantList rows[] = {
            {1, QStringLiteral("Pan de leña"), QDate(2026, 3, 9), true, 12.5},
            {QVariant(), QString(), QVariant(), false, QVariant()},
            {-7, QStringLiteral("%_'\""), QDate(1999, 12, 31), 0, -0.0},
        };
        for (const QVariantList& row : rows) {
            filter->Matches(row, true);
            filter->Matches(row, false);
        }
    } catch (const EDatabaseError&) {
    }
    // Runs outside the try so LikeMatch is reached even when the text does not parse; the first
    // two lines are its texts, and a third line only sets its flag.
    const QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() >= 2) LikeMatch(parts[0], parts[1], parts.size() > 2);
    return 0;
}
