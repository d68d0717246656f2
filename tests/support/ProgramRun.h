#pragma once
// Runs one of the built programs (they sit beside the tests) and collects what it printed.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

struct TProgramRun {
    int ExitCode = -1;   // -2 when it crashed, -1 when it did not finish
    QStringList Out;     // standard output, line by line
    QString Err;         // standard error
};

// `program`: a path, or the name of a program beside the tests.
TProgramRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& extra = {});

// Runs `program` once per argument list, all started before any is waited for (planners
// working at the same moment).
std::vector<TProgramRun> RunProgramsTogether(const QString& program, const std::vector<QStringList>& argLists,
                                             const QProcessEnvironment& extra = {});
