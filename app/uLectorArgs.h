#pragma once
// What every order of the `planificador` command line reads the same way: its arguments one
// by one, option values, ids, file names, and the usage errors (exit status 2) in Spanish.

#include <QString>
#include <QStringList>
#include <stdexcept>

class TUsageError : public std::runtime_error {
public:
    explicit TUsageError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The arguments of one order (or the global options before it), in turn. Its messages start
// with the order's name ("plan: falta el valor de --masas"); the global options have none.
class TLectorArgs {
public:
    TLectorArgs(const QString& orden, const QStringList& args);

    bool AtEnd() const { return FPos >= FArgs.size(); }
    const QString& Peek() const { return FArgs[FPos]; }
    QString Take() { return FArgs[FPos++]; }
    QStringList Rest() const { return FArgs.mid(FPos); }

    // The value of `option`: a missing value is an error, never the next option, nor a blank
    // text when `blancoEsFalta`.
    QString Value(const QString& option, bool blancoEsFalta = false);
    // "--pdf --guardar" lost its file: the file name is neither missing nor blank.
    QString Fichero(const QString& option);

    [[noreturn]] void Unknown(const QString& option) const;
    [[noreturn]] void Sobra(const QString& argumento) const;
    void Missing(bool missing, const QString& what) const;
    [[noreturn]] void Fail(const QString& text) const;

private:
    QString FPrefijo;
    QStringList FArgs;
    int FPos = 0;
};

bool EsOpcion(const QString& argumento);
// A positive id; `what` names it in the message ("receta no válido: 'x'").
int LeerId(const QString& text, const QString& what);
