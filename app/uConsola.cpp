#include "uConsola.h"

#include "uDataSet.h"

#include <cstdio>

void Out(const QString& text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout); }
void Err(const QString& text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr); }
QString ConsoleText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

int TConsoleInteraction::Message(TMessageKind kind, const QString&, const QString& text, TButtons buttons)
{
    switch (kind) {
    case TMessageKind::Information: Information << ConsoleText(text); return mrOk;
    case TMessageKind::Confirmation: return mrYes;
    case TMessageKind::Warning:
    case TMessageKind::Error:
        ShowedProblem = true;
        Err(ConsoleText(text));
        return buttons == TButtons::Ok ? mrOk : mrCancel;
    }
    return mrCancel;
}

void TConsoleInteraction::FlushInformation()
{
    for (const QString& text : Information) Out(text);
    Information.clear();
}

QString PlainNumber(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() != QMetaType::Double) return v.toString();
    QString text = QString::number(v.toDouble(), 'f', 10);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void PrintTable(TDataSet& table)
{
    Out(table.FieldNames().join(QLatin1Char('\t')));
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (int f = 0; f < table.FieldCount(); ++f) cells << PlainNumber(table.ValueAt(row, f));
        Out(cells.join(QLatin1Char('\t')));
    }
}
