#pragma once
// The production-planning screen: plans a recipe in masses with flavour shares (manual tab)
// or computes what pending orders need (automatic tab). Every handler runs with the window
// never shown: the console program and the tests call them directly.

#include "uControls.h"
#include "uDataSetGrid.h"
#include "uDataSet.h"
#include "uDbQuery.h"
#include "uPlanModel.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TfrmPlanificacionMasasProduccion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPlanificacionMasasProduccion(QWidget* AOwner = nullptr);
    ~TfrmPlanificacionMasasProduccion() override;

    // Entry for the host application: opens the screen modally on the automatic tab.
    static void MostrarPlan(QWidget* AOwner, int AEmpresaId, int AFechaEntregaVal, int AEstadoIndex, bool AFiltrarFecha,
                            const QDate& AFechaDesde, const QDate& AFechaHasta, const QString& ASearch);

    // ---- components -----------------------------------------------------------------------
    QWidget* pnlTop;
    QLabel *lblTitle, *lblSubtitle;
    QWidget *pnlKpis, *pnlKpiRecetas, *pnlKpiMasas, *pnlKpiUnidades;
    QLabel *lblKpiRecetasVal, *lblKpiRecetasLbl, *lblKpiMasasVal, *lblKpiMasasLbl, *lblKpiUnidadesVal, *lblKpiUnidadesLbl;

    QWidget* pnlOptions;
    QLabel* lblFechaLote;
    QDateEdit* dtpFechaLote;
    QLabel* lblAlmacen;
    TComboBox* cbbAlmacen;
    QLabel* lblObrador;
    TComboBox* cbbObrador;
    QCheckBox* chkSoloConDeficit;
    QPushButton* btnRecalcular;

    QWidget* pnlBody;
    QTabWidget* pcModo;
    QWidget* tsPlanManual;
    QSplitter* splManual;
    QWidget* pnlPlanLeft;
    QWidget* pnlSelReceta;
    QLabel* lblRecetaPlan;
    TComboBox* cbbRecetaPlan;
    QLabel* lblCantidadMasas;
    QLineEdit* edtCantidadMasas;
    QPushButton* btnAplicarMasas;
    QWidget* pnlMasaMadreParams;
    QLabel *lblMasaMadreTitle, *lblSubrecetasInfo, *lblMasaMadreManana, *lblMasaMadreExtra;
    QLineEdit *edtMasasBaseManana, *edtMasaMadreExtraKg;
    QWidget* pnlRepartoSabores;
    QLabel *lblRepartoTitle, *lblMasaActual;
    TComboBox* cbbMasaSelector;
    QWidget* pnlTemplateButtons;
    QPushButton *btnTpl100, *btnTpl5050, *btnTpl7525, *btnTpl4x25;
    QWidget* pnlSlots;
    QLabel *lblSlot1, *lblSlot2, *lblSlot3, *lblSlot4;
    TComboBox *cbbSlotPorc1, *cbbSlotPorc2, *cbbSlotPorc3, *cbbSlotPorc4;
    TComboBox *cbbSlotReceta1, *cbbSlotReceta2, *cbbSlotReceta3, *cbbSlotReceta4;
    QLineEdit *edtSlotLote1, *edtSlotLote2, *edtSlotLote3, *edtSlotLote4;
    QLabel* lblSumaPorc;
    QPushButton* btnGuardarMasaReparto;
    QWidget* pnlPlanRight;
    QWidget* pnlTreeHeader;
    QLabel* lblTreeTitle;
    QPushButton* btnModificarLote;
    QTreeWidget* tvProduccion;
    QMenu* pmTreeProduccion;
    QAction* miModificarLote;
    QWidget* pnlTreeFooter;
    QLabel *lblKpiTreeMasas, *lblKpiTreeMM, *lblKpiTreeUds;

    QWidget* tsCalculoPedidos;
    QWidget *pnlRecetas, *pnlRecetasHeader;
    QLabel* lblRecetasTitle;
    QTableView* dbgRecetas;
    QSplitter* splRecetas;
    QWidget *pnlArticulos, *pnlArticulosHeader;
    QLabel* lblArticulosTitle;
    QTableView* dbgArticulos;

    // The work area above the footer scrolls on screens smaller than the window's size.
    QScrollArea* sbxTrabajo;
    QWidget* pnlFooter;
    QPushButton *btnGuardarPlan, *btnVerInforme, *btnVerOrdenesFabricacion, *btnGenerarLoteReceta,
        *btnGenerarTodosLotes, *btnExportar, *btnCerrar;
    QPushButton* btnEtiquetas;

    TMemTable mtRecetas;
    TMemTable mtArticulos;
    std::unique_ptr<TDbQuery> qAlmacenes, qObradores, qCargaPlan, qExec;

    // ---- handlers -------------------------------------------------------------------------
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void pcModoChange();
    void dtpFechaLoteChange();
    void cbbAlmacenChange();
    void cbbObradorChange();
    void btnCerrarClick();
    void btnVerOrdenesFabricacionClick();
    // The labels of the plan's flavour batches, once saved.
    void btnEtiquetasClick();
    // Opens the manufacturing orders list for the screen; the program that carries the orders
    // screens installs it (the planning library does not depend on them).
    static inline std::function<void(QWidget* AOwner)> AbrirOrdenesFabricacion;

    void cbbRecetaPlanChange();
    void btnAplicarMasasClick();
    void edtMasasBaseMananaChange();
    void edtMasaMadreExtraKgChange();
    void cbbMasaSelectorChange();
    void btnModificarLoteClick();
    void tvProduccionDblClick();
    bool tvProduccionKeyDown(int key);   // true when the key was consumed

    void btnTpl100Click();
    void btnTpl5050Click();
    void btnTpl7525Click();
    void btnTpl4x25Click();
    void cbbSlotPorcChange(int slot);
    void cbbSlotRecetaChange(int slot);
    void edtSlotLoteChange(int slot);
    void btnGuardarMasaRepartoClick();

    void btnGuardarPlanClick();
    void btnVerInformeClick();

    // automatic mode
    void chkSoloConDeficitClick();
    void btnRecalcularClick();
    void mtRecetasAfterScroll();
    TCellStyle dbgRecetasDrawColumnCell(int row, const QString& fieldName) const;
    TCellStyle dbgArticulosDrawColumnCell(int row, const QString& fieldName) const;
    void btnGenerarLoteRecetaClick();
    void btnGenerarTodosLotesClick();
    void btnExportarClick();

    // ---- operations -----------------------------------------------------------------------
    void CargarAlmacenes();
    void CargarObradores();
    void CargarRecetas();
    int GetAlmacenIdSeleccionado() const;
    int GetObradorIdSeleccionado() const;
    void RefrescarArbol();
    QString FormatearCodigoLote(const QString& APrefijo, int ANumeroMasa, const QDate& AFecha, const QString& ALoteBase) const;
    double ObtenerMasaMadrePorMasa(int ARecetaId);
    void ModificarLoteSeleccionado();
    QString GenerarTextoInformeProduccion();
    void CargarMasaEnSlots(TMasaBaseItem* AMasa);
    void GuardarSlotsEnMasa(TMasaBaseItem* AMasa);
    void ActualizarSumaPorcentajes();
    int BuscarIndiceProducto(const TComboBox* AList, int AArticuloId, const QString& AArticuloDesc) const;
    // The product an entry of a flavour list carries; nullptr for no entry (index -1).
    static const TProductoFinalItem* ProductoEn(const TComboBox* AList, int AIndex);

    void PrepararTablasDeficit();
    void ConfigurarColumnasDeficit();
    void CalcularDeficitPedidos();
    static double AjustarCuartoMasa(double x);
    static QString TextoMasas(double x);
    void ActualizarKpisDeficit();
    // Creates the batches and PENDIENTE stock of one recipe in one transaction.
    bool GenerarLotesReceta(int ARecetaId, const QString& ARecetaNombre, int& ACreados, double AMasas);

    // ---- state, for the host and the tests ---------------------------------------------------
    const TPlanFabricacion& Plan() const { return *FPlan; }
    TPlanFabricacion& Plan() { return *FPlan; }
    const std::vector<std::unique_ptr<TProductoFinalItem>>& ProductosFinales() const { return FProductosFinales; }
    bool UpdatingControls() const { return FUpdatingControls; }
    int EmpresaId() const { return FEmpresaId; }
    TComboBox* SlotPorc(int slot) const;     // 1..4
    TComboBox* SlotReceta(int slot) const;
    QLineEdit* SlotLote(int slot) const;
    // Sets a date, tab or edit text from code the way the platform does it.
    void SetFechaLote(const QDate& date);    // silent, like any date set from code
    void SetActivePage(QWidget* page);       // silent
    // Edits of many masses in a row (a template over every mass) redraw the tree once, when
    // the last suspension ends, instead of once per mass.
    void SuspenderArbol();
    void ReanudarArbol();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void ConnectHandlers();
    void AplicarPlantilla(const QStringList& porcentajes, int slotsConSabor);
    TMasaBaseItem* MasaSeleccionada() const;
    std::unique_ptr<TSaborRepartoItem> NuevoSabor(const TProductoFinalItem& producto, double porcentaje) const;
    void MostrarExtraMasaMadre();
    void SetModoControles(bool automatico);
    void ComprobarCalculoVigente(int ARecetaId, int AAlmacenId);
    bool MasasDentroDeLimite();   // warns and refuses a count of masses above the bound
    void AdaptarPanelesReceta();
    int UsuarioActual() const;
    bool HayAlgoQueGuardar();        // warns when the plan would write nothing
    bool PuedeCerrarse();            // asks before a plan that was changed and not saved goes
    void ActualizarCodigosDelDia(const QDate& AAntes);
    int LotesDeLaRecetaEn(const QDate& AFecha);   // active batches of the plan's recipe on a day
    bool RepartoCompleto();          // warns and shows the first mass not shared to 100 %
    QString ObservacionMasaMadre();
    void GuardarPlan();              // the statements of one save, inside its transaction
    // The object a tree node stands for, when the plan still holds it; nullptr otherwise.
    void* ObjetoDeNodo(const QTreeWidgetItem* node) const;
    void AjustarAnchoArbol();

    std::unique_ptr<TPlanFabricacion> FPlan;
    std::vector<std::unique_ptr<TProductoFinalItem>> FProductosFinales;
    bool FUpdatingControls = false;
    int FArbolSuspendido = 0;
    bool FArbolPendiente = false;
    // What the deficit calculation saw: the highest packaged-stock row then, and the batches
    // this screen created since. PENDIENTE stock booked by anybody else after that makes the
    // calculation stale.
    qint64 FMarcaStockCalculo = 0;
    std::set<qint64> FLotesPropios;
    bool FAbierta = false;   // FormShow has run for the current opening of the window
    // The plan holds work of the planner's (changed since it was proposed or last saved).
    bool FPlanSinGuardar = false;
    int FEmpresaId = 0;
    int FFechaEntregaVal = 0;
    int FEstadoIndex = 0;
    bool FFiltrarFecha = false;
    QDate FFechaDesde;
    QDate FFechaHasta;
    QString FSearch;
};
