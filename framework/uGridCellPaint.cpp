#include "uGridCellPaint.h"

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
    return dataSetActive && recNo % 2 != 0 ? QColor(235, 240, 245) : QColor(Qt::white);
}

bool IsCheckBoxField(const QString& fieldName, bool isBooleanField, const QStringList& words)
{
    if (isBooleanField) return true;
    const QString n = fieldName.toLower();
    for (const QString& w : words)
        if (n.contains(w)) return true;
    return false;
}

bool IsCheckedText(const QString& text)
{
    const QString t = text.trimmed();
    bool isInt = false;
    const qlonglong n = t.toLongLong(&isInt);
    if (isInt) return n != 0;
    for (const char* yes : {"S", "T", "True", "1"})
        if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) return true;
    return false;
}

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
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
}
