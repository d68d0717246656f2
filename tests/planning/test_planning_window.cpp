// The planning screen in a real window, as a planner uses it: shown, minimised, restored,
// resized, switched between its tabs and closed.

#include "ScreenFixture.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Counts how often the tree asks for the size of a row: each ask shapes the row's text.
class TCountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The tree calls sizeHint whenever it needs a row's size, so the count shows whether any row
    // was measured. The hidden-tree test expects it to stay at zero until the form is shown.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // sizeHint is const, so Count is mutable to be raised from here.
        ++Count;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int Count = 0;
};

// Counts the show events a widget receives.
class TShowCounter : public QObject {
public:
    // Returning false lets every event, Show included, still reach the watched widget, so the
    // counter never changes how the window behaves.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) ++Shows;
        return false;
    }
    int Shows = 0;
};

// Each test owns its form through frm; the helpers below read and drive the form's widgets
// directly.
class PlanningWindowTest : public ScreenTest<TfrmPlanificacionMasasProduccion> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Every test starts from the data in db/demo.sql. The recipe ids passed to Plan must exist
        // in it, since Plan asserts that findData found them.
        Exec(ReadSourceFile(QStringLiteral("db/demo.sql")));
    }

    void TearDown() override
    {
        // frm stays null in tests that never build the form themselves, such as the one opened
        // through MostrarPlan.
        if (frm) frm->hide();
        ScreenTest::TearDown();
    }

    TfrmPlanificacionMasasProduccion& Show()
    {
        // Each call builds a fresh form and replaces any earlier one. processEvents lets the show
        // event and the layout run before the caller inspects widgets.
        frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
        frm->show();
        QApplication::processEvents();
        return *frm;
    }

    void Plan(int recetaId, const QString& masas)
    {
        // The count is typed before the recipe is chosen. With "2" typed and recipe 5 selected,
        // the Esc test finds two masses in the plan.
        frm->edtCantidadMasas->setText(masas);
        const int index = frm->cbbRecetaPlan->findData(recetaId);
        // An ASSERT in a void helper only returns from the helper; the calling test goes on after
        // a failure here.
        ASSERT_GE(index, 0);
        frm->cbbRecetaPlan->UserSelect(index);
    }

    QTreeWidgetItem* NodeStartingWith(const QString& prefix) const
    {
        // The iterator walks every item, top-level and nested, depth first. The first label in
        // column 0 with the prefix wins, and the result is null when none has it.
        for (QTreeWidgetItemIterator it(frm->tvProduccion); *it; ++it)
            if ((*it)->text(0).startsWith(prefix)) return *it;
        return nullptr;
    }

    // Every footer button on show lies inside the window.
    void ExpectFooterInside() const
    {
        // rect() is in the form's own coordinates, so each button's rectangle is mapped into the
        // form before the containment check.
        const QRect window = frm->rect();
        for (QPushButton* b : frm->pnlFooter->findChildren<QPushButton*>()) {
            // Hidden buttons are skipped, since their geometry need not be laid out.
            if (!b->isVisible()) continue;
            const QRect r(b->mapTo(frm.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(window.contains(r)) << b->objectName().toStdString() << " at " << r.x() << "," << r.y() << " "
                                            << r.width() << "x" << r.height() << " outside " << window.width() << "x"
                                            << window.height();
        }
    }

    // What the planner has built so far, one line each, to compare before and after.
    std::string Snapshot() const
    {
        // The lines are the recipe text, the chosen batch date, the plan's date and the two typed
        // slot codes. Then come one line per flavour of each mass and every tree label, so a
        // change in any of them makes two snapshots differ.
        QStringList s{frm->cbbRecetaPlan->Text(), frm->dtpFechaLote->date().toString(Qt::ISODate),
                      frm->Plan().Fecha.toString(Qt::ISODate), frm->edtSlotLote1->text(), frm->edtSlotLote2->text()};
        for (const auto& masa : frm->Plan().Masas)
            for (const auto& sabor : masa->Sabores)
                s << QStringLiteral("%1 %2 %3 %4").arg(masa->NombreMasa, sabor->ArticuloDesc).arg(sabor->Porcentaje).arg(sabor->LoteCodigo);
        for (QTreeWidgetItemIterator it(frm->tvProduccion); *it; ++it) s << (*it)->text(0);
        // Returned as std::string so EXPECT_EQ prints both texts when they differ.
        return s.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(PlanningWindowTest, MinimisingAndRestoringKeepsThePlanUntilTheScreenIsOpenedAnew)
{
    Show();
    // The filter is installed after Show, so it only counts show events caused by the minimise and
    // restore below.
    TShowCounter shows;
    frm->installEventFilter(&shows);
    Plan(5, QStringLiteral("2"));
    frm->dtpFechaLote->setDate(QDate(2026, 3, 9));   // as a user picks it
    // After this template, the assert below expects the first mass to hold two shares.
    frm->btnTpl5050Click();
    // A code typed by hand, which must survive the minimise and restore like the computed values.
    frm->edtSlotLote2->setText(QStringLiteral("MIO-7"));
    const std::string before = Snapshot();
    ASSERT_EQ(frm->Plan().Masas.at(0)->Sabores.size(), 2u);

    frm->showMinimized();
    QApplication::processEvents();
    frm->showNormal();
    QApplication::processEvents();
    EXPECT_GE(shows.Shows, 1) << "restoring shows the window again";
    EXPECT_EQ(Snapshot(), before) << "recipe, masses, shares, typed codes and date kept";
    // Minimising and restoring must not ask the user anything.
    EXPECT_TRUE(ui->Requests().isEmpty());

    // Closed (the unsaved plan let go) and opened again: the start-up runs anew.
    ui->Expect(mrNo);
    // mrNo answers the unsaved-changes question with No, so the window closes without saving.
    frm->btnCerrar->click();
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"));
    EXPECT_FALSE(frm->isVisible());
    // The same object is shown again. The batch date back at today and the recipe selector on its
    // first entry show that the start-up ran again.
    frm->show();
    QApplication::processEvents();
    EXPECT_EQ(frm->dtpFechaLote->date(), QDate::currentDate());
    EXPECT_EQ(frm->cbbRecetaPlan->ItemIndex(), 0);
}

TEST_F(PlanningWindowTest, EscDoesNotCloseTheScreen)
{
    Show();
    Plan(5, QStringLiteral("2"));
    frm->activateWindow();
    // Focus goes to the mass count field, so the first Esc arrives where a planner types.
    frm->edtCantidadMasas->setFocus();
    // Esc is sent straight to the field, the tree and the form itself. Any of them closing the
    // window fails the visibility check for that target.
    for (QWidget* target : std::initializer_list<QWidget*>{frm->edtCantidadMasas, frm->tvProduccion, frm.get()}) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &esc);
        QApplication::processEvents();
        EXPECT_TRUE(frm->isVisible()) << "Esc on " << target->objectName().toStdString();
    }
    // The two-mass plan survives all three Esc presses.
    EXPECT_EQ(frm->Plan().Masas.size(), 2u);
    ui->Expect(mrCancel);
    // close() goes through the close event. mrCancel, queued for the unsaved-changes question,
    // must keep the window open.
    frm->close();   // the window's close button asks about the unsaved plan
    EXPECT_TRUE(frm->isVisible()) << "Cancel keeps it open";
    ui->Expect(mrNo);
    frm->close();
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(PlanningWindowTest, OpensAtItsSizeFitsSmallerScreensAndNeverGrowsByItself)
{
    Show();
    // 1200x720 is the size the form opens at, and no tab switch below may change it.
    EXPECT_EQ(frm->size(), QSize(1200, 720));
    EXPECT_FALSE(frm->sbxTrabajo->verticalScrollBar()->isVisible()) << "the defined size needs no scrolling";
    EXPECT_FALSE(frm->sbxTrabajo->horizontalScrollBar()->isVisible());
    // The calculation tab is visited again after the manual one, so both directions of the switch
    // are checked.
    for (QWidget* page : {frm->tsCalculoPedidos, frm->tsPlanManual, frm->tsCalculoPedidos}) {
        frm->pcModo->setCurrentWidget(page);
        QApplication::processEvents();
        EXPECT_EQ(frm->size(), QSize(1200, 720)) << page->objectName().toStdString();
    }

    // At a smaller size, the size must hold across tab switches and the visible footer buttons
    // must still fit.
    frm->resize(1024, 640);
    QApplication::processEvents();
    EXPECT_EQ(frm->size(), QSize(1024, 640));
    for (QWidget* page : {frm->tsCalculoPedidos, frm->tsPlanManual}) {
        frm->pcModo->setCurrentWidget(page);
        QApplication::processEvents();
        EXPECT_EQ(frm->size(), QSize(1024, 640)) << page->objectName().toStdString();
        ExpectFooterInside();
    }
    // The work area scrolls to what does not fit.
    EXPECT_TRUE(frm->sbxTrabajo->verticalScrollBar()->isVisible());
    // ensureWidgetVisible scrolls the work area. The button's rectangle, mapped into the viewport,
    // must then lie wholly inside it.
    frm->sbxTrabajo->ensureWidgetVisible(frm->btnGuardarMasaReparto);
    QApplication::processEvents();
    const QRect boton(frm->btnGuardarMasaReparto->mapTo(frm->sbxTrabajo->viewport(), QPoint(0, 0)), frm->btnGuardarMasaReparto->size());
    EXPECT_TRUE(frm->sbxTrabajo->viewport()->rect().contains(boton));
}

TEST_F(PlanningWindowTest, OpenedByTheHostOnTheAutomaticTabAtItsSize)
{
    // Shows the modal window for real, notes what a planner sees, and closes it.
    struct TShowingInteraction : TScriptedUserInteraction {
        // Replaces the modal loop. It shows the window and records its size, its visible footer
        // buttons and its current tab, then closes it and reports Cancel.
        int ShowModal(QWidget* window) override
        {
            window->show();
            QApplication::processEvents();
            Size = window->size();
            // Buttons are recorded in findChildren order, which the expected list below follows.
            for (QPushButton* b : window->findChild<QWidget*>(QStringLiteral("pnlFooter"))->findChildren<QPushButton*>())
                if (b->isVisible()) Footer << b->objectName();
            Page = window->findChild<QTabWidget*>(QStringLiteral("pcModo"))->currentWidget()->objectName();
            window->close();
            return mrCancel;
        }
        QSize Size;
        QStringList Footer;
        QString Page;
    };
    // A raw pointer is kept so the recorded fields can be read after the interaction is handed to
    // SetUserInteraction.
    auto* showing = new TShowingInteraction;
    // SetUserInteraction returns the interaction it replaces. The scripted one is put back after
    // MostrarPlan, and back then holds the showing one, which keeps the showing pointer usable
    // below.
    auto scripted = SetUserInteraction(std::unique_ptr<TUserInteraction>(showing));
    TfrmPlanificacionMasasProduccion::MostrarPlan(nullptr, 1, 0, 0, false, QDate::currentDate(), QDate::currentDate(), QString());
    const auto back = SetUserInteraction(std::move(scripted));
    EXPECT_TRUE(showing->Requests().isEmpty());
    EXPECT_EQ(showing->Page, QStringLiteral("tsCalculoPedidos"));
    EXPECT_EQ(showing->Size, QSize(1200, 720)) << "opened at its size, not widened by the footer";
    EXPECT_EQ(showing->Footer, (QStringList{"btnVerOrdenesFabricacion", "btnGenerarLoteReceta", "btnGenerarTodosLotes",
                                            "btnExportar", "btnCerrar"}));
}

TEST_F(PlanningWindowTest, LongTreeLinesScrollIntoViewAndShowTheirWholeText)
{
    // Article 107 gets a description long enough to make one tree line wider than the view.
    Exec(QStringLiteral("UPDATE ge_articulos SET descripcion = 'Bizcocho de Yogur con pepitas de chocolate negro, "
                        "naranja confitada y almendra tostada de Marcona 600 g' WHERE id = 107"));
    Show();
    Plan(6, QStringLiteral("1"));
    QApplication::processEvents();
    QTreeWidget* tree = frm->tvProduccion;
    QTreeWidgetItem* line = NodeStartingWith(QStringLiteral("✨"));
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->text(0).contains(QStringLiteral("Marcona 600 g | Lote:"))) << line->text(0).toStdString();
    // Each node's tooltip repeats its label, so text outside the view can still be read.
    EXPECT_EQ(line->toolTip(0), line->text(0));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) EXPECT_EQ((*it)->toolTip(0), (*it)->text(0));

    // The width is measured with the tree's own font. It must exceed the viewport yet fit in
    // column 0, so the column follows its content rather than the view.
    const int textWidth = tree->fontMetrics().horizontalAdvance(line->text(0));
    EXPECT_GT(textWidth, tree->viewport()->width()) << "the line is longer than the view";
    EXPECT_GE(tree->columnWidth(0), textWidth) << "the column holds the whole line";
    QScrollBar* bar = tree->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // Scrolling fully right must bring the line's right edge inside the viewport.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_LE(tree->visualItemRect(line).right(), tree->viewport()->width()) << "its end can be scrolled to";
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);

    // A short plan: the column still spans the view, so a selected row is marked across it.
    Plan(15, QStringLiteral("1"));
    QApplication::processEvents();
    // With short lines the column is still at least as wide as the viewport.
    EXPECT_GE(tree->columnWidth(0), tree->viewport()->width());
}

TEST_F(PlanningWindowTest, TheHiddenTreeIsBuiltWithoutMeasuringItsNodes)
{
    // The form is built but not shown; FormShow runs its start-up while the tree stays hidden.
    frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
    // Parented to the tree, so the delegate is deleted along with it.
    auto* counting = new TCountingDelegate(frm->tvProduccion);
    frm->tvProduccion->setItemDelegate(counting);
    frm->FormShow();
    Plan(5, QStringLiteral("30"));
    QTreeWidgetItem* primera = NodeStartingWith(QStringLiteral("🔹"));
    ASSERT_TRUE(primera);
    // Only the part before " (" is compared after the rebuild, as the selection is matched by
    // name.
    const QString nombre = primera->text(0).section(QStringLiteral(" ("), 0, 0);
    frm->tvProduccion->setCurrentItem(primera);
    frm->btnTpl4x25Click();   // rebuilt with the selection kept
    ASSERT_TRUE(frm->tvProduccion->currentItem());
    EXPECT_EQ(frm->tvProduccion->currentItem()->text(0).section(QStringLiteral(" ("), 0, 0), nombre);
    frm->cbbObrador->UserSelect(0);
    // Any sizeHint call before the form is shown would have raised Count above zero.
    EXPECT_EQ(counting->Count, 0) << "no row measured while nobody sees the tree";
    EXPECT_TRUE(frm->tvProduccion->uniformRowHeights());

    int nodes = 0;
    for (QTreeWidgetItemIterator it(frm->tvProduccion); *it; ++it) {
        ++nodes;
        // Every node with children must come out expanded, even though the tree was never
        // displayed.
        if ((*it)->childCount() > 0) EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
    }
    // That makes 4 + 30 + 30 + 3 = 67 nodes in all.
    EXPECT_EQ(nodes, 4 + 30 + 30 + 3) << "the template shares the selected mass in four";

    // Shown, it lays itself out with every node open.
    frm->show();
    QApplication::processEvents();
    QTreeWidgetItem* last = nullptr;
    for (QTreeWidgetItemIterator it(frm->tvProduccion); *it; ++it) last = *it;
    // Only after the form is shown and laid out can the last node be scrolled into the viewport.
    // Its rectangle meeting the viewport shows the tree built while hidden lays out correctly.
    frm->tvProduccion->scrollToItem(last);
    QApplication::processEvents();
    EXPECT_TRUE(frm->tvProduccion->viewport()->rect().intersects(frm->tvProduccion->visualItemRect(last)));
}

TEST_F(PlanningWindowTest, ADroppedConnectionWhileSettingMassesLeavesTreeAndPlanInStep)
{
    Show();
    Plan(5, QStringLiteral("2"));
    frm->btnTpl5050Click();
    frm->tvProduccion->setCurrentItem(NodeStartingWith(QStringLiteral("✨")));
    const std::string before = Snapshot();

    {
        // The test connection's server id is read so a second connection can end it with KILL, as
        // a dropped link would.
        const qint64 id = Scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        // A separate data module on the same database issues the KILL and is destroyed at the end
        // of the block.
        TdmgMain other(nullptr);
        other.dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
        other.Connect();
        other.dbConn->ExecSQL(QStringLiteral("KILL %1").arg(id));
    }
    // Error messages are acknowledged automatically so the click returns. Exactly one request, of
    // kind Error, must be recorded.
    ui->AutoAcknowledgeMessages = true;
    frm->edtCantidadMasas->setText(QStringLiteral("3"));
    frm->btnAplicarMasas->click();   // through the window's own error display
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Error);
    EXPECT_EQ(Snapshot(), before) << "the masses, their shares and the tree as they were";

    // Another recipe cannot be planned either: the plan stays on the one it has.
    frm->cbbRecetaPlan->UserSelect(frm->cbbRecetaPlan->findData(15));
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[1].MessageKind, TMessageKind::Error) << ui->Requests()[1].Text.toStdString();
    // Both the plan and the selector stay on recipe 5 after the failed change to recipe 15.
    EXPECT_EQ(frm->Plan().RecetaPrincipalId, 5);
    EXPECT_EQ(frm->cbbRecetaPlan->SelectedData().toInt(), 5);
    EXPECT_TRUE(frm->pnlRepartoSabores->isVisible());

    // Every node still leads to what the plan holds: F2 asks for its code.
    ui->AutoAcknowledgeMessages = false;
    // F2 is pressed on each node in turn, with Cancel queued. Nodes holding a code answer with an
    // InputQuery, and every other node must still answer with exactly one request.
    int asked = 0;
    for (QTreeWidgetItemIterator it(frm->tvProduccion); *it; ++it) {
        frm->tvProduccion->setCurrentItem(*it);
        // Requests are cleared for each node, so index 0 is that node's reply.
        ui->Clear();
        ui->Expect(mrCancel);
        EXPECT_TRUE(frm->tvProduccionKeyDown(Qt::Key_F2));
        ASSERT_EQ(ui->Requests().size(), 1);
        if (ui->Requests()[0].Kind == TRequestKind::InputQuery) ++asked;
    }
    EXPECT_EQ(asked, 1 + 2 + 3) << "mother dough, two masses, their three shares";
    // Cancelling every code question leaves the plan and the tree as they were.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PlanningWindowTest, ADatabaseErrorAtOpeningShowsAnErrorAndTheProgramGoesOn)
{
    // Disconnecting before show makes the start-up fail. That error is acknowledged automatically
    // and recorded as the one request.
    ui->AutoAcknowledgeMessages = true;
    frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
    dm->Disconnect();
    frm->show();
    QApplication::processEvents();
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Error);
    EXPECT_FALSE(ui->Requests()[0].Text.isEmpty());
    EXPECT_TRUE(frm->isVisible());

    // Restoring the window does not run the start-up again; closing and reopening does.
    frm->showMinimized();
    frm->showNormal();
    QApplication::processEvents();
    // Restoring must not repeat the start-up, so no second error is recorded.
    EXPECT_EQ(ui->Requests().size(), 1);
    // Reconnecting before close lets the start-up on the next show succeed. The request count
    // stays at one, and the recipe selector fills.
    dm->Connect();
    frm->close();
    frm->show();
    QApplication::processEvents();
    EXPECT_EQ(ui->Requests().size(), 1);
    EXPECT_GT(frm->cbbRecetaPlan->Count(), 0);
}

}  // namespace

namespace {

// With thousands of recipes and products, and names of any length, the selectors keep the
// width of the window's layout: nothing measures every entry.
TEST_F(PlanningWindowTest, LongCatalogsKeepTheSelectorsWithinTheWindow)
{
    Show();
    const int ancho = frm->width();
    // One name repeated six times, so each entry is far wider than the window.
    const QString largo = QStringLiteral("Tarta de chocolate con avellanas y crema de pistacho ").repeated(6);
    // 3000 entries go into both selectors, yet neither the window width nor either size hint may
    // follow the longest.
    for (int i = 0; i < 3000; ++i) {
        frm->cbbRecetaPlan->AddItem(largo + QString::number(i), 100000 + i);
        frm->cbbSlotReceta1->AddItem(largo + QString::number(i), QVariant());
    }
    frm->cbbRecetaPlan->UserSelect(frm->cbbRecetaPlan->findData(5));
    QApplication::processEvents();
    EXPECT_EQ(frm->width(), ancho);
    EXPECT_LE(frm->cbbRecetaPlan->sizeHint().width(), frm->width());
    EXPECT_LE(frm->cbbSlotReceta1->sizeHint().width(), frm->width());
    ExpectFooterInside();
    // Writes the window's rendering to a PNG file; no check reads it.
    frm->grab().save(QStringLiteral("/tmp/planificacion_catalogos_largos.png"));
}

}  // namespace
