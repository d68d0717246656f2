/*
 * Wraps a QTemporaryDir with path, write and read helpers and a copy of the built settings file,
 * and defines EnvGuard, which sets or unsets one variable and restores its earlier state on
 * destruction.
 */
#include "TempDir.h"
#include "dmg_Main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempDir::TempDir()
{
    if (!FDir.isValid()) throw std::runtime_error("no temporary folder");
}

QString TempDir::Path(const QString& relative) const
{
    return relative.isEmpty() ? FDir.path() + QLatin1Char('/') : FDir.filePath(relative);
}

QString TempDir::Write(const QString& relative, const QByteArray& content, const QDateTime& modified) const
{
    const QString path = Path(relative);
    // Creates missing parent folders, so writing "a/b/c.txt" first makes a/b.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
    f.flush();   // before the time is set, or closing would touch it again
    if (modified.isValid()) f.setFileTime(modified, QFileDevice::FileModificationTime);
    return path;
}

QByteArray TempDir::Read(const QString& relative) const
{
    QFile f(Path(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString TempDir::CopyInstalledSettings() const
{
    const QString source = QCoreApplication::applicationDirPath() + QLatin1Char('/') + TdmgMain::SettingsFileName();
    const QString target = Path(TdmgMain::SettingsFileName());
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target)) throw std::runtime_error("installed settings file not found beside the tests");
    return target;
}

// Only the name pointer is kept, so its storage must outlive the guard; whether the variable
// existed and its old value are recorded before changing it.
EnvGuard::EnvGuard(const char* name, const QByteArray* value) : FName(name), FHad(qEnvironmentVariableIsSet(name))
{
    FOld = qgetenv(name);
    if (value) qputenv(name, *value);
    else qunsetenv(name);
}

EnvGuard::~EnvGuard()
{
    if (FHad) qputenv(FName, FOld);
    else qunsetenv(FName);
}
