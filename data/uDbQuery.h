#pragma once
// A query bound to a connection: SQL text with named parameters, run as a server-side
// prepared statement with typed values. A query whose text does not change is prepared once
// and reused; its rows are read into memory, so the connection is free for the next
// statement at once.

#include "uDataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TDbConnection;
struct st_mysql_stmt;

// What a statement read: its fields and rows, handed from the query (and thread) that read them
// to the dataset that shows them.
struct TQueryResult {
    std::vector<TFieldDef> Fields;
    std::vector<QVariantList> Rows;
};

class TParam {
public:
    explicit TParam(QString name) : FName(std::move(name)) {}
    const QString& Name() const { return FName; }
    TFieldType DataType() const { return FType; }
    const QVariant& Value() const { return FValue; }
    bool Bound() const { return FBound; }
    bool IsNull() const { return FBound && FValue.isNull(); }

    void SetAsInteger(qint64 v) { Set(TFieldType::Integer, QVariant::fromValue(v)); }
    void SetAsFloat(double v) { Set(TFieldType::Float, v); }
    void SetAsString(const QString& v) { Set(TFieldType::String, v); }
    void SetAsWideMemo(const QString& v) { Set(TFieldType::Memo, v); }
    void SetAsBoolean(bool v) { Set(TFieldType::Integer, QVariant::fromValue<qint64>(v ? 1 : 0)); }
    void SetAsDate(const QDate& v) { Set(TFieldType::Date, v); }
    void SetAsTime(const QTime& v) { Set(TFieldType::Time, v); }
    void SetAsDateTime(const QDateTime& v) { Set(TFieldType::DateTime, v); }
    void Clear() { Set(FType, QVariant()); }   // NULL, keeping the declared type
    void SetValue(const QVariant& v);           // type taken from the value

private:
    void Set(TFieldType t, QVariant v) { FType = t; FValue = std::move(v); FBound = true; }
    QString FName;
    TFieldType FType = TFieldType::Unknown;
    QVariant FValue;
    bool FBound = false;
};

class TDbQuery : public TDataSet {
public:
    explicit TDbQuery(TDbConnection* connection = nullptr, const QString& name = {});
    ~TDbQuery() override;

    TDbConnection* Connection() const { return FConnection; }
    void SetConnection(TDbConnection* connection);

    // Setting the text closes the query and drops the parameters' values; a changed text also
    // drops the prepared statement, the same text keeps it.
    void SetSQL(const QString& sql);
    const QString& SQL() const { return FSQL; }

    int ParamCount() const { return static_cast<int>(FParams.size()); }
    TParam& Params(int i) { return *FParams.at(i); }
    TParam& ParamByName(const QString& name);   // raises for a name the statement lacks
    TParam* FindParam(const QString& name);

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FStmt != nullptr; }

    void Open() override;                    // runs the statement and reads its rows
    void Open(const QString& sql) { SetSQL(sql); Open(); }
    // Runs the statement and returns its rows, leaving this dataset as it was (a thread of its
    // own reads for a dataset of another).
    TQueryResult Fetch();
    // Opens with rows read elsewhere: the same statement run by another query.
    void OpenWith(TQueryResult result);
    void ExecSQL();                          // runs a statement; rows it returns are discarded
    void ExecSQL(const QString& sql) { SetSQL(sql); ExecSQL(); }
    qint64 RowsAffected() const { return FRowsAffected; }

    // Called by the connection.
    void ReleaseStatement();
    void ConnectionDestroyed();

private:
    void Execute();
    TQueryResult ReadRows();
    int StoreResult();   // reads the result set whole (mysql_stmt_store_result)
    [[noreturn]] void RaiseStatementError();

    TDbConnection* FConnection = nullptr;
    QString FSQL;
    QString FPreparedText;                  // "?" form
    QStringList FPlaceholderNames;          // one per "?"
    std::vector<std::unique_ptr<TParam>> FParams;   // distinct names, first appearance order
    st_mysql_stmt* FStmt = nullptr;
    quint64 FStmtGeneration = 0;
    qint64 FRowsAffected = 0;
};
