#pragma once
// Runs the built `planificador` against a test's database, in a pinned locale.

#include "ProgramRun.h"

#include <QString>
#include <QStringList>

// `args` are split at blanks.
TProgramRun RunPlanificador(const QString& database, const QString& args, const QString& locale = QStringLiteral("C.UTF-8"));
// `program`: the program's path, or its name beside the tests.
TProgramRun RunPlanificador(const QString& database, const QStringList& args, const QString& program,
                            const QString& locale = QStringLiteral("C.UTF-8"));
// Several runs against one database at the same moment; `argLists` are split at blanks.
std::vector<TProgramRun> RunPlanificadoresALaVez(const QString& database, const QStringList& argLists);
