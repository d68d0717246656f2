#pragma once
// The database connection: named parameters (Server, Port, Database, User_Name, Password,
// CharacterSet, Compress, TinyIntFormat, LoginTimeout, ReadTimeout, WriteTimeout, DriverID),
// explicit transactions and the run-time loaded client library. No automatic reconnect: a
// lost connection fails the operation and its transaction. A server that stops answering
// fails the statement after ReadTimeout / WriteTimeout seconds (DefaultIoTimeout when unset).

#include "uMariaDbApi.h"

#include <QString>
#include <QStringList>
#include <map>
#include <set>

class TDbQuery;

// Where the client library comes from: a file, or (empty) the search folder and then the
// system's default search.
struct TMySQLDriverLink {
    QString VendorLib;
    QString SearchFolder;
};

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

    bool Connected() const { return FHandle != nullptr; }
    void SetConnected(bool on) { on ? Open() : Close(); }
    void Open();
    void Close();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // True the first time `mark` is named in the open transaction, false afterwards; the
    // marks are forgotten when the transaction ends. Raises when no transaction is open.
    // Lets a service do once per transaction what holds until it ends (a row lock).
    bool FirstInTransaction(const QString& mark);

    // Runs statements without parameters or results (session settings, scripts).
    void ExecSQL(const QString& sql);
    void ExecScript(const QString& script);

    // Library-facing parts for the queries bound to this connection.
    MYSQL* Handle() const;   // raises when not connected
    const TMariaDbApi& Api() const { return *FApi; }
    quint64 Generation() const { return FGeneration; }
    bool TinyIntAsBoolean() const;
    [[noreturn]] void RaiseEngineError(unsigned code, const QString& sqlState, const QString& message);
    void Register(TDbQuery* q) { FQueries.insert(q); }
    void Unregister(TDbQuery* q) { FQueries.erase(q); }

private:
    std::map<QString, std::pair<QString, QString>> FParams;   // lower name -> (name, value)
    const TMariaDbApi* FApi = nullptr;
    MYSQL* FHandle = nullptr;
    quint64 FGeneration = 0;
    bool FInTransaction = false;
    QStringList FTransactionMarks;
    std::set<TDbQuery*> FQueries;

    void EndTransaction(bool commit);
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
