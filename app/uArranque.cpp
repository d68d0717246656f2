/*
 * Start-up tries the stored settings once. Any Exception hands its text to the dialog loop. Each
 * time the dialog is accepted, the loop disconnects, applies the entered parameters and connects
 * again. A failure keeps its text to show in the next round's dialog.
 */
#include "uArranque.h"
#include "dmg_Main.h"
#include "frm_ConfigConexion.h"
#include "uDbErrorHandler.h"
#include "uExceptions.h"
#include "uUserInteraction.h"

bool ConectarAlArrancar(TdmgMain& ADataModule, QWidget* AOwner)
{
    try {
        ADataModule.LoadConfig();
        ADataModule.Connect();
        return true;
    } catch (const Exception& e) {
        return ConectarConDialogo(ADataModule, AOwner, DbErrorText(e));
    }
}

bool ConectarConDialogo(TdmgMain& ADataModule, QWidget* AOwner, QString AError)
{
    for (;;) {
        TfrmConfigConexion dialogo(ADataModule, AOwner);
        dialogo.MostrarError(AError);
        if (UI().ShowModal(&dialogo) != mrOk) return false;
        ADataModule.Disconnect();
        AplicarParametros(*ADataModule.dbConn, dialogo.Parametros());
        try {
            ADataModule.Connect();
            return true;
        } catch (const Exception& e) {
            AError = DbErrorText(e);
        }
    }
}
