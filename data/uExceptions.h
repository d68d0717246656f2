#pragma once
// The program's error types. Every error the program raises derives from Exception, so one
// handler catches them all and can print the concrete type's stable name.

#include <QString>
#include <QList>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    // Stable type name, independent of the compiler's mangling.
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// A value that cannot be read as the type asked for (text as a number, a bad date...).
class EConvertError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// Misuse of the data-access layer: unknown field or parameter, bad filter, closed dataset...
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
};

// One error reported by the database server or the client library.
struct TDbErrorEntry {
    int ErrorCode = 0;
    QString SqlState;
    QString ObjName;   // key or constraint named in the server's message, else empty
    QString Message;
};

// The server's error numbers for a transaction that lost to another one: a deadlock (also a
// failed Galera certification, or a transaction the server ended under its owner) and a lock
// wait that timed out. Either way the whole transaction may run again.
constexpr int ErDeadlock = 1213;
constexpr int ErLockWaitTimeout = 1205;

// Errors reported by the server (or the client library talking to it).
class EDbEngineError : public EDatabaseError {
public:
    EDbEngineError(QString message, QList<TDbErrorEntry> entries)
        : EDatabaseError(std::move(message)), FEntries(std::move(entries)) {}
    QString ClassName() const override { return QStringLiteral("EDbEngineError"); }

    int ErrorCount() const { return static_cast<int>(FEntries.size()); }
    const TDbErrorEntry& Errors(int i) const { return FEntries.at(i); }
    // Error number of the first entry, 0 when there is none.
    int ErrorCode() const { return FEntries.isEmpty() ? 0 : FEntries.first().ErrorCode; }

private:
    QList<TDbErrorEntry> FEntries;
};

// Reads the key or constraint name out of a MySQL/MariaDB server message:
// "Duplicate entry 'x' for key 'uk_articulos_codigo'", "... CONSTRAINT `fk_lotes_articulos` ...".
// MySQL 8 writes "for key 'table.key'": the table part is dropped.
QString ExtractObjectName(const QString& serverMessage);
