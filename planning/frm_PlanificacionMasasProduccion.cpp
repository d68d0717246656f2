#include "frm_PlanificacionMasasProduccion.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uDataSetGrid.h"
#include "uExceptions.h"
#include "uFormat.h"
#include "uGuards.h"
#include "uImprimirEtiquetas.h"
#include "uPlanRules.h"
#include "uUserInteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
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
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
}

// What a tree node stands for; double click and F2 act on it.
enum TNodeKind { nkNone = 0, nkPlan = 1, nkMasa = 2, nkSabor = 3 };
constexpr int KindRole = Qt::UserRole;
constexpr int ObjectRole = Qt::UserRole + 1;

const QStringList PorcentajeItems = {QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                                     QStringLiteral("25%"), QStringLiteral("0%")};

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = Named<QLabel>(parent, name, caption);
    return l;
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    return Named<QPushButton>(parent, name, caption);
}

QLineEdit* NewEdit(QWidget* parent, const QString& name, const QString& text, bool digitsOnly)
{
    auto* e = Named<QLineEdit>(parent, name, text);
    if (digitsOnly) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

double PorcentajeDeTexto(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('%'));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString FmtPorcentaje(double p) { return FormatFixed(p, 0) + QLatin1Char('%'); }

}  // namespace

// ---- creation -------------------------------------------------------------------------------

TfrmPlanificacionMasasProduccion::TfrmPlanificacionMasasProduccion(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmPlanificacionMasasProduccion"));
    setWindowTitle(QStringLiteral("Planificación de Masas y Lotes de Producción"));
    CreateComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmPlanificacionMasasProduccion::~TfrmPlanificacionMasasProduccion() { FormDestroy(); }

void TfrmPlanificacionMasasProduccion::CreateComponents()
{
    resize(1200, 720);
    auto* root = new QVBoxLayout(this);
    // Header, options and body scroll together when the window is smaller than they need;
    // the footer stays below them, always in view. Their needs never widen the window.
    auto* trabajo = new QWidget;
    trabajo->setObjectName(QStringLiteral("pnlTrabajo"));
    auto* work = new QVBoxLayout(trabajo);
    work->setContentsMargins(0, 0, 0, 0);

    // Header band
    pnlTop = Named<QWidget>(this, QStringLiteral("pnlTop"));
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
    dtpFechaLote->setDateRange(FechaLoteMinima(), FechaLoteMaxima());
    lblAlmacen = NewLabel(pnlOptions, QStringLiteral("lblAlmacen"), QStringLiteral("Almacén Destino:"));
    cbbAlmacen = new TComboBox(pnlOptions, QStringLiteral("cbbAlmacen"));
    lblObrador = NewLabel(pnlOptions, QStringLiteral("lblObrador"), QStringLiteral("Obrador:"));
    cbbObrador = new TComboBox(pnlOptions, QStringLiteral("cbbObrador"));
    chkSoloConDeficit = Named<QCheckBox>(pnlOptions, QStringLiteral("chkSoloConDeficit"), QStringLiteral("Sólo recetas con déficit"));
    chkSoloConDeficit->setChecked(true);
    chkSoloConDeficit->setVisible(false);
    btnRecalcular = NewButton(pnlOptions, QStringLiteral("btnRecalcular"), QStringLiteral(" Recalcular"));
    btnRecalcular->setVisible(false);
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

    tsPlanManual = Named<QWidget>(pcModo, QStringLiteral("tsPlanManual"));
    pcModo->addTab(tsPlanManual, QStringLiteral("Planificación de Producción por Receta y Reparto"));
    auto* manual = new QHBoxLayout(tsPlanManual);
    splManual = Named<QSplitter>(tsPlanManual, QStringLiteral("splManual"), Qt::Horizontal);
    manual->addWidget(splManual);

    pnlPlanLeft = Named<QWidget>(splManual, QStringLiteral("pnlPlanLeft"));
    auto* left = new QVBoxLayout(pnlPlanLeft);

    pnlSelReceta = Named<QWidget>(pnlPlanLeft, QStringLiteral("pnlSelReceta"));
    auto* sel = new QGridLayout(pnlSelReceta);
    lblRecetaPlan = NewLabel(pnlSelReceta, QStringLiteral("lblRecetaPlan"), QStringLiteral("Receta Principal / Base a Elaborar:"));
    cbbRecetaPlan = new TComboBox(pnlSelReceta, QStringLiteral("cbbRecetaPlan"));
    SinMedirEntradas(cbbRecetaPlan);
    lblCantidadMasas = NewLabel(pnlSelReceta, QStringLiteral("lblCantidadMasas"), QStringLiteral("Cantidad de Masas a Producir:"));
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
        slotGrid->addWidget(*labels[k], k, 0);
        slotGrid->addWidget(*porcs[k], k, 1);
        slotGrid->addWidget(*recetas[k], k, 2);
        slotGrid->addWidget(*lotes[k], k, 3);
    }
    slotGrid->setColumnStretch(2, 1);
    rep->addWidget(pnlSlots);
    lblSumaPorc = NewLabel(pnlRepartoSabores, QStringLiteral("lblSumaPorc"), QStringLiteral("Total Reparto Masa: 100% (Correcto)"));
    btnGuardarMasaReparto = NewButton(pnlRepartoSabores, QStringLiteral("btnGuardarMasaReparto"), QStringLiteral(" Guardar Masa"));
    rep->addWidget(lblSumaPorc);
    rep->addWidget(btnGuardarMasaReparto);
    left->addWidget(pnlRepartoSabores);
    left->addStretch(1);

    pnlPlanRight = Named<QWidget>(splManual, QStringLiteral("pnlPlanRight"));
    auto* right = new QVBoxLayout(pnlPlanRight);
    pnlTreeHeader = Named<QWidget>(pnlPlanRight, QStringLiteral("pnlTreeHeader"));
    auto* treeHeader = new QHBoxLayout(pnlTreeHeader);
    lblTreeTitle = NewLabel(pnlTreeHeader, QStringLiteral("lblTreeTitle"),
                            QStringLiteral("ESTRUCTURA DE FABRICACIÓN, LOTES Y TRAZABILIDAD (Visualización en Árbol)"));
    btnModificarLote = NewButton(pnlTreeHeader, QStringLiteral("btnModificarLote"), QStringLiteral(" ✎ Modificar Lote (F2)"));
    lblTreeTitle->setWordWrap(true);
    treeHeader->addWidget(lblTreeTitle, 1);
    treeHeader->addWidget(btnModificarLote);
    right->addWidget(pnlTreeHeader);
    tvProduccion = Named<QTreeWidget>(pnlPlanRight, QStringLiteral("tvProduccion"));
    tvProduccion->setHeaderHidden(true);
    tvProduccion->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvProduccion->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvProduccion->setIndentation(24);
    // Every row has the height of the first: building the tree measures no node. The one
    // column is as wide as its longest line (measured only while the tree is on screen), so
    // long lines scroll instead of being cut.
    tvProduccion->setUniformRowHeights(true);
    tvProduccion->header()->setStretchLastSection(false);
    tvProduccion->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tvProduccion->setTextElideMode(Qt::ElideNone);
    tvProduccion->setContextMenuPolicy(Qt::CustomContextMenu);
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
    splRecetas = Named<QSplitter>(tsCalculoPedidos, QStringLiteral("splRecetas"), Qt::Vertical);
    automatic->addWidget(splRecetas);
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
    work->addWidget(pnlBody, 1);
    sbxTrabajo = ScrollingArea(this, QStringLiteral("sbxTrabajo"), trabajo);
    root->addWidget(sbxTrabajo, 1);

    // Footer
    pnlFooter = Named<QWidget>(this, QStringLiteral("pnlFooter"));
    auto* footer = new QHBoxLayout(pnlFooter);
    btnGuardarPlan = NewButton(pnlFooter, QStringLiteral("btnGuardarPlan"), QStringLiteral(" Guardar Órdenes, Lotes y Stock PENDIENTE"));
    btnVerInforme = NewButton(pnlFooter, QStringLiteral("btnVerInforme"), QStringLiteral(" Ver Informe y Materias Primas"));
    btnVerOrdenesFabricacion = NewButton(pnlFooter, QStringLiteral("btnVerOrdenesFabricacion"), QStringLiteral(" Ver Órdenes de Fabricación"));
    btnGenerarLoteReceta = NewButton(pnlFooter, QStringLiteral("btnGenerarLoteReceta"), QStringLiteral(" Crear Lote Receta (Pedidos)"));
    btnGenerarLoteReceta->setVisible(false);
    btnGenerarTodosLotes = NewButton(pnlFooter, QStringLiteral("btnGenerarTodosLotes"), QStringLiteral(" Crear Lotes TODAS (Pedidos)"));
    btnGenerarTodosLotes->setVisible(false);
    btnExportar = NewButton(pnlFooter, QStringLiteral("btnExportar"), QStringLiteral(" Exportar CSV"));
    btnCerrar = NewButton(pnlFooter, QStringLiteral("btnCerrar"), QStringLiteral(" Cerrar"));
    for (QPushButton* b : {btnGuardarPlan, btnVerInforme, btnVerOrdenesFabricacion, btnGenerarLoteReceta,
                           btnGenerarTodosLotes, btnExportar, btnCerrar})
        footer->addWidget(b);
    btnEtiquetas = NewButton(pnlFooter, QStringLiteral("btnEtiquetas"), QStringLiteral(" Etiquetas"));
    footer->insertWidget(footer->indexOf(btnVerOrdenesFabricacion) + 1, btnEtiquetas);
    root->addWidget(pnlFooter);

    // Nested panels keep narrow margins, so that the work area fits the window's size.
    for (QLayout* l : findChildren<QLayout*>())
        if (l != root) l->setContentsMargins(4, 2, 4, 2);

    mtRecetas.Name = QStringLiteral("mtRecetas");
    mtArticulos.Name = QStringLiteral("mtArticulos");
}

void TfrmPlanificacionMasasProduccion::ConnectHandlers()
{
    using T = TfrmPlanificacionMasasProduccion;
    // Handlers raised by Qt go through the default error display; called directly, they raise.
    const auto on = [this](void (T::*handler)()) { return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); }; };
    const auto onSlot = [this](void (T::*handler)(int), int k) {
        return [this, handler, k] { RunHandler([this, handler, k] { (this->*handler)(k); }); };
    };
    connect(pcModo, &QTabWidget::currentChanged, this, on(&T::pcModoChange));
    connect(dtpFechaLote, &QDateEdit::dateChanged, this, on(&T::dtpFechaLoteChange));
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
    connect(miModificarLote, &QAction::triggered, this, on(&T::btnModificarLoteClick));
    connect(tvProduccion, &QTreeWidget::itemDoubleClicked, this, on(&T::tvProduccionDblClick));
    connect(tvProduccion, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTreeProduccion->popup(tvProduccion->viewport()->mapToGlobal(pos)); });
    tvProduccion->installEventFilter(this);
    tvProduccion->viewport()->installEventFilter(this);
    connect(btnTpl100, &QPushButton::clicked, this, on(&T::btnTpl100Click));
    connect(btnTpl5050, &QPushButton::clicked, this, on(&T::btnTpl5050Click));
    connect(btnTpl7525, &QPushButton::clicked, this, on(&T::btnTpl7525Click));
    connect(btnTpl4x25, &QPushButton::clicked, this, on(&T::btnTpl4x25Click));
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

namespace {

// The control of a slot among the four; any other number is refused, never read past.
template <typename T>
T* SlotControl(T* const (&all)[4], int slot)
{
    if (slot < 1 || slot > 4) throw Exception(QStringLiteral("Hueco de sabor no válido: %1 (son del 1 al 4)").arg(slot));
    return all[slot - 1];
}

}  // namespace

TComboBox* TfrmPlanificacionMasasProduccion::SlotPorc(int slot) const
{
    TComboBox* const all[] = {cbbSlotPorc1, cbbSlotPorc2, cbbSlotPorc3, cbbSlotPorc4};
    return SlotControl(all, slot);
}

TComboBox* TfrmPlanificacionMasasProduccion::SlotReceta(int slot) const
{
    TComboBox* const all[] = {cbbSlotReceta1, cbbSlotReceta2, cbbSlotReceta3, cbbSlotReceta4};
    return SlotControl(all, slot);
}

QLineEdit* TfrmPlanificacionMasasProduccion::SlotLote(int slot) const
{
    QLineEdit* const all[] = {edtSlotLote1, edtSlotLote2, edtSlotLote3, edtSlotLote4};
    return SlotControl(all, slot);
}

void TfrmPlanificacionMasasProduccion::SetFechaLote(const QDate& date)
{
    const QSignalBlocker block(dtpFechaLote);
    dtpFechaLote->setDate(date);
}

void TfrmPlanificacionMasasProduccion::SetActivePage(QWidget* page)
{
    const QSignalBlocker block(pcModo);
    pcModo->setCurrentWidget(page);
}

void TfrmPlanificacionMasasProduccion::FormCreate()
{
    if (!dmgMain) throw Exception(QStringLiteral("El módulo de datos dmgMain no está creado"));
    TAppTheme::ApplyToForm(this);
    FPlan = std::make_unique<TPlanFabricacion>();
    FProductosFinales.clear();
    FUpdatingControls = false;
    for (int k = 1; k <= 4; ++k) SlotReceta(k)->setMaxVisibleItems(15);
    FEmpresaId = 0;
    FFechaEntregaVal = 0;
    FEstadoIndex = 0;
    FFiltrarFecha = false;
    FFechaDesde = QDate::currentDate();
    FFechaHasta = QDate::currentDate().addDays(30);
    FSearch.clear();
    qAlmacenes = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qAlmacenes"));
    qObradores = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qObradores"));
    qCargaPlan = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qCargaPlan"));
    qExec = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qExec"));
    PrepararTablasDeficit();
    ConfigurarColumnasDeficit();
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TfrmPlanificacionMasasProduccion::FormDestroy()
{
    // The grids watch the memory tables, which go before the widgets do.
    UnbindGrid(dbgRecetas);
    UnbindGrid(dbgArticulos);
    // The combo boxes point at the products and masses: empty them before the objects go.
    for (int k = 1; k <= 4; ++k) SlotReceta(k)->ClearItems();
    cbbMasaSelector->ClearItems();
    FProductosFinales.clear();
    FPlan.reset();
    qAlmacenes.reset();
    qObradores.reset();
    qCargaPlan.reset();
    qExec.reset();
}

void TfrmPlanificacionMasasProduccion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Start-up runs once per opening: restoring a minimised window shows it again, and that
    // must not replace the plan being edited.
    if (FAbierta) return;
    FAbierta = true;
    RunHandler([this] { FormShow(); });
}

void TfrmPlanificacionMasasProduccion::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising hides the window spontaneously; closing it ends the opening. Hosted in a
    // tab, another tab in front hides it only with its page: it stays open.
    if (!event->spontaneous() && !isMinimized() && isHidden()) FAbierta = false;
}

void TfrmPlanificacionMasasProduccion::keyPressEvent(QKeyEvent* event)
{
    // A dialog closes on Esc, and the plan in memory would go with it: only " Cerrar" and the
    // window's close button close this screen.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPlanificacionMasasProduccion::closeEvent(QCloseEvent* event)
{
    bool permitido = true;
    RunHandler([&] { permitido = PuedeCerrarse(); });
    if (!permitido) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmPlanificacionMasasProduccion::PuedeCerrarse()
{
    if (!FPlanSinGuardar) return true;
    const int respuesta =
        UI().Message(TMessageKind::Confirmation, QString(),
                     QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"),
                     TButtons::YesNoCancel);
    if (respuesta == mrYes) {
        btnGuardarPlanClick();
        return !FPlanSinGuardar;   // a refused or failed save keeps the screen open
    }
    return respuesta == mrNo;
}

void TfrmPlanificacionMasasProduccion::MostrarPlan(QWidget* AOwner, int AEmpresaId, int AFechaEntregaVal, int AEstadoIndex,
                                                   bool AFiltrarFecha, const QDate& AFechaDesde, const QDate& AFechaHasta,
                                                   const QString& ASearch)
{
    TfrmPlanificacionMasasProduccion screen(AOwner);
    screen.FEmpresaId = AEmpresaId;
    screen.FFechaEntregaVal = AFechaEntregaVal;
    screen.FEstadoIndex = AEstadoIndex;
    screen.FFiltrarFecha = AFiltrarFecha;
    screen.FFechaDesde = AFechaDesde;
    screen.FFechaHasta = AFechaHasta;
    screen.FSearch = ASearch;
    screen.SetActivePage(screen.tsCalculoPedidos);
    UI().ShowModal(&screen);
}

void TfrmPlanificacionMasasProduccion::SetModoControles(bool automatico)
{
    const std::initializer_list<QWidget*> automaticos{chkSoloConDeficit, btnRecalcular, btnGenerarLoteReceta, btnGenerarTodosLotes};
    const std::initializer_list<QWidget*> manuales{btnGuardarPlan, btnVerInforme, btnEtiquetas};
    // Hide before showing: the buttons of both modes at once would need a wider footer than
    // the window has, and the window would grow to make room.
    for (QWidget* w : automatico ? manuales : automaticos) w->setVisible(false);
    for (QWidget* w : automatico ? automaticos : manuales) w->setVisible(true);
    btnVerOrdenesFabricacion->setVisible(true);
}

void TfrmPlanificacionMasasProduccion::FormShow()
{
    // The plan proposed at opening is not the planner's work yet: closing asks nothing.
    const auto propuesto = qScopeGuard([this] { FPlanSinGuardar = false; });
    SetFechaLote(QDate::currentDate());
    CargarAlmacenes();
    CargarObradores();
    CargarRecetas();
    if (FEmpresaId > 0 && pcModo->currentWidget() == tsCalculoPedidos) {
        SetModoControles(true);
        CalcularDeficitPedidos();
        return;
    }
    SetActivePage(tsPlanManual);
    SetModoControles(false);
    if (cbbRecetaPlan->Count() > 0) {
        cbbRecetaPlan->SetItemIndex(0);
        cbbRecetaPlanChange();
    }
}

void TfrmPlanificacionMasasProduccion::pcModoChange()
{
    const bool automatico = pcModo->currentWidget() == tsCalculoPedidos;
    SetModoControles(automatico);
    if (automatico && mtRecetas.IsEmpty()) CalcularDeficitPedidos();
}

void TfrmPlanificacionMasasProduccion::dtpFechaLoteChange()
{
    if (!FPlan) return;
    const QDate antes = FPlan->Fecha;
    FPlan->Fecha = dtpFechaLote->date();
    // The masses and their shares are the planner's work: a new date only changes the codes
    // that carry the day.
    if (FPlan->Masas.empty() || !antes.isValid()) {
        btnAplicarMasasClick();
        return;
    }
    ActualizarCodigosDelDia(antes);
}

int TfrmPlanificacionMasasProduccion::LotesDeLaRecetaEn(const QDate& AFecha)
{
    qExec->Close();
    qExec->SetSQL(QStringLiteral("SELECT COUNT(*) AS total_hoy FROM ge_lotes WHERE fecha = :fecha AND id_receta = :id_receta AND activo = 1"));
    qExec->ParamByName(QStringLiteral("fecha")).SetAsDate(AFecha);
    qExec->ParamByName(QStringLiteral("id_receta")).SetAsInteger(FPlan->RecetaPrincipalId);
    qExec->Open();
    const int total = qExec->FieldByName(QStringLiteral("total_hoy")).AsInteger();
    qExec->Close();
    return total;
}

void TfrmPlanificacionMasasProduccion::ActualizarCodigosDelDia(const QDate& AAntes)
{
    const QDate fecha = FPlan->Fecha;
    // The masses are numbered after the batches the recipe already has on the new day.
    const int yaHoy = FPlan->EsMasaBase ? LotesDeLaRecetaEn(fecha) : 0;
    int numero = yaHoy;
    for (const auto& masa : FPlan->Masas) {
        const int antes = masa->NumeroMasa;
        masa->NumeroMasa = ++numero;
        masa->NombreMasa = TMasaBaseItem(numero).NombreMasa;
        for (const auto& s : masa->Sabores)
            // A code the planner typed stays as typed.
            if (s->LoteCodigo == FormatearCodigoLote(s->PrefijoLote, antes, AAntes, masa->LoteCodigo))
                s->LoteCodigo = FormatearCodigoLote(s->PrefijoLote, masa->NumeroMasa, fecha, masa->LoteCodigo);
    }
    for (int i = 0; i < cbbMasaSelector->Count(); ++i)
        if (auto* masa = static_cast<TMasaBaseItem*>(cbbMasaSelector->itemData(i).value<void*>()))
            cbbMasaSelector->setItemText(i, masa->NombreMasa);
    if (TMasaBaseItem* masa = MasaSeleccionada()) CargarMasaEnSlots(masa);
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::cbbAlmacenChange()
{
    if (!FPlan) return;
    FPlan->AlmacenId = GetAlmacenIdSeleccionado();
    if (cbbAlmacen->ItemIndex() >= 0) FPlan->AlmacenNombre = cbbAlmacen->Text();
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::cbbObradorChange()
{
    if (!FPlan) return;
    FPlan->ObradorId = GetObradorIdSeleccionado();
    if (cbbObrador->ItemIndex() >= 0) FPlan->ObradorNombre = cbbObrador->Text();
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::btnCerrarClick() { close(); }

void TfrmPlanificacionMasasProduccion::btnVerOrdenesFabricacionClick()
{
    if (AbrirOrdenesFabricacion) AbrirOrdenesFabricacion(this);
}

void TfrmPlanificacionMasasProduccion::btnEtiquetasClick()
{
    // The save wrote (or reused) one batch per flavour code on the batch date in the workshop.
    QStringList codigos;
    for (const auto& masa : FPlan->Masas)
        for (const auto& sabor : masa->Sabores)
            if (!sabor->LoteCodigo.isEmpty()) codigos << sabor->LoteCodigo;
    const QDate fecha = dtpFechaLote->date();
    const std::vector<TEtiquetaStock> filas = CargarEtiquetasLotes(codigos, fecha, GetObradorIdSeleccionado());
    if (filas.empty()) {
        UI().ShowInformation(QStringLiteral("Guarde la planificación antes de imprimir las etiquetas de sus lotes."));
        return;
    }
    ImprimirEtiquetas(this, filas, QStringLiteral("Etiquetas_Planificacion_") + fecha.toString(QStringLiteral("yyyyMMdd")));
}

// ---- catalogs -------------------------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::CargarAlmacenes()
{
    cbbAlmacen->ClearItems();
    qAlmacenes->Close();
    qAlmacenes->SetSQL(QStringLiteral("SELECT id, descripcion FROM ge_almacenes WHERE activo = 1 ORDER BY descripcion ASC"));
    qAlmacenes->Open();
    for (qAlmacenes->First(); !qAlmacenes->Eof(); qAlmacenes->Next())
        cbbAlmacen->AddItem(qAlmacenes->FieldByName(QStringLiteral("descripcion")).AsString(),
                            qAlmacenes->FieldByName(QStringLiteral("id")).AsInteger());
    qAlmacenes->Close();
    if (cbbAlmacen->Count() > 0) {
        cbbAlmacen->SetItemIndex(0);
        FPlan->AlmacenId = cbbAlmacen->SelectedData().toInt();
        FPlan->AlmacenNombre = cbbAlmacen->Text();
    }
}

void TfrmPlanificacionMasasProduccion::CargarObradores()
{
    cbbObrador->ClearItems();
    qObradores->Close();
    qObradores->SetSQL(QStringLiteral("SELECT id, nombre FROM ge_obradores WHERE activo = 1 ORDER BY id ASC"));
    qObradores->Open();
    for (qObradores->First(); !qObradores->Eof(); qObradores->Next())
        cbbObrador->AddItem(qObradores->FieldByName(QStringLiteral("nombre")).AsString(),
                            qObradores->FieldByName(QStringLiteral("id")).AsInteger());
    qObradores->Close();
    if (cbbObrador->Count() > 0) {
        cbbObrador->SetItemIndex(0);
        FPlan->ObradorId = cbbObrador->SelectedData().toInt();
        FPlan->ObradorNombre = cbbObrador->Text();
    }
}

void TfrmPlanificacionMasasProduccion::CargarRecetas()
{
    cbbRecetaPlan->ClearItems();
    for (int k = 1; k <= 4; ++k) SlotReceta(k)->ClearItems();
    FProductosFinales.clear();

    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qRecetas"));
    q.Open(QStringLiteral("SELECT id, descripcion, es_masa_madre, es_masa_base, prefijo_lote FROM ob_recetas WHERE activo = 1 "
                          "ORDER BY es_masa_base DESC, es_masa_madre DESC, descripcion ASC"));
    for (q.First(); !q.Eof(); q.Next())
        cbbRecetaPlan->AddItem(q.FieldByName(QStringLiteral("descripcion")).AsString(), q.FieldByName(QStringLiteral("id")).AsInteger());

    const auto addProduct = [this](std::unique_ptr<TProductoFinalItem> p) {
        for (int k = 1; k <= 4; ++k) SlotReceta(k)->AddItem(p->ArticuloDesc, QVariant::fromValue<void*>(p.get()));
        FProductosFinales.push_back(std::move(p));
    };

    q.Open(QStringLiteral("SELECT   rp.id AS receta_producto_id,   rp.articulo_id,   a.descripcion AS articulo_desc,   "
                          "rp.receta_id,   r.descripcion AS receta_desc,   COALESCE(r.prefijo_lote, 'P') AS prefijo_lote,   "
                          "COALESCE(rp.unidades_base, 189.0) AS unidades_base "
                          "FROM ob_recetas_productos rp JOIN ge_articulos a ON a.id = rp.articulo_id AND a.activo = 1 "
                          "JOIN ob_recetas r ON r.id = rp.receta_id AND r.activo = 1 "
                          "WHERE rp.activo = 1   AND r.es_masa_base = 0   AND r.es_masa_madre = 0   AND r.id <> 22 "
                          "ORDER BY a.descripcion ASC"));
    for (q.First(); !q.Eof(); q.Next()) {
        auto p = std::make_unique<TProductoFinalItem>();
        p->ArticuloId = q.FieldByName(QStringLiteral("articulo_id")).AsInteger();
        p->ArticuloDesc = q.FieldByName(QStringLiteral("articulo_desc")).AsString();
        p->RecetaId = q.FieldByName(QStringLiteral("receta_id")).AsInteger();
        p->RecetaDesc = q.FieldByName(QStringLiteral("receta_desc")).AsString();
        p->PrefijoLote = q.FieldByName(QStringLiteral("prefijo_lote")).AsString();
        p->UnidadesBase = q.FieldByName(QStringLiteral("unidades_base")).AsFloat();
        if (p->UnidadesBase <= 0) p->UnidadesBase = PlanConst::UnidadesPorMasaDefecto;
        addProduct(std::move(p));
    }

    q.Open(QStringLiteral("SELECT r.id, r.descripcion, COALESCE(r.prefijo_lote, 'P') AS prefijo_lote FROM ob_recetas r "
                          "WHERE r.activo = 1 AND r.es_masa_base = 0 AND r.es_masa_madre = 0 AND r.id <> 22   "
                          "AND r.id NOT IN (SELECT DISTINCT receta_id FROM ob_recetas_productos WHERE activo = 1) "
                          "ORDER BY r.descripcion ASC"));
    for (q.First(); !q.Eof(); q.Next()) {
        auto p = std::make_unique<TProductoFinalItem>();
        p->ArticuloId = 0;
        p->ArticuloDesc = q.FieldByName(QStringLiteral("descripcion")).AsString();
        p->RecetaDesc = p->ArticuloDesc;
        p->RecetaId = q.FieldByName(QStringLiteral("id")).AsInteger();
        p->PrefijoLote = q.FieldByName(QStringLiteral("prefijo_lote")).AsString();
        p->UnidadesBase = PlanConst::UnidadesPorMasaDefecto;
        addProduct(std::move(p));
    }
}

int TfrmPlanificacionMasasProduccion::GetAlmacenIdSeleccionado() const
{
    const int id = cbbAlmacen->ItemIndex() >= 0 ? cbbAlmacen->SelectedData().toInt() : 0;
    return id > 0 ? id : 1;
}

int TfrmPlanificacionMasasProduccion::GetObradorIdSeleccionado() const
{
    const int id = cbbObrador->ItemIndex() >= 0 ? cbbObrador->SelectedData().toInt() : 0;
    return id > 0 ? id : 1;
}

// ---- recipe plan and masses -----------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::cbbRecetaPlanChange()
{
    if (cbbRecetaPlan->ItemIndex() < 0) return;
    const int id = cbbRecetaPlan->SelectedData().toInt();
    if (id <= 0) return;
    if (!MasasDentroDeLimite()) {
        // Refused before anything changed: the recipe planned so far stays selected.
        cbbRecetaPlan->SetItemIndex(cbbRecetaPlan->findData(FPlan->RecetaPrincipalId));
        return;
    }
    // The recipe planned so far, put back when the new one cannot be planned: its masses
    // are still in the plan and must not pass for masses of the recipe now selected.
    struct TReceta {
        int Id;
        QString Desc, Prefijo;
        bool EsMasaBase, EsMasaMadre;
        int Masas;
    };
    const TReceta anterior{FPlan->RecetaPrincipalId, FPlan->RecetaPrincipalDesc, FPlan->PrefijoPrincipal,
                           FPlan->EsMasaBase,       FPlan->EsMasaMadre,         FPlan->CantidadMasasPrincipal};
    try {
        qCargaPlan->Close();
        qCargaPlan->SetSQL(QStringLiteral("SELECT id, descripcion, es_masa_madre, es_masa_base, prefijo_lote FROM ob_recetas WHERE id = :id"));
        qCargaPlan->ParamByName(QStringLiteral("id")).SetAsInteger(id);
        qCargaPlan->Open();
        if (qCargaPlan->IsEmpty()) {
            qCargaPlan->Close();
            return;
        }
        FPlan->RecetaPrincipalId = qCargaPlan->FieldByName(QStringLiteral("id")).AsInteger();
        FPlan->RecetaPrincipalDesc = qCargaPlan->FieldByName(QStringLiteral("descripcion")).AsString();
        FPlan->PrefijoPrincipal = qCargaPlan->FieldByName(QStringLiteral("prefijo_lote")).AsString();
        FPlan->EsMasaBase = qCargaPlan->FieldByName(QStringLiteral("es_masa_base")).AsInteger() == 1;
        FPlan->EsMasaMadre = qCargaPlan->FieldByName(QStringLiteral("es_masa_madre")).AsInteger() == 1;
        FPlan->CantidadMasasPrincipal = ParseIntOr(edtCantidadMasas->text(), 1);
        qCargaPlan->Close();

        AdaptarPanelesReceta();
        btnAplicarMasasClick();
    } catch (...) {
        FPlan->RecetaPrincipalId = anterior.Id;
        FPlan->RecetaPrincipalDesc = anterior.Desc;
        FPlan->PrefijoPrincipal = anterior.Prefijo;
        FPlan->EsMasaBase = anterior.EsMasaBase;
        FPlan->EsMasaMadre = anterior.EsMasaMadre;
        FPlan->CantidadMasasPrincipal = anterior.Masas;
        FPlan->RecalcularTotales();
        cbbRecetaPlan->SetItemIndex(cbbRecetaPlan->findData(anterior.Id));
        AdaptarPanelesReceta();
        RefrescarArbol();
        throw;
    }
}

void TfrmPlanificacionMasasProduccion::AdaptarPanelesReceta()
{
    const QString manana = QStringLiteral("Masas base a producir MAÑANA (10 kg c/u):");
    const QString extra = QStringLiteral("Masa Madre EXTRA calculada (kg):");
    if (FPlan->EsMasaBase || FPlan->EsMasaMadre) {
        pnlMasaMadreParams->setVisible(true);
        pnlRepartoSabores->setVisible(FPlan->EsMasaBase);
        lblSubrecetasInfo->setText(FPlan->EsMasaBase
                                       ? QStringLiteral("• Requiere 1er Empaste (Receta 22) y Masa Madre (Receta 3: 10 kg/masa base)")
                                       : QStringLiteral("• Receta de Masa Madre para refrescos (10 kg por cada masa base)"));
        lblMasaMadreManana->setText(manana);
        lblMasaMadreExtra->setText(extra);
        for (QWidget* w : std::initializer_list<QWidget*>{lblMasaMadreManana, lblMasaMadreExtra, edtMasasBaseManana, edtMasaMadreExtraKg})
            w->setVisible(true);
    } else {
        pnlMasaMadreParams->setVisible(false);
        pnlRepartoSabores->setVisible(false);
    }
}

std::unique_ptr<TSaborRepartoItem> TfrmPlanificacionMasasProduccion::NuevoSabor(const TProductoFinalItem& producto,
                                                                              double porcentaje) const
{
    auto s = std::make_unique<TSaborRepartoItem>();
    s->ArticuloId = producto.ArticuloId;
    s->ArticuloDesc = producto.ArticuloDesc;
    s->RecetaId = producto.RecetaId;
    s->RecetaDesc = producto.RecetaDesc;
    s->Porcentaje = porcentaje;
    s->UnidadesBase = producto.UnidadesBase;
    s->UnidadesCalculadas = RoundHalfEven(porcentaje / 100.0 * producto.UnidadesBase);
    s->UnidadesXL = s->UnidadesCalculadas;
    s->UnidadesL = 0;
    s->PrefijoLote = PrefijoDeSabor(producto.PrefijoLote, s->RecetaDesc);
    return s;
}

void TfrmPlanificacionMasasProduccion::btnAplicarMasasClick()
{
    if (!MasasDentroDeLimite()) return;
    const int n = std::max(1, ParseIntOr(edtCantidadMasas->text(), 1));

    // The database answers first: when it fails, the masses in the plan, the selector and
    // the tree still belong together and nothing refers to a freed mass.
    int next = 0;
    int yaHoy = 0;
    try {
        next = dmgMain->GetNextCodigoLote();
        if (FPlan->EsMasaBase) yaHoy = LotesDeLaRecetaEn(dtpFechaLote->date());
    } catch (...) {
        RefrescarArbol();
        throw;
    }

    FPlan->CantidadMasasPrincipal = n;
    FPlan->Fecha = dtpFechaLote->date();   // the day the codes below carry
    cbbMasaSelector->ClearItems();   // refers to the masses about to go
    FPlan->Masas.clear();
    if (FPlan->EsMasaBase) {
        FPlan->LoteMasaMadreCodigo = QString::number(next++);
        FPlan->Lote1erEmpasteCodigo = QString::number(next++);
        const TProductoFinalItem* primero = ProductoEn(cbbSlotReceta1, 0);
        for (int i = 1; i <= n; ++i) {
            auto masa = std::make_unique<TMasaBaseItem>(yaHoy + i);
            masa->LoteCodigo = QString::number(next++);
            if (primero) {
                auto sabor = NuevoSabor(*primero, 100.0);
                sabor->LoteCodigo = FormatearCodigoLote(sabor->PrefijoLote, masa->NumeroMasa, dtpFechaLote->date(), masa->LoteCodigo);
                masa->Sabores.push_back(std::move(sabor));
            }
            cbbMasaSelector->AddItem(masa->NombreMasa, QVariant::fromValue<void*>(masa.get()));
            FPlan->Masas.push_back(std::move(masa));
        }
        if (cbbMasaSelector->Count() > 0) {
            cbbMasaSelector->SetItemIndex(0);
            cbbMasaSelectorChange();
        }
    } else if (FPlan->EsMasaMadre) {
        FPlan->LoteMasaMadreCodigo = QString::number(next);
    }

    FPlan->MasasBaseManana = ParseIntOr(edtMasasBaseManana->text(), 0);
    if (FPlan->MasasBaseManana > 0) {
        FPlan->MasaMadreExtraKg = ObtenerMasaMadrePorMasa(FPlan->RecetaMasaMadreId) * FPlan->MasasBaseManana;
        MostrarExtraMasaMadre();
    }
    FPlan->RecalcularTotales();
    RefrescarArbol();
}

bool TfrmPlanificacionMasasProduccion::MasasDentroDeLimite()
{
    for (const QLineEdit* edit : {edtCantidadMasas, edtMasasBaseManana})
        if (MasasFueraDeLimite(edit->text())) {
            UI().ShowWarning(MensajeLimiteMasas(edit->text()));   // the plan stays as it was
            return false;
        }
    return true;
}

void TfrmPlanificacionMasasProduccion::MostrarExtraMasaMadre()
{
    const TFlagGuard guard(FUpdatingControls);
    edtMasaMadreExtraKg->setText(FormatFixed(FPlan->MasaMadreExtraKg, 2));
}

void TfrmPlanificacionMasasProduccion::edtMasasBaseMananaChange()
{
    if (FUpdatingControls || !FPlan) return;
    if (!MasasDentroDeLimite()) return;
    FPlan->MasasBaseManana = ParseIntOr(edtMasasBaseManana->text(), 0);
    FPlan->MasaMadreExtraKg = FPlan->MasasBaseManana * ObtenerMasaMadrePorMasa(FPlan->RecetaMasaMadreId);
    MostrarExtraMasaMadre();
    FPlan->RecalcularTotales();
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::edtMasaMadreExtraKgChange()
{
    if (FUpdatingControls || !FPlan) return;
    if (ExtraFueraDeLimite(edtMasaMadreExtraKg->text())) {
        UI().ShowWarning(MensajeLimiteExtra(edtMasaMadreExtraKg->text()));   // the plan stays as it was
        return;
    }
    FPlan->MasaMadreExtraKg = ParseDecimalComma(edtMasaMadreExtraKg->text());
    FPlan->RecalcularTotales();
    RefrescarArbol();
}

TMasaBaseItem* TfrmPlanificacionMasasProduccion::MasaSeleccionada() const
{
    return cbbMasaSelector->ItemIndex() >= 0 ? static_cast<TMasaBaseItem*>(cbbMasaSelector->SelectedData().value<void*>()) : nullptr;
}

void TfrmPlanificacionMasasProduccion::cbbMasaSelectorChange()
{
    if (TMasaBaseItem* masa = MasaSeleccionada()) CargarMasaEnSlots(masa);
}

QString TfrmPlanificacionMasasProduccion::FormatearCodigoLote(const QString& APrefijo, int ANumeroMasa, const QDate& AFecha,
                                                              const QString& ALoteBase) const
{
    return ::FormatearCodigoLote(APrefijo, ANumeroMasa, AFecha, ALoteBase);
}

double TfrmPlanificacionMasasProduccion::ObtenerMasaMadrePorMasa(int ARecetaId)
{
    constexpr double porDefecto = 1.39;
    const int receta = ARecetaId <= 0 ? PlanConst::RecetaMasaMadre : ARecetaId;
    try {
        TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qMasaMadre"));
        q.SetSQL(QStringLiteral(
            "SELECT pi.cantidad_base, pi.unidad FROM ob_recetas_procesos rp JOIN ob_procesos_ingredientes pi ON pi.proceso_id = rp.id "
            "LEFT JOIN ge_materias_primas mp ON pi.id_materia_prima = mp.id LEFT JOIN ge_articulos a ON pi.id_materia_prima = a.id "
            "WHERE rp.receta_id = :receta_id   AND (pi.id_materia_prima = 3084 OR UPPER(COALESCE(mp.descripcion, a.descripcion)) "
            "LIKE '%MASA MADRE%') ORDER BY rp.id ASC, pi.id ASC LIMIT 1"));
        q.ParamByName(QStringLiteral("receta_id")).SetAsInteger(receta);
        q.Open();
        if (q.IsEmpty()) return porDefecto;
        return KgDesdeIngrediente(q.FieldByName(QStringLiteral("cantidad_base")).AsFloat(),
                                  q.FieldByName(QStringLiteral("unidad")).AsString());
    } catch (const std::exception&) {
        return porDefecto;   // a missing figure must not stop the planning
    }
}

// ---- production tree ------------------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::SuspenderArbol() { ++FArbolSuspendido; }

void TfrmPlanificacionMasasProduccion::ReanudarArbol()
{
    if (FArbolSuspendido > 0 && --FArbolSuspendido == 0 && FArbolPendiente) {
        FArbolPendiente = false;
        RefrescarArbol();
    }
}

void TfrmPlanificacionMasasProduccion::RefrescarArbol()
{
    // Every change of the plan ends here.
    FPlanSinGuardar = FPlan && (FPlan->EsMasaBase || FPlan->EsMasaMadre);
    if (FArbolSuspendido > 0) {
        FArbolPendiente = true;
        return;
    }
    tvProduccion->setUpdatesEnabled(false);
    struct TResume {
        QTreeWidget* Tree;
        ~TResume() { Tree->setUpdatesEnabled(true); }
    } resume{tvProduccion};

    void* recordado = nullptr;
    if (QTreeWidgetItem* sel = tvProduccion->currentItem()) recordado = sel->data(0, ObjectRole).value<void*>();
    tvProduccion->clear();

    const auto add = [](QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, TNodeKind kind, void* object) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, text);
        item->setToolTip(0, text);
        item->setData(0, KindRole, static_cast<int>(kind));
        item->setData(0, ObjectRole, QVariant::fromValue(object));
        return item;
    };
    const TPlanFabricacion& p = *FPlan;
    const QString obrador = cbbObrador->Text().isEmpty() ? QStringLiteral("Obrador Central") : cbbObrador->Text();
    const QString almacen = cbbAlmacen->Text().isEmpty() ? QStringLiteral("Almacén Central") : cbbAlmacen->Text();
    const QString fecha = dtpFechaLote->date().toString(QStringLiteral("dd/MM/yyyy"));
    QTreeWidgetItem* root = add(nullptr, tvProduccion,
                                QStringLiteral("📅 Plan de Producción: %1 | %2 | %3").arg(fecha, obrador, almacen), nkNone, nullptr);

    int unidades = 0;
    if (p.EsMasaBase) {
        if (p.RequiereMasaMadre) {
            QString text;
            if (p.MasasBaseManana < 1)
                text = QStringLiteral("🌾 MASA MADRE (Receta 3) (Lote: %1) - Total a Elaborar: %2 kg (Hoy: %3 kg | Extra: %4 kg)")
                           .arg(p.LoteMasaMadreCodigo, FormatFixed(p.MasaMadreTotalKg, 2), FormatFixed(p.MasaMadreHoyKg, 2),
                                FormatFixed(p.MasaMadreExtraKg, 2));
            else
                text = QStringLiteral("🌾 MASA MADRE (Receta 3) (Lote: %1) - Total a Elaborar: %2 kg (Hoy: %3 kg | Reserva Mañana "
                                      "[%4 masas x %5 kg]: %6 kg)")
                           .arg(p.LoteMasaMadreCodigo, FormatFixed(p.MasaMadreTotalKg, 2), FormatFixed(p.MasaMadreHoyKg, 2),
                                QString::number(p.MasasBaseManana), FormatFixed(ObtenerMasaMadrePorMasa(p.RecetaMasaMadreId), 3),
                                FormatFixed(p.MasaMadreExtraKg, 2));
            add(root, nullptr, text, nkPlan, FPlan.get());
        }
        if (p.Requiere1erEmpaste)
            add(root, nullptr,
                QStringLiteral("🥣 1ER EMPASTE (Receta 22) (Lote: %1) - %2 masas (%3 kg)")
                    .arg(p.Lote1erEmpasteCodigo, QString::number(p.CantidadMasasPrincipal),
                         FormatFixed(p.CantidadMasasPrincipal * PlanConst::KgPrimerEmpastePorMasa, 1)),
                nkNone, nullptr);
        QTreeWidgetItem* segundo = add(root, nullptr,
                                       QStringLiteral("🍞 2º EMPASTE - MASA BASE (Receta 5) - %1 masas planificadas").arg(p.Masas.size()),
                                       nkNone, nullptr);
        for (const auto& masa : p.Masas) {
            const double total = masa->TotalPorcentaje();
            const QString estado = std::abs(total - 100.0) < 0.01 ? QStringLiteral("100% Repartido")
                                                                   : FmtPorcentaje(total) + QStringLiteral(" Pendiente");
            QTreeWidgetItem* nodoMasa = add(segundo, nullptr,
                                            QStringLiteral("🔹 %1 (Lote: %2) - %3").arg(masa->NombreMasa, masa->LoteCodigo, estado),
                                            nkMasa, masa.get());
            for (const auto& s : masa->Sabores) {
                add(nodoMasa, nullptr,
                    QStringLiteral("✨ [%1] %2 | Lote: %3 | Est.: %4 uds")
                        .arg(FmtPorcentaje(s->Porcentaje), s->ArticuloDesc, s->LoteCodigo, QString::number(s->UnidadesXL)),
                    nkSabor, s.get());
                unidades += s->UnidadesXL;
            }
        }
    } else if (p.EsMasaMadre) {
        QString text;
        if (p.MasasBaseManana < 1)
            text = QStringLiteral("🌾 MASA MADRE (Lote: %1) - %2 masas hoy (%3 kg) | Extra: %4 kg | Total a Elaborar: %5 kg")
                       .arg(p.LoteMasaMadreCodigo, QString::number(p.CantidadMasasPrincipal), FormatFixed(p.MasaMadreHoyKg, 1),
                            FormatFixed(p.MasaMadreExtraKg, 2), FormatFixed(p.MasaMadreTotalKg, 2));
        else
            text = QStringLiteral("🌾 MASA MADRE (Lote: %1) - %2 masas hoy (%3 kg) | Reserva mañana [%4 masas x %5 kg]: %6 kg | "
                                  "Total a Elaborar: %7 kg")
                       .arg(p.LoteMasaMadreCodigo, QString::number(p.CantidadMasasPrincipal), FormatFixed(p.MasaMadreHoyKg, 1),
                            QString::number(p.MasasBaseManana), FormatFixed(ObtenerMasaMadrePorMasa(p.RecetaMasaMadreId), 3),
                            FormatFixed(p.MasaMadreExtraKg, 2), FormatFixed(p.MasaMadreTotalKg, 2));
        add(root, nullptr, text, nkPlan, FPlan.get());
    } else {
        add(root, nullptr,
            QStringLiteral("📦 %1 - %2 masas / unidades planificadas").arg(p.RecetaPrincipalDesc, QString::number(p.CantidadMasasPrincipal)),
            nkNone, nullptr);
        unidades = p.CantidadMasasPrincipal;
    }

    // Every node open, as expanding all would leave it, but without laying out the whole tree
    // (the tree lays itself out when it is next shown).
    for (QTreeWidgetItemIterator it(tvProduccion, QTreeWidgetItemIterator::HasChildren); *it; ++it) (*it)->setExpanded(true);
    if (recordado) {
        for (QTreeWidgetItemIterator it(tvProduccion); *it; ++it)
            if ((*it)->data(0, ObjectRole).value<void*>() == recordado) {
                tvProduccion->setCurrentItem(*it);
                break;
            }
    }

    const int masas = static_cast<int>(p.Masas.size());
    lblKpiTreeMasas->setText(QStringLiteral("Masas Base: %1").arg(masas));
    lblKpiTreeMM->setText(QStringLiteral("Masa Madre: %1 kg").arg(FormatFixed(p.MasaMadreTotalKg, 1)));
    lblKpiTreeUds->setText(QStringLiteral("Panettones Est.: %1 uds").arg(unidades));
    lblKpiMasasVal->setText(QString::number(masas));
    lblKpiUnidadesVal->setText(QString::number(unidades));
    AjustarAnchoArbol();
}

void TfrmPlanificacionMasasProduccion::AjustarAnchoArbol()
{
    // Measuring every line costs text shaping: only worth it where someone sees the tree.
    if (!tvProduccion->isVisible()) return;
    tvProduccion->resizeColumnToContents(0);
    const int visible = tvProduccion->viewport()->width();
    if (tvProduccion->columnWidth(0) < visible) tvProduccion->setColumnWidth(0, visible);   // selection across the row
}

void TfrmPlanificacionMasasProduccion::ModificarLoteSeleccionado()
{
    QTreeWidgetItem* node = tvProduccion->currentItem();
    const int kind = node ? node->data(0, KindRole).toInt() : nkNone;
    void* object = ObjetoDeNodo(node);
    if (kind == nkNone || !object) {
        UI().ShowInformation(QStringLiteral("Seleccione en el árbol una masa o un producto/sabor para modificar su código de lote."));
        return;
    }
    const QDate fecha = dtpFechaLote->date();
    if (kind == nkSabor) {
        auto* sabor = static_cast<TSaborRepartoItem*>(object);
        QString value = sabor->LoteCodigo;
        if (!UI().InputQuery(QStringLiteral("Modificar Código de Lote"),
                             QStringLiteral("Modificar código de lote para:\r\n• Producto: %1\r\n• Reparto: %2 (Est.: %3 uds)")
                                 .arg(sabor->ArticuloDesc, FmtPorcentaje(sabor->Porcentaje), QString::number(sabor->UnidadesXL)),
                             value) ||
            value.trimmed().isEmpty())
            return;
        sabor->LoteCodigo = value.trimmed();
        RefrescarArbol();
        if (TMasaBaseItem* masa = MasaSeleccionada())
            for (const auto& s : masa->Sabores)
                if (s.get() == sabor) {
                    CargarMasaEnSlots(masa);
                    break;
                }
    } else if (kind == nkMasa) {
        auto* masa = static_cast<TMasaBaseItem*>(object);
        QString value = masa->LoteCodigo;
        if (!UI().InputQuery(QStringLiteral("Modificar Lote de Masa Base"),
                             QStringLiteral("Modificar código de lote para la masa base:\r\n• %1").arg(masa->NombreMasa), value) ||
            value.trimmed().isEmpty())
            return;
        masa->LoteCodigo = value.trimmed();
        for (const auto& s : masa->Sabores) s->LoteCodigo = FormatearCodigoLote(s->PrefijoLote, masa->NumeroMasa, fecha, masa->LoteCodigo);
        if (MasaSeleccionada() == masa) CargarMasaEnSlots(masa);
        RefrescarArbol();
    } else {
        QString value = FPlan->LoteMasaMadreCodigo;
        if (!UI().InputQuery(QStringLiteral("Modificar Lote de Masa Madre"), QStringLiteral("Modificar código de lote para la Masa Madre:"),
                             value) ||
            value.trimmed().isEmpty())
            return;
        FPlan->LoteMasaMadreCodigo = value.trimmed();
        RefrescarArbol();
    }
}

void* TfrmPlanificacionMasasProduccion::ObjetoDeNodo(const QTreeWidgetItem* node) const
{
    // A node's object is only used once the plan is seen to hold it: a node must never lead
    // to a mass or share that is gone.
    if (!node || !FPlan) return nullptr;
    void* object = node->data(0, ObjectRole).value<void*>();
    if (!object) return nullptr;
    switch (node->data(0, KindRole).toInt()) {
    case nkPlan: return object == FPlan.get() ? object : nullptr;
    case nkMasa:
        for (const auto& masa : FPlan->Masas)
            if (masa.get() == object) return object;
        return nullptr;
    case nkSabor:
        for (const auto& masa : FPlan->Masas)
            for (const auto& sabor : masa->Sabores)
                if (sabor.get() == object) return object;
        return nullptr;
    default: return nullptr;
    }
}

void TfrmPlanificacionMasasProduccion::btnModificarLoteClick() { ModificarLoteSeleccionado(); }

void TfrmPlanificacionMasasProduccion::tvProduccionDblClick()
{
    if (ObjetoDeNodo(tvProduccion->currentItem())) ModificarLoteSeleccionado();
}

bool TfrmPlanificacionMasasProduccion::tvProduccionKeyDown(int key)
{
    if (key != Qt::Key_F2 && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    ModificarLoteSeleccionado();
    return true;
}

bool TfrmPlanificacionMasasProduccion::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == tvProduccion && event->type() == QEvent::Show) ||
        (watched == tvProduccion->viewport() && event->type() == QEvent::Resize))
        AjustarAnchoArbol();
    if (watched == tvProduccion && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        RunHandler([&] { consumed = tvProduccionKeyDown(key); });
        return consumed;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- flavour slots and templates ------------------------------------------------------------

const TProductoFinalItem* TfrmPlanificacionMasasProduccion::ProductoEn(const TComboBox* AList, int AIndex)
{
    if (AIndex < 0 || AIndex >= AList->Count()) return nullptr;
    return static_cast<const TProductoFinalItem*>(AList->itemData(AIndex).value<void*>());
}

int TfrmPlanificacionMasasProduccion::BuscarIndiceProducto(const TComboBox* AList, int AArticuloId,
                                                           const QString& AArticuloDesc) const
{
    if (AArticuloId > 0)
        for (int i = 0; i < AList->Count(); ++i)
            if (const TProductoFinalItem* p = ProductoEn(AList, i); p && p->ArticuloId == AArticuloId) return i;
    for (int i = 0; i < AList->Count(); ++i)
        if (AList->itemText(i).compare(AArticuloDesc, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TfrmPlanificacionMasasProduccion::CargarMasaEnSlots(TMasaBaseItem* AMasa)
{
    {
        const TFlagGuard guard(FUpdatingControls);
        for (int k = 1; k <= 4; ++k) {
            SlotPorc(k)->SelectText(QStringLiteral("0%"));
            SlotLote(k)->clear();
        }
        if (AMasa) {
            const int shown = std::min<int>(4, static_cast<int>(AMasa->Sabores.size()));
            for (int k = 1; k <= shown; ++k) {
                const TSaborRepartoItem& s = *AMasa->Sabores[k - 1];
                SlotPorc(k)->SelectText(FmtPorcentaje(s.Porcentaje));
                const int index = BuscarIndiceProducto(SlotReceta(k), s.ArticuloId, s.ArticuloDesc);
                if (index >= 0) SlotReceta(k)->SetItemIndex(index);
                SlotLote(k)->setText(s.LoteCodigo);
            }
        }
    }
    ActualizarSumaPorcentajes();
}

void TfrmPlanificacionMasasProduccion::GuardarSlotsEnMasa(TMasaBaseItem* AMasa)
{
    if (!AMasa) return;
    AMasa->Sabores.clear();
    const QDate fecha = dtpFechaLote->date();
    for (int k = 1; k <= 4; ++k) {
        const double p = PorcentajeDeTexto(SlotPorc(k)->Text());
        const TProductoFinalItem* producto = ProductoEn(SlotReceta(k), SlotReceta(k)->ItemIndex());
        if (p <= 0 || !producto) {
            // Guarded: emptying the edit is the screen's own write, not a user edit that
            // would start this rewrite again half-way through.
            const TFlagGuard guard(FUpdatingControls);
            SlotLote(k)->clear();
            continue;
        }
        auto sabor = NuevoSabor(*producto, p);
        const QString typed = SlotLote(k)->text().trimmed();
        if (!typed.isEmpty()) {
            sabor->LoteCodigo = typed;
        } else {
            sabor->LoteCodigo = FormatearCodigoLote(sabor->PrefijoLote, AMasa->NumeroMasa, fecha, AMasa->LoteCodigo);
            const TFlagGuard guard(FUpdatingControls);
            SlotLote(k)->setText(sabor->LoteCodigo);
        }
        AMasa->Sabores.push_back(std::move(sabor));
    }
}

void TfrmPlanificacionMasasProduccion::ActualizarSumaPorcentajes()
{
    double suma = 0;
    for (int k = 1; k <= 4; ++k) suma += PorcentajeDeTexto(SlotPorc(k)->Text());
    if (std::abs(suma - 100.0) < 0.01) {
        lblSumaPorc->setText(QStringLiteral("Total Reparto Masa: 100% (Correcto)"));
        TAppTheme::SetTextColor(lblSumaPorc, QColor(0x00, 0x80, 0x00));
    } else {
        lblSumaPorc->setText(QStringLiteral("Total Reparto Masa: %1 (Debe sumar 100%)").arg(FmtPorcentaje(suma)));
        TAppTheme::SetTextColor(lblSumaPorc, QColor(0xFF, 0x00, 0x00));
    }
}

void TfrmPlanificacionMasasProduccion::AplicarPlantilla(const QStringList& porcentajes, int slotsConSabor)
{
    {
        const TFlagGuard guard(FUpdatingControls);
        for (int k = 1; k <= 4; ++k) {
            SlotPorc(k)->SelectText(porcentajes[k - 1]);
            SlotLote(k)->clear();
        }
        for (int k = 1; k <= slotsConSabor; ++k)
            if (SlotReceta(k)->ItemIndex() < 0 && SlotReceta(k)->Count() >= k) SlotReceta(k)->SetItemIndex(k - 1);
    }
    ActualizarSumaPorcentajes();
    btnGuardarMasaRepartoClick();
}

void TfrmPlanificacionMasasProduccion::btnTpl100Click()
{
    AplicarPlantilla({QStringLiteral("100%"), QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%")}, 1);
}

void TfrmPlanificacionMasasProduccion::btnTpl5050Click()
{
    AplicarPlantilla({QStringLiteral("50%"), QStringLiteral("50%"), QStringLiteral("0%"), QStringLiteral("0%")}, 2);
}

void TfrmPlanificacionMasasProduccion::btnTpl7525Click()
{
    AplicarPlantilla({QStringLiteral("75%"), QStringLiteral("25%"), QStringLiteral("0%"), QStringLiteral("0%")}, 2);
}

void TfrmPlanificacionMasasProduccion::btnTpl4x25Click()
{
    AplicarPlantilla({QStringLiteral("25%"), QStringLiteral("25%"), QStringLiteral("25%"), QStringLiteral("25%")}, 4);
}

void TfrmPlanificacionMasasProduccion::cbbSlotPorcChange(int)
{
    if (FUpdatingControls) return;
    ActualizarSumaPorcentajes();
    btnGuardarMasaRepartoClick();
}

void TfrmPlanificacionMasasProduccion::cbbSlotRecetaChange(int slot)
{
    if (FUpdatingControls) return;
    const TMasaBaseItem* masa = MasaSeleccionada();
    const int numero = masa ? masa->NumeroMasa : 1;
    const QString base = masa ? masa->LoteCodigo : QString();
    TComboBox* list = SlotReceta(slot);
    const TProductoFinalItem* producto = ProductoEn(list, list->ItemIndex());
    if (producto) {
        const QString prefijo = producto->PrefijoLote.isEmpty() ? QStringLiteral("P") : producto->PrefijoLote;
        SlotLote(slot)->setText(FormatearCodigoLote(prefijo, numero, dtpFechaLote->date(), base));
    }
    btnGuardarMasaRepartoClick();
}

void TfrmPlanificacionMasasProduccion::edtSlotLoteChange(int)
{
    if (FUpdatingControls) return;
    if (TMasaBaseItem* masa = MasaSeleccionada()) {
        GuardarSlotsEnMasa(masa);
        RefrescarArbol();
    }
}

void TfrmPlanificacionMasasProduccion::btnGuardarMasaRepartoClick()
{
    if (TMasaBaseItem* masa = MasaSeleccionada()) {
        GuardarSlotsEnMasa(masa);
        RefrescarArbol();
    }
}
