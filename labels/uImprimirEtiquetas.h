#pragma once
// Printing labels from a screen: tells the planner which articles lack a shelf life, asks how
// many labels each stock row gets and opens the print options dialog on them (preview,
// printer, PDF; the A4 sheet or the roll chosen there).

#include "uEtiquetasDatos.h"

class QWidget;

// Above this many labels the planner is asked before printing one per unit.
inline constexpr qint64 EtiquetasSinPreguntar = 300;
// No single printout holds more.
inline constexpr qint64 MaxEtiquetasImpresion = 10000;
// Why a printout of `ATotal` labels is refused; empty when it is not.
QString ExcesoEtiquetas(qint64 ATotal);

// `ANombre` names the output files. Nothing is printed when there are no rows or the planner
// cancels.
void ImprimirEtiquetas(QWidget* AOwner, const std::vector<TEtiquetaStock>& AFilas, const QString& ANombre);

// The print options dialog on these labels, one per entry: laid out on the A4 sheet until the
// roll is chosen in its format selector.
void OpcionesImpresionEtiquetas(QWidget* AOwner, const std::vector<TEtiquetaStock>& AEtiquetas, const QString& ANombre);
