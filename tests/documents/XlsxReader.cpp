/*
 * Reads an .xlsx archive by extracting single members with unzip -p to stdout and parsing each one
 * with QXmlStreamReader. workbook.xml gives the first sheet's name. The optional sharedStrings.xml
 * gives the shared texts in index order. styles.xml turns each cellXfs entry into a bold flag,
 * through its font, and a format code, through its numFmt. sheet1.xml gives the cells, whose s
 * attribute indexes those cellXfs lists. The sheet read is always sheet1.xml, whatever the
 * workbook names.
 */
#include "XlsxReader.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <stdexcept>

namespace {

// Extracts one archive member as bytes. A timeout throws even for optional members. Exit code 11
// is treated as an empty member only when optional is set.
QByteArray Part(const QString& file, const QString& part, bool optional = false)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    if (!p.waitForFinished(30000)) throw std::runtime_error(("unzip failed for " + part).toStdString());
    if (optional && p.exitCode() == 11) return {};   // no such member
    if (p.exitCode() != 0)
        throw std::runtime_error(("unzip failed for " + part).toStdString());
    return p.readAllStandardOutput();
}

}  // namespace

TXlsxSheet ReadXlsx(const QString& file)
{
    TXlsxSheet sheet;
    {
        QXmlStreamReader x(Part(file, QStringLiteral("xl/workbook.xml")));
        // The loop stops at the first sheet element, taking its name.
        while (!x.atEnd() && sheet.Name.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                sheet.Name = x.attributes().value(QStringLiteral("name")).toString();
        }
    }
    QStringList shared;
    {
        const QByteArray xml = Part(file, QStringLiteral("xl/sharedStrings.xml"), true);   // none when every text is inline
        QXmlStreamReader x(xml);
        while (!x.atEnd()) {
            x.readNext();
            // A text's position in this list is the shared-string index that v elements refer to
            // below.
            if (x.isStartElement() && x.name() == QLatin1String("t")) shared << x.readElementText();
        }
    }
    // Bold fonts and number formats, then the cell formats that use them.
    QList<bool> fontBold, xfBold;
    QMap<int, QString> numFmt;
    QStringList xfFormat;
    {
        QXmlStreamReader x(Part(file, QStringLiteral("xl/styles.xml")));
        bool inFonts = false, inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                // The two flags keep font and xf elements outside fonts and cellXfs from counting.
                // For example, xf entries under cellStyleXfs would otherwise shift the indexes
                // that cells use.
                if (x.name() == QLatin1String("fonts")) inFonts = true;
                else if (x.name() == QLatin1String("cellXfs")) inXfs = true;
                else if (inFonts && x.name() == QLatin1String("font")) fontBold << false;
                else if (inFonts && x.name() == QLatin1String("b")) fontBold.last() = true;
                else if (x.name() == QLatin1String("numFmt"))
                    numFmt.insert(x.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                  x.attributes().value(QStringLiteral("formatCode")).toString());
                else if (inXfs && x.name() == QLatin1String("xf")) {
                    // A fontId outside the list counts as not bold. A numFmtId with no numFmt
                    // element, such as 0, gives an empty format.
                    xfBold << fontBold.value(x.attributes().value(QStringLiteral("fontId")).toInt(), false);
                    xfFormat << numFmt.value(x.attributes().value(QStringLiteral("numFmtId")).toInt());
                }
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("fonts")) inFonts = false;
                if (x.name() == QLatin1String("cellXfs")) inXfs = false;
            }
        }
    }
    const QByteArray sheetXml = Part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The raw text runs from "<cols>" up to, but not including, "</cols>". It is kept only when
    // both tags are found in that order.
    const int colsStart = sheetXml.indexOf("<cols>"), colsEnd = sheetXml.indexOf("</cols>");
    if (colsStart >= 0 && colsEnd > colsStart) sheet.ColumnsXml = QString::fromUtf8(sheetXml.mid(colsStart, colsEnd - colsStart));
    QXmlStreamReader x(sheetXml);
    QString ref;
    TXlsxCell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            cell = TXlsxCell();
            cell.Kind = x.attributes().value(QStringLiteral("t")).toString();
            if (cell.Kind.isEmpty()) cell.Kind = QStringLiteral("n");
            if (cell.Kind == QLatin1String("inlineStr")) cell.Kind = QStringLiteral("s");
            // A cell with no s attribute gets style 0, the first cellXfs entry.
            const int style = x.attributes().value(QStringLiteral("s")).toInt();
            cell.Bold = xfBold.value(style, false);
            cell.Format = xfFormat.value(style);
        } else if (x.isStartElement() && x.name() == QLatin1String("t") && cell.Kind == QLatin1String("s")) {
            cell.Value = x.readElementText();   // an inline text
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // A shared-string cell holds an index in v. For example, v "3" gives shared[3], and an
            // index out of range gives an empty text.
            cell.Value = cell.Kind == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            // A number cell with no value is reported with the blank kind "". Each cell is stored
            // when its element closes, keyed by its reference.
            if (cell.Value.isEmpty() && cell.Kind == QLatin1String("n")) cell.Kind.clear();
            sheet.Cells.insert(ref, cell);
        }
    }
    return sheet;
}
