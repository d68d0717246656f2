#pragma once
// The desktop program's main window: menus, tool bar and a tabbed work area that hosts the
// screens, the company chosen in the status bar, and the window state kept between runs.

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class TComboBox;
class TdmgMain;
class TfrmOrdenesFabricacion;
class TfrmPlanificacionMasasProduccion;
class TfrmTrazabilidadLotes;

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(TdmgMain& ADataModule, QWidget* AOwner = nullptr);
    ~TfrmPrincipal() override;

    // ---- components -----------------------------------------------------------------------
    QWidget* pnlCentral;
    QTabWidget* pgcPrincipal;
    QLabel* lblBienvenida;
    QMenu *mnuArchivo, *mnuProduccion, *mnuAyuda;
    QMenu* mnuPerfilesEnvio;   // one entry per sending profile, read when the menu opens
    QToolBar* tbPrincipal;
    QAction *miPlanificacion, *miCalculoPedidos, *miConfigConexion, *miCerrarPestana, *miSalir, *miAcercaDe;
    QAction* miNuevoPerfilEnvio;
    QAction *miOrdenesFabricacion, *miMonitorFabricacion;
    QAction* miTrazabilidadLotes;
    QLabel *lblConexion, *lblEmpresa;
    TComboBox* cbbEmpresa;
    // Checks an idle connection now and then, so the status bar tells the truth and a lost
    // connection is made again before the user needs it.
    QTimer* tmrConexion;
    static constexpr int IntervaloComprobacionConexion = 15000;

    // ---- handlers -------------------------------------------------------------------------
    TfrmPlanificacionMasasProduccion* miPlanificacionClick();   // the planning screen's tab
    void miCalculoPedidosClick();
    TfrmOrdenesFabricacion* miOrdenesFabricacionClick();   // the orders list's tab
    void miMonitorFabricacionClick();   // the one production monitor, non-modal
    TfrmTrazabilidadLotes* miTrazabilidadLotesClick();   // the traceability screen's tab
    void miConfigConexionClick();
    void miCerrarPestanaClick();
    void miAcercaDeClick();
    // The sending configuration editor on a profile; 0 for a new one.
    void miPerfilEnvioClick(int AConfigEnvioId);
    void cbbEmpresaChange();
    void tmrConexionTimer();

    // ---- operations -----------------------------------------------------------------------
    // After connecting: the user from the settings (1 when unset) and the active companies.
    void EstablecerContexto();
    void CargarEmpresas();
    void CargarPerfilesEnvio();
    // Status bar text and which entries are available, from the connection's state.
    void ActualizarEstado();
    // Busy cursor and a status message while the program waits for the server.
    void EsperandoServidor(bool AEsperando);
    // While a statement waits for the server: the windows keep painting; keys, clicks and
    // window closes wait until it has answered.
    void SeguirEsperando();

    static QString CaptionPlanificacion();
    static QString CaptionOrdenesFabricacion();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void CreateComponents();
    void ConnectHandlers();
    void RestaurarVentana();
    void GuardarVentana() const;
    void SeleccionarEmpresa(int AIndex);
    void MostrarBienvenida();   // the empty work area shows a welcome instead of no tabs

    // New connection values in use at once, on the same connection object the screens use.
    void AplicarConfiguracion();

    TdmgMain& FDataModule;
    int FEsperas = 0;
};
