#pragma once
// Runs the built `planificador` against a test's database, in a pinned locale.

#include "ProgramRun.h"

#include <QString>

// `args` are split at blanks.
TProgramRun RunPlanificador(const QString& database, const QString& args, const QString& locale = QStringLiteral("C.UTF-8"));
