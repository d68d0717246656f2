#pragma once
// Numbers shown to people: fixed decimals with the user's decimal separator, no grouping
// (as "%.2f" reads on the user's machine).

#include <QString>
#include <QVariantList>

class QDateTime;
class QTime;

QString FormatFixed(double value, int decimals);
// Times as people read them: "hh:mm", with ":ss" only when the seconds are not zero.
QString FormatHora(const QTime& time);
// "dd/mm/yyyy hh:mm" with the same rule for the seconds.
QString FormatFechaHora(const QDateTime& moment);
// Reads an integer typed by the user (trimmed); `fallback` when it is not one.
int ParseIntOr(const QString& text, int fallback);
// Reads a decimal typed with "," or "." as separator (every "," counts as "."); `fallback`
// when it is not a number.
double ParseDecimalOr(const QString& text, double fallback);
// Rounds to the nearest integer, halves to even.
int RoundHalfEven(double value);

// printf-style text for people: %s, %d and %f with the flags "-" (left-justify) and "0",
// a width and a precision ("%-45s", "%8.2f", "%3.0f%%", "%4d"); numbers use the user's
// decimal separator. A conversion without a matching argument raises EConvertError.
QString FormatC(const QString& format, const QVariantList& args);
