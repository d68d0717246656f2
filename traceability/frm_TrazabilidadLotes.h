#pragma once
// "Trazabilidad de lotes": one search box that takes a batch code or a supplier lot; the
// answer as a tree in both directions (where the batch came from, where the lot went), its
// totals and the same objects as a table. A double click opens the node's order in the order
// editor; "Imp./Exp" opens the print options dialog (preview, print, PDF, spreadsheet, e-mail).

#include "uDataSet.h"
#include "uReportModel.h"
#include "uTrazabilidad.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmTrazabilidadLotes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTrazabilidadLotes(QWidget* AOwner = nullptr);
    ~TfrmTrazabilidadLotes() override;

    static QString Caption() { return QStringLiteral("Trazabilidad de lotes"); }

    // ---- components -----------------------------------------------------------------------
    QWidget* pnlTop;
    QLabel *lblTitle, *lblBuscar, *lblPregunta, *lblTotales;
    QLineEdit* edtBuscar;
    QPushButton *btnBuscar, *btnPrint;
    QTabWidget* pgcResultado;
    QWidget *tsArbol, *tsTabla;
    QTreeWidget* tvTraza;
    QTableView* dbgLineas;
    TMemTable mtLineas;

    // ---- handlers -------------------------------------------------------------------------
    void btnBuscarClick();
    void btnPrintClick();
    void tvTrazaDblClick();

    // ---- operations -----------------------------------------------------------------------
    // Both questions on the text: the batches with that code, the receipts of that lot.
    void Buscar(const QString& ATexto);
    const std::vector<TResultadoTraza>& Resultados() const { return FResultados; }
    // The order a node stands for: its own, or the nearest one above it; 0 for none.
    static qint64 OrdenDelNodo(const QTreeWidgetItem* AItem);
    TReport& Informe() { return FInforme; }

private:
    void CreateComponents();
    void ConnectHandlers();
    void MostrarResultados();

    std::vector<TResultadoTraza> FResultados;   // backward, then forward; only those that found something
    QString FTexto;
    TReport FInforme;
    std::unique_ptr<TTrazabilidad> FTrazabilidad;   // its statements stay prepared between searches
};
