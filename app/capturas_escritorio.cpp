// Screenshots of the desktop program's main screens, for the documentation: connects like the
// program (the PASTELERIAS_DB_* variables win), opens each screen in a real window and saves
// one PNG per screen into the folder given. Needs a display (scripts/capturas gives one).
//
//   capturas_escritorio CARPETA

#include "dmg_Main.h"
#include "frm_ConfigConexion.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "frm_MonitorFabricacion.h"
#include "frm_Principal.h"
#include "frm_TrazabilidadLotes.h"
#include "uAplicacion.h"
#include "uEscritorio.h"
#include "uExceptions.h"
#include "uHeadless.h"
#include "uUserInteraction.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>

namespace {

// Waits until the display server shows the window and everything deferred has run.
void Esperar(QWidget* w)
{
    // Waiting is capped at 5000 ms, so a window that never becomes exposed cannot stall the run;
    // it is grabbed anyway.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && !(w->windowHandle() && w->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // After exposure, ten more passes of up to 20 ms each let events queued while showing, such as
    // layout or loading, run before the grab.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The widget's own rendering is saved as CARPETA/nombre.png. The path goes to stdout on success or
// an error line to stderr, and the result tells whether the save worked.
bool Guardar(QWidget* w, const QString& carpeta, const QString& nombre)
{
    const QString path = QDir(carpeta).filePath(nombre + QStringLiteral(".png"));
    const bool ok = w->grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "Captura:" : "ERROR: no se pudo guardar", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessPlatform();
    TAplicacion app(argc, argv);
    PrepararAplicacionEscritorio();
    // A wrong argument count exits with 2, apart from 1, which means a failed capture or
    // exception.
    if (argc != 2) {
        std::fprintf(stderr, "uso: capturas_escritorio CARPETA\n");
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    // mkpath's result is not checked, so a folder that cannot be created shows up later as save
    // errors.
    QDir().mkpath(carpeta);
    // The person's own window state and choices stay out of the pictures.
    QTemporaryDir ajustes;
    // User-scope settings are redirected to a temporary directory that is removed when ajustes
    // goes out of scope. The main window therefore starts from its first-run size and the default
    // user and company.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ajustes.path());
    // The scripted interaction is installed globally, which moves ownership away. The ui reference
    // stays usable while the installed object lives, which covers all of main.
    auto guion = std::make_unique<TScriptedUserInteraction>();
    TScriptedUserInteraction& ui = *guion;
    ui.AutoAcknowledgeMessages = true;
    SetUserInteraction(std::move(guion));

    // ok accumulates over all captures. Writing Guardar(...) && ok, with the call first, means
    // every save is still attempted after an earlier failure.
    bool ok = true;
    try {
        dmgMain = new TdmgMain(&app);
        dmgMain->Connect();
        TfrmPrincipal principal(*dmgMain);
        principal.EstablecerContexto();
        principal.resize(1280, 860);
        principal.show();
        Esperar(&principal);
        ok = Guardar(&principal, carpeta, QStringLiteral("principal")) && ok;

        TfrmPlanificacionMasasProduccion* plan = principal.miPlanificacionClick();
        Esperar(&principal);
        // A null plan skips Guardar through short-circuiting and marks the run as failed.
        ok = plan && Guardar(&principal, carpeta, QStringLiteral("planificacion-por-receta")) && ok;

        ok = principal.miOrdenesFabricacionClick() && ok;
        Esperar(&principal);
        ok = Guardar(&principal, carpeta, QStringLiteral("ordenes-de-fabricacion")) && ok;
        // The monitor is not a tab: it is reached through the global frmMonitorFabricacion,
        // grabbed as a window of its own, and then closed.
        principal.miMonitorFabricacionClick();
        if (frmMonitorFabricacion) {
            Esperar(frmMonitorFabricacion);
            ok = Guardar(frmMonitorFabricacion, carpeta, QStringLiteral("monitor-de-fabricacion")) && ok;
            frmMonitorFabricacion->close();
        }
        if (TfrmTrazabilidadLotes* traza = principal.miTrazabilidadLotesClick()) {
            // A fixed lot code is typed and the search run, so the capture shows results rather
            // than an empty screen.
            traza->edtBuscar->setText(QStringLiteral("HF-2611-07"));
            traza->btnBuscarClick();
            Esperar(&principal);
            ok = Guardar(&principal, carpeta, QStringLiteral("trazabilidad-de-lotes")) && ok;
        }

        // capturar prepares for the next modal dialog. It installs an OnShowModal that shows,
        // waits for, saves and closes the dialog, and queues mrCancel as that dialog's answer.
        // nombre is captured by value because the temporary QString it comes from dies; everything
        // else lives through main, so it is captured by reference. Each call replaces the previous
        // OnShowModal.
        const auto capturar = [&](const QString& nombre) {
            ui.OnShowModal = [&, nombre](QWidget* w) {
                w->show();
                Esperar(w);
                ok = Guardar(w, carpeta, nombre) && ok;
                w->close();
            };
            ui.Expect(mrCancel);
        };
        // The hook has to be set before the click that opens the modal dialog.
        capturar(QStringLiteral("calculo-por-pedidos"));
        principal.miCalculoPedidosClick();
        capturar(QStringLiteral("configuracion-conexion"));
        principal.miConfigConexionClick();
        // The profile menu is normally filled when it is about to open; it is loaded explicitly
        // because the menu is never opened here.
        principal.CargarPerfilesEnvio();
        const QList<QAction*> perfiles = principal.mnuPerfilesEnvio->actions();
        // Index 2 is the first saved profile, because profiles exist only when the separator was
        // added after "new profile".
        if (perfiles.size() > 2) {   // "new profile", a separator, then the profiles
            capturar(QStringLiteral("perfil-de-envio"));
            perfiles.at(2)->trigger();
        }
        // An unexpected modal dialog, or a queued answer left unused, means that some screen
        // expected to open modally did not.
        if (!ui.Unexpected().isEmpty() || ui.PendingAnswers() > 0) {
            std::fprintf(stderr, "ERROR: no se abrieron todas las pantallas\n");
            ok = false;
        }
        principal.close();
        LiberarVentanasDeAplicacion();
    } catch (const Exception& e) {
        // An Exception from connecting or from any screen stops all further captures and exits
        // with 1.
        std::fprintf(stderr, "ERROR: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return ok ? 0 : 1;
}
