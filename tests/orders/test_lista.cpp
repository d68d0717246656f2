/*
 * Drives the production-order list screen against a seeded database and checks what a user would
 * see: the rows of its main query, the preview tree, the grid titles and colours, and the requests
 * recorded by the scripted user interaction. Each test opens the form through the ScreenTest
 * fixture, whose SetUp loads the shared base data and then this file's batches, stock, orders and
 * shares. The background-search and failure tests open a second connection that locks or renames a
 * table, so the server holds or fails the form's statement while EsperarA pumps events. Deleting,
 * editing, labels, the monitor and the planning screen are reached through the list's own buttons.
 */
#include "OrdersData.h"
#include "ReportSupport.h"
#include "ScreenFixture.h"
#include "TempDir.h"
#include "uDbConnection.h"
#include "frm_PrintOptions.h"
#include "frm_MonitorFabricacion.h"
#include "frm_OrdenesFabricacion.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "frm_PlanificacionMasasProduccion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QItemSelectionModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

// PrintTo sits in the Qt namespace so gtest finds it by argument-dependent lookup and prints a
// QStringList as its entries joined by " | " when a comparison of Preview or of the grid titles
// fails.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QStringLiteral(" | ")).toStdString(); }
QT_END_NAMESPACE

namespace {

// Batch 1 has a pending and a produced stock row, and batches 2 and 3 have one pending row each;
// order 200 shares to batches 1 and 2, and order 201 to batch 3. By their times, orders 123, 124
// and 200 are pending, 201 is being kneaded and 202 is finished, and 201 and 202 belong to the
// second workshop.
const char* const Ordenes = R"SQL(
INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (1, 51234, 'C01A0001', 101), (2, 777, 'D01A0002', 102), (3, 778, 'D01A0003', 101);
INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES
  (1, 101, 1, 'PENDIENTE', 60), (1, 101, 1, 'PRODUCIDO', 5), (1, 102, 2, 'PENDIENTE', 40), (1, 101, 3, 'PENDIENTE', 7);
INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, numero_masas, hora_inicio, hora_fin) VALUES
  (123, '2026-12-01', 1, 12, 1, NULL, NULL), (124, '2026-11-30', 1, 12, 1, NULL, NULL), (200, '2026-12-02', 1, 10, 2, NULL, NULL),
  (201, '2026-12-03', 2, 11, 1, '07:00', NULL), (202, '2026-12-04', 2, 10, 1, '07:00', '09:00');
INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES
  (200, 'Clásico', 60, 60, 1), (200, 'Chocolate', 40, 40, 2), (201, 'Otro', 100, 7, 3);
)SQL";

class ListaTest : public ScreenTest<TfrmOrdenesFabricacion> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The base data goes in first because the rows in Ordenes name the workshops, recipes and
        // articles that it supplies.
        Exec(QString::fromUtf8(OrdersBaseData));
        Exec(QString::fromUtf8(Ordenes));
    }

    void TearDown() override
    {
        // The monitor and editor windows live in globals that the screen's buttons fill, so they
        // are freed here, before the fixture's own teardown; deleting a null pointer does nothing
        // when a test opened neither.
        delete frmMonitorFabricacion;
        delete frmOrdenesFabricacionEditor;
        ScreenTest::TearDown();
    }

    TfrmOrdenesFabricacion& Open()
    {
        // FormShow loads the list and the preview without showing the window; the test that needs
        // a visible window calls show() instead.
        frm = std::make_unique<TfrmOrdenesFabricacion>(nullptr);
        frm->FormShow();
        return *frm;
    }

    QList<int> Ids() const
    {
        QList<int> ids;
        TDbQuery& q = *frm->FQryMain;
        // Rows are read by index through ValueAt, so the result follows the query's own order,
        // newest first, which is how the tests compare it.
        for (int r = 0; r < q.RecordCount(); ++r) ids << q.ValueAt(r, q.FieldByName(QStringLiteral("id")).Index()).toInt();
        return ids;
    }

    QStringList Preview() const
    {
        QStringList texts;
        // The iterator walks the tree depth first and keeps only column 0, so the result shows the
        // order of the lines but not their nesting.
        for (QTreeWidgetItemIterator it(frm->tvListPreview); *it; ++it) texts << (*it)->text(0);
        return texts;
    }

    void Search(const QString& text)
    {
        frm->edtSearch->setText(text);
        // The button runs the search at once, unlike SearchTimerTimer, which the background-search
        // tests call to start it in the background.
        frm->btnSearchClick();
    }

    // The argument is a table name, optionally followed by a WHERE clause, as in
    // Count("ob_elaboraciones WHERE id = 200").
    int Count(const QString& sql) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql).toInt(); }
};

TEST_F(ListaTest, ShowsOrdersNewestFirstWithThePreviewOfTheFirst)
{
    Open();
    // Newest date first: 202 has the latest date and 124 the earliest, so 123 comes before 124
    // because of its date, although its id is lower.
    EXPECT_EQ(Ids(), (QList<int>{202, 201, 200, 123, 124}));
    EXPECT_EQ(frm->lblSearch->text(), QStringLiteral("Buscar Orden:"));
    EXPECT_FALSE(frm->pnlSearch->isHidden());
    EXPECT_EQ(frm->FDateFilterField, QStringLiteral("fecha"));
    EXPECT_EQ(frm->cbFiltroObrador->Text(), QStringLiteral("[Todos los Obradores]"));
    EXPECT_EQ(frm->cbFiltroObrador->Count(), 3) << "the active workshops";
    EXPECT_EQ(frm->cbFiltroObrador->itemText(1), QStringLiteral("Obrador Norte"));
    const QAbstractItemModel* m = frm->dbGridMain->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Nº Orden", "Fecha", "Obrador", "Receta / Producto", "Masas", "Factor", "Estado", "H. Inicio",
                                   "H. Fin", "Temp. Masa", "Duración (min)"}));
    // Column 6 is the state; order 202 has both a start and an end time, so it is finished.
    EXPECT_EQ(m->index(0, 6).data().toString(), QStringLiteral("FINALIZADA"));
    EXPECT_EQ(m->index(0, 7).data().toString() + ' ' + m->index(0, 8).data().toString(), QStringLiteral("07:00 09:00"))
        << "times as hh:mm";
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("04/12/2026"));
    // Order 202 has no shares, so its preview lists the active articles of its recipe with their
    // units per masa.
    EXPECT_EQ(Preview(), (QStringList{"📁 Orden #202: Panettone Clásico [1 Masas]", "🏷️ Art: 101 - Clásico 1 kg (189 uds/masa)",
                                      "🏷️ Art: 102 - Chocolate 1 kg (100 uds/masa)", "🏷️ Art: 103 - Frutas 1 kg (50 uds/masa)"}));

    // Moving to another order shows its shares.
    frm->FQryMain->Locate(QStringLiteral("id"), 200);
    // Locate changes the current record, and the preview is rebuilt for the new row.
    EXPECT_EQ(Preview().first(), QStringLiteral("📁 Orden #200: Panettone Clásico [2 Masas]"));
    // For order 200 that is the root, then two share lines for batch 1 (one per stock row, pending
    // and produced), each followed by its article, then one share line with its article for batch
    // 2: 1 + 4 + 2 = 7.
    EXPECT_EQ(Preview().size(), 7) << "a batch with two stock rows gives two share lines, each with its article";
}

TEST_F(ListaTest, WorkshopFilterAndSearch)
{
    Open();
    // Choosing the workshop by its text reloads the list with only that workshop's orders, 202 and
    // 201.
    frm->cbFiltroObrador->UserSelect(frm->cbFiltroObrador->findText(QStringLiteral("Obrador Sur")));
    EXPECT_EQ(Ids(), (QList<int>{202, 201}));
    frm->cbFiltroObrador->UserSelect(0);
    EXPECT_EQ(Ids().size(), 5) << "the first entry removes the condition";

    Search(QStringLiteral("123"));
    EXPECT_EQ(Ids(), (QList<int>{202, 201, 200, 123}))
        << "the order 123, a batch number holding 123 and recipes with article 1234 (inactive in them)";
    // Only order 200 has a share on batch 2, whose number is 777.
    Search(QStringLiteral("777"));
    EXPECT_EQ(Ids(), (QList<int>{200})) << "a batch number";
    // The lower-case text still matches batch 3's code, so the comparison ignores case; batch 3 is
    // used by order 201's share.
    Search(QStringLiteral("d01a0003"));
    EXPECT_EQ(Ids(), (QList<int>{201})) << "a batch code";
    // The state is computed from the times and searched as text; 201 is the only order that has a
    // start time and no end time.
    Search(QStringLiteral("EN AMASADO"));
    EXPECT_EQ(Ids(), (QList<int>{201}));
    Search(QStringLiteral("sin resultados"));
    EXPECT_TRUE(Ids().isEmpty());
    EXPECT_TRUE(Preview().isEmpty()) << "nothing to preview";
}

// Runs events until `done` holds or ten seconds pass.
bool EsperarA(const std::function<bool()>& done)
{
    // Polling keeps the event loop turning, so the queued result of a background search can arrive
    // between checks, and the 5 ms sleep keeps the loop from spinning at full speed. Returning
    // false instead of asserting lets a caller undo a change to the database before it fails the
    // test.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

TEST_F(ListaTest, TypingAgainAbandonsTheRunningSearchAndShowsTheLastTextsRows)
{
    Open();
    // Every order the grid showed from here on.
    QSet<int> shown;
    // Each model reset adds the ids it shows, so a result that is replaced a moment later would
    // still remain in the set.
    QObject::connect(frm->dbGridMain->model(), &QAbstractItemModel::modelReset, [&] {
        for (int id : Ids()) shown << id;
    });

    // Another session holds the orders table, so a search waits at the server for as long as
    // the test wants: the real statement, made slow.
    TDbConnection holder(QStringLiteral("holder"));
    // The second connection copies the settings but has its own session, so its table lock makes
    // the form's statements wait at the server.
    holder.CopySettingsFrom(*dm->dbConn);
    holder.Open();
    holder.ExecSQL(QStringLiteral("LOCK TABLES ob_elaboraciones WRITE"));
    // Counts the statements that the server lists as waiting for a table and whose text contains
    // the fragment; each check expects an exact count, so a second waiting statement fails it.
    const auto waiting = [&](const char* fragment) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE 'Waiting for table%' "
                                     "AND INFO LIKE '%%1%'").arg(QLatin1String(fragment))).toInt();
    };

    // A text with letters: its statement compares no numbers.
    frm->edtSearch->setText(QStringLiteral("EN AMASADO"));
    // SearchTimerTimer starts the search in the background, so it returns while the statement is
    // still blocked, and BuscandoEnSegundoPlano reports this.
    frm->SearchTimerTimer();
    EXPECT_TRUE(frm->BuscandoEnSegundoPlano());
    ASSERT_TRUE(EsperarA([&] { return waiting("busq_rec") == 1; })) << "the first search waits at the server";

    // Typing digits: the running statement is stopped at once, not left to finish first.
    frm->edtSearch->setText(QStringLiteral("777"));
    frm->SearchTimerTimer();
    ASSERT_TRUE(EsperarA([&] { return waiting("busq_rec") == 1 && waiting("CAST(e2.id") == 1; }))
        << "only the newest search waits; the first one was stopped while the table was still held";
    EXPECT_TRUE(shown.isEmpty()) << "nothing arrived yet";

    // Releasing the lock lets the remaining statement finish; only after that can rows reach the
    // grid.
    holder.ExecSQL(QStringLiteral("UNLOCK TABLES"));
    ASSERT_TRUE(EsperarA([&] { return !frm->BuscandoEnSegundoPlano(); }));
    // 777 is batch 2's number, and only order 200's share uses batch 2.
    EXPECT_EQ(Ids(), (QList<int>{200})) << "the last text's rows";
    EXPECT_EQ(shown, (QSet<int>{200})) << "the abandoned search's order (201) never reaches the grid";
    EXPECT_EQ(Preview().first(), QStringLiteral("📁 Orden #200: Panettone Clásico [2 Masas]"));
    EXPECT_TRUE(ui->Requests().isEmpty()) << "a stopped statement is no error for the user";

    // A search typed and then overtaken by a refresh of the list never arrives either.
    holder.ExecSQL(QStringLiteral("LOCK TABLES ob_elaboraciones WRITE"));
    frm->edtSearch->setText(QStringLiteral("d01a0003"));
    frm->SearchTimerTimer();
    ASSERT_TRUE(EsperarA([&] { return waiting("busq_rec") == 1; }));
    // The lock is released while the d01a0003 search is still pending, so its result could arrive
    // at any later event.
    holder.ExecSQL(QStringLiteral("UNLOCK TABLES"));
    frm->edtSearch->setText(QStringLiteral("777"));
    // The button runs the 777 search at once, so the pending background result is now stale.
    frm->btnSearchClick();
    EXPECT_FALSE(frm->BuscandoEnSegundoPlano());
    // Twenty rounds of events give a late result of the abandoned search the chance to arrive; the
    // grid must still show 200, and not 201, which d01a0003 would find.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Ids(), (QList<int>{200}));
    EXPECT_TRUE(ui->Requests().isEmpty());
}

TEST_F(ListaTest, ATypedSearchThatFailsShowsTheErrorDialogAndKeepsTheList)
{
    Open();
    const QList<int> before = Ids();
    TDbConnection holder(QStringLiteral("holder"));
    holder.CopySettingsFrom(*dm->dbConn);
    holder.Open();
    // The search's statement fails at the server: a table it reads is gone for a moment.
    holder.ExecSQL(QStringLiteral("RENAME TABLE ob_elaboraciones_reparto TO ob_elaboraciones_reparto_fuera"));
    // Renaming the shares table makes every statement that reads it fail at the server; mrOk is
    // the scripted answer for the error dialog that follows.
    ui->Expect(mrOk);
    frm->edtSearch->setText(QStringLiteral("Clásico"));
    frm->SearchTimerTimer();
    const bool done = EsperarA([&] { return !frm->BuscandoEnSegundoPlano(); });
    // The table is renamed back before any ASSERT can end the test, so a timeout does not leave it
    // renamed.
    holder.ExecSQL(QStringLiteral("RENAME TABLE ob_elaboraciones_reparto_fuera TO ob_elaboraciones_reparto"));
    ASSERT_TRUE(done);
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("frmDbErrorDialog"));
    EXPECT_EQ(Ids(), before) << "the list stays as it was";
}

TEST_F(ListaTest, FinishedOrderIsRefusedBeforeAnyQuestion)
{
    Open();
    // The first row is order 202, which is finished.
    ASSERT_EQ(frm->FQryMain->FieldByName(QStringLiteral("id")).AsInteger(), 202);
    ui->AutoAcknowledgeMessages = true;
    // Messages are acknowledged automatically, so a single recorded request shows that the refusal
    // came without a confirmation question before it.
    frm->btnDeleteClick();
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests().first().Text, QStringLiteral("No se puede eliminar una orden de fabricación que ya ha sido finalizada."));
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 5);
}

TEST_F(ListaTest, AnOrderFinishedOnTheFloorAfterTheListLoadedIsRefused)
{
    Open();
    frm->FQryMain->Locate(QStringLiteral("id"), 200);
    // The database now says finished, while the loaded row for 200 still has no times, so only a
    // check made at delete time can catch it.
    Exec(QStringLiteral("UPDATE ob_elaboraciones SET hora_inicio = '06:00', hora_fin = '07:45' WHERE id = 200"));
    // Two scripted answers: Yes to the confirmation, and Ok to the refusal that follows it.
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    frm->btnDeleteClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("No se puede eliminar una orden de fabricación que ya ha sido finalizada."));
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 5);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE elaboracion_id = 200")), 2);
    // Located again because the list reloaded after the refusal, and the current row may have
    // moved.
    frm->FQryMain->Locate(QStringLiteral("id"), 200);
    EXPECT_FALSE(frm->FQryMain->FieldByName(QStringLiteral("hora_fin")).IsNull()) << "the list caught up with the floor";
}

TEST_F(ListaTest, DeletingAnOrderTakesItsSharesAndPendingStockOutOfTheDeficit)
{
    Open();
    frm->FQryMain->Locate(QStringLiteral("id"), 200);
    // Answering No to the confirmation must leave everything as it was.
    ui->Expect(mrNo);
    frm->btnDeleteClick();
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 5) << "No keeps it";
    ui->Expect(mrYes);
    frm->btnDeleteClick();
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("¿Está seguro de que desea anular esta orden de fabricación?"));
    EXPECT_EQ(Ids(), (QList<int>{202, 201, 123, 124})) << "refreshed";
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE elaboracion_id = 200")), 0);
    EXPECT_EQ(Count(QStringLiteral("ge_lotes")), 3) << "batches stay";
    // The pending stock of order 200's batches 1 and 2 is deleted; batch 1's produced row and
    // batch 3's pending row, which order 201 booked, remain.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(id_lote, estado_fabricacion) ORDER BY id) FROM ge_stock_envasado"))
                  .toString(),
              QStringLiteral("1PRODUCIDO,3PENDIENTE"));

    // The deficit calculation counts only the stock that is left.
    TfrmPlanificacionMasasProduccion plan(nullptr);
    // The planning screen reads the stock on its own; with the deficit box cleared, articles are
    // listed whether or not they have a deficit.
    plan.FormShow();
    plan.chkSoloConDeficit->setChecked(false);
    plan.pcModo->setCurrentWidget(plan.tsCalculoPedidos);
    QMap<int, double> stock;
    for (int r = 0; r < plan.mtArticulos.RecordCount(); ++r)
        stock[plan.mtArticulos.ValueAt(r, plan.mtArticulos.FieldByName(QStringLiteral("articulo_id")).Index()).toInt()] =
            plan.mtArticulos.ValueAt(r, plan.mtArticulos.FieldByName(QStringLiteral("stock_disponible")).Index()).toDouble();
    // mtArticulos is read again with the recipe current; the second pass overwrites the same ids,
    // and an article found in neither pass reads as -1 below.
    plan.mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Panettone Clásico"));
    for (int r = 0; r < plan.mtArticulos.RecordCount(); ++r)
        stock[plan.mtArticulos.ValueAt(r, plan.mtArticulos.FieldByName(QStringLiteral("articulo_id")).Index()).toInt()] =
            plan.mtArticulos.ValueAt(r, plan.mtArticulos.FieldByName(QStringLiteral("stock_disponible")).Index()).toDouble();
    EXPECT_EQ(stock.value(101, -1), 12) << "5 produced + 7 of another order";
    EXPECT_EQ(stock.value(102, -1), 0);
}

TEST_F(ListaTest, AFailedDeleteIsShownAndTheListStaysAsItWas)
{
    Open();
    frm->FQryMain->Locate(QStringLiteral("id"), 200);
    ui->Expect(mrYes);
    ui->AutoAcknowledgeMessages = true;
    // The stock table is gone: the delete fails after the shares went, and rolls back whole.
    Exec(QStringLiteral("DROP TABLE ge_stock_envasado"));
    frm->btnDeleteClick();
    // Two requests: Yes to the confirmation, then the error message, acknowledged automatically.
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_TRUE(ui->Requests().last().Text.startsWith(QStringLiteral("Error al eliminar la orden de fabricación: ")));
    EXPECT_EQ(Ids().size(), 5) << "not refreshed";
    EXPECT_EQ(frm->FQryMain->FieldByName(QStringLiteral("id")).AsInteger(), 200);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE elaboracion_id = 200")), 2);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones WHERE id = 200")), 1);
}

TEST_F(ListaTest, NewAndEditGoThroughTheEditorAndRefreshOnlyWhenSaved)
{
    Open();
    ui->AutoAcknowledgeMessages = true;
    // New: the editor saves an order.
    ui->OnShowModal = [](QWidget* w) {
        // The callback runs when the editor is shown modally; an empty FElaboracionId marks a new
        // order. DoShow loads the editor, and clicking save stores an order, so the list must grow
        // to six rows.
        auto* editor = qobject_cast<TfrmOrdenesFabricacionEditor*>(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->FElaboracionId.isEmpty());
        editor->DoShow();
        editor->btnGuardar->Click();
    };
    // The modal result that the scripted interaction hands back for the editor.
    ui->Expect(mrOk);
    frm->btnNewClick();
    EXPECT_EQ(Ids().size(), 6) << "refreshed after a save";

    // Edit: the current order; a cancelled editor leaves the list as it is.
    ui->OnShowModal = [](QWidget* w) {
        auto* editor = qobject_cast<TfrmOrdenesFabricacionEditor*>(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->FElaboracionId.isEmpty());
    };
    // The row is inserted behind the list's back, so a refresh would show seven rows; six proves
    // that the cancelled editor caused no refresh.
    Exec(QStringLiteral("INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta) VALUES (300, '2020-01-01', 1, 10)"));
    ui->Expect(mrCancel);
    frm->btnEditarArticulosDesdeListaClick();
    EXPECT_EQ(Ids().size(), 6) << "not refreshed";
    ui->OnShowModal = nullptr;
}

TEST_F(ListaTest, TheMonitorButtonShowsOneWindow)
{
    Open();
    frm->btnMonitorLiveClick();
    // btnMonitorLiveClick stores the monitor in the global that TearDown deletes.
    TfrmMonitorFabricacion* first = frmMonitorFabricacion;
    ASSERT_NE(first, nullptr);
    first->close();
    // A second click after close must show the same window again rather than build another one;
    // the count of top-level widgets checks that there is only one.
    frm->btnMonitorLiveClick();
    EXPECT_EQ(frmMonitorFabricacion, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
}

TEST_F(ListaTest, ThePlanningScreenOpensTheListModallyAsItsOwner)
{
    // AbrirOrdenesFabricacion is a static hook that the planning screen calls; it is set here and
    // cleared at the end so later tests find it unset.
    TfrmPlanificacionMasasProduccion::AbrirOrdenesFabricacion = MostrarOrdenesFabricacion;
    TfrmPlanificacionMasasProduccion plan(nullptr);
    QWidget* shown = nullptr;
    ui->OnShowModal = [&](QWidget* w) {
        shown = w;
        // The list is created with the planning screen as its parent and shown modally.
        EXPECT_EQ(w->parentWidget(), &plan);
        EXPECT_NE(qobject_cast<TfrmOrdenesFabricacion*>(w), nullptr);
    };
    ui->Expect(mrCancel);
    plan.btnVerOrdenesFabricacion->click();
    EXPECT_NE(shown, nullptr);
    // No child list remains once the modal call returns, so the window is destroyed on close, not
    // just hidden.
    EXPECT_TRUE(plan.findChildren<TfrmOrdenesFabricacion*>().isEmpty()) << "destroyed when closed";
    TfrmPlanificacionMasasProduccion::AbrirOrdenesFabricacion = nullptr;
    ui->OnShowModal = nullptr;
}

TEST_F(ListaTest, WindowSurvivesShowMinimiseRestoreResizeClose)
{
    // show() is used instead of FormShow, so the show event itself must load the list.
    frm = std::make_unique<TfrmOrdenesFabricacion>(nullptr);
    frm->resize(1280, 700);
    frm->show();
    QApplication::processEvents();
    EXPECT_EQ(Ids().size(), 5) << "showing refreshes";
    // A screenshot for a person to look at; nothing in the test reads it back.
    frm->grab().save(QStringLiteral("/tmp/lista_ordenes.png"));
    // The state cells in their colours: order 201 is being kneaded, order 200 waits.
    frm->resize(2400, 700);
    // The wider window keeps the state column on screen for the viewport grab.
    QApplication::processEvents();
    const QImage grid = frm->dbGridMain->viewport()->grab().toImage();
    const auto background = [&](int row) {
        const QRect cell = frm->dbGridMain->visualRect(frm->dbGridMain->model()->index(row, 6));
        // The pixel is taken 3 points inside the cell's top-left corner, away from the grid lines
        // and the text.
        return QColor(grid.pixel(cell.left() + 3, cell.top() + 3));
    };
    // In the newest-first order, row 1 is order 201 and row 2 is order 200; the colours are the
    // ones ColoresEstadoOrden gives for EN AMASADO and PENDIENTE.
    EXPECT_EQ(background(1), QColor(214, 243, 255));
    EXPECT_EQ(background(2), QColor(224, 224, 224));
    frm->showMinimized();
    QApplication::processEvents();
    frm->showNormal();
    QApplication::processEvents();
    frm->resize(900, 500);
    QApplication::processEvents();
    frm->close();
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(ListaTest, TheLabelsButtonPrintsTheStockOfTheSelectedOrders)
{
    Open();
    const QList<int> ids = Ids();
    for (int id : {201, 200})
        frm->dbGridMain->selectionModel()->select(frm->dbGridMain->model()->index(ids.indexOf(id), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TempDir dir;
    const QString pdf = dir.Path(QStringLiteral("etiquetas.pdf"));
    ui->Expect(mrOk);                          // the articles have no shelf life
    ui->Expect(mrOk, QStringLiteral("1"));     // one label per stock row
    ui->Expect(mrOk, pdf);
    ui->Expect(mrOk);
    ui->Expect(mrOk);
    ui->OnShowModal = [](QWidget* window) {
        // The print options window takes the PDF route, which writes the file whose path was
        // scripted above.
        if (auto* opciones = qobject_cast<TfrmPrintOptions*>(window)) opciones->btnPDFClick();
    };
    frm->btnEtiquetasClick();
    ui->OnShowModal = {};
    // Order 200's two batches (a pending and a produced row on the first) and order 201's.
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (const QString& lote : {QStringLiteral("C01A0001"), QStringLiteral("D01A0002"), QStringLiteral("D01A0003")})
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Lote: ") + lote)) << pages[0].toStdString();
    // Four labels: batch 1 has two stock rows, and batches 2 and 3 have one each.
    EXPECT_EQ(pages[0].count(QStringLiteral("Lote: ")), 4);
}

}  // namespace
