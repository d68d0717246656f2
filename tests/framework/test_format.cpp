// printf-style texts for people, with the user's decimal separator.

#include "uExceptions.h"
#include "uFormat.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

// Each case checks one edge of the time format: seconds appear only when they are nonzero,
// milliseconds never count (05:45:00.999 still shows 05:45), and an invalid QTime gives an empty
// string.
TEST(FormatHora, MinutesAndSecondsOnlyWhenThereAreAny)
{
    const struct {
        QTime time;
        const char* shown;
    } cases[] = {
        {QTime(5, 45), "05:45"}, {QTime(5, 45, 0, 999), "05:45"}, {QTime(23, 59, 7), "23:59:07"}, {QTime(0, 0), "00:00"}, {QTime(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatHora(c.time), QString::fromLatin1(c.shown)) << c.shown;
    // Date and time together use day/month/year order and follow the same seconds rule. A null
    // QDateTime gives an empty string.
    EXPECT_EQ(FormatFechaHora(QDateTime(QDate(2026, 12, 13), QTime(6, 5))), QStringLiteral("13/12/2026 06:05"));
    EXPECT_EQ(FormatFechaHora(QDateTime(QDate(2026, 12, 13), QTime(6, 5, 30))), QStringLiteral("13/12/2026 06:05:30"));
    EXPECT_EQ(FormatFechaHora(QDateTime()), QString());
}

TEST(FormatC, ConversionsFlagsAndWidths)
{
    // A default-constructed QLocale copies the current default, so the end of the test can put it
    // back for the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    struct Caso {
        const char* formato;
        QVariantList args;
        const char* esperado;
    };
    // A width pads but never cuts, while a precision on %s does cut. Zero padding goes after the
    // minus sign. A value of -0.001 at two decimals shows 0,00 with no sign.
    const std::vector<Caso> casos = {
        {"%s y %s", {QStringLiteral("uno"), QStringLiteral("dos")}, "uno y dos"},
        {"[%-6s]", {QStringLiteral("ab")}, "[ab    ]"},
        {"[%6s]", {QStringLiteral("ab")}, "[    ab]"},
        {"[%-3s]", {QStringLiteral("largo")}, "[largo]"},   // a width never cuts
        {"%.2s", {QStringLiteral("largo")}, "la"},
        {"[%4d]", {42}, "[  42]"},
        {"[%04d]", {-42}, "[-042]"},
        {"%d uds", {qlonglong(189)}, "189 uds"},
        {"%.2f kg", {34.5}, "34,50 kg"},
        {"[%8.2f]", {2.5}, "[    2,50]"},
        {"%3.0f%%", {50.0}, " 50%"},
        {"%.0f%%", {100.0}, "100%"},
        {"%.3f", {1.39}, "1,390"},
        {"%f", {1.5}, "1,500000"},
        {"%.2f", {-0.001}, "0,00"},
        {"100%%", {}, "100%"},
    };
    for (const Caso& c : casos) EXPECT_EQ(FormatC(QString::fromUtf8(c.formato), c.args).toStdString(), c.esperado) << c.formato;

    // The same conversion under a US English default gives a point, so the decimal separator comes
    // from the default locale and not from the format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatC(QStringLiteral("%.2f"), {1.5}), QStringLiteral("1.50"));
    QLocale::setDefault(previous);
}

// Each call must throw EConvertError: too few arguments, a text for %d, an unsupported conversion,
// and a lone % at the end of the format.
TEST(FormatC, MissingOrWrongArgumentsRaise)
{
    EXPECT_THROW(FormatC(QStringLiteral("%s y %s"), {QStringLiteral("uno")}), EConvertError);
    EXPECT_THROW(FormatC(QStringLiteral("%d"), {QStringLiteral("no")}), EConvertError);
    EXPECT_THROW(FormatC(QStringLiteral("%x"), {1}), EConvertError);
    EXPECT_THROW(FormatC(QStringLiteral("50%"), {}), EConvertError);
}
