/*
 * Sends mail over SMTP through libcurl, hiding every libcurl handle and list behind TImpl. The
 * constructor fixes the server, TLS mode, timeouts, certificate checks and credentials. After
 * that, SetEnvelope and SetHeaders set the sender, recipients and headers. The body goes either as
 * raw bytes (SetRawBody, which copies the headers already set) or as MIME parts (AddTextPart,
 * AddFilePart). Send and CheckLogin run one transfer each. During a transfer, the debug callback
 * records whether a login was sent and the last server reply, and Describe turns a failure code
 * plus that reply into a message with the password masked.
 */
#include "uSmtpTransport.h"
#include "dmg_Main.h"
#include "uExceptions.h"
#include "uIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>

namespace {

// A process-wide list of CONNECT_TO entries. SetSmtpConnectTo replaces it, and each transport
// reads it when it is constructed.
QStringList& ConnectToEntries()
{
    static QStringList entries;
    return entries;
}

curl_slist* Append(curl_slist* list, const QByteArray& value)
{
    // On failure libcurl returns null and leaves the old list intact. The caller's pointer still
    // holds it, so nothing already appended is lost.
    curl_slist* grown = curl_slist_append(list, value.constData());
    if (!grown) throw Exception(QStringLiteral("Sin memoria para preparar el mensaje."));
    return grown;
}

// Any response data is swallowed. Every byte is reported as consumed, so libcurl does not abort
// the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

QString Capitalized(QString s)
{
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

}  // namespace

TSmtpTls ModoTlsSmtp(int APort, bool AUsarTls)
{
    if (!AUsarTls) return TSmtpTls::Ninguno;
    // Port 465 means TLS from the first byte (smtps). Any other port with TLS asks for STARTTLS.
    // Without TLS, the port makes no difference.
    return APort == 465 ? TSmtpTls::Implicito : TSmtpTls::StartTls;
}

QString CertificadoCACorreo()
{
    // When the main data module is absent, the application folder plus "/" takes its place.
    const QString exeDir = dmgMain ? dmgMain->ExeDir() : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const TIniFile ini(exeDir + QStringLiteral("db_config.ini"));
    const QString file = ini.ReadString(QStringLiteral("Correo"), QStringLiteral("CertificadoCA"), {}).trimmed();
    if (file.isEmpty()) return {};
    // An empty setting returns empty, and CAINFO is then left unset. A relative path is resolved
    // against the program's folder.
    return QFileInfo(file).isAbsolute() ? file : QDir(exeDir).filePath(file);
}

void SetSmtpConnectTo(const QStringList& AEntries) { ConnectToEntries() = AEntries; }

struct TSmtpTransport::TImpl {
    TSmtpConexion C;
    TSmtpTls Tls = TSmtpTls::Ninguno;
    CURL* Curl = nullptr;
    CURLU* Url = nullptr;
    curl_slist* Recipients = nullptr;
    curl_slist* Headers = nullptr;
    curl_slist* ConnectTo = nullptr;
    curl_mime* Mime = nullptr;
    // Each list is freed in the destructor, because curl_mime_headers is called without handing
    // over ownership.
    QList<curl_slist*> PartHeaders;   // owned here, libcurl only borrows them
    QByteArray Upload;
    qsizetype UploadPos = 0;
    bool AuthSent = false;
    QByteArray LastReply;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    ~TImpl()
    {
        // The MIME tree is freed before the easy handle. The URL handle goes last, after the easy
        // handle that used it.
        if (Mime) curl_mime_free(Mime);
        for (curl_slist* l : PartHeaders) curl_slist_free_all(l);
        curl_slist_free_all(Recipients);
        curl_slist_free_all(Headers);
        curl_slist_free_all(ConnectTo);
        if (Curl) curl_easy_cleanup(Curl);
        if (Url) curl_url_cleanup(Url);
    }

    // Watches the dialogue: whether a login was sent and the server's last reply. What the
    // client sends after "AUTH" (the credentials) is never kept.
    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        auto* impl = static_cast<TImpl*>(self);
        const QByteArray text(data, static_cast<qsizetype>(size));
        // HEADER_OUT lines are the commands the client sends. Only the fact that an AUTH command
        // went out is kept.
        if (type == CURLINFO_HEADER_OUT && text.startsWith("AUTH")) impl->AuthSent = true;
        if (type == CURLINFO_HEADER_IN) {
            const QByteArray line = text.trimmed();
            // Blank reply lines are skipped, so LastReply holds the last meaningful server line.
            if (!line.isEmpty()) impl->LastReply = line;
        }
        return 0;
    }

    static size_t OnRead(char* buffer, size_t size, size_t count, void* self)
    {
        auto* impl = static_cast<TImpl*>(self);
        // Each call copies at most what is left. Example: a 10,000-byte message and a 65,536-byte
        // buffer give 10,000, then 0, and 0 ends the upload.
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count), impl->Upload.size() - impl->UploadPos);
        memcpy(buffer, impl->Upload.constData() + impl->UploadPos, static_cast<size_t>(n));
        impl->UploadPos += n;
        return static_cast<size_t>(n);
    }

    QString Describe(CURLcode code) const
    {
        // libcurl's own detail text is preferred, with the generic text for the code as a
        // fallback.
        QString detail = QString::fromUtf8(ErrorBuffer).trimmed();
        if (detail.isEmpty()) detail = QString::fromUtf8(curl_easy_strerror(code));
        QString text;
        switch (code) {
        case CURLE_USE_SSL_FAILED:
            text = QStringLiteral("el servidor SMTP no ofrece STARTTLS; no se envía nada sin cifrar (%1)").arg(detail);
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            text = QStringLiteral("no se pudo verificar el certificado del servidor SMTP (%1)").arg(detail);
            break;
        case CURLE_LOGIN_DENIED:
            text = QStringLiteral("el servidor rechazó el usuario o la contraseña (%1)").arg(QString::fromUtf8(LastReply));
            break;
        case CURLE_SSL_CONNECT_ERROR:
            // What OpenSSL says ("SSL_ERROR_SYSCALL", an alert) tells a person nothing; most often
            // the server only speaks a TLS version older than 1.2, which is not accepted.
            text = QStringLiteral("no se pudo establecer la conexión cifrada (TLS) con el servidor SMTP: el servidor no admite "
                                  "TLS 1.2 o posterior, o cortó la negociación (%1)")
                       .arg(detail);
            break;
        case CURLE_OPERATION_TIMEDOUT:
            text = QStringLiteral("tiempo de espera agotado (%1)").arg(detail);
            break;
        default:
            text = detail;
            // The server's reply is added only when it is a 4xx or 5xx reply, which marks a
            // refusal.
            if (LastReply.size() >= 3 && (LastReply.at(0) == '4' || LastReply.at(0) == '5'))
                text += QStringLiteral(" (respuesta del servidor: %1)").arg(QString::fromUtf8(LastReply));
        }
        // Every occurrence of a password of three or more characters is replaced before the text
        // leaves this class.
        if (C.Password.size() >= 3) text.replace(C.Password, QStringLiteral("****"));
        return Capitalized(text);
    }

    void Set(CURLoption option, long value) { curl_easy_setopt(Curl, option, value); }
    // libcurl copies string options, so the temporary QByteArray may go once the call returns.
    void Set(CURLoption option, const QByteArray& value) { curl_easy_setopt(Curl, option, value.constData()); }

    CURLcode Perform()
    {
        // Per-transfer state is cleared, so a Send after CheckLogin does not report the earlier
        // transfer's reply.
        AuthSent = false;
        LastReply.clear();
        ErrorBuffer[0] = 0;
        return curl_easy_perform(Curl);
    }
};

TSmtpTransport::TSmtpTransport(const TSmtpConexion& AConexion) : F(std::make_unique<TImpl>())
{
    F->C = AConexion;
    if (AConexion.Port < 0 || AConexion.Port > 65535)
        throw Exception(QStringLiteral("El puerto %1 está fuera del intervalo válido (0-65535).").arg(AConexion.Port));
    F->Tls = ModoTlsSmtp(AConexion.Port, AConexion.UsarTls);

    F->Url = curl_url();
    F->Curl = curl_easy_init();
    if (!F->Url || !F->Curl) throw Exception(QStringLiteral("No se pudo iniciar el cliente SMTP."));
    // The host goes in as a host, never pasted into a URL text where "/" or "@" would change it.
    if (curl_url_set(F->Url, CURLUPART_SCHEME, F->Tls == TSmtpTls::Implicito ? "smtps" : "smtp", 0) != CURLUE_OK ||
        curl_url_set(F->Url, CURLUPART_HOST, AConexion.Host.toUtf8().constData(), 0) != CURLUE_OK ||
        curl_url_set(F->Url, CURLUPART_PORT, QByteArray::number(AConexion.Port).constData(), 0) != CURLUE_OK)
        throw Exception(QStringLiteral("Servidor SMTP no válido: %1").arg(AConexion.Host));

    CURL* c = F->Curl;
    curl_easy_setopt(c, CURLOPT_CURLU, F->Url);
    F->Set(CURLOPT_PROTOCOLS_STR, QByteArray("smtp,smtps"));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, F->ErrorBuffer);
    F->Set(CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &TImpl::OnDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, F.get());
    F->Set(CURLOPT_VERBOSE, 1L);   // feeds the debug callback only; nothing is printed

    F->Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(AConexion.ConnectTimeoutMs));
    // Milliseconds are rounded up to whole seconds, with 1 as the minimum. Example: 2500 ms gives
    // 3 s, and 0 gives 1.
    const long readSeconds = std::max(1L, static_cast<long>((AConexion.ReadTimeoutMs + 999) / 1000));
    F->Set(CURLOPT_SERVER_RESPONSE_TIMEOUT, readSeconds);
    // The transfer is aborted when it drops below 1 byte per second for the whole read timeout,
    // which covers a server that stops answering mid-message.
    F->Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    F->Set(CURLOPT_LOW_SPEED_TIME, readSeconds);

    if (F->Tls != TSmtpTls::Ninguno) {
        // CURLUSESSL_ALL makes a server without STARTTLS fail with CURLE_USE_SSL_FAILED instead of
        // going on unencrypted. Describe explains that code.
        if (F->Tls == TSmtpTls::StartTls) F->Set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        F->Set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        F->Set(CURLOPT_SSL_CIPHER_LIST, QByteArray("HIGH:!aNULL:!kEDH:!DH"));
        F->Set(CURLOPT_SSL_VERIFYPEER, 1L);
        F->Set(CURLOPT_SSL_VERIFYHOST, 2L);
        const QString ca = CertificadoCACorreo();
        if (!ca.isEmpty()) F->Set(CURLOPT_CAINFO, QFile::encodeName(ca));
    }
    for (const QString& entry : ConnectToEntries()) F->ConnectTo = Append(F->ConnectTo, entry.toUtf8());
    if (F->ConnectTo) curl_easy_setopt(c, CURLOPT_CONNECT_TO, F->ConnectTo);

    // With no user name, no credentials are set and the session runs without a login.
    if (!AConexion.Usuario.isEmpty()) {
        F->Set(CURLOPT_USERNAME, AConexion.Usuario.toUtf8());
        F->Set(CURLOPT_PASSWORD, AConexion.Password.toUtf8());
    }
}

TSmtpTransport::~TSmtpTransport() = default;

void TSmtpTransport::SetEnvelope(const QString& AFrom, const QStringList& ARecipients)
{
    // Addresses are wrapped in angle brackets for the MAIL FROM and RCPT TO commands. Each call
    // replaces the previous recipients.
    F->Set(CURLOPT_MAIL_FROM, ('<' + AFrom + '>').toUtf8());
    curl_slist_free_all(F->Recipients);
    F->Recipients = nullptr;
    for (const QString& r : ARecipients) F->Recipients = Append(F->Recipients, ('<' + r + '>').toUtf8());
    curl_easy_setopt(F->Curl, CURLOPT_MAIL_RCPT, F->Recipients);
}

void TSmtpTransport::SetHeaders(const QList<QByteArray>& AHeaders)
{
    curl_slist_free_all(F->Headers);
    F->Headers = nullptr;
    for (const QByteArray& h : AHeaders) F->Headers = Append(F->Headers, h);
    curl_easy_setopt(F->Curl, CURLOPT_HTTPHEADER, F->Headers);
}

void TSmtpTransport::SetRawBody(const QList<QByteArray>& APartHeaders, const QByteArray& ABody)
{
    QByteArray message;
    // The headers are read from F->Headers, so SetHeaders must come before SetRawBody. A blank
    // line then separates the headers from the body.
    for (curl_slist* h = F->Headers; h; h = h->next) message += QByteArray(h->data) + "\r\n";
    for (const QByteArray& h : APartHeaders) message += h + "\r\n";
    message += "\r\n" + ABody;
    F->Upload = message;
    F->UploadPos = 0;
    // The headers travel inside the uploaded bytes, not as libcurl's own.
    curl_easy_setopt(F->Curl, CURLOPT_HTTPHEADER, nullptr);
    F->Set(CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(F->Curl, CURLOPT_READFUNCTION, &TImpl::OnRead);
    curl_easy_setopt(F->Curl, CURLOPT_READDATA, F.get());
    // The declared size is the full message length, which OnRead delivers from position 0.
    curl_easy_setopt(F->Curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
}

void TSmtpTransport::AddTextPart(const QByteArray& AData, const QString& AContentType, const QString& AEncoder,
                                 const QList<QByteArray>& AExtraHeaders)
{
    if (!F->Mime) {
        // The MIME tree is created on the first part and attached to the handle. Later parts add
        // to it in call order.
        F->Mime = curl_mime_init(F->Curl);
        curl_easy_setopt(F->Curl, CURLOPT_MIMEPOST, F->Mime);
    }
    curl_mimepart* part = curl_mime_addpart(F->Mime);
    curl_mime_data(part, AData.constData(), static_cast<size_t>(AData.size()));
    curl_mime_type(part, AContentType.toUtf8().constData());
    // With an empty encoder name, the part goes as given.
    if (!AEncoder.isEmpty()) curl_mime_encoder(part, AEncoder.toUtf8().constData());
    curl_slist* headers = nullptr;
    for (const QByteArray& h : AExtraHeaders) headers = Append(headers, h);
    if (headers) {
        F->PartHeaders << headers;
        curl_mime_headers(part, headers, 0);
    }
}

void TSmtpTransport::AddFilePart(const QString& APath)
{
    if (!F->Mime) {
        F->Mime = curl_mime_init(F->Curl);
        curl_easy_setopt(F->Curl, CURLOPT_MIMEPOST, F->Mime);
    }
    curl_mimepart* part = curl_mime_addpart(F->Mime);
    if (curl_mime_filedata(part, QFile::encodeName(APath).constData()) != CURLE_OK)
        throw Exception(QStringLiteral("No se puede adjuntar el archivo: %1").arg(APath));
    const QString name = QFileInfo(APath).fileName();
    bool ascii = true;
    for (QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E || ch == QLatin1Char('"') || ch == QLatin1Char('\\')) ascii = false;
    // Mail readers take encoded words in a file name where plain ASCII will not do.
    const QByteArray fileName = ascii ? name.toLatin1() : "=?UTF-8?B?" + name.toUtf8().toBase64() + "?=";
    curl_mime_filename(part, fileName.constData());
    // Attachments are always base64, whatever their content.
    curl_mime_encoder(part, "base64");
}

bool TSmtpTransport::Send(QString& AError)
{
    const CURLcode code = F->Perform();
    if (code == CURLE_OK) {
        // On success the error text is emptied, so callers can rely on it being blank.
        AError.clear();
        return true;
    }
    AError = F->Describe(code);
    return false;
}

bool TSmtpTransport::CheckLogin(QString& AError, bool& AAuthRefused)
{
    AAuthRefused = false;
    // NOOP runs the connection, TLS and login steps without sending a message.
    F->Set(CURLOPT_CUSTOMREQUEST, QByteArray("NOOP"));
    const CURLcode code = F->Perform();
    if (code == CURLE_LOGIN_DENIED) {
        AAuthRefused = true;
        AError = F->Describe(code);
        return false;
    }
    if (code != CURLE_OK) {
        AError = F->Describe(code);
        return false;
    }
    // libcurl quietly skips the login when the server offers none: that is no passed test.
    if (!F->C.Usuario.isEmpty() && !F->AuthSent) {
        AAuthRefused = true;
        AError = QStringLiteral("El servidor SMTP no ofrece autenticación.");
        return false;
    }
    AError.clear();
    return true;
}
