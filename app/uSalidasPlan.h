#pragma once
// What `plan` does after the plan is built: save it and write the production sheet, as text
// and as PDF, through the same buttons and windows a person uses.

struct TPlanificadorArgs;
class TConsoleInteraction;
class TfrmPlanificacionMasasProduccion;

void GuardarEInformarPlan(TfrmPlanificacionMasasProduccion& frm, const TPlanificadorArgs& a, TConsoleInteraction& ui);
