#include "uBaseForm.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uBaseFormRules.h"
#include "uControls.h"
#include "uDataSet.h"
#include "uDataSource.h"
#include "uGridCellPaint.h"
#include "uHelpText.h"
#include "uPrintOptionsHook.h"
#include "uUIAutoScaler.h"
#include "uUserInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace uBaseForm {

// ---- grid model and delegate ----------------------------------------------------------------

// The shared dataset model, made editable: a cell edit puts the dataset in edit state on that
// row and writes the field; the row being edited shows its pending values.
class TEditableDataSetModel : public TDataSetTableModel {
public:
    TEditableDataSetModel(TDataSet* dataSet, QObject* parent) : TDataSetTableModel(dataSet, parent)
    {
        FListener = dataSet->AddListener([this](TDataChange change) {
            if (change == TDataChange::Destroyed) FGone = true;
            else if (change == TDataChange::StateChanged) RowChanged();
        });
    }
    ~TEditableDataSetModel() override
    {
        if (!FGone && DataSet()) DataSet()->RemoveListener(FListener);
    }

    bool ReadOnly = false;

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = TDataSetTableModel::flags(index);
        if (!ReadOnly && FieldAt(index)) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::EditRole) return CellText(index);
        if (role == Qt::DisplayRole && IsEditedRow(index.row())) return CellText(index);
        return TDataSetTableModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TField* f = FieldAt(index);
        if (role != Qt::EditRole || !f) return false;
        TDataSet* ds = DataSet();
        if (ds->State() == TDataSetState::Browse) {
            if (ds->RecNo() != index.row() + 1) ds->SetRecNo(index.row() + 1);
            ds->Edit();
        }
        if (CellText(index) == value.toString()) return true;
        f->SetValue(FromText(*f, value.toString()));
        RowChanged();
        return true;
    }

private:
    TField* FieldAt(const QModelIndex& index) const
    {
        TDataSet* ds = DataSet();
        if (!ds || !ds->Active() || !index.isValid() || index.column() >= static_cast<int>(Columns().size())) return nullptr;
        return ds->FindField(Columns()[index.column()].FieldName);
    }
    bool IsEditedRow(int row) const
    {
        TDataSet* ds = DataSet();
        return ds && ds->State() == TDataSetState::Edit && ds->RecNo() == row + 1;
    }
    QString CellText(const QModelIndex& index) const
    {
        TField* f = FieldAt(index);
        if (!f) return {};
        if (IsEditedRow(index.row())) return LocalText(*f, f->Value());
        return LocalText(*f, DataSet()->ValueAt(index.row(), f->Index()));
    }
    static QString LocalText(const TField& f, const QVariant& v)
    {
        QString text = ValueAsString(v);
        if (f.DataType() == TFieldType::Float) text.replace(QLatin1Char('.'), QLocale().decimalPoint());
        return text;
    }
    static QVariant FromText(const TField& f, const QString& text)
    {
        const QString t = text.trimmed();
        if (t.isEmpty() && f.DataType() != TFieldType::String && f.DataType() != TFieldType::Memo) return {};
        bool ok = false;
        switch (f.DataType()) {
        case TFieldType::Integer: {
            const qlonglong n = QLocale().toLongLong(t, &ok);
            return ok ? QVariant(n) : QVariant(t.toLongLong());
        }
        case TFieldType::Float: {
            const double d = QLocale().toDouble(t, &ok);
            return ok ? QVariant(d) : QVariant(QLocale::c().toDouble(t));
        }
        case TFieldType::Boolean: return IsCheckedText(t);
        case TFieldType::Date: return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        default: return text;
        }
    }
    void RowChanged()
    {
        TDataSet* ds = DataSet();
        if (!ds || ds->RecNo() < 1 || Columns().empty()) return;
        emit dataChanged(index(ds->RecNo() - 1, 0), index(ds->RecNo() - 1, static_cast<int>(Columns().size()) - 1));
    }

    int FListener = 0;
    bool FGone = false;
};

namespace {

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (FGrid->OnDrawColumnCell) {
            painter->save();
            FGrid->OnDrawColumnCell(*FGrid, *painter, option.rect, index.column(), index.row(),
                                    option.state & QStyle::State_Selected);
            painter->restore();
        }
    }
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

private:
    TDBGrid* FGrid;
};

}  // namespace

bool IsNumericField(const TField* f) { return f && (f->DataType() == TFieldType::Integer || f->DataType() == TFieldType::Float); }

// ---- grid -------------------------------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* parent, const QString& name) : QTableView(parent)
{
    setObjectName(name);
    setItemDelegate(new TGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(15);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { RunHandler([&] { TitleClick(column); }); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { RunHandler([this] { ColWidthsChanged(); }); });
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(TDataSource* dataSource)
{
    FDataSource = dataSource;
    SetColumns(FColumns);
}

TDataSet* TDBGrid::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDBGrid::SetColumns(std::vector<TGridColumn> columns)
{
    FColumns = std::move(columns);
    TDataSet* ds = DataSet();
    if (!ds) {
        if (FModel) {
            setModel(nullptr);
            delete FModel;
            FModel = nullptr;
        }
        return;
    }
    const bool readOnly = FModel && FModel->ReadOnly;
    UnbindGrid(this);
    FModel = new TEditableDataSetModel(ds, this);
    FModel->ReadOnly = readOnly;
    FModel->SetColumns(FColumns);
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetColumnWidths(this, FColumns);
    // The dataset's current row is the grid's, both ways.
    auto alive = std::make_shared<bool>(true);
    const int listener = ds->AddListener([this, ds, alive](TDataChange change) {
        if (change == TDataChange::Destroyed) {
            *alive = false;
            return;
        }
        if (!ds->Active() || ds->IsEmpty() || !selectionModel()) return;
        const int row = ds->RecNo() - 1;
        if (currentIndex().row() != row)
            selectionModel()->setCurrentIndex(FModel->index(row, std::max(0, currentIndex().column())),
                                              QItemSelectionModel::ClearAndSelect);
    });
    connect(FModel, &QObject::destroyed, this, [ds, listener, alive] {
        if (*alive) ds->RemoveListener(listener);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, FModel, [ds, alive](const QModelIndex& current) {
        if (*alive && current.isValid() && ds->Active() && ds->State() == TDataSetState::Browse && ds->RecNo() != current.row() + 1)
            ds->SetRecNo(current.row() + 1);
    });
}

int TDBGrid::ColumnCount() const { return static_cast<int>(FColumns.size()); }

QString TDBGrid::ColumnFieldName(int column) const
{
    return column >= 0 && column < ColumnCount() ? FColumns[column].FieldName : QString();
}

TField* TDBGrid::ColumnField(int column) const
{
    TDataSet* ds = DataSet();
    const QString name = ColumnFieldName(column);
    return ds && !name.isEmpty() ? ds->FindField(name) : nullptr;
}

int TDBGrid::SelectedIndex() const
{
    const int c = currentIndex().column();
    return c >= 0 ? c : (ColumnCount() > 0 ? 0 : -1);
}

void TDBGrid::SetSelectedIndex(int column)
{
    if (!model() || column < 0 || column >= ColumnCount()) return;
    int row = currentIndex().row();
    if (row < 0) {
        TDataSet* ds = DataSet();
        row = ds && ds->RecNo() > 0 ? ds->RecNo() - 1 : 0;
    }
    // Moving the current cell writes an open cell editor first.
    setCurrentIndex(model()->index(row, column));
}

TField* TDBGrid::SelectedField() const { return ColumnField(SelectedIndex()); }

bool TDBGrid::ShowsIndicator() const { return !verticalHeader()->isHidden(); }

int TDBGrid::VisibleColumnsWidth() const
{
    int sum = 0;
    for (int i = 0; i < horizontalHeader()->count(); ++i)
        if (!isColumnHidden(i)) sum += columnWidth(i);
    return sum;
}

void TDBGrid::DefaultDrawColumnCell(QPainter& painter, const QRect& rect, int column, int row, bool selected)
{
    if (!model()) return;
    QStyleOptionViewItem option;
    option.initFrom(this);
    static_cast<TGridDelegate*>(itemDelegate())->InitOption(&option, model()->index(row, column));
    option.rect = rect;
    option.backgroundBrush = Qt::NoBrush;
    if (!selected) option.state &= ~QStyle::State_Selected;
    option.state &= ~QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
}

void TDBGrid::CommitEdit()
{
    if (state() != QAbstractItemView::EditingState) return;
    QWidget* editor = QApplication::focusWidget();
    if (!editor || !viewport()->isAncestorOf(editor)) editor = window()->focusWidget();
    while (editor && editor->parentWidget() != viewport()) editor = editor->parentWidget();
    if (!editor) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::ColWidthsChanged()
{
    if (auto* form = qobject_cast<TfrmBase*>(window())) form->AdjustFormWidthToGrid(this);
}

void TDBGrid::KeyPress(QChar& key)
{
    if (IsNumericField(SelectedField())) key = ExchangeDecimalKey(key, QLocale().decimalPoint().at(0));
}

void TDBGrid::TitleClick(int column)
{
    if (OnTitleClick) {
        OnTitleClick(*this, column);
        return;
    }
    TDataSet* ds = DataSet();
    const QString field = ColumnFieldName(column);
    if (!ds || !ds->Active() || field.isEmpty()) return;
    FLastSortDirection = NextSortDirection(FLastSortColumn, FLastSortDirection, field);
    FLastSortColumn = field;
    ds->SetIndexFieldNames(field + QLatin1Char(':') + FLastSortDirection);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->text().size() == 1) {
        QChar key = event->text().at(0);
        const QChar typed = key;
        KeyPress(key);
        if (key != typed) {
            QKeyEvent exchanged(event->type(), event->key(), event->modifiers(), QString(key));
            QTableView::keyPressEvent(&exchanged);
            event->setAccepted(exchanged.isAccepted());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

}  // namespace uBaseForm

using uBaseForm::TDBGrid;

// ---- form ----------------------------------------------------------------------------------------------

namespace {

TButton* ToolButton(QWidget* parent, const QString& name, const QString& caption, const QString& glyph)
{
    TButton* b = NewGlyphButton(parent, name, caption, glyph);
    b->setFixedWidth(55);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    SetCaptionFont(b, 8, false);
    return b;
}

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

// The line edit inside a spin box, date picker or combo box is part of that control.
QWidget* CompoundControl(const QObject* o)
{
    QObject* p = qobject_cast<const QLineEdit*>(o) ? o->parent() : nullptr;
    return qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ? static_cast<QWidget*>(p) : nullptr;
}

// Date pickers and combo boxes count by their value against the snapshot, so typing into
// their line edit is no edit of its own.
bool IsEditControl(const QObject* o)
{
    if (qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o)) return true;
    if (!qobject_cast<const QLineEdit*>(o)) return false;
    const QWidget* compound = CompoundControl(o);
    return !qobject_cast<const QDateTimeEdit*>(compound) && !qobject_cast<const QComboBox*>(compound);
}

bool EditModified(const QObject* o)
{
    if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->isModified();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(o)) return m->document()->isModified();
    if (auto* t = qobject_cast<const QTextEdit*>(o)) return t->document()->isModified();
    return false;
}

void ClearEditModified(QObject* o)
{
    if (auto* e = qobject_cast<QLineEdit*>(o)) e->setModified(false);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(o)) m->document()->setModified(false);
    else if (auto* t = qobject_cast<QTextEdit*>(o)) t->document()->setModified(false);
}

// Delphi-style day number of a date and time: days since 30/12/1899 and the fraction of the day.
QString DayNumber(const QDateTime& dt)
{
    static const QDate epoch(1899, 12, 30);
    const double days = epoch.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(days, 'g', 15);
}

// A line edit whose validator rewrites what is typed (the upper-case entry rule) loses its
// modified flag in the rewrite; typing must still count as a change.
void KeepModifiedOnTyping(QLineEdit* edit)
{
    if (edit->property("KeepsModified").toBool()) return;
    edit->setProperty("KeepsModified", true);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setModified(true); });
}

bool InEditOrInsert(const TDataSet* ds)
{
    return ds && ds->Active() && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

// The text of a data-bound control, and the field it is bound to ("DataSource"/"DataField").
QString ControlText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

}  // namespace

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

TfrmBase::~TfrmBase()
{
    qApp->removeEventFilter(this);
    TUIAutoScaler::UnregisterForm(this);
}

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
    btnBuscar->hide();
    add(btnDuplicar, "btnDuplicar", QStringLiteral("Duplicar"), "icon_duplicar");
    add(btnIA, "btnIA", QStringLiteral("IA"), "icon_ia");
    btnIA->hide();
    add(btnImprimir, "btnImprimir", QStringLiteral("Imp./Exp."), "icon_imprimir");
    add(btnRect, "btnRect", QStringLiteral("Rect."), "icon_rectificativa");
    btnRect->hide();
    bar->addStretch(1);
    add(btnAyuda, "btnAyuda", QStringLiteral("Ayuda"), "icon_ayuda");
    add(btnSalir, "btnSalir", QStringLiteral("Salir"), "icon_salir");
    root->addWidget(pnlToolbar);

    pnlMain = Named<QWidget>(this, QStringLiteral("pnlMain"));
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(0, 0, 0, 0);
    pgcDetails = Named<QTabWidget>(pnlMain, QStringLiteral("pgcDetails"));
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
    for (TButton* b : {btnNuevoArticulo.data(), btnEliminaArticulo.data(), btnBuscarArticulo.data(), btnExcel.data()})
        side->addWidget(b);
    side->addStretch(1);
    lines->addWidget(pnlSideToolbar);
    page->addLayout(lines, 1);
    pgcDetails->addTab(tsDatosEnvio, QStringLiteral("Datos (F10)"));

    TsListado = Named<QWidget>(pgcDetails, QStringLiteral("TsListado"));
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
    if (btnEliminar && !btnEliminar->HasOnClick()) set(btnEliminar, &TfrmBase::btnEliminarClick, "btnEliminarClick");
    set(btnAyuda, &TfrmBase::btnAyudaClick, "btnAyudaClick");
    set(btnSalir, &TfrmBase::btnSalirClick, "btnSalirClick");
}

void TfrmBase::FormCreate()
{
    if (pgcDetails && pgcDetails->count() > 0) pgcDetails->setCurrentIndex(0);
    FSavedAnyChanges = false;
    TUIAutoScaler::RegisterForm(this);
}

// ---- showing ---------------------------------------------------------------------------------------

void TfrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (isWindow()) FitWindowToScreen(this);
    // Once per opening: a window restored from the task bar, or a page switched back to, is
    // not shown anew, and the snapshot must survive it.
    if (event->spontaneous() || FOpened) return;
    FOpened = true;
    RunHandler([this] { DoShow(); });
}

void TfrmBase::DoShow()
{
    // A reused editor starts each opening clean: a result left from the last opening would
    // let Esc or the window's close skip the unsaved-changes question.
    FModalResult = mrNone;
    TUIAutoScaler::ScaleForm(this);
    FormShow();
    TAppTheme::ApplyUpperCaseToEdits(this);
    if (btnGuardar && btnGuardar->HasOnClick() && btnGuardar->OnClickName != QLatin1String("SaveButtonClick")) {
        FChildSaveClick = btnGuardar->OnClick;
        btnGuardar->SetOnClick([this](QObject* s) { SaveButtonClick(s); }, QStringLiteral("SaveButtonClick"));
    }
    ClearEditModifiedFlags();
    FSavedAnyChanges = false;
    SaveInitialControlStates();
    WireControls();
    for (TButton* b : {btnIA.data(), btnRect.data(), btnExcel.data(), btnBuscar.data()})
        if (b && !b->HasOnClick()) b->hide();
    UpdateButtonStates();
}

bool TfrmBase::IsTracked(QObject* component) const
{
    auto* w = qobject_cast<QWidget*>(component);
    if (QWidget* compound = CompoundControl(component)) w = compound;
    return !(w && Tag(w) == UntrackedTag);
}

void TfrmBase::WireControls()
{
    for (QObject* o : findChildren<QObject*>()) {
        if (!IsTracked(o)) continue;
        // Our own handler only recomputes the toolbar, so it goes beside any handler the
        // descendant has; each is connected once however often the form is shown.
        if (auto* c = qobject_cast<QComboBox*>(o)) {
            // A person's choice (which a silent selection from code still raises) and any change.
            connect(c, &QComboBox::activated, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
            connect(c, &QComboBox::currentIndexChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* k = qobject_cast<QCheckBox*>(o)) {
            connect(k, &QCheckBox::toggled, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* e = qobject_cast<QLineEdit*>(o)) {
            if (!CompoundControl(e)) {
                KeepModifiedOnTyping(e);
                connect(e, &QLineEdit::textChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
            }
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(o)) {
            connect(m, &QPlainTextEdit::textChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* t = qobject_cast<QTextEdit*>(o)) {
            connect(t, &QTextEdit::textChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(o)) {
            connect(d, &QDateTimeEdit::dateTimeChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* g = qobject_cast<TDBGrid*>(o)) {
            if (!g->OnTitleClick) g->OnTitleClick = [this](TDBGrid& grid, int c) { GridTitleClick(grid, c); };
            g->horizontalHeader()->setSectionsClickable(true);
            g->horizontalHeader()->setHighlightSections(true);
        }
    }
    WatchDataSources();
}

void TfrmBase::WatchDataSources()
{
    // Dataset state changes (edit, insert, post, cancel) move the toolbar with them.
    QList<TDataSource*> sources = findChildren<TDataSource*>();
    if (dbgItems && dbgItems->DataSource() && !sources.contains(dbgItems->DataSource())) sources << dbgItems->DataSource();
    for (TDataSource* s : sources)
        connect(s, &TDataSource::StateChange, this, &TfrmBase::UpdateButtonStates, Qt::UniqueConnection);
}

// ---- snapshot and change detection ---------------------------------------------------------------------

QString TfrmBase::SnapshotValue(QWidget* control) const
{
    if (auto* k = qobject_cast<QCheckBox*>(control)) return k->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto* c = qobject_cast<QComboBox*>(control)) return QString::number(c->currentIndex());
    if (auto* d = qobject_cast<QDateTimeEdit*>(control)) return DayNumber(d->dateTime());
    return {};
}

void TfrmBase::SaveInitialControlStates()
{
    if (!FInitialControlStates) FInitialControlStates = std::make_unique<QStringList>();
    FInitialControlStates->clear();
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!IsTracked(w) || w->objectName().isEmpty()) continue;
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateTimeEdit*>(w))
            *FInitialControlStates << w->objectName() + QLatin1Char('=') + SnapshotValue(w);
    }
}

bool TfrmBase::HasUnsavedChanges()
{
    for (TDataSource* s : findChildren<TDataSource*>()) {
        const TDataSet* ds = s->DataSet();
        if (ds && ds->Active() && (ds->State() == TDataSetState::Insert || (ds->State() == TDataSetState::Edit && ds->Modified())))
            return true;
    }
    // Our datasets keep no cached updates: every change is in edit state or already written.
    for (QObject* o : findChildren<QObject*>())
        if (IsEditControl(o) && IsTracked(o) && EditModified(o)) return true;
    if (!FInitialControlStates) return false;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!IsTracked(w) || w->objectName().isEmpty()) continue;
        if (!qobject_cast<QCheckBox*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QDateTimeEdit*>(w)) continue;
        const QString prefix = w->objectName() + QLatin1Char('=');
        for (const QString& entry : *FInitialControlStates) {
            if (!entry.startsWith(prefix)) continue;
            const QString stored = entry.mid(prefix.size());
            if (!stored.isEmpty() && stored != SnapshotValue(w)) return true;
            break;
        }
    }
    return false;
}

bool TfrmBase::IsNewRecord()
{
    const QMetaObject* mo = metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (!IsIdentityMemberName(name)) continue;
        if (IsIdValueSet(p.read(this), p.userType())) return false;
    }
    return true;
}

void TfrmBase::ClearEditModifiedFlags()
{
    for (QObject* o : findChildren<QObject*>())
        if (IsEditControl(o)) ClearEditModified(o);
}

void TfrmBase::MarkAsSaved()
{
    FSavedAnyChanges = true;
    ClearEditModifiedFlags();
    SaveInitialControlStates();
}

// ---- buttons -------------------------------------------------------------------------------------------

void TfrmBase::UpdateButtonStates()
{
    const bool busy = IsNewRecord() || HasUnsavedChanges();
    for (TButton* b : {btnGuardar.data(), btnCancelar.data()})
        if (b) b->setEnabled(busy);
    for (TButton* b : {btnAnadir.data(), btnModificar.data(), btnEliminar.data(), btnPrimero.data(), btnAnterior.data(),
                       btnSiguiente.data(), btnUltimo.data(), btnBuscar.data(), btnImprimir.data(), btnDuplicar.data(),
                       btnSalir.data()})
        if (b) b->setEnabled(!busy);
}

void TfrmBase::EditorControlChange() { UpdateButtonStates(); }

void TfrmBase::btnAnadirClick(QObject*) { AddRecord(); }
void TfrmBase::btnModificarClick(QObject*) { ModifyRecord(); }
void TfrmBase::btnEliminarClick(QObject*) { DeleteRecord(); }
void TfrmBase::DuplicateButtonClick(QObject*) { DuplicateRecord(); }

void TfrmBase::btnPrimeroClick(QObject*)
{
    GoFirst();
    AfterNavigate();
}
void TfrmBase::btnAnteriorClick(QObject*)
{
    GoPrior();
    AfterNavigate();
}
void TfrmBase::btnSiguienteClick(QObject*)
{
    GoNext();
    AfterNavigate();
}
void TfrmBase::btnUltimoClick(QObject*)
{
    GoLast();
    AfterNavigate();
}

void TfrmBase::AfterNavigate()
{
    ClearEditModifiedFlags();
    SaveInitialControlStates();
    UpdateButtonStates();
}

void TfrmBase::btnSalirClick(QObject*) { Close(); }

void TfrmBase::btnAyudaClick(QObject*)
{
    QString text;
    GetHelpText(text);
    UI().ShowInformation(text);
}

void TfrmBase::GetHelpText(QString& AText)
{
    AText = LookupHelpText(QString(), QString::fromLatin1(metaObject()->className()), windowTitle());
}

void TfrmBase::btnImprimirClick(QObject*)
{
    TPrintOptionsRequest request;
    request.Owner = this;
    request.Grid = dbgItems;
    request.ReportName = windowTitle();
    OpenPrintOptions(request);
}

// ---- save, cancel, close -----------------------------------------------------------------------------------

void TfrmBase::SaveButtonClick(QObject* Sender)
{
    if (!FIsAutoSaving && !IsNewRecord()) {
        const int answer = UI().Message(TMessageKind::Confirmation, QString(),
                                        QStringLiteral("¿Está seguro de que desea guardar las modificaciones de este registro?"),
                                        TButtons::YesNo);
        if (answer != mrYes) return;
    }
    if (FChildSaveClick) FChildSaveClick(Sender);
    if (FModalResult == mrOk) {
        MarkAsSaved();
        if (!FIsAutoSaving) FModalResult = mrNone;
    }
    UpdateButtonStates();
}

void TfrmBase::CancelButtonClick(QObject*) { CancelChanges(); }

void TfrmBase::CancelChanges()
{
    for (TDataSource* s : findChildren<TDataSource*>())
        if (InEditOrInsert(s->DataSet())) s->DataSet()->Cancel();
    if (dbgItems && InEditOrInsert(dbgItems->DataSet())) dbgItems->DataSet()->Cancel();
    if (IsNewRecord()) {
        FModalResult = mrCancel;
        Close();
        return;
    }
    if (metaObject()->indexOfMethod("LoadData()") >= 0) QMetaObject::invokeMethod(this, "LoadData", Qt::DirectConnection);
    MarkAsSaved();
    UpdateButtonStates();
}

bool TfrmBase::Close()
{
    FClosing = false;
    close();
    return FClosing;
}

bool TfrmBase::CloseQuery()
{
    UpdateButtonStates();
    bool allowed = true;
    if (FModalResult != mrOk && HasUnsavedChanges()) {
        const int answer =
            UI().Message(TMessageKind::Confirmation, QString(),
                         QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"),
                         TButtons::YesNoCancel);
        if (answer == mrYes) {
            if (btnGuardar && btnGuardar->HasOnClick()) {
                btnGuardar->setEnabled(true);
                FIsAutoSaving = true;
                try {
                    btnGuardar->Click();
                } catch (...) {
                    FIsAutoSaving = false;
                    throw;
                }
                FIsAutoSaving = false;
                allowed = FModalResult == mrOk;
            }
        } else {
            allowed = answer == mrNo;
        }
    }
    if (allowed && FSavedAnyChanges) FModalResult = mrOk;
    return allowed;
}

void TfrmBase::closeEvent(QCloseEvent* event)
{
    bool allowed = false;
    RunHandler([&] { allowed = CloseQuery(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    FClosing = true;
    FOpened = false;
    QDialog::done(FModalResult);
}

void TfrmBase::reject()
{
    // Esc and the window's close go through the close protocol like Salir.
    Close();
}

// ---- data-bound controls ------------------------------------------------------------------------------------

void TfrmBase::DataControlChange(QWidget* Sender)
{
    auto* source = Sender ? qobject_cast<TDataSource*>(Sender->property("DataSource").value<QObject*>()) : nullptr;
    const QString fieldName = Sender ? Sender->property("DataField").toString() : QString();
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* field = ds && !fieldName.isEmpty() ? ds->FindField(fieldName) : nullptr;
    if (Sender && Sender == ActiveControl() && field && ds->Active() && field->AsString() != ControlText(Sender)) {
        ds->Edit();
        field->SetAsString(ControlText(Sender));
    }
    EditorControlChange();
}

// ---- keys -----------------------------------------------------------------------------------------------------------

QWidget* TfrmBase::ActiveControl() const
{
    QWidget* w = focusWidget();
    return w && isAncestorOf(w) ? w : nullptr;
}

QTableView* TfrmBase::GridContext() const
{
    for (QWidget* w = ActiveControl(); w && w != this; w = w->parentWidget())
        if (auto* grid = qobject_cast<QTableView*>(w)) return grid;
    return nullptr;
}

bool TfrmBase::KeyPress(QChar& AKey)
{
    QTableView* grid = GridContext();
    auto* dbGrid = qobject_cast<TDBGrid*>(grid);
    if (grid && (AKey == QLatin1Char('.') || AKey == QLatin1Char(','))) {
        const TField* field = nullptr;
        if (dbGrid) {
            field = dbGrid->SelectedField();
        } else if (auto* m = qobject_cast<TDataSetTableModel*>(grid->model()); m && m->DataSet()) {
            const int c = grid->currentIndex().column();
            if (c >= 0 && c < static_cast<int>(m->Columns().size())) field = m->DataSet()->FindField(m->Columns()[c].FieldName);
        }
        if (uBaseForm::IsNumericField(field)) AKey = ExchangeDecimalKey(AKey, QLocale().decimalPoint().at(0));
    }
    if (AKey != QChar(13)) return false;
    if (grid) {
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        const int selected = dbGrid ? dbGrid->SelectedIndex() : grid->currentIndex().column();
        if (selected < columns - 1) {
            if (dbGrid) dbGrid->SetSelectedIndex(selected + 1);
            else grid->setCurrentIndex(grid->model()->index(std::max(0, grid->currentIndex().row()), selected + 1));
        } else {
            TDataSet* ds = nullptr;
            if (dbGrid) {
                dbGrid->CommitEdit();
                ds = dbGrid->DataSet();
            } else if (auto* m = qobject_cast<TDataSetTableModel*>(grid->model())) {
                ds = m->DataSet();
            }
            if (InEditOrInsert(ds)) ds->Post();
            if (dbGrid) dbGrid->SetSelectedIndex(0);
            else if (columns > 0) grid->setCurrentIndex(grid->model()->index(std::max(0, grid->currentIndex().row()), 0));
        }
        return true;
    }
    QWidget* active = ActiveControl();
    if (qobject_cast<QAbstractButton*>(active) || qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active) ||
        qobject_cast<QAbstractItemView*>(active))
        return false;
    focusNextChild();
    return true;
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || FForwardingKey) return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Each key once, at the control that has the focus in this form (which may be embedded in
    // a host window: belonging to it goes by ancestry).
    if (!w || (w != this && !isAncestorOf(w)) || (w != ActiveControl() && !(w == this && !ActiveControl())))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() != 1) return false;
    QChar c = key->text().at(0);
    const QChar typed = c;
    bool consumed = false;
    RunHandler([&] { consumed = KeyPress(c); });
    if (consumed) return true;
    if (c != typed) {
        // The exchanged character goes on to the control in place of the typed one.
        QKeyEvent exchanged(QEvent::KeyPress, key->key(), key->modifiers(), QString(c));
        FForwardingKey = true;
        QCoreApplication::sendEvent(watched, &exchanged);
        FForwardingKey = false;
        return true;
    }
    return false;
}

// ---- grids ------------------------------------------------------------------------------------------------------

void TfrmBase::ItemsGridDrawColumnCell(TDBGrid& AGrid, QPainter& APainter, const QRect& ARect, int AColumn, int ARow,
                                       bool ASelected)
{
    const TColumnAlignment a = AColumn < AGrid.ColumnCount() ? AGrid.Column(AColumn).Alignment : TColumnAlignment::Default;
    const Qt::Alignment h = a == TColumnAlignment::Right ? Qt::AlignRight : a == TColumnAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    if (!PaintDataSetCell(APainter, ARect, &AGrid, AGrid.DataSet(), ARow, AGrid.ColumnField(AColumn), h, ASelected,
                          EditorCheckBoxWords()) &&
        !ASelected)
        AGrid.DefaultDrawColumnCell(APainter, ARect, AColumn, ARow, ASelected);
}

void TfrmBase::GridTitleClick(TDBGrid& AGrid, int AColumn)
{
    TDataSet* ds = AGrid.DataSet();
    const QString field = AGrid.ColumnFieldName(AColumn);
    if (!ds || !ds->Active() || field.isEmpty()) return;
    ds->SetIndexFieldNames(NextIndexFieldNames(ds->IndexFieldNames(), field));
}

void TfrmBase::AdjustFormWidthToGrid(TDBGrid* AGrid)
{
    if (!AGrid || !AGrid->isVisible() || !isVisible() ||
        QString::fromLatin1(metaObject()->className()).compare(QLatin1String("TfrmOrdenesFabricacionEditor"), Qt::CaseInsensitive) == 0)
        return;
    TWidenInput in;
    in.VisibleColumnsWidth = AGrid->VisibleColumnsWidth();
    in.ShowsIndicator = AGrid->ShowsIndicator();
    in.GridClientWidth = AGrid->viewport()->width();
    in.FormClientWidth = width();
    QScreen* s = screen();
    in.WorkAreaWidth = s ? s->availableGeometry().width() : in.FormClientWidth;
    if (const auto w = WidenedClientWidth(in)) resize(*w, height());
}
