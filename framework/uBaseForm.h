#pragma once
// The ancestor of the record editors: a toolbar (add, modify, save, cancel, delete, navigation,
// duplicate, print/export, help, exit), pages with a header panel and a line grid, a side
// toolbar and a footer; change tracking over the input controls, a guarded save and close,
// Enter-key navigation, locale-aware decimals in grid cells, striped grids with check-box
// cells, click-to-sort titles, widening to the grid, per-screen help and the print button.
//
// A descendant adds its controls, puts its save routine on btnGuardar->OnClick (success =
// SetModalResult(mrOk)), keeps its record identity in Q_PROPERTYs ending in "Id", may offer a
// Q_INVOKABLE LoadData(), marks untracked controls with Tag 999, and overrides the virtual
// hooks it needs (AddRecord ... DuplicateRecord, AdjustFormWidthToGrid, FormShow, ...).

#include "uButton.h"
#include "uDataSetGrid.h"
#include "uDataSource.h"   // the grid hands out its QPointer<TDataSource>

#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTableView>
#include <memory>
#include <vector>

class QPainter;
class QTabWidget;
class TDataSet;
class TField;
class TfrmBase;

namespace uBaseForm {

class TEditableDataSetModel;

// A numeric field object (integer or floating point).
bool IsNumericField(const TField* field);

// The editor's line grid: a data grid over a data source, editable, with the platform grid's
// notions of a selected column, a draw-cell event and a title-click event.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    using TDrawColumnCellEvent = std::function<void(TDBGrid& grid, QPainter& painter, const QRect& rect, int column, int row, bool selected)>;
    using TTitleClickEvent = std::function<void(TDBGrid& grid, int column)>;

    TDBGrid(QWidget* parent, const QString& name);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* dataSource);
    TDataSet* DataSet() const;
    void SetColumns(std::vector<TGridColumn> columns);
    int ColumnCount() const;
    QString ColumnFieldName(int column) const;
    const TGridColumn& Column(int column) const { return FColumns.at(column); }
    TField* ColumnField(int column) const;   // nullptr without dataset or field
    int SelectedIndex() const;               // current column, -1 without one
    void SetSelectedIndex(int column);
    TField* SelectedField() const;
    bool ShowsIndicator() const;
    int VisibleColumnsWidth() const;

    TDrawColumnCellEvent OnDrawColumnCell;
    TTitleClickEvent OnTitleClick;
    // The text of a cell drawn as the grid would, over whatever background is there.
    void DefaultDrawColumnCell(QPainter& painter, const QRect& rect, int column, int row, bool selected);
    // Writes a cell editor that is open into the dataset.
    void CommitEdit();

    QString FLastSortColumn;
    QString FLastSortDirection;

    // Notifications of the platform grid.
    virtual void ColWidthsChanged();
    virtual void KeyPress(QChar& key);
    virtual void TitleClick(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<TDataSource> FDataSource;
    TEditableDataSetModel* FModel = nullptr;
    std::vector<TGridColumn> FColumns;
};

}  // namespace uBaseForm

class TfrmBase : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
public:
    explicit TfrmBase(QWidget* AOwner = nullptr);
    ~TfrmBase() override;

    // ---- components (a descendant may delete any of them: every use checks) --------------
    QPointer<QWidget> pnlToolbar;
    QPointer<TButton> btnAnadir, btnModificar, btnGuardar, btnCancelar, btnEliminar, btnPrimero, btnAnterior,
        btnSiguiente, btnUltimo, btnBuscar, btnDuplicar, btnIA, btnImprimir, btnRect, btnAyuda, btnSalir;
    QPointer<QWidget> pnlMain;
    // Holds pnlMain; scrolls it when the window is smaller than its contents.
    QPointer<QScrollArea> sbxMain;
    QPointer<QTabWidget> pgcDetails;
    QPointer<QWidget> tsDatosEnvio, TsListado;
    QPointer<QWidget> pnlHeader;
    QPointer<uBaseForm::TDBGrid> dbgItems;
    QPointer<QWidget> pnlSideToolbar;
    QPointer<TButton> btnNuevoArticulo, btnEliminaArticulo, btnBuscarArticulo, btnExcel;
    QPointer<QWidget> pnlFooter;

    // ---- modal result and closing ---------------------------------------------------------
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    // Closes through CloseQuery; false when the form stays open.
    bool Close();
    virtual bool CloseQuery();

    // ---- virtual operations, in slot order ---------------------------------------------------
    virtual void btnImprimirClick(QObject* Sender);
    virtual bool HasUnsavedChanges();
    virtual bool IsNewRecord();
    virtual void GetHelpText(QString& AText);
    virtual void UpdateButtonStates();
    virtual void CancelChanges();
    virtual void DataControlChange(QWidget* Sender);
    virtual void AddRecord() {}
    virtual void ModifyRecord() {}
    virtual void DeleteRecord() {}
    virtual void GoFirst() {}
    virtual void GoPrior() {}
    virtual void GoNext() {}
    virtual void GoLast() {}
    virtual void DuplicateRecord() {}
    virtual void AdjustFormWidthToGrid(uBaseForm::TDBGrid* AGrid);

    // ---- handlers ------------------------------------------------------------------------------
    virtual void FormCreate();
    virtual void FormShow() {}   // the descendant's show handler, run inside DoShow
    void FormResize() {}
    void btnAyudaClick(QObject* Sender);
    void btnSalirClick(QObject* Sender);
    void btnAnadirClick(QObject* Sender);
    void btnModificarClick(QObject* Sender);
    void btnEliminarClick(QObject* Sender);
    void btnPrimeroClick(QObject* Sender);
    void btnAnteriorClick(QObject* Sender);
    void btnSiguienteClick(QObject* Sender);
    void btnUltimoClick(QObject* Sender);
    void SaveButtonClick(QObject* Sender);
    void CancelButtonClick(QObject* Sender);
    void DuplicateButtonClick(QObject* Sender);
    void EditorControlChange();
    void ItemsGridDrawColumnCell(uBaseForm::TDBGrid& AGrid, QPainter& APainter, const QRect& ARect, int AColumn, int ARow,
                                 bool ASelected);
    void GridTitleClick(uBaseForm::TDBGrid& AGrid, int AColumn);

    // The show sequence; runs each time the window is shown (not when it is restored), and
    // can be run by a headless caller. A descendant may extend it (calling this one first).
    virtual void DoShow();
    // The form's key handler: sees every character typed in the form first. `AKey` may be
    // changed; true when the key was consumed.
    virtual bool KeyPress(QChar& AKey);
    // Snapshot and "saved" bookkeeping, also for descendants after they load a record.
    void SaveInitialControlStates();
    void MarkAsSaved();
    void ClearEditModifiedFlags();
    // After a record was loaded or navigated to: edit flags cleared, snapshot retaken, buttons.
    void AfterNavigate();

    // ---- state, for descendants and tests --------------------------------------------------------
    const TNotifyEvent& ChildSaveClick() const { return FChildSaveClick; }
    bool IsAutoSaving() const { return FIsAutoSaving; }
    bool SavedAnyChanges() const { return FSavedAnyChanges; }
    const QStringList* InitialControlStates() const { return FInitialControlStates.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // After the layout exists: key preview and the base's click handlers.
    virtual void Loaded();

private:
    void CreateComponents();
    void WireControls();
    void WatchDataSources();
    QWidget* ActiveControl() const;
    QTableView* GridContext() const;
    QString SnapshotValue(QWidget* control) const;
    bool IsTracked(QObject* component) const;

    TNotifyEvent FChildSaveClick;
    bool FIsAutoSaving = false;
    std::unique_ptr<QStringList> FInitialControlStates;
    bool FSavedAnyChanges = false;
    int FModalResult = 0;
    bool FClosing = false;
    bool FForwardingKey = false;
    bool FOpened = false;
};
