#pragma once
// Windows the application owns and reuses for the whole run (the production monitor, the
// editor it opens): they go when the application ends, not with the screen that made them.

#include <QCoreApplication>
#include <QObject>

template <typename T>
void LiberarAlSalir(T*& AInstance)
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, AInstance, [&AInstance] {
        delete AInstance;
        AInstance = nullptr;
    });
}
