#pragma once
// The ancestor of the list screens: the screen's main query shown in a grid, a toolbar (new,
// edit, delete, print/export, help), a search box whose typing re-runs the descendant's
// refresh 500 ms after the last key, and three optional client-side filters over the fetched
// rows that a descendant switches on by naming a field: an alphabet bar, a status drop-down
// and a date group.
//
// A descendant sets FAlphaFilterField, FStatusFilterField with FStatusValues and
// FDateFilterField in its FormShow and then calls TfrmBaseList::FormShow(); it overrides
// btnRefreshClick to build and open FQryMain (reading edtSearch), and btnNewClick,
// btnEditClick, btnDeleteClick. Opening FQryMain applies the filters and fits the grid.

#include "uButton.h"
#include "uDBGridHelper.h"
#include "uDataSetGrid.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class QTimer;
class TDataSource;
class TDbQuery;

class TfrmBaseList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseList(QWidget* AOwner = nullptr);
    ~TfrmBaseList() override;

    // ---- components -------------------------------------------------------------------------
    QWidget* pnlMain;
    QWidget* pnlActions;
    TButton *btnNuevo, *btnEditar, *btnBorrar, *btnPrint, *btnHelp;
    QWidget* pnlSearch;
    QLabel* lblSearch;
    QLineEdit* edtSearch;
    TButton* btnSearch;
    QLabel* lblRecordCount;
    QWidget* pnlLeftFilter;
    QGroupBox* grpStatuses;
    QGroupBox* grpDates;
    QRadioButton *rbDateAll, *rbDateToday, *rbDateWeek, *rbDateMonth, *rbDateCustom;
    QLabel* lblDateStart;
    QDateEdit* dtpStart;
    QLabel* lblDateEnd;
    QDateEdit* dtpEnd;
    QWidget* pnlGrid;
    QWidget* pnlAlphaFilter;
    uDBGridHelper::TDBGrid* dbGridMain;   // the auto-fitting list grid
    TDataSource* dsMain;

    // ---- fields a descendant sets before the base's FormShow runs ------------------------------
    QString FLastSortColumn;
    QString FLastSortDirection;
    QString FSelectedLetter;
    QString FAlphaFilterField;
    QString FStatusFilterField;
    QString FDateFilterField;
    QStringList FStatusValues;
    QTimer* FTmrSearch = nullptr;
    int FSearchDelay = 500;
    std::unique_ptr<TDbQuery> FQryMain;
    // Columns of dbGridMain; empty: one column per field of FQryMain.
    std::vector<TGridColumn> FGridColumns;

    // ---- virtual operations, in slot order --------------------------------------------------------
    virtual void btnRefreshClick() {}
    virtual void btnNewClick() {}
    virtual void btnEditClick() {}
    virtual void btnDeleteClick() {}
    virtual void btnPrintClick();
    virtual void RunSearch();
    virtual void ApplyFilters();

    // The values of AIdFieldName of the selected rows (several selected), else of the current row.
    QStringList GetSelectedOrCurrentIds(const QString& AIdFieldName) const;

    // ---- handlers ----------------------------------------------------------------------------------
    virtual void FormShow();
    void btnSearchClick();
    bool edtSearchKeyDown(int AKey);   // true when the key was consumed
    void edtSearchChange();
    void dbGridMainDblClick();
    void dbGridMainTitleClick(int AColumn);
    void DateFilterClick();
    void StatusFilterClick();
    void dtpChange();
    void AlphaFilterClick(QObject* Sender);
    void btnHelpClick();
    virtual void SearchTimerTimer();
    void QryMainAfterOpen();
    bool IsBooleanFilterField(const QString& AField) const;
    // Draws over a cell of dbGridMain after its own drawing: stripes and check boxes.
    void ListGridDrawColumnCell(QPainter& APainter, const QRect& ARect, int AColumn, int ARow, bool ASelected);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int LeftFilterWidth = 180;
    void CreateComponents();
    void FitFilterPanel();
    void BuildAlphaFilter();
    void BuildStatusFilter();
    void ShowQueryInGrid();

    QButtonGroup* FAlphaGroup = nullptr;
    bool FOpened = false;
};
