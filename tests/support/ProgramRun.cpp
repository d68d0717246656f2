#include "ProgramRun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

TProgramRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& extra)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.start(QFileInfo(program).isAbsolute() ? program : QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, args);
    TProgramRun run;
    if (!p.waitForFinished(120000)) return run;
    run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.Out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!run.Out.isEmpty() && run.Out.last().isEmpty()) run.Out.removeLast();
    run.Err = QString::fromUtf8(p.readAllStandardError());
    return run;
}
