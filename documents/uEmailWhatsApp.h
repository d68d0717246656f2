#pragma once
// Sending documents by e-mail: reads a sending profile (a row of ge_config_envio), composes
// the message (plain text or HTML with the profile's signature, documents attached) and hands
// it to the profile's SMTP server; also tests an SMTP account. WhatsApp settings are stored
// and loaded only.

#include <QString>
#include <QStringList>

// Prepares the TLS library once per process.
void InicializarOpenSSL();
bool OpenSSLInicializado();

// The password an SMTP login uses: trimmed, and without blanks for Gmail hosts (Google shows
// its application passwords in groups separated by blanks).
QString PasswordSmtp(const QString& AHost, const QString& APassword);

// The profile AIdPerfil ('' for the first active one). Without a row: host '', port 587,
// TLS on, everything else empty or 0. Database errors propagate.
void CargarConfigEnvio(const QString& AIdPerfil, QString& AHost, int& APuerto, bool& AUsarSsl, QString& AUsuario,
                       QString& APassword, QString& ANombre, int& AWaModo, QString& AWaTelefono, QString& AWaApiKey,
                       QString& ATplAsunto, QString& ATplCuerpo, QString& ATplWa, QString& AFirmaHtml);

// Sends the message from the profile's account; true when the server accepted it, else
// false with the reason in AError. Only database errors (loading the profile) escape.
// ACopia holds blind copies: they receive the message, no header names them.
bool EnviarEmailHTML(const QString& AIdPerfil, const QString& APara, const QString& AAsunto, const QString& ACuerpo,
                     const QStringList& AAdjuntos, const QString& ACopia, QString& AError);

// Connects to an SMTP server and logs in when both user and password are given.
bool ProbarConexionSMTP(const QString& AHost, int APuerto, bool AUsarSsl, const QString& AUsuario,
                        const QString& APassword, const QString& ANombre, QString& AError);
