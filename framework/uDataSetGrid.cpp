/*
 * Adapts a TDataSet to Qt's model/view classes. TDataSetTableModel holds no row data: it reads
 * each cell from the dataset by field name when asked, formats it as text, and resets itself on
 * every dataset change except a scroll or a state-only change. BindGrid replaces a view's earlier
 * model and sets the view up as a read-only grid that selects one whole row, with a fixed-width
 * indicator header. It then sizes the columns and wires the current row both ways: the dataset's
 * record moves the view's row, and the user's row moves the dataset. A shared flag, cleared when
 * the dataset reports it is destroyed, stops those callbacks from touching the dataset afterwards.
 */
#include "uDataSetGrid.h"
#include "uDataSet.h"
#include "uFormat.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <memory>

// Each column gets the largest of three widths: its defined width, TitleWidth of its title, and
// each listed value's text width plus the cell margin. Data rows are never measured.
void SetColumnWidths(QTableView* view, const std::vector<TGridColumn>& columns)
{
    // A cell's text has the item view's margin on each side, as the header's title has its own.
    const int cellMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
    // Example: if the style reports a focus-frame margin of 2, cellMargin is 2*(2+1)+4 = 10, so a
    // state word 50 pixels wide makes its column at least 60.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        int width = std::max(columns[i].Width, TitleWidth(*view->horizontalHeader(), columns[i].Title));
        for (const QString& value : columns[i].Values)
            width = std::max(width, view->fontMetrics().horizontalAdvance(value) + cellMargin);
        // Column i of the view gets columns[i], so the vector must be in the model's column order,
        // as BindGrid passes it.
        view->setColumnWidth(i, width);
    }
}

namespace {

// Null values show as empty text. A non-empty date pattern applies only to date and date-time
// values; other types ignore it. Example: the double 1234.5 in a locale whose decimal point is a
// comma becomes "1234,5". Up to 15 significant digits are kept, so very large or small values may
// come out in exponent form.
QString FormatCell(const QVariant& v, const QString& dateFormat)
{
    if (v.isNull()) return {};
    if (!dateFormat.isEmpty() && (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime))
        return v.toDateTime().toString(dateFormat);
    switch (v.typeId()) {
    case QMetaType::Double: {
        QString text = QString::number(v.toDouble(), 'g', 15);
        const QString point = QLocale().decimalPoint();
        if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
        return text;
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return FormatHora(v.toTime());
    case QMetaType::QDateTime: return FormatFechaHora(v.toDateTime());
    // Bools show as the words True and False; RawValueRole gives the stored value for painting
    // them.
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// Integer and Float are the types that take fixed decimals and, by default, right alignment.
bool IsNumberField(TFieldType t) { return t == TFieldType::Integer || t == TFieldType::Float; }

}  // namespace

// Title advance plus the header margin on both sides plus 4 pixels. For example, a 50-pixel title
// with a margin of 3 needs 60.
int TitleWidth(const QHeaderView& header, const QString& title)
{
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return header.fontMetrics().horizontalAdvance(title) + 2 * margin + 4;
}

namespace {

}  // namespace

// The dataset must be non-null here; the listener id is kept so the destructor can unregister it.
// On Destroyed the model resets with a null dataset, so rowCount becomes 0 and every lookup is
// empty. Scrolled and StateChanged only move the indicator; any other change resets the whole
// model first.
TDataSetTableModel::TDataSetTableModel(TDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), FDataSet(dataSet)
{
    FListener = FDataSet->AddListener([this](TDataChange change) {
        if (change == TDataChange::Destroyed) {
            beginResetModel();
            FDataSet = nullptr;
            endResetModel();
            return;
        }
        if (change != TDataChange::Scrolled && change != TDataChange::StateChanged) DataSetChanged();
        CurrentRowMoved();
    });
}

// After a Destroyed notice FDataSet is already null, so nothing is unregistered from a dataset
// that is gone.
TDataSetTableModel::~TDataSetTableModel()
{
    if (FDataSet) FDataSet->RemoveListener(FListener);
}

// Begin and end run back to back: with no cached rows, a reset just makes every view ask again.
void TDataSetTableModel::DataSetChanged()
{
    beginResetModel();
    endResetModel();
}

void TDataSetTableModel::CurrentRowMoved()
{
    // RecNo is 1-based, so the mark goes on row RecNo-1, or on no row (-1) when the dataset is
    // missing, closed or empty.
    const int row = FDataSet && FDataSet->Active() && !FDataSet->IsEmpty() ? FDataSet->RecNo() - 1 : -1;
    if (row == FIndicatorRow) return;
    const int old = FIndicatorRow;
    FIndicatorRow = row;
    // Only the two rows whose mark changes are repainted.
    for (int r : {old, row})
        if (r >= 0 && r < rowCount()) emit headerDataChanged(Qt::Vertical, r, r);
}

// Display formats are keyed by column index, so they are dropped along with the columns they
// belonged to.
void TDataSetTableModel::SetColumns(std::vector<TGridColumn> columns)
{
    beginResetModel();
    FColumns = std::move(columns);
    FDisplayFormats.clear();
    endResetModel();
}

void TDataSetTableModel::SetColumnDisplayFormat(int column, const QString& format)
{
    // An out-of-range column or an unchanged format does nothing. Setting an empty format on a
    // column that has none is also a no-op, since value() returns an empty string for an absent
    // key.
    if (column < 0 || column >= static_cast<int>(FColumns.size()) || FDisplayFormats.value(column) == format) return;
    FDisplayFormats.insert(column, format);
    // Only this column's display text is refreshed, and only when there are rows.
    if (rowCount() > 0) emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: child indexes have no rows, and a missing or closed dataset shows none.
    return parent.isValid() || !FDataSet || !FDataSet->Active() ? 0 : FDataSet->RecordCount();
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

// The field is looked up by name on each call, so a column whose field the dataset lacks shows
// empty. Fixed decimals apply only to non-null Integer and Float values; everything else goes
// through FormatCell with the column's date pattern.
QString TDataSetTableModel::DisplayText(int row, int column) const
{
    const TGridColumn& c = FColumns.at(column);
    const TField* f = FDataSet ? FDataSet->FindField(c.FieldName) : nullptr;
    if (!f) return {};
    const QVariant v = FDataSet->ValueAt(row, f->Index());
    if (c.Decimals >= 0 && !v.isNull() && IsNumberField(f->DataType())) return FormatFixed(v.toDouble(), c.Decimals);
    return FormatCell(v, FDisplayFormats.value(column));
}

// Same lookup as DisplayText but without FormatFixed, so the tool tip keeps the full value where a
// column with Decimals set shows it fixed.
QString TDataSetTableModel::FullText(int row, int column) const
{
    const TField* f = FDataSet ? FDataSet->FindField(FColumns.at(column).FieldName) : nullptr;
    return f ? FormatCell(FDataSet->ValueAt(row, f->Index()), FDisplayFormats.value(column)) : QString();
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= static_cast<int>(FColumns.size())) return {};
    const TGridColumn& c = FColumns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::ToolTipRole: {
        // The whole value, for cells that round it or are too narrow for it.
        const QString text = FullText(index.row(), index.column());
        // Empty text returns an invalid variant, so the cell shows no tool tip.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    // The stored value, unformatted; a missing field gives an invalid variant.
    case RawValueRole: {
        const TField* f = FDataSet ? FDataSet->FindField(c.FieldName) : nullptr;
        return f ? FDataSet->ValueAt(index.row(), f->Index()) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        TColumnAlignment a = c.Alignment;
        // Default alignment follows the field type: numbers go right; other types, and columns
        // without a field, go left.
        if (a == TColumnAlignment::Default) {
            const TField* f = FDataSet ? FDataSet->FindField(c.FieldName) : nullptr;
            a = f && IsNumberField(f->DataType()) ? TColumnAlignment::Right : TColumnAlignment::Left;
        }
        const Qt::Alignment h = a == TColumnAlignment::Right ? Qt::AlignRight : a == TColumnAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::FontRole:
    case Qt::ForegroundRole: {
        // The styler is called once for each of the two roles, so it runs twice for each painted
        // cell.
        if (!FStyler) return {};
        const TCellStyle style = FStyler(index.row(), c.FieldName);
        if (role == Qt::ForegroundRole) return style.Color.isValid() ? QVariant(style.Color) : QVariant();
        if (!style.Bold) return {};
        // A default QFont with only bold set is what this role returns.
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only display text is given. Header alignment comes from the view, and BindGrid centres the
    // vertical header.
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section == FIndicatorRow ? IndicatorMark() : QString();
    return section < static_cast<int>(FColumns.size()) ? FColumns[section].Title : QString();
}

// The view is detached before the delete so it never holds a dead model. The delete runs the
// model's destructor, which unregisters its listener, and emits destroyed, which removes
// BindGrid's follow listener. Models of other types are left alone.
void UnbindGrid(QTableView* view)
{
    if (auto* old = qobject_cast<TDataSetTableModel*>(view->model())) {
        view->setModel(nullptr);
        delete old;
    }
}

TDataSetTableModel* BindGrid(QTableView* view, TDataSet* dataSet, std::vector<TGridColumn> columns)
{
    UnbindGrid(view);
    auto* model = new TDataSetTableModel(dataSet, view);
    // Columns are set before setModel, so the view sees them as soon as it is attached.
    model->SetColumns(std::move(columns));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    // Row height is the font's line height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // Whole-row selection would draw every title in bold, wider than its column.
    view->horizontalHeader()->setHighlightSections(false);
    // The indicator column (the row header, shown unless the grid hides it): narrow, marking
    // the current row.
    view->verticalHeader()->setHighlightSections(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view->verticalHeader()->setFixedWidth(GridIndicatorWidth);
    // Called after setModel, because the header only has sections for the model's columns once the
    // model is attached.
    SetColumnWidths(view, model->Columns());

    // The dataset's current row shows as the selected row...
    const auto follow = [view, dataSet] {
        // There is nothing to follow while the dataset is closed or empty, or before the view has
        // a selection model.
        if (!dataSet->Active() || dataSet->IsEmpty() || !view->selectionModel()) return;
        const QModelIndex current = view->model()->index(dataSet->RecNo() - 1, 0);
        // Only a differing row is set. Together with the RecNo check in the handler below, this
        // stops the two directions from feeding each other.
        if (view->selectionModel()->currentIndex().row() != current.row())
            view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Shared by three callbacks. The dataset listener clears it on Destroyed; after that, neither
    // the unregister when the model is destroyed nor the selection handler touches the dataset.
    auto alive = std::make_shared<bool>(true);
    const int listener = dataSet->AddListener([follow, alive](TDataChange change) {
        if (change == TDataChange::Destroyed) *alive = false;
        else follow();
    });
    // The follow listener lives as long as the model, which goes with UnbindGrid or with the view,
    // its parent.
    QObject::connect(model, &QObject::destroyed, [dataSet, listener, alive] {
        if (*alive) dataSet->RemoveListener(listener);
    });
    // ...and a row the user picks becomes the dataset's current row.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [dataSet, alive](const QModelIndex& current) {
                         // The dataset moves only in Browse state; in any other state the user's
                         // click moves the selection but not the record. The model is the context
                         // object, so this connection ends when the model is destroyed.
                         if (*alive && current.isValid() && dataSet->Active() && dataSet->State() == TDataSetState::Browse &&
                             dataSet->RecNo() != current.row() + 1)
                             dataSet->SetRecNo(current.row() + 1);
                     });
    return model;
}
