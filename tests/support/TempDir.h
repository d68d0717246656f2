#pragma once
// A fresh folder for one test, removed afterwards, with helpers to write files into it.

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

class TempDir {
public:
    TempDir();
    QString Path(const QString& relative = {}) const;   // with a trailing "/" for the folder itself
    QString Write(const QString& relative, const QByteArray& content,
                  const QDateTime& modified = QDateTime()) const;
    QByteArray Read(const QString& relative) const;
    QString CopyInstalledSettings() const;   // the data module's settings file from the build

private:
    QTemporaryDir FDir;
};

// Sets or unsets an environment variable for one scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray* value);   // nullptr unsets
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};
