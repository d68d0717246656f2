#pragma once
// The printed answer a quality manager hands an inspector: the question asked, the date and
// time of the answer, the tree, the totals and the probable links marked as probable.

#include "uReportModel.h"
#include "uTrazabilidad.h"

QString TituloInformeTrazabilidad();
// The body: per question its tree indented by level and its totals, then what "probable"
// means. No window needed.
QString TextoInformeTrazabilidad(const std::vector<TResultadoTraza>& AResultados);
// Clears the report and builds the printout on it (nothing without a report).
void PrepararInformeTrazabilidad(TReport* AReport, const std::vector<TResultadoTraza>& AResultados);
