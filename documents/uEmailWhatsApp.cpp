/*
 * Sends HTML or plain-text mail with attachments over SMTP and tests SMTP settings. The sending
 * profile is read from the ge_config_envio table. EnviarEmailHTML loads a profile with
 * CargarConfigEnvio, sets the envelope, headers and body on a TSmtpTransport, and only then sends.
 * ProbarConexionSMTP uses the same transport only to connect and, given credentials, log in. Both
 * first start libcurl's global state through InicializarOpenSSL, which a process-wide flag limits
 * to one call.
 */
#include "uEmailWhatsApp.h"
#include "dmg_Main.h"
#include "uExceptions.h"
#include "uMailFormat.h"
#include "uSmtpTransport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>
#include <curl/curl.h>

namespace {

// Set once curl_global_init has been called, and never reset.
bool GOpenSSLInicializado = false;

// Matched as a substring of the lowercased host, so "smtp.gmail.com" qualifies.
const QString GmailHost = QStringLiteral("gmail");

// Blind copies travel in the envelope only: no header names them. A message that has only
// blind copies says so with the empty group the mail standard offers.
QList<QByteArray> MessageHeaders(const TMailAddress& AFrom, const QList<TMailAddress>& ATo, const QString& AAsunto)
{
    QList<QByteArray> headers;
    headers << "From: " + FormatAddressList({AFrom});
    headers << "To: " + (ATo.isEmpty() ? QByteArray("undisclosed-recipients:;") : FormatAddressList(ATo));
    headers << "Subject: " + EncodeHeaderText(AAsunto);
    headers << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    const QString domain = AFrom.Address.section(QLatin1Char('@'), 1);
    headers << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
                   (domain.isEmpty() ? QByteArray("localhost") : domain.toUtf8()) + '>';
    return headers;
}

QStringList AddressesOf(const QList<TMailAddress>& list)
{
    QStringList out;
    // Only the bare addresses, without display names, go into the SMTP envelope.
    for (const TMailAddress& a : list) out << a.Address;
    return out;
}

}  // namespace

void InicializarOpenSSL()
{
    // Repeated calls do nothing after the first.
    if (GOpenSSLInicializado) return;
    // libcurl carries its TLS library; a failed start is not retried (the connection then
    // fails with libcurl's own error).
    curl_global_init(CURL_GLOBAL_DEFAULT);
    GOpenSSLInicializado = true;
}

bool OpenSSLInicializado() { return GOpenSSLInicializado; }

QString PasswordSmtp(const QString& AHost, const QString& APassword)
{
    QString password = APassword.trimmed();
    // The text is always trimmed, but inner spaces are dropped only for hosts naming gmail. For
    // example, "abcd efgh" becomes "abcdefgh" there and stays as typed for any other host.
    if (AHost.toLower().contains(GmailHost) && password.contains(QLatin1Char(' ')))
        password.remove(QLatin1Char(' '));
    return password;
}

void CargarConfigEnvio(const QString& AIdPerfil, QString& AHost, int& APuerto, bool& AUsarSsl, QString& AUsuario,
                       QString& APassword, QString& ANombre, int& AWaModo, QString& AWaTelefono, QString& AWaApiKey,
                       QString& ATplAsunto, QString& ATplCuerpo, QString& ATplWa, QString& AFirmaHtml)
{
    // Defaults come first, so when no profile is found the caller gets port 587, TLS on and empty
    // texts. An empty host is how callers detect this.
    AHost.clear();
    APuerto = 587;
    AUsarSsl = true;
    AUsuario.clear();
    APassword.clear();
    ANombre.clear();
    AWaModo = 0;
    AWaTelefono.clear();
    AWaApiKey.clear();
    ATplAsunto.clear();
    ATplCuerpo.clear();
    ATplWa.clear();
    AFirmaHtml.clear();

    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryConfigEnvio"));
    if (!AIdPerfil.isEmpty()) {
        q.SetSQL(QStringLiteral("SELECT * FROM ge_config_envio WHERE id = :id"));
        bool ok = false;
        const int id = AIdPerfil.trimmed().toInt(&ok);
        // A non-numeric profile id is looked up as 0. Without an id, the active profile with the
        // lowest id is used.
        q.ParamByName(QStringLiteral("id")).SetAsInteger(ok ? id : 0);
    } else {
        q.SetSQL(QStringLiteral("SELECT * FROM ge_config_envio WHERE activo = 1 ORDER BY id LIMIT 1"));
    }
    q.Open();
    if (q.IsEmpty()) return;

    AHost = q.FieldByName(QStringLiteral("smtp_host")).AsString().trimmed();
    APuerto = q.FieldByName(QStringLiteral("smtp_puerto")).AsInteger();
    // Only the value 1 turns TLS on.
    AUsarSsl = q.FieldByName(QStringLiteral("smtp_ssl")).AsInteger() == 1;
    AUsuario = q.FieldByName(QStringLiteral("smtp_usuario")).AsString().trimmed();
    APassword = PasswordSmtp(AHost, q.FieldByName(QStringLiteral("smtp_password")).AsString());
    ANombre = q.FieldByName(QStringLiteral("smtp_nombre")).AsString().trimmed();
    AWaModo = q.FieldByName(QStringLiteral("wa_modo")).AsInteger();
    AWaTelefono = q.FieldByName(QStringLiteral("wa_telefono")).AsString().trimmed();
    AWaApiKey = q.FieldByName(QStringLiteral("wa_apikey")).AsString().trimmed();
    ATplAsunto = q.FieldByName(QStringLiteral("tpl_email_asunto")).AsString();
    ATplCuerpo = q.FieldByName(QStringLiteral("tpl_email_cuerpo")).AsString();
    ATplWa = q.FieldByName(QStringLiteral("tpl_wa_mensaje")).AsString();
    // Older tables lack the signature column: the profile still loads.
    try {
        AFirmaHtml = q.FieldByName(QStringLiteral("firma_html")).AsString();
    } catch (const Exception&) {
        AFirmaHtml.clear();
    }
}

bool EnviarEmailHTML(const QString& AIdPerfil, const QString& APara, const QString& AAsunto, const QString& ACuerpo,
                     const QStringList& AAdjuntos, const QString& ACopia, QString& AError)
{
    AError.clear();
    QStringList adjuntos;
    for (const QString& path : AAdjuntos)
        if (!path.trimmed().isEmpty() && QFileInfo(path).isFile()) adjuntos << path;

    QString host, usuario, password, nombre, waTelefono, waApiKey, tplAsunto, tplCuerpo, tplWa, firma;
    int puerto = 587, waModo = 0;
    bool usarSsl = true;
    CargarConfigEnvio(AIdPerfil, host, puerto, usarSsl, usuario, password, nombre, waModo, waTelefono, waApiKey,
                      tplAsunto, tplCuerpo, tplWa, firma);

    const bool modoHtml = EsModoHtml(firma, ACuerpo);
    const QString cuerpoHtml = modoHtml ? CuerpoComoHtml(ACuerpo) : QString();

    // A missing profile or one without a host stops here, before any connection.
    if (host.trimmed().isEmpty()) {
        AError = QStringLiteral("El servidor SMTP no está configurado.");
        return false;
    }

    InicializarOpenSSL();
    std::unique_ptr<TSmtpTransport> smtp;
    QStringList destinatarios;
    try {
        TSmtpConexion c;
        c.Host = host;
        c.Port = puerto;
        c.UsarTls = usarSsl;
        c.Usuario = usuario;
        c.Password = password;
        smtp = std::make_unique<TSmtpTransport>(c);

        TMailAddress from;
        // The sender is the first address parsed from the SMTP user, with the profile's name as
        // display name when given. Without a user the sender address stays empty.
        if (!usuario.isEmpty()) from = ParseAddressList(usuario).value(0);
        if (!nombre.trimmed().isEmpty()) from.Name = nombre;
        const QList<TMailAddress> to = ParseAddressList(APara.trimmed());
        const QList<TMailAddress> cco = ParseAddressList(ACopia.trimmed());
        // Visible and blind recipients all go into the envelope, but only the visible ones go into
        // the To header.
        destinatarios = AddressesOf(to) + AddressesOf(cco);
        smtp->SetEnvelope(from.Address, destinatarios);
        smtp->SetHeaders(MessageHeaders(from, to, AAsunto));

        const QByteArray inlinePart = "Content-Disposition: inline";
        const QString documento = modoHtml ? DocumentoHtml(cuerpoHtml, firma) : QString();
        // Without attachments the body is a single part, HTML or plain. With attachments the text
        // becomes an inline part followed by one part per file.
        if (modoHtml && adjuntos.isEmpty()) {
            smtp->SetRawBody({"MIME-Version: 1.0", "Content-Type: text/html; charset=UTF-8",
                              "Content-Transfer-Encoding: quoted-printable"},
                             QuotedPrintable(documento.toUtf8()));
        } else if (!modoHtml && adjuntos.isEmpty()) {
            smtp->SetRawBody({"MIME-Version: 1.0", "Content-Type: text/plain; charset=UTF-8",
                              "Content-Transfer-Encoding: quoted-printable"},
                             QuotedPrintable(ACuerpo.toUtf8()));
        } else {
            if (modoHtml)
                smtp->AddTextPart(documento.toUtf8(), QStringLiteral("text/html; charset=UTF-8"),
                                  QStringLiteral("quoted-printable"), {inlinePart});
            else
                smtp->AddTextPart(ACuerpo.toUtf8(), QStringLiteral("text/plain; charset=UTF-8"),
                                  QStringLiteral("quoted-printable"), {inlinePart});
            for (const QString& path : adjuntos) smtp->AddFilePart(path);
        }
    } catch (const EMailAddressError& e) {
        AError = QStringLiteral("Error al enviar email: ") + e.Message();   // the message names the address and its fault
        return false;
    } catch (const std::exception& e) {
        AError = QStringLiteral("Error inesperado: ") + QString::fromUtf8(e.what());
        return false;
    }

    // Checked after building, for example when both APara and ACopia are empty.
    if (destinatarios.isEmpty()) {
        AError = QStringLiteral("Error al enviar email: No hay destinatarios.");
        return false;
    }
    QString error;
    if (!smtp->Send(error)) {
        AError = QStringLiteral("Error al enviar email: ") + error;
        return false;
    }
    return true;
}

bool ProbarConexionSMTP(const QString& AHost, int APuerto, bool AUsarSsl, const QString& AUsuario,
                        const QString& APassword, const QString& ANombre, QString& AError)
{
    Q_UNUSED(ANombre);
    AError.clear();
    if (AHost.trimmed().isEmpty()) {
        AError = QStringLiteral("El servidor SMTP no está especificado.");
        return false;
    }
    InicializarOpenSSL();
    try {
        TSmtpConexion c;
        c.Host = AHost.trimmed();
        c.Port = APuerto;
        c.UsarTls = AUsarSsl;
        // Eight-second limits make a test against an unreachable server give up quickly.
        c.ConnectTimeoutMs = 8000;
        c.ReadTimeoutMs = 8000;
        // A login is tried only with both values; otherwise the test is the connection alone.
        if (!AUsuario.trimmed().isEmpty() && !APassword.trimmed().isEmpty()) {
            c.Usuario = AUsuario.trimmed();
            c.Password = APassword;
        }
        TSmtpTransport smtp(c);
        QString error;
        bool authRefused = false;
        if (smtp.CheckLogin(error, authRefused)) return true;
        // authRefused separates a login refused by the server from a failure to connect.
        AError = authRefused ? QStringLiteral("Autenticación SMTP rechazada por el servidor.")
                             : QStringLiteral("Fallo al conectar con el servidor SMTP: ") + error;
        return false;
    } catch (const std::exception& e) {
        AError = QStringLiteral("Fallo al conectar con el servidor SMTP: ") + QString::fromUtf8(e.what());
        return false;
    }
}
