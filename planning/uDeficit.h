#pragma once
// Pure rules of the automatic mode: masses rounded up to quarters and their text.

#include <QString>

// x > 0: rounded up to a multiple of 0.25, with no tolerance; otherwise 0.
double AjustarCuartoMasaValor(double x);
// "0 masas", "2 masas", "1/4 masa (0.25)", "1 y 1/2 masas (1.50)", "2.37 masas"... with the
// user's decimal separator.
QString TextoMasasValor(double x);
// A text between double quotes in a CSV line, quotes inside doubled; a text beginning with
// =, +, -, @, a tab or a carriage return is kept from being run as a formula by an apostrophe
// in front (numbers are written apart and never pass here).
QString CsvQuoted(const QString& text);
