#pragma once
// The flavour shares of a manufacturing order as the editor keeps them in memory, and the
// rules over them that need neither a window nor a server.

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

// One flavour share of an order: its share row, its batch and the article it produces.
struct TArticuloProducirItem {
    int RepartoId = 0;          // ob_elaboraciones_reparto.id; 0 while not stored
    QString Sabor;
    double Porcentaje = 0;
    double Cantidad = 0;
    int LoteInclusionId = 0;    // ge_lotes.id; 0 while the share has no batch
    QString LoteCodigo;         // ge_lotes.codigo_antiguo
    int ArticuloId = 0;         // 0 without an article
    QString ArticuloCodigo;
    QString ArticuloDesc;
    QString EstadoFabricacion = QStringLiteral("PENDIENTE");
    int StockId = 0;            // ge_stock_envasado.id of the share's own stock row; 0 while it has none
    QString Observaciones;      // stored as the batch's remarks
    bool Eliminado = false;     // marked for deletion; goes at the next save
};

// The owning list of an order's shares, in the order they are shown and saved.
using TArticulosProducir = std::vector<std::unique_ptr<TArticuloProducirItem>>;

// Totals of the shares not marked for deletion.
struct TResumenReparto {
    double Porcentaje = 0;
    double Unidades = 0;
};
TResumenReparto ResumenReparto(const TArticulosProducir& AArticulos);
// Whether the shares add up to the whole dough (within a hundredth of a percent).
bool RepartoCompleto(double APorcentaje);
// "Total Reparto: 33,3% | Total Unidades: 12" with the user's decimal separator.
QString TextoResumenReparto(const TResumenReparto& AResumen);
// Green when the shares add up to 100 %, maroon otherwise.
QColor ColorResumenReparto(const TResumenReparto& AResumen);
// The message of the "check 100 %" button.
QString TextoVerificacionReparto(const TResumenReparto& AResumen);

// Texts of the share nodes of the trees.
QString TextoNodoReparto(const QString& ASabor, double APorcentaje, double ACantidad, const QString& ALote);
