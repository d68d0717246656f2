#pragma once
// What `plan` does after the plan is built: save it and write the production sheet, as text
// and as PDF, through the same buttons and windows a person uses.

struct TPlanArgs;
struct TPlanificadorArgs;
class TConsoleInteraction;
class TfrmPlanificacionMasasProduccion;

// Every file the command line was asked to write (production sheet as text and PDF, CSV,
// spreadsheet) can be written: its folder exists and is writable, and it is not a folder or a
// special file. Checked before anything is read or saved, so that a bad path never leaves a
// saved plan behind a failed run; raises EArchivoSalida naming the path and the reason.
void ComprobarSalidas(const TPlanificadorArgs& a);

void GuardarEInformarPlan(TfrmPlanificacionMasasProduccion& frm, const TPlanArgs& a, TConsoleInteraction& ui);
