#pragma once
// Pure rules of the planning: flavour batch codes, batch prefixes, mother dough per mass.

#include <QDate>
#include <QString>

// The 8-character batch code of a flavour: prefix, day of month, "A" and three digits taken
// from the mass's batch code (P15A0042, CH15A042).
QString FormatearCodigoLote(const QString& APrefijo, int ANumeroMasa, const QDate& AFecha, const QString& ALoteBase);

// A flavour's batch prefix: the product's own, else the character at position 11 of the
// recipe's description, else "P".
QString PrefijoDeSabor(const QString& prefijoProducto, const QString& recetaDesc);

// Kilograms of mother dough from an ingredient line: grams by unit ("g", "gr", "gramos"),
// otherwise grams when above 50, kilograms when not.
double KgDesdeIngrediente(double cantidad, const QString& unidad);

// Reads "1,5" or "1.5" as 1.5; 0 when it is no number.
double ParseDecimalComma(const QString& text);
