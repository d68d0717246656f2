// The editor's line grid: the editable dataset model it shows, its cell delegate and the grid
// with the platform's selected column, draw-cell and title-click notions.

#include "uBaseForm.h"
#include "uBaseFormRules.h"
#include "uDataSet.h"
#include "uGridCellPaint.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>

namespace uBaseForm {

// ---- grid model and delegate ----------------------------------------------------------------

// The shared dataset model, made editable: a cell edit puts the dataset in edit state on that
// row and writes the field; the row being edited shows its pending values.
class TEditableDataSetModel : public TDataSetTableModel {
public:
    // Listens to the dataset for two changes. Destroyed sets FGone, so the destructor never calls
    // into a dataset that no longer exists. StateChanged repaints the current row, because that
    // row switches between stored and pending values when editing starts or ends.
    TEditableDataSetModel(TDataSet* dataSet, QObject* parent) : TDataSetTableModel(dataSet, parent)
    {
        FListener = dataSet->AddListener([this](TDataChange change) {
            if (change == TDataChange::Destroyed) FGone = true;
            else if (change == TDataChange::StateChanged) RowChanged();
        });
    }
    // Removes the listener only while the dataset is still alive.
    ~TEditableDataSetModel() override
    {
        if (!FGone && DataSet()) DataSet()->RemoveListener(FListener);
    }

    // When true, no cell gets ItemIsEditable, so the view opens no editor.
    bool ReadOnly = false;

    // A cell is editable only if its column's field exists in an active dataset.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = TDataSetTableModel::flags(index);
        if (!ReadOnly && FieldAt(index)) f |= Qt::ItemIsEditable;
        return f;
    }

    // An editor always starts from CellText, which is locale-formatted. For display, only the row
    // being edited uses it to show pending values; every other row comes from the base model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::EditRole) return CellText(index);
        if (role == Qt::DisplayRole && IsEditedRow(index.row())) return CellText(index);
        return TDataSetTableModel::data(index, role);
    }

    // Model rows start at 0 and RecNo starts at 1, so row 4 maps to record 5. Only in Browse state
    // does the dataset move to that record and enter Edit. In any other state the value is written
    // to the record the dataset is on.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TField* f = FieldAt(index);
        if (role != Qt::EditRole || !f) return false;
        TDataSet* ds = DataSet();
        if (ds->State() == TDataSetState::Browse) {
            if (ds->RecNo() != index.row() + 1) ds->SetRecNo(index.row() + 1);
            ds->Edit();
        }
        // If the text is unchanged, nothing is written and no repaint is sent, but an Edit opened
        // just above stays open.
        if (CellText(index) == value.toString()) return true;
        f->SetValue(FromText(*f, value.toString()));
        RowChanged();
        return true;
    }

private:
    // Returns null when there is no dataset, it is inactive, the index is invalid or past the
    // configured columns, or the column's field is not found.
    TField* FieldAt(const QModelIndex& index) const
    {
        TDataSet* ds = DataSet();
        if (!ds || !ds->Active() || !index.isValid() || index.column() >= static_cast<int>(Columns().size())) return nullptr;
        return ds->FindField(Columns()[index.column()].FieldName);
    }
    // Only the Edit state counts, and only on the dataset's current record.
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
    // A float's '.' becomes the locale's decimal point, so "3.5" shows as "3,5" under a ','
    // locale.
    static QString LocalText(const TField& f, const QVariant& v)
    {
        QString text = ValueAsString(v);
        if (f.DataType() == TFieldType::Float) text.replace(QLatin1Char('.'), QLocale().decimalPoint());
        return text;
    }
    // Blank input clears any non-text field to a null variant. Numbers are parsed by the user's
    // locale first and by C rules as the fallback, which gives 0 when both fail. Dates must be
    // dd/MM/yyyy. String, Memo and any other type keep the untrimmed text.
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
    // Repaints every column of the current record's row; record 3 means model row 2. Does nothing
    // with no current record or no columns.
    void RowChanged()
    {
        TDataSet* ds = DataSet();
        if (!ds || ds->RecNo() < 1 || Columns().empty()) return;
        emit dataChanged(index(ds->RecNo() - 1, 0), index(ds->RecNo() - 1, static_cast<int>(Columns().size()) - 1));
    }

    // The listener id from AddListener, needed to remove the listener later.
    int FListener = 0;
    // Set once the dataset reports Destroyed.
    bool FGone = false;
};

namespace {

// Lets the normal item painting run first, then calls the grid's OnDrawColumnCell over it. The
// painter is saved and restored around the hook, so pen, brush or clip changes made by the hook do
// not reach later cells.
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
    // Exposes the protected initStyleOption so DefaultDrawColumnCell can build the same option the
    // delegate paints with.
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

private:
    TDBGrid* FGrid;
};

}  // namespace

// A null field counts as non-numeric.
bool IsNumericField(const TField* f) { return f && (f->DataType() == TFieldType::Integer || f->DataType() == TFieldType::Float); }

// ---- grid -------------------------------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* parent, const QString& name) : QTableView(parent)
{
    // Any key starts an editor, so typed characters first pass through keyPressEvent, where the
    // decimal key can be exchanged. Title clicks and column resizes are routed through RunHandler.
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

// Rebuilds the model for the new source while keeping the configured columns.
void TDBGrid::SetDataSource(TDataSource* dataSource)
{
    FDataSource = dataSource;
    SetColumns(FColumns);
}

TDataSet* TDBGrid::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

// With no dataset, the view is detached before the model is deleted, so it holds no pointer to a
// freed model. Otherwise the ReadOnly flag carries over from the old model to the new one, and the
// selection mode is set again after setModel.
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
    // Dataset to grid: moves the current cell to the record's row and keeps the column. The check
    // for an unchanged row stops this from bouncing against the reverse connection below.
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
    // The alive flag is shared by both lambdas. Once the dataset reports Destroyed, neither lambda
    // touches it again.
    connect(FModel, &QObject::destroyed, this, [ds, listener, alive] {
        if (*alive) ds->RemoveListener(listener);
    });
    // Grid to dataset, only in Browse state, so moving between rows while a record is being edited
    // leaves the dataset's record where it is. FModel is the context object, so the connection
    // ends with the model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, FModel, [ds, alive](const QModelIndex& current) {
        if (*alive && current.isValid() && ds->Active() && ds->State() == TDataSetState::Browse && ds->RecNo() != current.row() + 1)
            ds->SetRecNo(current.row() + 1);
    });
}

// Counts the configured columns, not the model's columns.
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

// With no current cell, returns column 0 if there are columns and -1 if there are none.
int TDBGrid::SelectedIndex() const
{
    const int c = currentIndex().column();
    return c >= 0 ? c : (ColumnCount() > 0 ? 0 : -1);
}

// With no current row, it uses the dataset's record (RecNo 1-based) or row 0 as the fallback.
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

// Hidden sections are skipped. Widths 100, 50 (hidden) and 80 give 180.
int TDBGrid::VisibleColumnsWidth() const
{
    int sum = 0;
    for (int i = 0; i < horizontalHeader()->count(); ++i)
        if (!isColumnHidden(i)) sum += columnWidth(i);
    return sum;
}

// Paints a cell the way the delegate would, but without a background brush or focus frame. The
// selected look is kept only when `selected` is true.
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

// Finds the open editor: the focus widget if it is inside the viewport, otherwise the window's
// focus widget, then walks up to the viewport's direct child. Does nothing when no editor is open.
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

// Only an Integer or Float column has its key exchanged, using the first character of the locale's
// decimal point.
void TDBGrid::KeyPress(QChar& key)
{
    if (IsNumericField(SelectedField())) key = ExchangeDecimalKey(key, QLocale().decimalPoint().at(0));
}

// An assigned OnTitleClick replaces the built-in sort entirely. Otherwise the IndexFieldNames
// becomes the field, a colon and the direction NextSortDirection gives from the remembered column
// and direction. A click on a column with no field, or with an inactive dataset, does nothing.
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

// Only single-character text is considered. When KeyPress changes the character, a copy of the
// event carrying the new text goes to the table, with the key code unchanged. The copy's
// acceptance is passed back to the original event.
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
