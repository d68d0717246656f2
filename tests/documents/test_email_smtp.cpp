// The sending service against real SMTP servers on loopback: what arrives, how TLS and the
// login behave, and every failure text.

#include "EmailFixture.h"
#include "uEmailWhatsApp.h"
#include "QtPrinters.h"
#include "uMailFormat.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Reads one header from a message record the test server returns. A header that is absent comes
// back as an empty QString, and the tests compare against that to prove a header was never
// written.
QString H(const QJsonObject& message, const char* header)
{
    return message.value(QStringLiteral("headers")).toObject().value(QString::fromLatin1(header)).toString();
}

// Returns the decoded MIME parts of a received message, in the order the server recorded them.
QJsonArray Parts(const QJsonObject& message) { return message.value(QStringLiteral("parts")).toArray(); }

// Collects the envelope recipients the server saw, in arrival order, as plain strings.
QStringList Rcpts(const QJsonObject& message)
{
    QStringList out;
    for (const auto& v : message.value(QStringLiteral("rcpt_tos")).toArray()) out << v.toString();
    return out;
}

// HTML signature shared by several tests; its accented letter checks that the signature survives
// the body encoding.
const QString Firma = QStringLiteral("<p style=\"color:#333\">Panadería Sol</p>");

}  // namespace

TEST_F(EmailTest, TextBodyWithSignatureArrivesAsEscapedHtmlWithBlindCopiesAndEncodedHeaders)
{
    Perfil p;
    // The STARTTLS listener is chosen so the login can only happen after the session is encrypted.
    p.Puerto = smtp->Port(QStringLiteral("starttls"));
    p.Firma = Firma;
    const QString id = InsertPerfil(p);
    // The subject mixes accents, an em dash, an underscore and a four-byte emoji, so header
    // encoding is exercised well beyond ASCII and must decode back to exactly this text.
    const QString subject = QStringLiteral("Envío nº 5 — Pedido_123 ñandú 🥐");
    QString error;
    // The body holds HTML-special characters and both CRLF and bare LF breaks. The copy string
    // separates two addresses with a semicolon and a blank.
    ASSERT_TRUE(EnviarEmailHTML(id, QStringLiteral("Ana Pérez <ana@cliente.test>"), subject,
                                QStringLiteral("a < b & c\r\nsegunda línea\nfin"), {},
                                QStringLiteral("luis@cliente.test; maria@cliente.test"), error))
        << error.toStdString();
    // A successful send must leave the error text empty.
    EXPECT_EQ(error, QString());

    const QList<QJsonObject> messages = smtp->Messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject& m = messages[0];
    EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool());
    EXPECT_TRUE(m.value(QStringLiteral("authenticated")).toBool());
    EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), User);
    // The envelope lists the To address first, then each blind copy in the order given.
    EXPECT_EQ(Rcpts(m), QStringList({"ana@cliente.test", "luis@cliente.test", "maria@cliente.test"}));
    EXPECT_EQ(H(m, "subject"), subject);
    // The From header pairs the profile's display name with the login user, the same form checked
    // in the long-name test.
    EXPECT_EQ(H(m, "from"), QStringLiteral("Panadería Sol <envios@sol.test>"));
    EXPECT_EQ(H(m, "to"), QStringLiteral("Ana Pérez <ana@cliente.test>"));
    // The copy field is "CCO": its addresses are in the envelope and nowhere in the message.
    EXPECT_EQ(H(m, "cc"), QString());
    EXPECT_EQ(H(m, "bcc"), QString());
    // Searching the raw bytes rather than the parsed headers catches a blind address hidden in any
    // header or part.
    EXPECT_FALSE(smtp->RawMessage(0).contains("luis@cliente.test"));
    EXPECT_FALSE(smtp->RawMessage(0).contains("maria@cliente.test"));
    EXPECT_FALSE(m.value(QStringLiteral("multipart")).toBool());
    EXPECT_EQ(m.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/html"));
    ASSERT_EQ(Parts(m).size(), 1);
    // Plain text becomes HTML: "<" and "&" are escaped, and each CRLF or lone LF turns into <br>.
    // So "a < b & c\r\nsegunda línea\nfin" becomes "a &lt; b &amp; c<br>segunda línea<br>fin",
    // which DocumentoHtml then wraps together with the signature.
    EXPECT_EQ(QString::fromUtf8(TSmtpTestServer::PartData(Parts(m)[0].toObject())),
              DocumentoHtml(QStringLiteral("a &lt; b &amp; c<br>segunda línea<br>fin"), Firma));
    // The raw message is pure ASCII in lines the standard allows.
    const QByteArray raw = smtp->RawMessage(0);
    // Every byte below 0x80 proves the accented subject, name and body were all encoded rather
    // than sent as 8-bit data.
    for (char ch : raw) ASSERT_TRUE(static_cast<unsigned char>(ch) < 0x80);
    // Splitting on LF leaves each CR attached to its line, so a limit of 999 allows 998 characters
    // plus the CR.
    for (const QByteArray& line : raw.split('\n')) EXPECT_LE(line.size(), 999);

    // Exactly one login attempt, made under TLS and accepted.
    const QList<QJsonObject> auth = smtp->AuthAttempts();
    ASSERT_EQ(auth.size(), 1);
    EXPECT_TRUE(auth[0].value(QStringLiteral("tls")).toBool());
    EXPECT_TRUE(auth[0].value(QStringLiteral("ok")).toBool());
}

TEST_F(EmailTest, BodyShapesAndAttachmentsArriveWhole)
{
    QByteArray binary;
    // Holds every byte value from 0 to 255 once, so any byte the attachment encoding mishandles
    // shows up.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    // 300 KiB of random bytes from the fixed seed 7: failures repeat from run to run, and the size
    // forces many encoded lines.
    QByteArray large(300 * 1024, '\0');
    QRandomGenerator rng(7);
    for (char& c : large) c = static_cast<char>(rng.bounded(256));
    // The second name has accents and a blank. The third file has a line holding only a dot and no
    // final newline, which is the SMTP dot-stuffing case.
    const QStringList files = {exeDir.Write(QStringLiteral("Pedido_123.pdf"), "%PDF-1.4\r\n" + binary),
                               exeDir.Write(QStringLiteral("Albarán ñ.pdf"), large),
                               exeDir.Write(QStringLiteral("notas.txt"), "linea\n.\nfin sin salto")};
    const QList<QByteArray> contents = {"%PDF-1.4\r\n" + binary, large, "linea\n.\nfin sin salto"};
    // The list actually sent adds a blank entry and a path never written. Both must be skipped, so
    // exactly the three real files arrive.
    QStringList withNoise = files;
    withNoise.insert(1, QStringLiteral("   "));
    withNoise << exeDir.Path(QStringLiteral("borrado.pdf"));

    // Each case fixes the profile signature, the body, whether attachments go, and the expected
    // top-level type, first-part type and first-part text.
    struct Case {
        QString Firma, Cuerpo;
        bool Adjuntos;
        QString TopType, FirstType, FirstText;
    } cases[] = {
        {"", "<p>Hola</p>", false, "text/html", "text/html", DocumentoHtml(QStringLiteral("<p>Hola</p>"), QString())},
        {"", "Hola<br>adiós\r\n.\r\nfin", false, "text/plain", "text/plain", "Hola<br>adiós\r\n.\r\nfin"},
        {Firma, "Adjunto el pedido.", true, "multipart/mixed", "text/html",
         DocumentoHtml(QStringLiteral("Adjunto el pedido."), Firma)},
        {"", "Sin firma ni etiquetas: á", true, "multipart/mixed", "text/plain", "Sin firma ni etiquetas: á"},
    };
    // Counts messages so far, because the server keeps every message from the earlier cases.
    int sent = 0;
    for (const Case& c : cases) {
        // Tags any failure with the body of the case that produced it.
        SCOPED_TRACE(c.Cuerpo.toStdString());
        Perfil p;
        p.Puerto = smtp->Port(QStringLiteral("starttls"));
        p.Firma = c.Firma;
        QString error;
        ASSERT_TRUE(EnviarEmailHTML(InsertPerfil(p), QStringLiteral("ana@cliente.test"), QStringLiteral("Docs"), c.Cuerpo,
                                    c.Adjuntos ? withNoise : QStringList(), QString(), error))
            << error.toStdString();
        const QList<QJsonObject> messages = smtp->Messages();
        ASSERT_EQ(messages.size(), ++sent);
        const QJsonObject m = messages.last();
        EXPECT_EQ(m.value(QStringLiteral("content_type")).toString(), c.TopType);
        const QJsonArray parts = Parts(m);
        // With attachments there are four parts: the body plus three files. The blank and missing
        // entries add nothing.
        ASSERT_EQ(parts.size(), c.Adjuntos ? 4 : 1);
        const QJsonObject first = parts[0].toObject();
        EXPECT_EQ(first.value(QStringLiteral("type")).toString(), c.FirstType);
        EXPECT_EQ(first.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
        EXPECT_EQ(QString::fromUtf8(TSmtpTestServer::PartData(first)), c.FirstText);
        if (!c.Adjuntos) continue;
        // When files are attached, the body part is marked inline and sent quoted-printable.
        EXPECT_EQ(first.value(QStringLiteral("disposition")).toString(), QStringLiteral("inline"));
        EXPECT_EQ(first.value(QStringLiteral("transfer_encoding")).toString(), QStringLiteral("quoted-printable"));
        for (int i = 0; i < 3; ++i) {
            const QJsonObject part = parts[i + 1].toObject();
            EXPECT_EQ(part.value(QStringLiteral("filename")).toString(), QFileInfo(files[i]).fileName());
            // Each file part is base64 and keeps its base name and its exact bytes.
            EXPECT_EQ(part.value(QStringLiteral("transfer_encoding")).toString(), QStringLiteral("base64"));
            // Comparing with == under EXPECT_TRUE reports only the attachment index on failure,
            // instead of printing the buffers.
            EXPECT_TRUE(TSmtpTestServer::PartData(part) == contents[i]) << "attachment " << i;
        }
    }
}

TEST_F(EmailTest, BlankToSendsToTheBlindCopiesWithoutNamingThem)
{
    Perfil p;
    p.Puerto = smtp->Port(QStringLiteral("starttls"));
    QString error;
    // A To made only of blanks counts as empty. The copy string has outer blanks and no space
    // after the semicolon, and both addresses still parse.
    ASSERT_TRUE(EnviarEmailHTML(InsertPerfil(p), QStringLiteral("   "), QStringLiteral("s"), QStringLiteral("b"), {},
                                QStringLiteral(" luis@cliente.test;maria@cliente.test "), error))
        << error.toStdString();
    const QJsonObject m = smtp->Messages().value(0);
    EXPECT_EQ(Rcpts(m), QStringList({"luis@cliente.test", "maria@cliente.test"}));
    // With no To address, the header carries the empty group "undisclosed-recipients:;" so the
    // blind copies stay unnamed.
    EXPECT_EQ(H(m, "to"), QStringLiteral("undisclosed-recipients:;"));
    EXPECT_EQ(H(m, "cc"), QString());
    EXPECT_FALSE(smtp->RawMessage(0).contains("luis@cliente.test"));
}

TEST_F(EmailTest, ImplicitTlsOnPort465AndStartTlsElsewhereBothDeliver)
{
    // Port 465 means implicit TLS and any other port means STARTTLS. The subject is set to the
    // listener's label so each message can be matched to the port that took it.
    for (const auto& [port, server] : {std::pair<int, QString>{465, QStringLiteral("implicit")},
                                       std::pair<int, QString>{smtp->Port(QStringLiteral("starttls")), QStringLiteral("starttls")}}) {
        Perfil p;
        p.Puerto = port;
        QString error;
        EXPECT_TRUE(EnviarEmailHTML(InsertPerfil(p), QStringLiteral("ana@cliente.test"), server, QStringLiteral("b"), {},
                                    QString(), error))
            << server.toStdString() << ": " << error.toStdString();
    }
    const QList<QJsonObject> messages = smtp->Messages();
    ASSERT_EQ(messages.size(), 2);
    for (const QJsonObject& m : messages) {
        // Each message's listener label must equal its subject, which proves every port reached
        // the server meant for it.
        EXPECT_EQ(m.value(QStringLiteral("server")).toString(), H(m, "subject"));
        EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool());
    }
}

TEST_F(EmailTest, NoStartTlsOrUntrustedCertificateFailsAndThePasswordNeverCrosses)
{
    // These listeners cannot give a secure session: one lacks STARTTLS, one presents an untrusted
    // certificate, and one only speaks protocols older than TLS 1.2. Reason is the fragment the
    // error text must contain.
    struct Case {
        QString Server, Reason;
    } cases[] = {
        {"plain", "STARTTLS"},
        {"unknown", "certificado"},
        {"antiguo", "el servidor no admite TLS 1.2 o posterior"},
    };
    for (const Case& c : cases) {
        Perfil p;
        p.Puerto = smtp->Port(c.Server);
        const QString id = InsertPerfil(p);
        QString error;
        EXPECT_FALSE(EnviarEmailHTML(id, QStringLiteral("ana@cliente.test"), QStringLiteral("s"), QStringLiteral("b"), {},
                                     QString(), error));
        // The send and the account test use different fixed prefixes, but both must carry the
        // reason and never the password.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Error al enviar email: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.Reason)) << error.toStdString();
        EXPECT_FALSE(error.contains(Password));
        // The account test takes the same host and port directly instead of the stored profile,
        // and writes into the same error string.
        EXPECT_FALSE(ProbarConexionSMTP(p.Host, p.Puerto, true, User, Password, QString(), error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Fallo al conectar con el servidor SMTP: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.Reason)) << error.toStdString();
    }
    // No message was accepted and no login was ever sent, so the credentials never crossed an
    // unencrypted or unverified link.
    EXPECT_TRUE(smtp->Messages().isEmpty());
    EXPECT_TRUE(smtp->AuthAttempts().isEmpty());
}

TEST_F(EmailTest, AccountTestLogsInOnlyWithRightCredentials)
{
    const int port = smtp->Port(QStringLiteral("starttls"));
    // Host and user are trimmed, but the password is not, so a trailing blank is rejected. An
    // empty user or password skips the login and still passes, port 465 works as well, and a blank
    // host fails before any connection.
    struct Case {
        QString Host, Usuario, Password;
        int Port;
        bool Ok;
        QString Error;
    } cases[] = {
        {"127.0.0.1", User, Password, port, true, ""},
        {" 127.0.0.1 ", " " + User + " ", Password, port, true, ""},
        {"127.0.0.1", User, "equivocada", port, false, "Autenticación SMTP rechazada por el servidor."},
        {"127.0.0.1", User, Password + " ", port, false, "Autenticación SMTP rechazada por el servidor."},
        {"127.0.0.1", "", "", port, true, ""},
        {"127.0.0.1", User, "", port, true, ""},
        {"127.0.0.1", "", "", 465, true, ""},
        {"  ", User, Password, port, false, "El servidor SMTP no está especificado."},
    };
    for (const Case& c : cases) {
        // The error starts non-empty, so each case shows that success clears it to "" and failure
        // replaces it.
        QString error = QStringLiteral("previo");
        EXPECT_EQ(ProbarConexionSMTP(c.Host, c.Port, true, c.Usuario, c.Password, QStringLiteral("Sol"), error), c.Ok)
            << c.Password.toStdString() << " " << error.toStdString();
        EXPECT_EQ(error, c.Error);
    }
    // Logins only where both values were given: the two right ones and the two wrong ones.
    const QList<QJsonObject> auth = smtp->AuthAttempts();
    // Index 0 is the first case's accepted login, and index 2 is the wrong password's rejected
    // one.
    ASSERT_EQ(auth.size(), 4);
    EXPECT_EQ(auth[0].value(QStringLiteral("ok")).toBool(), true);
    EXPECT_EQ(auth[2].value(QStringLiteral("ok")).toBool(), false);
    for (const QJsonObject& a : auth) EXPECT_TRUE(a.value(QStringLiteral("tls")).toBool());
}

TEST_F(EmailTest, UnreachableServerAndBadSettingsFailWithTheirTexts)
{
    // A loopback port with no listener, so the connection is refused.
    const quint16 closed = ClosedLoopbackPort();
    QString error;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ProbarConexionSMTP(QStringLiteral("127.0.0.1"), closed, true, User, Password, QString(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Fallo al conectar con el servidor SMTP: "))) << error.toStdString();
    // The prefix alone is exactly 40 characters, so a longer text proves a reason follows it.
    EXPECT_GT(error.size(), 40);

    Perfil p;
    p.Puerto = closed;
    EXPECT_FALSE(EnviarEmailHTML(InsertPerfil(p), QStringLiteral("ana@cliente.test"), QStringLiteral("s"), QStringLiteral("b"),
                                 {}, QString(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error al enviar email: "))) << error.toStdString();

    // 70000 is beyond the 65535 TCP port range. The send reports it under "Error inesperado: ",
    // while the account test keeps its connection prefix.
    p.Puerto = 70000;
    EXPECT_FALSE(EnviarEmailHTML(InsertPerfil(p), QStringLiteral("ana@cliente.test"), QStringLiteral("s"), QStringLiteral("b"),
                                 {}, QString(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error inesperado: "))) << error.toStdString();
    EXPECT_FALSE(ProbarConexionSMTP(QStringLiteral("127.0.0.1"), 70000, true, User, Password, QString(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Fallo al conectar con el servidor SMTP: "))) << error.toStdString();

    // A wrong stored password fails the send without the password in the text.
    p.Puerto = smtp->Port(QStringLiteral("starttls"));
    // The server rejects this login, and the password must not leak into the failure text.
    p.Password = QStringLiteral("contraseña-mala");
    EXPECT_FALSE(EnviarEmailHTML(InsertPerfil(p), QStringLiteral("ana@cliente.test"), QStringLiteral("s"), QStringLiteral("b"),
                                 {}, QString(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error al enviar email: "))) << error.toStdString();
    EXPECT_FALSE(error.contains(p.Password)) << error.toStdString();
    EXPECT_TRUE(smtp->Messages().isEmpty());
}

TEST_F(EmailTest, LineBreakInAnAddressIsRefusedBeforeConnecting)
{
    Perfil p;
    p.Puerto = smtp->Port(QStringLiteral("starttls"));
    const QString id = InsertPerfil(p);
    // The first pair hides a Bcc header after a CRLF in the To field. The second puts an LF
    // between the copy addresses.
    for (const auto& [to, cc] : {std::pair<QString, QString>{"ana@cliente.test\r\nBcc: otro@x.test", ""},
                                 std::pair<QString, QString>{"ana@cliente.test", "luis@x.test\nmaria@x.test"}}) {
        QString error;
        EXPECT_FALSE(EnviarEmailHTML(id, to, QStringLiteral("s"), QStringLiteral("b"), {}, cc, error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Error al enviar email: La dirección de correo contiene un salto de línea")))
            << error.toStdString();
    }
    // The refusal comes before any connection, so there is no login and no message.
    EXPECT_TRUE(smtp->AuthAttempts().isEmpty());
    EXPECT_TRUE(smtp->Messages().isEmpty());

    // A subject's line breaks become blanks: no header can be slipped in.
    QString error;
    ASSERT_TRUE(EnviarEmailHTML(id, QStringLiteral("ana@cliente.test"), QStringLiteral("Hola\r\nBcc: otro@x.test"),
                                QStringLiteral("b"), {}, QString(), error));
    const QJsonObject m = smtp->Messages().value(0);
    // CR and LF each become one blank, so "\r\n" leaves two blanks between "Hola" and "Bcc:".
    EXPECT_EQ(H(m, "subject"), QStringLiteral("Hola  Bcc: otro@x.test"));
    EXPECT_EQ(H(m, "bcc"), QString());
    EXPECT_EQ(Rcpts(m), QStringList({"ana@cliente.test"}));
}

TEST_F(EmailTest, ALongSenderNameIsFoldedAndArrivesWhole)
{
    Perfil p;
    p.Puerto = smtp->Port(QStringLiteral("starttls"));
    // Each repeat is 33 characters; six of them make 198, and trimming the final blank leaves 197.
    // The result has blanks where a folded header can break.
    p.Nombre = QStringLiteral("Obrador central de la pasteleria ").repeated(6).trimmed();   // plain, near the column's 200
    Perfil sinBlancos = p;
    // 200 characters with no blank, so there is no natural folding point; this send only has to
    // succeed.
    sinBlancos.Nombre = QStringLiteral("x").repeated(200);
    QString error;
    ASSERT_TRUE(EnviarEmailHTML(InsertPerfil(p), QStringLiteral("ana@cliente.test"), QStringLiteral("s"), QStringLiteral("b"), {},
                                QString(), error))
        << error.toStdString();
    ASSERT_TRUE(EnviarEmailHTML(InsertPerfil(sinBlancos), QStringLiteral("ana@cliente.test"), QStringLiteral("s"),
                                QStringLiteral("b"), {}, QString(), error))
        << error.toStdString();
    ASSERT_EQ(smtp->Messages().size(), 2);
    // Only the first message's From is compared whole, after the server has unfolded it.
    EXPECT_EQ(H(smtp->Messages().value(0), "from"), p.Nombre + QStringLiteral(" <") + User + QLatin1Char('>'));
}

TEST_F(EmailTest, ProfileLoadingDefaultsAndTheGmailBlankRule)
{
    QString host, usuario, password, nombre, tel, key, ta, tc, tw, firma;
    int puerto = -1, modo = -1;
    bool ssl = false;
    // With an empty profile id and no rows, the defaults come back: empty host, port 587, SSL on,
    // mode 0.
    CargarConfigEnvio(QString(), host, puerto, ssl, usuario, password, nombre, modo, tel, key, ta, tc, tw, firma);
    EXPECT_EQ(host, QString());
    EXPECT_EQ(puerto, 587);
    EXPECT_TRUE(ssl);
    EXPECT_EQ(modo, 0);
    QString error;
    // Sending with an empty profile fails before connecting, with a text that has no send prefix.
    EXPECT_FALSE(EnviarEmailHTML(QString(), QStringLiteral("ana@cliente.test"), QStringLiteral("s"), QStringLiteral("b"), {},
                                 QString(), error));
    EXPECT_EQ(error, QStringLiteral("El servidor SMTP no está configurado."));

    // One inactive row and one active row padded with blanks; an empty id loads the active row.
    Exec(QStringLiteral("INSERT INTO ge_config_envio (nombre_perfil, smtp_host, smtp_puerto, smtp_ssl, smtp_usuario, "
                        "smtp_password, smtp_nombre, wa_modo, wa_telefono, wa_apikey, tpl_email_asunto, tpl_email_cuerpo, "
                        "tpl_wa_mensaje, firma_html, activo) VALUES ('Inactivo', 'otro.test', 25, 0, 'x', 'y', 'z', 0, '', "
                        "'', '', '', '', '', 0), ('Activo', '  smtp.test  ', 2525, 0, ' u@sol.test ', ' p w ', ' Sol ', 1, "
                        "' +34 600 ', ' k ', ' Asunto ', 'Cuerpo\\r\\n', ' Wa ', '<p>F</p> ', 1)"));
    CargarConfigEnvio(QString(), host, puerto, ssl, usuario, password, nombre, modo, tel, key, ta, tc, tw, firma);
    // Host, user, password, name, phone and key come back trimmed, and the inner blank of "p w" is
    // kept. The three templates and the signature stay exactly as stored.
    EXPECT_EQ(QStringList({host, usuario, password, nombre, tel, key, ta, tc, tw, firma}),
              QStringList({"smtp.test", "u@sol.test", "p w", "Sol", "+34 600", "k", " Asunto ", "Cuerpo\r\n", " Wa ", "<p>F</p> "}));
    EXPECT_EQ(puerto, 2525);
    EXPECT_FALSE(ssl);
    EXPECT_EQ(modo, 1);
    CargarConfigEnvio(QStringLiteral("no-numero"), host, puerto, ssl, usuario, password, nombre, modo, tel, key, ta, tc, tw, firma);
    EXPECT_EQ(host, QString());   // id 0: no such row

    // Gmail shows application passwords in groups of four: they log in without the blanks.
    const QString grouped = QStringLiteral(" abcd efgh ijkl mnop ");
    struct Case {
        QString Host;
        bool Delivered;
    } cases[] = {{"smtp.gmail.test", true}, {"127.0.0.1", false}};
    for (const Case& c : cases) {
        Perfil p;
        p.Host = c.Host;
        p.Puerto = smtp->Port(QStringLiteral("starttls"));
        p.Password = grouped;
        const QString id = InsertPerfil(p);
        CargarConfigEnvio(id, host, puerto, ssl, usuario, password, nombre, modo, tel, key, ta, tc, tw, firma);
        // For a Gmail host every blank is removed, which yields the login the test server accepts.
        // Elsewhere only the outer blanks go, so that login fails.
        EXPECT_EQ(password, c.Delivered ? Password : grouped.trimmed());
        EXPECT_EQ(EnviarEmailHTML(id, QStringLiteral("ana@cliente.test"), QStringLiteral("s"), QStringLiteral("b"), {},
                                  QString(), error),
                  c.Delivered)
            << c.Host.toStdString() << ": " << error.toStdString();
    }
    // Only the Gmail profile delivered a message.
    EXPECT_EQ(smtp->Messages().size(), 1);
    // The host is matched ignoring case; other providers keep the inner blanks.
    EXPECT_EQ(PasswordSmtp(QStringLiteral("SMTP.GMAIL.COM"), QStringLiteral(" a b ")), QStringLiteral("ab"));
    EXPECT_EQ(PasswordSmtp(QStringLiteral("smtp.office365.com"), QStringLiteral(" a b ")), QStringLiteral("a b"));
}
