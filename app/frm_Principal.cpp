/*
 * Builds the program's main window: a tab area that gives way to a welcome label when it is empty,
 * menu and toolbar actions that open the screens, and a status bar showing the connection and the
 * company. The constructor builds the widgets, wires the actions, restores the saved geometry and
 * registers the window in several global hooks; the destructor clears each of those hooks again.
 * ActualizarEstado enables or disables the actions from the connection state, and runs again on
 * the data module's signals and after each timer check of an idle connection. While the server is
 * awaited, an application-wide filter refuses close events and only non-input events are
 * processed. EstablecerContexto sets the user and loads the companies, which only works while
 * connected, so it runs again after each reconnection.
 */
#include "frm_Principal.h"
#include "dmg_Main.h"
#include "frm_ConfigConexion.h"
#include "frm_ConfigEnvioEditor.h"
#include "frm_OrdenesFabricacion.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "frm_TrazabilidadLotes.h"
#include "uAppTheme.h"
#include "uArranque.h"
#include "uControls.h"
#include "uHostWindow.h"
#include "uDbErrorHandler.h"
#include "uExceptions.h"
#include "uUIAutoScaler.h"
#include "uUserInteraction.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// These are QSettings keys. The geometry and state are written on close and read at construction;
// the user and company ids are read when the context is set, and the company id is written when
// the user picks one.
const QString KeyGeometria = QStringLiteral("VentanaPrincipal/Geometria");
const QString KeyEstado = QStringLiteral("VentanaPrincipal/Estado");
const QString KeyUsuario = QStringLiteral("Usuario/Id");
const QString KeyEmpresa = QStringLiteral("Empresa/Id");

// SP_CustomBase stands for "no icon". The tooltip is the caption alone, or the caption followed by
// the shortcut in native text, such as " (Ctrl+Q)".
QAction* NewAction(QWidget* parent, const QString& name, const QString& caption, const QKeySequence& shortcut,
                   QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    if (icon != QStyle::SP_CustomBase) a->setIcon(parent->style()->standardIcon(icon));
    a->setToolTip(shortcut.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, shortcut.toString(QKeySequence::NativeText)));
    return a;
}

}  // namespace

QString TfrmPrincipal::CaptionOrdenesFabricacion() { return QStringLiteral("Órdenes de Fabricación y Elaboración"); }

QString TfrmPrincipal::CaptionPlanificacion() { return QStringLiteral("Planificación de Masas y Lotes de Producción"); }

TfrmPrincipal::TfrmPrincipal(TdmgMain& ADataModule, QWidget* AOwner) : QMainWindow(AOwner), FDataModule(ADataModule)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Planificación de Producción - Pastelería"));
    setWindowIcon(QIcon(QStringLiteral(":/iconos/pasteleria.svg")));
    CreateComponents();
    ConnectHandlers();
    TAppTheme::ApplyToForm(this);
    // This runs after CreateComponents because restoreState matches the toolbar by its object
    // name, so the toolbar must already exist.
    RestaurarVentana();
    SetHostMainWindow(this);
    TUIAutoScaler::SetMainForm(this);   // secondary screens open on this window's monitor
    // The planning screen's orders button: a tab when the screen lives in one of our tabs; a
    // modal list otherwise (a tab behind a modal planning window could not be reached).
    TfrmPlanificacionMasasProduccion::AbrirOrdenesFabricacion = [this](QWidget* AOwner) {
        if (AOwner && AOwner->window() == this) miOrdenesFabricacionClick();
        else MostrarOrdenesFabricacion(AOwner);
    };
    // The status and the enabled actions are set once now; the timer then checks again every
    // IntervaloComprobacionConexion.
    ActualizarEstado();
    tmrConexion->start();
    // The connection calls this tick during blocking waits, which lets repaints through while the
    // statement runs.
    FDataModule.dbConn->OnWaitTick = [this] { SeguirEsperando(); };
}

// The destructor clears each hook the constructor installed, and removes the event filter if the
// window dies in the middle of a wait. The host window and the scaler's main form are reset only
// if they still point at this window, so another window's registration is kept.
TfrmPrincipal::~TfrmPrincipal()
{
    FDataModule.dbConn->OnWaitTick = nullptr;
    if (FEsperas > 0) qApp->removeEventFilter(this);
    if (HostMainWindow() == this) SetHostMainWindow(nullptr);
    if (TUIAutoScaler::MainForm() == this) TUIAutoScaler::SetMainForm(nullptr);
    TfrmPlanificacionMasasProduccion::AbrirOrdenesFabricacion = nullptr;
}

void TfrmPrincipal::CreateComponents()
{
    pnlCentral = Named<QWidget>(this, QStringLiteral("pnlCentral"));
    auto* central = new QVBoxLayout(pnlCentral);
    central->setContentsMargins(0, 0, 0, 0);
    pgcPrincipal = Named<QTabWidget>(pnlCentral, QStringLiteral("pgcPrincipal"));
    pgcPrincipal->setTabsClosable(true);
    pgcPrincipal->setMovable(true);
    pgcPrincipal->setDocumentMode(true);
    central->addWidget(pgcPrincipal);
    // What the empty work area says, until a screen is opened.
    lblBienvenida = Named<QLabel>(pnlCentral, QStringLiteral("lblBienvenida"));
    lblBienvenida->setAlignment(Qt::AlignCenter);
    lblBienvenida->setTextFormat(Qt::RichText);
    lblBienvenida->setText(QStringLiteral(
        "<p><img src=\":/iconos/pasteleria.svg\" width=\"96\" height=\"96\"></p>"
        "<p style=\"font-size:16pt\">Planificación de masas y producción</p>"
        "<p>Producción &gt; <b>Planificación por receta</b> (Ctrl+1): masas, lotes y reparto de sabores.<br>"
        "Producción &gt; <b>Cálculo por pedidos pendientes</b> (Ctrl+2): déficit y lotes desde los pedidos.</p>"));
    // The welcome label gets stretch 1 so that it fills the work area while the hidden tab widget
    // takes no room.
    central->addWidget(lblBienvenida, 1);
    setCentralWidget(pnlCentral);
    // The initial visibility is set now, before any tab exists.
    MostrarBienvenida();

    miPlanificacion = NewAction(this, QStringLiteral("miPlanificacion"), QStringLiteral("&Planificación por receta"),
                                QKeySequence(Qt::CTRL | Qt::Key_1), QStyle::SP_FileDialogDetailedView);
    miCalculoPedidos = NewAction(this, QStringLiteral("miCalculoPedidos"), QStringLiteral("&Cálculo por pedidos pendientes..."),
                                 QKeySequence(Qt::CTRL | Qt::Key_2), QStyle::SP_BrowserReload);
    miOrdenesFabricacion = NewAction(this, QStringLiteral("miOrdenesFabricacion"), QStringLiteral("Ó&rdenes de fabricación"),
                                     QKeySequence(Qt::CTRL | Qt::Key_3), QStyle::SP_FileDialogListView);
    miMonitorFabricacion = NewAction(this, QStringLiteral("miMonitorFabricacion"), QStringLiteral("&Monitor de fabricación"),
                                     QKeySequence(Qt::CTRL | Qt::Key_4), QStyle::SP_ComputerIcon);
    miTrazabilidadLotes = NewAction(this, QStringLiteral("miTrazabilidadLotes"), QStringLiteral("&Trazabilidad de lotes"),
                                    QKeySequence(Qt::CTRL | Qt::Key_6), QStyle::SP_FileDialogContentsView);
    miConfigConexion = NewAction(this, QStringLiteral("miConfigConexion"), QStringLiteral("Configuración de la &conexión..."),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), QStyle::SP_DriveNetIcon);
    miCerrarPestana = NewAction(this, QStringLiteral("miCerrarPestana"), QStringLiteral("Cerrar &pestaña"),
                                QKeySequence(Qt::CTRL | Qt::Key_W));
    miSalir = NewAction(this, QStringLiteral("miSalir"), QStringLiteral("&Salir"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                        QStyle::SP_DialogCloseButton);
    miAcercaDe = NewAction(this, QStringLiteral("miAcercaDe"), QStringLiteral("&Acerca de..."), QKeySequence(Qt::CTRL | Qt::Key_F1),
                           QStyle::SP_MessageBoxInformation);

    mnuArchivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
    mnuArchivo->setObjectName(QStringLiteral("mnuArchivo"));
    mnuArchivo->addAction(miConfigConexion);
    mnuPerfilesEnvio = mnuArchivo->addMenu(QStringLiteral("Perfiles de &envío"));
    mnuPerfilesEnvio->setObjectName(QStringLiteral("mnuPerfilesEnvio"));
    miNuevoPerfilEnvio = NewAction(this, QStringLiteral("miNuevoPerfilEnvio"), QStringLiteral("&Nuevo perfil de envío..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_5));
    mnuPerfilesEnvio->addAction(miNuevoPerfilEnvio);
    addAction(miNuevoPerfilEnvio);   // its shortcut works before the menu was ever opened
    mnuArchivo->addSeparator();
    mnuArchivo->addAction(miCerrarPestana);
    mnuArchivo->addAction(miSalir);
    mnuProduccion = menuBar()->addMenu(QStringLiteral("&Producción"));
    mnuProduccion->setObjectName(QStringLiteral("mnuProduccion"));
    mnuProduccion->addAction(miPlanificacion);
    mnuProduccion->addAction(miCalculoPedidos);
    mnuProduccion->addSeparator();
    mnuProduccion->addAction(miOrdenesFabricacion);
    mnuProduccion->addAction(miMonitorFabricacion);
    mnuProduccion->addAction(miTrazabilidadLotes);
    mnuAyuda = menuBar()->addMenu(QStringLiteral("A&yuda"));
    mnuAyuda->setObjectName(QStringLiteral("mnuAyuda"));
    mnuAyuda->addAction(miAcercaDe);

    tbPrincipal = addToolBar(QStringLiteral("Principal"));
    tbPrincipal->setObjectName(QStringLiteral("tbPrincipal"));
    tbPrincipal->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbPrincipal->setMovable(false);
    tbPrincipal->addAction(miPlanificacion);
    tbPrincipal->addAction(miCalculoPedidos);
    tbPrincipal->addAction(miOrdenesFabricacion);
    tbPrincipal->addAction(miMonitorFabricacion);
    tbPrincipal->addSeparator();
    tbPrincipal->addAction(miConfigConexion);

    lblConexion = Named<QLabel>(this, QStringLiteral("lblConexion"));
    lblEmpresa = Named<QLabel>(this, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa:"));
    cbbEmpresa = new TComboBox(this, QStringLiteral("cbbEmpresa"));
    cbbEmpresa->setMinimumContentsLength(24);
    cbbEmpresa->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    statusBar()->addWidget(lblConexion, 1);
    // The timer is created stopped and started at the end of the constructor.
    tmrConexion = Named<QTimer>(this, QStringLiteral("tmrConexion"));
    tmrConexion->setInterval(IntervaloComprobacionConexion);
    statusBar()->addPermanentWidget(lblEmpresa);
    statusBar()->addPermanentWidget(cbbEmpresa);
}

void TfrmPrincipal::ConnectHandlers()
{
    // on() wraps a pointer to a member handler in a slot that runs the handler through RunHandler.
    // Handlers that return the opened screen have that pointer discarded here.
    const auto on = [this](auto handler) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    connect(miPlanificacion, &QAction::triggered, this, on(&TfrmPrincipal::miPlanificacionClick));
    connect(miCalculoPedidos, &QAction::triggered, this, on(&TfrmPrincipal::miCalculoPedidosClick));
    connect(miOrdenesFabricacion, &QAction::triggered, this, on(&TfrmPrincipal::miOrdenesFabricacionClick));
    connect(miMonitorFabricacion, &QAction::triggered, this, on(&TfrmPrincipal::miMonitorFabricacionClick));
    connect(miTrazabilidadLotes, &QAction::triggered, this, on(&TfrmPrincipal::miTrazabilidadLotesClick));
    connect(miConfigConexion, &QAction::triggered, this, on(&TfrmPrincipal::miConfigConexionClick));
    connect(miCerrarPestana, &QAction::triggered, this, on(&TfrmPrincipal::miCerrarPestanaClick));
    connect(miAcercaDe, &QAction::triggered, this, on(&TfrmPrincipal::miAcercaDeClick));
    // Salir calls close() directly, so the per-tab checks in closeEvent still apply.
    connect(miSalir, &QAction::triggered, this, &QWidget::close);
    // Id 0 asks the shared editor for a new profile rather than an existing one.
    connect(miNuevoPerfilEnvio, &QAction::triggered, this, [this] { RunHandler([this] { miPerfilEnvioClick(0); }); });
    // The profile entries are rebuilt from the database each time the menu is about to open.
    connect(mnuPerfilesEnvio, &QMenu::aboutToShow, this, [this] { RunHandler([this] { CargarPerfilesEnvio(); }); });
    connect(cbbEmpresa, &QComboBox::activated, this, on(&TfrmPrincipal::cbbEmpresaChange));
    connect(tmrConexion, &QTimer::timeout, this, &TfrmPrincipal::tmrConexionTimer);
    connect(&FDataModule, &TdmgMain::EstadoConexionCambiado, this, [this] { ActualizarEstado(); });
    connect(&FDataModule, &TdmgMain::EsperandoServidor, this, &TfrmPrincipal::EsperandoServidor);
    // currentChanged also fires when the first tab is added and when the last one is removed
    // (index -1), which is when the welcome label has to switch.
    connect(pgcPrincipal, &QTabWidget::currentChanged, this, [this] { MostrarBienvenida(); });
    connect(pgcPrincipal, &QTabWidget::tabCloseRequested, this,
            [this](int index) { RunHandler([this, index] { CerrarPestana(pgcPrincipal, index); }); });
}

void TfrmPrincipal::MostrarBienvenida()
{
    const bool vacio = pgcPrincipal->count() == 0;
    pgcPrincipal->setVisible(!vacio);
    lblBienvenida->setVisible(vacio);
}

// ---- window state -------------------------------------------------------------------------

void TfrmPrincipal::RestaurarVentana()
{
    const QSettings settings;
    // restoreGeometry returns false for missing or invalid data, and that is the first-run path;
    // the state is restored only together with a valid geometry.
    if (restoreGeometry(settings.value(KeyGeometria).toByteArray())) {
        restoreState(settings.value(KeyEstado).toByteArray());
        return;
    }
    // First run: as large as the screens need, within the screen's work area.
    QSize size(1280, 860);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is shrunk to fit the work area; for a 1366×728 area the size becomes
        // 1280×728.
        size = size.boundedTo(area.size());
        resize(size);
        // The window is centred by lining up its own centre with the centre of the work area.
        move(area.center() - rect().center());
    } else {
        resize(size);
    }
}

void TfrmPrincipal::GuardarVentana() const
{
    QSettings settings;
    settings.setValue(KeyGeometria, saveGeometry());
    settings.setValue(KeyEstado, saveState());
}

void TfrmPrincipal::closeEvent(QCloseEvent* event)
{
    // Every screen is asked; one that keeps unsaved work keeps the program open.
    while (pgcPrincipal->count() > 0) {
        if (!CerrarPestana(pgcPrincipal, 0)) {
            event->ignore();
            return;
        }
    }
    // The geometry is saved only when every tab has closed and the close goes ahead.
    GuardarVentana();
    QMainWindow::closeEvent(event);
}

// ---- context --------------------------------------------------------------------------------

void TfrmPrincipal::EstablecerContexto()
{
    const QSettings settings;
    bool ok = false;
    // A missing, non-numeric, zero or negative id falls back to 1; " 7 " gives 7 and "abc" gives
    // 1.
    const int usuario = settings.value(KeyUsuario).toString().trimmed().toInt(&ok);
    FDataModule.CurrentUserId = QString::number(ok && usuario > 0 ? usuario : 1);
    CargarEmpresas();
}

void TfrmPrincipal::CargarEmpresas()
{
    // The combo is cleared even when disconnected, which leaves it empty.
    cbbEmpresa->ClearItems();
    if (FDataModule.dbConn->Connected()) {
        TDbQuery q(FDataModule.dbConn.get(), QStringLiteral("qEmpresas"));
        q.Open(QStringLiteral("SELECT id, nombre FROM ge_empresas WHERE activo = 1 ORDER BY nombre ASC"));
        for (q.First(); !q.Eof(); q.Next())
            cbbEmpresa->AddItem(q.FieldByName(QStringLiteral("nombre")).AsString(), q.FieldByName(QStringLiteral("id")).AsInteger());
    }
    // A missing saved id reads as 0. When findData does not find it, the first company is
    // selected.
    const int guardada = QSettings().value(KeyEmpresa).toInt();
    const int index = cbbEmpresa->findData(guardada);
    SeleccionarEmpresa(index >= 0 ? index : 0);
}

void TfrmPrincipal::SeleccionarEmpresa(int AIndex)
{
    cbbEmpresa->SetItemIndex(AIndex);
    // The index is checked after setting it, because the combo may be empty; in that case the
    // company id and name become empty.
    const bool hay = cbbEmpresa->ItemIndex() >= 0;
    FDataModule.CurrentCompanyId = hay ? cbbEmpresa->SelectedData().toString() : QString();
    FDataModule.CurrentCompanyName = hay ? cbbEmpresa->Text() : QString();
    // A choice only when there is one to make.
    cbbEmpresa->setVisible(cbbEmpresa->Count() > 1);
    lblEmpresa->setText(cbbEmpresa->Count() > 1 ? QStringLiteral("Empresa:")
                        : hay                   ? QStringLiteral("Empresa: %1").arg(FDataModule.CurrentCompanyName)
                                                : QStringLiteral("Sin empresa activa"));
    ActualizarEstado();
}

void TfrmPrincipal::cbbEmpresaChange()
{
    SeleccionarEmpresa(cbbEmpresa->ItemIndex());
    if (!FDataModule.CurrentCompanyId.isEmpty()) QSettings().setValue(KeyEmpresa, FDataModule.CurrentCompanyId);
}

void TfrmPrincipal::ActualizarEstado()
{
    // The per-state text is used only while Connected() is true; otherwise the text stays "Sin
    // conexión".
    const bool conectado = FDataModule.dbConn->Connected();
    const TDbConnection& c = *FDataModule.dbConn;
    QString texto = QStringLiteral("Sin conexión con la base de datos");
    if (conectado) {
        switch (c.State()) {
        case TConnectionState::Connected:
            texto = QStringLiteral("Conectado a %1 en %2 como %3")
                        .arg(c.Param(QStringLiteral("Database")), c.CurrentServer(), c.Param(QStringLiteral("User_Name")));
            break;
        case TConnectionState::Reconnecting:
            texto = QStringLiteral("Reconectando con la base de datos…");
            break;
        case TConnectionState::Disconnected:
            texto = QStringLiteral("Sin conexión con la base de datos: se volverá a intentar en la próxima operación");
            break;
        }
    }
    lblConexion->setText(texto);
    miPlanificacion->setEnabled(conectado);
    mnuPerfilesEnvio->setEnabled(conectado);
    miNuevoPerfilEnvio->setEnabled(conectado);
    // Cálculo por pedidos also needs a selected company, since it passes the company id to the
    // plan.
    miCalculoPedidos->setEnabled(conectado && !FDataModule.CurrentCompanyId.isEmpty());
    miOrdenesFabricacion->setEnabled(conectado);
    miMonitorFabricacion->setEnabled(conectado);
    miTrazabilidadLotes->setEnabled(conectado);
}

void TfrmPrincipal::EsperandoServidor(bool AEsperando)
{
    if (AEsperando) {
        // Nested waits are counted: only the first installs the filter and the busy state, and
        // only the last one removes them.
        if (FEsperas++ > 0) return;
        qApp->installEventFilter(this);   // no window closes under a waiting statement
        UI().BeginBusy();
        statusBar()->showMessage(QStringLiteral("Esperando respuesta del servidor de base de datos…"));
        statusBar()->repaint();   // connecting blocks the event loop: shown now or never
    } else {
        // An end signal that arrives when the counter is already 0 is ignored, so the counter
        // never goes negative.
        if (FEsperas == 0 || --FEsperas > 0) return;
        statusBar()->clearMessage();
        UI().EndBusy();
        qApp->removeEventFilter(this);
    }
}

// Paint and expose events only: keys and clicks wait in the queue until the server answers.
void TfrmPrincipal::SeguirEsperando() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

bool TfrmPrincipal::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Close events for any widget are ignored and consumed while a wait is in progress; all other
    // events pass through.
    if (FEsperas > 0 && AEvento->type() == QEvent::Close && AObjeto->isWidgetType()) {
        AEvento->ignore();
        return true;
    }
    return QMainWindow::eventFilter(AObjeto, AEvento);
}

void TfrmPrincipal::tmrConexionTimer()
{
    TDbConnection& c = *FDataModule.dbConn;
    // The check is skipped while disconnected, inside a transaction or while a statement waits, so
    // it does not run alongside work in progress.
    if (!c.Connected() || c.InTransaction() || c.WaitingForServer()) return;
    try {
        c.EnsureAlive();
    } catch (const Exception&) {
        // The status bar says so; the next operation tries again and reports it.
    }
    // The state is refreshed whether EnsureAlive succeeded or threw.
    ActualizarEstado();
}

void TfrmPrincipal::CargarPerfilesEnvio()
{
    // Every entry except the new-profile action is removed and deleted, separator included. The
    // loop iterates over a copy returned by actions(), so removing entries during it is fine.
    for (QAction* a : mnuPerfilesEnvio->actions())
        if (a != miNuevoPerfilEnvio) {
            mnuPerfilesEnvio->removeAction(a);
            delete a;
        }
    if (!FDataModule.dbConn->Connected()) return;
    TDbQuery q(FDataModule.dbConn.get(), QStringLiteral("qPerfilesEnvio"));
    q.Open(QStringLiteral("SELECT id, nombre_perfil FROM ge_config_envio ORDER BY nombre_perfil"));
    // The separator is added only when profiles exist, giving the order: new profile, separator,
    // profiles.
    if (!q.IsEmpty()) mnuPerfilesEnvio->addSeparator();
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("id")).AsInteger();
        QAction* a = mnuPerfilesEnvio->addAction(q.FieldByName(QStringLiteral("nombre_perfil")).AsString());
        a->setObjectName(QStringLiteral("miPerfilEnvio%1").arg(id));
        // Each action captures its own id by value.
        connect(a, &QAction::triggered, this, [this, id] { RunHandler([this, id] { miPerfilEnvioClick(id); }); });
    }
}

// ---- entries --------------------------------------------------------------------------------

TfrmPlanificacionMasasProduccion* TfrmPrincipal::miPlanificacionClick()
{
    return MostrarEnPestana<TfrmPlanificacionMasasProduccion>(this, CaptionPlanificacion());
}

TfrmOrdenesFabricacion* TfrmPrincipal::miOrdenesFabricacionClick()
{
    return MostrarEnPestana<TfrmOrdenesFabricacion>(this, CaptionOrdenesFabricacion());
}

void TfrmPrincipal::miMonitorFabricacionClick() { MostrarMonitorFabricacion(); }

TfrmTrazabilidadLotes* TfrmPrincipal::miTrazabilidadLotesClick()
{
    return MostrarEnPestana<TfrmTrazabilidadLotes>(this, TfrmTrazabilidadLotes::Caption());
}

void TfrmPrincipal::miCalculoPedidosClick()
{
    const QDate hoy = QDate::currentDate();
    // The plan covers today through today plus 30 days for the current company; an empty company
    // id would become 0, but this action is disabled without a company.
    TfrmPlanificacionMasasProduccion::MostrarPlan(this, FDataModule.CurrentCompanyId.toInt(), 0, 0, false, hoy, hoy.addDays(30),
                                                  QString());
}

void TfrmPrincipal::miConfigConexionClick()
{
    // When disconnected, connecting goes through ConectarConDialogo, and the context is reloaded
    // only if that connection succeeds.
    if (!FDataModule.dbConn->Connected()) {
        if (ConectarConDialogo(FDataModule, this, QString())) EstablecerContexto();
        ActualizarEstado();
        return;
    }
    TfrmConfigConexion dialogo(FDataModule, this);
    dialogo.ProbarAntesDeGuardar = true;   // only values that connect replace the running ones
    if (UI().ShowModal(&dialogo) != mrOk) return;
    AplicarParametros(*FDataModule.dbConn, dialogo.Parametros());   // as tested, whatever the environment says
    AplicarConfiguracion();
}

void TfrmPrincipal::AplicarConfiguracion()
{
    // The screens keep what they show and use the new connection from their next statement.
    try {
        // If reconnecting fails, the error is shown and the status refreshed; the new parameters
        // stay applied to the connection.
        FDataModule.ConnectAgain();
    } catch (const Exception& e) {
        UI().ShowError(DbErrorText(e), QStringLiteral("Configuración de la conexión"));
        ActualizarEstado();
        return;
    }
    // The user and the companies are reloaded, because the new database may list different
    // companies.
    EstablecerContexto();
    ActualizarEstado();
    UI().ShowInformation(QStringLiteral("La nueva configuración de la conexión ya está en uso."),
                         QStringLiteral("Configuración de la conexión"));
}

void TfrmPrincipal::miPerfilEnvioClick(int AConfigEnvioId)
{
    // The same application-wide editor the send-document dialog configures its accounts with.
    TfrmConfigEnvioEditor* editor = ConfigEnvioEditor();
    // The editor is shared, so its parent form and profile id are set again on every call, with 0
    // for a new profile.
    editor->SetParentForm(this);
    editor->SetConfigEnvioId(AConfigEnvioId);
    UI().ShowModal(editor);
}

void TfrmPrincipal::miCerrarPestanaClick()
{
    // currentIndex is -1 when no tab is open, and then nothing is closed.
    if (pgcPrincipal->currentIndex() >= 0) CerrarPestana(pgcPrincipal, pgcPrincipal->currentIndex());
}

void TfrmPrincipal::miAcercaDeClick()
{
    const TDbConnection& c = *FDataModule.dbConn;
    // The dialog shows the application version, the connected database and server, and the Qt
    // version in use at run time.
    UI().ShowInformation(QStringLiteral("Planificación de masas y producción\n"
                                        "Versión %1\n\n"
                                        "Masas, lotes, masa madre, reparto de sabores, órdenes de fabricación y stock envasado.\n\n"
                                        "Base de datos: %2 en %3\n"
                                        "Qt %4")
                             .arg(QCoreApplication::applicationVersion(), c.Param(QStringLiteral("Database")),
                                  c.CurrentServer(), QString::fromLatin1(qVersion())),
                         QStringLiteral("Acerca de"));
}
