#pragma once
// The list screens' main grid: it spreads its columns over its width (typed columns keep a
// nominal width, check-box columns stay wide enough for their titles, text columns share
// the rest), shows dates as day/month/year, paints yes/no columns as check boxes and widens
// its window while the user drags a column wider.
//
// The arithmetic lives in free functions over plain column data so that it runs without a
// window; the grid measures itself, calls them and applies the result.

#include "uDataSet.h"

#include <QString>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

class TDataSetTableModel;

namespace uDBGridHelper {

// What the width rules need to know of one column.
struct TColumnInfo {
    QString TitleCaption;   // the column's own title
    QString ColumnFieldName;  // the field name the column is bound to
    bool HasField = false;  // the dataset has that field
    QString FieldName;      // the field's name (empty when there is no field)
    TFieldType FieldType = TFieldType::Unknown;
};

// Title used to measure a column: its caption, else the field's name, else the column's field name.
QString ColumnTitleText(const TColumnInfo& column);
bool IsCheckBoxColumnInfo(const TColumnInfo& column);
// Larger of 40 and the title (without "&") measured in the title font plus 20; 40 for an empty title.
int CheckBoxMinWidth(const QString& titleText, const std::function<int(const QString&)>& measure);
// Width a typed column never grows past; 0 for a text column.
int NominalWidth(const TColumnInfo& column);

// One column as the fitting sees it.
struct TFitColumn {
    int Width = 0;
    bool IsCheckBox = false;
    int MinWidth = 40;   // only for check-box columns
    int Nominal = 0;     // from NominalWidth, ignored for check-box columns
};

// New widths of the columns for a grid of the given client width; the input widths when
// nothing can be fitted.
std::vector<int> FitColumnWidths(const std::vector<TFitColumn>& columns, int clientWidth, bool indicator);

// Window width after the user dragged a column border: the first column whose width differs
// from before decides; only a wider column widens the window, never past the work area.
// Empty when the window keeps its width.
std::optional<int> WidenedFormWidth(const std::vector<int>& previous, const std::vector<int>& current,
                                    int formWidth, int workAreaWidth);

// The auto-fitting list grid. Bind it to a dataset with BindGrid (uDataSetGrid.h) and call
// AutoFitColumns after the dataset opens.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    // Whether the row indicator (the vertical header) is shown.
    bool ShowIndicator() const;
    void SetShowIndicator(bool show);
    // Width inside the frame, without a visible vertical scroll bar.
    int ClientWidth() const;

    int ColumnCount() const;
    std::vector<int> ColumnWidths() const;
    TColumnInfo ColumnInfo(int column) const;

    bool IsCheckBoxColumn(int column) const;
    int GetCheckBoxColumnMinWidth(int column) const;
    void AutoFitColumns();

    const std::vector<int>& PrevWidths() const { return FPrevWidths; }
    // Paints the cells of the check-box columns.
    QAbstractItemDelegate* CheckBoxDelegate() const { return FCheckBoxDelegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The column-widths-changed notification, after Qt has resized a section.
    virtual void ColWidthsChanged();
    // True while the user holds a column border.
    bool UserIsResizing() const { return FUserResizing; }

private:
    TDataSetTableModel* DataModel() const;
    void WidenCheckBoxColumns();
    void RememberWidths();
    void PrepareColumns();

    std::vector<int> FPrevWidths;
    bool FIsAutoFitting = false;
    bool FUserResizing = false;
    QAbstractItemDelegate* FCheckBoxDelegate = nullptr;
};

}  // namespace uDBGridHelper
