#include "DbFixture.h"
#include "TempDir.h"
#include "uExceptions.h"
#include "uTransaccion.h"

#include <QFile>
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
