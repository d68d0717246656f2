// A connection that the server drops: noticed and made again between operations, never inside
// a transaction; and lists of servers, tried in turn.
#include "DbFixture.h"
#include "QStringPrinter.h"
#include "uExceptions.h"

#include <QThread>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Each case's expected text is the Text() of every parsed address joined by single spaces. Entries
// are split on commas or semicolons, surrounding spaces and empty entries are dropped, an entry
// without its own port takes the given one, and IPv6 hosts are written in brackets.
TEST(ServerList, EntriesWithAndWithoutPorts)
{
    // An empty port leaves the address with no port at all, as in "[::1]", while an empty server
    // list still yields one entry with an empty host.
    struct Case { const char* servers; const char* port; const char* expected; };
    const Case cases[] = {
        {"db1", "3306", "db1:3306"},
        {"db1,db2,db3", "3307", "db1:3307 db2:3307 db3:3307"},
        {" db1:3310 ; db2 ,, 10.0.0.3:3312 ", "3306", "db1:3310 db2:3306 10.0.0.3:3312"},
        {"[::1]:3308,[fe80::1]", "3306", "[::1]:3308 [fe80::1]:3306"},
        {"::1", "", "[::1]"},
        {"", "3306", ":3306"},   // the client library's default host
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const TServerAddress& a : ParseServerList(QString::fromUtf8(c.servers), QString::fromUtf8(c.port), QStringLiteral("dbConn")))
            got << a.Text();
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromUtf8(c.expected)) << c.servers;
    }
    // Each input must throw: a port of 0, a port above 65535, a non-numeric port even when a later
    // entry is valid, and an unclosed bracket.
    for (const char* bad : {"db1:0", "db1:65536", "db1:abc,db2", "[::1"}) {
        try {
            ParseServerList(QString::fromUtf8(bad), QStringLiteral("3306"), QStringLiteral("dbConn"));
            // Reached only when nothing was thrown; ADD_FAILURE lets the loop go on so every bad
            // input is checked.
            ADD_FAILURE() << bad;
        } catch (const EDatabaseError& e) {
            // The message starts with the name passed as the third argument, followed by ": ".
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("dbConn: "))) << e.Message().toStdString();
        }
    }
}

// Adds to DbTest the means to drop the data module's session from outside and to record the states
// its connection reports.
class ReconnectTest : public DbTest {
protected:
    // Ends the data module's session from another connection, as a server restart does.
    void KillSession()
    {
        // The id is read through the data module's own connection, so the KILL ends the session
        // under test and not the one that sends it.
        const qint64 id = Scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        // A second data module gives a separate connection from which to send the KILL.
        TdmgMain admin(nullptr);
        admin.Connect();
        admin.dbConn->ExecSQL(QStringLiteral("KILL %1").arg(id));
    }
    // Lets the connection sit idle long enough to be checked before its next statement.
    static void Idle() { QThread::msleep(TDbConnection::CheckAfterIdleMs + 200); }

    // Records each state the connection reports from now on, in order, so a test can compare the
    // whole sequence.
    void Watch()
    {
        // Replaces any earlier OnStateChange handler and captures this, so it must not be called
        // after the fixture is gone.
        dm->dbConn->OnStateChange = [this](TConnectionState s) { estados.push_back(s); };
    }
    // Stays empty unless Watch was called.
    std::vector<TConnectionState> estados;
};

TEST_F(ReconnectTest, ADroppedIdleConnectionIsMadeAgainBeforeTheNextOperation)
{
    // Watch comes before the first query, so the expected sequence shows that this first query
    // reported no state change.
    Watch();
    const QVariant before = Scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    KillSession();
    // Idle waits past CheckAfterIdleMs, so the connection is checked before the next statement and
    // made again instead of the statement failing.
    Idle();
    TDbQuery q(dm->dbConn.get());
    // One query reads the session id, collation and database, to show the new session is set up
    // like the first.
    q.Open(QStringLiteral("SELECT CONNECTION_ID() AS id, @@collation_connection AS co, DATABASE() AS db"));
    EXPECT_NE(q.FieldByName(QStringLiteral("id")).Value(), before) << "a new session";
    EXPECT_EQ(q.FieldByName(QStringLiteral("co")).AsString(), QStringLiteral("utf8mb4_unicode_ci")) << "set up like the first";
    EXPECT_EQ(q.FieldByName(QStringLiteral("db")).AsString(), DatabaseName);
    EXPECT_EQ(estados, (std::vector<TConnectionState>{TConnectionState::Reconnecting, TConnectionState::Connected}));
    EXPECT_EQ(dm->dbConn->State(), TConnectionState::Connected);
}

// No Idle here: nothing checks the connection first, so the statement is sent on the dead session
// and fails.
TEST_F(ReconnectTest, AStatementThatFindsTheConnectionGoneFailsAndTheNextOneRuns)
{
    TDbQuery q(dm->dbConn.get());
    q.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM ge_obradores WHERE id > :id"));   // prepared before the loss
    q.ParamByName(QStringLiteral("id")).SetAsInteger(0);
    q.Open();
    q.Close();
    KillSession();
    q.ParamByName(QStringLiteral("id")).SetAsInteger(0);
    try {
        q.Open();
        FAIL() << "ran on a dropped connection";
    } catch (const EDbEngineError& e) {
        // Either of these two client error codes is accepted.
        EXPECT_TRUE(e.ErrorCode() == 2013 || e.ErrorCode() == 2006) << e.ErrorCode() << " " << e.Message().toStdString();
    }
    // The failed statement leaves the connection marked Connected, so it is made again before the
    // next statement.
    EXPECT_TRUE(dm->dbConn->Connected()) << "still wanted: made again before the next statement";
    q.ParamByName(QStringLiteral("id")).SetAsInteger(0);
    // The same query object runs on the new session; a count of 0 shows no row has an id above 0.
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 0);
}

TEST_F(ReconnectTest, ALossInsideATransactionFailsItWholeAndNothingOfItIsWritten)
{
    // Row 1 is written outside the transaction and must survive the loss.
    Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Uno')"));
    try {
        // When the exception leaves the try block, tx is destroyed without Commit.
        TDbTransaction tx(*dm->dbConn);
        Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (2, 'Dos')"));
        KillSession();
        // The idle wait makes the connection due for its check, so only the open transaction keeps
        // the next statement from running on a new session.
        Idle();
        // Not run on a new connection: that would commit half the transaction on its own.
        Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (3, 'Tres')"));
        tx.Commit();
        FAIL() << "the transaction survived its connection";
    } catch (const EDbEngineError& e) {
        EXPECT_TRUE(e.ErrorCode() == 2013 || e.ErrorCode() == 2006) << e.ErrorCode() << " " << e.Message().toStdString();
    }
    // The connection no longer counts as in a transaction after the failure.
    EXPECT_FALSE(dm->dbConn->InTransaction());
    // Only row 1 remains: row 2 went with the killed session.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM ge_obradores")).toString(), QStringLiteral("1"));
    {
        // Repeating id 2 in a fresh transaction shows it was never written and the connection
        // works again.
        TDbTransaction tx(*dm->dbConn);
        Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (2, 'Dos')"));
        tx.Commit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM ge_obradores")).toString(), QStringLiteral("1,2"))
        << "the same operation succeeds afterwards";
}

TEST_F(ReconnectTest, ACommitThatLosesTheConnectionReportsIt)
{
    TDbTransaction tx(*dm->dbConn);
    Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (4, 'Cuatro')"));
    KillSession();
    EXPECT_THROW(tx.Commit(), EDbEngineError);
    // The count runs on a session made again after the failed commit, and finds the row
    // uncommitted.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_obradores")).toInt(), 0);
}

TEST_F(ReconnectTest, ServersAreTriedInTurnAndTheLastRefusalIsReported)
{
    const QString port = qEnvironmentVariable("PASTELERIAS_DB_PORT");
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(ClosedLoopbackPort());
    {
        TdmgMain m(nullptr);
        // The refusing address comes first, so the connection must go on to the second entry.
        m.dbConn->SetParam(QStringLiteral("Server"), closed + QStringLiteral(",127.0.0.1:") + port);
        m.dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
        m.Connect();
        EXPECT_EQ(m.dbConn->CurrentServer(), QStringLiteral("127.0.0.1:") + port) << "the first that answers";
    }
    TdmgMain none(nullptr);
    // Both entries refuse, so the error comes from the last one tried.
    none.dbConn->SetParam(QStringLiteral("Server"), closed + QLatin1Char(',') + closed);
    try {
        none.Connect();
        FAIL();
    } catch (const EDbEngineError& e) {
        EXPECT_TRUE(e.ErrorCode() == 2002 || e.ErrorCode() == 2003) << e.ErrorCode();
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error al conectar con la Base de Datos: ")));
    }
    EXPECT_FALSE(none.dbConn->Connected());
    // After every server refused, the state is Disconnected.
    EXPECT_EQ(none.dbConn->State(), TConnectionState::Disconnected);
}

TEST_F(ReconnectTest, NewSettingsApplyAtOnceAndTheScreensKeepWhatTheyRead)
{
    // Opened before the settings change, this query stands for data a screen has already read.
    TDbQuery shown(dm->dbConn.get());
    Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Uno')"));
    shown.Open(QStringLiteral("SELECT nombre FROM ge_obradores"));
    const QVariant before = Scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    dm->dbConn->SetParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1:") + qEnvironmentVariable("PASTELERIAS_DB_PORT"));
    // ConnectAgain applies the new Server at once, which shows in a different session id.
    dm->ConnectAgain();
    EXPECT_NE(Scalar(QStringLiteral("SELECT CONNECTION_ID()")), before);
    // The open query keeps its rows across the new connection.
    EXPECT_TRUE(shown.Active());
    EXPECT_EQ(shown.FieldByName(QStringLiteral("nombre")).AsString(), QStringLiteral("Uno"));
}

}  // namespace
