// Console smoke run of the planning screen: connects with the data module's stored
// parameters, builds the screen without showing it, plans every recipe in turn and prints
// the size of each production tree. Writes nothing to the database.

#include "dmg_Main.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uExceptions.h"
#include "uHeadless.h"

#include <QApplication>
#include <cstdio>

namespace {
void WriteLn(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    InstallHeadlessInteraction();
    try {
        dmgMain = new TdmgMain(&app);
        WriteLn(QStringLiteral("dmgMain creado. Conectando BD..."));
        dmgMain->dbConn->SetConnected(true);
        WriteLn(QStringLiteral("BD Conectada. Creando TfrmPlanificacionMasasProduccion..."));
        auto* frm = new TfrmPlanificacionMasasProduccion(nullptr);
        frm->FormShow();
        const int count = frm->cbbRecetaPlan->Count();
        WriteLn(QStringLiteral("FormShow OK. Items en cbbRecetaPlan: %1").arg(count));
        for (int i = 0; i < count; ++i) {
            WriteLn(QStringLiteral("Probando receta: ") + frm->cbbRecetaPlan->itemText(i));
            frm->cbbRecetaPlan->SetItemIndex(i);
            frm->cbbRecetaPlanChange();
            WriteLn(QStringLiteral("  -> Tree items: %1").arg(TotalNodeCount(frm->tvProduccion)));
        }
        WriteLn(QStringLiteral("TODAS LAS RECETAS PROBADAS CON EXITO!"));
        delete frm;
    } catch (const Exception& e) {
        // The screen is left to the process's end on this path.
        WriteLn(QStringLiteral("EXCEPTION ENCONTRADA: ") + e.ClassName() + QStringLiteral(": ") + e.Message());
    }
    return 0;
}
