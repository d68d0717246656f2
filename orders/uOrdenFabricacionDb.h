#pragma once
// What the manufacturing-order screens write and read beyond a plain listing: the save of an
// order's header and flavour shares in one transaction, the loading of its shares (seeded
// from the recipe when it has none) and the deletion of an order with its shares.

#include "uArticuloProducir.h"
#include "uExceptions.h"

#include <QDate>
#include <QString>

class TDbConnection;
class TdmgMain;

// The header fields the editor writes.
struct TCabeceraOrden {
    QDate Fecha;
    int ObradorId = 0;
    int RecetaId = 0;
    int NumeroMasas = 1;
    double Multiplicador = 1;
    QString Observaciones;
};

// Whether an editor's order id names a new order ("" or "(Nueva)").
bool EsOrdenNueva(const QString& AElaboracionId);

// Writes the header and every share in one transaction on the data module's connection: new
// order or update, then per share its delete, update or insert with batch and PENDIENTE stock.
// New ids go back into `AElaboracionId` and the items, so a second save updates. When the save
// fails, everything is rolled back, every id handed out during the attempt is put back to what
// it held before, and the error is raised again.
void GuardarOrdenFabricacion(TdmgMain& ADataModule, QString& AElaboracionId, const TCabeceraOrden& ACabecera,
                             TArticulosProducir& AArticulos);

// The shares of a stored order, or, when it has none, one new share per active product of its
// recipe (100 / n % each, ANumeroMasas x units per mass). `ALoteBase` receives the code of the
// order's own batch.
TArticulosProducir CargarArticulosOrden(TDbConnection& AConn, const QString& AElaboracionId, int ANumeroMasas,
                                        QString& ALoteBase);

// The refusal to delete an order the floor has finished.
class EOrdenFinalizada : public Exception {
public:
    EOrdenFinalizada();
    QString ClassName() const override { return QStringLiteral("EOrdenFinalizada"); }
};

// Deletes an order with its share rows and the PENDIENTE stock those shares booked, in one
// transaction; the batches, and stock that other orders' shares account for, stay. Raises
// EOrdenFinalizada when the order, read again inside the transaction, has been finished.
void EliminarOrdenFabricacion(TdmgMain& ADataModule, const QString& AElaboracionId);
