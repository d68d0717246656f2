/*
 * Checks the SQL text helpers against fixed inputs. ReplaceNamedParams must turn each :name
 * outside quotes and comments into ? and list the names in order, repeats included. SplitSqlScript
 * must cut a script at semicolons that are outside quotes and comments. IsPlainIdentifier must
 * accept only bare ASCII names. ExtractObjectName must take the key or constraint name out of
 * server error messages.
 */
#include "uExceptions.h"
#include "uSqlText.h"

#include <gtest/gtest.h>

namespace {

// One case: the input SQL, its expected rewrite, and the parameter names expected in order of
// appearance.
struct ParamCase {
    const char* sql;
    const char* rewritten;
    QStringList names;
};

class NamedParams : public ::testing::TestWithParam<ParamCase> {};

TEST_P(NamedParams, AreRewrittenOutsideQuotesAndComments)
{
    const ParamCase& c = GetParam();
    QStringList names;
    // The names are gathered through the out-pointer during the same call that rewrites the text.
    EXPECT_EQ(ReplaceNamedParams(QString::fromUtf8(c.sql), &names).toStdString(), c.rewritten);
    EXPECT_EQ(names, c.names);
}

// The cases cover a name used twice (both uses become ? and the name is listed twice), text in
// single, double and backtick quotes, a doubled quote and a backslash-escaped quote inside a
// string, the three comment styles, and colons that are not parameters (:=, :: and t.a:b).
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParams,
    ::testing::Values(
        ParamCase{"INSERT INTO t (a, b) VALUES (:user, :user)", "INSERT INTO t (a, b) VALUES (?, ?)", {"user", "user"}},
        ParamCase{"SELECT ':no' AS t, \":no\", `:no` FROM x WHERE a = :si", "SELECT ':no' AS t, \":no\", `:no` FROM x WHERE a = ?", {"si"}},
        ParamCase{"SELECT 'it''s :no' FROM x WHERE b=:b1", "SELECT 'it''s :no' FROM x WHERE b=?", {"b1"}},
        ParamCase{"SELECT 'a\\':no' , :p", "SELECT 'a\\':no' , ?", {"p"}},
        ParamCase{"SELECT 1 -- :comment\n, :p /* :c */ # :h\n", "SELECT 1 -- :comment\n, ? /* :c */ # :h\n", {"p"}},
        ParamCase{"SELECT @a := 1, x::int, t.a:b FROM y", "SELECT @a := 1, x::int, t.a:b FROM y", {}},
        ParamCase{"WHERE fecha = :fecha AND (fecha_fin >= :fecha)", "WHERE fecha = ? AND (fecha_fin >= ?)", {"fecha", "fecha"}}));

TEST(SqlScript, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    const QStringList parts = SplitSqlScript(QStringLiteral(
        "-- header; with a semicolon\nCREATE TABLE a (x INT);\n\nINSERT INTO a VALUES (1); INSERT INTO b VALUES ('x;y');\n"
        "/* block; */ SELECT 1"));
    // Four statements are expected. The leading line comment, though it holds a semicolon, does
    // not start a statement. The two INSERTs on one line are split apart. The block comment is
    // stripped from the SELECT it precedes. parts[1] is not checked.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("CREATE TABLE a (x INT)"));
    EXPECT_EQ(parts[2], QStringLiteral("INSERT INTO b VALUES ('x;y')"));
    EXPECT_EQ(parts[3], QStringLiteral("SELECT 1"));
}

TEST(SqlScript, PlainIdentifiers)
{
    for (const char* ok : {"ge_albaranes", "_t", "T1"}) EXPECT_TRUE(IsPlainIdentifier(QString::fromUtf8(ok))) << ok;
    // Rejected inputs: an empty string, a leading digit, trailing SQL, qualified and quoted names,
    // a semicolon, a non-ASCII letter and a space.
    for (const char* bad : {"", "1abc", "ge_albaranes WHERE 1=1 --", "a.b", "`x`", "tabla;", "añadir", "a b"})
        EXPECT_FALSE(IsPlainIdentifier(QString::fromUtf8(bad))) << bad;
}

TEST(ServerMessages, ObjectNameOfKeysAndConstraints)
{
    EXPECT_EQ(ExtractObjectName(QStringLiteral("Duplicate entry 'A-1' for key 'uk_articulos_codigo'")), QStringLiteral("uk_articulos_codigo"));
    // When the key is written as table.name, only the part after the dot is returned.
    EXPECT_EQ(ExtractObjectName(QStringLiteral("Duplicate entry '5' for key 'ge_articulos.PRIMARY'")), QStringLiteral("PRIMARY"));
    EXPECT_EQ(ExtractObjectName(QStringLiteral(
                  "Cannot add or update a child row: a foreign key constraint fails (`db`.`ge_lotes`, CONSTRAINT "
                  "`fk_lotes_articulos` FOREIGN KEY (`id_articulo`) REFERENCES `ge_articulos` (`id`))")),
              QStringLiteral("fk_lotes_articulos"));
    // A message that names no key or constraint gives an empty string.
    EXPECT_EQ(ExtractObjectName(QStringLiteral("Table 'x.y' doesn't exist")), QString());
}

}  // namespace
