#pragma once
// The statements of the orders list and the production monitor, the preview tree of one order
// and the colours of an order's state: shared by the list, the monitor and their tests.

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

class TDbConnection;
class QTreeWidget;

// The state of an order, derived from its two times.
QString SqlEstadoOrden();

// The list's statement: the workshop condition, the search clause and one order alone only
// when asked for (parameters :obrador_id, :search and :orden_id). ABusqueda is the text searched
// for (blank: no search); the statement is shaped for it, :search still carries it.
QString SqlListaOrdenes(bool AConObrador, const QString& ABusqueda, bool AConOrden = false);

// Whether a searched text could be part of a number written out (it holds no letter).
bool BusquedaPuedeSerNumero(const QString& ABusqueda);

// The active products of a recipe (:receta_id) with their units per mass.
QString SqlProductosActivosReceta();

// The monitor's statement for one day (:fecha), optionally one workshop (:obrador).
QString SqlMonitor(bool AConObrador);

// One line of a preview tree and the lines under it.
struct TNodoArbol {
    QString Texto;
    std::vector<TNodoArbol> Hijos;
};

// What the preview shows for an order: its shares with batch and article, else its recipe's
// active articles, else a note that there is nothing.
TNodoArbol ArbolOrden(TDbConnection& AConn, const QString& AElaboracionId, const QString& ARecetaNombre,
                      const QString& ANumeroMasas, int ARecetaId);
// The preview of one order as the list shows it, read on its own: only the order's recipe and
// masses, then its shares. None when there is no such order, or it belongs to another workshop
// than `AObrador` (0: any).
std::optional<TNodoArbol> ArbolOrdenSola(TDbConnection& AConn, int AOrden, int AObrador = 0);
// Puts a tree into a tree view (cleared first) and expands it.
void MostrarArbol(QTreeWidget* ATree, const TNodoArbol& ARaiz);

// Background and text colour of a state cell; invalid colours for an unknown state.
struct TColoresEstado {
    QColor Fondo;
    QColor Texto;
};
TColoresEstado ColoresEstadoOrden(const QString& AEstado);

// Paints the state column of a grid in its state's colours.
class TEstadoOrdenDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
