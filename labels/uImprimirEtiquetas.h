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

// `ANombre` names the output files. Nothing is printed when there are no rows or the planner
// cancels.
void ImprimirEtiquetas(QWidget* AOwner, const std::vector<TEtiquetaStock>& AFilas, const QString& ANombre);
