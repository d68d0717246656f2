#include "uOrdenesConsola.h"

#include "dmg_Main.h"
#include "uConsola.h"
#include "uEnvioConsola.h"
#include "uPlanificadorArgs.h"

#include <QCoreApplication>

int RunOrdenes(const TPlanificadorArgs& a, TConsoleInteraction& ui)
{
    return RunConsoleOrder(ui, [&]() -> int {
        dmgMain = new TdmgMain(QCoreApplication::instance());
        if (a.Config) dmgMain->LoadConfig();
        dmgMain->Connect();
        using TOrden = TOrdenesArgs::TOrden;
        switch (a.Ordenes.Orden) {
        case TOrden::Enviar: return RunEnviar(a.Ordenes);
        case TOrden::ProbarSmtp: return RunProbarSmtp(a.Ordenes, ui);
        default: return 2;
        }
    });
}
