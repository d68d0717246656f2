#pragma once
// What the batch command line shows: lines on standard output and error, the screens'
// messages and dialogs answered on the console, tables for scripts.

#include "uUserInteraction.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QTableView;
class TComboBox;
class QTreeWidget;
struct TNodoArbol;
class TDataSet;

void Out(const QString& text);
void Err(const QString& text);
// The screens' CR LF line breaks as the console's.
QString ConsoleText(QString text);

// Messages to the console: information is kept and printed after the order's own output,
// warnings and errors go to standard error at once; every question is answered Yes; the
// save dialog answers with the file given on the command line. A window shown modally is
// not shown: OnShowModal, when set, works it as a person would and gives its modal result.
class TConsoleInteraction : public TUserInteraction {
public:
    QString SavePath;
    bool ShowedProblem = false;
    QStringList Information;
    std::function<int(QWidget*)> OnShowModal;

    int Message(TMessageKind kind, const QString&, const QString& text, TButtons buttons) override;
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    QString OpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&) override { return SavePath; }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    int ShowModal(QWidget* window) override { return OnShowModal ? OnShowModal(window) : mrCancel; }
    bool OpenWithDesktop(const QString&) override { return false; }
    void BeginBusy() override {}
    void EndBusy() override {}
    void ShowProgress(const QString&, const QString&, int, int) override {}
    void HideProgress() override {}

    void FlushInformation();
};

// Runs one order as the command line reports it: the information after the order's own
// output; status 1 when a warning or an error was shown or an error ended the order (its
// "ERROR: " line on standard error), else the order's own status.
int RunConsoleOrder(TConsoleInteraction& ui, const std::function<int()>& order);

// Selects the entry carrying `id`, from code (no change handler runs); raises "No hay <what>
// con id <id>" when there is none.
void SelectById(TComboBox* combo, int id, const QString& what);

// Numbers for scripts: "." as decimal separator, no grouping, no trailing zeros.
QString PlainNumber(const QVariant& v);
// One value of a table line: backslash, NUL, tab, CR and LF written as \\, \0, \t, \r and \n
// (as the MariaDB client's batch mode writes them), so that one record is always one line.
QString TableCell(const QString& text);
// The values escaped as TableCell does, separated by tabs, as one line.
void PrintTableLine(const QStringList& values);
// A header line of the field names, then one tab-separated line per row.
void PrintTable(TDataSet& table);
// A value for scripts: dates AAAA-MM-DD, times HH:MM:SS, numbers as PlainNumber, NULL empty.
QString ScriptText(const QVariant& v);
// What a dataset grid shows: a header line of its columns' field names in the order shown,
// then one tab-separated line per row in the grid's order.
void PrintGrid(const QTableView& grid);
// One line per node, two blanks of indent per level below the top; texts escaped as TableCell does.
void PrintTreeNodes(QTreeWidget* tree);
// The same lines for a tree not put into a view.
void PrintTree(const TNodoArbol& root);
