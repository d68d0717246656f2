#pragma once
// Pure rules of the planning: flavour batch codes, batch prefixes, mother dough per mass.

#include <QDate>
#include <QString>

// The 8-character batch code of a flavour: prefix, day of month, "A" and three digits taken
// from the mass's batch code (P15A0042, CH15A042). Lengths count characters, so a prefix
// outside the basic plane is never cut in half.
QString FormatearCodigoLote(const QString& APrefijo, int ANumeroMasa, const QDate& AFecha, const QString& ALoteBase);

// A flavour's batch prefix: the product's own, else the character at position 11 of the
// recipe's description, else "P".
QString PrefijoDeSabor(const QString& prefijoProducto, const QString& recetaDesc);

// Kilograms of mother dough from an ingredient line: grams by unit ("g", "gr", "gramos"),
// otherwise grams when above 50, kilograms when not.
double KgDesdeIngrediente(double cantidad, const QString& unidad);

// Reads "1,5" or "1.5" as 1.5; 0 when it is no number.
double ParseDecimalComma(const QString& text);

// The most masses of one recipe a day can hold, today's and tomorrow's alike. No bakery
// kneads this many; the bound keeps a mistyped figure from building a plan of millions.
inline constexpr int MaxMasasDia = 1000;
// True when a typed count of masses is a whole number above MaxMasasDia (also one too long
// for an integer).
bool MasasFueraDeLimite(const QString& text);
// The message that refuses such a count.
QString MensajeLimiteMasas(const QString& text);

// The most extra mother dough a day can hold: as much as MaxMasasDia masses use (10 kg each).
inline constexpr double MaxMasaMadreExtraKg = MaxMasasDia * 10.0;
// True when typed kilograms of extra mother dough are a number above MaxMasaMadreExtraKg.
bool ExtraFueraDeLimite(const QString& text);
// The message that refuses such a figure.
QString MensajeLimiteExtra(const QString& text);

// The batch dates the planning accepts: what a production calendar can mean.
QDate FechaLoteMinima();
QDate FechaLoteMaxima();
bool FechaLoteValida(const QDate& date);
