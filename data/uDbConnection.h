#pragma once
// The database connection: named parameters (Server, Port, Database, User_Name, Password,
// CharacterSet, Compress, TinyIntFormat, LoginTimeout, ReadTimeout, WriteTimeout, DriverID),
// explicit transactions and the run-time loaded client library. A lost connection fails the
// statement, and the transaction it was in, as a whole; before the next statement outside a
// transaction the connection notices it and connects again, to the next server of the list
// when Server names several ("db1,db2:3307,db3"). A server that stops answering fails the
// statement after ReadTimeout / WriteTimeout seconds (DefaultIoTimeout when unset).

#include "uMariaDbApi.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

class TDbQuery;

// Where the client library comes from: a file, or (empty) the search folder and then the
// system's default search.
struct TMySQLDriverLink {
    QString VendorLib;
    QString SearchFolder;
};

enum class TConnectionState { Disconnected, Connected, Reconnecting };

struct TServerAddress {
    QString Host;
    unsigned Port = 0;   // 0: the client library's default
    QString Text() const;   // "host:port" as a user would write it
};

// Reads a server list: entries separated by commas (or semicolons), each "host" or
// "host:port" ("[v6-address]:port" for IPv6); an entry without a port takes `defaultPort`
// (empty: the client library's default). Raises EDatabaseError naming a port that is not a
// number from 1 to 65535, or an empty list. `owner` prefixes the messages.
std::vector<TServerAddress> ParseServerList(const QString& servers, const QString& defaultPort, const QString& owner);

class TDbConnection {
public:
    // Long enough for the longest statement of the planning over a large database.
    static constexpr unsigned DefaultIoTimeout = 600;

    explicit TDbConnection(QString name = QStringLiteral("dbConn"));
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    QString Name;
    TMySQLDriverLink* DriverLink = nullptr;

    // Parameters, names compared without regard to case.
    QString Param(const QString& name) const;
    void SetParam(const QString& name, const QString& value);
    bool HasParam(const QString& name) const;
    // Takes another connection's parameters, client library and session statements, with the
    // server it is on (or was last on) as the only one: a second connection to the same server.
    void CopySettingsFrom(const TDbConnection& other);

    // True from Open to Close, also while a lost connection waits to be made again.
    bool Connected() const { return FHandle != nullptr || FLost; }
    void SetConnected(bool on) { on ? Open() : Close(); }
    bool HandleOpen() const { return FHandle != nullptr; }
    // Connects to the first server of the list that answers.
    void Open();
    void Close();
    // Connects again with the present parameters (new settings applied at once), keeping the
    // rows the queries have read. Refused inside a transaction.
    void Reopen();

    TConnectionState State() const { return FState; }
    // The server of the list in use (or last used), "host:port".
    QString CurrentServer() const { return FCurrent.Host.isEmpty() && !FCurrent.Port ? Param(QStringLiteral("Server")) : FCurrent.Text(); }
    // Told of every change of State (a status bar, for one).
    std::function<void(TConnectionState)> OnStateChange;
    // Told before and after connecting and checking the connection, which may wait for a
    // server that does not answer (a busy cursor, a status message); and around a statement
    // whose answer takes longer than WaitAnnouncedAfterMs.
    std::function<void(bool waiting)> OnWait;
    // While a statement waits for the server past WaitAnnouncedAfterMs, called every
    // WaitTickMs on the thread that runs it (a window keeps painting). The read time-out still
    // ends the wait. Statements asked of this connection from inside it are refused.
    std::function<void()> OnWaitTick;
    static constexpr int WaitAnnouncedAfterMs = 300;
    static constexpr int WaitTickMs = 40;
    // True while a statement waits for the server with OnWaitTick.
    bool WaitingForServer() const { return FWaitingForServer; }
    // Run after every connect and reconnect (session settings).
    QStringList SessionStatements;
    // Outside a transaction, a connection idle for this long is checked before the next
    // statement, so a server that restarted in between is reconnected first.
    static constexpr int CheckAfterIdleMs = 1000;
    // Notices a lost connection and connects again; nothing inside a transaction (the
    // statement then fails, and the transaction with it). Raises when no server answers.
    void EnsureAlive();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // True the first time `mark` is named in the open transaction, false afterwards; the
    // marks are forgotten when the transaction ends. Raises when no transaction is open.
    // Lets a service do once per transaction what holds until it ends (a row lock).
    bool FirstInTransaction(const QString& mark);

    // Called after every statement that completed without an error. Inside a transaction the
    // server must still report one open: a Galera node that rolls a transaction back for a
    // conflict with another node can let the statement that was running end normally, and the
    // statements after it would then each commit on their own. Raises the deadlock error
    // (1213), so the caller runs the whole transaction again.
    void CheckTransactionOpen();

    // Runs statements without parameters or results (session settings, scripts).
    void ExecSQL(const QString& sql);
    void ExecScript(const QString& script);

    // Library-facing parts for the queries bound to this connection.
    MYSQL* Handle() const;   // raises when not connected
    // The server's id of this session (what KILL names); 0 when not connected.
    unsigned long ThreadId() const;
    const TMariaDbApi& Api() const { return *FApi; }
    quint64 Generation() const { return FGeneration; }
    bool TinyIntAsBoolean() const;
    [[noreturn]] void RaiseEngineError(unsigned code, const QString& sqlState, const QString& message);
    // One call of the client library that may wait for the server. With OnWaitTick and a
    // library that has the non-blocking calls, `start` begins it and `resume` goes on once the
    // socket is ready (both give the library's wait flags, 0 when done) while the ticks run;
    // otherwise `blocking` runs. R is the call's own result.
    template <typename R, typename Blocking, typename Start, typename Resume>
    R CallServer(Blocking blocking, Start start, Resume resume)
    {
        if (!OnWaitTick || !FNonBlocking) return blocking();
        R result{};
        WaitForServer(start(&result), [&](int ready) { return resume(&result, ready); });
        return result;
    }
    void Register(TDbQuery* q) { FQueries.insert(q); }
    void Unregister(TDbQuery* q) { FQueries.erase(q); }

private:
    std::map<QString, std::pair<QString, QString>> FParams;   // lower name -> (name, value)
    const TMariaDbApi* FApi = nullptr;
    MYSQL* FHandle = nullptr;
    bool FLost = false;   // the server dropped the connection; made again before the next statement
    TConnectionState FState = TConnectionState::Disconnected;
    TServerAddress FCurrent;
    int FServerIndex = 0;
    QElapsedTimer FIdle;
    quint64 FGeneration = 0;
    bool FInTransaction = false;
    bool FNonBlocking = false;   // the handle was opened for the non-blocking calls
    bool FWaitingForServer = false;
    QStringList FTransactionMarks;
    std::set<TDbQuery*> FQueries;

    void EndTransaction(bool commit);
    void WaitForServer(int status, const std::function<int(int ready)>& resume);
    void RefuseWhileWaiting() const;
    void OpenFrom(int firstIndex);
    void DropHandle();
    void SetState(TConnectionState state);
    unsigned SecondsParam(const QString& name, unsigned fallback) const;
};

// Rolls the transaction back unless Commit() was called.
class TDbTransaction {
public:
    explicit TDbTransaction(TDbConnection& conn) : FConn(conn) { FConn.StartTransaction(); }
    ~TDbTransaction();
    void Commit();
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

private:
    TDbConnection& FConn;
    bool FDone = false;
};
