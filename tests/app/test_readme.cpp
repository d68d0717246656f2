// The README's batch command line examples, run as written on the demo database: each line of
// its planificador block, then the nightly job, from a folder where build/ is this build.

#include "DbFixture.h"
#include "ProgramRun.h"
#include "SmtpTestServer.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The fenced code blocks of the README, in order.
QStringList CodeBlocks(const QString& readme)
{
    QStringList blocks;
    static const QRegularExpression fence(QStringLiteral("```[a-z]*\\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fence.globalMatch(readme); it.hasNext();) blocks << it.next().captured(1);
    return blocks;
}

struct TShellRun {
    int ExitCode = -1;
    QString Out, Err;
};

}  // namespace

class ReadmeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(ReadSourceFile(QStringLiteral("db/demo.sql")));
        // The demo's sending profile talks to a mail server for trials on this machine: here
        // the run's own, with the demo's account.
        smtp = std::make_unique<TSmtpTestServer>(QStringLiteral("planificacion@laespiga.test"), QStringLiteral("demo-no-secreto"));
        ASSERT_TRUE(smtp->Started()) << smtp->Error().toStdString();
        Exec(QStringLiteral("UPDATE ge_config_envio SET smtp_host = '127.0.0.1', smtp_puerto = %1 WHERE id = 1")
                 .arg(smtp->Port(QStringLiteral("plain"))));
        // build/bin/planificador, as the README writes it, is this build's program.
        const QString binary = QFileInfo(QCoreApplication::applicationDirPath()).absolutePath();
        ASSERT_TRUE(QFile::link(binary, folder.Path(QStringLiteral("build"))));
    }

    TShellRun Shell(const QString& script)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PASTELERIAS_DB_NAME"), DatabaseName);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("HOME"), folder.Path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder.Path());
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        TShellRun run;
        if (!p.waitForFinished(300000)) return run;
        run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        run.Out = QString::fromUtf8(p.readAllStandardOutput());
        run.Err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

    TempDir folder;
    std::unique_ptr<TSmtpTestServer> smtp;
};

TEST_F(ReadmeTest, EveryPlanificadorExampleRunsAsWrittenOnTheDemo)
{
    const QStringList blocks = CodeBlocks(ReadSourceFile(QStringLiteral("README.md")));
    QStringList examples;
    QString nightly;
    for (const QString& block : blocks) {
        if (block.startsWith(QLatin1String("#!/bin/sh"))) nightly = block;
        for (const QString& line : block.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("build/bin/planificador ")) && !block.startsWith(QLatin1String("#!")))
                examples << line;
    }
    ASSERT_GE(examples.size(), 10) << "the README's planificador block";
    ASSERT_FALSE(nightly.isEmpty()) << "the README's nightly job";

    for (const QString& example : examples) {
        const TShellRun run = Shell(example);
        EXPECT_EQ(run.ExitCode, 0) << example.toStdString() << "\n" << run.Err.toStdString();
    }

    const int sentBefore = static_cast<int>(smtp->Messages().size());
    const TShellRun job = Shell(nightly);
    EXPECT_EQ(job.ExitCode, 0) << nightly.toStdString() << "\n" << job.Err.toStdString();
    EXPECT_EQ(smtp->Messages().size(), sentBefore + 1) << "the nightly job mails the sheet";
}
