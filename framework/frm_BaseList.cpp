/*
 * A list dialog with a button bar, a search box, optional filters and a grid over a query. The
 * constructor only builds widgets; the first non-spontaneous show runs FormShow, which creates the
 * query once, binds the grid, builds the alphabet, status and date filters from FAlphaFilterField,
 * FStatusFilterField, FStatusValues and FDateFilterField, and ends with btnRefreshClick. When the
 * query opens, QryMainAfterOpen supplies default columns if none were given and calls
 * ApplyFilters. ApplyFilters gathers every filter widget's state into one TListFilterInput, turns
 * it into the query's filter text and updates the record count. Cells are painted by the list's
 * delegate calling back into ListGridDrawColumnCell.
 */
#include "frm_BaseList.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uControls.h"
#include "uDataSource.h"
#include "uDbQuery.h"
#include "uGridCellPaint.h"
#include "uHelpText.h"
#include "uListFilter.h"
#include "uPrintOptionsHook.h"
#include "uUIAutoScaler.h"
#include "uUserInteraction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Draws the list's cells: the model's text first, then the form's stripes and check boxes.
class TListGridDelegate : public QStyledItemDelegate {
public:
    // FForm is the form that owns the grid; the delegate only calls back into it and never deletes
    // it.
    TListGridDelegate(TfrmBaseList* form, QObject* parent) : QStyledItemDelegate(parent), FForm(form) {}
    // A selected cell gets the style's highlight and text first, then the form's drawing on top
    // with ASelected true. An unselected cell is left entirely to the form, which draws the text
    // itself through DrawText when no special painting applies.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            QStyledItemDelegate::paint(painter, option, index);
            // The form's drawing may change the pen, brush or clip, so the state is saved and
            // restored to keep the next cell unaffected.
            painter->save();
            FForm->ListGridDrawColumnCell(*painter, option.rect, index.column(), index.row(), true);
            painter->restore();
            return;
        }
        painter->save();
        FForm->ListGridDrawColumnCell(*painter, option.rect, index.column(), index.row(), false);
        painter->restore();
    }
    // The text of a cell over the background already painted.
    void DrawText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        // initStyleOption fills in the model's text, font and alignment. Clearing the background
        // and the selected and focus states makes only the text come out, over whatever the form
        // already painted.
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        o.backgroundBrush = Qt::NoBrush;
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // With no widget in the option, the application's style draws the item.
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    }

private:
    TfrmBaseList* FForm;
};

// Action bar buttons share one size, 50 by 63 pixels, with an 8 point bold caption under the
// glyph.
TButton* ActionButton(QWidget* parent, const QString& name, const QString& caption, const QString& glyph)
{
    TButton* b = NewGlyphButton(parent, name, caption, glyph);
    b->setFixedSize(50, 63);
    SetCaptionFont(b, 8, true);
    return b;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = Named<QLabel>(parent, name, caption);
    return l;
}

// The width in pixels of a field's column when the form defines no columns of its own, chosen by
// data type. Strings allow 7 pixels a character within 60..250, so a size 20 field gets 140 and a
// size 100 field gets 250. The field name serves as both the field and the caption.
TGridColumn DefaultColumn(const TField& f)
{
    int width = 120;
    switch (f.DataType()) {
    case TFieldType::Integer: width = 70; break;
    case TFieldType::Float: width = 90; break;
    case TFieldType::Date: width = 90; break;
    case TFieldType::DateTime: width = 140; break;
    case TFieldType::Boolean: width = 60; break;
    case TFieldType::String: width = std::clamp(f.Size() * 7, 60, 250); break;
    default: width = 160; break;
    }
    return {f.FieldName(), f.FieldName(), width};
}

}  // namespace

TfrmBaseList::TfrmBaseList(QWidget* AOwner) : QDialog(AOwner)
{
    // The same delay is applied again on every keystroke in edtSearchChange.
    FSearchDelay = 500;
    FTmrSearch = new QTimer(this);
    // The timer repeats, but each firing runs RunSearch, which stops it, so it fires once per
    // pause in typing.
    FTmrSearch->setSingleShot(false);
    FTmrSearch->setInterval(FSearchDelay);
    connect(FTmrSearch, &QTimer::timeout, this, [this] { RunHandler([this] { SearchTimerTimer(); }); });
    setObjectName(QStringLiteral("frmBaseList"));
    setWindowTitle(QStringLiteral("S"));
    QFont f = font();
    f.setFamily(QStringLiteral("Segoe UI"));
    f.setPointSize(10);
    setFont(f);
    resize(800, 574);
    // No query exists yet; FormShow creates it on the first opening.
    CreateComponents();
}

TfrmBaseList::~TfrmBaseList()
{
    // Stopped first so no search fires into a form being torn down.
    FTmrSearch->stop();
    TUIAutoScaler::UnregisterForm(this);
    // The grid's model goes before the query it shows.
    UnbindGrid(dbGridMain);
}

void TfrmBaseList::CreateComponents()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pnlMain = Named<QWidget>(this, QStringLiteral("pnlMain"));
    root->addWidget(pnlMain);
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    pnlActions = Named<QWidget>(pnlMain, QStringLiteral("pnlActions"));
    // Fixed heights keep the button bar and the search row the same size whatever the grid shows.
    pnlActions->setFixedHeight(73);
    auto* actions = new QHBoxLayout(pnlActions);
    actions->setContentsMargins(10, 5, 10, 5);
    actions->setSpacing(2);
    btnNuevo = ActionButton(pnlActions, QStringLiteral("btnNuevo"), QStringLiteral("Añadir"), QStringLiteral("icon_anadir"));
    btnEditar = ActionButton(pnlActions, QStringLiteral("btnEditar"), QStringLiteral("Editar"), QStringLiteral("icon_editar"));
    btnBorrar = ActionButton(pnlActions, QStringLiteral("btnBorrar"), QStringLiteral("Eliminar"), QStringLiteral("icon_eliminar"));
    btnPrint = ActionButton(pnlActions, QStringLiteral("btnPrint"), QStringLiteral("Imp./Exp"), QStringLiteral("icon_imprimir"));
    btnHelp = ActionButton(pnlActions, QStringLiteral("btnHelp"), QStringLiteral("Ayuda"), QStringLiteral("icon_ayuda"));
    // Help is added after the stretch and so sits alone at the right end of the bar.
    for (TButton* b : {btnNuevo, btnEditar, btnBorrar, btnPrint}) actions->addWidget(b);
    actions->addStretch(1);
    actions->addWidget(btnHelp);
    // Virtual handlers: a descendant's overrides are reached.
    btnNuevo->SetOnClick([this](QObject*) { btnNewClick(); }, QStringLiteral("btnNewClick"));
    btnEditar->SetOnClick([this](QObject*) { btnEditClick(); }, QStringLiteral("btnEditClick"));
    btnBorrar->SetOnClick([this](QObject*) { btnDeleteClick(); }, QStringLiteral("btnDeleteClick"));
    btnPrint->SetOnClick([this](QObject*) { btnPrintClick(); }, QStringLiteral("btnPrintClick"));
    main->addWidget(pnlActions);

    pnlSearch = Named<QWidget>(pnlMain, QStringLiteral("pnlSearch"));
    pnlSearch->setFixedHeight(48);
    auto* search = new QHBoxLayout(pnlSearch);
    search->setContentsMargins(15, 10, 15, 10);
    lblSearch = NewLabel(pnlSearch, QStringLiteral("lblSearch"), QStringLiteral("Buscar:   "));
    edtSearch = Named<QLineEdit>(pnlSearch, QStringLiteral("edtSearch"));
    edtSearch->setFixedWidth(250);
    SetTag(edtSearch, UntrackedTag);
    // The filter lets eventFilter see Enter before the edit does.
    edtSearch->installEventFilter(this);
    btnSearch = new TButton(pnlSearch, QStringLiteral("btnSearch"));
    btnSearch->setAutoRaise(true);
    btnSearch->setFixedWidth(39);
    btnSearch->setIcon(Glyph(QStringLiteral("icon_filtrar_azul")));
    btnSearch->SetOnClick([this](QObject*) { btnSearchClick(); }, QStringLiteral("btnSearchClick"));
    // ApplyFilters rewrites this count after every filter change.
    lblRecordCount = NewLabel(pnlSearch, QStringLiteral("lblRecordCount"), QStringLiteral("Registros: 0"));
    lblRecordCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblRecordCount->font();
    bold.setBold(true);
    lblRecordCount->setFont(bold);
    TAppTheme::SetTextColor(lblRecordCount, QColor(0, 0, 128));
    search->addWidget(lblSearch);
    search->addWidget(edtSearch);
    search->addWidget(btnSearch);
    search->addStretch(1);
    search->addWidget(lblRecordCount);
    main->addWidget(pnlSearch);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    main->addLayout(body, 1);

    pnlLeftFilter = Named<QWidget>(pnlMain, QStringLiteral("pnlLeftFilter"));
    // LeftFilterWidth is the least width; FitFilterPanel widens the panel when the installed font
    // needs more.
    pnlLeftFilter->setFixedWidth(LeftFilterWidth);
    auto* left = new QVBoxLayout(pnlLeftFilter);
    grpStatuses = Named<QGroupBox>(pnlLeftFilter, QStringLiteral("grpStatuses"), QStringLiteral("Estados"));
    // An empty layout that BuildStatusFilter fills with the status combo.
    new QVBoxLayout(grpStatuses);
    grpStatuses->hide();
    left->addWidget(grpStatuses);
    grpDates = Named<QGroupBox>(pnlLeftFilter, QStringLiteral("grpDates"), QStringLiteral("Fechas"));
    grpDates->setFixedHeight(270);
    auto* dates = new QVBoxLayout(grpDates);
    // Every date radio button leads to DateFilterClick, and so to ApplyFilters.
    const auto radio = [&](const char* name, const QString& caption) {
        auto* r = Named<QRadioButton>(grpDates, QLatin1String(name), caption);
        dates->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { RunHandler([this] { DateFilterClick(); }); });
        return r;
    };
    rbDateAll = radio("rbDateAll", QStringLiteral("Todos"));
    rbDateAll->setChecked(true);
    rbDateToday = radio("rbDateToday", QStringLiteral("Creados hoy"));
    rbDateWeek = radio("rbDateWeek", QStringLiteral("La última semana"));
    rbDateMonth = radio("rbDateMonth", QStringLiteral("El último mes"));
    rbDateCustom = radio("rbDateCustom", QStringLiteral("Personalizado"));
    // Each picker's date change goes to dtpChange, which also checks "Personalizado".
    const auto picker = [&](QLabel*& label, const char* labelName, const QString& caption, QDateEdit*& dtp, const char* name) {
        label = NewLabel(grpDates, QLatin1String(labelName), caption);
        dtp = Named<QDateEdit>(grpDates, QLatin1String(name));
        dtp->setCalendarPopup(true);
        dtp->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        SetTag(dtp, UntrackedTag);
        connect(dtp, &QDateEdit::dateChanged, this, [this] { RunHandler([this] { dtpChange(); }); });
        dates->addWidget(label);
        dates->addWidget(dtp);
    };
    picker(lblDateStart, "lblDateStart", QStringLiteral("Desde"), dtpStart, "dtpStart");
    picker(lblDateEnd, "lblDateEnd", QStringLiteral("Hasta"), dtpEnd, "dtpEnd");
    dates->addStretch(1);
    grpDates->hide();
    left->addWidget(grpDates);
    left->addStretch(1);
    // Hidden until FormShow knows whether a status or date field was set.
    pnlLeftFilter->hide();
    body->addWidget(pnlLeftFilter);

    pnlGrid = Named<QWidget>(pnlMain, QStringLiteral("pnlGrid"));
    auto* grid = new QHBoxLayout(pnlGrid);
    grid->setContentsMargins(10, 10, 10, 10);
    pnlAlphaFilter = Named<QWidget>(pnlGrid, QStringLiteral("pnlAlphaFilter"));
    pnlAlphaFilter->setFixedWidth(35);
    auto* alpha = new QVBoxLayout(pnlAlphaFilter);
    alpha->setContentsMargins(0, 0, 0, 0);
    alpha->setSpacing(0);
    // The stretch stays last; BuildAlphaFilter inserts its buttons before it, so they stack from
    // the top.
    alpha->addStretch(1);
    pnlAlphaFilter->hide();
    grid->addWidget(pnlAlphaFilter);
    dbGridMain = new uDBGridHelper::TDBGrid(pnlGrid);
    dbGridMain->setObjectName(QStringLiteral("dbGridMain"));
    grid->addWidget(dbGridMain, 1);
    body->addWidget(pnlGrid, 1);
    connect(dbGridMain, &QTableView::doubleClicked, this, [this] { RunHandler([this] { dbGridMainDblClick(); }); });
    connect(dbGridMain->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunHandler([&] { dbGridMainTitleClick(column); }); });

    // dsMain gets its dataset in FormShow, once the query exists.
    dsMain = new TDataSource(this, QStringLiteral("dsMain"));
}

// ---- showing -------------------------------------------------------------------------------------

void TfrmBaseList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once per opening: restoring the window or coming back to its tab rebuilds nothing.
    if (event->spontaneous() || FOpened) return;
    // closeEvent clears FOpened, so the next opening runs FormShow again.
    FOpened = true;
    RunHandler([this] { FormShow(); });
}

void TfrmBaseList::closeEvent(QCloseEvent* event)
{
    // closeEvent stops any pending delayed search and ends the dialog as rejected, closing an
    // exec() loop as well.
    FTmrSearch->stop();
    FOpened = false;
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void TfrmBaseList::reject()
{
    // Esc closes like the window's close: the pending search stops and a new opening starts anew.
    close();
}

// The panel's width is max(LeftFilterWidth, widest group hint + left and right margins). For
// instance, a date group hint of 200 with margins of 9 each gives 218, wider than 180. The status
// group counts only when it is shown.
void TfrmBaseList::FitFilterPanel()
{
    // The filter column's 180 pixels were meant for the original font: the date pickers show
    // a whole date and the radio buttons their captions in the installed one.
    for (QWidget* w : std::initializer_list<QWidget*>{dtpStart, dtpEnd, rbDateAll, rbDateToday, rbDateWeek, rbDateMonth, rbDateCustom})
        FitTextWidth(w);
    const QMargins m = pnlLeftFilter->layout()->contentsMargins();
    int needed = grpDates->sizeHint().width();
    if (grpStatuses->isVisibleTo(pnlLeftFilter)) needed = std::max(needed, grpStatuses->sizeHint().width());
    pnlLeftFilter->setMinimumWidth(0);
    pnlLeftFilter->setMaximumWidth(QWIDGETSIZE_MAX);
    pnlLeftFilter->setFixedWidth(std::max(LeftFilterWidth, needed + m.left() + m.right()));
}

// Runs on each opening. The query object survives closing, so a reopening reuses it and its grid
// binding.
void TfrmBaseList::FormShow()
{
    TUIAutoScaler::RegisterForm(this);
    TUIAutoScaler::ScaleForm(this);
    if (!FQryMain) {
        // With no dmgMain the query gets a null connection.
        FQryMain = std::make_unique<TDbQuery>(dmgMain ? dmgMain->dbConn.get() : nullptr, QStringLiteral("FQryMain"));
        dsMain->SetDataSet(FQryMain.get());
    }
    // Every row is read when the query opens; the grid shows them through the shared model.
    FQryMain->AfterOpen = [this](TDataSet&) { QryMainAfterOpen(); };
    FQryMain->SetFilterCaseInsensitive(true);
    ShowQueryInGrid();

    btnHelp->SetOnClick([this](QObject*) { btnHelpClick(); }, QStringLiteral("btnHelpClick"));

    // The alphabet bar is built again on each opening, which resets it to "*".
    if (!FAlphaFilterField.isEmpty()) {
        BuildAlphaFilter();
        pnlAlphaFilter->show();
    } else {
        pnlAlphaFilter->hide();
    }
    pnlLeftFilter->setVisible(!FStatusFilterField.isEmpty() || !FDateFilterField.isEmpty());
    if (!FStatusFilterField.isEmpty()) BuildStatusFilter();
    else grpStatuses->hide();
    grpDates->setVisible(!FDateFilterField.isEmpty());
    if (!FDateFilterField.isEmpty()) {
        // Dates set from code raise no change.
        const QSignalBlocker blockStart(dtpStart), blockEnd(dtpEnd);
        dtpStart->setDate(QDate::currentDate());
        dtpEnd->setDate(QDate::currentDate());
    }
    // FormShow runs on every opening; UniqueConnection keeps one connection instead of adding
    // another each time, which would call edtSearchChange several times per keystroke.
    connect(edtSearch, &QLineEdit::textChanged, this, &TfrmBaseList::edtSearchChange, Qt::UniqueConnection);

    TAppTheme::ApplyToForm(this);
    FitFilterPanel();
    // The upper-case pass gives line edits their validator; the search box alone loses it again
    // below.
    TAppTheme::ApplyUpperCaseToEdits(this);
    // People search in whatever case they type.
    if (qobject_cast<const TUpperCaseValidator*>(edtSearch->validator())) edtSearch->setValidator(nullptr);

    // Loading goes through the same step a search runs.
    btnRefreshClick();
}

// The grid is rebound only when its model is not a dataset model over FQryMain, so a reopening
// keeps the existing binding and columns.
void TfrmBaseList::ShowQueryInGrid()
{
    if (qobject_cast<TDataSetTableModel*>(dbGridMain->model()) == nullptr ||
        static_cast<TDataSetTableModel*>(dbGridMain->model())->DataSet() != FQryMain.get())
        BindGrid(dbGridMain, FQryMain.get(), FGridColumns);
    // The list's drawing, unless the descendant gave the grid a drawing of its own.
    if (dbGridMain->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
        dbGridMain->setItemDelegate(new TListGridDelegate(this, dbGridMain));
    // Whole rows with extended selection are what GetSelectedOrCurrentIds reads back as several
    // ids.
    dbGridMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbGridMain->horizontalHeader()->setSectionsClickable(true);
    dbGridMain->horizontalHeader()->setHighlightSections(true);
}

void TfrmBaseList::BuildAlphaFilter()
{
    // Buttons and the exclusive group from an earlier opening are deleted first, so rebuilding
    // never duplicates the bar.
    for (TButton* b : pnlAlphaFilter->findChildren<TButton*>(Qt::FindDirectChildrenOnly)) delete b;
    delete FAlphaGroup;
    FAlphaGroup = new QButtonGroup(this);
    FAlphaGroup->setExclusive(true);
    auto* bar = static_cast<QVBoxLayout*>(pnlAlphaFilter->layout());
    // Each button is inserted just before the trailing stretch, which keeps the creation order
    // from top to bottom.
    const auto button = [&](const QString& caption, int height, int points, bool boldFont) {
        auto* b = new TButton(pnlAlphaFilter, QStringLiteral("btnAlpha") + caption, caption);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setFixedSize(33, height);
        QFont f = b->font();
        f.setPointSize(points);
        f.setBold(boldFont);
        b->setFont(f);
        b->SetOnClick([this](QObject* s) { AlphaFilterClick(s); }, QStringLiteral("AlphaFilterClick"));
        FAlphaGroup->addButton(b);
        bar->insertWidget(bar->count() - 1, b);
        return b;
    };
    // Top to bottom: "*", "0-9", "A" ... "Z". "*" starts down, so the rows are not narrowed by
    // a letter chosen in an earlier opening.
    button(QStringLiteral("*"), 15, 9, true)->setChecked(true);
    // Cleared along with checking "*", so the letter state matches the checked button.
    FSelectedLetter.clear();
    button(QStringLiteral("0-9"), 15, 8, false);
    // 26 letter buttons, each 13 pixels high, below the 15 pixel "*" and "0-9".
    for (const QChar letter : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) button(QString(letter), 13, 8, false);
}

void TfrmBaseList::BuildStatusFilter()
{
    // The combo from an earlier opening is removed before a new one is built.
    for (QWidget* w : grpStatuses->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    if (FStatusValues.isEmpty()) {
        grpStatuses->hide();
        return;
    }
    grpStatuses->setTitle(QStringLiteral("Estado"));
    grpStatuses->setFixedHeight(55);
    auto* combo = new TComboBox(grpStatuses, QStringLiteral("cmbStatusFilter"));
    combo->setMaxVisibleItems(20);
    combo->view()->setMinimumWidth(260);
    combo->AddItem(QStringLiteral("TODOS"));
    for (const QString& entry : FStatusValues) combo->AddItem(StatusDisplayText(entry));
    combo->SetItemIndex(0);
    connect(combo, &QComboBox::activated, this, [this] { RunHandler([this] { StatusFilterClick(); }); });
    grpStatuses->layout()->addWidget(combo);
    grpStatuses->show();
}

// ---- handlers -------------------------------------------------------------------------------------------

void TfrmBaseList::btnSearchClick() { RunSearch(); }

// Stopping the timer first keeps a delayed search from repeating one that Enter or the button has
// just run.
void TfrmBaseList::RunSearch()
{
    FTmrSearch->stop();
    btnRefreshClick();
}

// Only Enter and Return are taken; any other key returns false and reaches the edit.
bool TfrmBaseList::edtSearchKeyDown(int AKey)
{
    if (AKey != Qt::Key_Return && AKey != Qt::Key_Enter) return false;
    RunSearch();
    return true;
}

// Without a timer the search runs on every change. With one, typing "ab" within 500 ms restarts
// the wait at "b", and one search runs 500 ms later.
void TfrmBaseList::edtSearchChange()
{
    if (!FTmrSearch) {
        RunSearch();
        return;
    }
    // Each key starts the wait again: one search after the last key.
    FTmrSearch->stop();
    FTmrSearch->setInterval(FSearchDelay);
    FTmrSearch->start();
}

// RunSearch stops the repeating timer, so each pause gives one search.
void TfrmBaseList::SearchTimerTimer() { RunSearch(); }

bool TfrmBaseList::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true for Enter keeps the key away from the edit and from the dialog.
    if (watched == edtSearch && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        RunHandler([&] { consumed = edtSearchKeyDown(key); });
        return consumed;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBaseList::dbGridMainDblClick() { btnEditClick(); }

void TfrmBaseList::DateFilterClick() { ApplyFilters(); }
void TfrmBaseList::StatusFilterClick() { ApplyFilters(); }

// A date picked by hand switches to "Personalizado", so the filter uses the pickers' range.
void TfrmBaseList::dtpChange()
{
    rbDateCustom->setChecked(true);
    ApplyFilters();
}

void TfrmBaseList::AlphaFilterClick(QObject* Sender)
{
    // Clicks from anything but a TButton are ignored.
    auto* b = qobject_cast<TButton*>(Sender);
    if (!b) return;
    b->setChecked(true);
    // "*" stores an empty letter, which means no letter restriction.
    FSelectedLetter = b->text() == QLatin1String("*") ? QString() : b->text();
    ApplyFilters();
}

// Runs after each opening of the query, so filters chosen earlier are applied again to the new
// rows.
void TfrmBaseList::QryMainAfterOpen()
{
    if (FGridColumns.empty()) {
        // No columns of its own: the grid shows every field, as a plain data grid does.
        std::vector<TGridColumn> columns;
        for (int i = 0; i < FQryMain->FieldCount(); ++i) columns.push_back(DefaultColumn(FQryMain->Fields(i)));
        if (auto* model = qobject_cast<TDataSetTableModel*>(dbGridMain->model())) {
            model->SetColumns(columns);
            SetColumnWidths(dbGridMain, columns);
        }
    }
    ApplyFilters();
    // Fitted after filtering, so the widths follow the rows that are shown.
    dbGridMain->AutoFitColumns();
}

// Sorting toggles per field: the first click on "Nombre" gives "Nombre:A", the next "Nombre:D",
// then "A" again. Clicking another column starts it at "A".
void TfrmBaseList::dbGridMainTitleClick(int AColumn)
{
    if (!FQryMain || !FQryMain->Active()) return;
    auto* model = qobject_cast<TDataSetTableModel*>(dbGridMain->model());
    if (!model || AColumn < 0 || AColumn >= static_cast<int>(model->Columns().size())) return;
    const QString field = model->Columns()[AColumn].FieldName;
    // Columns whose field the query lacks are not sorted.
    if (!FQryMain->FindField(field)) return;
    FLastSortDirection = field == FLastSortColumn && FLastSortDirection == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
    FLastSortColumn = field;
    FQryMain->SetIndexFieldNames(field + QLatin1Char(':') + FLastSortDirection);
}

void TfrmBaseList::btnPrintClick()
{
    TPrintOptionsRequest request;
    request.Owner = this;
    request.Grid = dbGridMain;
    request.ReportName = windowTitle();
    OpenPrintOptions(request);
}

void TfrmBaseList::btnHelpClick()
{
    UI().ShowInformation(LookupLocalHelpText(QString(), QString::fromLatin1(metaObject()->className()), windowTitle()));
}

// ---- filters ---------------------------------------------------------------------------------------------------

bool TfrmBaseList::IsBooleanFilterField(const QString& AField) const
{
    // Without a query any field counts as a flag. A field the query has is judged by its type; an
    // unknown one by its name through IsFlagFieldName.
    if (!FQryMain) return true;
    if (const TField* f = FQryMain->FindField(AField)) return f->DataType() == TFieldType::Boolean;
    return IsFlagFieldName(AField);
}

// Builds the whole filter from the widgets on every change, so the letter, status and date choices
// always combine.
void TfrmBaseList::ApplyFilters()
{
    if (!FQryMain) return;
    TListFilterInput in;
    in.AlphaFilterField = FAlphaFilterField;
    in.SelectedLetter = FSelectedLetter;
    in.StatusFilterField = FStatusFilterField;
    in.StatusValues = FStatusValues;
    if (auto* combo = grpStatuses->findChild<QComboBox*>(); combo && combo->currentIndex() > 0) in.StatusShown = combo->currentText();
    in.IsBooleanField = [this](const QString& f) { return IsBooleanFilterField(f); };
    in.DateFilterField = FDateFilterField;
    // "All" also applies when no radio button is checked.
    in.DateButton = rbDateToday->isChecked()    ? TDateFilterButton::Today
                    : rbDateWeek->isChecked()   ? TDateFilterButton::Week
                    : rbDateMonth->isChecked()  ? TDateFilterButton::Month
                    : rbDateCustom->isChecked() ? TDateFilterButton::Custom
                                                : TDateFilterButton::All;
    in.DateStart = dtpStart->date();
    in.DateEnd = dtpEnd->date();
    // The current date is read once here, so Today, Week and Month are all measured from the same
    // day.
    in.Today = QDate::currentDate();

    const QString filter = BuildListFilter(in);
    // Filtering is switched off before the text is cleared, and a new text is set before filtering
    // is switched on, so the query never filters with any other text than the one chosen.
    if (filter.isEmpty()) {
        FQryMain->SetFiltered(false);
        FQryMain->SetFilter(QString());
    } else {
        FQryMain->SetFilter(filter);
        FQryMain->SetFiltered(true);
    }
    // An inactive query shows 0 records.
    lblRecordCount->setText(QStringLiteral("Registros: %1").arg(FQryMain->Active() ? FQryMain->RecordCount() : 0));
}

// ---- selection and painting -----------------------------------------------------------------------------------------

QStringList TfrmBaseList::GetSelectedOrCurrentIds(const QString& AIdFieldName) const
{
    // An empty list means no usable rows: there is no query, it is closed or empty, or it lacks
    // the id field.
    QStringList ids;
    if (!FQryMain || !FQryMain->Active() || FQryMain->IsEmpty()) return ids;
    const TField* field = FQryMain->FindField(AIdFieldName);
    if (!field) return ids;
    QList<int> rows;
    if (dbGridMain->selectionModel())
        for (const QModelIndex& index : dbGridMain->selectionModel()->selectedRows()) rows << index.row();
    // With several rows selected, each is read by its row index in ascending order, so rows 5 and
    // 2 give the ids of 2 then 5. Empty ids are skipped.
    if (rows.size() > 1) {
        // Read in place: the current row, and with it the grid's selection, stay as they are.
        std::sort(rows.begin(), rows.end());
        for (const int row : rows) {
            const QString text = ValueAsString(FQryMain->ValueAt(row, field->Index()));
            if (!text.isEmpty()) ids << text;
        }
        return ids;
    }
    // With one row or none selected, the query's current record gives the id.
    const QString text = field->AsString();
    if (!text.isEmpty()) ids << text;
    return ids;
}

void TfrmBaseList::ListGridDrawColumnCell(QPainter& APainter, const QRect& ARect, int AColumn, int ARow, bool ASelected)
{
    auto* model = qobject_cast<TDataSetTableModel*>(dbGridMain->model());
    // Columns past the model's column list are left undrawn.
    if (!model || AColumn >= static_cast<int>(model->Columns().size())) return;
    // field is null when there is no query or when the column's field is unknown; PaintDataSetCell
    // receives it as it is.
    const TField* field = FQryMain ? FQryMain->FindField(model->Columns()[AColumn].FieldName) : nullptr;
    const Qt::Alignment alignment = Qt::Alignment(model->data(model->index(ARow, AColumn), Qt::TextAlignmentRole).toInt());
    // When PaintDataSetCell reports the cell as drawn, nothing else is painted.
    if (PaintDataSetCell(APainter, ARect, dbGridMain, FQryMain.get(), ARow, field, alignment, ASelected, ListCheckBoxWords()))
        return;
    // A selected cell already has its text from the default drawing in paint.
    if (ASelected) return;   // the grid's own drawing stands
    QStyleOptionViewItem option;
    option.initFrom(dbGridMain);
    option.rect = ARect;
    option.widget = dbGridMain;
    // The text is drawn only when the list's own delegate is installed; a descendant's delegate
    // gets nothing more here.
    auto* own = dynamic_cast<TListGridDelegate*>(dbGridMain->itemDelegate());
    if (own) own->DrawText(&APainter, option, model->index(ARow, AColumn));
}
