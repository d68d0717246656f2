/*
 * Lists manufacturing orders on the TfrmBaseList frame, with a workshop filter, a text search, a
 * preview tree of the current order and buttons for the monitor and labels. Explicit refreshes
 * reopen FQryMain at once. A typed search runs through TConsultaSegundoPlano, and its rows are
 * swapped into FQryMain through OpenWith. Each request takes a new FPeticionLista number, and rows
 * that come back under an older number are dropped. Rows replaced by a new list are freed a slice
 * at a time from a zero-interval timer. The preview tree follows the current row through
 * FQryMain's AfterScroll, which FormShow installs.
 */
#include "frm_OrdenesFabricacion.h"

#include "uImprimirEtiquetas.h"
#include "dmg_Main.h"
#include "frm_MonitorFabricacion.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "uAppTheme.h"
#include "uConsultaSegundoPlano.h"
#include "uDataSetGrid.h"
#include "uDbConnection.h"
#include "uDbErrorHandler.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uInstanciaAplicacion.h"
#include "uOrdenFabricacionDb.h"
#include "uOrdenesConsultas.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

namespace {

// The state column's field name, used in DefinirColumnas; its index there (6) is the column given
// the state delegate.
const QString CampoEstado = QStringLiteral("estado_nombre");

// Gives a widget a dark blue text colour through the theme.
void TextoMarino(QWidget* w) { TAppTheme::SetTextColor(w, QColor(0, 0, 128)); }

}  // namespace

TfrmOrdenesFabricacion::TfrmOrdenesFabricacion(QWidget* AOwner) : TfrmBaseList(AOwner)
{
    setObjectName(QStringLiteral("frmOrdenesFabricacion"));
    setWindowTitle(QStringLiteral("Órdenes de Fabricación y Elaboración"));
    CreateListComponents();
}

TfrmOrdenesFabricacion::~TfrmOrdenesFabricacion()
{
    FBusqueda.reset();   // nothing arrives for a screen that is going away
    // The AfterScroll callback captures this. It is cleared because FQryMain belongs to the base
    // class, which outlives this destructor, and no scroll during the base's teardown may reach
    // QryMainAfterScroll.
    if (FQryMain) FQryMain->AfterScroll = nullptr;
}

void TfrmOrdenesFabricacion::closeEvent(QCloseEvent* event)
{
    // A running search is abandoned before the base closes the window, so its rows no longer
    // arrive.
    if (FBusqueda) FBusqueda->Abandonar();
    TfrmBaseList::closeEvent(event);
}

void TfrmOrdenesFabricacion::CreateListComponents()
{
    auto* search = static_cast<QHBoxLayout*>(pnlSearch->layout());
    lblFiltroObrador = Named<QLabel>(pnlSearch, QStringLiteral("lblFiltroObrador"), QStringLiteral("  Obrador: "));
    cbFiltroObrador = new TComboBox(pnlSearch, QStringLiteral("cbFiltroObrador"));
    cbFiltroObrador->setFixedWidth(175);
    btnMonitorLive = Named<QPushButton>(pnlSearch, QStringLiteral("btnMonitorLive"), QStringLiteral(" Monitor de Planta"));
    btnMonitorLive->setFlat(true);
    TextoMarino(btnMonitorLive);
    // The controls go right after the search button, in order: workshop label, combo, monitor
    // button, labels button.
    const int after = search->indexOf(btnSearch) + 1;
    search->insertWidget(after, lblFiltroObrador);
    search->insertWidget(after + 1, cbFiltroObrador);
    search->insertWidget(after + 2, btnMonitorLive);
    btnEtiquetas = Named<QPushButton>(pnlSearch, QStringLiteral("btnEtiquetas"), QStringLiteral(" Etiquetas"));
    btnEtiquetas->setFlat(true);
    TextoMarino(btnEtiquetas);
    search->insertWidget(after + 3, btnEtiquetas);

    // The grid shares its area with the preview of the current order.
    auto* grid = static_cast<QHBoxLayout*>(pnlGrid->layout());
    splPreview = Named<QSplitter>(pnlGrid, QStringLiteral("splPreview"), Qt::Horizontal);
    // The main grid is taken out of pnlGrid's layout and put in the splitter, with the preview
    // panel on its right.
    grid->removeWidget(dbGridMain);
    splPreview->addWidget(dbGridMain);
    pnlPreviewArticulos = Named<QWidget>(splPreview, QStringLiteral("pnlPreviewArticulos"));
    auto* preview = new QVBoxLayout(pnlPreviewArticulos);
    preview->setContentsMargins(4, 0, 0, 0);
    lblPreviewTitle = Named<QLabel>(pnlPreviewArticulos, QStringLiteral("lblPreviewTitle"),
                                    QStringLiteral("  Árbol de Artículos a Producir (Orden Sel.):"));
    TextoMarino(lblPreviewTitle);
    tvListPreview = Named<QTreeWidget>(pnlPreviewArticulos, QStringLiteral("tvListPreview"));
    tvListPreview->setHeaderHidden(true);
    tvListPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvListPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvListPreview->setAllColumnsShowFocus(true);
    btnEditarArticulosDesdeLista = Named<QPushButton>(pnlPreviewArticulos, QStringLiteral("btnEditarArticulosDesdeLista"),
                                                      QStringLiteral("✎ Modificar Artículos y Cantidades..."));
    TextoMarino(btnEditarArticulosDesdeLista);
    preview->addWidget(lblPreviewTitle);
    preview->addWidget(tvListPreview, 1);
    preview->addWidget(btnEditarArticulosDesdeLista);
    splPreview->addWidget(pnlPreviewArticulos);
    // Stretch 1 against 0: when the window resizes, the grid takes the change and the preview
    // keeps its width.
    splPreview->setStretchFactor(0, 1);
    splPreview->setStretchFactor(1, 0);
    grid->addWidget(splPreview, 1);
    // Column 6 is CampoEstado in DefinirColumnas; both must move together.
    dbGridMain->setItemDelegateForColumn(6, new TEstadoOrdenDelegate(dbGridMain));

    using T = TfrmOrdenesFabricacion;
    const auto on = [this](void (T::*handler)()) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    connect(cbFiltroObrador, &QComboBox::activated, this, on(&T::cbFiltroObradorChange));
    connect(btnMonitorLive, &QPushButton::clicked, this, on(&T::btnMonitorLiveClick));
    connect(btnEditarArticulosDesdeLista, &QPushButton::clicked, this, on(&T::btnEditarArticulosDesdeListaClick));
    connect(btnEtiquetas, &QPushButton::clicked, this, on(&T::btnEtiquetasClick));
    // A double click on the tree edits the current order of the list, not the clicked tree item.
    connect(tvListPreview, &QTreeWidget::itemDoubleClicked, this, on(&T::btnEditClick));
}

void TfrmOrdenesFabricacion::FormShow()
{
    // The date filter field is set before the base FormShow.
    FDateFilterField = QStringLiteral("fecha");
    // The workshops load only on the first showing, so a later showing keeps the chosen workshop.
    if (cbFiltroObrador->Count() == 0) CargarFiltroObradores();
    TfrmBaseList::FormShow();
    // The preview keeps its width; the grid takes the rest.
    constexpr int AnchoPreview = 580;
    // For example, a 1400 px splitter becomes 820 for the grid and 580 for the preview; at 580 px
    // or less the sizes stay as they are.
    if (splPreview->width() > AnchoPreview) splPreview->setSizes({splPreview->width() - AnchoPreview, AnchoPreview});
    pnlSearch->setVisible(true);
    lblSearch->setText(QStringLiteral("Buscar Orden:"));
    // The refresh of the base's FormShow already showed the first order's tree.
    FQryMain->AfterScroll = [this](TDataSet&) { QryMainAfterScroll(); };
}

void TfrmOrdenesFabricacion::CargarFiltroObradores()
{
    cbFiltroObrador->setUpdatesEnabled(false);
    cbFiltroObrador->ClearItems();
    cbFiltroObrador->AddItem(QStringLiteral("[Todos los Obradores]"));
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryObradores"));
    // Only active workshops appear here, while the monitor lists them all.
    q.Open(QStringLiteral("SELECT id, nombre FROM ge_obradores WHERE activo = 1 ORDER BY nombre ASC"));
    for (q.First(); !q.Eof(); q.Next())
        cbFiltroObrador->AddItem(q.FieldByName(QStringLiteral("nombre")).AsString(), q.FieldByName(QStringLiteral("id")).AsInteger());
    cbFiltroObrador->setUpdatesEnabled(true);
    // SetItemIndex runs after updates are enabled again. The combo's handler is bound to
    // activated, so this does not refresh the list.
    cbFiltroObrador->SetItemIndex(0);
}

void TfrmOrdenesFabricacion::cbFiltroObradorChange() { btnRefreshClick(); }

TfrmOrdenesFabricacion::TFiltroLista TfrmOrdenesFabricacion::FiltroActual() const
{
    TFiltroLista filtro;
    // Index 0 is the catch-all entry, giving 0 (no filter).
    filtro.Obrador = cbFiltroObrador->ItemIndex() > 0 ? cbFiltroObrador->SelectedData().toInt() : 0;
    filtro.Busqueda = edtSearch->text().trimmed();
    filtro.Orden = FSoloOrdenId;
    return filtro;
}

// Static and given a copied filter, so the background search can prepare its own query without
// touching the window's state.
void TfrmOrdenesFabricacion::PrepararLista(TDbQuery& AQuery, const TFiltroLista& AFiltro)
{
    // The SQL declares the workshop, order and search parameters only when the flags ask for them,
    // so each parameter below is set under the same test.
    AQuery.SetSQL(SqlListaOrdenes(AFiltro.Obrador > 0, AFiltro.Busqueda, AFiltro.Orden > 0));
    if (AFiltro.Obrador > 0) AQuery.ParamByName(QStringLiteral("obrador_id")).SetAsInteger(AFiltro.Obrador);
    if (AFiltro.Orden > 0) AQuery.ParamByName(QStringLiteral("orden_id")).SetAsInteger(AFiltro.Orden);
    if (!AFiltro.Busqueda.isEmpty())
        AQuery.ParamByName(QStringLiteral("search")).SetAsString(QLatin1Char('%') + AFiltro.Busqueda + QLatin1Char('%'));
}

void TfrmOrdenesFabricacion::btnRefreshClick()
{
    if (!FQryMain) return;
    // Rows asked for now replace those of a typed search still running.
    ++FPeticionLista;
    if (FBusqueda) FBusqueda->Abandonar();
    FQryMain->Close();
    PrepararLista(*FQryMain, FiltroActual());
    // The columns are defined before and again after opening; ListaAbierta repeats them.
    DefinirColumnas();
    FQryMain->Open();
    ListaAbierta();
}

void TfrmOrdenesFabricacion::SearchTimerTimer()
{
    // Stopped first so that a single pause in typing runs one search.
    FTmrSearch->stop();
    if (!FQryMain || !dmgMain || !dmgMain->dbConn) {
        // Without the main query or a connection, the search falls back to an ordinary refresh.
        btnRefreshClick();
        return;
    }
    // Created on first use on dmgMain's connection and kept for later searches.
    if (!FBusqueda) FBusqueda = std::make_unique<TConsultaSegundoPlano>(*dmgMain->dbConn);
    const TFiltroLista filtro = FiltroActual();
    const quint64 peticion = ++FPeticionLista;
    // The filter is copied into the callbacks because they run after this method returns and
    // typing may change it meanwhile.
    FBusqueda->Ejecutar([filtro](TDbQuery& q) { PrepararLista(q, filtro); },
                        [this, filtro, peticion](TQueryResult filas) {
                            RecibirFilas(peticion, filtro, std::make_shared<TQueryResult>(std::move(filas)));
                        },
                        [](std::exception_ptr error) { RunHandler([&] { std::rethrow_exception(error); }); });
}

void TfrmOrdenesFabricacion::RecibirFilas(quint64 APeticion, const TFiltroLista& AFiltro, std::shared_ptr<TQueryResult> AFilas)
{
    // A newer request, typed or explicit, has taken FPeticionLista past this one.
    if (APeticion != FPeticionLista) return;   // the list was refreshed since
    if (dmgMain->dbConn->WaitingForServer()) {
        // The rows arrived while another statement of this window waits for the server: they
        // are shown once it has its answer, the preview's statement needs the connection.
        QTimer::singleShot(TDbConnection::WaitTickMs, this,
                           [this, APeticion, AFiltro, AFilas] { RecibirFilas(APeticion, AFiltro, AFilas); });
        return;
    }
    RunHandler([&] { MostrarFilas(AFiltro, std::move(*AFilas)); });
}

bool TfrmOrdenesFabricacion::BuscandoEnSegundoPlano() const { return FBusqueda && FBusqueda->Ocupada(); }

void TfrmOrdenesFabricacion::MostrarFilas(const TFiltroLista& AFiltro, TQueryResult AFilas)
{
    // The old rows are taken out of the query and handed to the slow release, so closing does not
    // pause for their freeing.
    LiberarPocoAPoco(FQryMain->CloseTakingRows());
    PrepararLista(*FQryMain, AFiltro);   // the statement the rows belong to, for whoever reads it
    DefinirColumnas();
    // Opens the query on the rows already fetched, with no second trip to the server.
    FQryMain->OpenWith(std::move(AFilas));
    ListaAbierta();
}

void TfrmOrdenesFabricacion::LiberarPocoAPoco(std::vector<QVariantList> AFilas)
{
    if (AFilas.empty()) return;
    // The rows shown until now may be the whole list, whose freeing takes longer than a frame:
    // it goes in slices between paints.
    if (FPorLiberar.empty()) FPorLiberar = std::move(AFilas);
    else std::move(AFilas.begin(), AFilas.end(), std::back_inserter(FPorLiberar));
    if (!FTmrLiberar) {
        FTmrLiberar = new QTimer(this);
        // A zero interval fires each time the event loop has finished its other events, so paints
        // come between slices.
        FTmrLiberar->setInterval(0);
        connect(FTmrLiberar, &QTimer::timeout, this, [this] {
            constexpr size_t FilasPorVez = 4000;
            // 4000 rows per tick: 10000 old rows are freed over three ticks (4000, 4000, 2000).
            for (size_t k = 0; k < FilasPorVez && !FPorLiberar.empty(); ++k) FPorLiberar.pop_back();
            if (FPorLiberar.empty()) {
                // shrink_to_fit gives back the vector's own buffer once it is empty.
                FPorLiberar.shrink_to_fit();
                FTmrLiberar->stop();
            }
        });
    }
    FTmrLiberar->start();
}

void TfrmOrdenesFabricacion::ListaAbierta()
{
    DefinirColumnas();
    // The preview shows the first row's order, or is emptied for an empty list.
    if (!FQryMain->IsEmpty())
        MostrarArbolOrden(FQryMain->FieldByName(QStringLiteral("id")).AsString());
    else
        tvListPreview->clear();
}

void TfrmOrdenesFabricacion::DefinirColumnas()
{
    FGridColumns = {{QStringLiteral("id"), QStringLiteral("Nº Orden"), 65, TColumnAlignment::Default},
                    {QStringLiteral("fecha"), QStringLiteral("Fecha"), 80, TColumnAlignment::Default},
                    {QStringLiteral("obrador_nombre"), QStringLiteral("Obrador"), 130, TColumnAlignment::Default},
                    {QStringLiteral("receta_nombre"), QStringLiteral("Receta / Producto"), 230, TColumnAlignment::Default},
                    {QStringLiteral("numero_masas"), QStringLiteral("Masas"), 50, TColumnAlignment::Center},
                    {QStringLiteral("multiplicador"), QStringLiteral("Factor"), 50, TColumnAlignment::Center},
                    {CampoEstado, QStringLiteral("Estado"), 100, TColumnAlignment::Center},
                    {QStringLiteral("hora_inicio"), QStringLiteral("H. Inicio"), 70, TColumnAlignment::Default},
                    {QStringLiteral("hora_fin"), QStringLiteral("H. Fin"), 70, TColumnAlignment::Default},
                    {QStringLiteral("temp_masa_final"), QStringLiteral("Temp. Masa"), 75, TColumnAlignment::Default},
                    {QStringLiteral("tiempo_real_minutos"), QStringLiteral("Duración (min)"), 85, TColumnAlignment::Default}};
    auto* model = qobject_cast<TDataSetTableModel*>(dbGridMain->model());
    // With no table model on the grid, FGridColumns is still updated but nothing is applied.
    if (!model) return;
    model->SetColumns(FGridColumns);
    SetColumnWidths(dbGridMain, FGridColumns);
}

void TfrmOrdenesFabricacion::QryMainAfterScroll()
{
    if (FQryMain && FQryMain->Active() && !FQryMain->IsEmpty())
        MostrarArbolOrden(FQryMain->FieldByName(QStringLiteral("id")).AsString());
    else
        tvListPreview->clear();
}

void TfrmOrdenesFabricacion::MostrarArbolOrden(const QString& AElaboracionId)
{
    // The recipe values below come from FQryMain's current row, so the id must belong to that row;
    // with no row the tree is emptied.
    if (AElaboracionId.isEmpty() || !FQryMain || !FQryMain->Active() || FQryMain->IsEmpty()) {
        tvListPreview->clear();
        return;
    }
    MostrarArbol(tvListPreview, ArbolOrden(*dmgMain->dbConn, AElaboracionId,
                                           FQryMain->FieldByName(QStringLiteral("receta_nombre")).AsString(),
                                           FQryMain->FieldByName(QStringLiteral("numero_masas")).AsString(),
                                           FQryMain->FieldByName(QStringLiteral("id_receta")).AsInteger()));
}

void TfrmOrdenesFabricacion::EditarOrden(const QString& AElaboracionId)
{
    // A fresh editor on the stack for each edit, destroyed on return; an empty id opens it for a
    // new order.
    TfrmOrdenesFabricacionEditor editor(nullptr);
    editor.FElaboracionId = AElaboracionId;
    if (UI().ShowModal(&editor) == mrOk) btnRefreshClick();
}

void TfrmOrdenesFabricacion::btnNewClick() { EditarOrden(QString()); }

void TfrmOrdenesFabricacion::btnEditClick()
{
    if (!FQryMain || !FQryMain->Active() || FQryMain->IsEmpty()) return;
    EditarOrden(FQryMain->FieldByName(QStringLiteral("id")).AsString());
}

void TfrmOrdenesFabricacion::btnEditarArticulosDesdeListaClick() { btnEditClick(); }

void TfrmOrdenesFabricacion::btnEtiquetasClick()
{
    // Column position of id, used to read that field in any row by number.
    if (!FQryMain->Active() || FQryMain->IsEmpty()) return;
    const int id = FQryMain->FieldByName(QStringLiteral("id")).Index();
    QList<int> ordenes;
    // Every selected row contributes its order id; with no selection, only the current order is
    // used.
    for (const QModelIndex& row : dbGridMain->selectionModel()->selectedRows())
        ordenes << FQryMain->ValueAt(row.row(), id).toInt();
    if (ordenes.isEmpty()) ordenes << FQryMain->FieldByName(QStringLiteral("id")).AsInteger();
    // Ids are sorted ascending before loading: a selection of 12, 5 and 9 is loaded as 5, 9, 12.
    std::sort(ordenes.begin(), ordenes.end());
    ImprimirEtiquetas(this, CargarEtiquetasOrdenes(ordenes), QStringLiteral("Etiquetas_Ordenes"));
}

void TfrmOrdenesFabricacion::btnDeleteClick()
{
    if (!FQryMain || !FQryMain->Active() || FQryMain->IsEmpty()) return;
    // A non-null end time marks the order as finished, and such orders are refused before any
    // confirmation.
    if (!FQryMain->FieldByName(QStringLiteral("hora_fin")).IsNull()) {
        UI().ShowInformation(QStringLiteral("No se puede eliminar una orden de fabricación que ya ha sido finalizada."));
        return;
    }
    if (!UI().Confirm(QStringLiteral("¿Está seguro de que desea anular esta orden de fabricación?"))) return;
    try {
        EliminarOrdenFabricacion(*dmgMain, FQryMain->FieldByName(QStringLiteral("id")).AsString());
    } catch (const EOrdenFinalizada& e) {
        // Finished on the floor after the list was loaded: the list catches up with it.
        UI().ShowInformation(e.Message());
        btnRefreshClick();
        return;
    } catch (const Exception& e) {
        UI().ShowInformation(QStringLiteral("Error al eliminar la orden de fabricación: ") + DbErrorText(e));
        return;
    }
    // The list reloads only after a successful deletion; the general error path keeps the rows as
    // loaded.
    btnRefreshClick();
}

void TfrmOrdenesFabricacion::btnMonitorLiveClick()
{
    MostrarMonitorFabricacion();
}

void MostrarMonitorFabricacion()
{
    // Only one monitor per run: it is created on first use, and later calls show the same window
    // again.
    if (!frmMonitorFabricacion) {
        frmMonitorFabricacion = new TfrmMonitorFabricacion(nullptr);
        LiberarAlSalir(frmMonitorFabricacion);
    }
    // show() on a hidden monitor is a non-spontaneous show, so the monitor refreshes; raise and
    // activateWindow bring an already open one to the front.
    frmMonitorFabricacion->show();
    frmMonitorFabricacion->raise();
    frmMonitorFabricacion->activateWindow();
}

void MostrarOrdenesFabricacion(QWidget* AOwner)
{
    TfrmOrdenesFabricacion lista(AOwner);
    // The list lives on the stack and is destroyed as soon as the modal showing ends.
    UI().ShowModal(&lista);
}
