/*
 * Drives label printing from a list of stock rows. ImprimirEtiquetas warns about articles without
 * a shelf life, asks how many labels each row gets and refuses printouts above
 * MaxEtiquetasImpresion. It then passes the expanded labels to OpcionesImpresionEtiquetas, which
 * builds the report on the A4 layout and lets the print options dialog rebuild it when another
 * format is chosen. Every question and message goes through UI().
 */
#include "uImprimirEtiquetas.h"

#include "frm_PrintOptions.h"
#include "uEtiquetasInforme.h"
#include "uFormat.h"
#include "uReportModel.h"
#include "uUserInteraction.h"

namespace {

// Labels per stock row as the planner answers (0: one per unit); nothing when cancelled.
std::optional<int> PreguntarEtiquetasPorFila(const std::vector<TEtiquetaStock>& AFilas)
{
    // The default is 0, so accepting it unchanged gives one label per unit.
    QString valor = QStringLiteral("0");
    if (!UI().InputQuery(QStringLiteral("Imprimir etiquetas"),
                         QStringLiteral("Etiquetas por fila de stock (0 = una por unidad):"), valor))
        return std::nullopt;
    // Unparsable text maps to -1 and is refused along with negative numbers.
    const int porFila = ParseIntOr(valor, -1);
    if (porFila < 0) {
        UI().ShowError(QStringLiteral("El número de etiquetas por fila de stock no es válido: %1").arg(valor.trimmed()));
        return std::nullopt;
    }
    const qint64 total = NumeroEtiquetas(AFilas, porFila);
    // Only the per-unit choice asks for confirmation; a fixed count never asks, but it is still
    // capped below.
    if (porFila == 0 && total > EtiquetasSinPreguntar) {
        const int respuesta = UI().Message(
            TMessageKind::Confirmation, {},
            QStringLiteral("Una etiqueta por unidad son %1 etiquetas.\r\n\r\n• Sí: imprimirlas todas.\r\n• No: imprimir "
                           "una etiqueta por fila de stock (%2).")
                .arg(total)
                .arg(AFilas.size()),
            TButtons::YesNoCancel);
        if (respuesta == mrCancel) return std::nullopt;
        // Answering No falls back to one label per stock row.
        if (respuesta == mrNo) return 1;
    }
    return porFila;
}

}  // namespace

QString ExcesoEtiquetas(qint64 ATotal)
{
    if (ATotal <= MaxEtiquetasImpresion) return {};
    return QStringLiteral("Son %1 etiquetas; una impresión admite como mucho %2.").arg(ATotal).arg(MaxEtiquetasImpresion);
}

void ImprimirEtiquetas(QWidget* AOwner, const std::vector<TEtiquetaStock>& AFilas, const QString& ANombre)
{
    if (AFilas.empty()) {
        UI().ShowInformation(QStringLiteral("No hay stock envasado que etiquetar."));
        return;
    }
    const QString aviso = AvisoSinVidaUtil(AFilas);
    if (!aviso.isEmpty()) UI().ShowWarning(aviso);
    const std::optional<int> porFila = PreguntarEtiquetasPorFila(AFilas);
    if (!porFila) return;
    // The cap applies to the final choice, including the No fallback.
    if (const QString exceso = ExcesoEtiquetas(NumeroEtiquetas(AFilas, *porFila)); !exceso.isEmpty()) {
        UI().ShowError(exceso);
        return;
    }

    OpcionesImpresionEtiquetas(AOwner, EtiquetasAImprimir(AFilas, *porFila), ANombre);
}

void OpcionesImpresionEtiquetas(QWidget* AOwner, const std::vector<TEtiquetaStock>& AEtiquetas, const QString& ANombre)
{
    const QString empresa = NombreEmpresaEtiquetas();
    TReport informe;
    informe.ReportOptions.Name = ANombre;
    ConstruirInformeEtiquetas(informe, AEtiquetas, empresa, TFormatoEtiqueta::A4);
    // Rebuilds the same report object in place; a name FormatoEtiquetaDeNombre does not know
    // leaves the report unchanged.
    const auto cambiarFormato = [&](const QString& formato) {
        if (const auto f = FormatoEtiquetaDeNombre(formato)) ConstruirInformeEtiquetas(informe, AEtiquetas, empresa, *f);
    };
    TfrmPrintOptions::ShowOptions(AOwner, &informe, nullptr, ANombre, QString(), QString(), 1, nullptr, nullptr,
                                  QStringLiteral("ETIQUETA_PRODUCTO"), 1, 0, cambiarFormato, NombresFormatosEtiqueta());
}
