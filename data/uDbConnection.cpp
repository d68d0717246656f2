/*
 * Manages one MariaDB/MySQL client session: case-insensitive named parameters, a server list
 * parsed from Server and Port, connecting to the first server that answers, reconnecting outside
 * transactions, explicit transactions, and optional non-blocking library calls polled while
 * listener ticks run. A statement flows ExecSQL → EnsureAlive (which may ping or call OpenFrom) →
 * CallServer → RaiseEngineError on failure. A lost session sets FLost, and the next EnsureAlive
 * outside a transaction reconnects, starting at the next server. FHandle, FLost, FInTransaction,
 * FTransactionMarks, FServerIndex and FGeneration are shared by every method. Registered queries
 * are told to release their statements whenever the handle is dropped.
 */
#include "uDbConnection.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uSqlText.h"

#include <errmsg.h>
#include <QRegularExpression>
#ifndef _WIN32
#include <poll.h>
#endif
#include <algorithm>
#include <utility>

namespace {

// Accepts "True" in any case or exactly "1"; anything else, including an empty or missing
// parameter, counts as false.
bool IsTrue(const QString& v)
{
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// The session is gone (or, 1047, the cluster node no longer serves it): the next statement
// needs a new connection, on another server of the list when there are several.
bool IsConnectionLost(unsigned code)
{
    constexpr unsigned ServerShutdown = 1053, ConnectionKilled = 1927, NodeNotReady = 1047;
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED ||
           code == ServerShutdown || code == ConnectionKilled || code == NodeNotReady;
}

// Builds a one-entry error whose object name is extracted from the server message; it is returned,
// not thrown, so each caller decides where to throw it.
EDbEngineError EngineError(unsigned code, const QString& sqlState, const QString& message)
{
    TDbErrorEntry e;
    e.ErrorCode = static_cast<int>(code);
    e.SqlState = sqlState;
    e.Message = message;
    e.ObjName = ExtractObjectName(message);
    return EDbEngineError(message, {e});
}

}  // namespace

TDbConnection::TDbConnection(QString name) : Name(std::move(name)) {}

TDbConnection::~TDbConnection()
{
    // Close can throw, for instance when called during a server wait, and a throwing destructor
    // would terminate the program, so its error is dropped.
    try {
        Close();
    } catch (...) {
    }
    // Runs after Close, so the queries have already released their statements before they are told
    // the connection is gone.
    for (TDbQuery* q : FQueries) q->ConnectionDestroyed();
}

QString TDbConnection::Param(const QString& name) const
{
    // A missing name yields a null QString, so callers treat absent and empty parameters alike.
    auto it = FParams.find(name.toLower());
    return it == FParams.end() ? QString() : it->second.second;
}

void TDbConnection::SetParam(const QString& name, const QString& value)
{
    // The key is lowercased and the pair keeps the spelling last set, so setting "server" after
    // "Server" replaces the same entry.
    FParams[name.toLower()] = {name, value};
}

bool TDbConnection::HasParam(const QString& name) const { return FParams.count(name.toLower()) > 0; }

void TDbConnection::CopySettingsFrom(const TDbConnection& other)
{
    // The whole map is copied, then Server is narrowed to one entry. For example, list
    // "db1,db2:3307" with the session on db2 gives "db2:3307"; before any connect, CurrentServer
    // returns the original list.
    FParams = other.FParams;
    DriverLink = other.DriverLink;
    SessionStatements = other.SessionStatements;
    SetParam(QStringLiteral("Server"), other.CurrentServer());
}

unsigned long TDbConnection::ThreadId() const { return FHandle ? FApi->mysql_thread_id(FHandle) : 0; }

bool TDbConnection::TinyIntAsBoolean() const
{
    return Param(QStringLiteral("TinyIntFormat")).compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0;
}

MYSQL* TDbConnection::Handle() const
{
    // Throws rather than returning null, so every library call made through it has a live handle.
    if (!FHandle) throw EDatabaseError(QStringLiteral("%1: la conexión no está abierta").arg(Name));
    return FHandle;
}

void TDbConnection::RaiseEngineError(unsigned code, const QString& sqlState, const QString& message)
{
    // Only acts while a handle exists. FInTransaction stays set, so EnsureAlive will not reconnect
    // until the owner calls Commit or Rollback, and EndTransaction then sees FLost.
    if (IsConnectionLost(code) && FHandle) {
        // The server dropped the session, and its locks with it. An open transaction stays
        // open (and failing) until its owner ends it, so none of it runs on a new connection.
        FLost = true;
        FTransactionMarks.clear();
        SetState(TConnectionState::Reconnecting);
    }
    throw EngineError(code, sqlState, message);
}

void TDbConnection::CheckTransactionOpen()
{
    // FInTransaction is left set, so the caller must still roll back; that rollback goes to the
    // live handle and clears the flag.
    if (!FInTransaction || !FHandle || (FHandle->server_status & SERVER_STATUS_IN_TRANS)) return;
    throw EngineError(static_cast<unsigned>(ErDeadlock), QStringLiteral("40001"),
                      QStringLiteral("El servidor ha deshecho la transacción por un conflicto con otra sesión o con otro nodo "
                                     "del clúster."));
}

void TDbConnection::RefuseWhileWaiting() const
{
    // WaitForServer sets the flag while ticks run; a statement started from a tick would drive a
    // handle the library is still in the middle of using.
    if (FWaitingForServer)
        throw EDatabaseError(QStringLiteral("%1: la conexión está esperando la respuesta del servidor a otra operación; "
                                            "vuelva a intentarlo cuando termine.").arg(Name));
}

// Loops until the library reports status 0. Each round polls the socket for the events the library
// asked for, for at most one WaitTickMs slice, and turns the poll result into wait flags for
// resume. After WaitAnnouncedAfterMs it calls OnWait(true) once, then OnWaitTick on every idle
// slice. On Windows it does nothing, because FNonBlocking is never set there and CallServer takes
// the blocking path.
void TDbConnection::WaitForServer(int status, const std::function<int(int ready)>& resume)
{
#ifndef _WIN32
    FWaitingForServer = true;
    QElapsedTimer waited;
    waited.start();
    bool announced = false;
    QElapsedTimer timeoutClock;
    qint64 timeoutMs = -1;   // the library's own time-out (read or write), while it asks for one
    while (status != 0) {
        // The library time-out is read once, when the library first asks for one, and its clock
        // starts then; a round without the flag forgets it.
        if (!(status & MYSQL_WAIT_TIMEOUT)) {
            timeoutMs = -1;
        } else if (timeoutMs < 0) {
            timeoutMs = FApi->mysql_get_timeout_value_ms(FHandle);
            timeoutClock.start();
        }
        pollfd p{};
        p.fd = FApi->mysql_get_socket(FHandle);
        p.events = static_cast<short>((status & MYSQL_WAIT_READ ? POLLIN : 0) | (status & MYSQL_WAIT_WRITE ? POLLOUT : 0) |
                                      (status & MYSQL_WAIT_EXCEPT ? POLLPRI : 0));
        qint64 slice = WaitTickMs;
        // The slice shrinks to the time-out's remainder. For example, with 600000 ms allowed and
        // 599990 ms gone, poll waits 10 ms; once time is over, it waits 0 ms.
        if (timeoutMs >= 0) slice = std::clamp<qint64>(timeoutMs - timeoutClock.elapsed(), 0, slice);
        // A negative result (an interrupted poll, for one) leaves ready at 0, so the loop ticks
        // and polls again.
        const int n = ::poll(&p, 1, static_cast<int>(slice));
        int ready = 0;
        if (n > 0) {
            if (p.revents & POLLIN) ready |= MYSQL_WAIT_READ;
            if (p.revents & POLLOUT) ready |= MYSQL_WAIT_WRITE;
            if (p.revents & POLLPRI) ready |= MYSQL_WAIT_EXCEPT;
            // A closed or failed socket: the library reads the error itself.
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ready |= status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
        } else if (n == 0 && timeoutMs >= 0 && timeoutClock.elapsed() >= timeoutMs) {
            // Handing the time-out flag back lets the library fail the call with its own error.
            ready = MYSQL_WAIT_TIMEOUT;
        }
        if (ready) {
            // Cleared so that a later time-out request from the library starts a fresh clock.
            timeoutMs = -1;
            status = resume(ready);
            continue;
        }
        // The library is mid-call: whatever the listeners do, it must be resumed.
        try {
            // The catch below drops listener errors, because leaving the loop would abandon a
            // library call midway.
            if (!announced && waited.elapsed() >= WaitAnnouncedAfterMs) {
                announced = true;
                if (OnWait) OnWait(true);
            }
            if (announced && OnWaitTick) OnWaitTick();
        } catch (...) {
        }
    }
    FWaitingForServer = false;
    if (announced && OnWait) OnWait(false);
#else
    Q_UNUSED(status);
    Q_UNUSED(resume);
#endif
}

QString TServerAddress::Text() const
{
    // Hosts with colons are IPv6 and get brackets; port 0 is left out. For example, {"::1",3306}
    // gives "[::1]:3306" and {"db1",0} gives "db1".
    const QString host = Host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(Host) : Host;
    return Port ? QStringLiteral("%1:%2").arg(host).arg(Port) : host;
}

namespace {

unsigned ParsePort(const QString& text, const QString& owner)
{
    const QString t = text.trimmed();
    // Empty means 0, the client library's default port.
    if (t.isEmpty()) return 0;
    // Only plain decimal digits pass before toUInt runs, so signs or inner spaces are refused.
    // "3307" gives 3307, while "0" and "70000" raise.
    bool ok = std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    const uint value = ok ? t.toUInt(&ok) : 0;
    if (!ok || value < 1 || value > 65535)
        throw EDatabaseError(QStringLiteral("%1: puerto no válido '%2' (debe ser un número entre 1 y 65535)").arg(owner, t));
    return value;
}

}  // namespace

std::vector<TServerAddress> ParseServerList(const QString& servers, const QString& defaultPort, const QString& owner)
{
    // Parsed first, so a bad Port raises even when every entry names its own port.
    const unsigned fallback = ParsePort(defaultPort, owner);
    std::vector<TServerAddress> list;
    // Empty pieces, such as those from a trailing comma, are skipped.
    for (QString entry : servers.split(QRegularExpression(QStringLiteral("[,;]")))) {
        entry = entry.trimmed();
        if (entry.isEmpty()) continue;
        TServerAddress a;
        a.Port = fallback;
        // "[fe80::1]:3307" gives host fe80::1 and port 3307; "[::1]" keeps the fallback; any other
        // text after the bracket raises.
        if (entry.startsWith(QLatin1Char('['))) {   // [IPv6]:port
            const qsizetype close = entry.indexOf(QLatin1Char(']'));
            if (close < 0) throw EDatabaseError(QStringLiteral("%1: servidor no válido '%2'").arg(owner, entry));
            a.Host = entry.mid(1, close - 1);
            const QString rest = entry.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':'))) a.Port = ParsePort(rest.mid(1), owner);
            else if (!rest.isEmpty()) throw EDatabaseError(QStringLiteral("%1: servidor no válido '%2'").arg(owner, entry));
        } else if (entry.count(QLatin1Char(':')) == 1) {
            const qsizetype colon = entry.indexOf(QLatin1Char(':'));
            a.Host = entry.left(colon).trimmed();
            a.Port = ParsePort(entry.mid(colon + 1), owner);
        } else {
            a.Host = entry;   // a name, an IPv4 address or a bare IPv6 address
        }
        list.push_back(a);
    }
    // OpenFrom later passes this empty host to the library as null.
    if (list.empty()) list.push_back({QString(), fallback});   // the client library's default host
    return list;
}

void TDbConnection::Open()
{
    // A no-op while a handle exists; otherwise it clears any pending loss and starts from the
    // first server.
    if (FHandle) return;
    FLost = false;
    OpenFrom(0);
}

void TDbConnection::Reopen()
{
    RefuseWhileWaiting();
    // Dropping the handle would throw away an open transaction, so that case is refused.
    if (FInTransaction) throw EDatabaseError(QStringLiteral("%1: no se puede cambiar de conexión con una transacción activa").arg(Name));
    DropHandle();
    FLost = false;
    try {
        OpenFrom(0);
    } catch (...) {
        // FLost was cleared above, so a failure leaves Connected() false rather than awaiting a
        // retry.
        SetState(TConnectionState::Disconnected);
        throw;
    }
}

void TDbConnection::OpenFrom(int firstIndex)
{
    const QString driver = Param(QStringLiteral("DriverID"));
    // An empty DriverID is taken as MySQL.
    if (!driver.isEmpty() && driver.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("%1: controlador no admitido '%2'").arg(Name, driver));

    // Checked before anything is set up: a wrong port must be named, not wrapped or replaced.
    const std::vector<TServerAddress> servers = ParseServerList(Param(QStringLiteral("Server")), Param(QStringLiteral("Port")), Name);
    // Bad read or write time-outs raise here, before the library is loaded.
    unsigned readTimeout = SecondsParam(QStringLiteral("ReadTimeout"), DefaultIoTimeout);
    unsigned writeTimeout = SecondsParam(QStringLiteral("WriteTimeout"), DefaultIoTimeout);

    FApi = &LoadClientLibrary(DriverLink ? DriverLink->VendorLib : QString(),
                              DriverLink ? DriverLink->SearchFolder : QString());
    QString charset = Param(QStringLiteral("CharacterSet"));
    if (charset.isEmpty()) charset = QStringLiteral("utf8mb4");
    const QByteArray charsetBytes = charset.toUtf8();
    bool ok = false;
    unsigned timeout = Param(QStringLiteral("LoginTimeout")).toUInt(&ok);
    // Unlike the read and write time-outs, a non-numeric or zero LoginTimeout falls back to 10
    // seconds instead of raising.
    if (!ok || timeout == 0) timeout = 10;
    const QByteArray user = Param(QStringLiteral("User_Name")).toUtf8();
    const QByteArray password = Param(QStringLiteral("Password")).toUtf8();
    const QByteArray database = Param(QStringLiteral("Database")).toUtf8();

    // The first server that answers, starting at `firstIndex`; the last refusal is reported.
    const bool wasLost = FLost;
    const int count = static_cast<int>(servers.size());
    unsigned code = 0;
    QString state, message;
    for (int k = 0; k < count; ++k) {
        // Wraps around the list. For example, firstIndex 2 with three servers tries 2, 0, 1, and
        // firstIndex 3 starts at 0.
        const int index = (firstIndex + k) % count;
        const TServerAddress& server = servers[static_cast<size_t>(index)];
        MYSQL* h = FApi->mysql_init(nullptr);
        if (!h) throw EDatabaseError(QStringLiteral("%1: sin memoria para la conexión").arg(Name));
        FApi->mysql_options(h, MYSQL_SET_CHARSET_NAME, charsetBytes.constData());
        FApi->mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        FApi->mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
        FApi->mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
        // Never reconnected behind our back: that would split a transaction silently.
        my_bool off = 0, on = 1;
        FApi->mysql_options(h, MYSQL_OPT_RECONNECT, &off);
        FApi->mysql_options(h, MYSQL_REPORT_DATA_TRUNCATION, &on);
        if (IsTrue(Param(QStringLiteral("Compress")))) FApi->mysql_options(h, MYSQL_OPT_COMPRESS, nullptr);
#ifndef _WIN32
        // Ready for the non-blocking calls; the blocking ones work as before.
        const bool nonBlocking = FApi->NonBlocking() && FApi->mysql_options(h, MYSQL_OPT_NONBLOCK, nullptr) == 0;
#else
        const bool nonBlocking = false;
#endif
        const QByteArray host = server.Host.toUtf8();
        // The connect itself is always blocking, so listeners only get the before and after calls.
        if (OnWait) OnWait(true);
        const bool connected = FApi->mysql_real_connect(h, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                                                        password.constData(), database.isEmpty() ? nullptr : database.constData(),
                                                        server.Port, nullptr, 0) != nullptr;
        if (OnWait) OnWait(false);
        if (!connected) {
            // The error is read before mysql_close frees the handle; only the last server's
            // refusal is kept for the final throw.
            code = FApi->mysql_errno(h);
            state = QString::fromLatin1(FApi->mysql_sqlstate(h));
            message = QString::fromUtf8(FApi->mysql_error(h));
            FApi->mysql_close(h);
            continue;
        }
        FHandle = h;
        FNonBlocking = nonBlocking;
        FCurrent = server;
        FServerIndex = index;
        // Lets holders compare Generation() to notice that a new session replaced the one they
        // used.
        ++FGeneration;
        FInTransaction = false;
        FTransactionMarks.clear();
        FLost = false;
        // Restarted so the session statements that follow do not trigger a ping in EnsureAlive.
        FIdle.restart();
        try {
            // A failing session statement counts as this server's refusal, and the next server is
            // tried. Only EDbEngineError is caught; other errors leave the loop.
            for (const QString& sql : SessionStatements) ExecSQL(sql);
        } catch (const EDbEngineError& e) {
            DropHandle();
            FLost = wasLost;
            code = static_cast<unsigned>(e.ErrorCode());
            state = e.ErrorCount() ? e.Errors(0).SqlState : QString();
            message = e.Message();
            continue;
        }
        // Connected is announced only after every session statement has succeeded.
        SetState(TConnectionState::Connected);
        return;
    }
    // Reconnecting stays shown only when a loss is still pending; the last refusal is what gets
    // thrown.
    SetState(FLost ? TConnectionState::Reconnecting : TConnectionState::Disconnected);
    throw EngineError(code, state, message);
}

void TDbConnection::SetState(TConnectionState state)
{
    // Listeners hear only real changes, so repeated calls with the same state stay silent.
    if (state == FState) return;
    FState = state;
    if (OnStateChange) OnStateChange(state);
}

void TDbConnection::DropHandle()
{
    // Leaves FInTransaction and FLost alone; each caller sets them itself.
    if (!FHandle) return;
    // Statements go with their connection; the rows the queries read stay in memory.
    for (TDbQuery* q : FQueries) q->ReleaseStatement();
    FApi->mysql_close(FHandle);
    FHandle = nullptr;
}

void TDbConnection::EnsureAlive()
{
    RefuseWhileWaiting();
    // Inside a transaction nothing is checked or reconnected; a lost session fails the statement
    // instead.
    if (FInTransaction) return;
    if (!FLost) {
        if (!FHandle) return;   // not open: the statement says so
        // The gap runs from the last statement. For example, with statements at 0 ms and 900 ms
        // there is no ping, and a statement at 2000 ms is pinged, since 1100 ms have passed.
        if (FIdle.isValid() && FIdle.elapsed() < CheckAfterIdleMs) {
            FIdle.restart();
            return;
        }
        if (OnWait) OnWait(true);
        const bool alive = FApi->mysql_ping(FHandle) == 0;
        if (OnWait) OnWait(false);
        FIdle.restart();
        if (alive) return;
        FLost = true;
        SetState(TConnectionState::Reconnecting);
    }
    // After a loss, the next server of the list first; with one server, the same again.
    const int next = FHandle || FState == TConnectionState::Reconnecting ? FServerIndex + 1 : FServerIndex;
    DropHandle();
    SetState(TConnectionState::Reconnecting);
    try {
        OpenFrom(next);
    } catch (...) {
        FLost = true;   // still wanted: the next statement tries again
        SetState(TConnectionState::Disconnected);
        throw;
    }
}

unsigned TDbConnection::SecondsParam(const QString& name, unsigned fallback) const
{
    // Empty falls back; a non-number, 0 or more than one day (86400 seconds) raises and names the
    // parameter.
    const QString text = Param(name).trimmed();
    if (text.isEmpty()) return fallback;
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 86400)
        throw EDatabaseError(QStringLiteral("%1: %2 no válido '%3' (segundos, de 1 a 86400)").arg(Name, name, text));
    return value;
}

void TDbConnection::Close()
{
    RefuseWhileWaiting();
    // Cleared so Connected() turns false and no reconnect is attempted.
    FLost = false;
    if (!FHandle) {
        FInTransaction = false;
        SetState(TConnectionState::Disconnected);
        return;
    }
    // Result sets and statements of this connection go with it.
    for (TDbQuery* q : FQueries) {
        // Queries are closed before the handle goes, since their results and statements belong to
        // this session.
        q->Close();
        q->ReleaseStatement();
    }
    if (FInTransaction) FApi->mysql_rollback(FHandle);
    FInTransaction = false;
    FTransactionMarks.clear();
    FApi->mysql_close(FHandle);
    FHandle = nullptr;
    SetState(TConnectionState::Disconnected);
}

void TDbConnection::ExecSQL(const QString& sql)
{
    // May reconnect or raise first; Handle then raises if the connection is still not open.
    EnsureAlive();
    MYSQL* h = Handle();
    const QByteArray bytes = sql.toUtf8();
    const auto length = static_cast<unsigned long>(bytes.size());
    const int rc = CallServer<int>([&] { return FApi->mysql_real_query(h, bytes.constData(), length); },
                                   [&](int* r) { return FApi->mysql_real_query_start(r, h, bytes.constData(), length); },
                                   [&](int* r, int ready) { return FApi->mysql_real_query_cont(r, h, ready); });
    if (rc != 0)
        RaiseEngineError(FApi->mysql_errno(h), QString::fromLatin1(FApi->mysql_sqlstate(h)), QString::fromUtf8(FApi->mysql_error(h)));
    // A statement that returns rows here is drained so the connection stays usable.
    MYSQL_RES* res = CallServer<MYSQL_RES*>([&] { return FApi->mysql_store_result(h); },
                                            [&](MYSQL_RES** r) { return FApi->mysql_store_result_start(r, h); },
                                            [&](MYSQL_RES** r, int ready) { return FApi->mysql_store_result_cont(r, h, ready); });
    if (res) FApi->mysql_free_result(res);
    // Runs only after a successful statement, to catch a transaction the server ended silently.
    CheckTransactionOpen();
}

void TDbConnection::ExecScript(const QString& script)
{
    // Stops at the first failing statement; the ones before it stay executed unless a transaction
    // is open.
    for (const QString& statement : SplitSqlScript(script)) ExecSQL(statement);
}

void TDbConnection::StartTransaction()
{
    if (FInTransaction) throw EDatabaseError(QStringLiteral("%1: ya hay una transacción activa").arg(Name));
    // The flag is set only after START TRANSACTION succeeds, so a failure leaves no transaction
    // recorded; the statement's EnsureAlive still runs, because the flag is false at that point.
    ExecSQL(QStringLiteral("START TRANSACTION"));
    FInTransaction = true;
    FTransactionMarks.clear();
}

void TDbConnection::Commit()
{
    if (!FInTransaction) throw EDatabaseError(QStringLiteral("%1: no hay ninguna transacción activa").arg(Name));
    EndTransaction(true);
}

void TDbConnection::Rollback()
{
    // Without a transaction this is a no-op, unlike Commit, which raises.
    if (FInTransaction) EndTransaction(false);
}

void TDbConnection::EndTransaction(bool commit)
{
    // Cleared first, so even a failing commit ends the transaction and EnsureAlive may reconnect
    // afterwards.
    FInTransaction = false;
    if (FLost) {
        // The server already threw the transaction away with the session.
        FTransactionMarks.clear();
        // A commit after a loss raises so the caller knows nothing was saved; a rollback stays
        // quiet.
        if (commit) throw EngineError(CR_SERVER_LOST, QStringLiteral("HY000"), QStringLiteral("Lost connection to server during transaction"));
        return;
    }
    MYSQL* h = Handle();
    // The error details are captured before the marks are cleared; RaiseEngineError may then mark
    // the session lost.
    const bool failed = (commit ? FApi->mysql_commit(h) : FApi->mysql_rollback(h)) != 0;
    const unsigned code = failed ? FApi->mysql_errno(h) : 0;
    const QString state = failed ? QString::fromLatin1(FApi->mysql_sqlstate(h)) : QString();
    const QString message = failed ? QString::fromUtf8(FApi->mysql_error(h)) : QString();
    FTransactionMarks.clear();
    if (failed) RaiseEngineError(code, state, message);
}

bool TDbConnection::FirstInTransaction(const QString& mark)
{
    if (!FInTransaction) throw EDatabaseError(QStringLiteral("%1: '%2' necesita una transacción activa").arg(Name, mark));
    // For example, "lock:42" gives true, then false on each later call until the transaction ends.
    if (FTransactionMarks.contains(mark)) return false;
    FTransactionMarks << mark;
    return true;
}

TDbTransaction::~TDbTransaction()
{
    if (FDone) return;
    // Runs only if Commit was never called.
    try {
        FConn.Rollback();
    } catch (...) {
        // The error that brought us here is the one worth reporting.
    }
}

void TDbTransaction::Commit()
{
    // Set before committing, so a failing commit is not followed by a rollback; EndTransaction has
    // already cleared the flag in any case.
    FDone = true;
    FConn.Commit();
}
