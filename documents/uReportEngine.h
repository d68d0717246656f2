#pragma once
// Lays a report out into pages and draws them with Qt: to a PDF file, to a printer chosen in
// the system's print dialog, or to a preview window. The dialogs open through the
// user-interaction service, so headless runs and tests see a request instead of a window.

#include "uExceptions.h"
#include "uReportModel.h"

class QPagedPaintDevice;

class EReportError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EReportError"); }
};

// Replaces the report's prepared pages with a fresh layout. Header and footer repeat on every
// page; a master band that does not fit continues on the next page at a line boundary.
void PrepareReport(TReport& AReport);

// Draws the prepared pages on a paged device (a PDF writer or a printer), one device page each.
void RenderPreparedPages(const TReport& AReport, QPagedPaintDevice& ADevice);

// Prepares the report again and writes it as one PDF file with its fonts embedded.
// Writes the whole file or keeps the previous one (uArchivoSalida.h); raises EReportError
// naming the file and the reason when it cannot.
void ExportReportToPdf(TReport& AReport, const QString& AFileName);

// Prints the prepared pages (preparing first when there are none) on the printer the user
// picks in the print dialog. False when the user cancels.
bool PrintReport(TReport& AReport);

// Shows the report in a preview window; `APrepare` lays it out again first (it also does when
// there are no prepared pages).
void ShowReportPreview(TReport& AReport, bool APrepare);

// "[Page#]" and "[TotalPages#]" replaced; every other bracket stays as it is.
QString ExpandPageMacros(const QString& AText, int APage, int ATotalPages);
