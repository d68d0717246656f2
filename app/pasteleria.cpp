// The desktop program planners start every morning: connects (asking for the connection
// settings while it cannot), then opens the main window that hosts the screens.

#include "dmg_Main.h"
#include "frm_Principal.h"
#include "uAplicacion.h"
#include "uArranque.h"
#include "uEscritorio.h"
#include "uHeadless.h"

int main(int argc, char** argv)
{
    PrepareHeadlessPlatform();
    TAplicacion app(argc, argv);
    PrepararAplicacionEscritorio();
    dmgMain = new TdmgMain(&app);
    // Without a connection the window still opens: its settings entry tries again.
    const bool conectado = ConectarAlArrancar(*dmgMain);
    TfrmPrincipal principal(*dmgMain);
    if (conectado) principal.EstablecerContexto();
    principal.ActualizarEstado();
    principal.show();
    const int result = app.exec();
    LiberarVentanasDeAplicacion();
    return result;
}
