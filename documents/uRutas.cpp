/*
 * Builds folder paths in native spelling, guaranteeing one trailing separator, including for the
 * program's own folder.
 */
#include "uRutas.h"

#include <QCoreApplication>
#include <QDir>

QString ConSeparadorFinal(const QString& AFolder)
{
    if (AFolder.endsWith(QLatin1Char('/')) || AFolder.endsWith(QDir::separator())) return AFolder;
    return AFolder + QDir::separator();
}

QString CarpetaEjecutable()
{
    return ConSeparadorFinal(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}
