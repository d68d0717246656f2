#include "PlanificadorRun.h"

#include <QProcessEnvironment>

TProgramRun RunPlanificador(const QString& database, const QString& args, const QString& locale)
{
    return RunPlanificador(database, args.split(QLatin1Char(' '), Qt::SkipEmptyParts), QStringLiteral("planificador"), locale);
}

TProgramRun RunPlanificador(const QString& database, const QStringList& args, const QString& program, const QString& locale)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PASTELERIAS_DB_NAME"), database);
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return RunProgram(program, args, env);
}
