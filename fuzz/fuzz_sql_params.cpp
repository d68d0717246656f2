// Named parameters and script splitting over any SQL text: one "?" per name found, and the
// rewrite never touches quoted texts or comments.

#include "FuzzInput.h"
#include "uSqlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = FuzzText(data, size);
    QStringList names;
    const QString rewritten = ReplaceNamedParams(sql, &names);
    FUZZ_CHECK(rewritten.count(QLatin1Char('?')) == sql.count(QLatin1Char('?')) + names.size());
    for (const QString& name : names) FUZZ_CHECK(!name.isEmpty());
    for (const QString& statement : SplitSqlScript(sql)) FUZZ_CHECK(!statement.trimmed().isEmpty());
    IsPlainIdentifier(sql);
    return 0;
}
