// Rows edited, appended and deleted in a filtered, ordered memory table end where a table
// built from scratch with the same rows, filter and order puts them.

#include "uDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Masas is a QVariant so a row can carry a NULL.
struct TRow {
    int Id;
    QString Descripcion;
    QVariant Masas;
};

struct TChange {
    enum TKind { Edit, Append, Delete } Kind;
    // Append uses every field of Row; Delete uses only Id.
    TRow Row;   // Edit and Delete find the visible row by Id
};

void DefineFields(TMemTable& t)
{
    t.AddFieldDef(QStringLiteral("receta_id"), TFieldType::Integer);
    t.AddFieldDef(QStringLiteral("descripcion"), TFieldType::String, 60);
    t.AddFieldDef(QStringLiteral("masas"), TFieldType::Float);
    // CreateDataSet comes after the field definitions, which fix the column order that VisibleRows
    // reads.
    t.CreateDataSet();
}

// Reads through the current filter and order, so the result is what a view shows.
QList<QVariantList> VisibleRows(const TDataSet& t)
{
    QList<QVariantList> rows;
    for (int row = 0; row < t.RecordCount(); ++row)
        rows << QVariantList{t.ValueAt(row, 0), t.ValueAt(row, 1), t.ValueAt(row, 2)};
    return rows;
}

QString Describe(const QList<QVariantList>& rows)
{
    QStringList out;
    // A null masas prints as empty text. Joining into one string makes a mismatch print both row
    // lists side by side.
    for (const QVariantList& r : rows) out << QStringLiteral("%1/%2/%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    return out.join(QLatin1Char(' '));
}

// Applies one change and checks where the cursor stands afterwards.
void Apply(TMemTable& t, const TChange& c)
{
    const auto id = [&t] { return t.FieldByName(QStringLiteral("receta_id")).AsInteger(); };
    switch (c.Kind) {
    case TChange::Append:
        t.AppendRecord({c.Row.Id, c.Row.Descripcion, c.Row.Masas});
        break;
    case TChange::Edit:
        // When Locate fails to find the id the change is skipped, and so is the cursor check.
        if (!t.Locate(QStringLiteral("receta_id"), c.Row.Id)) return;
        t.Edit();
        t.FieldByName(QStringLiteral("descripcion")).SetAsString(c.Row.Descripcion);
        t.FieldByName(QStringLiteral("masas")).SetValue(c.Row.Masas);
        t.Post();
        break;
    case TChange::Delete:
        if (!t.Locate(QStringLiteral("receta_id"), c.Row.Id)) return;
        t.Delete();
        // A delete returns before the cursor check; where the cursor lands after a delete is not
        // asserted here.
        return;
    }
    // A posted row that the filter keeps is the current row; otherwise the first row is.
    const QList<QVariantList> rows = VisibleRows(t);
    const bool visible = std::any_of(rows.cbegin(), rows.cend(), [&](const QVariantList& r) { return r[0].toInt() == c.Row.Id; });
    if (visible) EXPECT_EQ(id(), c.Row.Id);
    else if (!t.IsEmpty()) EXPECT_EQ(t.RecNo(), 1);
}

// The rows include case twins (Chocolate/chocolate), accented names, tied masas (0.25 and 1.0) and
// a NULL, so the filters and orders below meet ties, nulls and case folding.
const QList<TRow> Inicial = {
    {1, QStringLiteral("Pistacho"), 1.5},  {2, QStringLiteral("avellana"), 0.25}, {3, QStringLiteral("Chocolate"), 2.0},
    {4, QStringLiteral("clásico"), 0.25},  {5, QStringLiteral("Masa Base"), 1.0},  {6, QStringLiteral("Nata"), QVariant()},
    {7, QStringLiteral("chocolate"), 1.0}, {8, QStringLiteral("Yema"), 3.5},       {9, QStringLiteral("Limón"), 0.75},
};

TEST(MemTableChanges, EditAppendAndDeleteMatchARebuildFromScratch)
{
    using C = TChange;
    const QList<QPair<const char*, QList<TChange>>> cases = {
        {"edit keeps its place", {{C::Edit, {5, QStringLiteral("Masa Base"), 1.25}}}},
        {"edit moves the row in the order", {{C::Edit, {8, QStringLiteral("Almendra"), 0.5}}, {C::Edit, {2, QStringLiteral("Zanahoria"), 4.0}}}},
        {"edit leaves the filter", {{C::Edit, {3, QStringLiteral("chocolate"), 0.1}}}},
        {"edit to equal keys keeps table order", {{C::Edit, {9, QStringLiteral("Chocolate"), 2.0}}}},
        {"edit to NULL", {{C::Edit, {1, QStringLiteral("Pistacho"), QVariant()}}}},
        {"appends in and out of the filter, with ties",
         {{C::Append, {10, QStringLiteral("Avellana"), 1.0}}, {C::Append, {11, QStringLiteral("Fresa"), 0.1}},
          {C::Append, {12, QStringLiteral("chocolate"), 2.0}}, {C::Append, {13, QStringLiteral("Zarzamora"), 5.0}}}},
        {"deletes first, middle and last",
         {{C::Delete, {2, {}, {}}}, {C::Delete, {8, {}, {}}}, {C::Delete, {4, {}, {}}}, {C::Delete, {1, {}, {}}}}},
        {"append, edit what was appended, delete another",
         {{C::Append, {14, QStringLiteral("Mango"), 1.75}}, {C::Edit, {14, QStringLiteral("Arándano"), 0.5}},
          {C::Delete, {7, {}, {}}}, {C::Edit, {5, QStringLiteral("Zumo"), 9.0}}}},
    };
    // An empty filter means unfiltered; the NULL test only keeps row 6 through IS NULL.
    const QStringList filters = {QString(), QStringLiteral("masas >= 1"), QStringLiteral("receta_id <> 3 AND descripcion > 'c'"),
                                 QStringLiteral("masas < 1.5 OR masas IS NULL")};
    // An empty order means insertion order.
    const QStringList orders = {QString(), QStringLiteral("descripcion"), QStringLiteral("masas:D;descripcion"),
                                QStringLiteral("receta_id:D")};

    // 8 change lists × 4 filters × 4 orders gives 128 runs, each named by SCOPED_TRACE.
    for (const auto& [name, changes] : cases) {
        for (const QString& filter : filters) {
            for (const QString& order : orders) {
                SCOPED_TRACE(QStringLiteral("%1 | filter '%2' | order '%3'").arg(QLatin1String(name), filter, order).toStdString());
                TMemTable t;
                DefineFields(t);
                t.SetIndexFieldNames(order);
                t.SetFilter(filter);
                t.SetFiltered(!filter.isEmpty());
                // The rows are appended after the order and filter are set, so each append is
                // placed incrementally, which is the path under test.
                for (const TRow& r : Inicial) t.AppendRecord({r.Id, r.Descripcion, r.Masas});
                for (const TChange& c : changes) Apply(t, c);
                const QList<QVariantList> seen = VisibleRows(t);

                // Every visible row is reachable by its bookmark.
                for (int row = 0; row < t.RecordCount(); ++row) {
                    t.SetRecNo(row + 1);
                    const TBookmark bm = t.GetBookmark();
                    // Moving to First before GotoBookmark proves the jump, not the current
                    // position, reaches the row.
                    t.First();
                    ASSERT_TRUE(t.BookmarkValid(bm));
                    t.GotoBookmark(bm);
                    EXPECT_EQ(t.RecNo(), row + 1);
                }

                // The same rows, in table order, into a table that filters and orders them at once.
                t.SetFiltered(false);
                // With the filter off and no index, VisibleRows returns every remaining row in
                // table order.
                t.SetIndexFieldNames(QString());
                TMemTable fresh;
                DefineFields(fresh);
                for (const QVariantList& r : VisibleRows(t)) fresh.AppendRecord(r);
                fresh.SetFilter(filter);
                fresh.SetFiltered(!filter.isEmpty());
                // The reference table gets its rows first and its filter and order afterwards, so
                // it computes them in one pass.
                fresh.SetIndexFieldNames(order);
                EXPECT_EQ(Describe(seen), Describe(VisibleRows(fresh)));
            }
        }
    }
}

TEST(MemTableChanges, ABulkFillWithControlsDisabledScrollsOnceAtTheEnd)
{
    TMemTable t;
    DefineFields(t);
    QList<int> scrolledTo;
    // -1 records a scroll on an empty table, where reading the field would mean nothing.
    t.AfterScroll = [&](TDataSet& d) { scrolledTo << (d.IsEmpty() ? -1 : d.FieldByName(QStringLiteral("receta_id")).AsInteger()); };

    t.AppendRecord({1, QStringLiteral("Uno"), 1.0});
    EXPECT_EQ(scrolledTo, (QList<int>{1})) << "an append with controls enabled scrolls at once";

    scrolledTo.clear();
    t.DisableControls();
    // 49 appends while controls are disabled must fire no AfterScroll at all.
    for (int id = 2; id <= 50; ++id) t.AppendRecord({id, QStringLiteral("Fila %1").arg(id), id * 0.5});
    EXPECT_TRUE(scrolledTo.isEmpty());
    t.EnableControls();
    // EnableControls fires the pending scroll once, on row 50, the last appended.
    EXPECT_EQ(scrolledTo, (QList<int>{50})) << "once, on the last row appended";

    scrolledTo.clear();
    t.DisableControls();
    t.AppendRecord({51, QStringLiteral("Otra"), 1.0});
    t.First();   // an explicit move fires at once and settles the pending scroll
    t.EnableControls();
    // Only First's scroll is recorded; the pending one from appending 51 is not replayed by
    // EnableControls.
    EXPECT_EQ(scrolledTo, (QList<int>{1}));
}

}  // namespace
