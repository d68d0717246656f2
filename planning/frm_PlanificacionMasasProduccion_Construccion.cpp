// The planning screen's construction: every widget with its object name, caption and place in
// the layouts, and the wiring of their signals to the handlers. The handlers live beside it:
// the screen's life and the shared options in frm_PlanificacionMasasProduccion.cpp, the manual
// mode in _Manual, the automatic mode in _Pedidos, the save in _Guardar, the sheet in _Informe.

#include "frm_PlanificacionMasasProduccion.h"
#include "uPlanRules.h"
#include "uUserInteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Combo boxes that list every recipe or product (thousands of entries): their width comes from
// a fixed text length, so a layout pass does not shape the text of every entry.
void SinMedirEntradas(QComboBox* combo)
{
    // The width is set to fit 24 characters plus an icon, whatever the entries hold, so the combo
    // never has to measure its thousands of entries to size itself.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
}

// The order matters: index 0 is 100% and index 4 is 0%. The slot loop at 475 picks its starting
// percentages by these indexes.
const QStringList PorcentajeItems = {QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                                     QStringLiteral("25%"), QStringLiteral("0%")};

// Thin wrapper so that every label in this file is built by the same call, with parent, object
// name and caption.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = Named<QLabel>(parent, name, caption);
    return l;
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    return Named<QPushButton>(parent, name, caption);
}

// Builds an edit with a starting text. With digitsOnly set, it only accepts whole numbers.
QLineEdit* NewEdit(QWidget* parent, const QString& name, const QString& text, bool digitsOnly)
{
    auto* e = Named<QLineEdit>(parent, name, text);
    // The pattern \d* accepts the empty string and plain digits only, so no sign, decimal point or
    // separator can be typed. The validator is parented to the edit and is deleted with it.
    if (digitsOnly) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}
}  // namespace

// ---- creation -------------------------------------------------------------------------------

TfrmPlanificacionMasasProduccion::TfrmPlanificacionMasasProduccion(QWidget* AOwner) : QDialog(AOwner)
{
    // The object name set here is the dialog's own. The child widgets get theirs in
    // CreateComponents.
    setObjectName(QStringLiteral("frmPlanificacionMasasProduccion"));
    setWindowTitle(QStringLiteral("Planificación de Masas y Lotes de Producción"));
    // The order is required: ConnectHandlers reads the widget pointers that CreateComponents fills
    // (SlotPorc(k) among them), so swapping them would connect null pointers. FormCreate runs
    // last, once every widget exists and is wired.
    CreateComponents();
    ConnectHandlers();
    FormCreate();
}

// The destructor body runs before the members (FPlan, the queries, the mem tables) are destroyed
// and before QDialog deletes the child widgets, so FormDestroy still sees all of them.
TfrmPlanificacionMasasProduccion::~TfrmPlanificacionMasasProduccion() { FormDestroy(); }

void TfrmPlanificacionMasasProduccion::CreateComponents()
{
    // Starting size only. The scroll area built below lets the work area fit any smaller window.
    resize(1200, 720);
    auto* root = new QVBoxLayout(this);
    // Header, options and body scroll together when the window is smaller than they need;
    // the footer stays below them, always in view. Their needs never widen the window.
    auto* trabajo = new QWidget;
    // The panel is created without a parent. It gets its place only at 561, where it is handed to
    // ScrollingArea.
    trabajo->setObjectName(QStringLiteral("pnlTrabajo"));
    auto* work = new QVBoxLayout(trabajo);
    // The panel has no margins of its own here, so the header, options and body line up with the
    // footer.
    work->setContentsMargins(0, 0, 0, 0);

    // Header band
    pnlTop = Named<QWidget>(this, QStringLiteral("pnlTop"));
    // pnlTop is created with the dialog as parent. Adding it to the work layout at 374 reparents
    // it to the work panel, as Qt does for any widget added to a widget's layout; pnlOptions and
    // pnlBody follow the same path.
    auto* top = new QHBoxLayout(pnlTop);
    auto* titles = new QVBoxLayout;
    lblTitle = NewLabel(pnlTop, QStringLiteral("lblTitle"), QStringLiteral("PLANIFICACIÓN DE PRODUCCIÓN Y ÓRDENES DE FABRICACIÓN"));
    lblSubtitle = NewLabel(pnlTop, QStringLiteral("lblSubtitle"),
                           QStringLiteral("Gestión de masas base, subrecetas de masa madre y 1er empaste, reparto de sabores, "
                                          "lotes correlativos y stock envasado PENDIENTE"));
    lblSubtitle->setWordWrap(true);
    titles->addWidget(lblTitle);
    titles->addWidget(lblSubtitle);
    top->addLayout(titles, 1);
    pnlKpis = Named<QWidget>(pnlTop, QStringLiteral("pnlKpis"));
    auto* kpis = new QHBoxLayout(pnlKpis);
    // Builds one KPI tile: a panel holding a value label above a caption label, appended to the
    // kpis row. The lambda captures kpis by reference, so it must be defined after that layout
    // exists.
    auto tile = [&](const QString& panel, QWidget*& p, QLabel*& val, const QString& valName, const QString& valText,
                    QLabel*& cap, const QString& capName, const QString& capText) {
        p = Named<QWidget>(pnlKpis, panel);
        auto* v = new QVBoxLayout(p);
        val = NewLabel(p, valName, valText);
        cap = NewLabel(p, capName, capText);
        v->addWidget(val);
        v->addWidget(cap);
        kpis->addWidget(p);
    };
    // The starting values "0", "0.00" and "0" are what the tiles show before any plan or
    // calculation fills them.
    tile(QStringLiteral("pnlKpiRecetas"), pnlKpiRecetas, lblKpiRecetasVal, QStringLiteral("lblKpiRecetasVal"), QStringLiteral("0"),
         lblKpiRecetasLbl, QStringLiteral("lblKpiRecetasLbl"), QStringLiteral("Recetas c/Déficit"));
    tile(QStringLiteral("pnlKpiMasas"), pnlKpiMasas, lblKpiMasasVal, QStringLiteral("lblKpiMasasVal"), QStringLiteral("0.00"),
         lblKpiMasasLbl, QStringLiteral("lblKpiMasasLbl"), QStringLiteral("Total Masas Plan"));
    tile(QStringLiteral("pnlKpiUnidades"), pnlKpiUnidades, lblKpiUnidadesVal, QStringLiteral("lblKpiUnidadesVal"), QStringLiteral("0"),
         lblKpiUnidadesLbl, QStringLiteral("lblKpiUnidadesLbl"), QStringLiteral("Uds a Fabricar"));
    top->addWidget(pnlKpis);
    work->addWidget(pnlTop);

    // Options band
    pnlOptions = Named<QWidget>(this, QStringLiteral("pnlOptions"));
    auto* options = new QHBoxLayout(pnlOptions);
    lblFechaLote = NewLabel(pnlOptions, QStringLiteral("lblFechaLote"), QStringLiteral("Fecha Lote / Prod.:"));
    dtpFechaLote = Named<QDateEdit>(pnlOptions, QStringLiteral("dtpFechaLote"));
    dtpFechaLote->setCalendarPopup(true);
    dtpFechaLote->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The range comes from uPlanRules, so the picker offers no batch date outside those bounds.
    dtpFechaLote->setDateRange(FechaLoteMinima(), FechaLoteMaxima());
    lblAlmacen = NewLabel(pnlOptions, QStringLiteral("lblAlmacen"), QStringLiteral("Almacén Destino:"));
    cbbAlmacen = new TComboBox(pnlOptions, QStringLiteral("cbbAlmacen"));
    lblObrador = NewLabel(pnlOptions, QStringLiteral("lblObrador"), QStringLiteral("Obrador:"));
    cbbObrador = new TComboBox(pnlOptions, QStringLiteral("cbbObrador"));
    chkSoloConDeficit = Named<QCheckBox>(pnlOptions, QStringLiteral("chkSoloConDeficit"), QStringLiteral("Sólo recetas con déficit"));
    // The check starts ticked. It and btnRecalcular start hidden, and nothing in this file shows
    // them again.
    chkSoloConDeficit->setChecked(true);
    chkSoloConDeficit->setVisible(false);
    btnRecalcular = NewButton(pnlOptions, QStringLiteral("btnRecalcular"), QStringLiteral(" Recalcular"));
    btnRecalcular->setVisible(false);
    // Insertion order is the left-to-right order on screen. The stretch at 396 then keeps the row
    // packed to the left.
    for (QWidget* w : std::initializer_list<QWidget*>{lblFechaLote, dtpFechaLote, lblAlmacen, cbbAlmacen, lblObrador,
                                                       cbbObrador, chkSoloConDeficit, btnRecalcular})
        options->addWidget(w);
    options->addStretch(1);
    work->addWidget(pnlOptions);

    // Body: the two modes
    pnlBody = Named<QWidget>(this, QStringLiteral("pnlBody"));
    auto* body = new QVBoxLayout(pnlBody);
    pcModo = Named<QTabWidget>(pnlBody, QStringLiteral("pcModo"));
    body->addWidget(pcModo);

    // The manual tab is added first, so it has index 0 and the automatic tab has index 1.
    tsPlanManual = Named<QWidget>(pcModo, QStringLiteral("tsPlanManual"));
    pcModo->addTab(tsPlanManual, QStringLiteral("Planificación de Producción por Receta y Reparto"));
    auto* manual = new QHBoxLayout(tsPlanManual);
    // pnlPlanLeft and pnlPlanRight are later created with splManual as parent and join no layout,
    // so the splitter shows them side by side, left before right.
    splManual = Named<QSplitter>(tsPlanManual, QStringLiteral("splManual"), Qt::Horizontal);
    manual->addWidget(splManual);

    pnlPlanLeft = Named<QWidget>(splManual, QStringLiteral("pnlPlanLeft"));
    auto* left = new QVBoxLayout(pnlPlanLeft);

    pnlSelReceta = Named<QWidget>(pnlPlanLeft, QStringLiteral("pnlSelReceta"));
    // Rows 0 and 1 span all three columns for the recipe label and combo. Row 2 holds the mass
    // count, its edit and the apply button.
    auto* sel = new QGridLayout(pnlSelReceta);
    lblRecetaPlan = NewLabel(pnlSelReceta, QStringLiteral("lblRecetaPlan"), QStringLiteral("Receta Principal / Base a Elaborar:"));
    cbbRecetaPlan = new TComboBox(pnlSelReceta, QStringLiteral("cbbRecetaPlan"));
    SinMedirEntradas(cbbRecetaPlan);
    lblCantidadMasas = NewLabel(pnlSelReceta, QStringLiteral("lblCantidadMasas"), QStringLiteral("Cantidad de Masas a Producir:"));
    // Starts at one mass. Being digits-only, it never holds a fraction of a mass, though it can be
    // left empty.
    edtCantidadMasas = NewEdit(pnlSelReceta, QStringLiteral("edtCantidadMasas"), QStringLiteral("1"), true);
    btnAplicarMasas = NewButton(pnlSelReceta, QStringLiteral("btnAplicarMasas"), QStringLiteral(" Establecer Masas"));
    sel->addWidget(lblRecetaPlan, 0, 0, 1, 3);
    sel->addWidget(cbbRecetaPlan, 1, 0, 1, 3);
    sel->addWidget(lblCantidadMasas, 2, 0);
    sel->addWidget(edtCantidadMasas, 2, 1);
    sel->addWidget(btnAplicarMasas, 2, 2);
    left->addWidget(pnlSelReceta);

    pnlMasaMadreParams = Named<QWidget>(pnlPlanLeft, QStringLiteral("pnlMasaMadreParams"));
    auto* mm = new QGridLayout(pnlMasaMadreParams);
    lblMasaMadreTitle = NewLabel(pnlMasaMadreParams, QStringLiteral("lblMasaMadreTitle"), QStringLiteral("PARÁMETROS DE MASA MADRE Y SUBRECETAS"));
    lblSubrecetasInfo = NewLabel(pnlMasaMadreParams, QStringLiteral("lblSubrecetasInfo"),
                                 QStringLiteral("• Requiere 1er Empaste (Receta 22) y Masa Madre (Receta 3)"));
    lblMasaMadreManana = NewLabel(pnlMasaMadreParams, QStringLiteral("lblMasaMadreManana"), QStringLiteral("Masas base a producir MAÑANA:"));
    edtMasasBaseManana = NewEdit(pnlMasaMadreParams, QStringLiteral("edtMasasBaseManana"), QStringLiteral("0"), true);
    lblMasaMadreExtra = NewLabel(pnlMasaMadreParams, QStringLiteral("lblMasaMadreExtra"), QStringLiteral("Masa Madre EXTRA calculada (kg):"));
    // Not digits-only, because this value carries decimals, as its starting text "0.0" does. Its
    // text is therefore not restricted as typed.
    edtMasaMadreExtraKg = NewEdit(pnlMasaMadreParams, QStringLiteral("edtMasaMadreExtraKg"), QStringLiteral("0.0"), false);
    mm->addWidget(lblMasaMadreTitle, 0, 0, 1, 2);
    mm->addWidget(lblSubrecetasInfo, 1, 0, 1, 2);
    mm->addWidget(lblMasaMadreManana, 2, 0);
    mm->addWidget(edtMasasBaseManana, 2, 1);
    mm->addWidget(lblMasaMadreExtra, 3, 0);
    mm->addWidget(edtMasaMadreExtraKg, 3, 1);
    left->addWidget(pnlMasaMadreParams);

    pnlRepartoSabores = Named<QWidget>(pnlPlanLeft, QStringLiteral("pnlRepartoSabores"));
    auto* rep = new QVBoxLayout(pnlRepartoSabores);
    lblRepartoTitle = NewLabel(pnlRepartoSabores, QStringLiteral("lblRepartoTitle"), QStringLiteral("REPARTO DE SABORES POR MASA BASE (25% - 100%)"));
    rep->addWidget(lblRepartoTitle);
    auto* masaRow = new QHBoxLayout;
    lblMasaActual = NewLabel(pnlRepartoSabores, QStringLiteral("lblMasaActual"), QStringLiteral("Configurando Masa:"));
    cbbMasaSelector = new TComboBox(pnlRepartoSabores, QStringLiteral("cbbMasaSelector"));
    masaRow->addWidget(lblMasaActual);
    masaRow->addWidget(cbbMasaSelector, 1);
    rep->addLayout(masaRow);
    pnlTemplateButtons = Named<QWidget>(pnlRepartoSabores, QStringLiteral("pnlTemplateButtons"));
    auto* tpl = new QHBoxLayout(pnlTemplateButtons);
    btnTpl100 = NewButton(pnlTemplateButtons, QStringLiteral("btnTpl100"), QStringLiteral("100% Único"));
    btnTpl5050 = NewButton(pnlTemplateButtons, QStringLiteral("btnTpl5050"), QStringLiteral("50% + 50%"));
    btnTpl7525 = NewButton(pnlTemplateButtons, QStringLiteral("btnTpl7525"), QStringLiteral("75% + 25%"));
    btnTpl4x25 = NewButton(pnlTemplateButtons, QStringLiteral("btnTpl4x25"), QStringLiteral("4 x 25%"));
    for (QPushButton* b : {btnTpl100, btnTpl5050, btnTpl7525, btnTpl4x25}) tpl->addWidget(b);
    rep->addWidget(pnlTemplateButtons);
    pnlSlots = Named<QWidget>(pnlRepartoSabores, QStringLiteral("pnlSlots"));
    auto* slotGrid = new QGridLayout(pnlSlots);
    // These arrays of pointers to the member pointers let one loop fill the four slot groups. k is
    // zero-based while names and captions are one-based: k = 0 fills lblSlot1, cbbSlotPorc1,
    // cbbSlotReceta1 and edtSlotLote1.
    QLabel** labels[] = {&lblSlot1, &lblSlot2, &lblSlot3, &lblSlot4};
    TComboBox** porcs[] = {&cbbSlotPorc1, &cbbSlotPorc2, &cbbSlotPorc3, &cbbSlotPorc4};
    TComboBox** recetas[] = {&cbbSlotReceta1, &cbbSlotReceta2, &cbbSlotReceta3, &cbbSlotReceta4};
    QLineEdit** lotes[] = {&edtSlotLote1, &edtSlotLote2, &edtSlotLote3, &edtSlotLote4};
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        *labels[k] = NewLabel(pnlSlots, QStringLiteral("lblSlot") + n, QStringLiteral("Sabor %1:").arg(n));
        *porcs[k] = new TComboBox(pnlSlots, QStringLiteral("cbbSlotPorc") + n);
        for (const QString& item : PorcentajeItems) (*porcs[k])->AddItem(item);
        (*porcs[k])->SetItemIndex(k == 0 ? 0 : 4);
        *recetas[k] = new TComboBox(pnlSlots, QStringLiteral("cbbSlotReceta") + n);
        SinMedirEntradas(*recetas[k]);
        *lotes[k] = NewEdit(pnlSlots, QStringLiteral("edtSlotLote") + n, QString(), false);
        // Row k of the grid holds the slot caption, its percentage, its product and its batch
        // code, in columns 0 to 3.
        slotGrid->addWidget(*labels[k], k, 0);
        slotGrid->addWidget(*porcs[k], k, 1);
        slotGrid->addWidget(*recetas[k], k, 2);
        slotGrid->addWidget(*lotes[k], k, 3);
    }
    // Only the product column stretches, so the spare width goes to the product names and not to
    // the percentages or codes.
    slotGrid->setColumnStretch(2, 1);
    rep->addWidget(pnlSlots);
    lblSumaPorc = NewLabel(pnlRepartoSabores, QStringLiteral("lblSumaPorc"), QStringLiteral("Total Reparto Masa: 100% (Correcto)"));
    btnGuardarMasaReparto = NewButton(pnlRepartoSabores, QStringLiteral("btnGuardarMasaReparto"), QStringLiteral(" Guardar Masa"));
    rep->addWidget(lblSumaPorc);
    rep->addWidget(btnGuardarMasaReparto);
    left->addWidget(pnlRepartoSabores);
    // The stretch keeps the three left panels packed at the top when the splitter pane is taller
    // than they need.
    left->addStretch(1);

    pnlPlanRight = Named<QWidget>(splManual, QStringLiteral("pnlPlanRight"));
    auto* right = new QVBoxLayout(pnlPlanRight);
    pnlTreeHeader = Named<QWidget>(pnlPlanRight, QStringLiteral("pnlTreeHeader"));
    auto* treeHeader = new QHBoxLayout(pnlTreeHeader);
    lblTreeTitle = NewLabel(pnlTreeHeader, QStringLiteral("lblTreeTitle"),
                            QStringLiteral("ESTRUCTURA DE FABRICACIÓN, LOTES Y TRAZABILIDAD (Visualización en Árbol)"));
    // The caption names F2. miModificarLote carries that shortcut too (520), and the tree's events
    // pass through eventFilter (615).
    btnModificarLote = NewButton(pnlTreeHeader, QStringLiteral("btnModificarLote"), QStringLiteral(" ✎ Modificar Lote (F2)"));
    lblTreeTitle->setWordWrap(true);
    treeHeader->addWidget(lblTreeTitle, 1);
    treeHeader->addWidget(btnModificarLote);
    right->addWidget(pnlTreeHeader);
    tvProduccion = Named<QTreeWidget>(pnlPlanRight, QStringLiteral("tvProduccion"));
    tvProduccion->setHeaderHidden(true);
    // The nodes cannot be edited in place. A double-click reaches tvProduccionDblClick through 612
    // instead of opening an editor.
    tvProduccion->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvProduccion->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvProduccion->setIndentation(24);
    // Every row has the height of the first: building the tree measures no node. The one
    // column is as wide as its longest line (measured only while the tree is on screen), so
    // long lines scroll instead of being cut.
    tvProduccion->setUniformRowHeights(true);
    // Without stretching, the single column keeps its own width instead of being fitted to the
    // viewport. That is what lets long lines overflow into the horizontal scroll bar.
    tvProduccion->header()->setStretchLastSection(false);
    tvProduccion->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tvProduccion->setTextElideMode(Qt::ElideNone);
    // With this policy the tree emits customContextMenuRequested instead of showing a menu. The
    // connection at 613 pops up pmTreeProduccion.
    tvProduccion->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is parented to the dialog, not the tree. Its single action is owned by the menu
    // through the parent given at 518.
    pmTreeProduccion = Named<QMenu>(this, QStringLiteral("pmTreeProduccion"));
    miModificarLote = new QAction(QStringLiteral("Modificar Código de Lote..."), pmTreeProduccion);
    miModificarLote->setObjectName(QStringLiteral("miModificarLote"));
    miModificarLote->setShortcut(QKeySequence(Qt::Key_F2));
    pmTreeProduccion->addAction(miModificarLote);
    right->addWidget(tvProduccion, 1);
    pnlTreeFooter = Named<QWidget>(pnlPlanRight, QStringLiteral("pnlTreeFooter"));
    auto* treeFooter = new QHBoxLayout(pnlTreeFooter);
    lblKpiTreeMasas = NewLabel(pnlTreeFooter, QStringLiteral("lblKpiTreeMasas"), QStringLiteral("Masas Base Planificadas: 0"));
    lblKpiTreeMM = NewLabel(pnlTreeFooter, QStringLiteral("lblKpiTreeMM"), QStringLiteral("Masa Madre Total: 0.0 kg"));
    lblKpiTreeUds = NewLabel(pnlTreeFooter, QStringLiteral("lblKpiTreeUds"), QStringLiteral("Panettones Estimados: 0 uds"));
    for (QLabel* l : {lblKpiTreeMasas, lblKpiTreeMM, lblKpiTreeUds}) treeFooter->addWidget(l);
    right->addWidget(pnlTreeFooter);

    tsCalculoPedidos = Named<QWidget>(pcModo, QStringLiteral("tsCalculoPedidos"));
    pcModo->addTab(tsCalculoPedidos, QStringLiteral("Cálculo Automático por Pedidos Pendientes (Déficit)"));
    auto* automatic = new QVBoxLayout(tsCalculoPedidos);
    // Vertical splitter: the recipe grid sits above the grid of products sharing the selected
    // recipe.
    splRecetas = Named<QSplitter>(tsCalculoPedidos, QStringLiteral("splRecetas"), Qt::Vertical);
    automatic->addWidget(splRecetas);
    // Builds one grid panel inside splRecetas: a header holding a wrapping title, with the table
    // view below it taking the spare height. It sets the four output pointers passed by reference.
    auto gridPanel = [&](const QString& panel, QWidget*& p, const QString& header, QWidget*& h, QLabel*& title,
                         const QString& titleName, const QString& titleText, QTableView*& grid, const QString& gridName) {
        p = Named<QWidget>(splRecetas, panel);
        auto* v = new QVBoxLayout(p);
        h = Named<QWidget>(p, header);
        auto* hl = new QHBoxLayout(h);
        title = NewLabel(h, titleName, titleText);
        title->setWordWrap(true);
        hl->addWidget(title);
        grid = Named<QTableView>(p, gridName);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setShowGrid(true);
        // Interactive lets the user drag the column widths. The header does not resize them on its
        // own.
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        v->addWidget(h);
        v->addWidget(grid, 1);
    };
    gridPanel(QStringLiteral("pnlRecetas"), pnlRecetas, QStringLiteral("pnlRecetasHeader"), pnlRecetasHeader, lblRecetasTitle,
              QStringLiteral("lblRecetasTitle"),
              QStringLiteral("RECETAS DE MASAS Y RENDIMIENTO CONSOLIDADO (Ajuste al alza en múltiplos de 0.25 masas)"),
              dbgRecetas, QStringLiteral("dbgRecetas"));
    gridPanel(QStringLiteral("pnlArticulos"), pnlArticulos, QStringLiteral("pnlArticulosHeader"), pnlArticulosHeader,
              lblArticulosTitle, QStringLiteral("lblArticulosTitle"),
              QStringLiteral("ARTÍCULOS QUE COMPARTEN LA RECETA SELECCIONADA (Desglose individual y aportación de masa)"),
              dbgArticulos, QStringLiteral("dbgArticulos"));
    // Stretch factor 1 gives the tabs all spare height in the work area, above the header and
    // option bands.
    work->addWidget(pnlBody, 1);
    sbxTrabajo = ScrollingArea(this, QStringLiteral("sbxTrabajo"), trabajo);
    // The scroll area takes all the spare height of the dialog, which leaves the footer at its
    // natural height at the bottom.
    root->addWidget(sbxTrabajo, 1);

    // Footer
    pnlFooter = Named<QWidget>(this, QStringLiteral("pnlFooter"));
    auto* footer = new QHBoxLayout(pnlFooter);
    btnGuardarPlan = NewButton(pnlFooter, QStringLiteral("btnGuardarPlan"), QStringLiteral(" Guardar Órdenes, Lotes y Stock PENDIENTE"));
    btnVerInforme = NewButton(pnlFooter, QStringLiteral("btnVerInforme"), QStringLiteral(" Ver Informe y Materias Primas"));
    btnVerOrdenesFabricacion = NewButton(pnlFooter, QStringLiteral("btnVerOrdenesFabricacion"), QStringLiteral(" Ver Órdenes de Fabricación"));
    btnGenerarLoteReceta = NewButton(pnlFooter, QStringLiteral("btnGenerarLoteReceta"), QStringLiteral(" Crear Lote Receta (Pedidos)"));
    // Both batch-creating buttons start hidden, and nothing in this file shows them again.
    btnGenerarLoteReceta->setVisible(false);
    btnGenerarTodosLotes = NewButton(pnlFooter, QStringLiteral("btnGenerarTodosLotes"), QStringLiteral(" Crear Lotes TODAS (Pedidos)"));
    btnGenerarTodosLotes->setVisible(false);
    btnExportar = NewButton(pnlFooter, QStringLiteral("btnExportar"), QStringLiteral(" Exportar CSV"));
    btnCerrar = NewButton(pnlFooter, QStringLiteral("btnCerrar"), QStringLiteral(" Cerrar"));
    for (QPushButton* b : {btnGuardarPlan, btnVerInforme, btnVerOrdenesFabricacion, btnGenerarLoteReceta,
                           btnGenerarTodosLotes, btnExportar, btnCerrar})
        footer->addWidget(b);
    btnEtiquetas = NewButton(pnlFooter, QStringLiteral("btnEtiquetas"), QStringLiteral(" Etiquetas"));
    // The footer already holds seven buttons, so indexOf gives 2 for btnVerOrdenesFabricacion. The
    // Etiquetas button goes in at 3, just before btnGenerarLoteReceta.
    footer->insertWidget(footer->indexOf(btnVerOrdenesFabricacion) + 1, btnEtiquetas);
    root->addWidget(pnlFooter);

    // Nested panels keep narrow margins, so that the work area fits the window's size.
    for (QLayout* l : findChildren<QLayout*>())
        if (l != root) l->setContentsMargins(4, 2, 4, 2);

    // These are the names the two mem tables are known by.
    mtRecetas.Name = QStringLiteral("mtRecetas");
    mtArticulos.Name = QStringLiteral("mtArticulos");
}

void TfrmPlanificacionMasasProduccion::ConnectHandlers()
{
    using T = TfrmPlanificacionMasasProduccion;
    // Handlers raised by Qt go through the default error display; called directly, they raise.
    const auto on = [this](void (T::*handler)()) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    // Binds the slot number, so one handler serves all four slots: the third slot's percentage
    // combo calls cbbSlotPorcChange(3).
    const auto onSlot = [this](void (T::*handler)(int), int k) {
        return [this, handler, k] { RunHandler([this, handler, k] { (this->*handler)(k); }); };
    };
    // Connecting only after CreateComponents means construction raises no handler: adding the
    // first tab (which makes it current), the SetItemIndex calls and setChecked all happen before
    // the signals are wired.
    connect(pcModo, &QTabWidget::currentChanged, this, on(&T::pcModoChange));
    connect(dtpFechaLote, &QDateEdit::dateChanged, this, on(&T::dtpFechaLoteChange));
    // activated fires only on a choice made by the user, never when code changes the index. The
    // QLineEdit textChanged signals below (607, 608, 624) do fire on setText from code as well.
    connect(cbbAlmacen, &QComboBox::activated, this, on(&T::cbbAlmacenChange));
    connect(cbbObrador, &QComboBox::activated, this, on(&T::cbbObradorChange));
    connect(chkSoloConDeficit, &QCheckBox::clicked, this, on(&T::chkSoloConDeficitClick));
    connect(btnRecalcular, &QPushButton::clicked, this, on(&T::btnRecalcularClick));
    connect(cbbRecetaPlan, &QComboBox::activated, this, on(&T::cbbRecetaPlanChange));
    connect(btnAplicarMasas, &QPushButton::clicked, this, on(&T::btnAplicarMasasClick));
    connect(edtMasasBaseManana, &QLineEdit::textChanged, this, on(&T::edtMasasBaseMananaChange));
    connect(edtMasaMadreExtraKg, &QLineEdit::textChanged, this, on(&T::edtMasaMadreExtraKgChange));
    connect(cbbMasaSelector, &QComboBox::activated, this, on(&T::cbbMasaSelectorChange));
    connect(btnModificarLote, &QPushButton::clicked, this, on(&T::btnModificarLoteClick));
    // The header button and the context-menu action share one handler, so both paths change a
    // batch code the same way.
    connect(miModificarLote, &QAction::triggered, this, on(&T::btnModificarLoteClick));
    connect(tvProduccion, &QTreeWidget::itemDoubleClicked, this, on(&T::tvProduccionDblClick));
    // The position arrives in viewport coordinates, so it is mapped from the viewport to the
    // screen. This lambda is not wrapped by RunHandler.
    connect(tvProduccion, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTreeProduccion->popup(tvProduccion->viewport()->mapToGlobal(pos)); });
    // The filter is installed on the tree and on its viewport because key events reach the tree
    // itself while mouse events reach the viewport. eventFilter sees both.
    tvProduccion->installEventFilter(this);
    tvProduccion->viewport()->installEventFilter(this);
    connect(btnTpl100, &QPushButton::clicked, this, on(&T::btnTpl100Click));
    connect(btnTpl5050, &QPushButton::clicked, this, on(&T::btnTpl5050Click));
    connect(btnTpl7525, &QPushButton::clicked, this, on(&T::btnTpl7525Click));
    connect(btnTpl4x25, &QPushButton::clicked, this, on(&T::btnTpl4x25Click));
    // k runs from 1 to 4, the range SlotPorc, SlotReceta and SlotLote accept.
    for (int k = 1; k <= 4; ++k) {
        connect(SlotPorc(k), &QComboBox::activated, this, onSlot(&T::cbbSlotPorcChange, k));
        connect(SlotReceta(k), &QComboBox::activated, this, onSlot(&T::cbbSlotRecetaChange, k));
        connect(SlotLote(k), &QLineEdit::textChanged, this, onSlot(&T::edtSlotLoteChange, k));
    }
    connect(btnGuardarMasaReparto, &QPushButton::clicked, this, on(&T::btnGuardarMasaRepartoClick));
    connect(btnGuardarPlan, &QPushButton::clicked, this, on(&T::btnGuardarPlanClick));
    connect(btnVerInforme, &QPushButton::clicked, this, on(&T::btnVerInformeClick));
    connect(btnGenerarLoteReceta, &QPushButton::clicked, this, on(&T::btnGenerarLoteRecetaClick));
    connect(btnGenerarTodosLotes, &QPushButton::clicked, this, on(&T::btnGenerarTodosLotesClick));
    connect(btnExportar, &QPushButton::clicked, this, on(&T::btnExportarClick));
    connect(btnCerrar, &QPushButton::clicked, this, on(&T::btnCerrarClick));
    connect(btnVerOrdenesFabricacion, &QPushButton::clicked, this, on(&T::btnVerOrdenesFabricacionClick));
    connect(btnEtiquetas, &QPushButton::clicked, this, on(&T::btnEtiquetasClick));
}
