#pragma once
// Writes one sheet of a table into an Open XML workbook (.xlsx): a bold title row, typed
// cells below it and columns fitted to their content. The rows are streamed: each is asked
// for when it is written and the library keeps no more than that row in memory, so a list
// is never held twice.

#include "uExceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class EXlsxError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EXlsxError"); }
};

// The cells of a sheet. Value(row, column) gives each cell once, row after row:
// integers and doubles become numbers, QDate a date cell (dd/mm/yyyy), QTime a time cell
// (hh:mm), QDateTime both (dd/mm/yyyy hh:mm); null or an invalid date leaves the cell empty;
// anything else is text.
struct TXlsxSheetSource {
    QString SheetName;
    QStringList Titles;
    int RowCount = 0;
    std::function<QVariant(int row, int column)> Value;
};

// A sheet name the format accepts: the first 30 characters, without []:*?/\ or control
// characters, never empty.
QString ValidSheetName(const QString& AName);

// Raises EXlsxError, with the library's reason, when the workbook cannot be written.
void WriteXlsxSheet(const QString& AFileName, const TXlsxSheetSource& ASource);

// The same, written whole or not at all: under a temporary name beside the file, renamed over
// it only when complete (the previous file stays on any failure). Errors name the file, never
// the temporary one; raises EXlsxError or EArchivoSalida.
void GuardarHojaXlsx(const QString& AFileName, const TXlsxSheetSource& ASource);
