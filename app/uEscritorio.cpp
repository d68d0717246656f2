#include "uEscritorio.h"
#include "frm_ConfigEnvioEditor.h"
#include "uEnviarDocumento.h"
#include "uFormsPrintOptions.h"

#include <QApplication>
#include <QIcon>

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
    // The print and export buttons of the lists and editors open the print options dialog.
    InstallFormsPrintOptions();
    // Their e-mail step opens the send-document dialog.
    RegistrarEnvioDeDocumentos();
}

void LiberarVentanasDeAplicacion()
{
    LiberarConfigEnvioEditor();
    LiberarEnviarDocumento();
}
