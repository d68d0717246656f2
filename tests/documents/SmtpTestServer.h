#pragma once
// The loopback SMTP servers of smtp_test_server.py, run by Debian's own Python (which sees
// python3-aiosmtpd). A test authority made for the run signs the good servers' certificate.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TSmtpTestServer {
public:
    // Accepts the login AUser / APassword only.
    TSmtpTestServer(const QString& AUser, const QString& APassword);
    ~TSmtpTestServer();

    bool Started() const { return FStarted; }
    QString Error() const { return FError; }
    // "starttls", "implicit", "plain" (no STARTTLS), "unknown" (certificate nobody trusts)
    quint16 Port(const QString& AServer) const;
    QString CaFile() const;

    QList<QJsonObject> Messages() const;       // in arrival order
    QByteArray RawMessage(int AIndex) const;   // 0-based
    QList<QJsonObject> AuthAttempts() const;

    // Decoded bytes of one part of a message summary.
    static QByteArray PartData(const QJsonObject& APart);

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    QJsonObject FPorts;
    bool FStarted = false;
    QString FError;
};
