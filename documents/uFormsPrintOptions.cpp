#include "uFormsPrintOptions.h"
#include "frm_PrintOptions.h"
#include "uPrintOptionsHook.h"

void InstallFormsPrintOptions()
{
    SetPrintOptionsOpener([](const TPrintOptionsRequest& r) {
        // No report: only the grid's spreadsheet export is offered.
        TfrmPrintOptions::ShowOptions(r.Owner, nullptr, r.Grid, r.ReportName, r.Email, r.Telefono, r.DocCount, nullptr,
                                      nullptr, r.TipoDoc, r.EmpresaId, r.ClienteId, nullptr);
    });
}
