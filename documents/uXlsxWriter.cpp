#include "uXlsxWriter.h"

#include <QFile>
#include <algorithm>
#include <xlsxwriter.h>

namespace {

// Cell text as the format allows it: no control characters other than tab and line breaks,
// at most the 32767 characters a cell holds.
QByteArray CellText(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return clean.left(32767).toUtf8();
}

bool IsInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Width in characters of the widest line of a text.
int TextWidth(const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, static_cast<int>(line.size()));
    return widest;
}

}  // namespace

QString ValidSheetName(const QString& AName)
{
    QString name = AName.left(30);
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    // A sheet name may not start or end with an apostrophe.
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("Hoja1") : name;
}

void WriteXlsxTable(const QString& AFileName, const TXlsxTable& ATable)
{
    const QByteArray path = QFile::encodeName(AFileName);
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook) throw EXlsxError(QStringLiteral("No se pudo crear el libro \"%1\".").arg(AFileName));
    const QByteArray sheetName = ValidSheetName(ATable.SheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);

    std::vector<int> widths(ATable.Titles.size(), 0);
    for (int c = 0; c < ATable.Titles.size(); ++c) {
        worksheet_write_string(sheet, 0, c, CellText(ATable.Titles[c]).constData(), bold);
        widths[c] = TextWidth(ATable.Titles[c]);
    }
    lxw_row_t row = 1;
    for (const QVariantList& values : ATable.Rows) {
        for (int c = 0; c < values.size() && c < static_cast<int>(widths.size()); ++c) {
            const QVariant& v = values[c];
            QString shown;
            if (v.isNull() || !v.isValid()) {
                worksheet_write_string(sheet, row, c, "", nullptr);
            } else if (IsInteger(v)) {
                worksheet_write_number(sheet, row, c, static_cast<double>(v.toLongLong()), nullptr);
                shown = QString::number(v.toLongLong());
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                worksheet_write_number(sheet, row, c, v.toDouble(), nullptr);
                shown = QString::number(v.toDouble(), 'f', 2);
            } else {
                shown = v.toString();
                worksheet_write_string(sheet, row, c, CellText(shown).constData(), nullptr);
            }
            widths[c] = std::max(widths[c], TextWidth(shown));
        }
        ++row;
    }
    // Fitted to the widest entry, within what a person can still read on screen.
    for (size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, c, c, std::clamp(widths[c] + 2, 8, 80), nullptr);

    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw EXlsxError(QStringLiteral("No se pudo guardar el libro \"%1\": %2")
                             .arg(AFileName, QString::fromUtf8(lxw_strerror(error))));
}
