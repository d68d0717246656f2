#pragma once
// The forms' print/export button opens the print options dialog, which lives in a higher layer
// (documents): that layer installs the opener here. Without one the button does nothing.

#include <QString>
#include <functional>

class QWidget;
class QTableView;

struct TPrintOptionsRequest {
    QWidget* Owner = nullptr;
    QTableView* Grid = nullptr;   // exported to a spreadsheet; there is no report
    QString ReportName;           // the form's caption
    QString Email, Telefono;
    int DocCount = 1;
    QString TipoDoc;
    int EmpresaId = 1;
    int ClienteId = 0;
};

using TPrintOptionsOpener = std::function<void(const TPrintOptionsRequest&)>;

// Installs the opener (or none) and returns the previous one.
TPrintOptionsOpener SetPrintOptionsOpener(TPrintOptionsOpener opener);
// Runs the installed opener; false when there is none.
bool OpenPrintOptions(const TPrintOptionsRequest& request);
