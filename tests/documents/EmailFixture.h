#pragma once
// Database tests that send mail: the loopback SMTP servers, a data module whose folder holds
// a db_config.ini naming the run's test authority, port 465 routed to the implicit-TLS
// server, and sending profiles written straight into ge_config_envio.

#include "DbFixture.h"
#include "SmtpTestServer.h"
#include "TempDir.h"

#include <memory>

class EmailTest : public DbTest {
protected:
    static inline const QString User = QStringLiteral("envios@sol.test");
    static inline const QString Password = QStringLiteral("abcdefghijklmnop");

    void SetUp() override;
    void TearDown() override;

    struct Perfil {
        QString Host = QStringLiteral("127.0.0.1");
        int Puerto = 0;
        bool Ssl = true;
        QString Usuario = EmailTest::User;
        QString Password = EmailTest::Password;
        QString Nombre = QStringLiteral("Panadería Sol");
        QString Firma;
        QString NombrePerfil = QStringLiteral("Cuenta");
        QString TplAsunto, TplCuerpo;
        int Activo = 1;
    };
    // Inserts a profile and returns its id as text.
    QString InsertPerfil(const Perfil& p);

    std::unique_ptr<TSmtpTestServer> smtp;
    TempDir exeDir;
};
