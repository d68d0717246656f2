#include "uSalidasPlan.h"

#include "frm_InformePlanificacionProduccion.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "frm_PrintOptions.h"
#include "uArchivoSalida.h"
#include "uConsola.h"
#include "uPlanificadorArgs.h"

#include <QScopeGuard>

void ComprobarSalidas(const TPlanificadorArgs& a)
{
    for (const QString& ruta : ArchivosDeSalida(a)) ComprobarRutaSalida(ruta);
}

void GuardarEInformarPlan(TfrmPlanificacionMasasProduccion& frm, const TPlanArgs& a, TConsoleInteraction& ui)
{
    const bool informes = !a.Informe.isEmpty() || !a.Pdf.isEmpty();
    if (!a.Guardar && !informes) return;
    // Nothing is saved or written for a plan the screen has already objected to.
    if (ui.ShowedProblem) return;

    // The report window opens after a save, or from "Ver Informe"; it is never shown: its
    // "Guardar como Texto" and "Imprimir Hoja" are pressed while it is open, and in the print
    // options dialog that opens, the PDF export.
    const auto clear = qScopeGuard([&ui] { ui.OnShowModal = {}; });
    if (informes) ui.OnShowModal = [&a, &ui](QWidget* window) -> int {
        if (auto* informe = qobject_cast<TfrmInformePlanificacionProduccion*>(window)) {
            if (!a.Informe.isEmpty()) {
                ui.SavePath = a.Informe;
                informe->btnGuardarArchivoClick();
            }
            if (!a.Pdf.isEmpty()) informe->btnImprimirClick();
            return mrCancel;
        }
        if (auto* opciones = qobject_cast<TfrmPrintOptions*>(window)) {
            ui.SavePath = a.Pdf;
            opciones->btnPDFClick();
            return opciones->ModalResult();
        }
        return mrCancel;
    };

    // A failed check or save shows its message and opens no report, so no file is written.
    if (a.Guardar) frm.btnGuardarPlanClick();
    else frm.btnVerInformeClick();
}
