#pragma once
// Reports built the way the production report window builds its printout, and PDFs read back
// as text, page by page.

#include "QStringPrinter.h"
#include "uReportModel.h"

#include <QString>
#include <QStringList>
#include <ostream>

// One A4 page: header with title and subtitle, footer "Página n de m", one stretching master
// band holding the body in a fixed-pitch font.
void BuildPrintout(TReport& report, const QString& title, const QString& body, const QString& subtitle);

// The text of each page of a PDF file, as pdftotext reads it.
QStringList PdfPages(const QString& pdfFile);
// pdffonts' table of the fonts a PDF uses.
QString PdfFonts(const QString& pdfFile);

