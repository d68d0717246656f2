/*
 * Shows one day's manufacturing orders in a grid with four state counters above it, narrowed by
 * date and workshop, and refreshes every 10 seconds while the auto-refresh box is ticked. Every
 * refresh goes through RefrescarMonitor, which rebuilds and reopens qryMonitor and then recounts
 * its rows in ActualizarContadores. The date, workshop, button, timer and first showing all lead
 * there. The timer is stopped while any refresh or its error box is on screen and restarted a full
 * interval later. It also stops whenever the window is hidden. qryMonitor needs dmgMain to exist
 * at construction and is released after the grid lets go of it.
 */
#include "frm_MonitorFabricacion.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uDataSetGrid.h"
#include "uExceptions.h"
#include "uInstanciaAplicacion.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "uOrdenesConsultas.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// Stays null until the orders list creates the single monitor; FormDestroy clears it again, but
// only when it points at the window being destroyed.
TfrmMonitorFabricacion* frmMonitorFabricacion = nullptr;

namespace {

// In milliseconds: 10000 ms is the 10 seconds the checkbox caption promises.
constexpr int IntervaloRefresco = 10000;

// Builds a style sheet from a UTF-8 literal.
const QString Estilo(const char* css) { return QString::fromUtf8(css); }

}  // namespace

TfrmMonitorFabricacion::TfrmMonitorFabricacion(QWidget* AOwner) : QWidget(AOwner, Qt::Window)
{
    setObjectName(QStringLiteral("frmMonitorFabricacion"));
    setWindowTitle(QStringLiteral("Monitor de Fabricación en Tiempo Real"));
    // The widgets must exist before handlers are connected, and both before FormCreate binds the
    // grid and loads the workshops.
    CreateComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmMonitorFabricacion::~TfrmMonitorFabricacion() { FormDestroy(); }

void TfrmMonitorFabricacion::CreateComponents()
{
    resize(1000, 650);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlTop = Named<QWidget>(this, QStringLiteral("pnlTop"));
    pnlTop->setAutoFillBackground(true);
    pnlTop->setStyleSheet(Estilo("#pnlTop { background-color: rgb(44,44,44); }"));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(15, 10, 15, 10);
    lblTitle = Named<QLabel>(pnlTop, QStringLiteral("lblTitle"), QStringLiteral("MONITOR DE FABRICACIÓN EN PLANTA"));
    lblTitle->setStyleSheet(Estilo("color: white; font-size: 16pt; font-weight: bold;"));
    top->addWidget(lblTitle);
    root->addWidget(pnlTop);

    pnlFiltros = Named<QWidget>(this, QStringLiteral("pnlFiltros"));
    // The palette's own field colour, so its labels' text reads on it under any palette.
    pnlFiltros->setStyleSheet(Estilo("#pnlFiltros { background-color: palette(base); }"));
    auto* filtros = new QHBoxLayout(pnlFiltros);
    filtros->setContentsMargins(15, 8, 15, 8);
    lblFecha = Named<QLabel>(pnlFiltros, QStringLiteral("lblFecha"), QStringLiteral("Fecha:"));
    dtpFecha = Named<QDateEdit>(pnlFiltros, QStringLiteral("dtpFecha"));
    dtpFecha->setCalendarPopup(true);
    dtpFecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lblObrador = Named<QLabel>(pnlFiltros, QStringLiteral("lblObrador"), QStringLiteral("Obrador:"));
    cbbObrador = new TComboBox(pnlFiltros, QStringLiteral("cbbObrador"));
    cbbObrador->setMinimumWidth(220);
    btnRefrescar = Named<QPushButton>(pnlFiltros, QStringLiteral("btnRefrescar"), QStringLiteral("Actualizar"));
    chkAutoRefresh = Named<QCheckBox>(pnlFiltros, QStringLiteral("chkAutoRefresh"), QStringLiteral("Auto-refresco (cada 10s)"));
    chkAutoRefresh->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{lblFecha, dtpFecha, lblObrador, cbbObrador, btnRefrescar, chkAutoRefresh})
        filtros->addWidget(w);
    filtros->addStretch(1);
    root->addWidget(pnlFiltros);

    pnlKPIs = Named<QWidget>(this, QStringLiteral("pnlKPIs"));
    auto* kpis = new QHBoxLayout(pnlKPIs);
    kpis->setContentsMargins(15, 8, 15, 8);
    // Builds one counter box holding a big coloured number over a grey caption, and hands both
    // labels back through the reference parameters. The border rule is scoped to the box's object
    // name so it does not also frame the two labels inside.
    auto caja = [&](const QString& nombre, QLabel*& num, const QString& numName, QLabel*& titulo, const QString& tituloName,
                    const QString& texto, const char* color) {
        auto* box = Named<QWidget>(pnlKPIs, nombre);
        box->setStyleSheet(QStringLiteral("#%1 { background-color: white; border: 1px solid rgb(220,220,220); }").arg(nombre));
        auto* v = new QVBoxLayout(box);
        num = Named<QLabel>(box, numName, QStringLiteral("0"));
        num->setStyleSheet(QStringLiteral("color: %1; font-size: 22pt; font-weight: bold;").arg(QString::fromLatin1(color)));
        num->setAlignment(Qt::AlignCenter);
        titulo = Named<QLabel>(box, tituloName, texto);
        titulo->setStyleSheet(Estilo("color: grey;"));
        titulo->setAlignment(Qt::AlignCenter);
        v->addWidget(num);
        v->addWidget(titulo);
        kpis->addWidget(box);
    };
    caja(QStringLiteral("pnlKpiTotal"), lblKpiTotalNum, QStringLiteral("lblKpiTotalNum"), lblKpiTotalTitle,
         QStringLiteral("lblKpiTotalTitle"), QStringLiteral("Total Órdenes"), "rgb(44,44,44)");
    caja(QStringLiteral("pnlKpiPend"), lblKpiPendNum, QStringLiteral("lblKpiPendNum"), lblKpiPendTitle,
         QStringLiteral("lblKpiPendTitle"), QStringLiteral("Pendientes / Pesaje"), "rgb(0,102,0)");
    caja(QStringLiteral("pnlKpiAmasando"), lblKpiAmasandoNum, QStringLiteral("lblKpiAmasandoNum"), lblKpiAmasandoTitle,
         QStringLiteral("lblKpiAmasandoTitle"), QStringLiteral("En Amasado"), "rgb(0,0,170)");
    caja(QStringLiteral("pnlKpiFin"), lblKpiFinNum, QStringLiteral("lblKpiFinNum"), lblKpiFinTitle,
         QStringLiteral("lblKpiFinTitle"), QStringLiteral("Finalizadas"), "rgb(128,68,0)");
    root->addWidget(pnlKPIs);

    dbgMonitor = Named<QTableView>(this, QStringLiteral("dbgMonitor"));
    // Column 5 is estado_nombre in the column list bound in FormCreate (id 0, obrador 1, receta 2,
    // masas 3, multiplicador 4, estado 5); moving columns there means moving this index too.
    dbgMonitor->setItemDelegateForColumn(5, new TEstadoOrdenDelegate(dbgMonitor));
    root->addWidget(dbgMonitor, 1);

    tmrAutoRefresh = Named<QTimer>(this, QStringLiteral("tmrAutoRefresh"));
    // Only the interval is set here; FormCreate starts the timer once the query exists.
    tmrAutoRefresh->setInterval(IntervaloRefresco);
}

void TfrmMonitorFabricacion::ConnectHandlers()
{
    using T = TfrmMonitorFabricacion;
    // Wraps a handler so that it runs inside RunHandler, which gives every user action the same
    // error handling.
    const auto on = [this](void (T::*handler)()) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    connect(btnRefrescar, &QPushButton::clicked, this, on(&T::btnRefrescarClick));
    connect(dtpFecha, &QDateEdit::dateChanged, this, on(&T::dtpFechaChange));
    // activated fires only for the user's choices, so SetItemIndex in CargarObradoresMonitor does
    // not trigger a refresh.
    connect(cbbObrador, &QComboBox::activated, this, on(&T::cbbObradorChange));
    connect(chkAutoRefresh, &QCheckBox::clicked, this, on(&T::chkAutoRefreshClick));
    connect(dbgMonitor, &QTableView::doubleClicked, this, on(&T::dbgMonitorDblClick));
    // The timer shows its own errors: it must not run on while one is on screen.
    connect(tmrAutoRefresh, &QTimer::timeout, this, &T::tmrAutoRefreshTimer);
}

void TfrmMonitorFabricacion::FormCreate()
{
    // Everything below opens statements on dmgMain's connection, so the form cannot be built
    // without it.
    if (!dmgMain) throw Exception(QStringLiteral("El módulo de datos dmgMain no está creado"));
    TAppTheme::ApplyToForm(this);
    // Client colours of the panels come after the theme, which sets the base font and text colour.
    pnlFiltros->setAutoFillBackground(true);
    // The query must exist before BindGrid, which the grid reads from, and before the timer can
    // tick.
    qryMonitor = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qryMonitor"));
    BindGrid(dbgMonitor, qryMonitor.get(),
             {{QStringLiteral("id"), QStringLiteral("Nº OF"), 55, TColumnAlignment::Default},
              {QStringLiteral("obrador_nombre"), QStringLiteral("Obrador"), 140, TColumnAlignment::Default},
              {QStringLiteral("receta_nombre"), QStringLiteral("Receta / Producto"), 240, TColumnAlignment::Default},
              {QStringLiteral("numero_masas"), QStringLiteral("Masas"), 50, TColumnAlignment::Center},
              {QStringLiteral("multiplicador"), QStringLiteral("Factor"), 50, TColumnAlignment::Center},
              {QStringLiteral("estado_nombre"), QStringLiteral("Estado Actual"), 110, TColumnAlignment::Center},
              {QStringLiteral("hora_inicio"), QStringLiteral("H. Inicio"), 65, TColumnAlignment::Default},
              {QStringLiteral("hora_fin"), QStringLiteral("H. Fin"), 65, TColumnAlignment::Default},
              {QStringLiteral("temp_masa_final"), QStringLiteral("Temp Masa"), 75, TColumnAlignment::Default},
              {QStringLiteral("consumos_count"), QStringLiteral("Lotes Pesados"), 85, TColumnAlignment::Center}});
    // Set with signals blocked, so it does not trigger a refresh before the workshops are loaded;
    // the first refresh comes from showEvent.
    SetFecha(QDate::currentDate());
    CargarObradoresMonitor();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window on the primary screen's available area; with no screen it stays where
        // the system puts it.
        move(area.center() - rect().center());
    }
    tmrAutoRefresh->start();
}

void TfrmMonitorFabricacion::FormDestroy()
{
    // The timer stops first so no tick can reach a query that is about to be released.
    tmrAutoRefresh->stop();
    // The grid is unbound before the query is reset so that it never holds a freed dataset.
    UnbindGrid(dbgMonitor);
    qryMonitor.reset();
    // Clears the global only if it still points at this window, so destroying any other instance
    // leaves it alone.
    if (frmMonitorFabricacion == this) frmMonitorFabricacion = nullptr;
}

void TfrmMonitorFabricacion::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar shows what it had; an opening refreshes.
    if (!event->spontaneous()) RunHandler([this] { FormShow(); });
    // hideEvent stopped the timer, so it resumes here if the box is still ticked, with a full
    // interval before the first tick.
    if (chkAutoRefresh->isChecked() && !tmrAutoRefresh->isActive()) tmrAutoRefresh->start(IntervaloRefresco);
}

void TfrmMonitorFabricacion::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nobody watches a closed or minimised monitor: no refreshes, and no error boxes for them.
    tmrAutoRefresh->stop();
}

void TfrmMonitorFabricacion::SetFecha(const QDate& ADate)
{
    // The blocker stops dateChanged, so dtpFechaChange does not run for a date set from code.
    const QSignalBlocker block(dtpFecha);
    dtpFecha->setDate(ADate);
}

void TfrmMonitorFabricacion::CargarObradoresMonitor()
{
    // Entry 0 is the catch-all with no data; RefrescarMonitor reads index 0 as workshop 0, meaning
    // no filter. All workshops are listed here, active or not.
    cbbObrador->ClearItems();
    cbbObrador->AddItem(QStringLiteral("TODOS LOS OBRADORES"));
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryObradoresMonitor"));
    q.Open(QStringLiteral("SELECT id, nombre FROM ge_obradores ORDER BY nombre"));
    for (q.First(); !q.Eof(); q.Next())
        cbbObrador->AddItem(q.FieldByName(QStringLiteral("nombre")).AsString(), q.FieldByName(QStringLiteral("id")).AsInteger());
    cbbObrador->SetItemIndex(0);
}

void TfrmMonitorFabricacion::FormShow() { RefrescarMonitor(); }
void TfrmMonitorFabricacion::btnRefrescarClick()
{
    // As for the timer's own refresh: while this one's error is on screen no tick may stack a
    // second box behind it; the timer starts again a full interval later.
    tmrAutoRefresh->stop();
    // The guard restarts the timer when the method leaves, whether the refresh succeeded or raised
    // an error.
    const auto resume = qScopeGuard([this] {
        if (chkAutoRefresh->isChecked()) tmrAutoRefresh->start(IntervaloRefresco);
    });
    RunHandler([this] { RefrescarMonitor(); });
}
void TfrmMonitorFabricacion::dtpFechaChange() { RefrescarMonitor(); }
void TfrmMonitorFabricacion::cbbObradorChange() { RefrescarMonitor(); }

void TfrmMonitorFabricacion::tmrAutoRefreshTimer()
{
    // Paused while the refresh (and any error it shows) runs; the next one comes a full
    // interval later, as long as the box is still ticked.
    tmrAutoRefresh->stop();
    // A tick already queued when the window was closed finds it hidden and lets it rest.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()) return;
    // The restart follows the same hidden test, so a tick whose refresh ran while the window was
    // being closed does not wake the timer again.
    const auto resume = qScopeGuard([this] {
        if (chkAutoRefresh->isChecked() && !(testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()))
            tmrAutoRefresh->start(IntervaloRefresco);
    });
    // Another screen's statement is waiting for the server on this connection: the next tick.
    if (qryMonitor->Connection() && qryMonitor->Connection()->WaitingForServer()) return;
    RunHandler([this] { RefrescarMonitor(); });
}

void TfrmMonitorFabricacion::chkAutoRefreshClick()
{
    // Starting again resets the countdown, so the first tick after ticking the box comes a full 10
    // seconds later.
    if (chkAutoRefresh->isChecked())
        tmrAutoRefresh->start(IntervaloRefresco);
    else
        tmrAutoRefresh->stop();
}

void TfrmMonitorFabricacion::RefrescarMonitor()
{
    // Index 0 is the catch-all entry, giving 0 and SQL with no workshop parameter; any other entry
    // gives its stored id.
    const int obrador = cbbObrador->ItemIndex() > 0 ? cbbObrador->SelectedData().toInt() : 0;
    qryMonitor->DisableControls();
    // The guard re-enables controls even if building or opening the statement throws, so the grid
    // does not stay frozen after an error.
    const auto enable = qScopeGuard([this] { qryMonitor->EnableControls(); });
    qryMonitor->Close();
    // The connection is set again on every refresh to dmgMain's current one.
    qryMonitor->SetConnection(dmgMain->dbConn.get());
    qryMonitor->SetSQL(SqlMonitor(obrador > 0));
    qryMonitor->ParamByName(QStringLiteral("fecha")).SetAsDate(dtpFecha->date());
    // The obrador parameter is set only when SqlMonitor was asked for the filtered statement, the
    // only one that declares it.
    if (obrador > 0) qryMonitor->ParamByName(QStringLiteral("obrador")).SetAsInteger(obrador);
    qryMonitor->Open();
    ActualizarContadores();
}

void TfrmMonitorFabricacion::ActualizarContadores()
{
    int total = 0, pendientes = 0, amasando = 0, finalizadas = 0;
    // Walks every row: 2 PENDIENTE, 1 EN AMASADO, 1 FINALIZADA and 1 row in any other state give
    // 5, 2, 1, 1. Other states count only in the total.
    for (qryMonitor->First(); !qryMonitor->Eof(); qryMonitor->Next()) {
        ++total;
        const QString estado = qryMonitor->FieldByName(QStringLiteral("estado_nombre")).AsString();
        if (estado == QLatin1String("PENDIENTE")) ++pendientes;
        else if (estado == QLatin1String("EN AMASADO")) ++amasando;
        else if (estado == QLatin1String("FINALIZADA")) ++finalizadas;
    }
    lblKpiTotalNum->setText(QString::number(total));
    lblKpiPendNum->setText(QString::number(pendientes));
    lblKpiAmasandoNum->setText(QString::number(amasando));
    lblKpiFinNum->setText(QString::number(finalizadas));
}

void TfrmMonitorFabricacion::dbgMonitorDblClick()
{
    // A double click on an empty or closed grid does nothing.
    if (!qryMonitor->Active() || qryMonitor->IsEmpty()) return;
    if (!frmOrdenesFabricacionEditor) {
        // A single editor is shared across double clicks and created on first use; LiberarAlSalir
        // is handed it.
        frmOrdenesFabricacionEditor = new TfrmOrdenesFabricacionEditor(nullptr);
        LiberarAlSalir(frmOrdenesFabricacionEditor);
    }
    TfrmOrdenesFabricacionEditor& editor = *frmOrdenesFabricacionEditor;
    editor.FElaboracionId = qryMonitor->FieldByName(QStringLiteral("id")).AsString();
    // The shared editor keeps its result from the last showing, so it is reset before each new
    // one.
    editor.SetModalResult(mrNone);
    // The monitor reloads only when the editor closed with mrOk.
    if (UI().ShowModal(&editor) == mrOk) RefrescarMonitor();
}
