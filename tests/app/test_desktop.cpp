/*
 * Drives the desktop program's real windows on the display: the main window on a test database,
 * its tabs, modal dialogs, keyboard shortcuts, status bar, connection start-up and the installed
 * desktop files. Modal windows reach the test through the scripted service's OnShowModal hook,
 * which shows, inspects and hides them. The answer the service then returns is the one queued
 * earlier with Expect. CheckEveryPage walks every page of every visible tab widget, checking named
 * controls for being hidden, sizeless or clipped and saving a screenshot per page. DesktopTest
 * points user settings at a per-test folder, and ConnectionTest adds an executable folder where
 * the connection file is written.
 */
#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "TempDir.h"
#include "WindowShots.h"
#include "frm_ConfigConexion.h"
#include "frm_ConfigEnvioEditor.h"
#include "frm_MonitorFabricacion.h"
#include "frm_OrdenesFabricacion.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "frm_Principal.h"
#include "uArranque.h"
#include "uControls.h"
#include "uEscritorio.h"
#include "uExceptions.h"
#include "uHostWindow.h"
#include "uUIAutoScaler.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The named controls a window shows in its present state that are not visible, have no
// size or stick out of one of their parents (clipped).
QStringList ControlProblems(QWidget* window)
{
    QStringList problems;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Unnamed controls, Qt's internal qt_ children and child windows such as dialogs are
        // skipped. Only controls the program names are judged.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || w->isWindow()) continue;
        if (!w->isVisibleTo(window)) continue;   // hidden on purpose, or on a page not shown
        // A control that is visible relative to the window but not on screen points to the window
        // itself not being shown.
        if (!w->isVisible()) {
            problems << name + QStringLiteral(" is not visible");
        } else if (w->width() <= 0 || w->height() <= 0) {
            problems << name + QStringLiteral(" has no size");
        } else {
            // This walks up from the direct parent and stops after the window, so owners above the
            // window are never checked. For example, a 20x20 control at (590, 10) inside a
            // 600-pixel-wide parent maps to a rectangle reaching x = 610. That is not contained,
            // so it is reported as clipped by that parent, and only the first clipping ancestor is
            // named.
            for (QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
                if (!a->rect().contains(QRect(w->mapTo(a, QPoint(0, 0)), w->size()))) {
                    problems << QStringLiteral("%1 is clipped by %2").arg(name, a->objectName());
                    break;
                }
                if (a == window) break;
            }
        }
    }
    return problems;
}

// Checks a window in every page of its page controls and writes a screenshot of each.
void CheckEveryPage(QWidget* window, const QString& name)
{
    // gtest evaluates the streamed message only when the expectation fails, so the second
    // ControlProblems call runs just to list the problems.
    EXPECT_TRUE(ControlProblems(window).isEmpty()) << name.toStdString() << ": "
                                                  << ControlProblems(window).join(QStringLiteral(", ")).toStdString();
    Screenshot(window, name);
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        // Tab widgets with a single page, or that are hidden, are skipped. A tab widget on a page
        // that is not shown is only walked if it is visible by the time the loop reaches it.
        if (pages->count() < 2 || !pages->isVisible()) continue;
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (i == shown) continue;
            pages->setCurrentIndex(i);   // as a click on the tab: the screen's change handler runs
            Settle();
            // Each extra screenshot is named after the window's name and the page widget's object
            // name, joined by a dash.
            const QString page = name + QLatin1Char('-') + pages->widget(i)->objectName();
            EXPECT_TRUE(ControlProblems(window).isEmpty()) << page.toStdString() << ": "
                                                          << ControlProblems(window).join(QStringLiteral(", ")).toStdString();
            Screenshot(window, page);
        }
        // Putting the first-shown page back leaves the window as it was for the rest of the test.
        pages->setCurrentIndex(shown);
        Settle();
    }
}

// The last message the scripted service recorded.
TInteractionRequest LastMessage(const TScriptedUserInteraction& ui)
{
    // Searching runs from the newest request backwards. With no message at all, it returns a
    // default request whose Caption is empty, which is what the cancelled-settings check relies
    // on.
    for (auto it = ui.Requests().crbegin(); it != ui.Requests().crend(); ++it)
        if (it->Kind == TRequestKind::Message) return *it;
    return {};
}

// The next window shown modally is shown on the display as a TWindow, handed to `look` and
// answered with `result`; `shown` tells afterwards whether it came.
template <typename TWindow>
void OnNextModal(TScriptedUserInteraction& ui, bool& shown, std::function<void(TWindow&)> look, int result = mrCancel)
{
    // `shown` is captured by reference, so it must outlive the modal call. The hook stays
    // installed until the test sets OnShowModal to nullptr.
    shown = false;
    ui.OnShowModal = [look, &shown](QWidget* w) {
        auto* window = qobject_cast<TWindow*>(w);
        // A failed ASSERT inside the lambda only leaves the lambda, so a window of another type
        // leaves `shown` false and the test fails on it.
        ASSERT_NE(window, nullptr) << w->metaObject()->className();
        shown = true;
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        Settle();
        look(*window);
        // Hiding the window after `look` keeps it off the display once the scripted answer is
        // returned.
        window->hide();
    };
    // This queues the answer the service returns for this modal showing once the hook has run.
    ui.Expect(result);
}

// The main window on a test database, with the window state and choices kept in a folder
// of the test's own.
class DesktopTest : public ScreenTest<TfrmPrincipal> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Both the native and the INI user-scope paths point at the test's folder. A
        // default-constructed QSettings therefore reads and writes there, and the saved window
        // state and choices start empty for each test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.Path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.Path());
    }

    void TearDown() override
    {
        // The main window goes first, then the application's other windows. Only after that does
        // the base teardown run.
        frm.reset();
        LiberarVentanasDeAplicacion();   // they hold queries on this test's connection
        ScreenTest::TearDown();
    }

    TfrmPrincipal& OpenMain()
    {
        frm = std::make_unique<TfrmPrincipal>(*dm);
        // The context is set before showing, so the window is filled when it is first exposed.
        frm->EstablecerContexto();
        frm->show();
        // Waiting for exposure makes the window actually mapped on the private X server before
        // sizes and visibility are checked.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        Settle();
        return *frm;
    }

    // Tests that skip this run against an empty database, for example the tab and window-size
    // tests.
    void LoadDemo() { Exec(ReadSourceFile(QStringLiteral("db/demo.sql"))); }

    TempDir settingsFolder;
};

TEST_F(DesktopTest, OpensEveryWiredScreenWholeInRealWindows)
{
    LoadDemo();
    OpenMain();
    CheckEveryPage(frm.get(), QStringLiteral("principal"));

    // Planning by recipe: a tab holding the planning screen, at least at its defined size.
    TfrmPlanificacionMasasProduccion* plan = frm->miPlanificacionClick();
    ASSERT_NE(plan, nullptr);
    Settle();
    // Opening planning adds exactly one tab to the main window's page control.
    ASSERT_EQ(frm->pgcPrincipal->count(), 1);
    EXPECT_EQ(frm->pgcPrincipal->tabText(0), QStringLiteral("Planificación de Masas y Lotes de Producción"));
    EXPECT_EQ(plan->pcModo->currentWidget(), plan->tsPlanManual) << "manual mode";
    EXPECT_GT(plan->cbbRecetaPlan->Count(), 0) << "the screen started up when shown";
    EXPECT_GT(TotalNodeCount(plan->tvProduccion), 0);
    // The planning screen must not be shrunk below 1200 by 720 pixels inside its tab.
    EXPECT_GE(plan->width(), 1200);
    EXPECT_GE(plan->height(), 720);
    CheckEveryPage(frm.get(), QStringLiteral("principal-planificacion"));

    // Manufacturing orders: a tab of their own; the planning screen's button finds the same tab.
    TfrmOrdenesFabricacion* ordenes = frm->miOrdenesFabricacionClick();
    ASSERT_NE(ordenes, nullptr);
    Settle();
    EXPECT_EQ(frm->pgcPrincipal->count(), 2);
    // The current tab holds the orders screen just opened.
    EXPECT_EQ(frm->pgcPrincipal->currentWidget()->findChild<TfrmOrdenesFabricacion*>(), ordenes);
    CheckEveryPage(frm.get(), QStringLiteral("principal-ordenes"));
    // With the planning tab in front, its orders button must select the existing orders tab at
    // index 1 rather than add a third tab.
    frm->pgcPrincipal->setCurrentIndex(0);
    plan->btnVerOrdenesFabricacion->click();
    Settle();
    EXPECT_EQ(frm->pgcPrincipal->count(), 2) << "no second orders tab";
    EXPECT_EQ(frm->pgcPrincipal->currentIndex(), 1);

    // The production monitor: one non-modal window however often it is asked for.
    frm->miMonitorFabricacionClick();
    // The QPointer turns into null if the monitor is deleted, so the checks below never use a
    // dangling pointer. Comparing it with the global after a second request shows that no new
    // monitor was created.
    QPointer<TfrmMonitorFabricacion> monitor = frmMonitorFabricacion;
    frm->miMonitorFabricacionClick();
    Settle();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(frmMonitorFabricacion, monitor.data());
    EXPECT_TRUE(monitor->isVisible());
    CheckEveryPage(monitor.data(), QStringLiteral("monitor"));
    monitor->close();

    // Calculation from pending orders: the screen, modal, on the automatic tab for the company.
    bool shown = false;
    // The company id is held as a string and compared as a number with the screen's company.
    OnNextModal<TfrmPlanificacionMasasProduccion>(*ui, shown, [&](TfrmPlanificacionMasasProduccion& s) {
        EXPECT_EQ(s.EmpresaId(), dm->CurrentCompanyId.toInt());
        EXPECT_EQ(s.pcModo->currentWidget(), s.tsCalculoPedidos);
        EXPECT_TRUE(s.btnGenerarTodosLotes->isVisible());
        EXPECT_GT(s.mtRecetas.RecordCount(), 0) << "the demo's pending orders were calculated";
        CheckEveryPage(&s, QStringLiteral("calculo-pedidos"));
    });
    frm->miCalculoPedidosClick();
    EXPECT_TRUE(shown);

    // Connection settings.
    OnNextModal<TfrmConfigConexion>(*ui, shown, [&](TfrmConfigConexion& d) {
        EXPECT_EQ(d.edtPassword->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(d.lblError->isVisible()) << "no error to show";
        CheckEveryPage(&d, QStringLiteral("configuracion-conexion"));
        // Cancel is clicked inside the hook; mrCancel is also the queued answer by default.
        d.btnCancelar->click();
    });
    frm->miConfigConexionClick();
    EXPECT_TRUE(shown);
    // An empty caption means no message was recorded at all.
    EXPECT_EQ(LastMessage(*ui).Caption, QString()) << "cancelled: nothing to tell";
    // Removing the hook stops later modal windows from running the connection-dialog checks.
    ui->OnShowModal = nullptr;

    // From here message requests are acknowledged automatically. The about box's text must carry
    // the application version and the test database's name.
    ui->AutoAcknowledgeMessages = true;
    frm->miAcercaDeClick();
    const TInteractionRequest about = LastMessage(*ui);
    EXPECT_EQ(about.Caption, QStringLiteral("Acerca de"));
    EXPECT_TRUE(about.Text.contains(QCoreApplication::applicationVersion()));
    EXPECT_TRUE(about.Text.contains(DatabaseName));
}

TEST_F(DesktopTest, SendingProfilesOpenTheSendingConfigurationEditor)
{
    LoadDemo();
    OpenMain();
    frm->CargarPerfilesEnvio();
    frm->CargarPerfilesEnvio();   // read again when the menu opens again, not added twice
    QStringList names;
    QAction* first = nullptr;
    // Separators and the new-profile entry are left out, so `names` holds the profile entries in
    // menu order and `first` is the top one.
    for (QAction* a : frm->mnuPerfilesEnvio->actions()) {
        if (a->isSeparator() || a == frm->miNuevoPerfilEnvio) continue;
        names << a->text();
        if (!first) first = a;
    }
    // GROUP_CONCAT sorts by name and joins with '|', so the menu order must match the server's
    // sort order. With no profiles the result is NULL and reads back empty, which the next
    // assertion catches.
    const QString expected =
        Scalar(QStringLiteral("SELECT GROUP_CONCAT(nombre_perfil ORDER BY nombre_perfil SEPARATOR '|') FROM ge_config_envio")).toString();
    ASSERT_FALSE(expected.isEmpty()) << "the demo has sending profiles";
    EXPECT_EQ(names.join(QLatin1Char('|')), expected);

    // A profile: the editor on it, whole at its size.
    const int id = Scalar(QStringLiteral("SELECT id FROM ge_config_envio ORDER BY nombre_perfil LIMIT 1")).toInt();
    bool shown = false;
    OnNextModal<TfrmConfigEnvioEditor>(*ui, shown, [&](TfrmConfigEnvioEditor& e) {
        EXPECT_EQ(e.ConfigEnvioId(), id);
        // The letter case is the upper-case entry rule's business.
        EXPECT_EQ(e.edtNombrePerfil->text().compare(names.value(0), Qt::CaseInsensitive), 0)
            << e.edtNombrePerfil->text().toStdString();
        CheckEveryPage(&e, QStringLiteral("perfil-envio"));
    });
    first->trigger();
    EXPECT_TRUE(shown);

    // A new one, also by its shortcut.
    OnNextModal<TfrmConfigEnvioEditor>(*ui, shown, [](TfrmConfigEnvioEditor& e) { EXPECT_EQ(e.ConfigEnvioId(), 0); });
    // The shortcut only reaches the window once it is the active window, hence the wait.
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTest::keyClick(frm.get(), Qt::Key_5, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    ui->OnShowModal = nullptr;
}

TEST_F(DesktopTest, EntriesAnswerTheirKeyboardShortcuts)
{
    LoadDemo();
    OpenMain();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    // Ctrl+1 opens the planning tab. A second press must find the same tab, and Ctrl+W then closes
    // the current one.
    QTest::keyClick(frm.get(), Qt::Key_1, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(frm->pgcPrincipal->count(), 1) << "Ctrl+1 opens the planning tab";
    QTest::keyClick(frm.get(), Qt::Key_1, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(frm->pgcPrincipal->count(), 1) << "and finds it the second time";
    QTest::keyClick(frm.get(), Qt::Key_W, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(frm->pgcPrincipal->count(), 0) << "Ctrl+W closes it";

    // One answer is queued per shortcut that opens a modal window: Ctrl+2, then Ctrl+Shift+C. A
    // ShowModal request's Text holds the shown window's object name, as the expected string shows.
    ui->Expect(mrCancel);
    QTest::keyClick(frm.get(), Qt::Key_2, Qt::ControlModifier);
    ui->Expect(mrCancel);
    QTest::keyClick(frm.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QStringList opened;
    for (const TInteractionRequest& r : ui->Requests())
        if (r.Kind == TRequestKind::ShowModal) opened << r.Text;
    EXPECT_EQ(opened.join(QLatin1Char(' ')).toStdString(), "frmPlanificacionMasasProduccion frmConfigConexion");
}

TEST_F(DesktopTest, SurvivesMinimisingRestoringResizingAndClosing)
{
    LoadDemo();
    OpenMain();
    TfrmPlanificacionMasasProduccion* plan = frm->miPlanificacionClick();
    Settle();
    // The recipe count is kept to show later that resizing does not reload the screen.
    const int recipes = plan->cbbRecetaPlan->Count();
    const QPointer<QWidget> guarded(plan);

    frm->showMinimized();
    Settle();
    frm->showNormal();
    Settle();
    // The sizes include 640 by 480, smaller than the planning screen's own size, and the screen
    // must stay visible at each of them.
    for (const QSize size : {QSize(900, 600), QSize(1366, 768), QSize(640, 480)}) {
        frm->resize(size);
        Settle();
        EXPECT_TRUE(plan->isVisible());
    }
    EXPECT_EQ(plan->cbbRecetaPlan->Count(), recipes);
    // Closing returns true only when the close is accepted. The null QPointer afterwards shows the
    // planning screen was deleted with its tab.
    EXPECT_TRUE(frm->close());
    Settle();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->pgcPrincipal->count(), 0) << "closing the program closes its screens";
    EXPECT_TRUE(guarded.isNull());
}

TEST_F(DesktopTest, MostrarEnPestanaReusesATabByCaption)
{
    OpenMain();
    // Opening the main window makes it both the tab host and the auto-scaler's main form.
    EXPECT_EQ(HostMainWindow(), frm.get());
    EXPECT_EQ(TUIAutoScaler::MainForm(), frm.get());
    const QString caption = TfrmPrincipal::CaptionPlanificacion();
    // Asking twice with the same caption returns the same screen and keeps a single tab.
    auto* first = MostrarEnPestana<TfrmPlanificacionMasasProduccion>(frm.get(), caption);
    auto* again = MostrarEnPestana<TfrmPlanificacionMasasProduccion>(frm.get(), caption);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(frm->pgcPrincipal->count(), 1);

    // The factory builds a plain dialog owned by the host. MostrarEnPestana embeds it as a tab
    // page.
    const auto otra = [](QWidget* owner) -> QWidget* {
        auto* d = new QDialog(owner);
        d->setObjectName(QStringLiteral("dlgOtra"));
        return d;
    };
    QWidget* other = MostrarEnPestana(frm.get(), otra, QStringLiteral("Otra"));
    Settle();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(frm->pgcPrincipal->count(), 2);
    EXPECT_EQ(frm->pgcPrincipal->currentIndex(), 1);
    EXPECT_FALSE(other->isWindow()) << "embedded without border";
    EXPECT_TRUE(other->isVisible());
    // The embedded dialog covers its whole tab page, with no border or offset.
    EXPECT_EQ(other->geometry(), frm->pgcPrincipal->widget(1)->rect()) << "filling the tab";

    // An existing caption wins over the factory: the earlier planning screen comes back, and its
    // tab becomes the current one.
    EXPECT_EQ(MostrarEnPestana(frm.get(), otra, caption), first);
    EXPECT_EQ(frm->pgcPrincipal->currentIndex(), 0) << "the found tab is made active";

    // A screen that closes itself takes its tab with it.
    const QPointer<QWidget> guarded(first);
    // The screen's own close button removes its tab, leaving only "Otra", and deletes the screen.
    first->btnCerrar->click();
    Settle();
    EXPECT_EQ(frm->pgcPrincipal->count(), 1);
    EXPECT_EQ(frm->pgcPrincipal->tabText(0), QStringLiteral("Otra"));
    EXPECT_TRUE(guarded.isNull());
    frm->miCerrarPestanaClick();
    EXPECT_EQ(frm->pgcPrincipal->count(), 0);

    // With no host, or a widget that is not the main window, nothing is embedded and the result is
    // null.
    EXPECT_EQ(MostrarEnPestana(nullptr, otra, caption), nullptr) << "no host: the caller keeps the modal path";
    QWidget plain;
    EXPECT_EQ(MostrarEnPestana(&plain, otra, caption), nullptr);
}

TEST_F(DesktopTest, SwitchingTabsKeepsThePlanBeingEdited)
{
    LoadDemo();
    OpenMain();
    TfrmPlanificacionMasasProduccion* plan = frm->miPlanificacionClick();
    Settle();
    ASSERT_GT(plan->cbbRecetaPlan->Count(), 1);
    // Choosing the second recipe as a user would, then applying 3 masses, gives a plan of 3
    // masses.
    plan->cbbRecetaPlan->UserSelect(1);
    plan->edtCantidadMasas->setText(QStringLiteral("3"));
    plan->btnAplicarMasas->click();
    ASSERT_EQ(plan->Plan().Masas.size(), 3u);
    const int recetaId = plan->Plan().RecetaPrincipalId;
    const int nodes = TotalNodeCount(plan->tvProduccion);

    // Another tab in front, then the planning tab again: the same screen, its plan untouched.
    MostrarEnPestana(frm.get(), [](QWidget* owner) -> QWidget* { return new QDialog(owner); }, QStringLiteral("Otra"));
    Settle();
    EXPECT_FALSE(plan->isVisible());
    // Asking for the planning caption again returns the same screen object.
    EXPECT_EQ(MostrarEnPestana<TfrmPlanificacionMasasProduccion>(frm.get(), TfrmPrincipal::CaptionPlanificacion()), plan);
    Settle();
    EXPECT_TRUE(plan->isVisible());
    EXPECT_EQ(plan->cbbRecetaPlan->ItemIndex(), 1) << "showing the tab again does not start the screen up again";
    EXPECT_EQ(plan->Plan().RecetaPrincipalId, recetaId);
    EXPECT_EQ(plan->Plan().Masas.size(), 3u);
    EXPECT_EQ(TotalNodeCount(plan->tvProduccion), nodes);
}

TEST_F(DesktopTest, CompanyChosenInTheStatusBarAndUserFromTheSettings)
{
    LoadDemo();
    OpenMain();
    // With no user in the settings, the user id is "1".
    EXPECT_EQ(dm->CurrentUserId, QStringLiteral("1")) << "no user in the settings";
    // The demo has two active companies, so the status-bar combo is shown and the first company by
    // name is chosen, with id 2.
    ASSERT_EQ(frm->cbbEmpresa->Count(), 2);
    EXPECT_TRUE(frm->cbbEmpresa->isVisible());
    EXPECT_EQ(dm->CurrentCompanyName, QStringLiteral("Espiga Distribución S.L.")) << "by name, the first";
    EXPECT_EQ(dm->CurrentCompanyId, QStringLiteral("2"));
    // Choosing the second entry switches the current company to id 1.
    frm->cbbEmpresa->UserSelect(1);
    EXPECT_EQ(dm->CurrentCompanyId, QStringLiteral("1"));
    EXPECT_EQ(dm->CurrentCompanyName, QStringLiteral("Hornos La Espiga S.L."));

    // The next start keeps the choice and takes the user from the settings.
    EXPECT_TRUE(frm->close());
    frm.reset();
    // The company id is cleared so the next start must take it from the saved choice. User id 7 is
    // written under Usuario/Id in the test's settings folder.
    dm->CurrentCompanyId.clear();
    QSettings().setValue(QStringLiteral("Usuario/Id"), 7);
    OpenMain();
    EXPECT_EQ(dm->CurrentCompanyId, QStringLiteral("1"));
    EXPECT_EQ(dm->CurrentUserId, QStringLiteral("7"));

    // One company: no choice to make. None: nothing to plan from orders.
    Exec(QStringLiteral("UPDATE ge_empresas SET activo = 0 WHERE id = 1"));
    frm->CargarEmpresas();
    EXPECT_FALSE(frm->cbbEmpresa->isVisible());
    EXPECT_EQ(frm->lblEmpresa->text(), QStringLiteral("Empresa: Espiga Distribución S.L."));
    EXPECT_EQ(dm->CurrentCompanyId, QStringLiteral("2"));
    EXPECT_TRUE(frm->miCalculoPedidos->isEnabled());
    // With no active company, both company values are empty and calculation from orders is
    // disabled.
    Exec(QStringLiteral("UPDATE ge_empresas SET activo = 0"));
    frm->CargarEmpresas();
    EXPECT_EQ(frm->lblEmpresa->text(), QStringLiteral("Sin empresa activa"));
    EXPECT_TRUE(dm->CurrentCompanyId.isEmpty());
    EXPECT_TRUE(dm->CurrentCompanyName.isEmpty());
    EXPECT_FALSE(frm->miCalculoPedidos->isEnabled());
}

TEST_F(DesktopTest, RemembersTheWindowButNotItsTabs)
{
    OpenMain();
    frm->miPlanificacionClick();
    // The size is read back after settling, since the window manager may adjust the requested 1010
    // by 690.
    frm->resize(1010, 690);
    Settle();
    const QSize size = frm->size();
    EXPECT_TRUE(frm->close());
    frm.reset();
    OpenMain();
    // The reopened window gets the saved size but starts with no tabs.
    EXPECT_EQ(frm->size(), size);
    EXPECT_EQ(frm->pgcPrincipal->count(), 0);
}

TEST_F(DesktopTest, UncaughtErrorsShowInAnErrorBoxAndTheProgramGoesOn)
{
    ui->AutoAcknowledgeMessages = true;
    // Both timers fire from the event loop during Settle. A program Exception and a
    // std::runtime_error must each reach the service as an Error message, in that order, while the
    // test goes on.
    QTimer::singleShot(0, [] { throw Exception(QStringLiteral("Fallo del programa")); });
    QTimer::singleShot(0, [] { throw std::runtime_error("fallo de la biblioteca"); });
    Settle();
    QStringList errors;
    for (const TInteractionRequest& r : ui->Requests())
        if (r.Kind == TRequestKind::Message && r.MessageKind == TMessageKind::Error) errors << r.Text;
    EXPECT_EQ(errors.join(QLatin1Char('|')).toStdString(), "Fallo del programa|fallo de la biblioteca");
}

// Start-up and the connection dialog, on a data module whose executable folder is the test's,
// so db_config.ini is written there.
class ConnectionTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        // The installed settings are copied into the test's executable folder before any module
        // reads them.
        exeFolder.CopyInstalledSettings();
        // The real password is read from the environment before tests override the variable.
        rightPassword = qgetenv("PASTELERIAS_DB_PASSWORD");
    }

    // Each showing of the dialog: records the error it carries, types the next of `passwords`
    // and the test's database and saves (the scripted answer is OK for each).
    void EnterInTurn(const QStringList& passwords, QStringList& errors)
    {
        // The number of errors recorded so far is the index of the showing: the n-th showing types
        // passwords[n]. ASSERT_LT stops an out-of-range at() when the dialog comes more often than
        // expected.
        ui->OnShowModal = [this, passwords, &errors](QWidget* w) {
            auto* d = qobject_cast<TfrmConfigConexion*>(w);
            ASSERT_NE(d, nullptr);
            ASSERT_LT(errors.size(), passwords.size()) << "shown more often than expected";
            d->edtPassword->setText(passwords.at(errors.size()));
            // The hook does not show the dialog, so isVisibleTo(d) tells whether the label would
            // be shown. It reflects the failure of the attempt before this showing.
            errors << (d->lblError->isVisibleTo(d) ? d->lblError->text() : QString());
            d->edtBaseDatos->setText(DatabaseName);
            d->btnGuardar->click();
            EXPECT_EQ(d->property("ModalResult").toInt(), int(mrOk));
        };
        // One OK answer is queued per expected showing.
        for (int i = 0; i < passwords.size(); ++i) ui->Expect(mrOk);
    }

    TempDir exeFolder;
    QByteArray rightPassword;
};

TEST_F(ConnectionTest, WrongPasswordAsksUntilTheEnteredOneConnectsAndSavesItScrambled)
{
    const QByteArray wrong("no-es-la-clave");
    TdmgMain module(nullptr, exeFolder.Path());
    QStringList errors;
    // There are three attempts: the wrong password from the environment fails at start-up, the
    // first typed password fails, and the second, right one connects. That gives two dialog
    // showings, each recording the previous failure.
    EnterInTurn({QStringLiteral("tampoco-es-la-clave"), QString::fromUtf8(rightPassword)}, errors);
    {
        EnvGuard password("PASTELERIAS_DB_PASSWORD", &wrong);
        ASSERT_TRUE(ConectarAlArrancar(module));
    }
    ASSERT_EQ(errors.size(), 2);
    for (const QString& e : errors) {
        EXPECT_TRUE(e.startsWith(QStringLiteral("Error al conectar con la Base de Datos: "))) << e.toStdString();
        EXPECT_TRUE(e.contains(QStringLiteral("no ha aceptado el usuario o la contraseña"))) << "the translated cause: " << e.toStdString();
        EXPECT_FALSE(e.contains(QStringLiteral("Access denied"))) << "never the server's English: " << e.toStdString();
    }
    EXPECT_TRUE(module.dbConn->Connected());
    TDbQuery q(module.dbConn.get());
    q.Open(QStringLiteral("SELECT DATABASE() AS db"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("db")).AsString(), DatabaseName);

    // The file holds every value scrambled, none in clear, and reads back as entered.
    const QString file = QString::fromUtf8(exeFolder.Read(QStringLiteral("db_config.ini")));
    EXPECT_FALSE(file.contains(QString::fromUtf8(rightPassword)));
    EXPECT_FALSE(file.contains(DatabaseName));
    // Every key's value must start with ENC:, and neither the password nor the database name may
    // appear in the file.
    for (const char* key : {"Server=", "Port=", "Database=", "User_Name=", "Password=", "DriverID="})
        EXPECT_TRUE(file.contains(QString::fromLatin1(key) + QStringLiteral("ENC:"))) << key;
    // All five PASTELERIAS_DB_* variables are guarded with nullptr for the rest of the test, so
    // the reread module is checked against the saved file.
    EnvGuard host("PASTELERIAS_DB_HOST", nullptr), port("PASTELERIAS_DB_PORT", nullptr), name("PASTELERIAS_DB_NAME", nullptr),
        user("PASTELERIAS_DB_USER", nullptr), password("PASTELERIAS_DB_PASSWORD", nullptr);
    TdmgMain reread(nullptr, exeFolder.Path());
    reread.LoadConfig();
    const TParametrosConexion saved = LeerParametros(*reread.dbConn);
    EXPECT_EQ(saved.Password, QString::fromUtf8(rightPassword));
    EXPECT_EQ(saved.Database, DatabaseName);
    // The saved port must equal the one the connecting module used.
    EXPECT_EQ(saved.Port, module.dbConn->Param(QStringLiteral("Port")));
    EXPECT_EQ(saved.DriverID, QStringLiteral("MySQL"));
    reread.Connect();
    EXPECT_TRUE(reread.dbConn->Connected());
}

TEST_F(ConnectionTest, CancellingLeavesTheProgramOpenWithoutConnection)
{
    const QByteArray wrong("no-es-la-clave");
    TdmgMain module(nullptr, exeFolder.Path());
    ui->Expect(mrCancel);
    {
        EnvGuard password("PASTELERIAS_DB_PASSWORD", &wrong);
        EXPECT_FALSE(ConectarAlArrancar(module));
    }
    EXPECT_FALSE(module.dbConn->Connected());
    // Cancelling connects nothing and writes no connection file.
    EXPECT_FALSE(QFile::exists(exeFolder.Path(QStringLiteral("db_config.ini"))));

    TfrmPrincipal principal(module);
    // With no connection, the status label says so. Planning entries are disabled, while the
    // connection settings stay reachable.
    principal.ActualizarEstado();
    EXPECT_EQ(principal.lblConexion->text(), QStringLiteral("Sin conexión con la base de datos"));
    EXPECT_FALSE(principal.miPlanificacion->isEnabled());
    EXPECT_FALSE(principal.miCalculoPedidos->isEnabled());
    EXPECT_TRUE(principal.miConfigConexion->isEnabled());

    // The settings entry connects later.
    QStringList errors;
    // One right password, one showing. The settings entry must connect the running module and
    // enable planning.
    EnterInTurn({QString::fromUtf8(rightPassword)}, errors);
    principal.miConfigConexionClick();
    EXPECT_TRUE(module.dbConn->Connected());
    EXPECT_TRUE(principal.miPlanificacion->isEnabled());
    EXPECT_TRUE(principal.lblConexion->text().contains(DatabaseName));
}

TEST_F(ConnectionTest, TestButtonLeavesTheRunningConnectionAlone)
{
    ui->AutoAcknowledgeMessages = true;
    const QVariant connection = Scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    const TParametrosConexion before = LeerParametros(*dm->dbConn);
    TfrmConfigConexion d(*dm);
    EXPECT_EQ(d.edtBaseDatos->text(), DatabaseName) << "starts from the running values";

    struct Case { QString password, port; TMessageKind kind; const char* why; };
    // There are three cases: a wrong password, a port nobody listens on, and the right values.
    // Only the last one uses the real database name, so a failed test never points at it.
    const Case cases[] = {
        {QStringLiteral("no-es-la-clave"), before.Port, TMessageKind::Error, "wrong password"},
        {QString::fromUtf8(rightPassword), QString::number(ClosedLoopbackPort()), TMessageKind::Error, "nobody listening"},
        {QString::fromUtf8(rightPassword), before.Port, TMessageKind::Information, "right values"},
    };
    for (const Case& c : cases) {
        d.edtPassword->setText(c.password);
        d.edtPuerto->setText(c.port);
        d.edtBaseDatos->setText(QStringLiteral("pastelerias_otra"));
        // The other name is typed first and replaced only for the successful case.
        if (c.kind == TMessageKind::Information) d.edtBaseDatos->setText(DatabaseName);
        d.btnProbarConexion->click();
        const TInteractionRequest m = LastMessage(*ui);
        EXPECT_EQ(m.Caption, QStringLiteral("Probar conexión")) << c.why;
        EXPECT_EQ(int(m.MessageKind), int(c.kind)) << c.why << ": " << m.Text.toStdString();
        if (c.kind == TMessageKind::Error)
            EXPECT_TRUE(m.Text.startsWith(QStringLiteral("Error al conectar con la Base de Datos: "))) << c.why;
        else
            EXPECT_TRUE(m.Text.contains(DatabaseName)) << m.Text.toStdString();
        // Neither error nor success messages may quote the real password.
        EXPECT_FALSE(m.Text.contains(QString::fromUtf8(rightPassword))) << "the password is never shown";
    }
    EXPECT_TRUE(dm->dbConn->Connected());
    // The running session's server id must be unchanged after all three tests, and so must its
    // parameters.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONNECTION_ID()")), connection) << "the same connection";
    const TParametrosConexion after = LeerParametros(*dm->dbConn);
    EXPECT_EQ(after.Password, before.Password);
    EXPECT_EQ(after.Database, before.Database);
    EXPECT_EQ(after.Port, before.Port);
    EXPECT_FALSE(QFile::exists(dm->ConfigFileName()) && d.result() == QDialog::Accepted) << "nothing saved by testing";
}

// The status bar follows the connection: dropped and made again, away, back.
TEST_F(DesktopTest, TheStatusBarTellsTheConnectionsState)
{
    TfrmPrincipal& principal = OpenMain();
    const QString puerto = dm->dbConn->Param(QStringLiteral("Port"));
    const QString conectado = QStringLiteral("Conectado a %1 en 127.0.0.1:%2 como %3")
                                  .arg(DatabaseName, puerto, dm->dbConn->Param(QStringLiteral("User_Name")));
    EXPECT_EQ(principal.lblConexion->text(), conectado);
    EXPECT_EQ(principal.tmrConexion->interval(), 15000);
    EXPECT_TRUE(principal.tmrConexion->isActive());

    QStringList vistos;
    // Every text the label shows on a state change is collected, in order. The label is the
    // receiver's context, so the connection ends with it.
    QObject::connect(dm, &TdmgMain::EstadoConexionCambiado, principal.lblConexion,
                     [&] { vistos << principal.lblConexion->text(); });
    // A second module kills the program's session on the server. The sleep runs 200 ms past the
    // idle threshold, so the next check has to test the connection.
    const auto cortar = [this] {
        const qint64 id = Scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        TdmgMain admin(nullptr);
        admin.Connect();
        admin.dbConn->ExecSQL(QStringLiteral("KILL %1").arg(id));
        QThread::msleep(TDbConnection::CheckAfterIdleMs + 200);
    };
    cortar();
    // Pointing the port at a closed one makes the reconnect fail. The label goes through
    // reconnecting to no connection, yet planning stays enabled for a retry.
    dm->dbConn->SetParam(QStringLiteral("Port"), QString::number(ClosedLoopbackPort()));
    principal.tmrConexionTimer();
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Reconectando con la base de datos…"),
                                   QStringLiteral("Sin conexión con la base de datos: se volverá a intentar en la próxima operación")}));
    EXPECT_TRUE(principal.miPlanificacion->isEnabled()) << "the next operation tries again";

    vistos.clear();
    // With the real port restored, the same timer tick reconnects and the label returns to the
    // connected text. No message is shown to the user.
    dm->dbConn->SetParam(QStringLiteral("Port"), puerto);
    principal.tmrConexionTimer();
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Reconectando con la base de datos…"), conectado}));
    EXPECT_TRUE(ui->Requests().isEmpty()) << "the check itself shows nothing";
}

// A statement the server is slow to answer: the window keeps painting and says the program
// is waiting (busy cursor, status message); a window close waits until the answer has come.
TEST_F(DesktopTest, AStatementTheServerIsSlowToAnswerKeepsTheWindowPaintingAndSaysItIsWaiting)
{
    TfrmPrincipal& principal = OpenMain();
    int pintadasEsperando = 0;
    struct TContador : QObject {
        std::function<void()> AlPintar;
        // Returning false lets every paint go through; the filter only counts paints made while
        // the statement waits.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) AlPintar();
            return false;
        }
    } contador;
    contador.AlPintar = [&] { pintadasEsperando += dm->dbConn->WaitingForServer() ? 1 : 0; };
    // The status bar's own labels give way to its message while the program waits.
    principal.lblBienvenida->installEventFilter(&contador);

    int ocupado = 0;
    QString mensaje;
    bool visibleTrasCerrar = false;
    // The timer fires 300 ms after the wait is announced, while SLEEP(1.5) still runs, so the
    // event loop must keep turning during the statement. It records the busy depth and status
    // message, forces a repaint and tries to close the window.
    QTimer::singleShot(TDbConnection::WaitAnnouncedAfterMs + 300, &principal, [&] {
        ocupado = ui->BusyDepth();
        mensaje = principal.statusBar()->currentMessage();
        Screenshot(&principal, QStringLiteral("principal-esperando-servidor"));
        principal.lblBienvenida->update();
        principal.close();
        visibleTrasCerrar = principal.isVisible();
    });
    // SLEEP returns 0 after 1.5 s, so the scalar is 7.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SLEEP(1.5) + 7")).toInt(), 7);
    Settle();

    EXPECT_EQ(ocupado, 1) << "a busy cursor while waiting";
    EXPECT_EQ(mensaje, QStringLiteral("Esperando respuesta del servidor de base de datos…"));
    EXPECT_GT(pintadasEsperando, 0) << "the window painted while the statement waited";
    // The close attempted during the wait must leave the window open. Once the answer has come,
    // the busy depth is back to 0, the message is cleared and closing succeeds.
    EXPECT_TRUE(visibleTrasCerrar) << "no window closes under a waiting statement";
    EXPECT_EQ(ui->BusyDepth(), 0);
    EXPECT_TRUE(principal.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(principal.close()) << "closes once the answer has come";
}

// New settings are tried when saved and, when they connect, used at once by the running
// program; values that do not connect keep the dialog open with the reason in Spanish.
TEST_F(ConnectionTest, NewSettingsApplyAtOnceAfterTheyConnect)
{
    TdmgMain module(nullptr, exeFolder.Path());
    module.dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
    module.Connect();
    // This returns the server's id for the module's current session. A different id after saving
    // shows that it reconnected.
    const auto sesion = [&module] {
        TDbQuery q(module.dbConn.get());
        q.Open(QStringLiteral("SELECT CONNECTION_ID() AS id"));
        return q.FieldByName(QStringLiteral("id")).AsLargeInt();
    };
    const qint64 antes = sesion();
    TfrmPrincipal principal(module);
    const QString puerto = module.dbConn->Param(QStringLiteral("Port"));
    // The server list names a closed port first and the real one second.
    const QString lista = QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(ClosedLoopbackPort()).arg(puerto);
    QStringList errores;
    ui->OnShowModal = [&](QWidget* w) {
        auto* d = qobject_cast<TfrmConfigConexion*>(w);
        ASSERT_NE(d, nullptr);
        d->edtBaseDatos->setText(DatabaseName);
        d->edtPassword->setText(QStringLiteral("no-es-la-clave"));
        // The first save, with a wrong password, must fail and keep the dialog open with the
        // translated reason. The second save, with the list and the right password, closes it with
        // OK.
        d->btnGuardar->click();
        errores << d->lblError->text();
        EXPECT_EQ(d->property("ModalResult").toInt(), 0) << "still open";
        d->edtServidor->setText(lista);
        d->edtPassword->setText(QString::fromUtf8(rightPassword));
        d->btnGuardar->click();
        EXPECT_EQ(d->property("ModalResult").toInt(), int(mrOk));
    };
    ui->Expect(mrOk);
    ui->AutoAcknowledgeMessages = true;
    principal.miConfigConexionClick();
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains(QStringLiteral("no ha aceptado el usuario o la contraseña"))) << errores[0].toStdString();
    EXPECT_FALSE(errores[0].contains(QStringLiteral("Access denied"))) << errores[0].toStdString();
    EXPECT_EQ(LastMessage(*ui).Text, QStringLiteral("La nueva configuración de la conexión ya está en uso."));
    EXPECT_NE(sesion(), antes) << "connected again, no restart";
    EXPECT_EQ(module.dbConn->Param(QStringLiteral("Server")), lista);
    // The label must show the second entry of the list, the one that answered.
    EXPECT_TRUE(principal.lblConexion->text().contains(QStringLiteral(" en 127.0.0.1:") + puerto + QStringLiteral(" como ")))
        << "the server of the list in use: " << principal.lblConexion->text().toStdString();
}

TEST(DesktopFiles, InstalledForLinuxDesktops)
{
    TempDir prefix;
    QProcess install;
    // cmake installs the build into a temporary prefix. The timeouts are 120 s for install and 30
    // s for validation.
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(PASTELERIAS_BINARY_DIR),
                                            QStringLiteral("--prefix"), prefix.Path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString desktop = prefix.Path(QStringLiteral("share/applications/pasteleria.desktop"));
    const QString icon = prefix.Path(QStringLiteral("share/icons/hicolor/scalable/apps/pasteleria.svg"));
    EXPECT_TRUE(QFileInfo(prefix.Path(QStringLiteral("bin/pasteleria"))).isExecutable());
    EXPECT_TRUE(QFile::exists(prefix.Path(QStringLiteral("bin/dmg_Main.ini"))));
    ASSERT_TRUE(QFile::exists(desktop));
    ASSERT_TRUE(QFile::exists(icon));

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {desktop});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    const QString text = QString::fromUtf8(prefix.Read(QStringLiteral("share/applications/pasteleria.desktop")));
    // Newlines on both sides make each match a whole line of the desktop file.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=pasteleria\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=pasteleria\n")));

    // The icon draws, from the file and from the program's resources.
    EXPECT_FALSE(QIcon(icon).pixmap(64, 64).isNull());
    EXPECT_FALSE(QApplication::windowIcon().pixmap(64, 64).isNull());
}

}  // namespace
