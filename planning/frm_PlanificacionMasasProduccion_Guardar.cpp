// Saving the plan of the manual mode: batches, manufacturing orders, flavour shares and
// PENDIENTE packaged stock, all in one transaction; afterwards the production sheet.

#include "dmg_Main.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uExceptions.h"
#include "uFormat.h"
#include "uCodigosPlan.h"
#include "uTransaccion.h"
#include "uUserInteraction.h"

#include <QDateEdit>
#include <cmath>

namespace {

// The two columns a batch code of the plan becomes: the integer correlative and the printed
// code. A code that is no integer takes a fresh correlative; an empty one prints the number.
struct TParCodigoLote {
    // Integer correlative written to ge_lotes.codigo. It stays 0 only until ParCodigoLote fills
    // it.
    int Codigo = 0;
    // Trimmed code as the planner sees it. It is written to ge_lotes.codigo_antiguo.
    QString Texto;
};

// Examples: " 1205 " gives Texto "1205" and Codigo 1205. "P-03" keeps Texto "P-03" and asks
// dmgMain->GetNextCodigoLote for Codigo. "" takes the next correlative and prints it as Texto.
// Each non-integer code makes its own GetNextCodigoLote call.
TParCodigoLote ParCodigoLote(const QString& ACodigo)
{
    TParCodigoLote par;
    par.Texto = ACodigo.trimmed();
    bool esNumero = false;
    // toInt reads the already trimmed text, so surrounding spaces never turn a number into a
    // non-number.
    par.Codigo = par.Texto.toInt(&esNumero);
    if (!esNumero) par.Codigo = dmgMain->GetNextCodigoLote();
    // Only an empty code takes the number as its printed text. A non-numeric code keeps its own
    // text beside the fresh correlative.
    if (par.Texto.isEmpty()) par.Texto = QString::number(par.Codigo);
    return par;
}

// Masses of 10 kg of mother dough for an order: at least one.
int MasasDeMasaMadre(double totalKg) { return std::max(1, static_cast<int>(std::ceil(totalKg / PlanConst::KgMasaMadrePorMasa))); }

// %1 is filled with either a literal recipe id or a named placeholder, which the caller then
// binds. The statement has no id_articulo column, so these batches carry no article. :user appears
// twice but is bound once by name in EjecutarLote.
const QString SqlLoteSinArticulo = QStringLiteral(
    "INSERT INTO ge_lotes (codigo, codigo_antiguo, id_receta, id_obrador, fecha, observaciones, activo, id_user_creator, "
    "id_user_update) VALUES (:codigo, :codigo_antiguo, %1, :id_obrador, :fecha, :observaciones, 1, :user, :user)");
// The kind is fixed to 'primer_empaste'. %1 works as in SqlLoteSinArticulo, which lets one text
// serve both the fixed recipes and the plan's own mother-dough recipe.
const QString SqlPrimerEmpaste = QStringLiteral(
    "INSERT INTO ob_elaboraciones (tipo, fecha, id_obrador, id_receta, lote_id, multiplicador, numero_masas, observaciones, "
    "id_user_creator) VALUES ('primer_empaste', :fecha, :id_obrador, %1, :lote_id, :mult, :num_masas, :obs, :user)");

// The statements of one save. Those that run once per mass or per share are prepared once
// on queries of their own; the rest run on the screen's qExec.
class TGuardadoPlan {
public:
    // AExec is held by reference, so the screen's query must outlive this object. Workshop,
    // warehouse, user and date are captured once, so every row of one save carries the same
    // values.
    TGuardadoPlan(TDbQuery& AExec, int AObrador, int AAlmacen, int AUsuario, const QDate& AFecha)
        : FExec(AExec), FObrador(AObrador), FAlmacen(AAlmacen), FUsuario(AUsuario), FFecha(AFecha)
    {
        // LAST_INSERT_ID() reports the last auto id generated on its connection. Each writer reads
        // it right after its own insert, before any other insert can run.
        FUltimoId.SetSQL(QStringLiteral("SELECT LAST_INSERT_ID() AS last_id"));
    }

    // The batch of a fixed recipe (mother dough 3, first paste 22), written once per save.
    qint64 LoteRecetaFija(int receta, const TParCodigoLote& par, const QString& obs)
    {
        // The fixed id goes into the SQL text itself, so this statement has no :receta parameter
        // to bind.
        FExec.SetSQL(SqlLoteSinArticulo.arg(receta));
        return EjecutarLote(FExec, par, obs);
    }

    // The batch of the plan's own mother-dough recipe, written once per save.
    qint64 LoteMasaMadre(int receta, const TParCodigoLote& par, const QString& obs)
    {
        // FExec is re-prepared here because the previous statement on it may have been a different
        // one.
        FExec.SetSQL(SqlLoteSinArticulo.arg(QStringLiteral(":receta")));
        FExec.ParamByName(QStringLiteral("receta")).SetAsInteger(receta);
        return EjecutarLote(FExec, par, obs);
    }

    // The batch of one base mass.
    qint64 LoteMasa(int receta, const TParCodigoLote& par, const QString& obs)
    {
        // Prepared on the first mass only; later masses just rebind parameters on the same
        // statement.
        if (FLoteMasa.SQL().isEmpty()) FLoteMasa.SetSQL(SqlLoteSinArticulo.arg(QStringLiteral(":id_receta")));
        FLoteMasa.ParamByName(QStringLiteral("id_receta")).SetAsInteger(receta);
        return EjecutarLote(FLoteMasa, par, obs);
    }

    // A first kneading; `receta` is the fixed recipe id, or 0 for the plan's own recipe
    // `recetaPlan`.
    qint64 PrimerEmpaste(int receta, int recetaPlan, qint64 loteId, double mult, int numMasas, const QString& obs)
    {
        // A positive receta is written into the text. Zero or less uses the :receta placeholder
        // bound to recetaPlan. For example, the mother-dough-only plan calls PrimerEmpaste(0,
        // RecetaPrincipalId, ...).
        FExec.SetSQL(SqlPrimerEmpaste.arg(receta > 0 ? QString::number(receta) : QStringLiteral(":receta")));
        if (receta <= 0) FExec.ParamByName(QStringLiteral("receta")).SetAsInteger(recetaPlan);
        FExec.ParamByName(QStringLiteral("fecha")).SetAsDate(FFecha);
        FExec.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(FObrador);
        FExec.ParamByName(QStringLiteral("lote_id")).SetAsInteger(loteId);
        FExec.ParamByName(QStringLiteral("mult")).SetAsFloat(mult);
        FExec.ParamByName(QStringLiteral("num_masas")).SetAsInteger(numMasas);
        FExec.ParamByName(QStringLiteral("obs")).SetAsString(obs);
        FExec.ParamByName(QStringLiteral("user")).SetAsInteger(FUsuario);
        FExec.ExecSQL();
        // The id of the new ob_elaboraciones row. GuardarPlan keeps the one from the first paste
        // as the origin of every second paste.
        return UltimoId();
    }

    // Each second paste is written with multiplier 1.0, one mass and reparto_modo 'porcentaje'.
    // `origen` links it to the first-paste order it comes from.
    qint64 InsertarSegundoEmpaste(int recetaId, qint64 loteId, qint64 origen, const QString& obs)
    {
        if (FSegundo.SQL().isEmpty())
            FSegundo.SetSQL(QStringLiteral(
                "INSERT INTO ob_elaboraciones (tipo, fecha, id_obrador, id_receta, lote_id, multiplicador, numero_masas,   "
                "elaboracion_origen_id, reparto_modo, observaciones, id_user_creator) VALUES ('segundo_empaste', :fecha, "
                ":id_obrador, :id_receta, :lote_id, 1.0, 1, :origen, 'porcentaje', :obs, :user)"));
        FSegundo.ParamByName(QStringLiteral("fecha")).SetAsDate(FFecha);
        FSegundo.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(FObrador);
        FSegundo.ParamByName(QStringLiteral("id_receta")).SetAsInteger(recetaId);
        FSegundo.ParamByName(QStringLiteral("lote_id")).SetAsInteger(loteId);
        FSegundo.ParamByName(QStringLiteral("origen")).SetAsInteger(origen);
        FSegundo.ParamByName(QStringLiteral("obs")).SetAsString(obs);
        FSegundo.ParamByName(QStringLiteral("user")).SetAsInteger(FUsuario);
        FSegundo.ExecSQL();
        return UltimoId();
    }

    // The flavour's batch: the one of this workshop and batch date already holding its code
    // (two shares of one mass with one code share a batch), else a new one numbered like its
    // mass. Flavour codes come round again (day of month, number modulo 1000), so a batch of
    // another date or workshop with the same code is somebody else's.
    qint64 LoteDeSabor(const TSaborRepartoItem& s, int codigoMasa, const QString& obs)
    {
        if (FBuscarLote.SQL().isEmpty())
            FBuscarLote.SetSQL(QStringLiteral("SELECT id FROM ge_lotes WHERE codigo_antiguo = :cod AND fecha = :fecha AND "
                                              "id_obrador = :id_obrador LIMIT 1"));
        // Closed before rebinding, so the previous flavour's result set never answers for this
        // one.
        FBuscarLote.Close();
        FBuscarLote.ParamByName(QStringLiteral("cod")).SetAsString(s.LoteCodigo);
        FBuscarLote.ParamByName(QStringLiteral("fecha")).SetAsDate(FFecha);
        FBuscarLote.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(FObrador);
        FBuscarLote.Open();
        // The id is read before Close. After closing, the field no longer holds the row.
        const bool encontrado = !FBuscarLote.IsEmpty();
        const qint64 id = encontrado ? FBuscarLote.FieldByName(QStringLiteral("id")).AsLargeInt() : 0;
        FBuscarLote.Close();
        // Reusing the found batch means the second share coded like the first writes no new batch.
        if (encontrado) return id;

        if (FLoteSabor.SQL().isEmpty())
            FLoteSabor.SetSQL(QStringLiteral(
                "INSERT INTO ge_lotes (codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones, activo, "
                "id_user_creator, id_user_update) VALUES (:codigo, :codigo_antiguo, :id_receta, :id_articulo, :id_obrador, "
                ":fecha, :observaciones, 1, :user, :user)"));
        // The integer code is the mass's correlative, so flavour batches are numbered like their
        // mass. The flavour's own text goes to codigo_antiguo.
        FLoteSabor.ParamByName(QStringLiteral("codigo")).SetAsInteger(codigoMasa);
        FLoteSabor.ParamByName(QStringLiteral("codigo_antiguo")).SetAsString(s.LoteCodigo);
        FLoteSabor.ParamByName(QStringLiteral("id_receta")).SetAsInteger(s.RecetaId);
        TParam& articulo = FLoteSabor.ParamByName(QStringLiteral("id_articulo"));
        // An article id of 0 or less is written as NULL rather than as an id.
        if (s.ArticuloId > 0)
            articulo.SetAsInteger(s.ArticuloId);
        else
            articulo.SetValue(QVariant());
        FLoteSabor.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(FObrador);
        FLoteSabor.ParamByName(QStringLiteral("fecha")).SetAsDate(FFecha);
        FLoteSabor.ParamByName(QStringLiteral("observaciones")).SetAsString(obs);
        FLoteSabor.ParamByName(QStringLiteral("user")).SetAsInteger(FUsuario);
        FLoteSabor.ExecSQL();
        return UltimoId();
    }

    // Must be the last insert before InsertarStockDelReparto, because the stock row takes this
    // share's id from LAST_INSERT_ID().
    void InsertarReparto(qint64 elaboracion, const TSaborRepartoItem& s, qint64 lote)
    {
        if (FReparto.SQL().isEmpty())
            FReparto.SetSQL(QStringLiteral(
                "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id, "
                "id_user_creator) VALUES (:elab, :sabor, :porc, :cant, :lote_inc, :user)"));
        FReparto.ParamByName(QStringLiteral("elab")).SetAsInteger(elaboracion);
        FReparto.ParamByName(QStringLiteral("sabor")).SetAsString(s.ArticuloDesc);
        FReparto.ParamByName(QStringLiteral("porc")).SetAsFloat(s.Porcentaje);
        // The quantity booked is UnidadesXL, the same figure the stock row receives.
        FReparto.ParamByName(QStringLiteral("cant")).SetAsFloat(s.UnidadesXL);
        FReparto.ParamByName(QStringLiteral("lote_inc")).SetAsInteger(lote);
        FReparto.ParamByName(QStringLiteral("user")).SetAsInteger(FUsuario);
        FReparto.ExecSQL();
    }

    // Right after the share's insert: LAST_INSERT_ID() is that share's id, so the stock row
    // names the share that booked it and cancelling another order never takes it.
    void InsertarStockDelReparto(const TSaborRepartoItem& s, qint64 lote)
    {
        // New stock starts with format 1, state PENDIENTE, and produced and reserved quantities of
        // 0. Only the planned units are filled in.
        if (FStock.SQL().isEmpty())
            FStock.SetSQL(QStringLiteral(
                "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, id_reparto, id_formato_presentacion,   "
                "estado_fabricacion, cantidad_unidades, cantidad_producida, cantidad_reservada, created_at, id_user_creator) "
                "VALUES (:alm, :art, :lote, LAST_INSERT_ID(), 1, 'PENDIENTE', :cant_uds, 0.0, 0.0, NOW(), :user)"));
        FStock.ParamByName(QStringLiteral("alm")).SetAsInteger(FAlmacen);
        FStock.ParamByName(QStringLiteral("art")).SetAsInteger(s.ArticuloId);
        FStock.ParamByName(QStringLiteral("lote")).SetAsInteger(lote);
        FStock.ParamByName(QStringLiteral("cant_uds")).SetAsFloat(s.UnidadesXL);
        FStock.ParamByName(QStringLiteral("user")).SetAsInteger(FUsuario);
        FStock.ExecSQL();
    }

private:
    // Shared by the three batch writers. q must already hold SqlLoteSinArticulo with its recipe
    // placeholder handled by the caller.
    qint64 EjecutarLote(TDbQuery& q, const TParCodigoLote& par, const QString& obs)
    {
        q.ParamByName(QStringLiteral("codigo")).SetAsInteger(par.Codigo);
        q.ParamByName(QStringLiteral("codigo_antiguo")).SetAsString(par.Texto);
        q.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(FObrador);
        q.ParamByName(QStringLiteral("fecha")).SetAsDate(FFecha);
        q.ParamByName(QStringLiteral("observaciones")).SetAsString(obs);
        q.ParamByName(QStringLiteral("user")).SetAsInteger(FUsuario);
        q.ExecSQL();
        return UltimoId();
    }

    // Runs a fresh SELECT each time and closes it afterwards, so no stale result survives between
    // inserts.
    qint64 UltimoId()
    {
        FUltimoId.Close();
        FUltimoId.Open();
        const qint64 id = FUltimoId.FieldByName(QStringLiteral("last_id")).AsLargeInt();
        FUltimoId.Close();
        return id;
    }

    // The screen's qExec. It is re-prepared by every statement that runs on it, so it never
    // carries SQL between calls.
    TDbQuery& FExec;
    const int FObrador, FAlmacen, FUsuario;
    const QDate FFecha;
    // Each once-per-mass or once-per-share statement has its own query, so preparing one never
    // discards another's SQL.
    TDbQuery FUltimoId{dmgMain->dbConn.get(), QStringLiteral("qUltimoId")};
    TDbQuery FLoteMasa{dmgMain->dbConn.get(), QStringLiteral("qLoteMasa")};
    TDbQuery FSegundo{dmgMain->dbConn.get(), QStringLiteral("qSegundoEmpaste")};
    TDbQuery FBuscarLote{dmgMain->dbConn.get(), QStringLiteral("qBuscarLote")};
    TDbQuery FLoteSabor{dmgMain->dbConn.get(), QStringLiteral("qLoteSabor")};
    TDbQuery FReparto{dmgMain->dbConn.get(), QStringLiteral("qReparto")};
    TDbQuery FStock{dmgMain->dbConn.get(), QStringLiteral("qStock")};
};

}  // namespace

// Two wordings. With one or more base masses reserved for tomorrow, it adds the reserve breakdown,
// which reads the per-mass figure from the database again.
QString TfrmPlanificacionMasasProduccion::ObservacionMasaMadre()
{
    const TPlanFabricacion& p = *FPlan;
    if (p.MasasBaseManana < 1)
        return FormatC(QStringLiteral("Masa Madre - Total a Elaborar: %.2f kg (Hoy: %.2f kg, Extra: %.2f kg)"),
                       {p.MasaMadreTotalKg, p.MasaMadreHoyKg, p.MasaMadreExtraKg});
    return FormatC(QStringLiteral("Masa Madre - Total a Elaborar: %.2f kg (Hoy: %.2f kg, Reserva Mañana [%d masas x %.3f kg]: %.2f kg)"),
                   {p.MasaMadreTotalKg, p.MasaMadreHoyKg, p.MasasBaseManana, ObtenerMasaMadrePorMasa(p.RecetaMasaMadreId),
                    p.MasaMadreExtraKg});
}

// Only base-dough plans split masses into flavours; other recipes always pass. The first mass
// whose shares miss 100 by 0.01 or more is reported and selected, and the save stops. For example,
// 50% + 40% = 90% fails.
bool TfrmPlanificacionMasasProduccion::RepartoCompleto()
{
    if (!FPlan->EsMasaBase) return true;
    for (const auto& masa : FPlan->Masas) {
        const double total = masa->TotalPorcentaje();
        if (std::abs(total - 100.0) < 0.01) continue;
        UI().ShowWarning(FormatC(QStringLiteral("Atención: La %s tiene un reparto de %.0f%% (debe sumar exactamente 100%%).\r\n"
                                                "Por favor, ajuste los porcentajes antes de guardar."),
                                 {masa->NombreMasa, total}));
        // Selector items hold raw pointers to masses, so the mass is found by its address.
        const int index = cbbMasaSelector->findData(QVariant::fromValue<void*>(masa.get()));
        if (index >= 0) {
            cbbMasaSelector->SetItemIndex(index);
            cbbMasaSelectorChange();
        }
        return false;
    }
    return true;
}

// Must run inside the transaction opened by btnGuardarPlanClick. The order is: mother dough batch
// and order, first paste batch and order, then for each mass its batch and second paste, and for
// each flavour its batch, share and stock.
void TfrmPlanificacionMasasProduccion::GuardarPlan()
{
    const TPlanFabricacion& p = *FPlan;
    TGuardadoPlan guardado(*qExec, GetObradorIdSeleccionado(), GetAlmacenIdSeleccionado(), UsuarioActual(), dtpFechaLote->date());
    // A fractional multiplier. Example: 25 kg of mother dough in masses of 10 kg gives 2.5, while
    // MasasDeMasaMadre rounds the count up to 3.
    const double masasMadre = p.MasaMadreTotalKg / PlanConst::KgMasaMadrePorMasa;

    if (p.EsMasaBase) {
        const QString obsMasaMadre = ObservacionMasaMadre();
        const qint64 loteMasaMadre = guardado.LoteRecetaFija(PlanConst::RecetaMasaMadre, ParCodigoLote(p.LoteMasaMadreCodigo), obsMasaMadre);
        guardado.PrimerEmpaste(PlanConst::RecetaMasaMadre, 0, loteMasaMadre, masasMadre, MasasDeMasaMadre(p.MasaMadreTotalKg), obsMasaMadre);

        const QString obsEmpaste = FormatC(QStringLiteral("1er Empaste para %d masas base"), {p.CantidadMasasPrincipal});
        const qint64 loteEmpaste = guardado.LoteRecetaFija(PlanConst::RecetaPrimerEmpaste, ParCodigoLote(p.Lote1erEmpasteCodigo), obsEmpaste);
        // The first paste's multiplier and number of masses are both CantidadMasasPrincipal. Its
        // id becomes the origin of each second paste.
        const qint64 origen = guardado.PrimerEmpaste(PlanConst::RecetaPrimerEmpaste, 0, loteEmpaste, p.CantidadMasasPrincipal,
                                                     p.CantidadMasasPrincipal, obsEmpaste);

        for (const auto& masa : p.Masas) {
            // Computed once per mass, so the mass batch and its flavour batches share one
            // correlative.
            const TParCodigoLote par = ParCodigoLote(masa->LoteCodigo);
            const qint64 loteMasa = guardado.LoteMasa(p.RecetaPrincipalId, par, masa->NombreMasa + QStringLiteral(" (2º Empaste)"));
            const qint64 elaboracion = guardado.InsertarSegundoEmpaste(
                p.RecetaPrincipalId, loteMasa, origen, FormatC(QStringLiteral("%s - Reparto de sabores"), {masa->NombreMasa}));
            for (const auto& s : masa->Sabores) {
                const qint64 lote = guardado.LoteDeSabor(
                    *s, par.Codigo, FormatC(QStringLiteral("%s (%.0f%% de %s)"), {s->ArticuloDesc, s->Porcentaje, masa->NombreMasa}));
                guardado.InsertarReparto(elaboracion, *s, lote);
                // Shares without an article book no stock.
                if (s->ArticuloId > 0) guardado.InsertarStockDelReparto(*s, lote);
            }
        }
    } else if (p.EsMasaMadre) {
        const QString obs = ObservacionMasaMadre();
        // The plan's own recipe is the mother dough, so its batch and order use RecetaPrincipalId
        // rather than the fixed recipe.
        const qint64 lote = guardado.LoteMasaMadre(p.RecetaPrincipalId, ParCodigoLote(p.LoteMasaMadreCodigo), obs);
        guardado.PrimerEmpaste(0, p.RecetaPrincipalId, lote, masasMadre, MasasDeMasaMadre(p.MasaMadreTotalKg), obs);
    }
    // An ordinary recipe writes nothing.
}

// Refuses with a warning when no recipe is loaded, or when the recipe is neither base nor mother
// dough, since GuardarPlan would write nothing.
bool TfrmPlanificacionMasasProduccion::HayAlgoQueGuardar()
{
    if (FPlan->RecetaPrincipalId <= 0) {
        UI().ShowWarning(QStringLiteral("No hay nada que guardar: elija primero una receta y aplique las masas."));
        return false;
    }
    if (!FPlan->EsMasaBase && !FPlan->EsMasaMadre) {
        UI().ShowWarning(QStringLiteral("No hay nada que guardar: la receta \"%1\" no es una masa base ni una masa madre, "
                                        "así que no genera órdenes, lotes ni stock.")
                             .arg(FPlan->RecetaPrincipalDesc));
        return false;
    }
    return true;
}

// Runs the checks, asks for confirmation, then runs the guarded save loop. After a successful save
// it refreshes the screen and opens the production sheet.
void TfrmPlanificacionMasasProduccion::btnGuardarPlanClick()
{
    if (!HayAlgoQueGuardar() || !RepartoCompleto()) return;
    const QDate fecha = dtpFechaLote->date();
    if (!UI().Confirm(FormatC(QStringLiteral("¿Confirma la generación de órdenes de fabricación, lotes correlativos y stock envasado "
                                             "con estado PENDIENTE para la fecha %s?"),
                              {fecha.toString(QStringLiteral("dd/MM/yyyy"))})))
        return;

    // The plan's codes are checked inside the save, under the batch numbering: a code written
    // meanwhile by another planner, or by an earlier save of this same plan, is never written
    // twice. The planner chooses between fresh codes and not saving.
    bool renumerar = false;
    QStringList cambios;
    // At most two passes. The first never renumbers. The second runs only after the planner
    // accepts fresh codes, and if it still meets text codes it stops with the warning.
    for (;;) {
        // A fresh snapshot each pass, so every attempt starts from the codes the plan had before
        // it.
        TCopiaCodigosPlan copia(*FPlan);
        TCodigosOcupados ocupados;
        bool guardado = false;
        try {
            guardado = EnTransaccion(*dmgMain->dbConn, [&] {
                copia.Restaurar();   // a conflict runs the save again from the plan as it was
                cambios.clear();
                // The numbering is taken before looking for clashes, so the check and the writes
                // below see the same numbering.
                dmgMain->TomarNumeracionLotes();
                ocupados = BuscarCodigosOcupados(*dmgMain->dbConn, *FPlan);
                if (!ocupados.Vacio()) {
                    // A false result means nothing is written. Text codes cannot be renumbered, so
                    // they always stop the save, even on the second pass.
                    if (!renumerar || !ocupados.Textos.isEmpty()) return false;
                    // Clashing numeric codes are replaced starting at the next correlative. The
                    // returned list feeds the message after the save.
                    cambios = RenumerarCodigosOcupados(*FPlan, ocupados.Numericos, dmgMain->GetNextCodigoLote(), fecha);
                }
                GuardarPlan();
                return true;
            });
        } catch (const std::exception& e) {
            // The guard has rolled everything back; the plan in memory is as it was, so the
            // user can correct it and save again.
            copia.Restaurar();
            // Application exceptions carry their own message; any other exception shows its what()
            // text.
            const auto* ex = dynamic_cast<const Exception*>(&e);
            UI().ShowError(QStringLiteral("Error al guardar la planificación de fabricación: ") +
                           (ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
            return;
        }
        if (guardado) break;
        // The plan in memory goes back to its codes from before the attempt.
        copia.Restaurar();
        if (!ocupados.Textos.isEmpty()) {
            UI().ShowWarning(QStringLiteral("No se ha guardado nada: los códigos de lote %1 ya existen en ge_lotes.\r\n"
                                            "Cámbielos en el árbol (doble clic o F2) antes de guardar.")
                                 .arg(ocupados.Textos.join(QStringLiteral(", "))));
            return;
        }
        // A second refusal never asks again. On the first, No ends the save and Yes loops once
        // more with renumbering allowed.
        if (renumerar || !UI().Confirm(QStringLiteral("Los códigos de lote %1 del plan ya están en ge_lotes (los ha guardado otro "
                                                      "usuario, o este plan ya se guardó).\r\n¿Desea tomar códigos nuevos para ellos "
                                                      "y guardar? Con No no se guarda nada.")
                                           .arg(ocupados.Lista())))
            return;
        renumerar = true;
    }

    if (!cambios.isEmpty()) {
        // New codes must reach the slot edits and the tree, or they would still show the old ones.
        if (TMasaBaseItem* masa = MasaSeleccionada()) CargarMasaEnSlots(masa);
        RefrescarArbol();
    }
    FPlanSinGuardar = false;   // what is on screen is what the database holds
    if (!cambios.isEmpty())
        UI().ShowInformation(QStringLiteral("Se han tomado códigos de lote nuevos: %1.").arg(cambios.join(QStringLiteral(", "))));
    UI().ShowInformation(QStringLiteral("✅ Planificación guardada correctamente:\r\n• Órdenes de fabricación creadas en ob_elaboraciones\r\n"
                                        "• Lotes correlativos creados en ge_lotes\r\n• Registros de stock envasado generados con estado "
                                        "PENDIENTE."));
    // The sheet is built from the plan just saved.
    btnVerInformeClick();
}
