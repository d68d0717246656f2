#pragma once
// Keyword tests of the name and message rules ("does this lower-cased name contain any of...").

#include <QString>
#include <algorithm>
#include <initializer_list>

// Whether `text` contains any of `words` (UTF-8 literals), case-sensitively.
inline bool ContainsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return text.contains(QString::fromUtf8(w)); });
}
