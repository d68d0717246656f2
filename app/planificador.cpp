// Batch command line of the planning screen: plan a recipe, list the deficits, create the
// batches of pending orders. It drives the screen and its handlers as a person would, with
// no window; the planning itself is all the screen's.

#include "dmg_Main.h"
#include "uArchivoSalida.h"
#include "uAyudaPlanificador.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uConsola.h"
#include "uExceptions.h"
#include "uHeadless.h"
#include "uOrdenesConsola.h"
#include "uPlanificadorArgs.h"
#include "uSalidasPlan.h"
#include "uTrazarConsola.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Types a text into an edit and runs its change handler once.
void Type(QLineEdit* edit, const QString& text, const std::function<void()>& handler)
{
    {
        // Blocking signals keeps setText from firing the edit's own change signal, so the handler
        // runs exactly once, from the explicit call below.
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
    handler();
}

// Flavours fill the screen's recipe slots in order: the first argument goes to slot 1, the second
// to slot 2. SlotReceta counts from 1, hence k from 1 and sabores[k - 1].
void SelectSabores(TfrmPlanificacionMasasProduccion& frm, const QList<TSaborArg>& sabores)
{
    for (int k = 1; k <= sabores.size(); ++k) {
        const TSaborArg& s = sabores[k - 1];
        TComboBox* list = frm.SlotReceta(k);
        int found = -1;
        for (int i = 0; i < list->Count() && found < 0; ++i) {
            const TProductoFinalItem* p = TfrmPlanificacionMasasProduccion::ProductoEn(list, i);
            // A recipe argument matches only an entry with no article (ArticuloId 0) and that
            // RecetaId; a plain argument matches on ArticuloId, and the first match wins. Example:
            // "r7" picks ArticuloId 0 with RecetaId 7, while "7" picks ArticuloId 7.
            if (p && (s.EsReceta ? (p->ArticuloId == 0 && p->RecetaId == s.Id) : p->ArticuloId == s.Id)) found = i;
        }
        // An unknown flavour ends the run with an error naming it as typed, with the leading r for
        // a recipe, rather than planning with that slot unchanged.
        if (found < 0)
            throw Exception(QStringLiteral("El sabor %1%2 no está en el catálogo").arg(s.EsReceta ? QStringLiteral("r") : QString()).arg(s.Id));
        list->SetItemIndex(found);
    }
}

// Prints the production tree, then the three total labels under it, always in this order.
void PrintTree(const TfrmPlanificacionMasasProduccion& frm)
{
    PrintTreeNodes(frm.tvProduccion);
    Out(frm.lblKpiTreeMasas->text());
    Out(frm.lblKpiTreeMM->text());
    Out(frm.lblKpiTreeUds->text());
}

void RunPlan(TfrmPlanificacionMasasProduccion& frm, const TPlanArgs& a)
{
    SelectById(frm.cbbRecetaPlan, a.Receta, QStringLiteral("receta"));
    {
        // The number of masses is set silently before the recipe's change handler runs, so that
        // single run of the handler plans the recipe with the requested count.
        const QSignalBlocker block(frm.edtCantidadMasas);
        frm.edtCantidadMasas->setText(a.Masas);
    }
    frm.cbbRecetaPlanChange();
    // The optional overrides come after the recipe is planned, each through its own change
    // handler, as typing into the screen would.
    if (a.Manana) Type(frm.edtMasasBaseManana, *a.Manana, [&] { frm.edtMasasBaseMananaChange(); });
    if (a.Extra) Type(frm.edtMasaMadreExtraKg, *a.Extra, [&] { frm.edtMasaMadreExtraKgChange(); });
    if (!a.Plantilla.isEmpty() || !a.Sabores.isEmpty()) {
        // One tree at the end, not one per mass: the work stays linear in the masses.
        frm.SuspenderArbol();
        // Every mass in the selector gets the same treatment: select it, let its change handler
        // load it, fill the slots, then apply the template or save the split.
        for (int i = 0; i < frm.cbbMasaSelector->Count(); ++i) {
            frm.cbbMasaSelector->SetItemIndex(i);
            frm.cbbMasaSelectorChange();
            SelectSabores(frm, a.Sabores);
            // Only these four names pick a fixed template; any other value, including an empty one
            // when only flavours were given, falls to the last branch.
            if (a.Plantilla == QLatin1String("100")) frm.btnTpl100Click();
            else if (a.Plantilla == QLatin1String("5050")) frm.btnTpl5050Click();
            else if (a.Plantilla == QLatin1String("7525")) frm.btnTpl7525Click();
            else if (a.Plantilla == QLatin1String("4x25")) frm.btnTpl4x25Click();
            else frm.btnGuardarMasaRepartoClick();   // the chosen flavours at the slots' percentages
        }
        frm.ReanudarArbol();
    }
    PrintTree(frm);
}

void Calculate(TfrmPlanificacionMasasProduccion& frm, bool soloConDeficit)
{
    // The deficit page is made active and its filter set before the calculation runs, as a user
    // would do before calculating.
    frm.SetActivePage(frm.tsCalculoPedidos);
    frm.chkSoloConDeficit->setChecked(soloConDeficit);
    frm.CalcularDeficitPedidos();
}

void RunDeficit(TfrmPlanificacionMasasProduccion& frm, const TPlanArgs& a, TConsoleInteraction& ui)
{
    // With --todas every recipe is listed; without it, only those with a deficit.
    Calculate(frm, !a.Todas);
    PrintTable(frm.mtRecetas);
    Out(QString());
    // The filter is switched off so the whole articles table prints; the recipes' after-scroll
    // handler then runs again, as it would after moving to a row.
    frm.mtArticulos.SetFiltered(false);
    PrintTable(frm.mtArticulos);
    frm.mtRecetasAfterScroll();
    if (!a.Csv.isEmpty()) {
        // SavePath is set on the console interaction before the export handler runs, so the path
        // the handler asks for is the one given with --csv.
        ui.SavePath = a.Csv;
        frm.btnExportarClick();
    }
}

// The codes of the batches created (and committed), one a line.
void PrintCreatedBatches(TfrmPlanificacionMasasProduccion& frm)
{
    frm.mtArticulos.SetFiltered(false);
    // The column index is looked up once, and each row is read by that index.
    const int lote = frm.mtArticulos.FieldByName(QStringLiteral("lote_generado")).Index();
    for (int row = 0; row < frm.mtArticulos.RecordCount(); ++row) {
        const QString code = frm.mtArticulos.ValueAt(row, lote).toString();
        // A row with an empty or blank code got no batch and is skipped.
        if (!code.trimmed().isEmpty()) Out(code);
    }
    frm.mtRecetasAfterScroll();
}

void RunGenerarLotes(TfrmPlanificacionMasasProduccion& frm, const TPlanArgs& a)
{
    // Batches come only from recipes with a deficit, so the calculation always runs with the
    // filter on here.
    Calculate(frm, true);
    try {
        if (a.Todas) {
            frm.btnGenerarTodosLotesClick();
        } else {
            // Locate moves the recipes table to the requested recipe before the handler runs; a
            // recipe missing from the deficit list ends the run with an error.
            if (!frm.mtRecetas.Locate(QStringLiteral("receta_id"), a.Receta))
                throw Exception(QStringLiteral("La receta %1 no tiene déficit en los pedidos pendientes").arg(a.Receta));
            frm.btnGenerarLoteRecetaClick();
        }
    } catch (const Exception&) {
        PrintCreatedBatches(frm);   // what was committed before the failure is there to stay
        throw;
    }
    PrintCreatedBatches(frm);
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    // argv[0] is skipped, and the arguments are decoded from the local 8-bit encoding.
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    TPlanificadorArgs a;
    try {
        a = ParsePlanificadorArgs(arguments);
    } catch (const TUsageError& e) {
        Err(QStringLiteral("planificador: ") + QString::fromStdString(e.what()));
        std::fputs(UsoPlanificador().toUtf8().constData(), stderr);
        return 2;
    }
    // Any request other than an order prints its text and exits with 0, before Qt starts or
    // anything connects.
    if (a.Peticion != TPlanificadorArgs::TPeticion::Orden) {
        std::fputs(TextoDePeticion(a).toUtf8().constData(), stdout);
        return 0;
    }
    try {
        // Output files are checked before Qt starts or anything connects, so a bad path fails with
        // status 2 before any work is done.
        ComprobarSalidas(a);
    } catch (const EArchivoSalida& e) {
        Err(QStringLiteral("planificador: ") + e.Message());
        return 2;
    }

    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    auto* ui = new TConsoleInteraction;
    // Ownership of the interaction passes to the unique_ptr; the raw pointer stays in use to hand
    // it to the runners and to set SavePath.
    SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    // The orders and traceability commands take their own paths and never build the planning
    // screen.
    if (a.Ordenes.Orden != TOrdenesArgs::TOrden::Ninguna) return RunOrdenes(a, *ui);
    if (a.Trazar.Activa) return RunTrazar(a, *ui);
    return RunConsoleOrder(*ui, [&]() -> int {
        dmgMain = new TdmgMain(&app);
        // With --config, the settings file is loaded before connecting.
        if (a.Config) dmgMain->LoadConfig();
        dmgMain->Connect();
        TfrmPlanificacionMasasProduccion frm(nullptr);
        // FormShow fills the lists as showing the screen would. The date, the store and the
        // workshop are then chosen in this order, each through its change handler.
        frm.FormShow();
        if (a.Fecha) {
            frm.SetFechaLote(*a.Fecha);
            frm.dtpFechaLoteChange();
        }
        if (a.Almacen) {
            SelectById(frm.cbbAlmacen, *a.Almacen, QStringLiteral("almacén"));
            frm.cbbAlmacenChange();
        }
        if (a.Obrador) {
            SelectById(frm.cbbObrador, *a.Obrador, QStringLiteral("obrador"));
            frm.cbbObradorChange();
        }
        switch (a.Plan.Orden) {
        case TPlanArgs::TOrden::Recetas:
            // Each recipe is printed as its id from the item data, then its name.
            for (int i = 0; i < frm.cbbRecetaPlan->Count(); ++i)
                PrintTableLine({QString::number(frm.cbbRecetaPlan->itemData(i).toInt()), frm.cbbRecetaPlan->itemText(i)});
            break;
        case TPlanArgs::TOrden::Plan:
            RunPlan(frm, a.Plan);
            // The plan is saved and reported only after RunPlan has built the whole tree.
            GuardarEInformarPlan(frm, a.Plan, *ui);
            break;
        case TPlanArgs::TOrden::Deficit: RunDeficit(frm, a.Plan, *ui); break;
        case TPlanArgs::TOrden::GenerarLotes: RunGenerarLotes(frm, a.Plan); break;
        }
        return 0;
    });
}
