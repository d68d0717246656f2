// The base editor form's construction: toolbar, pages, header panel, line grid, side toolbar and
// footer with their object names, the page keys, and the base's click handlers on the buttons.

#include "uBaseForm.h"
#include "uControls.h"
#include "uUIAutoScaler.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

using uBaseForm::TDBGrid;

namespace {

// Builds a glyph button 55 px wide that stretches vertically (the toolbar is 65 px high) and gives
// it a regular 8-point caption.
TButton* ToolButton(QWidget* parent, const QString& name, const QString& caption, const QString& glyph)
{
    TButton* b = NewGlyphButton(parent, name, caption, glyph);
    b->setFixedWidth(55);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    SetCaptionFont(b, 8, false);
    return b;
}

// Starts from ToolButton, then replaces its fixed width with a fixed 70 by 60 size, makes the
// caption bold and colours the caption text through the ButtonText palette role.
TButton* SideButton(QWidget* parent, const QString& name, const QString& caption, const QString& glyph, const QColor& colour)
{
    auto* b = ToolButton(parent, name, caption, glyph);
    b->setFixedSize(70, 60);
    SetCaptionFont(b, 8, true);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, colour);
    b->setPalette(p);
    return b;
}

}  // namespace

// The order matters: CreateComponents must build the buttons and the grid before Loaded hooks
// handlers onto them, and FormCreate runs only once both are done. The font is set on the dialog,
// and Qt passes it on to the child widgets.
TfrmBase::TfrmBase(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QStringLiteral("Base ERP"));
    QFont f = font();
    f.setFamily(QStringLiteral("Segoe UI"));
    f.setPointSize(10);
    setFont(f);
    resize(899, 720);
    CreateComponents();
    Loaded();
    FormCreate();
}

// Undoes the application-wide event filter that Loaded installs on qApp, and unregisters the form
// from the auto scaler.
TfrmBase::~TfrmBase()
{
    qApp->removeEventFilter(this);
    TUIAutoScaler::UnregisterForm(this);
}

// Builds a root vertical layout with no margins or spacing. It holds the fixed 65 px toolbar, then
// the scroll area with the page control, then the fixed 100 px footer. Only the scroll area gets
// stretch, so it alone takes up any height left over.
void TfrmBase::CreateComponents()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlToolbar = Named<QWidget>(this, QStringLiteral("pnlToolbar"));
    pnlToolbar->setFixedHeight(65);
    auto* bar = new QHBoxLayout(pnlToolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    // Stores the new button in its QPointer member and appends it to the bar. The left-to-right
    // order on screen is therefore the order of the add calls below.
    const auto add = [&](QPointer<TButton>& b, const char* name, const QString& caption, const char* glyph) {
        b = ToolButton(pnlToolbar, QLatin1String(name), caption, QLatin1String(glyph));
        bar->addWidget(b);
    };
    add(btnAnadir, "btnAnadir", QStringLiteral("Añadir"), "icon_anadir");
    add(btnModificar, "btnModificar", QStringLiteral("Modifica"), "icon_editar");
    add(btnGuardar, "btnGuardar", QStringLiteral("Guardar"), "icon_guardar");
    add(btnCancelar, "btnCancelar", QStringLiteral("Cancelar"), "icon_cancelar");
    add(btnEliminar, "btnEliminar", QStringLiteral("Eliminar"), "icon_eliminar");
    add(btnPrimero, "btnPrimero", QStringLiteral("Primero"), "icon_primero");
    add(btnAnterior, "btnAnterior", QStringLiteral("Anterior"), "icon_anterior");
    add(btnSiguiente, "btnSiguiente", QStringLiteral("Siguiente"), "icon_siguiente");
    add(btnUltimo, "btnUltimo", QStringLiteral("Ultimo"), "icon_ultimo");
    add(btnBuscar, "btnBuscar", QStringLiteral("Buscar"), "icon_buscar");
    // Created and laid out but hidden. Its place in the row is kept, so calling show() later puts
    // it back between its neighbours. btnIA and btnRect below are handled the same way.
    btnBuscar->hide();
    add(btnDuplicar, "btnDuplicar", QStringLiteral("Duplicar"), "icon_duplicar");
    add(btnIA, "btnIA", QStringLiteral("IA"), "icon_ia");
    btnIA->hide();
    add(btnImprimir, "btnImprimir", QStringLiteral("Imp./Exp."), "icon_imprimir");
    add(btnRect, "btnRect", QStringLiteral("Rect."), "icon_rectificativa");
    btnRect->hide();
    // The stretch pushes the two buttons added after it, Ayuda and Salir, to the right end of the
    // toolbar.
    bar->addStretch(1);
    add(btnAyuda, "btnAyuda", QStringLiteral("Ayuda"), "icon_ayuda");
    add(btnSalir, "btnSalir", QStringLiteral("Salir"), "icon_salir");
    root->addWidget(pnlToolbar);

    pnlMain = Named<QWidget>(this, QStringLiteral("pnlMain"));
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(0, 0, 0, 0);
    pgcDetails = Named<QTabWidget>(pnlMain, QStringLiteral("pgcDetails"));
    // The tabs sit below the pages.
    pgcDetails->setTabPosition(QTabWidget::South);
    main->addWidget(pgcDetails);
    // The work area scrolls inside when the window is smaller than it needs (a laptop at
    // 150 % scale); the toolbar above and the footer below stay in view.
    sbxMain = ScrollingArea(this, QStringLiteral("sbxMain"), pnlMain);
    root->addWidget(sbxMain, 1);

    tsDatosEnvio = Named<QWidget>(pgcDetails, QStringLiteral("tsDatosEnvio"));
    auto* page = new QVBoxLayout(tsDatosEnvio);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    pnlHeader = Named<QWidget>(tsDatosEnvio, QStringLiteral("pnlHeader"));
    pnlHeader->setFixedHeight(138);
    page->addWidget(pnlHeader);
    auto* lines = new QHBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    // The grid gets stretch 1 in the horizontal row, so it takes all the width the fixed 75 px
    // side toolbar leaves.
    dbgItems = new TDBGrid(tsDatosEnvio, QStringLiteral("dbgItems"));
    lines->addWidget(dbgItems, 1);
    pnlSideToolbar = Named<QWidget>(tsDatosEnvio, QStringLiteral("pnlSideToolbar"));
    pnlSideToolbar->setFixedWidth(75);
    auto* side = new QVBoxLayout(pnlSideToolbar);
    side->setContentsMargins(2, 2, 2, 2);
    btnNuevoArticulo = SideButton(pnlSideToolbar, QStringLiteral("btnNuevoArticulo"), QStringLiteral("Nuevo Lin."),
                                  QStringLiteral("icon_nueva_linea"), QColor(0, 128, 0));
    btnEliminaArticulo = SideButton(pnlSideToolbar, QStringLiteral("btnEliminaArticulo"), QStringLiteral("Elim. Lin."),
                                    QStringLiteral("icon_eliminar_linea"), QColor(255, 0, 0));
    btnBuscarArticulo = SideButton(pnlSideToolbar, QStringLiteral("btnBuscarArticulo"), QStringLiteral("Buscar Lin."),
                                   QStringLiteral("icon_buscar_linea"), QColor(0, 0, 128));
    btnExcel = SideButton(pnlSideToolbar, QStringLiteral("btnExcel"), QStringLiteral("Excel"), QStringLiteral("icon_excel"),
                          QColor(0, 128, 0));
    btnExcel->hide();
    // .data() takes the raw pointers out of the QPointer members so they can go in an initializer
    // list. The buttons stack from the top in this order, with the hidden Excel button last.
    for (TButton* b : {btnNuevoArticulo.data(), btnEliminaArticulo.data(), btnBuscarArticulo.data(), btnExcel.data()})
        side->addWidget(b);
    side->addStretch(1);
    lines->addWidget(pnlSideToolbar);
    page->addLayout(lines, 1);
    pgcDetails->addTab(tsDatosEnvio, QStringLiteral("Datos (F10)"));

    TsListado = Named<QWidget>(pgcDetails, QStringLiteral("TsListado"));
    // An empty layout owned by the list page, which descendants can fill.
    new QVBoxLayout(TsListado);
    pgcDetails->addTab(TsListado, QStringLiteral("Lista (F11)"));

    pnlFooter = Named<QWidget>(this, QStringLiteral("pnlFooter"));
    pnlFooter->setFixedHeight(100);
    root->addWidget(pnlFooter);

    // The page captions promise these keys.
    const auto pageKey = [this](Qt::Key key, QPointer<QWidget>* sheet) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, sheet] {
            if (pgcDetails && *sheet && pgcDetails->isTabVisible(pgcDetails->indexOf(*sheet))) pgcDetails->setCurrentWidget(*sheet);
        });
    };
    pageKey(Qt::Key_F10, &tsDatosEnvio);
    pageKey(Qt::Key_F11, &TsListado);
}

// The grid hooks are set only when empty, so a handler set earlier is kept. set() overwrites a
// button's handler every time except for btnEliminar. btnGuardar, btnBuscar, btnIA, btnRect and
// the side-toolbar buttons get no handler here.
void TfrmBase::Loaded()
{
    // Key preview: the form sees every key typed in it before the control does.
    qApp->installEventFilter(this);
    if (dbgItems) {
        if (!dbgItems->OnDrawColumnCell)
            dbgItems->OnDrawColumnCell = [this](TDBGrid& g, QPainter& p, const QRect& r, int c, int row, bool s) {
                ItemsGridDrawColumnCell(g, p, r, c, row, s);
            };
        if (!dbgItems->OnTitleClick) dbgItems->OnTitleClick = [this](TDBGrid& g, int c) { GridTitleClick(g, c); };
    }
    // Calls through a pointer to a member function, so a virtual handler dispatches to the
    // override. The handler name is stored with the handler as the button's OnClickName.
    const auto set = [this](TButton* b, void (TfrmBase::*handler)(QObject*), const char* name) {
        if (b) b->SetOnClick([this, handler](QObject* s) { (this->*handler)(s); }, QLatin1String(name));
    };
    set(btnAnadir, &TfrmBase::btnAnadirClick, "btnAnadirClick");
    set(btnCancelar, &TfrmBase::CancelButtonClick, "CancelButtonClick");
    set(btnModificar, &TfrmBase::btnModificarClick, "btnModificarClick");
    set(btnPrimero, &TfrmBase::btnPrimeroClick, "btnPrimeroClick");
    set(btnAnterior, &TfrmBase::btnAnteriorClick, "btnAnteriorClick");
    set(btnSiguiente, &TfrmBase::btnSiguienteClick, "btnSiguienteClick");
    set(btnUltimo, &TfrmBase::btnUltimoClick, "btnUltimoClick");
    set(btnDuplicar, &TfrmBase::DuplicateButtonClick, "DuplicateButtonClick");
    // Virtual: a descendant's override is reached.
    set(btnImprimir, &TfrmBase::btnImprimirClick, "btnImprimirClick");
    // A delete handler assigned before Loaded runs is not replaced.
    if (btnEliminar && !btnEliminar->HasOnClick()) set(btnEliminar, &TfrmBase::btnEliminarClick, "btnEliminarClick");
    set(btnAyuda, &TfrmBase::btnAyudaClick, "btnAyudaClick");
    set(btnSalir, &TfrmBase::btnSalirClick, "btnSalirClick");
}
