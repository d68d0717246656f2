#include "uHeadless.h"
#include "uUserInteraction.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QtGlobal>

void PrepareHeadlessPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    // Without a desktop session Qt wants a private runtime folder, and complains on standard
    // error when it has to make one up: give it one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString folder = QDir::tempPath() + QStringLiteral("/runtime-pastelerias-%1").arg(QString::number(getuid()));
        if (QDir().mkpath(folder) && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
}

void InstallHeadlessInteraction()
{
    auto scripted = std::make_unique<TScriptedUserInteraction>();
    scripted->AutoAcknowledgeMessages = true;
    SetUserInteraction(std::move(scripted));
}
