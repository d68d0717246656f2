#pragma once
// One SMTP submission over libcurl: connection, TLS, authentication, envelope and a message
// that is either ready-made bytes or MIME parts that libcurl encodes. Certificates are always
// verified; TLS 1.2 or newer; with TLS on, port 465 means TLS from the first byte and any
// other port requires STARTTLS (never a silent fall-back to clear text). Passwords never
// appear in the error texts.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

enum class TSmtpTls { Ninguno, Implicito, StartTls };

// The TLS form a port and the profile's TLS flag ask for.
TSmtpTls ModoTlsSmtp(int APort, bool AUsarTls);

struct TSmtpConexion {
    QString Host;
    int Port = 587;
    bool UsarTls = true;
    QString Usuario;       // authenticates when not empty
    QString Password;
    int ConnectTimeoutMs = 10000;
    int ReadTimeoutMs = 10000;
};

// A certificate file of the company's own mail authority, named in db_config.ini beside the
// executable ([Correo] CertificadoCA, relative to that folder or absolute); '' when none.
// Its authority is trusted besides the system's ones.
QString CertificadoCACorreo();

// Sends connections for "host:port" to another "address:port", keeping the host name for
// the certificate check (libcurl's connect-to entries "host:port:address:port"). Test rigs
// use it to stand a loopback server in for port 465.
void SetSmtpConnectTo(const QStringList& AEntries);

class TSmtpTransport {
public:
    // Raises Exception for a port outside 0..65535.
    explicit TSmtpTransport(const TSmtpConexion& AConexion);
    ~TSmtpTransport();
    TSmtpTransport(const TSmtpTransport&) = delete;
    TSmtpTransport& operator=(const TSmtpTransport&) = delete;

    void SetEnvelope(const QString& AFrom, const QStringList& ARecipients);
    // Top-level header lines ("Subject: ..."), already encoded.
    void SetHeaders(const QList<QByteArray>& AHeaders);
    // A single-part message: the header lines above, then these, then the body, all sent as is.
    void SetRawBody(const QList<QByteArray>& APartHeaders, const QByteArray& ABody);
    // A multipart/mixed message built part by part.
    void AddTextPart(const QByteArray& AData, const QString& AContentType, const QString& AEncoder,
                     const QList<QByteArray>& AExtraHeaders);
    void AddFilePart(const QString& APath);

    // Sends the message; false with the reason in AError.
    bool Send(QString& AError);
    // Connects, authenticates when a user is set, and says NOOP; false with the reason.
    // AAuthRefused tells a refused login apart from other failures.
    bool CheckLogin(QString& AError, bool& AAuthRefused);

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};
