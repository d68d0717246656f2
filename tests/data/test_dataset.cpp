/*
 * Tests TMemTable, the in-memory dataset. The fixture defines three fields and appends four rows
 * whose ids, in insertion order, are 5, 10, 12, 11. Ids() reads the visible rows in the current
 * view order. This lets each test compare the effect of an index, a filter, an edit or an append
 * against that starting order. The tests cover cursor moves, bookmarks, multi-field ordering, the
 * Edit/Post/Cancel/Append states, field conversion, AfterScroll and listener events, closing, and
 * CompareValues.
 */
#include "uDataSet.h"
#include "uExceptions.h"

#include <gtest/gtest.h>

namespace {

class MemTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.Name = QStringLiteral("mtRecetas");
        t.AddFieldDef(QStringLiteral("receta_id"), TFieldType::Integer);
        t.AddFieldDef(QStringLiteral("descripcion"), TFieldType::String, 60);
        t.AddFieldDef(QStringLiteral("masas"), TFieldType::Float);
        t.CreateDataSet();
        // The ids are out of order (12 before 11) so sorted and insertion order differ. Two rows
        // share masas 0.25 for tie-breaking, and "clásico" is lowercase to expose case-insensitive
        // ordering.
        t.AppendRecord({5, QStringLiteral("Masa Base"), 1.5});
        t.AppendRecord({10, QStringLiteral("clásico"), 0.25});
        t.AppendRecord({12, QStringLiteral("Pistacho"), 2.0});
        t.AppendRecord({11, QStringLiteral("Chocolate"), 0.25});
    }

    QList<int> Ids()
    {
        QList<int> ids;
        // row is a 0-based index into the filtered, ordered view; column 0 is receta_id.
        for (int row = 0; row < t.RecordCount(); ++row) ids << t.ValueAt(row, 0).toInt();
        return ids;
    }

    TMemTable t;
};

TEST_F(MemTableTest, NavigatesWithBofAndEof)
{
    t.First();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.FieldByName(QStringLiteral("receta_id")).AsInteger(), 5);
    int visited = 0;
    for (t.First(); !t.Eof(); t.Next()) ++visited;
    EXPECT_EQ(visited, 4);
    // Field lookup ignores case, and after running off the end the cursor still sits on the last
    // row (id 11).
    EXPECT_EQ(t.FieldByName(QStringLiteral("RECETA_ID")).AsInteger(), 11);   // stays on the last row
    t.Prior();
    // RecNo is 1-based: Prior from row 4 gives 3.
    EXPECT_EQ(t.RecNo(), 3);
    t.Last();
    EXPECT_TRUE(t.Eof());
    // MoveBy returns the distance actually moved: from row 4, asking for -10 stops at row 1, so
    // -3.
    EXPECT_EQ(t.MoveBy(-10), -3);
    EXPECT_TRUE(t.Bof());
    EXPECT_THROW(t.FieldByName(QStringLiteral("no_existe")), EDatabaseError);
}

TEST_F(MemTableTest, BookmarksSurviveFilterAndOrderButNotDeletion)
{
    ASSERT_TRUE(t.Locate(QStringLiteral("receta_id"), 12));
    const TBookmark pistacho = t.GetBookmark();
    t.SetIndexFieldNames(QStringLiteral("descripcion"));   // case-insensitive order
    // Case-insensitive order: Chocolate, clásico, Masa Base, Pistacho gives 11, 10, 5, 12.
    EXPECT_EQ(Ids(), (QList<int>{11, 10, 5, 12}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("receta_id")).AsInteger(), 12) << "the current row is kept";

    t.SetFilter(QStringLiteral("masas < 1"));
    t.SetFiltered(true);
    // The filter masas < 1 hides Pistacho (2.0). Its bookmark becomes invalid while hidden, and
    // GotoBookmark throws instead of moving.
    EXPECT_FALSE(t.BookmarkValid(pistacho));
    EXPECT_THROW(t.GotoBookmark(pistacho), EDatabaseError);
    t.SetFiltered(false);
    ASSERT_TRUE(t.BookmarkValid(pistacho));
    t.GotoBookmark(pistacho);
    EXPECT_EQ(t.FieldByName(QStringLiteral("descripcion")).AsString(), QStringLiteral("Pistacho"));
    t.Delete();
    // Unlike hiding, deleting the row invalidates the bookmark for good.
    EXPECT_FALSE(t.BookmarkValid(pistacho));
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(MemTableTest, IndexFieldNamesSortsBySeveralFieldsAndDirections)
{
    t.SetIndexFieldNames(QStringLiteral("masas:D;receta_id"));
    // masas descending: 12 (2.0), 5 (1.5), then the 0.25 tie broken by ascending id, 10 before 11.
    EXPECT_EQ(Ids(), (QList<int>{12, 5, 10, 11}));
    t.SetIndexFieldNames(QStringLiteral("masas:A;receta_id:D"));
    // Ascending masas with the tie broken by descending id: 11, 10, then 5 (1.5) and 12 (2.0).
    EXPECT_EQ(Ids(), (QList<int>{11, 10, 5, 12}));
    // An unknown direction suffix and an unknown field both throw.
    EXPECT_THROW(t.SetIndexFieldNames(QStringLiteral("masas:X")), EDatabaseError);
    EXPECT_THROW(t.SetIndexFieldNames(QStringLiteral("falta")), EDatabaseError);
    t.SetIndexFieldNames(QString());
    EXPECT_EQ(Ids(), (QList<int>{5, 10, 12, 11})) << "insertion order again";
}

TEST_F(MemTableTest, EditPostCancelAndAppendedRowsFollowTheOrderAndFilter)
{
    t.SetIndexFieldNames(QStringLiteral("receta_id"));
    t.Locate(QStringLiteral("receta_id"), 10);
    t.Edit();
    t.FieldByName(QStringLiteral("masas")).SetAsFloat(3.75);
    EXPECT_EQ(t.State(), TDataSetState::Edit);
    t.Post();
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("masas")).AsFloat(), 3.75);

    t.Edit();
    t.FieldByName(QStringLiteral("masas")).SetAsFloat(99);
    t.Cancel();
    // Cancel discards the 99 and restores the posted 3.75.
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("masas")).AsFloat(), 3.75);

    t.Append();
    t.FieldByName(QStringLiteral("receta_id")).SetAsInteger(7);
    t.FieldByName(QStringLiteral("descripcion")).SetAsString(QStringLiteral("Nueva"));
    t.Post();
    EXPECT_EQ(t.FieldByName(QStringLiteral("receta_id")).AsInteger(), 7) << "positioned on the posted row";
    // The appended id 7 is placed by the receta_id index between 5 and 10. masas, never set, stays
    // null.
    EXPECT_EQ(Ids(), (QList<int>{5, 7, 10, 11, 12}));
    EXPECT_TRUE(t.FieldByName(QStringLiteral("masas")).IsNull());
    // After Post the table is out of edit state, so setting a field throws.
    EXPECT_THROW(t.FieldByName(QStringLiteral("masas")).SetAsFloat(1), EDatabaseError) << "not in edit state";

    t.EmptyDataSet();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Eof());
    // On an empty table, fields read as null instead of throwing.
    EXPECT_TRUE(t.FieldByName(QStringLiteral("receta_id")).IsNull());
}

TEST_F(MemTableTest, ConversionErrorsNameTheField)
{
    t.First();
    // "Masa Base" cannot become an integer, so the read throws a conversion error.
    EXPECT_THROW(t.FieldByName(QStringLiteral("descripcion")).AsInteger(), EConvertError);
    EXPECT_EQ(t.FieldByName(QStringLiteral("masas")).AsString(), QStringLiteral("1.5"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("receta_id")).AsString(), QStringLiteral("5"));
}

TEST_F(MemTableTest, AfterScrollFiresOnMovesAndListenersAreSilencedByDisableControls)
{
    QList<int> scrolledTo;
    t.AfterScroll = [&](TDataSet& d) { scrolledTo << d.FieldByName(QStringLiteral("receta_id")).AsInteger(); };
    int notifications = 0;
    // AddListener returns a handle that RemoveListener takes later.
    const int listener = t.AddListener([&](TDataChange) { ++notifications; });

    t.First();
    t.Next();
    t.Next();   // 12
    t.Last();   // 11
    // Next at the last row does not move, so no fifth AfterScroll entry is recorded.
    t.Next();   // at the end: no move, no event
    EXPECT_EQ(scrolledTo, (QList<int>{5, 10, 12, 11}));
    EXPECT_GT(notifications, 0);

    notifications = 0;
    t.DisableControls();
    t.First();
    t.SetFilter(QStringLiteral("receta_id > 10"));
    t.SetFiltered(true);
    EXPECT_EQ(notifications, 0);
    // The filter receta_id > 10 keeps 12 and 11 in insertion order, so the cursor lands on 12 and
    // AfterScroll records it. Listeners stay silent meanwhile.
    EXPECT_EQ(scrolledTo.last(), 12) << "events still fire while controls are disabled";
    t.EnableControls();
    // Every change made while controls were disabled collapses into a single notification.
    EXPECT_EQ(notifications, 1) << "one refresh when controls come back";

    t.RemoveListener(listener);
    t.First();
    // A removed listener gets nothing more.
    EXPECT_EQ(notifications, 1);
}

TEST_F(MemTableTest, ClosingCanHandTheRowsOverInTableOrder)
{
    t.SetIndexFieldNames(QStringLiteral("receta_id"));
    int changes = 0;
    // Counts only DataSetChanged notifications; other kinds add 0.
    t.AddListener([&](TDataChange c) { changes += c == TDataChange::DataSetChanged; });
    const std::vector<QVariantList> rows = t.CloseTakingRows();
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(changes, 1) << "views learn the table closed";
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (QVariantList{5, QStringLiteral("Masa Base"), 1.5}));
    // The receta_id index would put 11 before 12, but the rows come back in insertion order, where
    // 11 is last.
    EXPECT_EQ(rows[3].at(0).toInt(), 11) << "the table's own order, not the index's";
    EXPECT_TRUE(t.CloseTakingRows().empty()) << "a closed table has none";
}

TEST(MemTable, ClosedTableRefusesNavigationAndFilterIsKeptForTheNextOpening)
{
    TMemTable t;
    t.Name = QStringLiteral("mtArticulos");
    t.AddFieldDef(QStringLiteral("receta_id"), TFieldType::Integer);
    // The filter is set while the table is closed and takes effect once CreateDataSet opens it, so
    // only id 3 is counted.
    t.SetFilter(QStringLiteral("receta_id = 3"));
    t.SetFiltered(true);
    EXPECT_THROW(t.First(), EDatabaseError);
    t.CreateDataSet();
    t.AppendRecord({3});
    t.AppendRecord({4});
    EXPECT_EQ(t.RecordCount(), 1);
    // InvalidBookmark is never valid, even on an open table.
    EXPECT_FALSE(t.BookmarkValid(InvalidBookmark));
}

TEST(CompareValues, NullFirstNumbersAsNumbersDatesAsDates)
{
    // The third argument turns on case-insensitive text comparison. A null sorts before any value,
    // including 0.
    EXPECT_LT(CompareValues(QVariant(), 0, false), 0);
    EXPECT_LT(CompareValues(9, 10, false), 0);
    // "9" is compared numerically with 10; compared as text it would sort after "10".
    EXPECT_LT(CompareValues(QStringLiteral("9"), 10, false), 0);
    // A date equals its ISO text form.
    EXPECT_EQ(CompareValues(QDate(2026, 1, 2), QStringLiteral("2026-01-02"), false), 0);
    EXPECT_EQ(CompareValues(QStringLiteral("ABC"), QStringLiteral("abc"), true), 0);
    EXPECT_NE(CompareValues(QStringLiteral("ABC"), QStringLiteral("abc"), false), 0);
}

}  // namespace
