#include "DbFixture.h"
#include "TempDir.h"
#include "uExceptions.h"
#include "uTransaccion.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

using ConnectionTest = DbTest;

TEST_F(ConnectionTest, ConnectFixesTheSessionCharacterSet)
{
    TDbQuery q(dm->dbConn.get());
    q.Open(QStringLiteral("SELECT @@character_set_client AS cs, @@collation_connection AS co, "
                          "@@character_set_results AS cr"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("cs")).AsString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("co")).AsString(), QStringLiteral("utf8mb4_unicode_ci"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("cr")).AsString(), QStringLiteral("utf8mb4"));
    dm->Disconnect();
    EXPECT_FALSE(dm->dbConn->Connected());
    EXPECT_THROW(q.Open(), EDatabaseError) << "queries need an open connection";
}

TEST_F(ConnectionTest, CompressionFollowsTheSetting)
{
    const auto compresion = [&] {
        return Scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                     "WHERE VARIABLE_NAME = 'COMPRESSION'")).toString();
    };
    EXPECT_EQ(compresion(), QStringLiteral("ON")) << "compressed by default";
    for (const auto& [valor, esperada] : {std::pair{"False", "OFF"}, std::pair{"True", "ON"}}) {
        dm->Disconnect();
        dm->dbConn->SetParam(QStringLiteral("Compress"), QString::fromLatin1(valor));
        dm->Connect();
        EXPECT_EQ(compresion(), QString::fromLatin1(esperada)) << valor;
    }
}

// A Galera node can roll a transaction back for a conflict with another node and still let
// the running statement end normally. The statements after it must not each commit alone:
// the whole transaction runs again. Here the server ends it with a plain ROLLBACK.
TEST_F(ConnectionTest, ATransactionTheServerEndedUnderItRunsAgainInsteadOfCommittingPieceByPiece)
{
    int intentos = 0;
    EXPECT_TRUE(EnTransaccion(*dm->dbConn, [&] {
        ++intentos;
        Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Uno')"));
        if (intentos == 1) dm->dbConn->ExecSQL(QStringLiteral("ROLLBACK"));
        Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (2, 'Dos')"));
        return true;
    }));
    EXPECT_EQ(intentos, 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM ge_obradores")).toString(), QStringLiteral("1,2"));
}

// A statement whose answer is slow to come lets its caller go on (a window keeps painting),
// says so once before and once after, and refuses statements asked from inside the wait.
TEST_F(ConnectionTest, AStatementWaitingForTheServerLetsItsCallerGoOnAndRefusesStatementsFromInsideTheWait)
{
    TDbConnection& conn = *dm->dbConn;
    std::vector<bool> avisos;
    int ticks = 0;
    QString rechazo;
    conn.OnWait = [&](bool esperando) { avisos.push_back(esperando); };
    conn.OnWaitTick = [&] {
        ++ticks;
        EXPECT_TRUE(conn.WaitingForServer());
        if (!rechazo.isEmpty()) return;
        try {
            Scalar(QStringLiteral("SELECT 1"));
        } catch (const EDatabaseError& e) {
            rechazo = e.Message();
        }
    };
    const auto olvidar = qScopeGuard([&] {
        conn.OnWait = nullptr;
        conn.OnWaitTick = nullptr;
    });

    EXPECT_EQ(Scalar(QStringLiteral("SELECT 1 + 1")).toInt(), 2);
    avisos.clear();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SLEEP(1) + 3")).toInt(), 3) << "the answer arrives whole";
    EXPECT_EQ(avisos, (std::vector<bool>{true, false}));
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(rechazo.contains(QStringLiteral("esperando la respuesta del servidor"))) << rechazo.toStdString();
    EXPECT_FALSE(conn.WaitingForServer());

    // Errors, transactions and the next statements go on as before.
    try {
        Exec(QStringLiteral("SELECT * FROM no_existe"));
        ADD_FAILURE() << "no error";
    } catch (const EDbEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), 1146);
    }
    {
        TDbTransaction tx(conn);
        Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Uno')"));
        tx.Commit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nombre FROM ge_obradores WHERE id = 1")).toString(), QStringLiteral("Uno"));
}

// The read time-out still ends a wait that lets its caller go on, and the next statement
// finds the connection made again.
TEST_F(ConnectionTest, TheReadTimeOutStillEndsAWaitThatLetsItsCallerGoOn)
{
    TDbConnection& conn = *dm->dbConn;
    conn.SetParam(QStringLiteral("ReadTimeout"), QStringLiteral("1"));
    conn.Reopen();
    int ticks = 0;
    conn.OnWaitTick = [&] { ++ticks; };
    const auto olvidar = qScopeGuard([&] { conn.OnWaitTick = nullptr; });
    try {
        Scalar(QStringLiteral("SELECT SLEEP(5)"));
        ADD_FAILURE() << "the server answered within the time-out";
    } catch (const EDbEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), 2013) << e.Message().toStdString();
    }
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 5")).toInt(), 5);
}

TEST(ConnectFailure, UnreachableServerGivesTheConnectionErrorAndStaysClosed)
{
    TdmgMain dm(nullptr);
    dm.dbConn->SetParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    dm.dbConn->SetParam(QStringLiteral("Port"), QString::number(ClosedLoopbackPort()));
    try {
        dm.Connect();
        FAIL() << "connected to nothing";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error al conectar con la Base de Datos: "))) << e.Message().toStdString();
        EXPECT_GT(e.Message().size(), 40) << "carries the cause";
    }
    EXPECT_FALSE(dm.dbConn->Connected());
    // Setting the connection open directly raises the engine error itself.
    try {
        dm.dbConn->SetConnected(true);
        FAIL();
    } catch (const EDbEngineError& e) {
        // can't connect (2002 from MariaDB's client, 2003 from MySQL's)
        EXPECT_TRUE(e.ErrorCode() == 2002 || e.ErrorCode() == 2003) << e.ErrorCode() << " " << e.Message().toStdString();
    }
}

TEST_F(ConnectionTest, WrongPasswordIsRefusedByTheServer)
{
    TdmgMain other(nullptr);
    other.dbConn->SetParam(QStringLiteral("Password"), QStringLiteral("no-es-esta"));
    try {
        other.dbConn->Open();
        FAIL();
    } catch (const EDbEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), 1045);
    }
}

TEST(ClientLibrary, IsLoadedFromTheFileTheDataModuleChose)
{
    if (!qEnvironmentVariableIsSet("PASTELERIAS_DB_PORT")) GTEST_FAIL() << "run through scripts/test";
    TempDir exe;
    exe.CopyInstalledSettings();
    QDir().mkpath(exe.Path(QStringLiteral("librerias")));
    // The system's client library, copied where an installation would keep its own.
    const QString system = QStringLiteral(PASTELERIAS_SYSTEM_CLIENT_LIB);
    if (!QFile::exists(system)) GTEST_SKIP() << "no system client library at " << system.toStdString();
    const QString copy = exe.Path(QStringLiteral("librerias/") + ClientLibraryFileName());
    ASSERT_TRUE(QFile::copy(system, copy));
    TdmgMain dm(nullptr, exe.Path());
    dm.dbConn->SetParam(QStringLiteral("Database"), QString());
    dm.Connect();
    EXPECT_EQ(dm.dbConn->Api().LoadedFrom, copy);
}

TEST(ClientLibrary, AFileThatIsNoLibraryFailsTheConnectionClearly)
{
    TempDir exe;
    exe.CopyInstalledSettings();
    exe.Write(QStringLiteral("librerias/") + ClientLibraryFileName(), "not a library");
    TdmgMain dm(nullptr, exe.Path());
    try {
        dm.Connect();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("biblioteca cliente"))) << e.Message().toStdString();
    }
}

}  // namespace
