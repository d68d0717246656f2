/*
 * Runs SQL with named parameters as MariaDB prepared statements and turns each result into rows of
 * QVariant values. SetSQL rewrites the text into its "?" form and creates one unbound TParam per
 * distinct name. Execute checks that every parameter is bound, calls Prepare, copies each
 * placeholder's value into a typed buffer and runs the statement. Fetch and Open then call
 * ReadRows, which stores the whole result, binds one TColumn per field and converts each fetched
 * row; ExecSQL stores and frees any rows instead. The prepared handle is tied to the connection's
 * generation, so after a reconnect Prepare builds it again.
 */
#include "uDbQuery.h"
#include "uDbConnection.h"
#include "uExceptions.h"
#include "uSqlText.h"

#include <charconv>
#include <cstring>

namespace {

// Zeroes the whole struct first, so any part the value lacks reads as 0: the date of a time, the
// time of a date, neg, or the fields of an invalid QDate or QTime. Milliseconds become the
// microseconds second_part holds, so 250 ms gives 250000.
MYSQL_TIME ToMysqlTime(const QDate& d, const QTime& t, enum_mysql_timestamp_type kind)
{
    MYSQL_TIME m;
    std::memset(&m, 0, sizeof m);
    if (d.isValid()) {
        m.year = static_cast<unsigned>(d.year());
        m.month = static_cast<unsigned>(d.month());
        m.day = static_cast<unsigned>(d.day());
    }
    if (t.isValid()) {
        m.hour = static_cast<unsigned>(t.hour());
        m.minute = static_cast<unsigned>(t.minute());
        m.second = static_cast<unsigned>(t.second());
        m.second_part = static_cast<unsigned long>(t.msec()) * 1000;
    }
    m.time_type = kind;
    return m;
}

QVariant FromMysqlTime(const MYSQL_TIME& m, TFieldType type)
{
    // The hour is taken modulo 24 so the QTime stays valid, and microseconds are cut to
    // milliseconds: 123456 µs gives 123 ms.
    const QTime t(static_cast<int>(m.hour % 24), static_cast<int>(m.minute), static_cast<int>(m.second),
                  static_cast<int>(m.second_part / 1000));
    if (type == TFieldType::Time) {
        // A TIME with neg set, with 24 hours or more, or with a day count cannot be a QTime, so it
        // becomes text with the days folded into the hours. Day 1, hour 2, minute 5 gives
        // "26:05:00", or "-26:05:00" when negative; the fraction of a second is dropped.
        if (m.neg || m.hour >= 24 || m.day != 0)   // a duration, not a time of day
            return QStringLiteral("%1%2:%3:%4").arg(m.neg ? QStringLiteral("-") : QString())
                .arg(m.hour + m.day * 24, 2, 10, QLatin1Char('0')).arg(m.minute, 2, 10, QLatin1Char('0'))
                .arg(m.second, 2, 10, QLatin1Char('0'));
        return t;
    }
    const QDate d(static_cast<int>(m.year), static_cast<int>(m.month), static_cast<int>(m.day));
    // A DateTime with an invalid date is NULL as well, even when its time part is set.
    if (!d.isValid()) return QVariant();   // zero dates read as NULL
    if (type == TFieldType::Date) return d;
    return QDateTime(d, t);
}

// DECIMAL text ("-12.345") as a double: correctly rounded and independent of the locale, like
// QString::toDouble, without going through a QString for every value.
double DecimalValue(const QByteArray& text)
{
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // std::from_chars accepts a leading '-' but not '+', so a '+' sign is skipped here.
    if (begin != end && *begin == '+') ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) return QString::fromLatin1(text).toDouble();
    return value;
}

// Output buffers of one result column. Its MYSQL_BIND points at Int, Real, Time or Bytes and at
// Length, IsNull and Error, so the vector holding these columns must keep its size while rows are
// fetched. Bytes is sized once; Length receives each value's real length, which may be larger.
struct TColumn {
    TFieldType Type = TFieldType::String;
    bool Binary = false;
    bool Decimal = false;
    qint64 Int = 0;
    double Real = 0;
    MYSQL_TIME Time{};
    std::vector<char> Bytes;
    unsigned long Length = 0;
    my_bool IsNull = 0;
    my_bool Error = 0;
};

// Maps the server's column type to a TFieldType and reports through decimal and binary how
// ReadRows must bind and decode the column. A TINY column of display length 1 reads as Boolean
// only when tinyAsBoolean is set.
TFieldType FieldTypeOf(const MYSQL_FIELD& f, bool tinyAsBoolean, bool* decimal, bool* binary)
{
    *decimal = false;
    *binary = false;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        return tinyAsBoolean && f.length == 1 ? TFieldType::Boolean : TFieldType::Integer;
    case MYSQL_TYPE_SHORT: case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24: case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_YEAR:
        return TFieldType::Integer;
    case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE:
        return TFieldType::Float;
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
        *decimal = true;   // arrives as text: parsed, never bound to a double buffer
        return TFieldType::Float;
    case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE:
        return TFieldType::Date;
    case MYSQL_TYPE_TIME:
        return TFieldType::Time;
    case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP:
        return TFieldType::DateTime;
    case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB: case MYSQL_TYPE_BLOB:
        *binary = f.charsetnr == 63;
        return *binary ? TFieldType::Blob : TFieldType::Memo;
    default:
        *binary = f.charsetnr == 63 && f.type != MYSQL_TYPE_NULL && f.type != MYSQL_TYPE_BIT;
        return TFieldType::String;
    }
}

}  // namespace

// ---- TParam -------------------------------------------------------------------------------

void TParam::SetValue(const QVariant& v)
{
    // A null variant keeps the type set last and clears only the value, so the parameter stays
    // bound, as NULL. Bool is stored as Integer 0 or 1 through SetAsBoolean. Every type not
    // listed, QString included, goes through toString.
    if (v.isNull()) { Clear(); return; }
    switch (v.typeId()) {
    case QMetaType::Bool: SetAsBoolean(v.toBool()); break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::Short: case QMetaType::UShort:
        SetAsInteger(v.toLongLong()); break;
    case QMetaType::Double: case QMetaType::Float: SetAsFloat(v.toDouble()); break;
    case QMetaType::QDate: SetAsDate(v.toDate()); break;
    case QMetaType::QTime: SetAsTime(v.toTime()); break;
    case QMetaType::QDateTime: SetAsDateTime(v.toDateTime()); break;
    default: SetAsString(v.toString()); break;
    }
}

// ---- TDbQuery -----------------------------------------------------------------------------

TDbQuery::TDbQuery(TDbConnection* connection, const QString& name)
{
    Name = name;
    // FConnection starts null, so a null connection returns at once and the query registers
    // nowhere.
    SetConnection(connection);
}

TDbQuery::~TDbQuery()
{
    // Runs before Unregister because ReleaseStatement needs FConnection to close the handle.
    ReleaseStatement();
    if (FConnection) FConnection->Unregister(this);
}

void TDbQuery::SetConnection(TDbConnection* connection)
{
    if (connection == FConnection) return;
    // The order matters: the dataset and the statement are closed on the old connection while it
    // is still set, and only then is the query unregistered and registered with the new one.
    Close();
    ReleaseStatement();
    if (FConnection) FConnection->Unregister(this);
    FConnection = connection;
    if (FConnection) FConnection->Register(this);
}

void TDbQuery::ConnectionDestroyed()
{
    FStmt = nullptr;   // closed along with its connection
    // With both pointers null, ReleaseStatement and the destructor no longer call into the
    // connection.
    FConnection = nullptr;
}

void TDbQuery::ReleaseStatement()
{
    // The handle is closed only on the session that prepared it. After a reconnect (a new
    // generation), or when the handle is shut, it is just forgotten.
    if (FStmt && FConnection && FConnection->HandleOpen() && FStmtGeneration == FConnection->Generation())
        FConnection->Api().mysql_stmt_close(FStmt);
    FStmt = nullptr;
}

void TDbQuery::SetSQL(const QString& sql)
{
    Close();
    // Every parameter is dropped, so after any SetSQL all of them are unbound and Execute refuses
    // to run until each one is set.
    FParams.clear();
    if (sql == FSQL && !FSQL.isEmpty()) {
        // The same text again: keep the prepared statement, start with unbound parameters.
        for (const QString& n : FPlaceholderNames)
            if (!FindParam(n)) FParams.push_back(std::make_unique<TParam>(n));
        return;
    }
    ReleaseStatement();
    FSQL = sql;
    FPlaceholderNames.clear();
    FPreparedText = ReplaceNamedParams(sql, &FPlaceholderNames);
    // Names compare case-insensitively, so :Id and :id make one TParam, while FPlaceholderNames
    // still holds one entry per "?". The empty text never takes the reuse branch above, so setting
    // "" twice still resets the statement.
    for (const QString& n : FPlaceholderNames)
        if (!FindParam(n)) FParams.push_back(std::make_unique<TParam>(n));
}

TParam* TDbQuery::FindParam(const QString& name)
{
    // Linear, case-insensitive search over the distinct names; returns null when none matches.
    for (auto& p : FParams)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParam& TDbQuery::ParamByName(const QString& name)
{
    TParam* p = FindParam(name);
    if (!p) throw EDatabaseError(QStringLiteral("%1: la sentencia no tiene el parámetro ':%2'").arg(Name, name));
    return *p;
}

int TDbQuery::StoreResult()
{
    const TMariaDbApi& api = FConnection->Api();
    // Passes CallServer the blocking call and the _start/_cont pair of the library's nonblocking
    // API for the same store. The value is that of mysql_stmt_store_result, 0 on success.
    return FConnection->CallServer<int>([&] { return api.mysql_stmt_store_result(FStmt); },
                                        [&](int* r) { return api.mysql_stmt_store_result_start(r, FStmt); },
                                        [&](int* r, int ready) { return api.mysql_stmt_store_result_cont(r, FStmt, ready); });
}

void TDbQuery::RaiseStatementError()
{
    const TMariaDbApi& api = FConnection->Api();
    // Code, SQLSTATE and message are read from the statement before RaiseEngineError is called;
    // the header declares this method as never returning.
    const unsigned code = api.mysql_stmt_errno(FStmt);
    const QString state = QString::fromLatin1(api.mysql_stmt_sqlstate(FStmt));
    const QString message = QString::fromUtf8(api.mysql_stmt_error(FStmt));
    FConnection->RaiseEngineError(code, state, message);
}

void TDbQuery::Prepare()
{
    if (!FConnection) throw EDatabaseError(QStringLiteral("%1: la consulta no tiene conexión").arg(Name));
    FConnection->EnsureAlive();   // may connect again, which drops the statement
    // A handle prepared on the current generation is reused, so running the same text again needs
    // no new prepare.
    if (FStmt && FStmtGeneration == FConnection->Generation()) return;
    FStmt = nullptr;   // a handle of an earlier connection does not survive it
    MYSQL* h = FConnection->Handle();
    const TMariaDbApi& api = FConnection->Api();
    // A blank text is caught here, before any statement handle is created.
    if (FSQL.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("%1: la consulta no tiene texto SQL").arg(Name));
    MYSQL_STMT* stmt = api.mysql_stmt_init(h);
    // When mysql_stmt_init fails there is no statement, so the error comes from the connection
    // handle.
    if (!stmt) FConnection->RaiseEngineError(api.mysql_errno(h), QString::fromLatin1(api.mysql_sqlstate(h)), QString::fromUtf8(api.mysql_error(h)));
    const QByteArray text = FPreparedText.toUtf8();
    const auto length = static_cast<unsigned long>(text.size());
    const int prepared =
        FConnection->CallServer<int>([&] { return api.mysql_stmt_prepare(stmt, text.constData(), length); },
                                     [&](int* r) { return api.mysql_stmt_prepare_start(r, stmt, text.constData(), length); },
                                     [&](int* r, int ready) { return api.mysql_stmt_prepare_cont(r, stmt, ready); });
    if (prepared != 0) {
        const unsigned code = api.mysql_stmt_errno(stmt);
        const QString state = QString::fromLatin1(api.mysql_stmt_sqlstate(stmt));
        const QString message = QString::fromUtf8(api.mysql_stmt_error(stmt));
        // The new handle is not yet in FStmt, so each failure path closes it before raising.
        api.mysql_stmt_close(stmt);
        FConnection->RaiseEngineError(code, state, message);
    }
    // The server's count of "?" must equal the number of named placeholders. A mismatch, such as 2
    // markers against 1 name, closes the handle and raises.
    if (api.mysql_stmt_param_count(stmt) != static_cast<unsigned long>(FPlaceholderNames.size())) {
        api.mysql_stmt_close(stmt);
        throw EDatabaseError(QStringLiteral("%1: la sentencia tiene marcadores '?' sin nombre").arg(Name));
    }
    FStmt = stmt;
    // Recording the generation ties the handle to this session; ReleaseStatement and the next
    // Prepare both check it.
    FStmtGeneration = FConnection->Generation();
}

void TDbQuery::Unprepare() { ReleaseStatement(); }

void TDbQuery::Execute()
{
    // Every parameter must have been set, NULL included, before anything reaches the server.
    for (const auto& p : FParams)
        if (!p->Bound())
            throw EDatabaseError(QStringLiteral("%1: el parámetro ':%2' no tiene valor").arg(Name, p->Name()));
    Prepare();
    const TMariaDbApi& api = FConnection->Api();

    const size_t n = FPlaceholderNames.size();
    // binds and buffers are sized once and never grow, so the pointers stored in each MYSQL_BIND
    // stay valid until execution returns.
    std::vector<MYSQL_BIND> binds(n);
    struct TBuffer {
        qint64 Int = 0;
        double Real = 0;
        QByteArray Bytes;
        MYSQL_TIME Time{};
        unsigned long Length = 0;
    };
    std::vector<TBuffer> buffers(n);
    for (size_t k = 0; k < n; ++k) {
        // Looked up by placeholder, so a name used twice binds the same value at each position.
        // SetSQL created a TParam for every name, so the lookup finds one.
        const TParam& p = *FindParam(FPlaceholderNames[static_cast<qsizetype>(k)]);
        MYSQL_BIND& b = binds[k];
        TBuffer& buf = buffers[k];
        std::memset(&b, 0, sizeof b);
        // A NULL value is sent as MYSQL_TYPE_NULL whatever type it was declared with.
        if (p.Value().isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        switch (p.DataType()) {
        // Booleans are stored as Integer 0 or 1, so both go as a 64-bit integer.
        case TFieldType::Integer: case TFieldType::Boolean:
            buf.Int = p.Value().toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &buf.Int;
            break;
        case TFieldType::Float:
            buf.Real = p.Value().toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &buf.Real;
            break;
        case TFieldType::Date:
            buf.Time = ToMysqlTime(p.Value().toDate(), QTime(), MYSQL_TIMESTAMP_DATE);
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &buf.Time;
            break;
        case TFieldType::Time:
            buf.Time = ToMysqlTime(QDate(), p.Value().toTime(), MYSQL_TIMESTAMP_TIME);
            b.buffer_type = MYSQL_TYPE_TIME;
            b.buffer = &buf.Time;
            break;
        case TFieldType::DateTime: {
            const QDateTime dt = p.Value().toDateTime();
            buf.Time = ToMysqlTime(dt.date(), dt.time(), MYSQL_TIMESTAMP_DATETIME);
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &buf.Time;
            break;
        }
        // String, Memo and any other type go as UTF-8 text: Memo with the BLOB buffer type, the
        // rest as STRING.
        default:
            buf.Bytes = p.Value().toString().toUtf8();
            buf.Length = static_cast<unsigned long>(buf.Bytes.size());
            b.buffer_type = p.DataType() == TFieldType::Memo ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            b.buffer = buf.Bytes.data();
            b.buffer_length = buf.Length;
            b.length = &buf.Length;
            break;
        }
    }
    // With no placeholders there is nothing to bind.
    if (n > 0 && api.mysql_stmt_bind_param(FStmt, binds.data())) RaiseStatementError();
    const int executed = FConnection->CallServer<int>([&] { return api.mysql_stmt_execute(FStmt); },
                                                      [&](int* r) { return api.mysql_stmt_execute_start(r, FStmt); },
                                                      [&](int* r, int ready) { return api.mysql_stmt_execute_cont(r, FStmt, ready); });
    if (executed != 0) RaiseStatementError();
    FRowsAffected = static_cast<qint64>(api.mysql_stmt_affected_rows(FStmt));
}

TQueryResult TDbQuery::ReadRows()
{
    const TMariaDbApi& api = FConnection->Api();
    my_bool updateMaxLength = 1;
    // Asking the library to fill max_length while it stores the result lets each text buffer fit
    // the column's longest value; this must be set before StoreResult.
    api.mysql_stmt_attr_set(FStmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    if (StoreResult() != 0) RaiseStatementError();

    MYSQL_RES* meta = api.mysql_stmt_result_metadata(FStmt);
    // Frees the metadata and the stored result on every exit, including exceptions raised while
    // fetching.
    struct TMetaGuard {
        const TMariaDbApi& Api;
        MYSQL_RES* Res;
        MYSQL_STMT* Stmt;
        ~TMetaGuard() { Api.mysql_free_result(Res); Api.mysql_stmt_free_result(Stmt); }
    } guard{api, meta, FStmt};

    const unsigned count = api.mysql_num_fields(meta);
    const MYSQL_FIELD* fields = api.mysql_fetch_fields(meta);
    std::vector<TFieldDef> defs(count);
    std::vector<TColumn> columns(count);
    std::vector<MYSQL_BIND> binds(count);
    const bool tinyAsBoolean = FConnection->TinyIntAsBoolean();
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD& f = fields[i];
        TColumn& c = columns[i];
        c.Type = FieldTypeOf(f, tinyAsBoolean, &c.Decimal, &c.Binary);
        defs[i] = {QString::fromUtf8(f.name, static_cast<qsizetype>(f.name_length)), c.Type, static_cast<int>(f.length)};
        MYSQL_BIND& b = binds[i];
        std::memset(&b, 0, sizeof b);
        b.is_null = &c.IsNull;
        b.error = &c.Error;
        b.length = &c.Length;
        switch (c.Type) {
        case TFieldType::Integer: case TFieldType::Boolean:
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &c.Int;
            // The unsigned flag tells the library how to fill the 64-bit buffer for UNSIGNED
            // columns.
            b.is_unsigned = (f.flags & UNSIGNED_FLAG) ? 1 : 0;
            break;
        case TFieldType::Float:
            if (!c.Decimal) {
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &c.Real;
                break;
            }
            [[fallthrough]];
        case TFieldType::String: case TFieldType::Memo: case TFieldType::Blob:
            // At least one byte, so an empty or all-NULL column still has a buffer. DECIMAL
            // columns arrive here too and are bound as text.
            c.Bytes.resize(std::max<size_t>(f.max_length, 1));
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = c.Bytes.data();
            b.buffer_length = static_cast<unsigned long>(c.Bytes.size());
            break;
        case TFieldType::Date: case TFieldType::Time: case TFieldType::DateTime:
            b.buffer_type = c.Type == TFieldType::Date ? MYSQL_TYPE_DATE
                          : c.Type == TFieldType::Time ? MYSQL_TYPE_TIME : MYSQL_TYPE_DATETIME;
            b.buffer = &c.Time;
            break;
        default:
            break;
        }
    }
    // A result with no columns has nothing to bind.
    if (count > 0 && api.mysql_stmt_bind_result(FStmt, binds.data())) RaiseStatementError();

    std::vector<QVariantList> rows;
    for (;;) {
        const int rc = api.mysql_stmt_fetch(FStmt);
        // MYSQL_NO_DATA ends the rows and 1 is an error. MYSQL_DATA_TRUNCATED goes on to the loop,
        // which reads the affected columns again.
        if (rc == MYSQL_NO_DATA) break;
        if (rc == 1) RaiseStatementError();
        // Columns that are skipped stay invalid QVariant values, which is how NULL reaches the
        // dataset.
        QVariantList row(count);
        for (unsigned i = 0; i < count; ++i) {
            TColumn& c = columns[i];
            if (c.IsNull) continue;
            switch (c.Type) {
            case TFieldType::Integer: row[i] = QVariant::fromValue(c.Int); break;
            case TFieldType::Boolean: row[i] = c.Int != 0; break;
            case TFieldType::Date: case TFieldType::Time: case TFieldType::DateTime:
                row[i] = FromMysqlTime(c.Time, c.Type);
                break;
            case TFieldType::Float:
                if (!c.Decimal) { row[i] = c.Real; break; }
                [[fallthrough]];
            default: {
                QByteArray bytes;
                if (c.Length > c.Bytes.size()) {   // longer than announced: read it whole
                    // Reads column i again from offset 0 into a buffer of the full length
                    // reported, for example 300 bytes where the bound buffer held 200.
                    bytes.resize(static_cast<qsizetype>(c.Length));
                    MYSQL_BIND whole;
                    std::memset(&whole, 0, sizeof whole);
                    whole.buffer_type = MYSQL_TYPE_STRING;
                    whole.buffer = bytes.data();
                    whole.buffer_length = c.Length;
                    if (api.mysql_stmt_fetch_column(FStmt, &whole, i, 0) != 0) RaiseStatementError();
                } else {
                    bytes = QByteArray(c.Bytes.data(), static_cast<qsizetype>(c.Length));
                }
                // DECIMAL text becomes a double, a binary column stays as bytes, and everything
                // else is decoded as UTF-8.
                if (c.Decimal) row[i] = DecimalValue(bytes);
                else if (c.Binary) row[i] = bytes;
                else row[i] = QString::fromUtf8(bytes);
                break;
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return {std::move(defs), std::move(rows)};
}

TQueryResult TDbQuery::Fetch()
{
    if (!FConnection) throw EDatabaseError(QStringLiteral("%1: la consulta no tiene conexión").arg(Name));
    Execute();
    // A statement without result columns, such as an INSERT, has already run when this raises.
    if (FConnection->Api().mysql_stmt_field_count(FStmt) == 0)
        throw EDatabaseError(QStringLiteral("%1: la sentencia no devuelve filas").arg(Name));
    TQueryResult result = ReadRows();
    // Checked only after the rows have been read in full.
    FConnection->CheckTransactionOpen();
    return result;
}

void TDbQuery::Open()
{
    // An open query is not run again; it has to be closed before it can read fresh rows.
    if (Active()) return;
    OpenWith(Fetch());
}

void TDbQuery::OpenWith(TQueryResult result)
{
    Close();
    SetFieldDefs(result.Fields);
    SetRows(std::move(result.Rows));
    Activate();
}

void TDbQuery::ExecSQL()
{
    Close();
    if (!FConnection) throw EDatabaseError(QStringLiteral("%1: la consulta no tiene conexión").arg(Name));
    Execute();
    const TMariaDbApi& api = FConnection->Api();
    // Any rows the statement returns are stored and freed, so no result is left pending on the
    // statement.
    if (api.mysql_stmt_field_count(FStmt) > 0) {
        if (StoreResult() != 0) RaiseStatementError();
        api.mysql_stmt_free_result(FStmt);
    }
    FConnection->CheckTransactionOpen();
}
