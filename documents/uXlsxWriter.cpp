#include "uXlsxWriter.h"
#include "uArchivoSalida.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

// A control character the format does not allow in a cell (tab and line breaks are allowed).
bool Forbidden(QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'); }

// Cell text as the format allows it: forbidden control characters as blanks, at most the
// 32767 characters a cell holds. Most texts are copied only once, into UTF-8.
QByteArray CellText(const QString& text)
{
    const QString cut = text.size() > 32767 ? text.left(32767) : text;
    if (std::none_of(cut.begin(), cut.end(), Forbidden)) return cut.toUtf8();
    QString clean = cut;
    for (QChar& c : clean)
        if (Forbidden(c)) c = QLatin1Char(' ');
    return clean.toUtf8();
}

// Width in characters of the widest line of a text.
int TextWidth(const QString& text)
{
    int widest = 0, line = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) line = 0;
        else widest = std::max(widest, ++line);
    }
    return widest;
}

// Characters of a number as a column shows it: its integer digits, a sign and the decimals.
// Counted, not printed: the export measures every cell.
int NumberWidth(double value, int decimals)
{
    int width = value < 0 ? 1 : 0;
    double whole = std::fabs(value);
    if (whole >= 1e15) return width + 16 + (decimals > 0 ? decimals + 1 : 0);
    qint64 n = static_cast<qint64>(whole);
    do {
        ++width;
        n /= 10;
    } while (n > 0);
    return width + (decimals > 0 ? decimals + 1 : 0);
}

void Check(lxw_error error, const QString& file)
{
    if (error != LXW_NO_ERROR)
        throw EXlsxError(QStringLiteral("No se pudo guardar el libro \"%1\": %2")
                             .arg(file, QString::fromUtf8(lxw_strerror(error))));
}

struct TWorkbookFree {
    void operator()(lxw_workbook* w) const { lxw_workbook_free(w); }
};

// The shown width of dates and times, as their formats write them.
constexpr int DateWidth = 10, TimeWidth = 5, DateTimeWidth = 16;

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

void WriteXlsxSheet(const QString& AFileName, const TXlsxSheetSource& ASource)
{
    const QByteArray path = QFile::encodeName(AFileName);
    // The library's row files go beside the target, where the workbook has to fit anyway, and
    // not to a /tmp that may live in memory.
    QByteArray folder = QFile::encodeName(QFileInfo(AFileName).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = QFileInfo(AFileName).absoluteDir().exists() ? folder.data() : nullptr;
    std::unique_ptr<lxw_workbook, TWorkbookFree> workbook(workbook_new_opt(path.constData(), &options));
    if (!workbook) throw EXlsxError(QStringLiteral("No se pudo crear el libro \"%1\".").arg(AFileName));
    const QByteArray sheetName = ValidSheetName(ASource.SheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.constData());
    if (!sheet) throw EXlsxError(QStringLiteral("No se pudo crear la hoja del libro \"%1\".").arg(AFileName));
    lxw_format* bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(workbook.get());
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* time = workbook_add_format(workbook.get());
    format_set_num_format(time, "hh:mm");
    lxw_format* dateTime = workbook_add_format(workbook.get());
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");

    const int columns = static_cast<int>(ASource.Titles.size());
    std::vector<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        Check(worksheet_write_string(sheet, 0, c, CellText(ASource.Titles[c]).constData(), bold), AFileName);
        widths[c] = TextWidth(ASource.Titles[c]);
    }
    for (int r = 0; r < ASource.RowCount; ++r) {
        const lxw_row_t row = static_cast<lxw_row_t>(r) + 1;
        for (int c = 0; c < columns; ++c) {
            const QVariant v = ASource.Value(r, c);
            if (v.isNull()) continue;   // an empty cell
            int shown = 0;
            lxw_error error = LXW_NO_ERROR;
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::UShort: {
                const double n = static_cast<double>(v.toLongLong());
                error = worksheet_write_number(sheet, row, c, n, nullptr);
                shown = NumberWidth(n, 0);
                break;
            }
            case QMetaType::Double: case QMetaType::Float: {
                const double n = v.toDouble();
                error = worksheet_write_number(sheet, row, c, n, nullptr);
                shown = NumberWidth(n, 2);
                break;
            }
            case QMetaType::QDate: case QMetaType::QDateTime: {
                const bool withTime = v.typeId() == QMetaType::QDateTime;
                // A plain date never becomes a QDateTime: that would look up the time zone per cell.
                const QDate d = withTime ? v.toDateTime().date() : v.toDate();
                const QTime t = withTime ? v.toDateTime().time() : QTime(0, 0);
                if (!d.isValid() || !t.isValid()) continue;
                if (d.year() < 1900) {   // before the sheets' first day: as it reads
                    const QString text = withTime ? QDateTime(d, t).toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                                  : d.toString(QStringLiteral("dd/MM/yyyy"));
                    error = worksheet_write_string(sheet, row, c, text.toUtf8().constData(), nullptr);
                    shown = static_cast<int>(text.size());
                    break;
                }
                lxw_datetime when{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                error = worksheet_write_datetime(sheet, row, c, &when, withTime ? dateTime : date);
                shown = withTime ? DateTimeWidth : DateWidth;
                break;
            }
            case QMetaType::QTime: {
                const QTime t = v.toTime();
                if (!t.isValid()) continue;
                lxw_datetime when{0, 0, 0, t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                error = worksheet_write_datetime(sheet, row, c, &when, time);
                shown = TimeWidth;
                break;
            }
            default: {
                const QString text = v.toString();
                error = worksheet_write_string(sheet, row, c, CellText(text).constData(), nullptr);
                shown = TextWidth(text);
                break;
            }
            }
            Check(error, AFileName);
            widths[c] = std::max(widths[c], shown);
        }
    }
    // Fitted to the widest entry, within what a person can still read on screen.
    for (int c = 0; c < columns; ++c)
        Check(worksheet_set_column(sheet, c, c, std::clamp(widths[c] + 2, 8, 80), nullptr), AFileName);

    Check(workbook_close(workbook.release()), AFileName);
}

void GuardarHojaXlsx(const QString& AFileName, const TXlsxSheetSource& ASource)
{
    TArchivoSalida salida(AFileName);
    try {
        WriteXlsxSheet(salida.RutaTemporal(), ASource);
    } catch (const EXlsxError& e) {
        QString motivo = e.Message();
        motivo.replace(salida.RutaTemporal(), AFileName);   // the person chose the file, not the temporary one
        throw EXlsxError(motivo);
    }
    salida.Confirmar();
}
