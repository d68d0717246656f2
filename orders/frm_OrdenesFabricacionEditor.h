#pragma once
// The manufacturing order editor: one order's header and the flavour shares it produces, kept
// in memory as a tree until Guardar writes header and shares in one transaction; a second tab
// shows what the workshop reported and the raw-material lots weighed for the order.

#include "uArticuloProducir.h"
#include "uBaseForm.h"
#include "uDataSource.h"
#include "uControls.h"
#include "uDataSet.h"

#include <QPointer>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSource;

class TfrmOrdenesFabricacionEditor : public TfrmBase {
    Q_OBJECT
    // The order's identity, read by the base's new-record test.
    Q_PROPERTY(QString FElaboracionId MEMBER FElaboracionId)
public:
    explicit TfrmOrdenesFabricacionEditor(QWidget* AOwner = nullptr);
    ~TfrmOrdenesFabricacionEditor() override;

    // Set by the caller before showing: empty or "(Nueva)" for a new order, else its id.
    QString FElaboracionId;

    // ---- components -----------------------------------------------------------------------
    QWidget* pnlCabecera;
    QLabel *lblId, *lblFecha, *lblObrador, *lblReceta, *lblNumeroMasas, *lblMultiplicador;
    QLineEdit* edtId;
    QDateEdit* dtpFecha;
    TComboBox *cbbObrador, *cbbReceta;
    QLineEdit *edtNumeroMasas, *edtMultiplicador;

    QWidget* tsArticulosProducir;
    QWidget* pnlArticulosToolbar;
    QPushButton *btnAnadirArticulo, *btnEliminarArticulo, *btnVerificar100;
    QPushButton* btnEtiquetas;
    QLabel* lblResumenReparto;
    QWidget* pnlArbol;
    QLabel* lblArbolTitle;
    QTreeWidget* tvArticulos;
    QGroupBox* gbDetalleArticulo;
    QLabel *lblArtSabor, *lblArticuloSel, *lblArtPorcentaje, *lblArtCantidad, *lblArtEstado, *lblArtLote, *lblArtObs;
    QLineEdit *edtArtSabor, *edtArtPorcentaje, *edtArtCantidad, *edtArtLote, *edtArtObs;
    TComboBox *cbbArticuloSel, *cbbArtEstado;
    QPushButton* btnAplicarArticulo;
    QLabel* lblNotaInfo;

    QWidget* pnlDatosReales;
    QLabel *lblDatosReales, *lblHoraInicio, *lblHoraFin, *lblTempObrador, *lblTempMasa, *lblTiempoReal, *lblObservaciones;
    QLineEdit *edtHoraInicio, *edtHoraFin, *edtTempObrador, *edtTempMasa, *edtTiempoReal, *edtObservaciones;
    QCheckBox* chkOkVisual;

    TMemTable mtConsumos;
    TDataSource* dsConsumos;

    // ---- state ------------------------------------------------------------------------------
    TArticulosProducir FArticulos;
    TArticuloProducirItem* FItemActual = nullptr;
    QString FLoteBaseCodigo;
    // The shares differ from what was loaded or last saved.
    bool FArticulosModificados = false;

    // ---- handlers and operations ---------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy();
    void FormShow() override;
    void AddRecord() override;
    void ModifyRecord() override;
    void AdjustFormWidthToGrid(uBaseForm::TDBGrid* AGrid) override;
    // Also the shares changed in memory (applied, added, deleted) and not saved yet.
    bool HasUnsavedChanges() override;

    void CargarObradoresYRecetas();
    void CargarArticulosYEstados();
    void SeleccionarReceta(int ARecetaId);
    void CargarCabecera();
    void CargarConsumos();
    void CargarArticulos();
    void PintarArbol();
    void ActualizarResumenReparto();
    void LimpiarDetalle();

    void tvArticulosChange(QTreeWidgetItem* ANode);
    void btnAplicarArticuloClick();
    void btnAnadirArticuloClick();
    void btnEliminarArticuloClick();
    void btnVerificar100Click();
    // The labels of the saved order's flavour batches.
    void btnEtiquetasClick();
    void btnGuardarClick();
    void btnSalirClick();

    // The item a tree node carries; nullptr for the root.
    static TArticuloProducirItem* ItemDe(const QTreeWidgetItem* ANode);

private:
    void CreateEditorComponents();
    void ConnectEditorHandlers();
    void AjustarVentana();
    void DefinirConsumos();
    void ArticulosModificados();
};

// The editor the production monitor reuses for every double click; nullptr until it exists.
extern TfrmOrdenesFabricacionEditor* frmOrdenesFabricacionEditor;
