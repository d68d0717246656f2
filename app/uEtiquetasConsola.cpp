/*
 * Prints the labels of one manufacturing order's packaged stock to a PDF with no person at the
 * screen. It loads the label rows and refuses an empty or oversized job. It then answers the label
 * print options dialog through the console's modal hook and fails unless the PDF export there ends
 * with OK.
 */
#include "uEtiquetasConsola.h"

#include "frm_PrintOptions.h"
#include "uConsola.h"
#include "uControls.h"
#include "uEtiquetasInforme.h"
#include "uExceptions.h"
#include "uImprimirEtiquetas.h"
#include "uOrdenesArgs.h"

#include <QScopeGuard>

int RunEtiquetas(const TOrdenesArgs& a, TConsoleInteraction& ui)
{
    const std::vector<TEtiquetaStock> filas = CargarEtiquetasOrdenes({a.Id});
    if (filas.empty())
        throw Exception(QStringLiteral("La orden %1 no tiene stock envasado que etiquetar.").arg(a.Id));
    // The labels are printed all the same, without a date: the job's log says which.
    const QStringList sinVida = ArticulosSinVidaUtil(filas);
    if (!sinVida.isEmpty())
        Err(QStringLiteral("Artículos sin vida útil (etiquetas sin fecha): ") + sinVida.join(QStringLiteral(", ")));
    const qint64 total = NumeroEtiquetas(filas, 0);
    // Counted before any dialog opens, so an oversized job fails with ExcesoEtiquetas' own message
    // and writes nothing.
    if (const QString exceso = ExcesoEtiquetas(total); !exceso.isEmpty()) throw Exception(exceso);

    // As a planner does it: the print options dialog, the format chosen there, then "PDF".
    const TFormatoEtiqueta formato = FormatoEtiquetaDeNombre(a.Formato).value_or(TFormatoEtiqueta::A4);
    bool escrito = false;
    ui.OnShowModal = [&](QWidget* window) -> int {
        auto* opciones = qobject_cast<TfrmPrintOptions*>(window);
        if (!opciones) return mrCancel;
        opciones->cbbFormato->setCurrentIndex(opciones->cbbFormato->findText(NombreFormatoEtiqueta(formato)));
        // Called explicitly after the index is set, so the dialog's format handling runs for the
        // chosen format.
        opciones->cbbFormatoChange();
        ui.SavePath = a.Pdf;
        opciones->btnPDFClick();
        escrito = opciones->ModalResult() == mrOk;
        return opciones->ModalResult();
    };
    // Clears the hook on every exit, exceptions included, so no later modal window reaches this
    // lambda or its references to locals.
    const auto clear = qScopeGuard([&ui] { ui.OnShowModal = {}; });
    OpcionesImpresionEtiquetas(nullptr, EtiquetasAImprimir(filas, 0), QStringLiteral("Etiquetas_Orden_%1").arg(a.Id));
    // escrito stays false when the dialog never reached the hook or its export did not end with
    // OK.
    if (!escrito) throw Exception(QStringLiteral("No se escribió el PDF de etiquetas %1").arg(a.Pdf));
    Out(QStringLiteral("%1 etiquetas en %2").arg(total).arg(a.Pdf));
    return 0;
}
