#include "uDbConnection.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uSqlText.h"

#include <errmsg.h>
#include <algorithm>
#include <utility>

namespace {

bool IsTrue(const QString& v)
{
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

bool IsConnectionLost(unsigned code)
{
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED;
}

}  // namespace

TDbConnection::TDbConnection(QString name) : Name(std::move(name)) {}

TDbConnection::~TDbConnection()
{
    try {
        Close();
    } catch (...) {
    }
    for (TDbQuery* q : FQueries) q->ConnectionDestroyed();
}

QString TDbConnection::Param(const QString& name) const
{
    auto it = FParams.find(name.toLower());
    return it == FParams.end() ? QString() : it->second.second;
}

void TDbConnection::SetParam(const QString& name, const QString& value)
{
    FParams[name.toLower()] = {name, value};
}

bool TDbConnection::HasParam(const QString& name) const { return FParams.count(name.toLower()) > 0; }

bool TDbConnection::TinyIntAsBoolean() const
{
    return Param(QStringLiteral("TinyIntFormat")).compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0;
}

MYSQL* TDbConnection::Handle() const
{
    if (!FHandle) throw EDatabaseError(QStringLiteral("%1: la conexión no está abierta").arg(Name));
    return FHandle;
}

void TDbConnection::RaiseEngineError(unsigned code, const QString& sqlState, const QString& message)
{
    if (IsConnectionLost(code)) {
        FInTransaction = false;   // the server dropped it, and its locks with it
        FTransactionMarks.clear();
    }
    TDbErrorEntry e;
    e.ErrorCode = static_cast<int>(code);
    e.SqlState = sqlState;
    e.Message = message;
    e.ObjName = ExtractObjectName(message);
    throw EDbEngineError(message, {e});
}

void TDbConnection::Open()
{
    if (FHandle) return;
    const QString driver = Param(QStringLiteral("DriverID"));
    if (!driver.isEmpty() && driver.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("%1: controlador no admitido '%2'").arg(Name, driver));

    // Checked before anything is set up: a wrong port must be named, not wrapped or replaced.
    const QString portText = Param(QStringLiteral("Port")).trimmed();
    unsigned port = 0;   // empty: the client library's default
    if (!portText.isEmpty()) {
        bool ok = std::all_of(portText.begin(), portText.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        const uint value = ok ? portText.toUInt(&ok) : 0;
        if (!ok || value < 1 || value > 65535)
            throw EDatabaseError(QStringLiteral("%1: puerto no válido '%2' (debe ser un número entre 1 y 65535)").arg(Name, portText));
        port = value;
    }
    unsigned readTimeout = SecondsParam(QStringLiteral("ReadTimeout"), DefaultIoTimeout);
    unsigned writeTimeout = SecondsParam(QStringLiteral("WriteTimeout"), DefaultIoTimeout);

    FApi = &LoadClientLibrary(DriverLink ? DriverLink->VendorLib : QString(),
                              DriverLink ? DriverLink->SearchFolder : QString());
    MYSQL* h = FApi->mysql_init(nullptr);
    if (!h) throw EDatabaseError(QStringLiteral("%1: sin memoria para la conexión").arg(Name));

    QString charset = Param(QStringLiteral("CharacterSet"));
    if (charset.isEmpty()) charset = QStringLiteral("utf8mb4");
    const QByteArray charsetBytes = charset.toUtf8();
    FApi->mysql_options(h, MYSQL_SET_CHARSET_NAME, charsetBytes.constData());
    bool ok = false;
    unsigned timeout = Param(QStringLiteral("LoginTimeout")).toUInt(&ok);
    if (!ok || timeout == 0) timeout = 10;
    FApi->mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    FApi->mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    FApi->mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    my_bool off = 0, on = 1;
    FApi->mysql_options(h, MYSQL_OPT_RECONNECT, &off);
    FApi->mysql_options(h, MYSQL_REPORT_DATA_TRUNCATION, &on);
    if (IsTrue(Param(QStringLiteral("Compress")))) FApi->mysql_options(h, MYSQL_OPT_COMPRESS, nullptr);

    const QByteArray host = Param(QStringLiteral("Server")).toUtf8();
    const QByteArray user = Param(QStringLiteral("User_Name")).toUtf8();
    const QByteArray password = Param(QStringLiteral("Password")).toUtf8();
    const QByteArray database = Param(QStringLiteral("Database")).toUtf8();
    if (!FApi->mysql_real_connect(h, host.isEmpty() ? nullptr : host.constData(), user.constData(), password.constData(),
                                  database.isEmpty() ? nullptr : database.constData(), port, nullptr, 0)) {
        const unsigned code = FApi->mysql_errno(h);
        const QString state = QString::fromLatin1(FApi->mysql_sqlstate(h));
        const QString message = QString::fromUtf8(FApi->mysql_error(h));
        FApi->mysql_close(h);
        RaiseEngineError(code, state, message);
    }
    FHandle = h;
    ++FGeneration;
    FInTransaction = false;
    FTransactionMarks.clear();
}

unsigned TDbConnection::SecondsParam(const QString& name, unsigned fallback) const
{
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
    if (!FHandle) return;
    // Result sets and statements of this connection go with it.
    for (TDbQuery* q : FQueries) {
        q->Close();
        q->ReleaseStatement();
    }
    if (FInTransaction) FApi->mysql_rollback(FHandle);
    FInTransaction = false;
    FTransactionMarks.clear();
    FApi->mysql_close(FHandle);
    FHandle = nullptr;
}

void TDbConnection::ExecSQL(const QString& sql)
{
    MYSQL* h = Handle();
    const QByteArray bytes = sql.toUtf8();
    if (FApi->mysql_real_query(h, bytes.constData(), static_cast<unsigned long>(bytes.size())) != 0)
        RaiseEngineError(FApi->mysql_errno(h), QString::fromLatin1(FApi->mysql_sqlstate(h)), QString::fromUtf8(FApi->mysql_error(h)));
    // A statement that returns rows here is drained so the connection stays usable.
    if (MYSQL_RES* res = FApi->mysql_store_result(h)) FApi->mysql_free_result(res);
}

void TDbConnection::ExecScript(const QString& script)
{
    for (const QString& statement : SplitSqlScript(script)) ExecSQL(statement);
}

void TDbConnection::StartTransaction()
{
    if (FInTransaction) throw EDatabaseError(QStringLiteral("%1: ya hay una transacción activa").arg(Name));
    ExecSQL(QStringLiteral("START TRANSACTION"));
    FInTransaction = true;
}

void TDbConnection::Commit()
{
    if (!FInTransaction) throw EDatabaseError(QStringLiteral("%1: no hay ninguna transacción activa").arg(Name));
    EndTransaction(true);
}

void TDbConnection::Rollback()
{
    if (FInTransaction) EndTransaction(false);
}

void TDbConnection::EndTransaction(bool commit)
{
    FInTransaction = false;
    MYSQL* h = Handle();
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
    if (FTransactionMarks.contains(mark)) return false;
    FTransactionMarks << mark;
    return true;
}

TDbTransaction::~TDbTransaction()
{
    if (FDone) return;
    try {
        FConn.Rollback();
    } catch (...) {
        // The error that brought us here is the one worth reporting.
    }
}

void TDbTransaction::Commit()
{
    FDone = true;
    FConn.Commit();
}
