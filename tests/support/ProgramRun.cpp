/*
 * Starts built programs with the current environment plus extra variables and gathers exit code,
 * output lines and error text into a TProgramRun. RunProgramsTogether starts every process before
 * waiting on any, so they overlap, then collects their results in the order given.
 */
#include "ProgramRun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace {

void Start(QProcess& p, const QString& program, const QStringList& args, const QProcessEnvironment& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    // Relative names resolve against the test binary's folder, not the working directory.
    p.start(QFileInfo(program).isAbsolute() ? program : QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, args);
}

TProgramRun Collect(QProcess& p)
{
    TProgramRun run;
    // On a two-minute timeout the result keeps ExitCode -1 and no output.
    if (!p.waitForFinished(120000)) return run;
    run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.Out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives a, b and an empty last entry, which is dropped; empty output ends
    // as an empty list.
    if (!run.Out.isEmpty() && run.Out.last().isEmpty()) run.Out.removeLast();
    run.Err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

}  // namespace

TProgramRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& extra)
{
    QProcess p;
    Start(p, program, args, extra);
    return Collect(p);
}

std::vector<TProgramRun> RunProgramsTogether(const QString& program, const std::vector<QStringList>& argLists,
                                             const QProcessEnvironment& extra)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : argLists) {
        processes.push_back(std::make_unique<QProcess>());
        Start(*processes.back(), program, args, extra);
    }
    std::vector<TProgramRun> runs;
    for (auto& p : processes) runs.push_back(Collect(*p));
    return runs;
}
