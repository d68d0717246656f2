#pragma once
// The filter text of a list screen, from its alphabet bar, status drop-down and date group.
// Pure: the list form gathers the inputs and applies the text to its main query.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

enum class TDateFilterButton { All, Today, Week, Month, Custom };

struct TListFilterInput {
    // Alphabet bar: "0-9", a letter, or empty for all.
    QString AlphaFilterField;
    QString SelectedLetter;
    // Status drop-down: the shown text of the selected entry; empty when there is no drop-down
    // or its first entry ("TODOS") is selected.
    QString StatusFilterField;
    QString StatusShown;
    QStringList StatusValues;   // "name=value" pairs or plain values
    std::function<bool(const QString& field)> IsBooleanField;
    // Date group.
    QString DateFilterField;
    TDateFilterButton DateButton = TDateFilterButton::All;
    QDate DateStart, DateEnd, Today;
};

// The conditions joined with " AND "; empty when there is none.
QString BuildListFilter(const TListFilterInput& in);

// A text in single quotes, embedded quotes doubled.
QString QuotedFilterText(const QString& text);
// The value a status entry stands for: the value part of the entry named `shown`, else `shown`.
QString StatusFilterValue(const QStringList& statusValues, const QString& shown);
// The text a status entry shows in the drop-down: its name part, or the whole entry.
QString StatusDisplayText(const QString& entry);
// Field names the status filter treats as flags when the query cannot tell.
bool IsFlagFieldName(const QString& field);
