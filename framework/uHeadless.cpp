#include "uHeadless.h"
#include "uUserInteraction.h"

#include <QByteArray>
#include <QtGlobal>

void PrepareHeadlessPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

void InstallHeadlessInteraction()
{
    auto scripted = std::make_unique<TScriptedUserInteraction>();
    scripted->AutoAcknowledgeMessages = true;
    SetUserInteraction(std::move(scripted));
}
