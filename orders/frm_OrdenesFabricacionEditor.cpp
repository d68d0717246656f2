/*
 * Edits one manufacturing order. The order has a header (date, workshop, recipe, number of batches
 * and scale factor), a tree of flavour or article shares held in memory, and a read-only page of
 * plant-reported data and weighed raw-material lots. The constructor builds the widgets and
 * connects the handlers, then FormCreate rearranges the inherited form. FormShow loads the
 * catalogs and then either reads an existing order or resets to a new one. Tree nodes carry raw
 * pointers into the items owned by FArticulos, and FItemActual points at one of them, so the tree
 * and that pointer are always cleared before FArticulos is. Shares are edited in memory and
 * flagged through FArticulosModificados. btnGuardarClick writes the header and every share through
 * GuardarOrdenFabricacion and then closes with mrOk.
 */
#include "frm_OrdenesFabricacionEditor.h"
#include "dmg_Main.h"
#include "uDbErrorHandler.h"
#include "uAppTheme.h"
#include "uDataSource.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uFormat.h"
#include "uImprimirEtiquetas.h"
#include "uOrdenFabricacionDb.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Global handle to the open editor; the destructor resets it only when it points at this instance,
// so it never keeps pointing at a destroyed form.
TfrmOrdenesFabricacionEditor* frmOrdenesFabricacionEditor = nullptr;

namespace {

// Role under which each share node and its article child store a raw pointer to the same
// TArticuloProducirItem, read back by ItemDe.
constexpr int ItemRole = Qt::UserRole;
// Fixed width of the tree panel, set here and reapplied in FormCreate and AjustarVentana so
// resizing the window never narrows the tree.
constexpr int AnchoArbol = 460;

// Fixed list of production states, added to cbbArtEstado in this order; index 0 is the fallback
// whenever a share's stored state is not in the list.
const QStringList EstadosFabricacion = {QStringLiteral("PENDIENTE"), QStringLiteral("EN PROCESO"),
                                        QStringLiteral("PRODUCIDO"), QStringLiteral("CANCELADO")};

// "0.##": up to two decimals, none when whole, with the user's separator.
QString FormatoCorto(double v)
{
    // FormatFixed yields two decimals, which are then trimmed: "2.50" becomes "2.5" and "3.00"
    // becomes "3".
    QString t = FormatFixed(v, 2);
    const QChar point = QLocale().decimalPoint().at(0);
    // Zeros are stripped only when a decimal separator is present; without this check a whole text
    // such as "100" would be cut down to "1".
    if (t.contains(point)) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(point)) t.chop(1);
    }
    return t;
}

QLabel* Rotulo(QWidget* parent, const QString& name, const QString& caption) { return Named<QLabel>(parent, name, caption); }

// Builds a named line edit, optionally read-only, used for both the editable header fields and the
// read-only plant data.
QLineEdit* Edicion(QWidget* parent, const QString& name, bool soloLectura = false)
{
    auto* e = Named<QLineEdit>(parent, name);
    e->setReadOnly(soloLectura);
    return e;
}

}  // namespace

// Construction order matters: the widgets must exist before handlers are connected to them, and
// FormCreate inserts pnlCabecera and hides base buttons that only exist by then.
TfrmOrdenesFabricacionEditor::TfrmOrdenesFabricacionEditor(QWidget* AOwner) : TfrmBase(AOwner)
{
    setObjectName(QStringLiteral("frmOrdenesFabricacionEditor"));
    setWindowTitle(QStringLiteral("Editor de Órdenes de Fabricación"));
    mtConsumos.Name = QStringLiteral("mtConsumos");
    CreateEditorComponents();
    ConnectEditorHandlers();
    FormCreate();
}

// FormDestroy runs first so the tree and FItemActual drop their pointers before FArticulos and the
// consumption table are released.
TfrmOrdenesFabricacionEditor::~TfrmOrdenesFabricacionEditor()
{
    FormDestroy();
    if (frmOrdenesFabricacionEditor == this) frmOrdenesFabricacionEditor = nullptr;
}

void TfrmOrdenesFabricacionEditor::CreateEditorComponents()
{
    // Header: above the pages, in the main area.
    pnlCabecera = Named<QWidget>(pnlMain, QStringLiteral("pnlCabecera"));
    // Each header field is a label in one row with its control in the row below, so rows 0–1 and
    // 2–3 each hold one line of fields.
    auto* cab = new QGridLayout(pnlCabecera);
    cab->setContentsMargins(12, 8, 12, 8);
    lblId = Rotulo(pnlCabecera, QStringLiteral("lblId"), QStringLiteral("Nº Orden:"));
    edtId = Edicion(pnlCabecera, QStringLiteral("edtId"), true);
    edtId->setText(QStringLiteral("(Nueva)"));
    lblFecha = Rotulo(pnlCabecera, QStringLiteral("lblFecha"), QStringLiteral("Fecha:"));
    dtpFecha = Named<QDateEdit>(pnlCabecera, QStringLiteral("dtpFecha"));
    dtpFecha->setCalendarPopup(true);
    dtpFecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lblObrador = Rotulo(pnlCabecera, QStringLiteral("lblObrador"), QStringLiteral("Obrador:"));
    cbbObrador = new TComboBox(pnlCabecera, QStringLiteral("cbbObrador"));
    lblReceta = Rotulo(pnlCabecera, QStringLiteral("lblReceta"), QStringLiteral("Receta a Elaborar:"));
    cbbReceta = new TComboBox(pnlCabecera, QStringLiteral("cbbReceta"));
    lblNumeroMasas = Rotulo(pnlCabecera, QStringLiteral("lblNumeroMasas"), QStringLiteral("Nº de Masas:"));
    edtNumeroMasas = Edicion(pnlCabecera, QStringLiteral("edtNumeroMasas"));
    edtNumeroMasas->setText(QStringLiteral("1"));
    lblMultiplicador = Rotulo(pnlCabecera, QStringLiteral("lblMultiplicador"), QStringLiteral("Factor Escala (x):"));
    edtMultiplicador = Edicion(pnlCabecera, QStringLiteral("edtMultiplicador"));
    edtMultiplicador->setText(QStringLiteral("1.0"));
    cab->addWidget(lblId, 0, 0);
    cab->addWidget(edtId, 1, 0);
    cab->addWidget(lblFecha, 0, 1);
    cab->addWidget(dtpFecha, 1, 1);
    cab->addWidget(lblObrador, 0, 2);
    cab->addWidget(cbbObrador, 1, 2);
    cab->addWidget(lblReceta, 2, 0, 1, 2);
    cab->addWidget(cbbReceta, 3, 0, 1, 2);
    cab->addWidget(lblNumeroMasas, 2, 2);
    cab->addWidget(edtNumeroMasas, 3, 2);
    cab->addWidget(lblMultiplicador, 2, 3);
    cab->addWidget(edtMultiplicador, 3, 3);
    // Columns 0 and 2 take the spare width; the recipe pair spans columns 0 and 1.
    cab->setColumnStretch(2, 1);
    cab->setColumnStretch(0, 1);

    // Shares tab, first of the pages.
    tsArticulosProducir = Named<QWidget>(pgcDetails, QStringLiteral("tsArticulosProducir"));
    auto* shares = new QVBoxLayout(tsArticulosProducir);
    pnlArticulosToolbar = Named<QWidget>(tsArticulosProducir, QStringLiteral("pnlArticulosToolbar"));
    auto* tb = new QHBoxLayout(pnlArticulosToolbar);
    tb->setContentsMargins(0, 0, 0, 0);
    btnAnadirArticulo = Named<QPushButton>(pnlArticulosToolbar, QStringLiteral("btnAnadirArticulo"), QStringLiteral("+ Añadir Sabor/Artículo"));
    btnEliminarArticulo = Named<QPushButton>(pnlArticulosToolbar, QStringLiteral("btnEliminarArticulo"), QStringLiteral("- Eliminar Artículo"));
    btnVerificar100 = Named<QPushButton>(pnlArticulosToolbar, QStringLiteral("btnVerificar100"), QStringLiteral("Verificar 100% Reparto"));
    lblResumenReparto = Rotulo(pnlArticulosToolbar, QStringLiteral("lblResumenReparto"),
                               QStringLiteral("Total Reparto: 0% | Total Unidades: 0"));
    // This bold font is reused for lblDatosReales further down.
    QFont bold = lblResumenReparto->font();
    bold.setBold(true);
    lblResumenReparto->setFont(bold);
    tb->addWidget(btnAnadirArticulo);
    tb->addWidget(btnEliminarArticulo);
    tb->addWidget(btnVerificar100);
    btnEtiquetas = Named<QPushButton>(pnlArticulosToolbar, QStringLiteral("btnEtiquetas"), QStringLiteral("Etiquetas"));
    tb->addWidget(btnEtiquetas);
    tb->addStretch(1);
    tb->addWidget(lblResumenReparto);
    shares->addWidget(pnlArticulosToolbar);

    auto* body = new QHBoxLayout;
    pnlArbol = Named<QWidget>(tsArticulosProducir, QStringLiteral("pnlArbol"));
    pnlArbol->setFixedWidth(AnchoArbol);
    auto* arbol = new QVBoxLayout(pnlArbol);
    arbol->setContentsMargins(0, 0, 0, 0);
    lblArbolTitle = Rotulo(pnlArbol, QStringLiteral("lblArbolTitle"), QStringLiteral("  Árbol Jerárquico de Artículos y Sabores a Producir:"));
    tvArticulos = Named<QTreeWidget>(pnlArbol, QStringLiteral("tvArticulos"));
    tvArticulos->setHeaderHidden(true);
    tvArticulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvArticulos->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvArticulos->setAllColumnsShowFocus(true);
    arbol->addWidget(lblArbolTitle);
    arbol->addWidget(tvArticulos, 1);
    body->addWidget(pnlArbol);

    gbDetalleArticulo = Named<QGroupBox>(tsArticulosProducir, QStringLiteral("gbDetalleArticulo"),
                                         QStringLiteral(" Modificar Cantidades y Detalles del Artículo a Producir "));
    auto* det = new QVBoxLayout(gbDetalleArticulo);
    // Stacks a label and its control vertically in the detail box and stores the new label through
    // the reference parameter.
    const auto fila = [&](QLabel*& l, const QString& ln, const QString& text, QWidget* control) {
        l = Rotulo(gbDetalleArticulo, ln, text);
        det->addWidget(l);
        det->addWidget(control);
    };
    edtArtSabor = Edicion(gbDetalleArticulo, QStringLiteral("edtArtSabor"));
    cbbArticuloSel = new TComboBox(gbDetalleArticulo, QStringLiteral("cbbArticuloSel"));
    edtArtPorcentaje = Edicion(gbDetalleArticulo, QStringLiteral("edtArtPorcentaje"));
    edtArtCantidad = Edicion(gbDetalleArticulo, QStringLiteral("edtArtCantidad"));
    cbbArtEstado = new TComboBox(gbDetalleArticulo, QStringLiteral("cbbArtEstado"));
    edtArtLote = Edicion(gbDetalleArticulo, QStringLiteral("edtArtLote"));
    edtArtObs = Edicion(gbDetalleArticulo, QStringLiteral("edtArtObs"));
    fila(lblArtSabor, QStringLiteral("lblArtSabor"), QStringLiteral("Sabor / Denominación del Reparto:"), edtArtSabor);
    fila(lblArticuloSel, QStringLiteral("lblArticuloSel"), QStringLiteral("Artículo Comercial Asignado (Catálogo):"), cbbArticuloSel);
    fila(lblArtPorcentaje, QStringLiteral("lblArtPorcentaje"), QStringLiteral("% Reparto de Masa:"), edtArtPorcentaje);
    fila(lblArtCantidad, QStringLiteral("lblArtCantidad"), QStringLiteral("Cantidad a Producir (Uds):"), edtArtCantidad);
    fila(lblArtEstado, QStringLiteral("lblArtEstado"), QStringLiteral("Estado Fabricación:"), cbbArtEstado);
    fila(lblArtLote, QStringLiteral("lblArtLote"), QStringLiteral("Código de Lote Específico:"), edtArtLote);
    fila(lblArtObs, QStringLiteral("lblArtObs"), QStringLiteral("Observaciones de Taller:"), edtArtObs);
    btnAplicarArticulo = Named<QPushButton>(gbDetalleArticulo, QStringLiteral("btnAplicarArticulo"),
                                            QStringLiteral("✔ Aplicar Modificaciones al Artículo"));
    det->addWidget(btnAplicarArticulo);
    lblNotaInfo = Rotulo(gbDetalleArticulo, QStringLiteral("lblNotaInfo"),
                         QStringLiteral("Pulse \"Aplicar Modificaciones al Artículo\" para actualizar el árbol en memoria. Para "
                                        "guardar definitivamente todos los cambios en el sistema, pulse \"Guardar\" en la barra "
                                        "superior."));
    lblNotaInfo->setWordWrap(true);
    TAppTheme::SetTextColor(lblNotaInfo, Qt::gray);
    det->addWidget(lblNotaInfo);
    det->addStretch(1);
    body->addWidget(gbDetalleArticulo, 1);
    shares->addLayout(body, 1);
    // Inserting at index 0 puts the shares tab before the tabs the base form already created.
    pgcDetails->insertTab(0, tsArticulosProducir, QStringLiteral("Artículos a Producir (Estructura en Árbol)"));

    // The base's data page: what the workshop reported, and the weighed lots below.
    pgcDetails->setTabText(pgcDetails->indexOf(tsDatosEnvio), QStringLiteral("Trazabilidad y Materias Primas Pesadas"));
    // The plant data panel goes into the base form's pnlHeader, so it sits above the consumption
    // grid on the renamed page.
    pnlDatosReales = Named<QWidget>(pnlHeader, QStringLiteral("pnlDatosReales"));
    auto* reales = new QGridLayout(pnlDatosReales);
    lblDatosReales = Rotulo(pnlDatosReales, QStringLiteral("lblDatosReales"), QStringLiteral("DATOS REALES REPORTADOS POR PLANTA:"));
    lblDatosReales->setFont(bold);
    reales->addWidget(lblDatosReales, 0, 0, 1, 6);
    // Adds a read-only field: its label at (row, col) and its edit at (row + 1, col), so all five
    // labels share row 1 and their values row 2.
    const auto dato = [&](QLabel*& l, const QString& ln, const QString& text, QLineEdit*& e, const QString& en, int row, int col) {
        l = Rotulo(pnlDatosReales, ln, text);
        e = Edicion(pnlDatosReales, en, true);
        reales->addWidget(l, row, col);
        reales->addWidget(e, row + 1, col);
    };
    dato(lblHoraInicio, QStringLiteral("lblHoraInicio"), QStringLiteral("Hora Inicio:"), edtHoraInicio, QStringLiteral("edtHoraInicio"), 1, 0);
    dato(lblHoraFin, QStringLiteral("lblHoraFin"), QStringLiteral("Hora Fin:"), edtHoraFin, QStringLiteral("edtHoraFin"), 1, 1);
    dato(lblTempObrador, QStringLiteral("lblTempObrador"), QStringLiteral("Temp Obrador:"), edtTempObrador, QStringLiteral("edtTempObrador"), 1, 2);
    dato(lblTempMasa, QStringLiteral("lblTempMasa"), QStringLiteral("Temp Masa:"), edtTempMasa, QStringLiteral("edtTempMasa"), 1, 3);
    dato(lblTiempoReal, QStringLiteral("lblTiempoReal"), QStringLiteral("Tiempo Real:"), edtTiempoReal, QStringLiteral("edtTiempoReal"), 1, 4);
    chkOkVisual = Named<QCheckBox>(pnlDatosReales, QStringLiteral("chkOkVisual"), QStringLiteral("Validación Visual OK"));
    // Placed in row 2, column 5, so the check box lines up with the value edits rather than with
    // their labels.
    reales->addWidget(chkOkVisual, 2, 5);
    lblObservaciones = Rotulo(pnlDatosReales, QStringLiteral("lblObservaciones"), QStringLiteral("Observaciones:"));
    // Unlike the other plant data, this edit stays editable, and its text is what btnGuardarClick
    // sends as the header's observations.
    edtObservaciones = Edicion(pnlDatosReales, QStringLiteral("edtObservaciones"));
    reales->addWidget(lblObservaciones, 3, 0);
    reales->addWidget(edtObservaciones, 3, 1, 1, 5);
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(pnlDatosReales);

    // Links the grid to mtConsumos once DefinirConsumos has built the table.
    dsConsumos = new TDataSource(this, QStringLiteral("dsConsumos"));
}

void TfrmOrdenesFabricacionEditor::ConnectEditorHandlers()
{
    using T = TfrmOrdenesFabricacionEditor;
    // Turns a pointer to a parameterless member handler into a slot that runs it through
    // RunHandler.
    const auto on = [this](void (T::*handler)()) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    connect(btnAnadirArticulo, &QPushButton::clicked, this, on(&T::btnAnadirArticuloClick));
    connect(btnEliminarArticulo, &QPushButton::clicked, this, on(&T::btnEliminarArticuloClick));
    connect(btnVerificar100, &QPushButton::clicked, this, on(&T::btnVerificar100Click));
    connect(btnEtiquetas, &QPushButton::clicked, this, on(&T::btnEtiquetasClick));
    connect(btnAplicarArticulo, &QPushButton::clicked, this, on(&T::btnAplicarArticuloClick));
    // Only the newly current node is used; the previous one passed by currentItemChanged is
    // ignored.
    connect(tvArticulos, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { RunHandler([this, node] { tvArticulosChange(node); }); });
    // Save and Exit are wired through the base buttons' SetOnClick rather than Qt's clicked
    // signal.
    btnGuardar->SetOnClick([this](QObject*) { btnGuardarClick(); }, QStringLiteral("btnGuardarClick"));
    btnSalir->SetOnClick([this](QObject*) { btnSalirClick(); }, QStringLiteral("btnSalirClick"));
}

void TfrmOrdenesFabricacionEditor::FormCreate()
{
    TfrmBase::FormCreate();
    // Every catalog and order query goes through dmgMain->dbConn, so the form refuses to build
    // without it.
    if (!dmgMain) throw Exception(QStringLiteral("El módulo de datos dmgMain no está creado"));
    FArticulos.clear();
    // The header sits above the pages and the pages fill the rest.
    auto* main = static_cast<QVBoxLayout*>(pnlMain->layout());
    pnlCabecera->setFixedHeight(125);
    main->insertWidget(0, pnlCabecera);
    pnlArbol->setFixedWidth(AnchoArbol);
    // The inherited list tab is hidden, and the shares tab becomes the one shown first.
    pgcDetails->setTabVisible(pgcDetails->indexOf(TsListado), false);
    pgcDetails->setCurrentWidget(tsArticulosProducir);
    // Only save, help and exit on the toolbar; the traceability grid is read-only.
    for (TButton* b : {btnAnadir.data(), btnModificar.data(), btnCancelar.data(), btnEliminar.data(), btnPrimero.data(),
                       btnAnterior.data(), btnSiguiente.data(), btnUltimo.data(), btnBuscar.data(), btnDuplicar.data(),
                       btnIA.data(), btnImprimir.data(), btnRect.data()})
        if (b) b->hide();
    if (pnlSideToolbar) pnlSideToolbar->hide();
    if (pnlFooter) pnlFooter->hide();
    // The consumption grid only shows weighed lots and never edits them.
    dbgItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The four buttons of the shares tab stay out of change tracking.
    for (QWidget* w : std::initializer_list<QWidget*>{btnAnadirArticulo, btnEliminarArticulo, btnVerificar100, btnAplicarArticulo})
        SetTag(w, UntrackedTag);
    TAppTheme::ApplyToForm(this);
    // The detail box stays disabled until tvArticulosChange receives a node that carries a share.
    gbDetalleArticulo->setEnabled(false);
}

void TfrmOrdenesFabricacionEditor::FormDestroy()
{
    // FItemActual and the tree are cleared before FArticulos so no pointer or node outlives the
    // items it refers to; the grid is detached before its data set is unbound.
    FItemActual = nullptr;
    tvArticulos->clear();
    FArticulos.clear();
    dbgItems->SetDataSource(nullptr);
    dsConsumos->SetDataSet(nullptr);
}

void TfrmOrdenesFabricacionEditor::AjustarVentana()
{
    // Falls back to a 1366×768 area when there is no primary screen.
    QRect area(0, 0, 1366, 768);
    if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    // For example, a 1920×1080 area gives 1150×820 centred at (385, 130), while a 1024×700 area
    // gives 984×660.
    const int w = area.width() < 1280 ? area.width() - 40 : 1150;
    const int h = area.height() >= 900 ? 820 : area.height() >= 800 ? 780 : area.height() - 40;
    resize(w, h);
    move(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2);
    pnlArbol->setFixedWidth(AnchoArbol);
}

void TfrmOrdenesFabricacionEditor::FormShow()
{
    // The window is sized before the catalogs and the order are loaded and sized again afterwards,
    // so it ends at the computed size and centred.
    AjustarVentana();
    CargarObradoresYRecetas();
    CargarArticulosYEstados();
    // EsOrdenNueva decides from FElaboracionId whether to read the stored order or reset every
    // field to new-order defaults.
    if (!EsOrdenNueva(FElaboracionId)) {
        CargarCabecera();
        CargarArticulos();
    } else {
        AddRecord();
    }
    AjustarVentana();
}

void TfrmOrdenesFabricacionEditor::CargarObradoresYRecetas()
{
    // The catalogs are reloaded on every show, and the first workshop and recipe are preselected.
    // The row id is stored as item data for later findData and SelectedData calls.
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryCatalogos"));
    cbbObrador->ClearItems();
    q.Open(QStringLiteral("SELECT id, nombre FROM ge_obradores ORDER BY nombre"));
    for (q.First(); !q.Eof(); q.Next())
        cbbObrador->AddItem(q.FieldByName(QStringLiteral("nombre")).AsString(), q.FieldByName(QStringLiteral("id")).AsInteger());
    if (cbbObrador->Count() > 0) cbbObrador->SetItemIndex(0);
    cbbReceta->ClearItems();
    // Only active recipes are listed; SeleccionarReceta adds an inactive one when a stored order
    // still uses it.
    q.Open(QStringLiteral("SELECT id, descripcion FROM ob_recetas WHERE activo = 1 ORDER BY descripcion"));
    for (q.First(); !q.Eof(); q.Next())
        cbbReceta->AddItem(q.FieldByName(QStringLiteral("descripcion")).AsString(), q.FieldByName(QStringLiteral("id")).AsInteger());
    if (cbbReceta->Count() > 0) cbbReceta->SetItemIndex(0);
}

void TfrmOrdenesFabricacionEditor::CargarArticulosYEstados()
{
    cbbArticuloSel->ClearItems();
    // Index 0 is a placeholder with no id; btnAplicarArticuloClick and LimpiarDetalle treat index
    // 0 as "no commercial article".
    cbbArticuloSel->AddItem(QStringLiteral("(Sin artículo comercial asignado)"));
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryArticulos"));
    q.Open(QStringLiteral("SELECT id, descripcion FROM ge_articulos WHERE activo = 1 ORDER BY descripcion"));
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("id")).AsInteger();
        cbbArticuloSel->AddItem(QStringLiteral("[#%1] %2").arg(id).arg(q.FieldByName(QStringLiteral("descripcion")).AsString()), id);
    }
    // States are added only while the combo is empty, because it is never cleared, so repeated
    // shows do not duplicate them.
    if (cbbArtEstado->Count() == 0)
        for (const QString& estado : EstadosFabricacion) cbbArtEstado->AddItem(estado);
}

void TfrmOrdenesFabricacionEditor::AddRecord()
{
    // After the base reset, the header returns to its defaults: today's date, 1 batch, factor 1.0,
    // visual check on, and the first workshop and recipe.
    TfrmBase::AddRecord();
    edtId->setText(QStringLiteral("(Nueva)"));
    {
        // Blocks dateChanged while the default date is set, so the reset emits no date change.
        const QSignalBlocker block(dtpFecha);
        dtpFecha->setDate(QDate::currentDate());
    }
    edtNumeroMasas->setText(QStringLiteral("1"));
    edtMultiplicador->setText(QStringLiteral("1.0"));
    for (QLineEdit* e : {edtHoraInicio, edtHoraFin, edtTempObrador, edtTempMasa, edtTiempoReal}) e->clear();
    chkOkVisual->setChecked(true);
    edtObservaciones->clear();
    if (cbbObrador->Count() > 0) cbbObrador->SetItemIndex(0);
    if (cbbReceta->Count() > 0) cbbReceta->SetItemIndex(0);
    // The shares are cleared in the same order as in FormDestroy (pointer, tree, then list), and
    // the change flag is reset so a fresh order starts unmodified.
    FItemActual = nullptr;
    tvArticulos->clear();
    FArticulos.clear();
    FArticulosModificados = false;
    LimpiarDetalle();
    // Repaints a tree holding only the root node and builds an empty consumption table so the grid
    // has fields to show.
    PintarArbol();
    DefinirConsumos();
}

void TfrmOrdenesFabricacionEditor::ModifyRecord() { TfrmBase::ModifyRecord(); }

// Left empty, so this form's size comes from AjustarVentana rather than from the grid width.
void TfrmOrdenesFabricacionEditor::AdjustFormWidthToGrid(uBaseForm::TDBGrid*) {}

// Share edits count as unsaved changes even when the base's own tracking sees none, for example
// after adding a share.
bool TfrmOrdenesFabricacionEditor::HasUnsavedChanges() { return FArticulosModificados || TfrmBase::HasUnsavedChanges(); }

void TfrmOrdenesFabricacionEditor::ArticulosModificados()
{
    // The shares' buttons are outside change tracking: the toolbar learns of the change here.
    FArticulosModificados = true;
    UpdateButtonStates();
}

void TfrmOrdenesFabricacionEditor::CargarCabecera()
{
    // Loads the header by the order id bound as text; if no row matches, the controls keep their
    // current values and the lots are still reloaded.
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryCabecera"));
    q.SetSQL(QStringLiteral("SELECT * FROM ob_elaboraciones WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsString(FElaboracionId);
    q.Open();
    if (!q.IsEmpty()) {
        const auto texto = [&](const char* field) { return q.FieldByName(QLatin1String(field)).AsString(); };
        edtId->setText(texto("id"));
        {
            const QSignalBlocker block(dtpFecha);
            dtpFecha->setDate(q.FieldByName(QStringLiteral("fecha")).AsDate());
        }
        edtNumeroMasas->setText(texto("numero_masas"));
        // The factor is shown with two decimals, so a stored 1.5 appears as "1.50".
        edtMultiplicador->setText(FormatFixed(q.FieldByName(QStringLiteral("multiplicador")).AsFloat(), 2));
        edtHoraInicio->setText(texto("hora_inicio"));
        edtHoraFin->setText(texto("hora_fin"));
        edtTempObrador->setText(texto("temp_obrador"));
        edtTempMasa->setText(texto("temp_masa_final"));
        edtTiempoReal->setText(texto("tiempo_real_minutos"));
        edtObservaciones->setText(texto("observaciones"));
        chkOkVisual->setChecked(q.FieldByName(QStringLiteral("ok_visual")).AsInteger() == 1);
        // If the stored workshop is not in the catalog, the combo keeps the first entry selected
        // by CargarObradoresYRecetas.
        const int obrador = cbbObrador->findData(q.FieldByName(QStringLiteral("id_obrador")).AsInteger());
        if (obrador >= 0) cbbObrador->SetItemIndex(obrador);
        SeleccionarReceta(q.FieldByName(QStringLiteral("id_receta")).AsInteger());
    }
    CargarConsumos();
}

void TfrmOrdenesFabricacionEditor::SeleccionarReceta(int ARecetaId)
{
    // Example: a stored recipe 7 that is no longer active is not in the combo, so it is read by id
    // and appended as "… (inactiva)". A zero or negative id is never looked up and leaves the
    // index at -1.
    int indice = cbbReceta->findData(ARecetaId);
    if (indice < 0 && ARecetaId >= 1) {
        // A recipe deactivated since the order was saved stays the order's, shown as inactive,
        // until the user picks another; the catalog lists active recipes only.
        TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryRecetaInactiva"));
        q.SetSQL(QStringLiteral("SELECT descripcion FROM ob_recetas WHERE id = :id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(ARecetaId);
        q.Open();
        if (!q.IsEmpty()) {
            cbbReceta->AddItem(QStringLiteral("%1 (inactiva)").arg(q.FieldByName(QStringLiteral("descripcion")).AsString()), ARecetaId);
            indice = cbbReceta->Count() - 1;
        }
    }
    // An order whose recipe is gone has none selected: saving asks for one instead of
    // silently taking whichever was selected before.
    cbbReceta->SetItemIndex(indice);
}

void TfrmOrdenesFabricacionEditor::DefinirConsumos()
{
    // The grid is detached before the table is closed and redefined, and reattached only after
    // CreateDataSet, so it never shows a half-built table.
    dbgItems->SetDataSource(nullptr);
    mtConsumos.Close();
    mtConsumos.ClearFieldDefs();
    // These five fields are the order in which CargarConsumos appends each record's values.
    mtConsumos.AddFieldDef(QStringLiteral("id"), TFieldType::Integer);
    mtConsumos.AddFieldDef(QStringLiteral("materia_prima"), TFieldType::String, 100);
    mtConsumos.AddFieldDef(QStringLiteral("lote_codigo"), TFieldType::String, 50);
    mtConsumos.AddFieldDef(QStringLiteral("cantidad"), TFieldType::Float);
    mtConsumos.AddFieldDef(QStringLiteral("unidad"), TFieldType::String, 10);
    mtConsumos.CreateDataSet();
    dsConsumos->SetDataSet(&mtConsumos);
    dbgItems->SetDataSource(dsConsumos);
}

void TfrmOrdenesFabricacionEditor::CargarConsumos()
{
    DefinirConsumos();
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryConsumos"));
    // The LEFT JOINs keep consumption rows that have no matching entry. Such a row shows "Materia
    // Prima" as its name and the consumed lot id as its code.
    q.SetSQL(QStringLiteral(
        "SELECT c.id, c.cantidad, c.unidad, COALESCE(emp.descripcion, mp.descripcion, 'Materia Prima') AS materia_prima, "
        "COALESCE(emp.lote, CAST(c.lote_consumido_id AS CHAR)) AS lote_codigo FROM ob_lotes_consumidos c LEFT JOIN "
        "ge_entradas_materias_primas emp ON c.lote_consumido_id = emp.id LEFT JOIN ge_materias_primas mp ON "
        "emp.id_materia_prima = mp.id WHERE c.elaboracion_id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsString(FElaboracionId);
    q.Open();
    // Controls are disabled while the rows are appended, so the grid refreshes once, and the table
    // is then placed on its first record.
    mtConsumos.DisableControls();
    for (q.First(); !q.Eof(); q.Next())
        mtConsumos.AppendRecord({q.FieldByName(QStringLiteral("id")).Value(), q.FieldByName(QStringLiteral("materia_prima")).Value(),
                                 q.FieldByName(QStringLiteral("lote_codigo")).Value(), q.FieldByName(QStringLiteral("cantidad")).Value(),
                                 q.FieldByName(QStringLiteral("unidad")).Value()});
    mtConsumos.EnableControls();
    mtConsumos.First();
    // The id field is loaded but not given a column, so it is not displayed.
    dbgItems->SetColumns({{QStringLiteral("materia_prima"), QStringLiteral("Materia Prima Consumida"), 300, TColumnAlignment::Default},
                          {QStringLiteral("lote_codigo"), QStringLiteral("Lote Real"), 140, TColumnAlignment::Default},
                          {QStringLiteral("cantidad"), QStringLiteral("Cantidad Pesada"), 120, TColumnAlignment::Default},
                          {QStringLiteral("unidad"), QStringLiteral("Unidad"), 70, TColumnAlignment::Default}});
}

void TfrmOrdenesFabricacionEditor::CargarArticulos()
{
    FItemActual = nullptr;
    // The tree is cleared before FArticulos is replaced, because its nodes hold pointers to the
    // old items. The batch count falls back to 1 when its text does not parse.
    tvArticulos->clear();
    FArticulos = CargarArticulosOrden(*dmgMain->dbConn, FElaboracionId, ParseIntOr(edtNumeroMasas->text(), 1), FLoteBaseCodigo);
    FArticulosModificados = false;
    PintarArbol();
}

TArticuloProducirItem* TfrmOrdenesFabricacionEditor::ItemDe(const QTreeWidgetItem* ANode)
{
    // The root node has no ItemRole data, so it yields nullptr, as does a null node; a share node
    // and its article child yield the same item.
    return ANode ? static_cast<TArticuloProducirItem*>(ANode->data(0, ItemRole).value<void*>()) : nullptr;
}

void TfrmOrdenesFabricacionEditor::PintarArbol()
{
    tvArticulos->setUpdatesEnabled(false);
    {
        // Rebuilding moves the current node about: only the final selection counts.
        const QSignalBlocker block(tvArticulos);
        tvArticulos->clear();
        // The root shows the order number, recipe, batch count and date straight from the header
        // controls, with a placeholder when no recipe is selected.
        const QString receta = cbbReceta->Text().isEmpty() ? QStringLiteral("Receta sin asignar") : cbbReceta->Text();
        auto* raiz = new QTreeWidgetItem(tvArticulos, QStringList{QStringLiteral("📁 Orden #%1: %2 [%3 Masas] (%4)")
                                                                      .arg(edtId->text(), receta, edtNumeroMasas->text(),
                                                                           dtpFecha->date().toString(QStringLiteral("dd/MM/yyyy")))});
        for (const auto& item : FArticulos) {
            // Shares marked Eliminado stay in FArticulos but get no node.
            if (item->Eliminado) continue;
            const QVariant carga = QVariant::fromValue(static_cast<void*>(item.get()));
            auto* nodo = new QTreeWidgetItem(raiz, QStringList{TextoNodoReparto(item->Sabor, item->Porcentaje, item->Cantidad,
                                                                                item->LoteCodigo)});
            nodo->setData(0, ItemRole, carga);
            const QString art = item->ArticuloDesc.isEmpty()
                                    ? QStringLiteral("⚠️ (Sin artículo asignado) [Estado: %1]").arg(item->EstadoFabricacion)
                                    : QStringLiteral("🏷️ Art: %1 - %2 [Estado: %3]")
                                          .arg(item->ArticuloCodigo, item->ArticuloDesc, item->EstadoFabricacion);
            auto* hijo = new QTreeWidgetItem(nodo, QStringList{art});
            hijo->setData(0, ItemRole, carga);
        }
        // Every node's full text is also its tooltip, since long lines are cut off in the
        // fixed-width panel.
        for (QTreeWidgetItemIterator it(tvArticulos); *it; ++it) (*it)->setToolTip(0, (*it)->text(0));
        tvArticulos->expandAll();
    }
    tvArticulos->setUpdatesEnabled(true);
    // After any rebuild the first share becomes current, including after applying changes to a
    // later share. With no visible shares the detail panel is cleared and disabled.
    QTreeWidgetItem* primero = tvArticulos->topLevelItem(0) ? tvArticulos->topLevelItem(0)->child(0) : nullptr;
    if (primero) {
        tvArticulos->setCurrentItem(primero);
        tvArticulosChange(primero);
    } else {
        tvArticulosChange(nullptr);
    }
    ActualizarResumenReparto();
}

void TfrmOrdenesFabricacionEditor::ActualizarResumenReparto()
{
    // The summary text and its colour both come from the same ResumenReparto result over the whole
    // FArticulos list.
    const TResumenReparto r = ResumenReparto(FArticulos);
    lblResumenReparto->setText(TextoResumenReparto(r));
    QPalette p = lblResumenReparto->palette();
    p.setColor(QPalette::WindowText, ColorResumenReparto(r));
    lblResumenReparto->setPalette(p);
}

void TfrmOrdenesFabricacionEditor::LimpiarDetalle()
{
    // Resets the detail controls to their defaults: no article (index 0), 0 %, 0 units and the
    // first state.
    edtArtSabor->clear();
    if (cbbArticuloSel->Count() > 0) cbbArticuloSel->SetItemIndex(0);
    edtArtPorcentaje->setText(QStringLiteral("0"));
    edtArtCantidad->setText(QStringLiteral("0"));
    edtArtLote->clear();
    if (cbbArtEstado->Count() > 0) cbbArtEstado->SetItemIndex(0);
    edtArtObs->clear();
}

void TfrmOrdenesFabricacionEditor::tvArticulosChange(QTreeWidgetItem* ANode)
{
    TArticuloProducirItem* item = ItemDe(ANode);
    // Covers a null node as well as the root, neither of which carries a share; the detail box is
    // then emptied and locked.
    if (!item) {
        FItemActual = nullptr;
        LimpiarDetalle();
        gbDetalleArticulo->setEnabled(false);
        return;
    }
    FItemActual = item;
    gbDetalleArticulo->setEnabled(true);
    edtArtSabor->setText(item->Sabor);
    edtArtPorcentaje->setText(FormatoCorto(item->Porcentaje));
    edtArtCantidad->setText(FormatoCorto(item->Cantidad));
    edtArtLote->setText(item->LoteCodigo);
    edtArtObs->setText(item->Observaciones);
    // Ids below 1 mean no article and select the placeholder at index 0.
    int articulo = item->ArticuloId >= 1 ? cbbArticuloSel->findData(item->ArticuloId) : -1;
    if (articulo < 0 && item->ArticuloId >= 1) {
        // Deactivated since the order was saved: offered, marked, so that applying keeps it.
        cbbArticuloSel->AddItem(QStringLiteral("[#%1] %2 (inactivo)").arg(item->ArticuloId).arg(item->ArticuloDesc), item->ArticuloId);
        articulo = cbbArticuloSel->Count() - 1;
    }
    cbbArticuloSel->SetItemIndex(articulo >= 0 ? articulo : 0);
    // A stored state missing from the list shows as the first state, and applying the share then
    // saves that state.
    const int estado = cbbArtEstado->findText(item->EstadoFabricacion);
    cbbArtEstado->SetItemIndex(estado >= 0 ? estado : 0);
}

void TfrmOrdenesFabricacionEditor::btnAplicarArticuloClick()
{
    // Changes are copied only into the item FItemActual points at; nothing reaches the database
    // until Save.
    if (!FItemActual) {
        UI().ShowInformation(QStringLiteral("Seleccione un artículo o sabor del árbol para modificarlo."));
        return;
    }
    if (edtArtSabor->text().trimmed().isEmpty()) {
        UI().ShowInformation(QStringLiteral("Debe indicar el nombre o sabor del artículo."));
        edtArtSabor->setFocus();
        return;
    }
    TArticuloProducirItem& item = *FItemActual;
    item.Sabor = edtArtSabor->text().trimmed();
    // Unparseable percentage or quantity text becomes 0; for example, "abc" is stored as 0.
    item.Porcentaje = ParseDecimalOr(edtArtPorcentaje->text(), 0);
    item.Cantidad = ParseDecimalOr(edtArtCantidad->text(), 0);
    item.LoteCodigo = edtArtLote->text().trimmed();
    item.EstadoFabricacion = cbbArtEstado->Text();
    item.Observaciones = edtArtObs->text().trimmed();
    // Index 0 is the placeholder, so only a real catalog entry sets ArticuloId; otherwise the id
    // becomes 0 and the description is emptied.
    const bool conArticulo = cbbArticuloSel->ItemIndex() > 0;
    item.ArticuloId = conArticulo ? cbbArticuloSel->SelectedData().toInt() : 0;
    item.ArticuloDesc = conArticulo ? cbbArticuloSel->Text() : QString();
    // The tree is repainted before the change is flagged, so the summary label and the toolbar
    // both reflect the edited values.
    PintarArbol();
    ArticulosModificados();
    UI().ShowInformation(QStringLiteral("Artículo modificado correctamente en la orden.\r\nRecuerde pulsar \"Guardar\" en la barra "
                                        "superior para guardar los cambios."));
}

void TfrmOrdenesFabricacionEditor::btnAnadirArticuloClick()
{
    // A new share starts with a default name and the base lot code; its other fields keep
    // TArticuloProducirItem's defaults. It is appended last.
    auto item = std::make_unique<TArticuloProducirItem>();
    item->Sabor = QStringLiteral("Nuevo Sabor / Variedad");
    item->LoteCodigo = FLoteBaseCodigo;
    FArticulos.push_back(std::move(item));
    PintarArbol();
    ArticulosModificados();
}

void TfrmOrdenesFabricacionEditor::btnEliminarArticuloClick()
{
    if (!FItemActual) {
        UI().ShowInformation(QStringLiteral("Seleccione el artículo a eliminar en el árbol."));
        return;
    }
    if (!UI().Confirm(QStringLiteral("¿Está seguro de que desea eliminar \"%1\" de los artículos a producir?").arg(FItemActual->Sabor)))
        return;
    // Deletion only marks the item, which stays in FArticulos, so any pointer to it stays valid;
    // PintarArbol then leaves it out of the tree.
    FItemActual->Eliminado = true;
    FItemActual = nullptr;
    LimpiarDetalle();
    PintarArbol();
    ArticulosModificados();
}

void TfrmOrdenesFabricacionEditor::btnVerificar100Click()
{
    // Only reports how the shares add up; it changes nothing.
    UI().ShowInformation(TextoVerificacionReparto(ResumenReparto(FArticulos)));
}

void TfrmOrdenesFabricacionEditor::btnEtiquetasClick()
{
    bool guardada = false;
    // An id that does not parse as an integer means the order has not been saved, so labels are
    // refused.
    const int id = FElaboracionId.toInt(&guardada);
    // Labels follow the stock the database holds: an order or shares not saved yet have none.
    if (!guardada || HasUnsavedChanges()) {
        UI().ShowInformation(QStringLiteral("Guarde la orden antes de imprimir sus etiquetas."));
        return;
    }
    // Labels are loaded for this order's id alone and printed under a name that includes the id.
    ImprimirEtiquetas(this, CargarEtiquetasOrdenes({id}), QStringLiteral("Etiquetas_Orden_%1").arg(id));
}

void TfrmOrdenesFabricacionEditor::btnGuardarClick()
{
    // The recipe check matters because SeleccionarReceta can leave no recipe selected when the
    // stored one no longer exists.
    if (cbbObrador->ItemIndex() < 0) {
        UI().ShowInformation(QStringLiteral("Debe seleccionar un obrador."));
        return;
    }
    if (cbbReceta->ItemIndex() < 0) {
        UI().ShowInformation(QStringLiteral("Debe seleccionar una receta."));
        return;
    }
    TCabeceraOrden c;
    c.Fecha = dtpFecha->date();
    c.ObradorId = cbbObrador->SelectedData().toInt();
    c.RecetaId = cbbReceta->SelectedData().toInt();
    // Unparseable text falls back to 1 for both the batch count and the scale factor.
    c.NumeroMasas = ParseIntOr(edtNumeroMasas->text(), 1);
    c.Multiplicador = ParseDecimalOr(edtMultiplicador->text(), 1);
    c.Observaciones = edtObservaciones->text();
    try {
        // On failure the error is shown and the form stays open with its change flag untouched, so
        // the edits can be retried.
        GuardarOrdenFabricacion(*dmgMain, FElaboracionId, c, FArticulos);
    } catch (const std::exception& e) {
        UI().ShowError(QStringLiteral("Error al guardar la orden de fabricación: ") + DbErrorText(e));
        return;
    }
    // The flag is cleared before the repaint, and edtId takes FElaboracionId as it stands after
    // the save.
    FArticulosModificados = false;
    // A new order now has its number: the header and the tree's root show it.
    edtId->setText(FElaboracionId);
    PintarArbol();
    UI().ShowInformation(QStringLiteral("Orden de fabricación y artículos a producir guardados correctamente."));
    // Closing with mrOk lets the caller tell a saved order from one that was left with Exit.
    SetModalResult(mrOk);
}

void TfrmOrdenesFabricacionEditor::btnSalirClick()
{
    // Sets mrCancel before closing, so the caller sees the editor as left without saving.
    SetModalResult(mrCancel);
    Close();
}
