#pragma once
// Pure helpers over SQL text: named parameters and script splitting. Both skip quoted texts,
// quoted identifiers and comments.

#include <QString>
#include <QStringList>

// Rewrites ":name" placeholders to "?" and lists the names in order of appearance (a name
// used several times appears several times). "::" and ":=" are left alone.
QString ReplaceNamedParams(const QString& sql, QStringList* names);

// Splits a script into statements at ";" (blank statements dropped).
QStringList SplitSqlScript(const QString& script);

// True for a plain identifier (letters, digits, "_", not starting with a digit).
bool IsPlainIdentifier(const QString& text);
