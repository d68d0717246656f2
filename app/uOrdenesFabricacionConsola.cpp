#include "uOrdenesFabricacionConsola.h"

#include "dmg_Main.h"
#include "frm_MonitorFabricacion.h"
#include "frm_OrdenesFabricacion.h"
#include "frm_PrintOptions.h"
#include "uConsola.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uOrdenesConsultas.h"
#include "uPlanificadorArgs.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTableView>

namespace {

// The workshop of the order's own --obrador, else of the global one.
std::optional<int> Obrador(const TPlanificadorArgs& a) { return a.Ordenes.Obrador ? a.Ordenes.Obrador : a.Obrador; }

// The list as it opens, with the search typed and the workshop chosen before: its show ends
// with the one refresh. A command about one order (`AOrden` > 0) reads that order alone.
void AbrirLista(TfrmOrdenesFabricacion& frm, const TPlanificadorArgs& a, int AOrden = 0)
{
    {
        const QSignalBlocker block(frm.edtSearch);
        frm.edtSearch->setText(a.Ordenes.Buscar);
    }
    if (const std::optional<int> obrador = Obrador(a)) {
        frm.CargarFiltroObradores();
        SelectById(frm.cbFiltroObrador, *obrador, QStringLiteral("obrador"));
    }
    frm.FSoloOrdenId = AOrden;
    frm.FormShow();
}

// Why an order is not in the list: none with that id, one of another workshop than the one
// asked for, or one the search leaves out.
QString MotivoOrdenNoListada(int id, const TPlanificadorArgs& a)
{
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryOrden"));
    q.SetSQL(QStringLiteral("SELECT e.id_obrador, o.nombre FROM ob_elaboraciones e LEFT JOIN ge_obradores o ON o.id = e.id_obrador "
                            "WHERE e.id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    q.Open();
    if (q.IsEmpty()) return QStringLiteral("No hay orden de fabricación con id %1").arg(id);
    const std::optional<int> obrador = Obrador(a);
    if (obrador && q.Fields(0).AsInteger() != *obrador) {
        const QString nombre = q.Fields(1).AsString();
        return QStringLiteral("La orden de fabricación %1 pertenece a otro obrador (%2), no al obrador %3")
            .arg(id)
            .arg(nombre.isEmpty() ? QString::number(q.Fields(0).AsInteger()) : nombre)
            .arg(*obrador);
    }
    return QStringLiteral("La orden de fabricación %1 no aparece en la lista con la búsqueda indicada").arg(id);
}

// The list on the order `id`, as a click on its row leaves it.
void SeleccionarOrden(TfrmOrdenesFabricacion& frm, int id, const TPlanificadorArgs& a)
{
    // Already there (the list of one order): its tree is the one shown.
    if (!frm.FQryMain->IsEmpty() && frm.FQryMain->FieldByName(QStringLiteral("id")).AsInteger() == id) return;
    if (!frm.FQryMain->Locate(QStringLiteral("id"), id)) throw Exception(MotivoOrdenNoListada(id, a));
}

// The list's workshop filter offers the active workshops only.
void ComprobarObradorActivo(int id)
{
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryObrador"));
    q.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM ge_obradores WHERE id = :id AND activo = 1"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    q.Open();
    if (q.FieldByName(QStringLiteral("n")).AsInteger() == 0) throw Exception(QStringLiteral("No hay obrador con id %1").arg(id));
}

bool ExisteOrden(int id)
{
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryOrden"));
    q.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM ob_elaboraciones WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    q.Open();
    return q.FieldByName(QStringLiteral("n")).AsInteger() > 0;
}

}  // namespace

int RunListaOrdenes(const TPlanificadorArgs& a, TConsoleInteraction& ui)
{
    TfrmOrdenesFabricacion frm(nullptr);
    AbrirLista(frm, a);
    PrintGrid(*frm.dbGridMain);
    if (!a.Ordenes.Xlsx.isEmpty()) {
        // The list's "Imp./Exp" button, and in its print options dialog the spreadsheet export.
        ui.OnShowModal = [&](QWidget* window) -> int {
            auto* opciones = qobject_cast<TfrmPrintOptions*>(window);
            if (!opciones) return mrCancel;
            ui.SavePath = a.Ordenes.Xlsx;
            opciones->btnExcelClick();
            return opciones->ModalResult();
        };
        const auto clear = qScopeGuard([&] { ui.OnShowModal = {}; });
        frm.btnPrintClick();
    }
    return 0;
}

int RunArbolOrden(const TPlanificadorArgs& a)
{
    // The preview the list shows for the order, read without the list or its window.
    int obrador = 0;
    if (const std::optional<int> pedido = Obrador(a)) {
        ComprobarObradorActivo(*pedido);
        obrador = *pedido;
    }
    const std::optional<TNodoArbol> arbol = ArbolOrdenSola(*dmgMain->dbConn, a.Ordenes.Id, obrador);
    if (!arbol) throw Exception(MotivoOrdenNoListada(a.Ordenes.Id, a));
    PrintTree(*arbol);
    return 0;
}

int RunAnularOrden(const TPlanificadorArgs& a, TConsoleInteraction& ui)
{
    TfrmOrdenesFabricacion frm(nullptr);
    AbrirLista(frm, a, a.Ordenes.Id);
    SeleccionarOrden(frm, a.Ordenes.Id, a);
    frm.btnDeleteClick();   // the question is answered Yes
    if (!ExisteOrden(a.Ordenes.Id)) return 0;
    // The list refused (a finished order) or the delete failed: its plain message says why.
    for (const QString& text : ui.Information) Err(text);
    ui.Information.clear();
    return 1;
}

int RunMonitor(const TPlanificadorArgs& a)
{
    TfrmMonitorFabricacion monitor(nullptr);
    if (a.Fecha) monitor.SetFecha(*a.Fecha);
    if (const std::optional<int> obrador = Obrador(a)) SelectById(monitor.cbbObrador, *obrador, QStringLiteral("obrador"));
    monitor.RefrescarMonitor();
    Out(QStringLiteral("Total: %1 | Pendientes: %2 | En amasado: %3 | Finalizadas: %4")
            .arg(monitor.lblKpiTotalNum->text(), monitor.lblKpiPendNum->text(), monitor.lblKpiAmasandoNum->text(),
                 monitor.lblKpiFinNum->text()));
    PrintGrid(*monitor.dbgMonitor);
    return 0;
}
