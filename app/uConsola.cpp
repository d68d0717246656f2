/*
 * Writes what the batch command line shows. Every line goes through WriteLine as UTF-8 bytes to
 * standard output or standard error. TConsoleInteraction keeps information messages in
 * Information. RunConsoleOrder prints them after the order returns or throws, so they follow the
 * order's own output. Warnings and errors go to standard error at once and set ShowedProblem,
 * which turns the exit status into 1. Tables, grids and trees are printed as lines of
 * tab-separated cells escaped by TableCell, with values formatted by PlainNumber or ScriptText.
 */
#include "uConsola.h"

#include "uControls.h"
#include "uDataSet.h"
#include "uDbErrorHandler.h"
#include "uExceptions.h"
#include "uDataSetGrid.h"
#include "uOrdenesConsultas.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>
#include <cstdio>

namespace {
// Every byte, a NUL too: fputs would stop at one and glue the rest to the next line.
void WriteLine(const QString& text, FILE* stream)
{
    // The newline is added before the conversion so that one write carries the whole line. The
    // length comes from the byte array, so bytes after an embedded NUL are written too.
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}
}  // namespace

void Out(const QString& text) { WriteLine(text, stdout); }
void Err(const QString& text) { WriteLine(text, stderr); }
QString ConsoleText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

int TConsoleInteraction::Message(TMessageKind kind, const QString&, const QString& text, TButtons buttons)
{
    switch (kind) {
    // Not printed yet: RunConsoleOrder flushes it once the order has finished.
    case TMessageKind::Information: Information << ConsoleText(text); return mrOk;
    // Nothing is printed; the caller goes on as if the person had accepted.
    case TMessageKind::Confirmation: return mrYes;
    case TMessageKind::Warning:
    case TMessageKind::Error:
        ShowedProblem = true;
        Err(ConsoleText(text));
        // Only a message with just an Ok button answers mrOk. Any other set of buttons answers
        // mrCancel, so a warning or error that asks something is declined.
        return buttons == TButtons::Ok ? mrOk : mrCancel;
    }
    // Reached only for a kind outside the four handled above.
    return mrCancel;
}

void TConsoleInteraction::FlushInformation()
{
    for (const QString& text : Information) Out(text);
    Information.clear();
}

int RunConsoleOrder(TConsoleInteraction& ui, const std::function<int()>& order)
{
    int status = 0;
    try {
        status = order();
        ui.FlushInformation();
        // Checked after the flush: a warning or error shown during the order overrides whatever
        // status the order returned.
        if (ui.ShowedProblem) status = 1;
    } catch (const Exception& e) {
        // Information gathered before the exception is still printed, ahead of the ERROR line.
        ui.FlushInformation();
        Err(QStringLiteral("ERROR: ") + ConsoleText(DbErrorText(e)));   // a database error in Spanish
        status = 1;
    }
    std::fflush(stdout);
    return status;
}

void SelectById(TComboBox* combo, int id, const QString& what)
{
    const int index = combo->findData(id);
    // findData gives -1 when no entry carries the id.
    if (index < 0) throw Exception(QStringLiteral("No hay %1 con id %2").arg(what).arg(id));
    combo->SetItemIndex(index);
}

QString PlainNumber(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() != QMetaType::Double) return v.toString();
    // Fixed notation never gives an exponent. The trailing zeros are then trimmed: 2.5 gives
    // "2.5000000000" and then "2.5"; 3.0 ends as "3." and then "3"; -0.00000000001 rounds to
    // "-0.0000000000", is trimmed to "-0" and is returned as "0".
    QString text = QString::number(v.toDouble(), 'f', 10);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString TableCell(const QString& text)
{
    QString cell;
    cell.reserve(text.size());
    // Backslash is escaped too, so a real tab (\t) and a literal backslash followed by t (\\t)
    // stay distinguishable.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': cell += QStringLiteral("\\\\"); break;
        case '\0': cell += QStringLiteral("\\0"); break;
        case '\t': cell += QStringLiteral("\\t"); break;
        case '\r': cell += QStringLiteral("\\r"); break;
        case '\n': cell += QStringLiteral("\\n"); break;
        default: cell += c;
        }
    }
    return cell;
}

void PrintTableLine(const QStringList& values)
{
    QStringList cells;
    cells.reserve(values.size());
    for (const QString& v : values) cells << TableCell(v);
    Out(cells.join(QLatin1Char('\t')));
}

void PrintTable(TDataSet& table)
{
    PrintTableLine(table.FieldNames());
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        // PlainNumber, not ScriptText: dates and times here take QVariant::toString's form.
        for (int f = 0; f < table.FieldCount(); ++f) cells << PlainNumber(table.ValueAt(row, f));
        PrintTableLine(cells);
    }
}

QString ScriptText(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return PlainNumber(v);
    }
}

void PrintGrid(const QTableView& grid)
{
    // A grid whose model is not a TDataSetTableModel, or that has no dataset, prints nothing, not
    // even a header.
    const auto* model = qobject_cast<const TDataSetTableModel*>(grid.model());
    TDataSet* data = model ? model->DataSet() : nullptr;
    if (!data) return;
    std::vector<const TField*> fields;
    QStringList names;
    // Walks the visual positions so columns come out in the order shown after the user moved them;
    // hidden columns are skipped.
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int logical = grid.horizontalHeader()->logicalIndex(visual);
        if (logical < 0 || grid.isColumnHidden(logical)) continue;
        const QString& name = model->Columns()[logical].FieldName;
        // The field is stored even when it is not found; the null check in the row loop then gives
        // that column an empty cell in every row.
        fields.push_back(data->FindField(name));
        names << name;
    }
    PrintTableLine(names);
    // The model's row number is used directly as the dataset's row.
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (const TField* field : fields) cells << (field ? ScriptText(data->ValueAt(row, field->Index())) : QString());
        PrintTableLine(cells);
    }
}

namespace {

// One line of a tree: two blanks per level above it.
void PrintTreeLine(int level, const QString& text) { Out(QString(2 * level, QLatin1Char(' ')) + TableCell(text)); }

// Depth first: a node's line, then each child's subtree one level deeper. For example, A with
// child B, which has child C, prints "A", "  B", "    C".
void PrintTreeFrom(const TNodoArbol& node, int level)
{
    PrintTreeLine(level, node.Texto);
    for (const TNodoArbol& child : node.Hijos) PrintTreeFrom(child, level + 1);
}

}  // namespace

void PrintTreeNodes(QTreeWidget* tree)
{
    // The iterator visits items in the same depth-first order. The level is counted by walking up
    // the parents, so top-level items get no indent; only column 0 is printed.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int level = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++level;
        PrintTreeLine(level, (*it)->text(0));
    }
}

void PrintTree(const TNodoArbol& root) { PrintTreeFrom(root, 0); }
