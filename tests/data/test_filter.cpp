/*
 * Tests TMemTable's filter expressions on a four-row sample whose columns hold NULLs in different
 * rows. FillSample builds the table, and VisibleIds walks it with First, Eof and Next to collect
 * the ids left visible by the current filter. The parameterised cases each pair an expression and
 * a case-sensitivity flag with the expected ids. The remaining tests check that a malformed
 * expression throws EDatabaseError while keeping the previous filter, that error messages give a
 * one-based position, and that there are fixed limits on nesting depth and on the number of
 * conditions.
 */
#include "uDataSet.h"
#include "uExceptions.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// A small table with NULLs in most columns, so each operator meets one.
void FillSample(TMemTable& t)
{
    t.Name = QStringLiteral("mtMuestra");
    t.AddFieldDef(QStringLiteral("id"), TFieldType::Integer);
    t.AddFieldDef(QStringLiteral("nombre"), TFieldType::String, 40);
    t.AddFieldDef(QStringLiteral("precio"), TFieldType::Float);
    t.AddFieldDef(QStringLiteral("fecha"), TFieldType::Date);
    t.AddFieldDef(QStringLiteral("activo"), TFieldType::Integer);
    t.AddFieldDef(QStringLiteral("flag"), TFieldType::Boolean);
    t.AddFieldDef(QStringLiteral("obs"), TFieldType::String, 40);
    // CreateDataSet comes after every AddFieldDef and before the first AppendRecord.
    t.CreateDataSet();
    // A default QVariant is the null value for any column.
    const QVariant null;
    t.AppendRecord({1, QStringLiteral("Panettone"), 18.5, QDate(2026, 12, 1), 1, true, null});
    t.AppendRecord({2, QStringLiteral("pandoro"), 17.0, QDate(2026, 12, 10), 0, false, QStringLiteral("x")});
    // An empty QString is stored as empty text, not as NULL: "obs = ''" matches this row while
    // "obs IS NULL" matches only row 1.
    t.AppendRecord({3, QStringLiteral("O'Brien"), 4.8, null, 1, null, QString()});
    t.AppendRecord({4, QStringLiteral("Galletas"), null, QDate(2026, 11, 30), null, true, QStringLiteral("con % literal")});
}

std::set<int> VisibleIds(TDataSet& t)
{
    std::set<int> ids;
    // Only the rows that pass the filter are visited while filtering is on.
    for (t.First(); !t.Eof(); t.Next()) ids.insert(t.FieldByName(QStringLiteral("id")).AsInteger());
    return ids;
}

struct FilterCase {
    const char* expression;
    bool caseInsensitive;
    std::set<int> expected;
};

class FilterExpressions : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterExpressions, SelectTheExpectedRows)
{
    const FilterCase& c = GetParam();
    TMemTable t;
    FillSample(t);
    // Case sensitivity is set before the filter is parsed and turned on.
    t.SetFilterCaseInsensitive(c.caseInsensitive);
    t.SetFilter(QString::fromUtf8(c.expression));
    t.SetFiltered(true);
    EXPECT_EQ(VisibleIds(t), c.expected) << c.expression;
    // RecordCount counts only the visible rows.
    EXPECT_EQ(t.RecordCount(), static_cast<int>(c.expected.size()));
}

// A comparison with a NULL column never matches, so row 4 fails "precio > 10", yet "NOT (activo =
// 1)" keeps row 4 because NOT turns that false result into true. "True" compares equal to the
// integer 1. NOT binds to the single comparison that follows it. Quotes are doubled inside a
// literal, and dates are written as {d ...}. Keywords and field names ignore case. In
// case-sensitive mode, lowercase "pandoro" sorts above 'Z'. An empty filter shows every row.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterExpressions,
    ::testing::Values(
        FilterCase{"id = 2", false, {2}},
        FilterCase{"id <> 2", false, {1, 3, 4}},
        FilterCase{"id = -1", false, {}},
        FilterCase{"id = 2.0", false, {2}},
        FilterCase{"precio > 10", false, {1, 2}},
        FilterCase{"precio >= 17", false, {1, 2}},
        FilterCase{"precio < 5", false, {3}},
        FilterCase{"precio <= 4.8", false, {3}},
        FilterCase{"precio = 18.5", false, {1}},
        FilterCase{"nombre = 'Panettone'", false, {1}},
        FilterCase{"nombre = 'panettone'", false, {}},
        FilterCase{"nombre = 'panettone'", true, {1}},
        FilterCase{"nombre LIKE 'pan%'", false, {2}},
        FilterCase{"nombre LIKE 'pan%'", true, {1, 2}},
        FilterCase{"nombre LIKE '_alletas'", false, {4}},
        FilterCase{"nombre LIKE '%e%'", false, {1, 3, 4}},
        FilterCase{"nombre = 'O''Brien'", false, {3}},
        FilterCase{"obs IS NULL", false, {1}},
        FilterCase{"obs IS NOT NULL", false, {2, 3, 4}},
        FilterCase{"obs = ''", false, {3}},
        FilterCase{"NOT (activo = 1)", false, {2, 4}},
        FilterCase{"activo = 1 AND precio > 10", false, {1}},
        FilterCase{"(activo = 0 OR activo IS NULL)", false, {2, 4}},
        FilterCase{"(id = 1 OR id = 2) AND NOT flag = True", false, {2}},
        FilterCase{"flag = True", false, {1, 4}},
        FilterCase{"(flag = False OR flag IS NULL)", false, {2, 3}},
        FilterCase{"activo = True", false, {1, 3}},
        FilterCase{"fecha >= {d 2026-12-01}", false, {1, 2}},
        FilterCase{"(fecha >= {d 2026-12-01} AND fecha < {d 2026-12-10})", false, {1}},
        FilterCase{"(nombre >= 'A') AND (nombre <= 'Z')", false, {1, 3, 4}},
        FilterCase{"NOMBRE like 'G%' or ID = 1", false, {1, 4}},
        FilterCase{"", false, {1, 2, 3, 4}}));

TEST(FilterErrors, MalformedExpressionRaisesAndLeavesTheDataSetAsItWas)
{
    TMemTable t;
    FillSample(t);
    t.SetFilter(QStringLiteral("activo = 1"));
    t.SetFiltered(true);
    ASSERT_EQ(t.RecordCount(), 2);
    for (const char* bad : {"id =", "id = 'abc", "(id = 1", "desconocido = 1", "id = 1 AND", "id == 1",
                            "fecha = {d 2026-13-01}", "id = 1)", "nombre LIKE", "obs IS NOT 3", "id = 1 @"}) {
        // Each bad expression throws from SetFilter itself, before filtering is applied.
        EXPECT_THROW(t.SetFilter(QString::fromUtf8(bad)), EDatabaseError) << bad;
        // A failed SetFilter keeps the previous expression and the previous visible rows.
        EXPECT_EQ(t.Filter(), QStringLiteral("activo = 1")) << bad;
        EXPECT_EQ(t.RecordCount(), 2) << bad;
    }
}

TEST(FilterErrors, MessageNamesThePosition)
{
    TMemTable t;
    FillSample(t);
    try {
        t.SetFilter(QStringLiteral("id = 1 AND desconocido = 2"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("desconocido"))) << e.Message().toStdString();
        // The unknown name starts at character 12 when counting from 1: "id = 1 AND " is 11
        // characters long.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("posición 12"))) << e.Message().toStdString();
    }
}

TEST(FilterErrors, DeepNestingAndEndlessListsAreRefusedNotOverflowed)
{
    TMemTable t;
    FillSample(t);
    const auto nested = [](int depth, const QString& open) { return open.repeated(depth) + QStringLiteral("id = 1") +
                                                                     (open == QLatin1String("(") ? QStringLiteral(")").repeated(depth) : QString()); };
    // 99 levels of brackets are the most that are accepted.
    t.SetFilter(nested(99, QStringLiteral("(")));
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 1) << "99 brackets are a filter";
    t.SetFilter(nested(99, QStringLiteral("NOT ")));
    // 99 NOTs are an odd count, so the filter reads as NOT (id = 1) and leaves three rows.
    EXPECT_EQ(t.RecordCount(), 3);
    // Even 100000 levels are refused with an EDatabaseError rather than exhausting the stack; the
    // refusal message contains "demasiad".
    for (const QString& bad : {nested(100, QStringLiteral("(")), nested(100000, QStringLiteral("(")), nested(50000, QStringLiteral("NOT ")),
                               QStringLiteral("id = 1 OR ").repeated(1000) + QStringLiteral("id = 2")}) {
        try {
            t.SetFilter(bad);
            ADD_FAILURE() << "accepted " << bad.left(40).toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("demasiad"))) << e.Message().left(200).toStdString();
        }
    }
    // 999 repeats of "id = 1 OR " plus the final condition make exactly 1000 conditions, the most
    // accepted; 1000 repeats, giving 1001 conditions, are refused above.
    t.SetFilter(QStringLiteral("id = 1 OR ").repeated(999) + QStringLiteral("id = 2"));
    EXPECT_EQ(t.RecordCount(), 2) << "a thousand conditions are a filter";
}

}  // namespace
