#pragma once
// Writes one sheet of a table into an Open XML workbook (.xlsx): a bold title row, typed
// cells below it (integers and decimals as numbers, the rest as text, null as empty) and
// columns fitted to their content.

#include "uExceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class EXlsxError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EXlsxError"); }
};

struct TXlsxTable {
    QString SheetName;
    QStringList Titles;
    std::vector<QVariantList> Rows;   // qint64/int: integer, double: number, null: empty, else text
};

// A sheet name the format accepts: the first 30 characters, without []:*?/\ or control
// characters, never empty.
QString ValidSheetName(const QString& AName);

// Raises EXlsxError, with the library's reason, when the workbook cannot be written.
void WriteXlsxTable(const QString& AFileName, const TXlsxTable& ATable);
