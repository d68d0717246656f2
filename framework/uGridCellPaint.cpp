/*
 * Holds the helpers that grid delegates use to stripe rows and to draw check-box and memo cells.
 * PaintDataSetCell links them together. It fills the stripe, uses IsCheckBoxField with one of the
 * two word lists to decide whether the column is a flag, and reads the cell value by row and field
 * index. It then draws either a styled box in CheckBoxRect or one line of memo text. Each word
 * list is a function-local static, built on the first call and returned by reference.
 */
#include "uGridCellPaint.h"
#include "uDataSet.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

const QStringList& EditorCheckBoxWords()
{
    static const QStringList words{QStringLiteral("activo"),    QStringLiteral("active"),      QStringLiteral("compartido"),
                                   QStringLiteral("compartida"), QStringLiteral("bloquear"),    QStringLiteral("bloqueado"),
                                   QStringLiteral("asegurado"), QStringLiteral("comprobado"),  QStringLiteral("consolidado"),
                                   QStringLiteral("validado"),  QStringLiteral("puede_"),      QStringLiteral("permiso")};
    return words;
}

// The editor's words plus anulado/anulada, facturado/facturada and pagado/pagada, so columns with
// those names show boxes in lists but not in the editor.
const QStringList& ListCheckBoxWords()
{
    static const QStringList words{
        QStringLiteral("activo"),     QStringLiteral("active"),    QStringLiteral("compartido"), QStringLiteral("compartida"),
        QStringLiteral("bloquear"),   QStringLiteral("bloqueado"), QStringLiteral("asegurado"),  QStringLiteral("comprobado"),
        QStringLiteral("consolidado"), QStringLiteral("anulado"),  QStringLiteral("anulada"),    QStringLiteral("facturado"),
        QStringLiteral("facturada"),  QStringLiteral("pagado"),    QStringLiteral("pagada"),     QStringLiteral("validado"),
        QStringLiteral("puede_"),     QStringLiteral("permiso")};
    return words;
}

QColor StripeBackground(bool dataSetActive, int recNo)
{
    // Record 1 (grid row 0) is tinted, record 2 is white, and so on in alternation.
    return dataSetActive && recNo % 2 != 0 ? QColor(235, 240, 245) : QColor(Qt::white);
}

bool IsCheckBoxField(const QString& fieldName, bool isBooleanField, const QStringList& words)
{
    if (isBooleanField) return true;
    // The match is on substrings of the lower-cased name: "puede_editar" matches "puede_", and
    // "inactivo" matches "activo".
    const QString n = fieldName.toLower();
    for (const QString& w : words)
        if (n.contains(w)) return true;
    return false;
}

bool IsCheckedText(const QString& text)
{
    const QString t = text.trimmed();
    bool isInt = false;
    // Integer text is decided first: "2" and "-1" are checked, "0" is not. Empty text fails both
    // tests, as do "Si" and "N", so they are unchecked.
    const qlonglong n = t.toLongLong(&isInt);
    if (isInt) return n != 0;
    for (const char* yes : {"S", "T", "True", "1"})
        if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A 30 x 20 cell puts the box 8 px from the left and 3 px from the top. A cell narrower than 14
// gives a negative offset, so the box overhangs it.
QRect CheckBoxRect(const QRect& cell)
{
    // Integer division towards zero, as the cell arithmetic is defined.
    return {cell.left() + (cell.width() - 14) / 2, cell.top() + (cell.height() - 14) / 2, 14, 14};
}

void DrawCheckBox(QPainter& painter, const QRect& cell, bool checked, const QWidget* widget)
{
    QStyleOptionButton box;
    box.rect = CheckBoxRect(cell);
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    // With no widget the application style is used, and it is given a null widget.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
}

bool PaintDataSetCell(QPainter& painter, const QRect& cell, const QWidget* grid, const TDataSet* dataSet, int row,
                      const TField* field, Qt::Alignment alignment, bool selected, const QStringList& words)
{
    // A null dataset is treated like an inactive one.
    const bool active = dataSet && dataSet->Active();
    // Row r of the grid is record number r + 1.
    if (!selected) painter.fillRect(cell, StripeBackground(active, active ? row + 1 : 0));
    // In every false return only the background has been painted, and only when the cell is not
    // selected.
    if (!field || !active) return false;
    const bool flag = IsCheckBoxField(field->FieldName(), field->DataType() == TFieldType::Boolean, words);
    const bool memo = field->DataType() == TFieldType::Memo || field->DataType() == TFieldType::Blob;
    if (!flag && !memo) return false;
    // The highlight is repainted only for cells this function takes over, because selected cells
    // got no stripe.
    if (selected) painter.fillRect(cell, grid->palette().highlight());
    const QVariant value = dataSet->ValueAt(row, field->Index());
    if (flag) {
        // Non-boolean flag columns are judged by their text, so "S" or "1" shows a tick.
        const bool checked = field->DataType() == TFieldType::Boolean ? value.toBool() : IsCheckedText(ValueAsString(value));
        DrawCheckBox(painter, cell, checked, grid);
        return true;
    }
    QString text = ValueAsString(value);
    // Line breaks become spaces so that a multi-line memo fits the single-line drawing.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.setPen(selected ? grid->palette().highlightedText().color() : grid->palette().text().color());
    // Only the right or centre bits are kept; any other alignment becomes left. The vertical
    // alignment is always replaced by centred.
    const Qt::Alignment h = alignment & (Qt::AlignRight | Qt::AlignHCenter) ? alignment & (Qt::AlignRight | Qt::AlignHCenter) : Qt::AlignLeft;
    painter.drawText(cell.adjusted(2, 0, -2, 0), static_cast<int>(h | Qt::AlignVCenter | Qt::TextSingleLine), text);
    return true;
}
