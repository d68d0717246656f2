#pragma once
// The manufacturing orders list: every order, newest first, with its state from its two
// times, narrowed by workshop and by a search that also looks into shares, batches and the
// recipe's articles; a preview tree of what the current order produces; new, edit and delete
// through the order editor, and the live production monitor.

#include "frm_BaseList.h"
#include "uControls.h"

#include <QVariantList>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidget;
class TConsultaSegundoPlano;
struct TQueryResult;

class TfrmOrdenesFabricacion : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmOrdenesFabricacion(QWidget* AOwner = nullptr);
    ~TfrmOrdenesFabricacion() override;

    // ---- components -----------------------------------------------------------------------
    QLabel* lblFiltroObrador;
    TComboBox* cbFiltroObrador;
    QPushButton* btnMonitorLive;
    QSplitter* splPreview;
    QWidget* pnlPreviewArticulos;
    QLabel* lblPreviewTitle;
    QTreeWidget* tvListPreview;
    QPushButton* btnEditarArticulosDesdeLista;
    QPushButton* btnEtiquetas;

    // The list narrowed to one order (0: every order), for work on a single order that need
    // not read the whole list.
    int FSoloOrdenId = 0;

    // ---- handlers and operations -------------------------------------------------------------
    void FormShow() override;
    void CargarFiltroObradores();
    void btnRefreshClick() override;
    // After a pause in typing: the search runs on a connection of its own while the window
    // keeps painting; typing again abandons it. Other refreshes wait for their rows.
    void SearchTimerTimer() override;
    // A typed search still running.
    bool BuscandoEnSegundoPlano() const;
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDeleteClick() override;
    void cbFiltroObradorChange();
    void QryMainAfterScroll();
    void MostrarArbolOrden(const QString& AElaboracionId);
    void btnMonitorLiveClick();
    void btnEditarArticulosDesdeListaClick();
    // The labels of the selected orders' packaged stock (the current order when none is selected).
    void btnEtiquetasClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the list shows: workshop (0: every one), searched text, the one order (0: all).
    struct TFiltroLista {
        int Obrador = 0;
        QString Busqueda;
        int Orden = 0;
    };
    TFiltroLista FiltroActual() const;
    static void PrepararLista(TDbQuery& AQuery, const TFiltroLista& AFiltro);
    // The grid and the preview after the list's rows arrived.
    void ListaAbierta();
    void MostrarFilas(const TFiltroLista& AFiltro, TQueryResult AFilas);
    // A typed search's rows, shown unless the list was asked for again since (APeticion).
    void RecibirFilas(quint64 APeticion, const TFiltroLista& AFiltro, std::shared_ptr<TQueryResult> AFilas);
    std::unique_ptr<TConsultaSegundoPlano> FBusqueda;
    quint64 FPeticionLista = 0;   // every opening of the list asked for, typed or not
    // Rows no longer shown, freed a slice at a time between paints.
    void LiberarPocoAPoco(std::vector<QVariantList> AFilas);
    std::vector<QVariantList> FPorLiberar;
    QTimer* FTmrLiberar = nullptr;
    void CreateListComponents();
    void DefinirColumnas();
    // Shows the editor on an order (empty: a new one); refreshes the list when it saved.
    void EditarOrden(const QString& AElaboracionId);
};

// Opens the list the way the planning screen does without a host window: modally, owned by
// `AOwner`, destroyed when closed.
void MostrarOrdenesFabricacion(QWidget* AOwner);
// The one production monitor of the run, created on first use and shown non-modally.
void MostrarMonitorFabricacion();
