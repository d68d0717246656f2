/*
 * Starts the planner program as a child process whose environment is built from the test
 * database's name and a locale, either one run at a time or several runs against one database at
 * once. The string overloads split their arguments at blanks before handing them on. The
 * simultaneous form always uses the C.UTF-8 locale.
 */
#include "PlanificadorRun.h"

#include <QProcessEnvironment>

TProgramRun RunPlanificador(const QString& database, const QString& args, const QString& locale)
{
    // Splitting "--a  --b" gives {"--a", "--b"} because empty parts are skipped, so an empty or
    // all-blank string runs the program with no arguments.
    return RunPlanificador(database, args.split(QLatin1Char(' '), Qt::SkipEmptyParts), QStringLiteral("planificador"), locale);
}

namespace {

QProcessEnvironment Entorno(const QString& database, const QString& locale)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PASTELERIAS_DB_NAME"), database);
    // LC_ALL overrides the other locale variables; LANG gets the same value too.
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return env;
}

}  // namespace

TProgramRun RunPlanificador(const QString& database, const QStringList& args, const QString& program, const QString& locale)
{
    return RunProgram(program, args, Entorno(database, locale));
}

std::vector<TProgramRun> RunPlanificadoresALaVez(const QString& database, const QStringList& argLists)
{
    std::vector<QStringList> listas;
    // Each entry is split the same way, one child's argument list per entry, in the order given.
    for (const QString& args : argLists) listas.push_back(args.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return RunProgramsTogether(QStringLiteral("planificador"), listas, Entorno(database, QStringLiteral("C.UTF-8")));
}
