#pragma once
// The labels laid out on the report engine: an A4 sheet of 3 × 8 adhesive labels of
// 70 × 37 mm, or one 100 × 50 mm label per page for thermal roll printers.

#include "uEtiquetasDatos.h"

#include <optional>

class TReport;

enum class TFormatoEtiqueta { A4, Rollo };

// The names the print options list, in this order: A4 first.
QStringList NombresFormatosEtiqueta();
QString NombreFormatoEtiqueta(TFormatoEtiqueta AFormato);
// From a listed name or the command line's "a4" / "rollo"; nothing for any other text.
std::optional<TFormatoEtiqueta> FormatoEtiquetaDeNombre(const QString& ANombre);

// Replaces the report's content with one label per entry, in order.
void ConstruirInformeEtiquetas(TReport& AReport, const std::vector<TEtiquetaStock>& AEtiquetas,
                               const QString& AEmpresa, TFormatoEtiqueta AFormato);
