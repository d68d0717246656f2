/*
 * Sizes columns and draws check boxes for dataset grids. Pure rule functions pick titles,
 * check-box columns, nominal widths, proportional fits and form widening, and TDBGrid applies them
 * to its header. Each paint prepares columns first: date formats, check-box delegates and minimum
 * widths. AutoFitColumns spreads the client width and records the widths; a header drag, seen
 * through the header-viewport filter, compares against that record to widen the window.
 * FIsAutoFitting lets the resize signals these steps cause return early.
 */
#include "uDBGridHelper.h"
#include "uDataSetGrid.h"
#include "uFormat.h"
#include "uGuards.h"
#include "uTextMatch.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace uDBGridHelper {

namespace {

constexpr int IndicatorWidth = GridIndicatorWidth;
// Pixels left free at the right when columns are fitted.
constexpr int FitMargin = 6;
// The lowest width a check-box column gets.
constexpr int CheckBoxMinimum = 40;
constexpr int CheckBoxTitlePadding = 20;
const QString DateDisplayFormat = QStringLiteral("dd/MM/yyyy");

bool NamesCheckBox(const QString& lowerName)
{
    return ContainsAny(lowerName, {"activo", "active", "compartido", "compartida", "bloquear", "bloqueado", "asegurado",
                                   "comprobado", "consolidado", "anulado", "anulada", "validado"});
}

bool IsDateTimeFamily(TFieldType t) { return t == TFieldType::Date || t == TFieldType::Time || t == TFieldType::DateTime; }

// Flags arrive as booleans, as 0/1 integers or now and then as text.
bool IsChecked(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("s") || s == QLatin1String("si") ||
               s == QStringLiteral("sí");
    }
    default: return v.toLongLong() == 1;
    }
}

// Draws a yes/no cell as a check box in the middle of the cell.
class TCheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // First draws the cell's background and selection with its text removed. Then it draws an
    // enabled indicator of the style's size, centred in the cell, on or off according to the raw
    // value.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (IsChecked(index.data(RawValueRole)) ? QStyle::State_On : QStyle::State_Off);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
        box.rect = QRect(QPoint(0, 0), indicator.size());
        box.rect.moveCenter(option.rect.center());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
};

}  // namespace

// ---- rules --------------------------------------------------------------------------------

QString ColumnTitleText(const TColumnInfo& column)
{
    // Takes the first non-blank of caption, field name and column field name, trimmed. A caption
    // of "  " with the field "Total" gives "Total".
    for (const QString& candidate : {column.TitleCaption, column.FieldName, column.ColumnFieldName}) {
        const QString t = candidate.trimmed();
        if (!t.isEmpty()) return t;
    }
    return {};
}

// A Boolean field is enough. Otherwise the lowercase field name is matched, or the column's field
// name when there is no field, and then the title caption.
bool IsCheckBoxColumnInfo(const TColumnInfo& column)
{
    if (column.HasField && column.FieldType == TFieldType::Boolean) return true;
    const QString name = (column.HasField && !column.FieldName.isEmpty() ? column.FieldName : column.ColumnFieldName).toLower();
    if (NamesCheckBox(name)) return true;
    return !column.TitleCaption.isEmpty() && NamesCheckBox(column.TitleCaption.toLower());
}

// Ampersands are removed before measuring. The result is the title width plus 20, but at least 40:
// a title measuring 15 gives 40, one measuring 60 gives 80.
int CheckBoxMinWidth(const QString& titleText, const std::function<int(const QString&)>& measure)
{
    if (titleText.isEmpty()) return CheckBoxMinimum;
    QString text = titleText;
    text.remove(QLatin1Char('&'));
    return std::max(CheckBoxMinimum, measure(text) + CheckBoxTitlePadding);
}

// The first matching rule wins, so "fecha_total" gives 95 from the date rule. 0 means the column
// has no cap, as does a column without a field.
int NominalWidth(const TColumnInfo& column)
{
    if (!column.HasField) return 0;
    const QString n = column.FieldName.toLower();
    if (IsDateTimeFamily(column.FieldType) || ContainsAny(n, {"fecha", "date"})) return 95;
    if (ContainsAny(n, {"codigo", "code", "cod_"})) return 100;
    if (ContainsAny(n, {"cantidad", "cant", "qty"})) return 75;
    if (ContainsAny(n, {"unidad", "unit"})) return 60;
    if (column.FieldType == TFieldType::Float || ContainsAny(n, {"precio", "pvp", "total", "iva", "base", "subtotal"}))
        return 120;
    return 0;
}

// Check-box columns are raised to their minimum and then stay fixed. When any column has a nominal
// width, a column whose scaled width would pass its nominal is pinned to it, and the rest share
// what remains in proportion. Client 500, no indicator: 494 free. Columns 100 (nominal 95) and 200
// (none) give a ratio of 1.65; 100 would become 165, so it is pinned at 95, and 200 takes the
// remaining 399.
std::vector<int> FitColumnWidths(const std::vector<TFitColumn>& columns, int clientWidth, bool indicator)
{
    std::vector<int> widths;
    std::vector<int> nominal;
    bool hasNominal = false;
    for (const TFitColumn& c : columns) {
        int w = c.Width;
        int nom = 0;
        if (c.IsCheckBox) {
            w = std::max(w, c.MinWidth);
            nom = w;
            hasNominal = true;
        } else {
            nom = c.Nominal;
            hasNominal = hasNominal || nom > 0;
        }
        widths.push_back(w);
        nominal.push_back(nom);
    }

    const int avail = clientWidth - (indicator ? IndicatorWidth : 0) - FitMargin;
    // With no room, the widths are returned with only the check-box minimums applied.
    if (avail <= 0) return widths;

    long long total = 0;
    for (int w : widths) total += w;
    if (total > 0 && hasNominal) {
        const double ratio = static_cast<double>(avail) / static_cast<double>(total);
        long long remaining = avail;
        long long flex = 0;
        std::vector<bool> fixed(widths.size(), false);
        for (size_t i = 0; i < widths.size(); ++i) {
            if (columns[i].IsCheckBox) {
                fixed[i] = true;
                remaining -= widths[i];
            } else if (nominal[i] > 0 && RoundHalfEven(widths[i] * ratio) > nominal[i]) {
                fixed[i] = true;
                widths[i] = nominal[i];
                remaining -= nominal[i];
            } else {
                flex += widths[i];
            }
        }
        // When the fixed columns use up the space, the flexible columns keep their current widths.
        if (flex > 0 && remaining > 0)
            for (size_t i = 0; i < widths.size(); ++i)
                if (!fixed[i]) widths[i] = RoundHalfEven(static_cast<double>(widths[i]) * remaining / flex);
    } else if (total > 0) {
        for (int& w : widths) w = RoundHalfEven(static_cast<double>(w) * avail / total);
    }

    for (size_t i = 0; i < widths.size(); ++i)
        if (columns[i].IsCheckBox) widths[i] = std::max(widths[i], columns[i].MinWidth);
    return widths;
}

// The first column whose width changed decides. If it grew, the form widens by the same amount,
// capped at the work area; a shrink or no room gives nothing. Form 900 and a column 100→140 give
// 940; form 1900 gives 1920; form 1920 gives nothing.
std::optional<int> WidenedFormWidth(const std::vector<int>& previous, const std::vector<int>& current, int formWidth,
                                    int workAreaWidth)
{
    if (previous.size() != current.size()) return std::nullopt;
    for (size_t i = 0; i < current.size(); ++i) {
        if (current[i] == previous[i]) continue;
        const int delta = current[i] - previous[i];
        if (delta <= 0) return std::nullopt;
        const int target = std::min(formWidth + delta, workAreaWidth);
        if (formWidth < target) return target;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- the grid -----------------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    verticalHeader()->setFixedWidth(IndicatorWidth);
    FCheckBoxDelegate = new TCheckBoxDelegate(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { ColWidthsChanged(); });
    horizontalHeader()->viewport()->installEventFilter(this);
}

bool TDBGrid::ShowIndicator() const { return !verticalHeader()->isHidden(); }

void TDBGrid::SetShowIndicator(bool show) { verticalHeader()->setVisible(show); }

// The scroll bar's width counts only while it would be shown.
int TDBGrid::ClientWidth() const
{
    const QScrollBar* bar = verticalScrollBar();
    return contentsRect().width() - (bar && bar->isVisibleTo(this) ? bar->width() : 0);
}

TDataSetTableModel* TDBGrid::DataModel() const { return qobject_cast<TDataSetTableModel*>(model()); }

int TDBGrid::ColumnCount() const { return model() ? model()->columnCount() : 0; }

std::vector<int> TDBGrid::ColumnWidths() const
{
    std::vector<int> widths;
    for (int i = 0; i < ColumnCount(); ++i) widths.push_back(columnWidth(i));
    return widths;
}

// Without the dataset model, or past its columns, only the header text is filled in. With a field,
// HasField, the field's own name and its type are set.
TColumnInfo TDBGrid::ColumnInfo(int column) const
{
    TColumnInfo info;
    const TDataSetTableModel* m = DataModel();
    if (!m || column < 0 || column >= static_cast<int>(m->Columns().size())) {
        if (model() && column >= 0 && column < ColumnCount())
            info.TitleCaption = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        return info;
    }
    const TGridColumn& c = m->Columns()[column];
    info.TitleCaption = c.Title;
    info.ColumnFieldName = c.FieldName;
    if (const TField* f = m->DataSet() ? m->DataSet()->FindField(c.FieldName) : nullptr) {
        info.HasField = true;
        info.FieldName = f->FieldName();
        info.FieldType = f->DataType();
    }
    return info;
}

bool TDBGrid::IsCheckBoxColumn(int column) const
{
    if (column < 0 || column >= ColumnCount()) return false;
    return IsCheckBoxColumnInfo(ColumnInfo(column));
}

int TDBGrid::GetCheckBoxColumnMinWidth(int column) const
{
    if (column < 0 || column >= ColumnCount()) return CheckBoxMinimum;
    const QFontMetrics metrics(horizontalHeader()->font());
    return CheckBoxMinWidth(ColumnTitleText(ColumnInfo(column)),
                            [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

// Only ever widens. The resize signal re-enters through ColWidthsChanged, which stops once no
// column is below its minimum.
void TDBGrid::WidenCheckBoxColumns()
{
    for (int i = 0; i < ColumnCount(); ++i) {
        if (!IsCheckBoxColumn(i)) continue;
        const int minimum = GetCheckBoxColumnMinWidth(i);
        if (columnWidth(i) < minimum) setColumnWidth(i, minimum);
    }
}

void TDBGrid::RememberWidths() { FPrevWidths = ColumnWidths(); }

// The guard turns away re-entry and makes each setColumnWidth resize signal return early in
// ColWidthsChanged.
void TDBGrid::AutoFitColumns()
{
    if (ColumnCount() == 0 || FIsAutoFitting) return;
    const TFlagGuard fitting(FIsAutoFitting);
    std::vector<TFitColumn> columns;
    for (int i = 0; i < ColumnCount(); ++i) {
        TFitColumn c;
        c.Width = columnWidth(i);
        c.IsCheckBox = IsCheckBoxColumn(i);
        c.MinWidth = c.IsCheckBox ? GetCheckBoxColumnMinWidth(i) : CheckBoxMinimum;
        c.Nominal = c.IsCheckBox ? 0 : NominalWidth(ColumnInfo(i));
        columns.push_back(c);
    }
    std::vector<int> widths = FitColumnWidths(columns, ClientWidth(), ShowIndicator());
    // Fitting never cuts a title: in a narrow window the grid scrolls instead.
    for (int i = 0; i < static_cast<int>(widths.size()); ++i)
        widths[i] = std::max(widths[i], TitleWidth(*horizontalHeader(), ColumnTitleText(ColumnInfo(i))));
    for (int i = 0; i < static_cast<int>(widths.size()); ++i)
        if (columnWidth(i) != widths[i]) setColumnWidth(i, widths[i]);
    // Remembered even when nothing could be fitted, so that a later drag compares against
    // the widths on screen.
    RememberWidths();
}

void TDBGrid::ColWidthsChanged()
{
    if (FIsAutoFitting || ColumnCount() == 0) return;
    WidenCheckBoxColumns();
    const std::vector<int> current = ColumnWidths();
    QWidget* form = window();
    // The form widens only during a press on the header viewport, and only when the recorded
    // widths cover the same columns.
    if (FUserResizing && form && form != this && FPrevWidths.size() == current.size()) {
        const QScreen* screen = form->screen();
        // Without a screen, the form's own width is the cap, so it cannot widen.
        const int workArea = screen ? screen->availableGeometry().width() : form->width();
        if (const auto target = WidenedFormWidth(FPrevWidths, current, form->width(), workArea)) {
            // Reuses the fitting guard, so column resizes caused by the form's own resize are
            // ignored.
            const TFlagGuard widening(FIsAutoFitting);
            form->resize(*target, form->height());
        }
    }
    // Recorded after every change, so the next drag is compared with the widths now on screen.
    RememberWidths();
}

// Runs before every paint, so new columns or a new model get their formats and delegates before
// they are drawn.
void TDBGrid::PrepareColumns()
{
    if (TDataSetTableModel* m = DataModel()) {
        for (int i = 0; i < ColumnCount(); ++i)
            if (IsDateTimeFamily(ColumnInfo(i).FieldType) && ColumnInfo(i).HasField) m->SetColumnDisplayFormat(i, DateDisplayFormat);
    }
    // Check-box columns get their painting; a column drawing that the screen gave stays.
    for (int i = 0; i < ColumnCount(); ++i) {
        QAbstractItemDelegate* current = itemDelegateForColumn(i);
        if (IsCheckBoxColumn(i)) {
            if (current != FCheckBoxDelegate) setItemDelegateForColumn(i, FCheckBoxDelegate);
        } else if (current == FCheckBoxDelegate) {
            // A column that is no longer a check-box column goes back to the view's default
            // delegate.
            setItemDelegateForColumn(i, nullptr);
        }
    }
    WidenCheckBoxColumns();
}

void TDBGrid::paintEvent(QPaintEvent* event)
{
    PrepareColumns();
    QTableView::paintEvent(event);
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        // Any press on the header viewport sets the flag, including a title click, not only a
        // border drag.
        if (event->type() == QEvent::MouseButtonPress) FUserResizing = true;
        else if (event->type() == QEvent::MouseButtonRelease) FUserResizing = false;
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace uDBGridHelper
