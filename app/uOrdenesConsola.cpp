/*
 * Runs one of the orders that work without the planning screen inside RunConsoleOrder. It creates
 * the data module, loads the configuration when --config was given, connects, and installs the
 * print options hook the lists' button uses. It then dispatches on the parsed order.
 */
#include "uOrdenesConsola.h"

#include "dmg_Main.h"
#include "uConsola.h"
#include "uEnvioConsola.h"
#include "uEtiquetasConsola.h"
#include "uFormsPrintOptions.h"
#include "uOrdenesFabricacionConsola.h"
#include "uPlanificadorArgs.h"

#include <QCoreApplication>

int RunOrdenes(const TPlanificadorArgs& a, TConsoleInteraction& ui)
{
    return RunConsoleOrder(ui, [&]() -> int {
        dmgMain = new TdmgMain(QCoreApplication::instance());
        if (a.Config) dmgMain->LoadConfig();
        dmgMain->Connect();
        InstallFormsPrintOptions();   // the lists' "Imp./Exp" button
        using TOrden = TOrdenesArgs::TOrden;
        switch (a.Ordenes.Orden) {
        case TOrden::Ordenes: return RunListaOrdenes(a, ui);
        case TOrden::Orden: return RunArbolOrden(a);
        case TOrden::AnularOrden: return RunAnularOrden(a, ui);
        case TOrden::Monitor: return RunMonitor(a);
        case TOrden::Enviar: return RunEnviar(a.Ordenes);
        case TOrden::ProbarSmtp: return RunProbarSmtp(a.Ordenes, ui);
        case TOrden::Etiquetas: return RunEtiquetas(a.Ordenes, ui);
        // TOrden::Ninguna lands here, giving exit status 2, the same as a usage error.
        default: return 2;
        }
    });
}
