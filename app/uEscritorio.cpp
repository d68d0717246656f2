#include "uEscritorio.h"
#include "frm_ConfigEnvioEditor.h"
#include "uEnviarDocumento.h"
#include "uFormsPrintOptions.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#ifndef PASTELERIAS_VERSION
#define PASTELERIAS_VERSION "0"
#endif

void PrepararAplicacionEscritorio()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pastelerias"));
    QCoreApplication::setApplicationName(QStringLiteral("pasteleria"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PASTELERIAS_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Planificación de Producción"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pasteleria"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/iconos/pasteleria.svg")));
    CargarTraduccionesQt();
    // The print and export buttons of the lists and editors open the print options dialog.
    InstallFormsPrintOptions();
    // Their e-mail step opens the send-document dialog.
    RegistrarEnvioDeDocumentos();
}

bool CargarTraduccionesQt()
{
    static QTranslator* cargado = nullptr;
    if (cargado) return true;
    // Spanish whatever the desktop's language: planners read Spanish on every screen.
    auto* traductor = new QTranslator(QCoreApplication::instance());
    if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return false;
    }
    QCoreApplication::installTranslator(traductor);
    cargado = traductor;
    return true;
}

void LiberarVentanasDeAplicacion()
{
    LiberarConfigEnvioEditor();
    LiberarEnviarDocumento();
}
