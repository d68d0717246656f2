#pragma once
// Reads back the first sheet of an .xlsx file written by the export: cell values with their
// kind, which cells are bold and their number format, the sheet's name.

#include <QMap>
#include <QString>

struct TXlsxCell {
    QString Kind;    // "s" text (shared or inline), "n" number, "" blank
    QString Value;   // the text, or the number as written
    bool Bold = false;
    QString Format;  // the number format's code ("dd/mm/yyyy"), empty for the general one
};

struct TXlsxSheet {
    QString Name;
    QMap<QString, TXlsxCell> Cells;   // by reference, "A1"
    QString ColumnsXml;                // the <cols> element, for widths
};

TXlsxSheet ReadXlsx(const QString& file);
