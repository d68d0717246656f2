// The base list form on a small descendant over a real query: show sequence, the three
// filters on fetched rows, the delayed search, sorting, selection, help and printing.

#include "ScreenFixture.h"
#include "frm_BaseList.h"
#include "uControls.h"
#include "uDataSource.h"
#include "uDbQuery.h"
#include "uFormsPrintOptions.h"
#include "uPrintOptionsHook.h"
#include "uUIAutoScaler.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A minimal descendant of the base list that records how often the refresh and edit hooks run, so
// the tests can tell when the base form triggers them. Its refresh reruns a fixed SQL text against
// the test table.
class TfrmListaPrueba : public TfrmBaseList {
    Q_OBJECT
public:
    // Counters bumped by the two overridden handlers below. Refreshes counts every query run, so a
    // value of 1 after showing means the base form ran exactly one refresh.
    int Refreshes = 0, Edits = 0;
    // The query the refresh runs. The :buscar parameter is bound to the search box text wrapped in
    // % signs. A test may replace it before calling btnRefreshClick directly, for example with one
    // that returns no rows.
    QString Sql = QStringLiteral("SELECT id, nombre, estado, activo, fecha FROM prueba_lista WHERE nombre LIKE :buscar ORDER BY id");
    // When false, FormShow leaves the alpha, status and date filter fields unset. A test can then
    // set only the fields it needs before show().
    bool WithFilters = true;

    // Sets the filter fields first and only then calls the base FormShow, because the base builds
    // the alphabet bar, the status combo and the date group from these fields while it shows the
    // form.
    void FormShow() override
    {
        if (WithFilters) {
            FAlphaFilterField = QStringLiteral("nombre");
            FStatusFilterField = QStringLiteral("estado");
            FStatusValues = {QStringLiteral("Abiertas=ABIERTA,EN_CURSO"), QStringLiteral("CERRADA")};
            FDateFilterField = QStringLiteral("fecha");
        }
        TfrmBaseList::FormShow();
    }
    // Rebuilds the result set from scratch: close, set the SQL, bind the search text, open. Every
    // call counts as one refresh.
    void btnRefreshClick() override
    {
        ++Refreshes;
        // The query is closed before SetSQL so the new text and parameter values take effect on
        // the next Open.
        FQryMain->Close();
        FQryMain->SetSQL(Sql);
        // Replacement SQL may have no :buscar parameter, so the parameter is bound only when
        // FindParam finds it.
        if (FQryMain->FindParam(QStringLiteral("buscar")))
            FQryMain->ParamByName(QStringLiteral("buscar")).SetAsString(QLatin1Char('%') + edtSearch->text() + QLatin1Char('%'));
        FQryMain->Open();
    }
    // Double-clicking the grid and the edit button both reach this override. Edits counts how many
    // times that happened.
    void btnEditClick() override { ++Edits; }
};

// Fixture that creates the test table with five rows dated relative to today. Each test then gets
// a fresh unshown form.
class BaseListTest : public ScreenTest<TfrmListaPrueba> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Message boxes, such as the help text, are acknowledged automatically and recorded in
        // ui->Requests() for the tests to inspect.
        ui->AutoAcknowledgeMessages = true;
        Exec(QStringLiteral("CREATE TABLE prueba_lista (id INT PRIMARY KEY, nombre VARCHAR(50), estado VARCHAR(20), "
                            "activo TINYINT(1), fecha DATETIME)"));
        const QDate today = QDate::currentDate();
        // Builds a quoted 'yyyy-MM-dd hh:mm:ss' literal a given number of days before today. For
        // example, day(3, "23:59:00") is three days back, one minute before midnight.
        const auto day = [&](int back, const char* time) {
            return QStringLiteral("'%1 %2'").arg(today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(time));
        };
        // Rows 1 and 5 fall today, at 08:00 and at 23:59:59. Row 2 is three days back, row 3 ten
        // days back and row 4 forty days back. Row 4 has NULL in activo and a name that starts
        // with a digit.
        Exec(QStringLiteral("INSERT INTO prueba_lista VALUES "
                            "(1, 'Bollo', 'ABIERTA', 1, %1), (2, 'bizcocho', 'EN_CURSO', 0, %2), (3, 'Croissant', 'CERRADA', 1, %3), "
                            "(4, '7 cereales', 'ABIERTA', NULL, %4), (5, 'Baguette', 'CERRADA', 0, %5)")
                 .arg(day(0, "08:00:00"), day(3, "23:59:00"), day(10, "12:00:00"), day(40, "07:00:00"), day(0, "23:59:59")));
        // The form is created after the data exists but is not shown. Showing it is what builds
        // the query and runs the first refresh.
        frm = std::make_unique<TfrmListaPrueba>();
    }

    // Counts the rows the query currently exposes. Once a filter is applied this is the filtered
    // count, not the fetched count.
    int Rows() const { return frm->FQryMain->RecordCount(); }
    QStringList Names() const
    {
        QStringList names;
        // Column 1 is nombre in the test SQL. The list follows the visible rows in their current
        // order.
        for (int r = 0; r < frm->FQryMain->RecordCount(); ++r) names << frm->FQryMain->ValueAt(r, 1).toString();
        return names;
    }
    // Alphabet buttons are found by object name, "btnAlpha" plus the caption, such as "btnAlphaB"
    // or "btnAlpha0-9".
    TButton* Letter(const QString& caption) const { return frm->findChild<TButton*>(QStringLiteral("btnAlpha") + caption); }
    // The status combo is created at run time inside grpStatuses and is looked up by name, not
    // through a member.
    QComboBox* StatusCombo() const { return frm->grpStatuses->findChild<QComboBox*>(QStringLiteral("cmbStatusFilter")); }
};

// Showing the form must build the query, the data source link, the grid model, the filter widgets
// and the record count label. It must do all this with exactly one refresh.
TEST_F(BaseListTest, ShowingBuildsTheQueryTheFiltersAndRefreshesOnce)
{
    frm->show();
    ASSERT_NE(frm->FQryMain, nullptr);
    EXPECT_TRUE(frm->FQryMain->Active());
    EXPECT_EQ(frm->dsMain->DataSet(), frm->FQryMain.get());
    EXPECT_EQ(frm->Refreshes, 1);
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(frm->lblRecordCount->text(), QStringLiteral("Registros: 5"));
    EXPECT_EQ(frm->dbGridMain->model()->rowCount(), 5);
    // The test SELECT returns five fields, so the model has five columns.
    EXPECT_EQ(frm->dbGridMain->model()->columnCount(), 5) << "one column per field";
    EXPECT_EQ(frm->dbGridMain->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(frm->dbGridMain->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Alphabet bar: "*", "0-9", "A" ... "Z" from top to bottom, "*" down.
    EXPECT_TRUE(frm->pnlAlphaFilter->isVisible());
    // The expected order of captions: "*", then "0-9", then the 26 letters. Each button must sit
    // lower than the one before.
    QStringList captions{QStringLiteral("*"), QStringLiteral("0-9")};
    for (char c = 'A'; c <= 'Z'; ++c) captions << QString(QLatin1Char(c));
    int lastY = -1;
    for (const QString& caption : captions) {
        TButton* b = Letter(caption);
        ASSERT_NE(b, nullptr) << caption.toStdString();
        EXPECT_GT(b->y(), lastY) << caption.toStdString();
        lastY = b->y();
        // Single-letter buttons are 13 pixels high, while "*" and "0-9" are 15.
        EXPECT_EQ(b->height(), caption.size() == 1 && caption != QLatin1String("*") ? 13 : 15);
    }
    // "*" means no letter filter, and it starts out checked.
    EXPECT_TRUE(Letter(QStringLiteral("*"))->isChecked());

    // Status drop-down and dates.
    EXPECT_TRUE(frm->pnlLeftFilter->isVisible());
    EXPECT_TRUE(frm->grpStatuses->isVisible());
    EXPECT_EQ(frm->grpStatuses->title(), QStringLiteral("Estado"));
    ASSERT_NE(StatusCombo(), nullptr);
    EXPECT_EQ(StatusCombo()->count(), 3);
    EXPECT_EQ(StatusCombo()->itemText(0), QStringLiteral("TODOS"));
    EXPECT_EQ(StatusCombo()->itemText(1), QStringLiteral("Abiertas"));
    EXPECT_EQ(StatusCombo()->itemText(2), QStringLiteral("CERRADA"));
    EXPECT_EQ(StatusCombo()->currentIndex(), 0);
    EXPECT_EQ(StatusCombo()->maxVisibleItems(), 20);
    EXPECT_TRUE(frm->grpDates->isVisible());
    EXPECT_EQ(frm->dtpStart->date(), QDate::currentDate());
    EXPECT_EQ(frm->dtpEnd->date(), QDate::currentDate());
    // Setting both pickers to today during show must not count as picking a custom range, so "all
    // dates" stays checked and nothing is filtered.
    EXPECT_TRUE(frm->rbDateAll->isChecked()) << "setting the pickers from code is no custom choice";
    EXPECT_FALSE(frm->FQryMain->Filtered());

    // Restoring the window rebuilds nothing.
    frm->showMinimized();
    frm->showNormal();
    EXPECT_EQ(frm->Refreshes, 1);
}

// Showing registers the form with the auto-scaler, which drops it when the form is destroyed.
// Column widths are fitted once the query is open.
TEST_F(BaseListTest, ShowingRegistersFitsTheGridAndKeepsTheSearchInItsCase)
{
    frm->show();
    EXPECT_TRUE(TUIAutoScaler::IsRegistered(frm.get()));
    // PrevWidths holds one entry per column only after the fit ran, which needs the five fields of
    // the open query.
    EXPECT_EQ(static_cast<int>(frm->dbGridMain->PrevWidths().size()), 5) << "fitted after the query opened";
    int sum = 0;
    for (int w : frm->dbGridMain->ColumnWidths()) sum += w;
    // The fitted columns must fit inside the grid's client area, so no horizontal scrolling is
    // needed.
    EXPECT_LE(sum, frm->dbGridMain->ClientWidth());
    frm->edtSearch->setFocus();
    // Typed text must reach the search box exactly as typed, upper case included.
    QTest::keyClicks(frm->edtSearch, QStringLiteral("Bo"));
    EXPECT_EQ(frm->edtSearch->text(), QStringLiteral("Bo"));
    const QWidget* form = frm.get();
    // Destroying the form must remove it from the auto-scaler. The raw pointer is kept only to ask
    // about registration afterwards.
    frm.reset();
    EXPECT_FALSE(TUIAutoScaler::IsRegistered(form));
}

TEST_F(BaseListTest, WithoutFilterFieldsTheFilterPanelsStayHidden)
{
    // With no filter fields set, both filter panels stay hidden and the query still shows all five
    // rows.
    frm->WithFilters = false;
    frm->show();
    EXPECT_FALSE(frm->pnlAlphaFilter->isVisible());
    EXPECT_FALSE(frm->pnlLeftFilter->isVisible());
    EXPECT_EQ(Rows(), 5);
}

// Each filter narrows the rows already fetched, through the query's Filter text. Refreshes staying
// at 1 at the end proves that no filter reran the SQL.
TEST_F(BaseListTest, FiltersNarrowTheFetchedRowsWithoutQueryingAgain)
{
    frm->show();
    Letter(QStringLiteral("B"))->click();
    EXPECT_EQ(frm->FSelectedLetter, QStringLiteral("B"));
    // "B" matches Bollo, bizcocho and Baguette. bizcocho starts with a lower-case b, so the letter
    // filter ignores case.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Bollo"), QStringLiteral("bizcocho"), QStringLiteral("Baguette")}))
        << "case-insensitive";
    EXPECT_EQ(frm->lblRecordCount->text(), QStringLiteral("Registros: 3"));

    // UserSelect acts like a user choice, so the filter is applied. Index 1 is "Abiertas".
    static_cast<TComboBox*>(StatusCombo())->UserSelect(1);
    // The letter condition and the status condition are joined with AND. A status with several
    // values becomes ORed equalities, each one in parentheses.
    EXPECT_EQ(frm->FQryMain->Filter(), QStringLiteral("nombre LIKE 'B%' AND ((estado = 'ABIERTA') OR (estado = 'EN_CURSO'))"));
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Bollo"), QStringLiteral("bizcocho")}));

    // "Today" keeps Bollo only: bizcocho is three days old, and Baguette, though dated today, is
    // CERRADA and already excluded.
    frm->rbDateToday->click();
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Bollo")});
    EXPECT_TRUE(frm->FQryMain->FilterCaseInsensitive());

    // Digits plus "all statuses" plus "all dates" keeps only "7 cereales", whose name begins with
    // a digit.
    Letter(QStringLiteral("0-9"))->click();
    static_cast<TComboBox*>(StatusCombo())->UserSelect(0);
    frm->rbDateAll->click();
    EXPECT_EQ(Names(), QStringList{QStringLiteral("7 cereales")});

    Letter(QStringLiteral("*"))->click();
    EXPECT_FALSE(frm->FQryMain->Filtered()) << "no condition turns filtering off";
    EXPECT_EQ(frm->FQryMain->Filter(), QString());
    EXPECT_EQ(frm->lblRecordCount->text(), QStringLiteral("Registros: 5"));

    // A picker changed by the user selects the custom range; its last day counts whole.
    frm->dtpStart->setDate(QDate::currentDate().addDays(-3));
    // A picker changed after show switches the radio to the custom range by itself.
    EXPECT_TRUE(frm->rbDateCustom->isChecked());
    // The range runs from three days back to today. bizcocho, three days back at 23:59, is in.
    // Baguette, today at 23:59:59, is in because the last day counts up to its end. Croissant and
    // 7 cereales are older and out.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Bollo"), QStringLiteral("bizcocho"), QStringLiteral("Baguette")}));
    // Every filter change above worked on the fetched rows only.
    EXPECT_EQ(frm->Refreshes, 1) << "filters never query again";
}

// A status field of integer type is filtered by numbers. The first value maps to true and the
// second to false, and false also matches NULL.
TEST_F(BaseListTest, AnIntegerFlagFieldIsFilteredByNumbers)
{
    frm->WithFilters = false;
    frm->FStatusFilterField = QStringLiteral("activo");
    frm->FStatusValues = {QStringLiteral("Activo"), QStringLiteral("Inactivo")};
    frm->show();
    // The field is in the query, so the decision follows its column type: TINYINT(1) arrives as an
    // integer, not as a boolean.
    EXPECT_FALSE(frm->IsBooleanFilterField(QStringLiteral("activo"))) << "TINYINT arrives as an integer";
    // A field the query lacks is judged by its name alone.
    EXPECT_TRUE(frm->IsBooleanFilterField(QStringLiteral("pagado"))) << "not in the query: by its name";
    EXPECT_FALSE(frm->IsBooleanFilterField(QStringLiteral("estado")));
    // Index 2 is the second value, "Inactivo", which maps to the false condition.
    static_cast<TComboBox*>(StatusCombo())->UserSelect(2);
    // Rows with 0 or NULL pass: bizcocho (0), 7 cereales (NULL) and Baguette (0).
    EXPECT_EQ(frm->FQryMain->Filter(), QStringLiteral("(activo = 0 OR activo IS NULL)"));
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("bizcocho"), QStringLiteral("7 cereales"), QStringLiteral("Baguette")}));
}

// Typing restarts a 500 ms single-shot timer. The refresh runs when it fires, while Enter or the
// search button refresh at once.
TEST_F(BaseListTest, TypingSearchesOnceAfterTheLastKeyAndEnterSearchesAtOnce)
{
    frm->show();
    ASSERT_EQ(frm->Refreshes, 1);
    frm->activateWindow();
    // Key clicks reach the line edit reliably only while its window is active, so the test waits
    // for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    frm->edtSearch->setFocus();
    QTest::keyClicks(frm->edtSearch, QStringLiteral("bo"));
    EXPECT_EQ(frm->Refreshes, 1) << "nothing while typing";
    EXPECT_TRUE(frm->FTmrSearch->isActive());
    EXPECT_EQ(frm->FTmrSearch->interval(), 500);
    // Calling the timer handler directly stands in for the timeout, without waiting.
    frm->SearchTimerTimer();
    EXPECT_EQ(frm->Refreshes, 2);
    EXPECT_FALSE(frm->FTmrSearch->isActive()) << "one search per pause";
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Bollo")});

    // The real timer does the same by itself.
    QTest::keyClicks(frm->edtSearch, QStringLiteral("l"));
    // The real timer is given up to 5 seconds to fire on its own after "l" is typed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->Refreshes == 3; }, 5000));
    EXPECT_FALSE(frm->FTmrSearch->isActive());

    // Enter: at once, and the pending wait is dropped.
    QTest::keyClicks(frm->edtSearch, QStringLiteral("o"));
    EXPECT_TRUE(frm->FTmrSearch->isActive());
    // Return searches at once with "bolo" and stops the pending timer, so the count rises by
    // exactly one.
    QTest::keyClick(frm->edtSearch, Qt::Key_Return);
    EXPECT_EQ(frm->Refreshes, 4);
    EXPECT_FALSE(frm->FTmrSearch->isActive());
    EXPECT_EQ(frm->edtSearch->text(), QStringLiteral("bolo"));
    // The search button refreshes every time, even with the text unchanged.
    frm->btnSearch->Click();
    EXPECT_EQ(frm->Refreshes, 5);
}

// Clicking a column header sets IndexFieldNames to "field:A". Clicking the same column again flips
// it to ":D". Sorting applies to the rows already fetched.
TEST_F(BaseListTest, TitleClicksSortTheFetchedRows)
{
    frm->show();
    auto* header = frm->dbGridMain->horizontalHeader();
    emit header->sectionClicked(1);
    EXPECT_EQ(frm->FQryMain->IndexFieldNames(), QStringLiteral("nombre:A"));
    // Ascending by nombre puts "7 cereales" first, because digits sort before letters.
    EXPECT_EQ(Names().first(), QStringLiteral("7 cereales"));
    emit header->sectionClicked(1);
    EXPECT_EQ(frm->FQryMain->IndexFieldNames(), QStringLiteral("nombre:D"));
    // Croissant comes first in descending order, ahead of bizcocho, so the names are compared
    // without regard to case.
    EXPECT_EQ(Names().first(), QStringLiteral("Croissant"));
    emit header->sectionClicked(0);
    EXPECT_EQ(frm->FQryMain->IndexFieldNames(), QStringLiteral("id:A"));
    // Once the query is closed, header clicks change nothing.
    frm->FQryMain->Close();
    emit header->sectionClicked(1);
    EXPECT_EQ(frm->FQryMain->IndexFieldNames(), QStringLiteral("id:A")) << "a closed query keeps its order";
}

// Returns the id column of the selected rows when two or more rows are selected. Otherwise it
// returns the current record's id. Values come back as strings.
TEST_F(BaseListTest, SelectedOrCurrentIds)
{
    // Before the form is shown there is no query, and the result is an empty list.
    EXPECT_TRUE(frm->GetSelectedOrCurrentIds(QStringLiteral("id")).isEmpty()) << "no query yet";
    frm->show();
    // RecNo counts from 1, so RecNo 2 is the row with id 2.
    frm->FQryMain->SetRecNo(2);
    EXPECT_EQ(frm->GetSelectedOrCurrentIds(QStringLiteral("id")), QStringList{QStringLiteral("2")}) << "none selected: current";
    EXPECT_TRUE(frm->GetSelectedOrCurrentIds(QStringLiteral("no_existe")).isEmpty());

    auto* selection = frm->dbGridMain->selectionModel();
    const auto select = [&](int row) {
        selection->select(frm->dbGridMain->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    selection->clearSelection();
    // A single selected row still counts as "none", and the current record (id 2) is returned
    // instead of row 3's id.
    select(3);
    EXPECT_EQ(frm->GetSelectedOrCurrentIds(QStringLiteral("id")), QStringList{QStringLiteral("2")}) << "one selected: current";
    // Rows 0, 3 and 4 are now selected, so the ids are 1, 4 and 5 in row order.
    select(4);
    select(0);
    EXPECT_EQ(frm->GetSelectedOrCurrentIds(QStringLiteral("id")),
              (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(frm->FQryMain->RecNo(), 2) << "the position stays";
    EXPECT_EQ(selection->selectedRows().size(), 3) << "and so does the selection";
    // Rows without an id are skipped.
    EXPECT_EQ(frm->GetSelectedOrCurrentIds(QStringLiteral("activo")), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));

    // A query that returns no rows leaves no current record, so the list is empty.
    frm->Sql = QStringLiteral("SELECT id FROM prueba_lista WHERE id > 99");
    frm->btnRefreshClick();
    EXPECT_TRUE(frm->GetSelectedOrCurrentIds(QStringLiteral("id")).isEmpty()) << "no rows";
}

// Double-click and the edit button reach the descendant's edit hook. Help shows an information
// message. Print hands the grid to whatever print-options opener is installed.
TEST_F(BaseListTest, ButtonsReachTheDescendantHelpAndPrint)
{
    frm->setWindowTitle(QStringLiteral("Lista de prueba"));
    frm->show();
    // The index passed does not matter here; any double-click on the grid opens the edit hook.
    emit frm->dbGridMain->doubleClicked(frm->dbGridMain->model()->index(0, 0));
    EXPECT_EQ(frm->Edits, 1);
    frm->btnEditar->Click();
    EXPECT_EQ(frm->Edits, 2);

    frm->btnHelp->Click();
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Information);
    EXPECT_TRUE(ui->Requests().last().Text.startsWith(QStringLiteral("Manual de ayuda para Lista de prueba.\r\n")));
    EXPECT_TRUE(ui->Requests().last().Text.contains(QStringLiteral("TfrmListaPrueba")));

    TPrintOptionsRequest seen;
    // SetPrintOptionsOpener returns the opener it replaces, so the capturing lambda can be swapped
    // out again right after the click.
    auto previousOpener = SetPrintOptionsOpener([&](const TPrintOptionsRequest& r) { seen = r; });
    frm->btnPrint->Click();
    // The previous opener is restored before the assertions, so no failing check can leave the
    // lambda installed.
    SetPrintOptionsOpener(previousOpener);
    EXPECT_EQ(seen.Grid, frm->dbGridMain);
    EXPECT_EQ(seen.Owner, frm.get());
    EXPECT_EQ(seen.ReportName, QStringLiteral("Lista de prueba"));

    // With the documents layer connected, the button opens the print options dialog.
    InstallFormsPrintOptions();
    // InstallFormsPrintOptions routes printing to the modal print options form. The scripted
    // answer, cancel, closes it without printing.
    ui->Expect(mrCancel);
    frm->btnPrint->Click();
    // The installed opener is removed again so later tests see the previous one.
    SetPrintOptionsOpener(previousOpener);
    ASSERT_EQ(ui->Requests().last().Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("frmPrintOptions"));
}

// 100000 rows (5 seeded plus 99995 generated) must be shown through the grid model. The form must
// not create a widget per row, and filtering must still work.
TEST_F(BaseListTest, AHundredThousandRowsAreShownThroughTheModel)
{
    // Generated names start with "Articulo", so the "B" filter still finds only the three seeded
    // names.
    Exec(QStringLiteral("INSERT INTO prueba_lista (id, nombre, estado, activo, fecha) "
                        "SELECT seq + 100, CONCAT('Articulo ', seq), 'ABIERTA', seq MOD 2, NOW() FROM seq_1_to_99995"));
    const int widgetsBefore = frm->findChildren<QWidget*>().size();
    frm->show();
    EXPECT_EQ(frm->dbGridMain->model()->rowCount(), 100000);
    EXPECT_EQ(frm->lblRecordCount->text(), QStringLiteral("Registros: 100000"));
    // Counted before show, so the allowance of 60 covers the alphabet bar and other built widgets,
    // but not one widget per row.
    EXPECT_LT(frm->findChildren<QWidget*>().size(), widgetsBefore + 60) << "no widget per row";
    Letter(QStringLiteral("B"))->click();
    EXPECT_EQ(frm->lblRecordCount->text(), QStringLiteral("Registros: 3"));
}

// Resizing, minimising, restoring and closing must not break the form. Showing it again after
// close counts as a new opening.
TEST_F(BaseListTest, SurvivesShowMinimiseRestoreResizeAndClose)
{
    frm->setWindowTitle(QStringLiteral("Lista"));
    frm->show();
    frm->resize(900, 600);
    frm->dbGridMain->selectRow(1);
    // Saves a screenshot of the laid-out form with a row selected, for visual inspection.
    frm->grab().save(QStringLiteral("/tmp/base_form_list.png"));
    frm->showMinimized();
    frm->showNormal();
    frm->resize(700, 500);
    // close() returns true when the form accepted the close.
    EXPECT_TRUE(frm->close());
    EXPECT_FALSE(frm->isVisible());
    frm->show();
    // The first opening refreshed once and the reopening once more, so the count is 2.
    EXPECT_EQ(frm->Refreshes, 2) << "a new opening refreshes again";
}

}  // namespace

#include "test_base_list.moc"
