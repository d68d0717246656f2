/*
 * Builds the mail-test fixture on top of the database fixture. It starts the loopback SMTP server
 * with a fixed login, writes a db_config.ini naming that server's CA file into a temporary folder,
 * and replaces the fixture's data module with one rooted in that folder but connected to the same
 * database. It then routes SMTP connections to the server's ports. TearDown clears that routing
 * before it stops the server. InsertPerfil writes one sending profile row and reads back its id.
 */
#include "EmailFixture.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uSmtpTransport.h"

void EmailTest::SetUp()
{
    DbTest::SetUp();
    // Stops here after a fatal failure in the base setup, so nothing is built on it.
    if (HasFatalFailure()) return;
    smtp = std::make_unique<TSmtpTestServer>(User, Password);
    ASSERT_TRUE(smtp->Started()) << smtp->Error().toStdString();
    exeDir.Write(QStringLiteral("db_config.ini"),
                 QStringLiteral("[Correo]\r\nCertificadoCA=%1\r\n").arg(smtp->CaFile()).toUtf8());
    exeDir.CopyInstalledSettings();
    // The same database, seen by a data module that lives in the test's folder.
    delete dm;
    // dm and dmgMain are both set to the new module, so neither still points at the deleted one.
    dmgMain = dm = new TdmgMain(nullptr, exeDir.Path());
    dm->dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
    dm->Connect();
    // Each entry reads host:port:host:port. Loopback port 465 is sent to the implicit-TLS server.
    // smtp.gmail.test on the STARTTLS port number is sent to that same port on loopback.
    SetSmtpConnectTo({QStringLiteral("127.0.0.1:465:127.0.0.1:%1").arg(smtp->Port(QStringLiteral("implicit"))),
                      QStringLiteral("smtp.gmail.test:%1:127.0.0.1:%1").arg(smtp->Port(QStringLiteral("starttls")))});
}

void EmailTest::TearDown()
{
    // The routing is cleared first, so nothing connects to a server that is about to stop.
    SetSmtpConnectTo({});
    smtp.reset();
    DbTest::TearDown();
}

QString EmailTest::InsertPerfil(const Perfil& p)
{
    TDbQuery q(dm->dbConn.get(), QStringLiteral("qryPerfil"));
    q.SetSQL(QStringLiteral("INSERT INTO ge_config_envio (nombre_perfil, smtp_host, smtp_puerto, smtp_ssl, smtp_usuario, "
                            "smtp_password, smtp_nombre, firma_html, tpl_email_asunto, tpl_email_cuerpo, activo) VALUES "
                            "(:n, :h, :p, :s, :u, :pw, :nom, :f, :ta, :tc, :a)"));
    q.ParamByName(QStringLiteral("n")).SetAsString(p.NombrePerfil);
    q.ParamByName(QStringLiteral("h")).SetAsString(p.Host);
    q.ParamByName(QStringLiteral("p")).SetAsInteger(p.Puerto);
    q.ParamByName(QStringLiteral("s")).SetAsInteger(p.Ssl ? 1 : 0);
    q.ParamByName(QStringLiteral("u")).SetAsString(p.Usuario);
    q.ParamByName(QStringLiteral("pw")).SetAsString(p.Password);
    q.ParamByName(QStringLiteral("nom")).SetAsString(p.Nombre);
    q.ParamByName(QStringLiteral("f")).SetAsString(p.Firma);
    q.ParamByName(QStringLiteral("ta")).SetAsString(p.TplAsunto);
    q.ParamByName(QStringLiteral("tc")).SetAsString(p.TplCuerpo);
    q.ParamByName(QStringLiteral("a")).SetAsInteger(p.Activo);
    q.ExecSQL();
    // The id is taken as the largest id in the table. It is the new row's id only while no other
    // insert happens in between.
    return Scalar(QStringLiteral("SELECT MAX(id) FROM ge_config_envio")).toString();
}
