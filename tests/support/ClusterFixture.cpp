/*
 * Runs a three-node database cluster for the whole test process through scripts/cluster, keeping
 * its folder and ports in file-level state shared by the static members. SetUp starts the cluster,
 * loads the variables the script wrote into this process's environment and reads the three ports;
 * Node, StopNode and StartNode rely on SetUp having run, and TearDown stops the cluster and
 * removes the folder.
 */
#include "ClusterFixture.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>

namespace {

std::unique_ptr<TempDir> Folder;
QStringList Ports;

}  // namespace

// Runs bash on scripts/cluster with the given arguments and returns an empty string on success,
// otherwise the merged output, or a note when it runs past five minutes.
QString TClusterEnvironment::Script(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(PASTELERIAS_SOURCE_DIR "/scripts/cluster")} + args);
    if (!p.waitForFinished(300000)) return QStringLiteral("scripts/cluster %1: did not finish").arg(args.join(QLatin1Char(' ')));
    const QString out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : out;
}

void TClusterEnvironment::SetUp()
{
    Folder = std::make_unique<TempDir>();
    const QString error = Script({QStringLiteral("start"), Folder->Path()});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The variables the script wrote, for this process and the programs it starts.
    QFile env(Folder->Path(QStringLiteral("env")));
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    for (const QByteArray& line : env.readAll().split('\n')) {
        // The name runs from after the seven characters of "export " to the first '=', and one
        // pair of surrounding quotes is dropped from the value.
        if (!line.startsWith("export ")) continue;
        const qsizetype eq = line.indexOf('=');
        QByteArray value = line.mid(eq + 1);
        if (value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        qputenv(line.mid(7, eq - 7).constData(), value);
    }
    Ports = qEnvironmentVariable("PASTELERIAS_CLUSTER_PORTS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(Ports.size(), 3);
}

void TClusterEnvironment::TearDown()
{
    if (Folder) Script({QStringLiteral("stop"), Folder->Path()});
    Folder.reset();
}

QString TClusterEnvironment::Node(int n) { return QStringLiteral("127.0.0.1:%1").arg(Ports.value(n - 1)); }

void TClusterEnvironment::StopNode(int n)
{
    const QString error = Script({QStringLiteral("stop-node"), Folder->Path(), QString::number(n)});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

void TClusterEnvironment::StartNode(int n)
{
    const QString error = Script({QStringLiteral("start-node"), Folder->Path(), QString::number(n)});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}
