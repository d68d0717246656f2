/*
 * Runs the Python SMTP test server as a child process. The constructor passes it a temporary
 * folder and the one login it accepts, then reads its first stdout line, a JSON object of ports
 * keyed by server name. Started is true only when that object is non-empty. The server leaves
 * msg-N.json summaries, msg-N.eml raw messages (both numbered from 1) and an auth.jsonl log in the
 * folder, and the accessors read these files back. The destructor stops the server by closing its
 * stdin.
 */
#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

TSmtpTestServer::TSmtpTestServer(const QString& AUser, const QString& APassword)
{
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(PASTELERIAS_SOURCE_DIR "/tests/documents/smtp_test_server.py"), FDir.path(), AUser, APassword});
    if (!FProcess.waitForStarted(10000)) {
        FError = QStringLiteral("cannot start /usr/bin/python3");
        return;
    }
    QByteArray line;
    // The loop ends only when a newline has arrived or the process is no longer running. Each wait
    // lasts at most 30 s.
    while (!line.contains('\n') && FProcess.state() == QProcess::Running) {
        FProcess.waitForReadyRead(30000);
        line += FProcess.readAllStandardOutput();
    }
    // Output that is not a JSON object gives an empty object, so Started stays false and Error
    // holds that output followed by stderr.
    FPorts = QJsonDocument::fromJson(line).object();
    FStarted = !FPorts.isEmpty();
    if (!FStarted) FError = QString::fromUtf8(line + FProcess.readAllStandardError());
}

TSmtpTestServer::~TSmtpTestServer()
{
    FProcess.closeWriteChannel();   // the server stops when its input closes
    // The server gets 5 s to stop on its own before it is killed.
    if (!FProcess.waitForFinished(5000)) {
        FProcess.kill();
        FProcess.waitForFinished(2000);
    }
}

// An unknown server name gives port 0.
quint16 TSmtpTestServer::Port(const QString& AServer) const { return static_cast<quint16>(FPorts.value(AServer).toInt()); }

QString TSmtpTestServer::CaFile() const { return FDir.filePath(QStringLiteral("ca.pem")); }

QList<QJsonObject> TSmtpTestServer::Messages() const
{
    QList<QJsonObject> out;
    // Reading stops at the first missing number, so any messages after a gap are not returned.
    for (int n = 1;; ++n) {
        QFile f(FDir.filePath(QStringLiteral("msg-%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) break;
        out << QJsonDocument::fromJson(f.readAll()).object();
    }
    return out;
}

QByteArray TSmtpTestServer::RawMessage(int AIndex) const
{
    // Files are numbered from 1, so index 0 reads msg-1.eml. A missing file gives empty bytes.
    QFile f(FDir.filePath(QStringLiteral("msg-%1.eml").arg(AIndex + 1)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QJsonObject> TSmtpTestServer::AuthAttempts() const
{
    QList<QJsonObject> out;
    QFile f(FDir.filePath(QStringLiteral("auth.jsonl")));
    if (!f.open(QIODevice::ReadOnly)) return out;
    // Blank lines are skipped, and each remaining line is parsed as its own JSON object.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object();
    return out;
}

QByteArray TSmtpTestServer::PartData(const QJsonObject& APart)
{
    // A part's bytes are stored base64-encoded under "data".
    return QByteArray::fromBase64(APart.value(QStringLiteral("data")).toString().toLatin1());
}
