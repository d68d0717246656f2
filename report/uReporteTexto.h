#pragma once
// The printout of a plain-text sheet: one A4 page with the title and subtitle in the header,
// "Página n de m" in the footer and the text in a fixed-pitch font, continued on as many
// pages as it needs.

#include "uReportModel.h"

// Clears the report and builds that page; nothing happens without a report. The texts are
// printed as they stand: brackets in them are no expressions.
void PrepararReporteImpresion(TReport* AReport, const QString& ATitulo, const QString& ACuerpo, const QString& ASubtitulo);
