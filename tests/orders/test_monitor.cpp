/*
 * Tests the live production monitor for one fixed day: AddDay seeds that day's orders and their
 * consumed batches, and Open sets the day before FormShow so the first load already reads it. The
 * tests check the four counters, the order of the rows by state, the workshop filter, that a
 * refresh costs one statement, the auto-refresh timer and its pause while an error is shown, and
 * editing by double-click in the shared editor window. The last tests cover the global pointer to
 * the monitor and the window's life through show, minimise, resize and close.
 */
#include "OrdersData.h"
#include "ScreenFixture.h"
#include "frm_MonitorFabricacion.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "uDbConnection.h"
#include "uOrdenesConsultas.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A fixed day, so results do not depend on today's date; AddDay puts five orders on it and one on
// the day before.
const QDate Dia(2026, 12, 13);

class MonitorTest : public ScreenTest<TfrmMonitorFabricacion> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Exec(QString::fromUtf8(OrdersBaseData));
    }

    TfrmMonitorFabricacion& Open()
    {
        frm = std::make_unique<TfrmMonitorFabricacion>(nullptr);
        // The date is set before FormShow so the first load already reads this day.
        frm->SetFecha(Dia);
        frm->FormShow();
        return *frm;
    }

    QStringList Counters() const
    {
        // The counters in the order total, pending, kneading, finished.
        return {frm->lblKpiTotalNum->text(), frm->lblKpiPendNum->text(), frm->lblKpiAmasandoNum->text(),
                frm->lblKpiFinNum->text()};
    }

    QList<int> Ids() const
    {
        QList<int> ids;
        TDbQuery& q = *frm->qryMonitor;
        for (int r = 0; r < q.RecordCount(); ++r) ids << q.ValueAt(r, q.FieldByName(QStringLiteral("id")).Index()).toInt();
        return ids;
    }

    qint64 StatementsExecuted()
    {
        // The status counter belongs to the session, so it counts only the statements executed on
        // dm's connection, including this one.
        TDbQuery q(dm->dbConn.get(), QStringLiteral("qryStatus"));
        q.Open(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_execute'"));
        // Field 1 of the SHOW row holds the value; field 0 holds the variable's name.
        return q.Fields(1).AsString().toLongLong();
    }

    void AddDay()
    {
        // By their times, orders 1 and 4 are pending, 3 is being kneaded, 2 is finished and 5 has
        // only an end time; order 6 falls on the day before and never appears. Order 3 gets two
        // consumed-batch rows and order 1 gets one.
        Exec(QStringLiteral(
            "INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, hora_inicio, hora_fin) VALUES "
            "(1, '2026-12-13', 1, 10, NULL, NULL), (2, '2026-12-13', 2, 10, '08:00', '09:00'), "
            "(3, '2026-12-13', 1, 11, '08:30', NULL), (4, '2026-12-13', 2, 10, NULL, NULL), "
            "(5, '2026-12-13', 1, 10, NULL, '11:00'), (6, '2026-12-12', 1, 10, '07:00', NULL);"
            "INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES "
            "(3, 1, 2, 'kg'), (3, 2, 1, 'kg'), (1, 3, 5, 'kg')"));
    }
};

TEST_F(MonitorTest, ADayWithoutOrdersShowsFourZeros)
{
    AddDay();
    Open();
    // The following day has no orders, so every counter is zero and the grid is empty.
    frm->SetFecha(Dia.addDays(1));
    frm->btnRefrescarClick();
    EXPECT_EQ(Counters(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(frm->dbgMonitor->model()->rowCount(), 0);
    EXPECT_EQ(frm->cbbObrador->Text(), QStringLiteral("TODOS LOS OBRADORES"));
    EXPECT_EQ(frm->cbbObrador->Count(), 4) << "every workshop, inactive ones too";
}

TEST_F(MonitorTest, StartedOrdersFirstThenWaitingThenFinished)
{
    AddDay();
    Open();
    EXPECT_EQ(Ids(), (QList<int>{3, 5, 4, 1, 2})) << "kneading, then waiting (an end time alone counts as waiting here), then finished";
    // The counters treat order 5 as finished: pending 1 and 4, kneading 3, finished 2 and 5, which
    // gives 5, 2, 1 and 2, even though 5 sorts among the waiting orders.
    EXPECT_EQ(Counters(), (QStringList{"5", "2", "1", "2"}));
    EXPECT_EQ(frm->qryMonitor->RecNo(), 5) << "the count walk leaves the last row current";
    TDbQuery& q = *frm->qryMonitor;
    q.First();
    // Order 3 is first and has two consumed-batch rows.
    EXPECT_EQ(q.FieldByName(QStringLiteral("consumos_count")).AsInteger(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("estado_nombre")).AsString(), QStringLiteral("EN AMASADO"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("receta_nombre")).AsString(), QStringLiteral("Pan Dulce"));

    // One workshop, then all again.
    frm->cbbObrador->UserSelect(frm->cbbObrador->findText(QStringLiteral("Obrador Sur")));
    // Only orders 4 and 2 belong to the second workshop.
    EXPECT_EQ(Ids(), (QList<int>{4, 2}));
    EXPECT_EQ(Counters(), (QStringList{"2", "1", "0", "1"}));
    frm->cbbObrador->UserSelect(0);
    EXPECT_EQ(Ids().size(), 5);

    // Grid titles as the floor reads them; the state column in its colours.
    const QAbstractItemModel* m = frm->dbgMonitor->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Nº OF", "Obrador", "Receta / Producto", "Masas", "Factor", "Estado Actual", "H. Inicio",
                                   "H. Fin", "Temp Masa", "Lotes Pesados"}));
    EXPECT_EQ(m->index(0, 5).data().toString(), QStringLiteral("EN AMASADO"));
    EXPECT_EQ(m->index(0, 6).data().toString(), QStringLiteral("08:30")) << "times as hh:mm";
    // ColoresEstadoOrden is shared; the list screen's state cells show the same background
    // colours.
    EXPECT_EQ(ColoresEstadoOrden(QStringLiteral("EN AMASADO")).Fondo, QColor(214, 243, 255));
    EXPECT_EQ(ColoresEstadoOrden(QStringLiteral("FINALIZADA")).Texto, QColor(0, 68, 0));
    EXPECT_EQ(ColoresEstadoOrden(QStringLiteral("PENDIENTE")).Fondo, QColor(224, 224, 224));
}

TEST_F(MonitorTest, OneStatementPerRefresh)
{
    AddDay();
    Open();
    // Two readings with nothing between them measure what a reading itself adds, and subtracting
    // that leaves the refresh. If each reading costs k statements, then c - b = k + refresh and b
    // - a = k, so the difference is the refresh's own count.
    const qint64 a = StatementsExecuted();
    const qint64 b = StatementsExecuted();
    frm->RefrescarMonitor();
    const qint64 c = StatementsExecuted();
    EXPECT_EQ((c - b) - (b - a), 1);
}

TEST_F(MonitorTest, TheBoxStartsAndStopsTheTimer)
{
    Open();
    // 10000 ms, that is, ten seconds.
    EXPECT_EQ(frm->tmrAutoRefresh->interval(), 10000);
    EXPECT_TRUE(frm->chkAutoRefresh->isChecked());
    EXPECT_TRUE(frm->tmrAutoRefresh->isActive()) << "on at start";
    frm->chkAutoRefresh->click();
    EXPECT_FALSE(frm->tmrAutoRefresh->isActive());
    // Calling the tick handler directly stands for a tick that was already queued when the box was
    // cleared.
    frm->tmrAutoRefreshTimer();
    EXPECT_FALSE(frm->tmrAutoRefresh->isActive()) << "a tick already queued does not restart it";
    frm->chkAutoRefresh->click();
    EXPECT_TRUE(frm->tmrAutoRefresh->isActive());
    EXPECT_EQ(frm->tmrAutoRefresh->interval(), 10000);
}

TEST_F(MonitorTest, TheTimerRefreshesAndPausesWhileAnErrorIsShown)
{
    Open();
    // AddDay runs after Open, so the first load saw no orders and a total of 5 can only come from
    // the tick.
    AddDay();
    frm->tmrAutoRefreshTimer();
    EXPECT_EQ(Counters().first(), QStringLiteral("5")) << "a tick refreshes";

    // An error box: the timer waits for it to be closed.
    struct Watching : TScriptedUserInteraction {
        // Records, each time a message is shown, whether the timer was running.
        QTimer* Timer = nullptr;
        QList<bool> ActiveWhileShown;
        int Message(TMessageKind kind, const QString& caption, const QString& text, TButtons buttons) override
        {
            ActiveWhileShown << Timer->isActive();
            return TScriptedUserInteraction::Message(kind, caption, text, buttons);
        }
    };
    auto* watching = new Watching;
    watching->Timer = frm->tmrAutoRefresh;
    watching->AutoAcknowledgeMessages = true;
    // SetUserInteraction hands back the previous interaction, which is restored at the end
    // together with the connection.
    auto scripted = SetUserInteraction(std::unique_ptr<TUserInteraction>(watching));
    // Closing the connection makes the next refresh fail and show an error.
    dm->dbConn->Close();
    frm->tmrAutoRefreshTimer();
    EXPECT_EQ(watching->ActiveWhileShown, (QList<bool>{false}));
    ASSERT_EQ(watching->Requests().size(), 1);
    EXPECT_EQ(watching->Requests().first().MessageKind, TMessageKind::Error);
    EXPECT_TRUE(frm->tmrAutoRefresh->isActive()) << "resumed afterwards, a full interval away";
    EXPECT_EQ(frm->tmrAutoRefresh->interval(), 10000);
    SetUserInteraction(std::move(scripted));
    dm->dbConn->Open();
}

TEST_F(MonitorTest, DoubleClickEditsInOneEditorAndRefreshesOnlyAfterASave)
{
    AddDay();
    Open();
    ui->Expect(mrCancel);
    frm->dbgMonitorDblClick();   // the current row: the last one, order 2
    ASSERT_NE(frmOrdenesFabricacionEditor, nullptr);
    TfrmOrdenesFabricacionEditor* editor = frmOrdenesFabricacionEditor;
    EXPECT_EQ(editor->FElaboracionId, QStringLiteral("2"));
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests().first().Kind, TRequestKind::ShowModal);

    // Closed without saving: no refresh.
    Exec(QStringLiteral("INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta) VALUES (7, '2026-12-13', 1, 10)"));
    // The insert would raise the total to 6; it stays at 5 because the cancelled editor triggered
    // no refresh.
    EXPECT_EQ(Counters().first(), QStringLiteral("5"));

    // Saved: the monitor refreshes.
    ui->AutoAcknowledgeMessages = true;
    // First moves to order 3, which the second double-click then edits.
    frm->qryMonitor->First();
    ui->OnShowModal = [](QWidget* w) {
        auto* e = qobject_cast<TfrmOrdenesFabricacionEditor*>(w);
        ASSERT_NE(e, nullptr);
        e->DoShow();
        e->edtObservaciones->setText(QStringLiteral("Revisado"));
        e->btnGuardarClick();
    };
    ui->Expect(mrOk);
    frm->dbgMonitorDblClick();
    ui->OnShowModal = nullptr;
    EXPECT_EQ(frmOrdenesFabricacionEditor, editor) << "one editor, reused";
    EXPECT_EQ(editor->FElaboracionId, QStringLiteral("3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT observaciones FROM ob_elaboraciones WHERE id = 3")).toString(), QStringLiteral("Revisado"));
    EXPECT_EQ(Counters().first(), QStringLiteral("6")) << "refreshed";
    // Deleting the editor clears the global, as the next check requires.
    delete frmOrdenesFabricacionEditor;
    EXPECT_EQ(frmOrdenesFabricacionEditor, nullptr);
}

TEST_F(MonitorTest, TheGlobalReferenceGoesWithTheWindow)
{
    Open();
    // Destroying the window must reset the global that points to it.
    frmMonitorFabricacion = frm.get();
    frm.reset();
    EXPECT_EQ(frmMonitorFabricacion, nullptr);
}

TEST_F(MonitorTest, WindowSurvivesShowMinimiseRestoreResizeClose)
{
    AddDay();
    frm = std::make_unique<TfrmMonitorFabricacion>(nullptr);
    frm->SetFecha(Dia);
    frm->show();
    QApplication::processEvents();
    EXPECT_EQ(frm->lblKpiTotalNum->text(), QStringLiteral("5")) << "showing refreshes";
    // The window's initial size.
    EXPECT_EQ(frm->size(), QSize(1000, 650));
    frm->grab().save(QStringLiteral("/tmp/monitor_fabricacion.png"));
    frm->showMinimized();
    QApplication::processEvents();
    frm->showNormal();
    QApplication::processEvents();
    frm->resize(700, 400);
    QApplication::processEvents();
    // close() returns true and hides the window, while the object and its query remain.
    EXPECT_TRUE(frm->close());
    EXPECT_FALSE(frm->isVisible());
    EXPECT_NE(frm->qryMonitor, nullptr) << "closing hides the monitor, it lives on";
}

}  // namespace
