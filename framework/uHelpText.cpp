/*
 * Finds the help text for a screen in a "<className>.txt" file read as UTF-8. LookupLocalHelpText
 * looks only in the "help" folder of the program folder. LookupHelpText first tries the folder
 * named by NetworkPath in db_config.ini's [Help] section, then help folders from the program
 * folder up to three levels above it. When no file is found, both return HelpFallbackText built
 * from the caption and the class name.
 */
#include "uHelpText.h"
#include "dmg_Main.h"
#include "uIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// An explicit folder wins; otherwise dmgMain's folder is used when dmgMain exists, else the
// application's folder.
QString ExeFolder(const QString& exeDir)
{
    if (!exeDir.isEmpty()) return exeDir;
    return dmgMain ? dmgMain->ExeDir() : QCoreApplication::applicationDirPath();
}

// The file's text as UTF-8, or a null string when it cannot be read.
QString ReadHelpFile(const QString& folder, const QString& className)
{
    QFile f(QDir(folder).filePath(className + QStringLiteral(".txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    // An empty file still counts as found, so its empty text is returned instead of the fallback.
    if (text.isNull()) text = QStringLiteral("");
    return text;
}

}  // namespace

// Three sentences joined by CR LF, with no line ending after the last.
QString HelpFallbackText(const QString& caption, const QString& className)
{
    return QStringLiteral("Manual de ayuda para ") + caption + QStringLiteral(".\r\n") +
           QStringLiteral("No se encontró un archivo de ayuda específico para ") + className + QStringLiteral(".\r\n") +
           QStringLiteral("Por favor, póngase en contacto con soporte técnico si requiere asistencia.");
}

QString LookupHelpText(const QString& exeDir, const QString& className, const QString& caption)
{
    const QString folder = ExeFolder(exeDir);
    const TIniFile ini(QDir(folder).filePath(QStringLiteral("db_config.ini")));
    const QString network = ini.ReadString(QStringLiteral("Help"), QStringLiteral("NetworkPath"), {}).trimmed();
    // The network folder is used only when it exists; a missing file there falls through to the
    // local folders.
    if (!network.isEmpty() && QFileInfo(network).isDir()) {
        const QString text = ReadHelpFile(network, className);
        if (!text.isNull()) return text;
    }
    // The nearest folder is tried first, and the first readable file wins.
    for (const char* relative : {"help", "../help", "../../help", "../../../help"}) {
        const QString text = ReadHelpFile(QDir(folder).filePath(QLatin1String(relative)), className);
        if (!text.isNull()) return text;
    }
    return HelpFallbackText(caption, className);
}

QString LookupLocalHelpText(const QString& exeDir, const QString& className, const QString& caption)
{
    const QString text = ReadHelpFile(QDir(ExeFolder(exeDir)).filePath(QStringLiteral("help")), className);
    return text.isNull() ? HelpFallbackText(caption, className) : text;
}
