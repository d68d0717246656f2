#pragma once
// Shows a dataset in a QTableView: one table model over the dataset's visible rows, columns
// defined in code, the grid's current row following the dataset's and the user's choice of
// row moving the dataset. A cell-style hook colours cells the way a grid's draw handler would.
// The row header is the grid's indicator column: it marks the dataset's current row.

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QTableView;
class TDataSet;

enum class TColumnAlignment { Default, Left, Center, Right };

struct TGridColumn {
    QString FieldName;
    QString Title;
    int Width = 64;
    TColumnAlignment Alignment = TColumnAlignment::Default;
    int Decimals = -1;   // fixed decimals for a number; -1 shows the value as it is
    QStringList Values = {};  // texts the column shows whole (a state's words), whatever the font
};

// Width of a grid's indicator column.
inline constexpr int GridIndicatorWidth = 15;

class QHeaderView;
// The width a column needs to show its title whole in the header's font.
int TitleWidth(const QHeaderView& header, const QString& title);
class QTableView;
// Sets each column to its defined width, or wider where its title needs it in the installed
// font (the widths were chosen for other fonts).
void SetColumnWidths(QTableView* view, const std::vector<TGridColumn>& columns);

// Item role that gives a cell's value as stored (for painting check boxes and the like).
inline constexpr int RawValueRole = Qt::UserRole + 1;

// How one cell is drawn; an invalid colour keeps the grid's.
struct TCellStyle {
    bool Bold = false;
    QColor Color;
};

class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using TCellStyler = std::function<TCellStyle(int row, const QString& fieldName)>;

    TDataSetTableModel(TDataSet* dataSet, QObject* parent);
    ~TDataSetTableModel() override;

    TDataSet* DataSet() const { return FDataSet; }   // nullptr once the dataset is gone
    void SetColumns(std::vector<TGridColumn> columns);
    const std::vector<TGridColumn>& Columns() const { return FColumns; }
    // Qt pattern for the column's date and date-time values ("dd/MM/yyyy"); empty keeps the default.
    void SetColumnDisplayFormat(int column, const QString& format);
    void SetCellStyler(TCellStyler styler) { FStyler = std::move(styler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a cell shows, and the whole value (its tool tip) when the column rounds it.
    QString DisplayText(int row, int column) const;
    QString FullText(int row, int column) const;
    // What the indicator column shows on a row.
    static QString IndicatorMark() { return QStringLiteral("\u25B6"); }

private:
    void DataSetChanged();
    void CurrentRowMoved();
    TDataSet* FDataSet;
    int FListener = 0;
    std::vector<TGridColumn> FColumns;
    QHash<int, QString> FDisplayFormats;
    TCellStyler FStyler;
    int FIndicatorRow = -1;
};

// Binds a view to a dataset with the given columns: whole-row selection, read only, the
// column widths, titles in the header's own font, the indicator column, and the current row
// kept in step both ways. Returns the model (owned by
// the view).
TDataSetTableModel* BindGrid(QTableView* view, TDataSet* dataSet, std::vector<TGridColumn> columns);
// Detaches the view from its dataset; a screen calls it before its datasets go.
void UnbindGrid(QTableView* view);
