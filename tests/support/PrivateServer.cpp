/*
 * Starts a private database server through scripts/dbserver in the object's own temporary folder
 * and, while the object lives, overrides the environment with each export line the script wrote,
 * one EnvGuard per variable. The destructor stops the server before the guards restore the
 * variables.
 */
#include "PrivateServer.h"

#include <QFile>
#include <QProcess>
#include <deque>

TPrivateServer::TPrivateServer()
{
    FError = Script({QStringLiteral("start"), FFolder.Path()});
    if (!FError.isEmpty()) return;
    QFile env(FFolder.Path(QStringLiteral("env")));
    if (!env.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("no env file");
        return;
    }
    static std::deque<QByteArray> names;   // EnvGuard keeps a pointer to the name
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (!line.startsWith("export ")) continue;
        const qsizetype eq = line.indexOf('=');
        // The name spans from after "export " to the first '='; the value is taken exactly as
        // written, quotes included.
        names.push_back(line.mid(7, eq - 7));
        const QByteArray value = line.mid(eq + 1);
        FEnv.push_back(std::make_unique<EnvGuard>(names.back().constData(), &value));
    }
}

TPrivateServer::~TPrivateServer()
{
    Script({QStringLiteral("stop"), FFolder.Path()});
    FEnv.clear();
}

QString TPrivateServer::Stop() { return Script({QStringLiteral("stop"), FFolder.Path()}); }
QString TPrivateServer::Restart() { return Script({QStringLiteral("restart"), FFolder.Path()}); }

QString TPrivateServer::Script(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(PASTELERIAS_SOURCE_DIR "/scripts/dbserver")} + args);
    // Empty on success, else the merged output, or a note once two minutes pass.
    if (!p.waitForFinished(120000)) return QStringLiteral("scripts/dbserver did not finish");
    const QString out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : out;
}
