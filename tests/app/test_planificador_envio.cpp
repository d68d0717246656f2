// `planificador enviar` and `probar-smtp` against the loopback SMTP servers: the program runs
// from a folder of its own whose db_config.ini names the run's test mail authority.

#include "EmailFixture.h"
#include "PlanificadorRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test runs the program from exeDir, the folder of its own that the file comment describes,
// so that the db_config.ini there is the one it reads. SetUp puts the built binary into that
// folder before any test body calls Run.
class PlanificadorEnvioTest : public EmailTest {
protected:
    void SetUp() override
    {
        EmailTest::SetUp();
        // A fatal failure in EmailTest::SetUp leaves no usable folder or server, so nothing is
        // linked or copied; gtest then skips the test body.
        if (HasFatalFailure()) return;
        programa = exeDir.Path(QStringLiteral("planificador"));
        // The freshly built binary sits next to the test executable. An ASSERT that fails on the
        // copy ends SetUp with a fatal failure, so no test runs against a missing program.
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/planificador");
        // A hard link when the folders share a file system, else a copy.
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(programa).constData()) != 0)
            ASSERT_TRUE(QFile::copy(built, programa));
    }

    // Passes programa, the copy inside exeDir, as the program to start, so every run in this
    // fixture reads that folder's configuration.
    TProgramRun Run(const QStringList& args) { return RunPlanificador(DatabaseName, args, programa); }

    // Inserts a sending profile on the server's "starttls" port and returns its id as text, ready
    // for --perfil. The default password is the one the server accepts; the tests pass "otra
    // clave" to get a profile the server refuses.
    QString PerfilStartTls(const QString& password = Password)
    {
        Perfil p;
        p.Puerto = smtp->Port(QStringLiteral("starttls"));
        p.Password = password;
        return InsertPerfil(p);
    }

    // Empty until SetUp fills it; Run depends on SetUp having set it.
    QString programa;
};

// Reads the array under key as strings. A missing key or a value that is not an array gives an
// empty list, because Qt turns both into an empty array.
QStringList Lista(const QJsonObject& m, const char* key)
{
    QStringList out;
    for (const auto& v : m.value(QString::fromLatin1(key)).toArray()) out << v.toString();
    return out;
}

// The body file starts with a UTF-8 byte order mark and ends its first line with CRLF. The
// expected body has no mark but keeps the CRLF, so the program strips only the mark. The --cc
// value "a; b" becomes two recipients, listed after the --para one.
TEST_F(PlanificadorEnvioTest, EnviarSendsTheFilesWithTheBodyFromAFile)
{
    const QString perfil = PerfilStartTls();
    const QString hoja = exeDir.Write(QStringLiteral("hoja.pdf"), QByteArray("%PDF-1.4 hoja de producción\n"));
    const QString cuerpo = exeDir.Write(QStringLiteral("cuerpo.txt"), QByteArray("\xEF\xBB\xBFHoja de mañana adjunta.\r\nObrador Uno"));
    const TProgramRun run = Run({"enviar", "--perfil", perfil, "--para", "obrador@sol.test", "--cc", "jefe@sol.test; calidad@sol.test",
                                 "--asunto", "Hoja de producción 10/03", "--cuerpo-archivo", cuerpo, hoja});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringList{QStringLiteral("Email enviado correctamente.")});
    EXPECT_EQ(run.Err, QString());

    const QList<QJsonObject> messages = smtp->Messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject& m = messages[0];
    // The server reports whether the session was upgraded before the message arrived.
    EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool()) << "STARTTLS, the certificate checked against the named authority";
    EXPECT_EQ(Lista(m, "rcpt_tos"), (QStringList{"obrador@sol.test", "jefe@sol.test", "calidad@sol.test"}));
    EXPECT_EQ(m.value(QStringLiteral("headers")).toObject().value(QStringLiteral("subject")).toString(),
              QStringLiteral("Hoja de producción 10/03"));
    const QJsonArray parts = m.value(QStringLiteral("parts")).toArray();
    // The message has exactly two parts: the body text first, then the single attachment.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(TSmtpTestServer::PartData(parts[0].toObject())), QStringLiteral("Hoja de mañana adjunta.\r\nObrador Uno"));
    EXPECT_EQ(parts[1].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("hoja.pdf"));
    EXPECT_EQ(TSmtpTestServer::PartData(parts[1].toObject()), QByteArray("%PDF-1.4 hoja de producción\n"));
}

// Three different causes make a run fail: a missing attachment, a password the server refuses, and
// an unknown profile id. Each one must exit with 1, print nothing on standard output, and deliver
// no message.
TEST_F(PlanificadorEnvioTest, EnviarFailuresExitWithOneAndSendNothing)
{
    const QString bueno = PerfilStartTls();
    const QString rechazado = PerfilStartTls(QStringLiteral("otra clave"));
    const QString hoja = exeDir.Write(QStringLiteral("hoja.pdf"), QByteArray("%PDF-1.4\n"));
    const QString ausente = exeDir.Path(QStringLiteral("no-existe.pdf"));
    struct Case {
        QString perfil;
        QString archivo;
        QString error;   // standard error, or how it starts
    };
    const Case cases[] = {
        {bueno, ausente, QStringLiteral("El archivo adjunto no existe:\n") + ausente + QLatin1Char('\n')},
        {rechazado, hoja, QStringLiteral("Error al enviar email: ")},
        {QStringLiteral("999"), hoja, QStringLiteral("ERROR: No hay perfil de envío con id 999\n")},
    };
    // The refused case is matched only by its opening words, because the server's reason follows
    // them in the message.
    for (const Case& c : cases) {
        const TProgramRun run = Run({"enviar", "--perfil", c.perfil, "--para", "obrador@sol.test", "--asunto", "Hoja", "--cuerpo",
                                     "Adjunta", c.archivo});
        EXPECT_EQ(run.ExitCode, 1) << c.error.toStdString();
        EXPECT_TRUE(run.Err.startsWith(c.error)) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty()) << c.error.toStdString();
    }
    // Checked once after all three runs, so none of the cases may have delivered anything.
    EXPECT_TRUE(smtp->Messages().isEmpty());
}

// The body file is read only when it is a regular file of a sensible size: a device or a FIFO
// is refused before it is opened (it could block or never end), a huge file before it is read.
TEST_F(PlanificadorEnvioTest, TheBodyFileMustBeARegularFileOfAMessagesSize)
{
    const QString perfil = PerfilStartTls();
    const QString hoja = exeDir.Write(QStringLiteral("hoja.pdf"), QByteArray("%PDF-1.4\n"));
    const QString fifo = exeDir.Path(QStringLiteral("tuberia.txt"));
    // The pipe has no writer, so a program that opened it to read would wait for one.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // One byte over the limit, 1024 * 1024 + 1, is refused; justo, at exactly 1024 * 1024 bytes,
    // is the largest size allowed.
    const QString grande = exeDir.Write(QStringLiteral("grande.txt"), QByteArray(1024 * 1024 + 1, 'a'));
    const QString justo = exeDir.Write(QStringLiteral("justo.txt"), QByteArray(1024 * 1024, 'a'));
    const QString noNormal = QStringLiteral("ERROR: No se pudo leer el cuerpo del mensaje \"%1\": no es un archivo normal\n");
    // Each entry is a path and the exact standard error its run must produce. /dev/zero is a
    // character device whose reads never reach an end.
    const QString rutas[][2] = {
        {QStringLiteral("/dev/zero"), noNormal.arg(QStringLiteral("/dev/zero"))},
        {fifo, noNormal.arg(fifo)},
        {grande, QStringLiteral("ERROR: El cuerpo del mensaje \"%1\" ocupa más de 1 MB, el máximo para el texto de un correo; "
                                "envíelo como archivo adjunto.\n").arg(grande)},
    };
    for (const auto& [ruta, error] : rutas) {
        const TProgramRun run = Run({"enviar", "--perfil", perfil, "--para", "obrador@sol.test", "--asunto", "Hoja",
                                     "--cuerpo-archivo", ruta, hoja});
        EXPECT_EQ(run.ExitCode, 1) << ruta.toStdString();
        EXPECT_EQ(run.Err, error);
    }
    // Checked before the boundary run below, which is expected to send a message.
    EXPECT_TRUE(smtp->Messages().isEmpty());
    const TProgramRun run = Run({"enviar", "--perfil", perfil, "--para", "obrador@sol.test", "--asunto", "Hoja",
                                 "--cuerpo-archivo", justo, hoja});
    EXPECT_EQ(run.ExitCode, 0) << "exactly 1 MB is a body: " << run.Err.toStdString();
}

// A working profile prints the same two lines the profile editor shows. Three profiles are
// refused: a wrong password, a host made only of spaces (so blank text counts as no server), and
// an unknown id. Each of these exits with 1 and leaves standard output empty.
TEST_F(PlanificadorEnvioTest, ProbarSmtpShowsWhatTheEditorWouldSay)
{
    const TProgramRun bien = Run({"probar-smtp", "--perfil", PerfilStartTls()});
    EXPECT_EQ(bien.ExitCode, 0) << bien.Err.toStdString();
    EXPECT_EQ(bien.Out, (QStringList{QStringLiteral("¡Conexión y autenticación SMTP exitosa!"),
                                     QStringLiteral("El servidor ha respondido y autenticado la cuenta correctamente.")}));

    Perfil sinServidor;
    sinServidor.Host = QStringLiteral("  ");
    struct Case {
        QString perfil;
        QString error;
    };
    const Case cases[] = {
        {PerfilStartTls(QStringLiteral("otra clave")),
         QStringLiteral("Error al probar la conexión SMTP:\n\nAutenticación SMTP rechazada por el servidor.\n")},
        {InsertPerfil(sinServidor), QStringLiteral("Por favor, introduzca el servidor SMTP.\n")},
        {QStringLiteral("999"), QStringLiteral("ERROR: No hay perfil de envío con id 999\n")},
    };
    for (const Case& c : cases) {
        const TProgramRun run = Run({"probar-smtp", "--perfil", c.perfil});
        EXPECT_EQ(run.ExitCode, 1) << c.error.toStdString();
        EXPECT_EQ(run.Err, c.error);
        EXPECT_TRUE(run.Out.isEmpty()) << c.error.toStdString();
    }
    // Even the successful test above must leave smtp_probado unset in every profile.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_config_envio WHERE smtp_probado = 1")).toInt() == 0)
        << "a test from the command line stores nothing";
}

TEST_F(PlanificadorEnvioTest, TheNightlyJobPlansSavesPrintsAndSends)
{
    // Seeds the same catalogue the race tests use, because plan 5 needs its base mass, mother
    // dough, first kneading and the product recipe.
    Exec(QStringLiteral(
        "INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central');"
        "INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Uno');"
        "INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote) VALUES "
        "  (5, 'Masa Base Panettone', 1, 0, 'MB'), (3, 'Masa Madre', 0, 1, 'MM'), (22, '1er Empaste', 0, 0, 'E1'),"
        "  (10, 'Panettone Clásico', 0, 0, 'C');"
        "INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (101, 'CL', 'Clásico 1 kg');"
        "INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (10, 101, 189);"));
    const QString perfil = PerfilStartTls();
    // The path is not written beforehand: the plan run creates the PDF there, and the send run
    // attaches that same file.
    const QString hoja = exeDir.Path(QStringLiteral("hoja_2026-03-10.pdf"));
    const TProgramRun plan = Run({"--fecha", "2026-03-10", "--obrador", "1", "plan", "5", "--masas", "4", "--plantilla", "100",
                                  "--guardar", "--pdf", hoja});
    ASSERT_EQ(plan.ExitCode, 0) << plan.Err.toStdString();
    // The number of orders the saved plan is expected to write for four masses of recipe 5.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones")).toInt(), 6);
    const TProgramRun envio = Run({"enviar", "--perfil", perfil, "--para", "obrador@sol.test", "--asunto",
                                   "Hoja de producción 2026-03-10", "--cuerpo", "Hoja de producción de mañana adjunta.", hoja});
    ASSERT_EQ(envio.ExitCode, 0) << envio.Err.toStdString();

    const QList<QJsonObject> messages = smtp->Messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonArray parts = messages[0].value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 2);
    QFile pdf(hoja);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Comparing with == inside EXPECT_TRUE means a mismatch prints only the message, not the bytes
    // of two PDFs.
    EXPECT_TRUE(TSmtpTestServer::PartData(parts[1].toObject()) == pdf.readAll()) << "the sheet as printed";
}

TEST_F(PlanificadorEnvioTest, WrongUsageOfTheMailOrdersExitsWithTwo)
{
    // A complete, valid send command. Two of the cases below are built from it: one without the
    // final file, and one with a second body added.
    const QStringList base = {"enviar", "--perfil", "1", "--para", "a@sol.test", "--asunto", "Hoja", "--cuerpo", "Texto", "hoja.pdf"};
    // Profile 1 need not exist. These runs are expected to stop at the usage check with exit code
    // 2, before any profile lookup, which would give 1. The cases also cover "uno" as a
    // non-numeric profile, --para followed straight by another option, probar-smtp without a
    // profile, and probar-smtp given --para, which it does not take.
    const QList<QStringList> cases = {
        {"enviar", "--para", "a@sol.test", "--asunto", "Hoja", "--cuerpo", "Texto", "hoja.pdf"},          // no profile
        {"enviar", "--perfil", "1", "--asunto", "Hoja", "--cuerpo", "Texto", "hoja.pdf"},                 // no recipient
        {"enviar", "--perfil", "1", "--para", "a@sol.test", "--cuerpo", "Texto", "hoja.pdf"},             // no subject
        {"enviar", "--perfil", "1", "--para", "a@sol.test", "--asunto", "Hoja", "hoja.pdf"},              // no body
        base.mid(0, base.size() - 1),                                                                      // no file
        base + QStringList{"--cuerpo-archivo", "c.txt"},                                                   // two bodies
        {"enviar", "--perfil", "uno", "--para", "a@sol.test", "--asunto", "Hoja", "--cuerpo", "Texto", "hoja.pdf"},
        {"enviar", "--perfil", "1", "--para", "--asunto", "Hoja", "--cuerpo", "Texto", "hoja.pdf"},
        {"probar-smtp"},
        {"probar-smtp", "--perfil", "1", "--para", "a@sol.test"},
    };
    for (const QStringList& args : cases) {
        const TProgramRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("Uso: planificador"))) << args.join(' ').toStdString();
    }
}

}  // namespace
