/*
 * Sums the shares that will survive the next save and turns those totals into the summary text,
 * its colour and the check message. Every completeness test goes through RepartoCompleto, so the
 * label colour and the check button always agree. Also formats the text of one share node.
 */
#include "uArticuloProducir.h"
#include "uFormat.h"

#include <cmath>

TResumenReparto ResumenReparto(const TArticulosProducir& AArticulos)
{
    TResumenReparto r;
    for (const auto& item : AArticulos) {
        // Shares marked for deletion stay in the list until the save, so they are skipped here.
        if (item->Eliminado) continue;
        r.Porcentaje += item->Porcentaje;
        r.Unidades += item->Cantidad;
    }
    return r;
}

// Rounding has to pass: three shares of 33.333 sum to 99.999 and count as complete, while three of
// 33.3 sum to 99.9 and do not.
bool RepartoCompleto(double APorcentaje) { return std::fabs(APorcentaje - 100.0) < 0.01; }

QString TextoResumenReparto(const TResumenReparto& AResumen)
{
    return QStringLiteral("Total Reparto: %1% | Total Unidades: %2")
        .arg(FormatFixed(AResumen.Porcentaje, 1), FormatFixed(AResumen.Unidades, 0));
}

QColor ColorResumenReparto(const TResumenReparto& AResumen)
{
    return RepartoCompleto(AResumen.Porcentaje) ? QColor(0, 128, 0) : QColor(128, 0, 0);
}

QString TextoVerificacionReparto(const TResumenReparto& AResumen)
{
    if (RepartoCompleto(AResumen.Porcentaje))
        return QStringLiteral("✔ El reparto es correcto: 100% de masa distribuido (%1 unidades totales).")
            .arg(FormatFixed(AResumen.Unidades, 0));
    return QStringLiteral("⚠️ Atención: El reparto actual suma %1% (debería sumar 100%). Total unidades: %2.")
        .arg(FormatFixed(AResumen.Porcentaje, 1), FormatFixed(AResumen.Unidades, 0));
}

QString TextoNodoReparto(const QString& ASabor, double APorcentaje, double ACantidad, const QString& ALote)
{
    return QStringLiteral("📦 %1 (%2%) ➔ %3 uds [Lote: %4]")
        .arg(ASabor, FormatFixed(APorcentaje, 1), FormatFixed(ACantidad, 0), ALote);
}
