/*
 * Scans SQL text with a small lexer that separates code from quoted texts and comments. WalkCode
 * drives the scan, handing each code character to one callback and each whole quoted or comment
 * span to another. ReplaceNamedParams and SplitSqlScript supply these callbacks, so a ':' or ';'
 * inside quotes or comments is never treated as code. IsPlainIdentifier is a separate check on a
 * single name.
 */
#include "uSqlText.h"

#include <functional>

namespace {

bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Walks `sql` and calls `onCode(i)` for every character outside quotes and comments; the
// callback returns how many characters it consumed (0 to let the walker copy one).
void WalkCode(const QString& sql, const std::function<int(int)>& onCode, const std::function<void(int, int)>& onOther)
{
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        int end = -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            int j = i + 1;
            while (j < n) {
                // A backslash escapes the next character in '...' and "..." texts but not in
                // backtick identifiers. A doubled quote character also stays inside the span.
                if (sql[j] == QLatin1Char('\\') && c != QLatin1Char('`')) { j += 2; continue; }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // An unclosed quote runs to the end of the text.
            end = std::min(j + 1, n);
        } else if (c == QLatin1Char('#') ||
                   (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-') &&
                    (i + 2 >= n || sql[i + 2].isSpace()))) {
            // Both '#' and "--" followed by whitespace or the end of text run up to the newline,
            // which stays code. "--" followed by anything else, as in "a--1", is code.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            end = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            end = j < 0 ? n : j + 2;
        }
        if (end >= 0) {
            onOther(i, end);
            i = end;
            continue;
        }
        const int used = onCode(i);
        // A non-positive count advances one character, so the walk always moves forward and ends.
        i += used > 0 ? used : 1;
    }
}

}  // namespace

QString ReplaceNamedParams(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    const int n = static_cast<int>(sql.size());
    WalkCode(
        sql,
        [&](int i) {
            const QChar c = sql[i];
            // A placeholder needs an identifier start after ':' and a preceding character that is
            // neither an identifier character nor ':'. So "a::int", "x:y" and ":=" stay as
            // written.
            if (c == QLatin1Char(':') && i + 1 < n && IsIdentStart(sql[i + 1]) &&
                (i == 0 || (!IsIdentChar(sql[i - 1]) && sql[i - 1] != QLatin1Char(':')))) {
                int j = i + 1;
                while (j < n && IsIdentChar(sql[j])) ++j;
                if (names) names->append(sql.mid(i + 1, j - i - 1));
                // For example, "id = :id AND t = ':x'" becomes "id = ? AND t = ':x'" with names
                // ["id"].
                out += QLatin1Char('?');
                // Returns the whole ":name" length, so the walker skips past the name instead of
                // copying it.
                return j - i;
            }
            out += c;
            return 1;
        },
        [&](int from, int to) { out += QStringView(sql).mid(from, to - from); });
    return out;
}

QStringList SplitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    WalkCode(
        script,
        [&](int i) {
            // Only semicolons in code split statements; quoted ones stay in the current statement.
            if (script[i] == QLatin1Char(';')) {
                if (!current.trimmed().isEmpty()) statements << current.trimmed();
                current.clear();
            } else {
                current += script[i];
            }
            return 1;
        },
        [&](int from, int to) {
            // Comments are dropped; quoted texts are kept.
            const QChar c = script[from];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
                current += QStringView(script).mid(from, to - from);
            else
                current += QLatin1Char(' ');
        });
    // A last statement without a closing ';' is still kept.
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

bool IsPlainIdentifier(const QString& text)
{
    if (text.isEmpty() || text.size() > 64 || text[0].isDigit()) return false;
    for (QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
    return true;
}
