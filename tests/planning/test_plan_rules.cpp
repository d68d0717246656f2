/*
 * Checks the planning model's plain rules with no database or screen: the defaults of a fresh
 * plan, how totals follow the recipe kind, the batch-code layout, the flavour prefix, kilograms
 * from an ingredient line, and how numbers are parsed and shown. Each test calls the functions
 * directly and compares exact results, so a changed default or format fails here before any screen
 * test.
 */
#include "uFormat.h"
#include "uPlanModel.h"
#include "uPlanRules.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(PlanModel, AFreshPlan)
{
    TPlanFabricacion plan;
    EXPECT_TRUE(plan.Masas.empty());
    EXPECT_EQ(plan.Fecha, QDate::currentDate());
    EXPECT_EQ(plan.AlmacenId, 1);
    EXPECT_EQ(plan.ObradorId, 1);
    EXPECT_EQ(plan.CantidadMasasPrincipal, 1);
    EXPECT_EQ(plan.Receta1erEmpasteId, 22);
    EXPECT_EQ(plan.RecetaMasaMadreId, 3);
    TSaborRepartoItem sabor;
    EXPECT_EQ(sabor.PrefijoLote, QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(sabor.Porcentaje, 100.0);
    // The default of 189 units per mass is the same figure the seed data gives Panettone Clásico
    // per mass.
    EXPECT_EQ(sabor.UnidadesXL, 189);
    TMasaBaseItem masa(7);
    EXPECT_EQ(masa.NombreMasa, QStringLiteral("Masa 7"));
}

TEST(PlanModel, TotalsByKindOfRecipe)
{
    TPlanFabricacion plan;
    plan.EsMasaBase = true;
    plan.EsMasaMadre = true;   // both flags: a base dough
    plan.RecetaPrincipalId = 5;
    plan.CantidadMasasPrincipal = 3;
    plan.MasaMadreExtraKg = 4.5;
    // With 3 masses the mother dough for today is 30 kg, 10 kg per mass, and the total adds the
    // 4.5 kg extra: 30 + 4.5 = 34.5.
    plan.RecalcularTotales();
    EXPECT_TRUE(plan.Requiere1erEmpaste);
    EXPECT_TRUE(plan.RequiereMasaMadre);
    EXPECT_EQ(plan.RecetaMasaMadreId, 3);
    EXPECT_DOUBLE_EQ(plan.MasaMadreHoyKg, 30.0);
    EXPECT_DOUBLE_EQ(plan.MasaMadreTotalKg, 34.5);

    // Only the mother-dough flag is left set, so no first paste is required any more.
    plan.EsMasaBase = false;
    plan.RecetaPrincipalId = 7;
    plan.RecalcularTotales();
    EXPECT_FALSE(plan.Requiere1erEmpaste);
    EXPECT_EQ(plan.RecetaMasaMadreId, 7) << "a mother-dough plan is its own mother dough";

    plan.EsMasaMadre = false;
    plan.RecalcularTotales();
    EXPECT_FALSE(plan.RequiereMasaMadre);
    EXPECT_DOUBLE_EQ(plan.MasaMadreHoyKg, 0);
    EXPECT_DOUBLE_EQ(plan.MasaMadreTotalKg, 0);
    EXPECT_DOUBLE_EQ(plan.MasaMadreExtraKg, 4.5) << "the extra is kept";

    plan.Masas.push_back(std::make_unique<TMasaBaseItem>(1));
    // Limpiar empties the masses and also resets the extra to 0, which RecalcularTotales kept.
    plan.Limpiar();
    EXPECT_TRUE(plan.Masas.empty());
    EXPECT_DOUBLE_EQ(plan.MasaMadreExtraKg, 0);
}

TEST(PlanModel, TotalPorcentaje)
{
    TMasaBaseItem masa(1);
    EXPECT_DOUBLE_EQ(masa.TotalPorcentaje(), 0);
    for (double p : {75.0, 25.0}) {
        masa.Sabores.push_back(std::make_unique<TSaborRepartoItem>());
        masa.Sabores.back()->Porcentaje = p;
    }
    EXPECT_DOUBLE_EQ(masa.TotalPorcentaje(), 100);
}

TEST(BatchCode, FormatearCodigoLote)
{
    struct Case { const char* prefijo; int masa; int dia; const char* base; const char* expected; };
    // A code is the prefix (trimmed, upper-cased, at most two characters, P when empty), the
    // two-digit day, A, then a three-digit tail with one extra 0 when the prefix has one
    // character, so every code here has eight characters. Example: "  t " with -1007 gives T, 05,
    // A, 0 and the last three of 1007, 007: T05A0007.
    const Case cases[] = {
        {"p", 1, 15, "42", "P15A0042"},
        {"ch", 1, 15, "42", "CH15A042"},
        {"CHOCO", 1, 15, "42", "CH15A042"},       // prefix cut to two characters
        {"", 3, 5, "123456", "P05A0456"},         // empty prefix: P; last three digits of the number
        {"  t ", 3, 5, "-1007", "T05A0007"},      // trimmed; absolute value
        {"N", 12, 31, "AB", "N31A0012"},          // two characters, not a number: the mass number
        {"N", 1012, 31, "", "N31A0012"},          // mass number modulo 1000
        {"N", 12, 31, "LOTE-XYZ", "N31A0XYZ"},    // not a number, three or more: its last three
        {"NA", 12, 1, " 7 ", "NA01A007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatearCodigoLote(QString::fromUtf8(c.prefijo), c.masa, QDate(2026, 12, c.dia), QString::fromUtf8(c.base)),
                  QString::fromUtf8(c.expected))
            << c.prefijo << " " << c.base;
}

TEST(BatchCode, PrefixOfAFlavour)
{
    // A given prefix wins; without one the eleventh character of the description is used, C in
    // "Panettone Chocolate", and a description too short for it gives P.
    EXPECT_EQ(PrefijoDeSabor(QStringLiteral("T"), QStringLiteral("Panettone Chocolate")), QStringLiteral("T"));
    EXPECT_EQ(PrefijoDeSabor(QString(), QStringLiteral("Panettone Chocolate")), QStringLiteral("C")) << "position 11";
    EXPECT_EQ(PrefijoDeSabor(QString(), QStringLiteral("Corto")), QStringLiteral("P"));
}

TEST(MotherDough, KilogramsFromAnIngredientLine)
{
    struct Case { double q; const char* unit; double kg; };
    // Gram units (g, gr, gramos, in any case and with spaces) are divided by 1000; kg and an empty
    // unit count as kilograms, except that a kilogram figure as large as 1200 is read as grams
    // (1.2), while 40 kg stays 40.
    const Case cases[] = {{1200, "g", 1.2}, {1390, " GR ", 1.39}, {40, "gramos", 0.04},
                          {1200, "kg", 1.2}, {40, "kg", 40}, {50, "", 50}, {2.5, "Kg", 2.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(KgDesdeIngrediente(c.q, QString::fromUtf8(c.unit)), c.kg) << c.q << c.unit;
}

TEST(Numbers, TypedAndShown)
{
    // Both the decimal comma and the point are accepted; text that is no number reads as 0, and
    // ParseIntOr returns its fallback instead.
    EXPECT_DOUBLE_EQ(ParseDecimalComma(QStringLiteral("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(ParseDecimalComma(QStringLiteral(" 1.5 ")), 1.5);
    EXPECT_DOUBLE_EQ(ParseDecimalComma(QStringLiteral("abc")), 0);
    EXPECT_EQ(ParseIntOr(QStringLiteral(" 3 "), 1), 3);
    EXPECT_EQ(ParseIntOr(QStringLiteral("x"), 1), 1);
    // Exact halves go to the even neighbour: 94.5 gives 94, 95.5 gives 96; 141.75 is no half and
    // rounds to 142.
    EXPECT_EQ(RoundHalfEven(94.5), 94);
    EXPECT_EQ(RoundHalfEven(95.5), 96);
    EXPECT_EQ(RoundHalfEven(141.75), 142);

    // The default locale is global, so it is saved here and restored at the end for the tests that
    // follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(FormatFixed(1234.5, 2), QStringLiteral("1234,50")) << "no thousands separator";
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatFixed(1234.5, 2), QStringLiteral("1234.50"));
    // -0.001 rounds to zero and is shown without a minus sign.
    EXPECT_EQ(FormatFixed(-0.001, 2), QStringLiteral("0.00"));
    QLocale::setDefault(saved);
}

}  // namespace
