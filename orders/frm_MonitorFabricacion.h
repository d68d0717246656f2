#pragma once
// The production monitor: one day's manufacturing orders on the workshop floor, waiting,
// being kneaded or finished, with counters per state, refreshed every 10 seconds while its
// box is ticked. A double click opens the order in the order editor. The orders list keeps
// one instance for the whole run (frmMonitorFabricacion).

#include "uControls.h"
#include "uDbQuery.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

class TfrmMonitorFabricacion : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMonitorFabricacion(QWidget* AOwner = nullptr);
    ~TfrmMonitorFabricacion() override;

    // ---- components -----------------------------------------------------------------------
    QWidget* pnlTop;
    QLabel* lblTitle;
    QWidget* pnlFiltros;
    QLabel *lblFecha, *lblObrador;
    QDateEdit* dtpFecha;
    TComboBox* cbbObrador;
    QPushButton* btnRefrescar;
    QCheckBox* chkAutoRefresh;
    QWidget* pnlKPIs;
    QLabel *lblKpiTotalNum, *lblKpiPendNum, *lblKpiAmasandoNum, *lblKpiFinNum;
    QLabel *lblKpiTotalTitle, *lblKpiPendTitle, *lblKpiAmasandoTitle, *lblKpiFinTitle;
    QTableView* dbgMonitor;
    QTimer* tmrAutoRefresh;
    std::unique_ptr<TDbQuery> qryMonitor;

    // ---- handlers -------------------------------------------------------------------------
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void btnRefrescarClick();
    void dtpFechaChange();
    void cbbObradorChange();
    void tmrAutoRefreshTimer();
    void chkAutoRefreshClick();
    void dbgMonitorDblClick();

    // ---- operations -----------------------------------------------------------------------
    void CargarObradoresMonitor();
    void RefrescarMonitor();
    // Sets the day from code, silently as the platform does.
    void SetFecha(const QDate& ADate);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateComponents();
    void ConnectHandlers();
    void ActualizarContadores();
};

// The monitor of the run, created on first use by the orders list; nullptr until then and
// again once it is destroyed.
extern TfrmMonitorFabricacion* frmMonitorFabricacion;
