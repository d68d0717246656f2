// Screens at 150 % scale on a 1920 x 1080 screen (a work area of 1280 x 720 logical pixels):
// each window fits the screen, its toolbar and footer stay in view and what does not fit
// scrolls inside; fixed-width captions show whole. Screenshots go to the test output folder.

#include "DemoWindowsTest.h"
#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "WindowShots.h"
#include "frm_ConfigEnvioEditor.h"
#include "frm_DbErrorDialog.h"
#include "frm_MonitorFabricacion.h"
#include "frm_OrdenesFabricacion.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "frm_Principal.h"
#include "uEscritorio.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The available geometry leaves out desktop panels and is given in logical pixels.
QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Where a child shows inside its window, in the window's coordinates.
QRect InWindow(const QWidget* child)
{
    // Maps the child's origin into the window's coordinates and keeps the child's own size.
    return QRect(child->mapTo(child->window(), QPoint(0, 0)), child->size());
}

// The window lies within the work area, and each of `inView` is shown whole inside it.
void ExpectFits(QWidget* window, std::initializer_list<const QWidget*> inView)
{
    // frameGeometry includes the title bar and borders, so the decorations must lie inside the
    // work area as well.
    EXPECT_TRUE(WorkArea().contains(window->frameGeometry()))
        << window->objectName().toStdString() << " at " << window->frameGeometry().width() << "x"
        << window->frameGeometry().height();
    for (const QWidget* w : inView) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        // window->rect() uses the same coordinates as InWindow. A footer pushed below the bottom
        // edge fails here even though it reports itself visible.
        EXPECT_TRUE(window->rect().contains(InWindow(w))) << w->objectName().toStdString();
    }
}

// The contents keep the height they need and the area scrolls to show them.
void ExpectScrollsInside(const QScrollArea* area)
{
    const QWidget* content = area->widget();
    ASSERT_NE(content, nullptr);
    // The contents must not be squeezed below their minimum height to avoid scrolling.
    EXPECT_GE(content->height(), content->minimumSizeHint().height()) << area->objectName().toStdString();
    // The scroll range equals the overflow. For example, contents 900 pixels tall in a 600-pixel
    // viewport give a maximum of 300, and contents that fit give 0.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), std::max(0, content->height() - area->viewport()->height()))
        << area->objectName().toStdString();
}

}  // namespace

class ScaledScreensTest : public DemoWindowsTest {
protected:
    // The main window at the size it takes on a first run: the work area's.
    void OpenMainWindow()
    {
        // The window is not resized, so it opens at the size the application picks on a first run.
        frm = std::make_unique<TfrmPrincipal>(*dm);
        frm->EstablecerContexto();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
};

TEST_F(ScaledScreensTest, TheScreenIsALaptopAt150Percent)
{
    // 1920 x 1080 physical pixels divided by 1.5 gives 1280 x 720 logical pixels. The work area
    // checks use at-most because panels take away from it.
    EXPECT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    EXPECT_LE(WorkArea().width(), 1280);
    EXPECT_LE(WorkArea().height(), 720);
}

TEST_F(ScaledScreensTest, TheMainWindowsTabsFitWithTheirFooterInView)
{
    OpenMainWindow();
    if (HasFatalFailure()) return;

    TfrmPlanificacionMasasProduccion* plan = frm->miPlanificacionClick();
    ASSERT_NE(plan, nullptr);
    Settle();
    Screenshot(frm.get(), QStringLiteral("escala-150-planificacion"));
    ExpectFits(frm.get(), {plan->pnlFooter});
    // A visible scrollbar shows that the tab's contents are taller than the space left to them.
    EXPECT_TRUE(plan->sbxTrabajo->verticalScrollBar()->isVisible()) << "720 defined pixels scroll in a smaller tab";
    ExpectScrollsInside(plan->sbxTrabajo);

    TfrmOrdenesFabricacion* ordenes = frm->miOrdenesFabricacionClick();
    ASSERT_NE(ordenes, nullptr);
    Settle();
    Screenshot(frm.get(), QStringLiteral("escala-150-ordenes"));
    ExpectFits(frm.get(), {ordenes->dbGridMain});

    ASSERT_NE(frm->miTrazabilidadLotesClick(), nullptr);
    Settle();
    Screenshot(frm.get(), QStringLiteral("escala-150-trazabilidad"));
    ExpectFits(frm.get(), {});
}

TEST_F(ScaledScreensTest, TheEditorsFitWithTheirToolbarInViewAndScrollInside)
{
    TfrmConfigEnvioEditor* envio = ConfigEnvioEditor();
    // Opens the first profile in the demo data.
    envio->SetConfigEnvioId(Scalar(QStringLiteral("SELECT MIN(id) FROM ge_config_envio")).toInt());
    envio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(envio));
    Settle();
    Screenshot(envio, QStringLiteral("escala-150-perfil-envio"));
    ExpectFits(envio, {envio->pnlToolbar, envio->btnGuardar, envio->btnSalir});
    ExpectScrollsInside(envio->sbxMain);
    // If closing asks about unsaved changes, the answer No discards them.
    ui->Expect(mrNo);
    envio->close();

    TfrmOrdenesFabricacionEditor editor;
    editor.FElaboracionId = QString::number(Scalar(QStringLiteral("SELECT MIN(id) FROM ob_elaboraciones")).toInt());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    Settle();
    Screenshot(&editor, QStringLiteral("escala-150-orden"));
    ExpectFits(&editor, {editor.pnlToolbar, editor.btnGuardar, editor.btnSalir});
    ExpectScrollsInside(editor.sbxMain);
    // A window taller than the work area is brought within it on showing.
    editor.hide();
    // 985 pixels is 265 more than the work area's height of 720. Showing the window must bring it
    // back within the work area.
    editor.resize(899, 720 + 65 + 200);
    editor.show();
    Settle();
    ExpectFits(&editor, {editor.pnlToolbar, editor.btnGuardar});
    ExpectScrollsInside(editor.sbxMain);
}

TEST_F(ScaledScreensTest, TheMonitorFits)
{
    TfrmMonitorFabricacion monitor(nullptr);
    monitor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&monitor));
    Settle();
    Screenshot(&monitor, QStringLiteral("escala-150-monitor"));
    ExpectFits(&monitor, {monitor.pnlTop});
    // Stops the automatic refresh before the monitor goes out of scope at the end of the test.
    monitor.chkAutoRefresh->setChecked(false);
}

TEST_F(ScaledScreensTest, FixedWidthCaptionsShowWhole)
{
    TfrmDbErrorDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The first pass checks the collapsed state. The click at the end of that pass expands the
    // dialog for the second pass.
    for (bool expanded : {false, true}) {
        const QString text = dialog.btnDetails->text();
        EXPECT_GE(dialog.btnDetails->width(), dialog.btnDetails->sizeHint().width()) << text.toStdString();
        // 170 is the button's defined width; a longer caption may only make it wider.
        EXPECT_GE(dialog.btnDetails->width(), 170) << "never narrower than its defined width";
        if (expanded) {
            EXPECT_GE(dialog.btnCopy->width(), dialog.btnCopy->sizeHint().width());
            // Once expanded, the copy button must not overlap its neighbours.
            EXPECT_FALSE(dialog.btnCopy->geometry().intersects(dialog.btnDetails->geometry()));
            EXPECT_FALSE(dialog.btnCopy->geometry().intersects(dialog.btnAccept->geometry()));
            Screenshot(&dialog, QStringLiteral("escala-150-error-detalles"));
        }
        if (!expanded) dialog.btnDetailsClick();
    }
    dialog.close();

    OpenMainWindow();
    if (HasFatalFailure()) return;
    TfrmOrdenesFabricacion* ordenes = frm->miOrdenesFabricacionClick();
    ASSERT_NE(ordenes, nullptr);
    Settle();
    for (QDateEdit* picker : {ordenes->dtpStart, ordenes->dtpEnd}) {
        ASSERT_TRUE(picker->isVisible()) << picker->objectName().toStdString();
        EXPECT_GE(picker->width(), picker->sizeHint().width()) << picker->objectName().toStdString();
    }
    EXPECT_GE(ordenes->pnlLeftFilter->width(), 180);

    // The state column of the automatic planning shows its words whole.
    TfrmPlanificacionMasasProduccion* plan = frm->miPlanificacionClick();
    ASSERT_NE(plan, nullptr);
    plan->pcModo->setCurrentIndex(1);
    Settle();
    // The state column is the last one, as the header check on the next line confirms.
    const int estado = plan->dbgRecetas->model()->columnCount() - 1;
    ASSERT_EQ(plan->dbgRecetas->model()->headerData(estado, Qt::Horizontal).toString(), QStringLiteral("Estado Lotes"));
    for (const QString& word : {QStringLiteral("PENDIENTE DE CREAR"), QStringLiteral("LOTES CREADOS")})
        EXPECT_GT(plan->dbgRecetas->columnWidth(estado), plan->dbgRecetas->fontMetrics().horizontalAdvance(word))
            << word.toStdString();
    EXPECT_GE(plan->dbgRecetas->columnWidth(estado), 140);
    Screenshot(frm.get(), QStringLiteral("escala-150-deficit"));
}
