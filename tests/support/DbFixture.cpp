/*
 * Gives each database test a fresh database on the server named by the environment, built from
 * db/schema.sql, with a data module connected to it as the global dmgMain; TearDown deletes the
 * module and drops the database. Creating and dropping databases goes through a separate
 * connection with no database selected.
 */
#include "DbFixture.h"
#include "uExceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <atomic>

QString ReadSourceFile(const QString& relative)
{
    QFile f(QStringLiteral(PASTELERIAS_SOURCE_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read source file");
    return QString::fromUtf8(f.readAll());
}

quint16 ClosedLoopbackPort()
{
    QTcpServer s;
    // Port 0 lets the system choose a free port, and closing right after leaves that port with no
    // listener.
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

namespace {

// A connection to the server without a database, to create and drop test databases.
void ServerExec(const QString& sql)
{
    TdmgMain admin(nullptr);
    admin.dbConn->SetParam(QStringLiteral("Database"), QString());
    admin.Connect();
    admin.dbConn->ExecSQL(sql);
}

}  // namespace

void DbTest::SetUp()
{
    if (!qEnvironmentVariableIsSet("PASTELERIAS_DB_PORT"))
        GTEST_FAIL() << "No test database server: run the tests through scripts/test";
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter keeps names apart across parallel test processes
    // and across tests of one process, e.g. t_4242_0 then t_4242_1.
    DatabaseName = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
    try {
        ServerExec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(DatabaseName));
        dmgMain = dm = new TdmgMain(nullptr);
        dm->dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
        dm->Connect();
        dm->dbConn->ExecScript(ReadSourceFile(QStringLiteral("db/schema.sql")));
    } catch (const Exception& e) {
        GTEST_FAIL() << "test database: " << e.Message().toStdString();
    }
}

void DbTest::TearDown()
{
    delete dm;
    dm = nullptr;
    dmgMain = nullptr;
    try {
        // Empty only when SetUp failed before naming a database; IF EXISTS covers a name whose
        // CREATE failed.
        if (!DatabaseName.isEmpty()) ServerExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(DatabaseName));
    } catch (const Exception& e) {
        ADD_FAILURE() << "drop test database: " << e.Message().toStdString();
    }
}

void DbTest::Exec(const QString& sql) { dm->dbConn->ExecScript(sql); }

QVariant DbTest::Scalar(const QString& sql)
{
    TDbQuery q(dm->dbConn.get(), QStringLiteral("qryScalar"));
    q.Open(sql);
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}
