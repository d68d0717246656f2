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
// pdfinfo's description of a PDF (page size, page count...).
QString PdfInfo(const QString& pdfFile);
// What a barcode reader (zbarimg) decodes on one page of a PDF rendered at 300 dpi, as a
// printer prints it, into `png`: one entry per barcode, sorted.
QStringList PdfBarcodes(const QString& pdfFile, int page, const QString& png);

