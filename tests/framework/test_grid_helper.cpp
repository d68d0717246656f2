/*
 * Tests the grid helpers that size columns, first as pure functions and then on a live TDBGrid
 * bound to an in-memory table. FitColumnWidths shares the room left after the indicator among the
 * columns in proportion to their widths. A column's nominal width acts as a ceiling and a check
 * box's minimum as a floor. NominalWidth and IsCheckBoxColumnInfo pick those limits from a
 * column's field and title. WidenedFormWidth turns a user's drag on a column border into a wider
 * window, bounded by the work area, and the widget tests exercise it by sending real mouse events
 * to the header.
 */
#include "uDBGridHelper.h"
#include "uDataSetGrid.h"
#include "uFormat.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace uDBGridHelper;

namespace {

// A text column has a minimum of 40 and a nominal width of 0, so it is only ever scaled.
TFitColumn Text(int width) { return TFitColumn{width, false, 40, 0}; }
TFitColumn Typed(int width, int nominal) { return TFitColumn{width, false, 40, nominal}; }
// A check-box column carries its own minimum, and fitting widens it to that minimum even when
// there is no room.
TFitColumn CheckBox(int width, int minWidth) { return TFitColumn{width, true, minWidth, 0}; }

// One row of the width table: the columns, the grid's client width, whether the indicator is
// shown, and the widths expected back.
struct TFitCase {
    const char* Name;
    std::vector<TFitColumn> Columns;
    int ClientWidth;
    bool Indicator;
    std::vector<int> Expected;
};

TEST(GridFit, WidthTable)
{
    // The room to share is the client width less 21 with the indicator and less 6 without: 600
    // gives 579 and 594. In the check-box case the box takes 56 of 579. The code column would then
    // scale to about 150 × 523 / 250 ≈ 314, above its nominal 100, so it is fixed at 100. The text
    // column gets 579 − 56 − 100 = 423. In the quantity case the text column gets 540 × 579 / 600
    // = 521.1, which rounds to 521.
    const std::vector<TFitCase> cases = {
        // avail 579: 144.75 and 289.5 round to 145 and 290
        {"text columns share the width", {Text(100), Text(100), Text(200)}, 600, true, {145, 145, 290}},
        // the date column would scale to 193 > 95: fixed at 95, the rest shares 484
        {"date column stops at its nominal width", {Typed(100, 95), Text(100), Text(100)}, 600, true, {95, 242, 242}},
        // ratio 579/600: the quantity column scales to 58 < 75 and is shared like text
        {"quantity column below its nominal width", {Typed(60, 75), Text(540)}, 600, true, {58, 521}},
        // without the indicator avail is 594
        {"no indicator", {Text(100), Text(100)}, 600, false, {297, 297}},
        // 0.5 rounds to 0, 1.5 to 2, 2.5 to 2: avail 4 over widths 1 and 7 gives 0.5 and 3.5
        {"halves go to the even neighbour", {Text(1), Text(7)}, 10, false, {0, 4}},
        // the check box keeps its width, the code column stops at 100, the text gets the rest
        {"check box, code and text", {CheckBox(30, 56), Typed(150, 100), Text(100)}, 600, true, {56, 100, 423}},
        // nothing to fit into: only the check box is widened to its minimum
        {"no room", {CheckBox(30, 56), Text(100)}, 20, true, {56, 100}},
        {"no columns", {}, 600, true, {}},
        {"zero widths stay", {Text(0), Text(0)}, 600, true, {0, 0}},
    };
    for (const TFitCase& c : cases)
        EXPECT_EQ(FitColumnWidths(c.Columns, c.ClientWidth, c.Indicator), c.Expected) << c.Name;
}

// Builds a column bound to a field of the same name, with an optional title. Every other member
// keeps its default.
TColumnInfo Column(const char* field, TFieldType type, const char* title = "")
{
    TColumnInfo c;
    c.ColumnFieldName = QString::fromUtf8(field);
    c.HasField = true;
    c.FieldName = c.ColumnFieldName;
    c.FieldType = type;
    c.TitleCaption = QString::fromUtf8(title);
    return c;
}

// The expected nominal widths follow the field's name or type. Date names and a DateTime type give
// 95, code names in any case give 100, quantities 75, units 60, amounts and prices 120, and
// anything else 0.
TEST(GridFit, NominalWidthsAndCheckBoxColumns)
{
    struct TCase {
        TColumnInfo Column;
        int Nominal;
        bool CheckBox;
    };
    // A column with no field at all still counts as a check box.
    TColumnInfo unbound;
    unbound.ColumnFieldName = QStringLiteral("bloqueado");
    unbound.TitleCaption = QStringLiteral("Bloq.");
    // The column is built bound and then stripped of its field, so only its title is left to judge
    // it by.
    TColumnInfo titledOnly = Column("x", TFieldType::Integer, "Validado");
    titledOnly.HasField = false;
    titledOnly.FieldName.clear();
    // Check boxes come from the name activo, a Boolean type, or an Integer field titled Anulada.
    // The same Integer field titled Estado is not a check box, so the title can decide.
    const std::vector<TCase> cases = {
        {Column("fecha_alta", TFieldType::String), 95, false},
        {Column("inicio", TFieldType::DateTime), 95, false},
        {Column("update_date", TFieldType::Integer), 95, false},
        {Column("codigo_antiguo", TFieldType::String), 100, false},
        {Column("COD_BARRAS", TFieldType::String), 100, false},
        {Column("cantidad", TFieldType::Float), 75, false},
        {Column("unidades", TFieldType::Integer), 60, false},
        {Column("importe", TFieldType::Float), 120, false},
        {Column("precio_venta", TFieldType::String), 120, false},
        {Column("descripcion", TFieldType::String), 0, false},
        {Column("activo", TFieldType::Integer), 0, true},
        {Column("flag", TFieldType::Boolean), 0, true},
        {Column("estado", TFieldType::Integer, "Anulada"), 0, true},
        {Column("estado", TFieldType::Integer, "Estado"), 0, false},
        {unbound, 0, true},
        {titledOnly, 0, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NominalWidth(c.Column), c.Nominal) << c.Column.ColumnFieldName.toStdString();
        EXPECT_EQ(IsCheckBoxColumnInfo(c.Column), c.CheckBox) << c.Column.ColumnFieldName.toStdString();
    }
}

TEST(GridFit, CheckBoxMinimumWidthAndTitleText)
{
    // The measuring function is passed in, so the minimum can be checked without fonts. A measure
    // of 36 gives 36 + 20 = 56. An empty title and a measure of 5 (5 + 20 = 25) both fall to the
    // floor of 40.
    const auto measures36 = [](const QString&) { return 36; };
    EXPECT_EQ(CheckBoxMinWidth(QStringLiteral("Activo"), measures36), 56);
    EXPECT_EQ(CheckBoxMinWidth(QString(), measures36), 40);
    EXPECT_EQ(CheckBoxMinWidth(QStringLiteral("A"), [](const QString&) { return 5; }), 40);
    QString measured;
    // The measuring function receives the title with its ampersand removed.
    CheckBoxMinWidth(QStringLiteral("&Activo"), [&](const QString& t) { measured = t; return 0; });
    EXPECT_EQ(measured, QStringLiteral("Activo")) << "accelerator marks are not measured";

    // The title is taken from TitleCaption, then FieldName, then ColumnFieldName, whichever comes
    // first, trimmed of spaces.
    TColumnInfo c;
    c.ColumnFieldName = QStringLiteral(" col ");
    EXPECT_EQ(ColumnTitleText(c), QStringLiteral("col"));
    c.FieldName = QStringLiteral("campo");
    EXPECT_EQ(ColumnTitleText(c), QStringLiteral("campo"));
    c.TitleCaption = QStringLiteral("  Título ");
    EXPECT_EQ(ColumnTitleText(c), QStringLiteral("Título"));
}

// The arguments are the widths before and after a drag, the window width and the work-area width.
// A column 30 wider turns 500 into 530, while 790 + 30 = 820 is held at 800. A window already at
// the work area, a narrower or unchanged column, or a different column count gives no new width.
TEST(GridFit, DraggingWiderWidensTheWindowUpToTheWorkArea)
{
    const std::vector<int> before{100, 100, 200};
    EXPECT_EQ(WidenedFormWidth(before, {130, 100, 200}, 500, 800), 530);
    EXPECT_EQ(WidenedFormWidth(before, {130, 100, 200}, 790, 800), 800) << "never past the work area";
    EXPECT_EQ(WidenedFormWidth(before, {130, 100, 200}, 800, 800), std::nullopt);
    EXPECT_EQ(WidenedFormWidth(before, {70, 100, 200}, 500, 800), std::nullopt) << "narrower never shrinks";
    EXPECT_EQ(WidenedFormWidth(before, {100, 100, 200}, 500, 800), std::nullopt);
    EXPECT_EQ(WidenedFormWidth(before, {130, 100}, 500, 800), std::nullopt) << "columns changed meanwhile";
    // Column 1 shrank by 10 before column 2 grew by 100, so the window does not widen.
    EXPECT_EQ(WidenedFormWidth(before, {100, 90, 300}, 500, 800), std::nullopt) << "the first changed column decides";
}

// ---- the widget ---------------------------------------------------------------------------

class GridWidget : public ::testing::Test {
protected:
    // The table has four fields and two records, the second with an empty observation. The form is
    // 500 × 300 and its layout has no margins, so the grid fills the form.
    void SetUp() override
    {
        table.AddFieldDef(QStringLiteral("fecha_alta"), TFieldType::DateTime);
        table.AddFieldDef(QStringLiteral("descripcion"), TFieldType::String, 60);
        table.AddFieldDef(QStringLiteral("observaciones"), TFieldType::String, 60);
        table.AddFieldDef(QStringLiteral("activo"), TFieldType::Integer);
        table.CreateDataSet();
        table.AppendRecord({QDateTime(QDate(2026, 3, 7), QTime(14, 30)), QStringLiteral("Roscón"), QStringLiteral("nata"), 1});
        table.AppendRecord({QDateTime(QDate(2026, 12, 24), QTime(8, 0)), QStringLiteral("Turrón"), QString(), 0});
        form.resize(500, 300);
        auto* layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new TDBGrid(&form);
        grid->setObjectName(QStringLiteral("dbgLista"));
        layout->addWidget(grid);
    }

    // Each test binds its own columns through this; every entry names a field and a title and
    // gives a starting width.
    void Bind(std::vector<TGridColumn> columns) { BindGrid(grid, &table, std::move(columns)); }

    // Members are destroyed in reverse order, so the form and the grid it owns as a Qt child go
    // before the table they show.
    TMemTable table;
    QWidget form;
    TDBGrid* grid = nullptr;
};

TEST_F(GridWidget, FitsItsColumnsToItsClientWidth)
{
    Bind({{QStringLiteral("fecha_alta"), QStringLiteral("Alta"), 100},
          {QStringLiteral("descripcion"), QStringLiteral("Descripción"), 100},
          {QStringLiteral("observaciones"), QStringLiteral("Observaciones"), 100}});
    form.show();
    // The same 21 as in the width table is taken from the live client width. The assertion makes
    // sure there is more than the date column's 95 left to share.
    const int avail = grid->ClientWidth() - 15 - 6;
    ASSERT_GT(avail, 95);
    grid->AutoFitColumns();
    const std::vector<int> widths = grid->ColumnWidths();
    EXPECT_EQ(widths[0], 95);
    // The date column stops at 95, and the two text columns split the rest, rounded half to even.
    EXPECT_EQ(widths[1], RoundHalfEven((avail - 95) / 2.0));
    EXPECT_EQ(widths[1], widths[2]);
    // After a fit, PrevWidths holds exactly the widths just set.
    EXPECT_EQ(grid->PrevWidths(), widths);

    grid->SetShowIndicator(false);
    grid->AutoFitColumns();
    EXPECT_EQ(grid->ColumnWidths()[1], RoundHalfEven((avail + 15 - 95) / 2.0)) << "no indicator: 15 more to share";
}

TEST_F(GridWidget, CheckBoxColumnsKeepRoomForTheirTitleAndShowDatesAsDays)
{
    Bind({{QStringLiteral("fecha_alta"), QStringLiteral("Alta"), 140},
          {QStringLiteral("descripcion"), QStringLiteral("Descripción"), 100},
          {QStringLiteral("activo"), QStringLiteral("Activo"), 10}});
    // Only the activo column is a check box. An index past the last column answers false instead
    // of failing.
    EXPECT_TRUE(grid->IsCheckBoxColumn(2));
    EXPECT_FALSE(grid->IsCheckBoxColumn(1));
    EXPECT_FALSE(grid->IsCheckBoxColumn(7));
    // The expected minimum is computed from the header's own font: the title's advance plus 20,
    // but at least 40. An invalid index falls back to 40.
    const int expected = std::max(40, QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(QStringLiteral("Activo")) + 20);
    EXPECT_EQ(grid->GetCheckBoxColumnMinWidth(2), expected);
    EXPECT_EQ(grid->GetCheckBoxColumnMinWidth(-1), 40);

    form.show();
    grid->AutoFitColumns();
    EXPECT_EQ(grid->columnWidth(2), expected);
    // A narrower width set from code is pushed back to the minimum.
    grid->setColumnWidth(2, 5);
    EXPECT_EQ(grid->columnWidth(2), expected) << "a check-box column never gets narrower than its title";

    // Grabbing forces a paint before the model and the delegates are checked.
    grid->grab();   // paints
    auto* model = qobject_cast<TDataSetTableModel*>(grid->model());
    // The date column shows only the day and drops the 14:30 of the first record.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("07/03/2026"));
    // The check-box column gets the grid's check-box delegate; the text column gets none.
    EXPECT_EQ(grid->itemDelegateForColumn(2), grid->CheckBoxDelegate()) << "painted as a check box";
    EXPECT_EQ(grid->itemDelegateForColumn(1), nullptr);
    // Writes the painted grid to an image file; nothing is asserted on it.
    grid->grab().save(QStringLiteral("/tmp/grid_helper_checkbox.png"));
}

// Drags the right border of a column with the mouse, as a user would.
void DragColumnBorder(TDBGrid* grid, int column, int dx)
{
    QHeaderView* header = grid->horizontalHeader();
    QWidget* target = header->viewport();
    // The section's viewport position plus its size minus one is the last pixel inside the column,
    // on its right border.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const QPoint from(x, header->height() / 2);
    const QPoint to(x + dx, from.y());
    // A move with no button comes before the press, as when a real pointer arrives. sendEvent
    // delivers each event at once, so the caller can read the new widths right after.
    QMouseEvent move0(QEvent::MouseMove, from, target->mapToGlobal(from), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move0);
    QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

TEST_F(GridWidget, DraggingAColumnWiderWidensTheWindow)
{
    Bind({{QStringLiteral("descripcion"), QStringLiteral("Descripción"), 100},
          {QStringLiteral("observaciones"), QStringLiteral("Observaciones"), 100}});
    form.show();
    grid->AutoFitColumns();
    // Both values are read after fitting, so the drag deltas below are measured from the fitted
    // widths.
    const int before = form.width();
    const int first = grid->columnWidth(0);

    DragColumnBorder(grid, 0, 30);
    ASSERT_EQ(grid->columnWidth(0), first + 30) << "the drag reached the header";
    // The 30 pixels of the drag are added to the window's width.
    EXPECT_EQ(form.width(), before + 30);

    DragColumnBorder(grid, 0, -50);
    EXPECT_EQ(form.width(), before + 30) << "narrower never shrinks the window";

    const int workArea = form.screen()->availableGeometry().width();
    // With only 10 pixels left to the work area, a 40-pixel drag can widen the window by just
    // those 10.
    form.resize(workArea - 10, form.height());
    DragColumnBorder(grid, 1, 40);
    EXPECT_EQ(form.width(), workArea) << "never past the work area";

    // Widening a column from code changes nothing here. After the resize to 400 it still leaves
    // the window alone, while PrevWidths follows the new widths.
    grid->setColumnWidth(0, grid->columnWidth(0) + 25);
    EXPECT_EQ(form.width(), workArea);
    form.resize(400, 300);
    grid->setColumnWidth(0, grid->columnWidth(0) + 25);
    EXPECT_EQ(form.width(), 400) << "widths set by the program leave the window alone";
    EXPECT_EQ(grid->PrevWidths(), grid->ColumnWidths());
}

TEST_F(GridWidget, SurvivesShowMinimiseRestoreResizeAndClose)
{
    Bind({{QStringLiteral("descripcion"), QStringLiteral("Descripción"), 100}, {QStringLiteral("activo"), QStringLiteral("Activo"), 60}});
    form.show();
    grid->AutoFitColumns();
    // Minimising, restoring and resizing between fits must not break fitting. At 900 wide, the
    // text column grows past its starting 100.
    form.showMinimized();
    form.showNormal();
    form.resize(900, 500);
    grid->AutoFitColumns();
    EXPECT_GT(grid->columnWidth(0), 100);
    form.grab().save(QStringLiteral("/tmp/grid_helper.png"));
    form.close();
    // Unbinding after the form is closed removes every column.
    UnbindGrid(grid);
    EXPECT_EQ(grid->ColumnCount(), 0);
    grid->AutoFitColumns();   // no columns: nothing to do
}

}  // namespace
