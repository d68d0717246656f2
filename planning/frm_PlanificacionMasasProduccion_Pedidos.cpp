// The planning screen's automatic mode: what pending orders still need after packaged stock,
// in quarter masses per recipe; batches and PENDIENTE stock from it; the CSV export.

#include "dmg_Main.h"
#include "uArchivoSalida.h"
#include "uArchivoTexto.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uDbErrorHandler.h"
#include "uDeficit.h"
#include "uExceptions.h"
#include "uFormat.h"
#include "uPlanRules.h"
#include "uTransaccion.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QTabWidget>
#include <QTableView>
#include <map>

namespace {

const QString EstadoPendiente = QStringLiteral("PENDIENTE DE CREAR");
const QString EstadoCreados = QStringLiteral("LOTES CREADOS");

// Re-enables a dataset's views when the scope ends, also on error.
class TControlsDisabled {
public:
    // Holds only a reference, so the dataset must outlive the guard. Copying is deleted so each
    // DisableControls is matched by exactly one EnableControls when the scope ends.
    explicit TControlsDisabled(TDataSet& d) : FDataSet(d) { FDataSet.DisableControls(); }
    ~TControlsDisabled() { FDataSet.EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TDataSet& FDataSet;
};

QVariant ValueOf(const TDataSet& d, int row, const char* field)
{
    const TField* f = d.FindField(QString::fromLatin1(field));
    return f ? d.ValueAt(row, f->Index()) : QVariant();
}

// Filtering is switched off before the expression changes, so the new expression is applied afresh
// rather than stacked on the old state. Callers pass -1 when there is no current recipe.
void FilterByRecipe(TMemTable& articulos, qint64 recetaId)
{
    articulos.SetFiltered(false);
    articulos.SetFilter(QStringLiteral("receta_id = %1").arg(recetaId));
    articulos.SetFiltered(true);
}

}  // namespace

// ---- tables and grids -----------------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::PrepararTablasDeficit()
{
    // Rebuilds both in-memory tables from nothing. The field order here must stay in step with the
    // positional value lists that CalcularDeficitPedidos hands to AppendRecord for each table;
    // reordering a field here without changing those lists would put values into the wrong
    // columns.
    mtRecetas.Close();
    mtRecetas.ClearFieldDefs();
    mtRecetas.AddFieldDef(QStringLiteral("receta_id"), TFieldType::Integer);
    mtRecetas.AddFieldDef(QStringLiteral("receta_nombre"), TFieldType::String, 120);
    mtRecetas.AddFieldDef(QStringLiteral("cant_articulos"), TFieldType::Integer);
    mtRecetas.AddFieldDef(QStringLiteral("total_deficit_uds"), TFieldType::Float);
    mtRecetas.AddFieldDef(QStringLiteral("masas_exactas"), TFieldType::Float);
    mtRecetas.AddFieldDef(QStringLiteral("masas_ajustadas"), TFieldType::Float);
    mtRecetas.AddFieldDef(QStringLiteral("masas_texto"), TFieldType::String, 40);
    mtRecetas.AddFieldDef(QStringLiteral("estado_lote"), TFieldType::String, 30);
    mtRecetas.CreateDataSet();

    // One row per article of each recipe. receta_id is the column FilterByRecipe filters on to
    // make this table the detail of mtRecetas. lote_generado stays empty until a batch for the row
    // has been committed.
    mtArticulos.Close();
    mtArticulos.ClearFieldDefs();
    mtArticulos.AddFieldDef(QStringLiteral("articulo_id"), TFieldType::Integer);
    mtArticulos.AddFieldDef(QStringLiteral("articulo_nombre"), TFieldType::String, 120);
    mtArticulos.AddFieldDef(QStringLiteral("receta_id"), TFieldType::Integer);
    mtArticulos.AddFieldDef(QStringLiteral("receta_nombre"), TFieldType::String, 120);
    mtArticulos.AddFieldDef(QStringLiteral("unidades_pendientes"), TFieldType::Float);
    mtArticulos.AddFieldDef(QStringLiteral("stock_disponible"), TFieldType::Float);
    mtArticulos.AddFieldDef(QStringLiteral("deficit_unidades"), TFieldType::Float);
    mtArticulos.AddFieldDef(QStringLiteral("unidades_por_masa"), TFieldType::Float);
    mtArticulos.AddFieldDef(QStringLiteral("masas_necesarias"), TFieldType::Float);
    mtArticulos.AddFieldDef(QStringLiteral("lote_generado"), TFieldType::String, 50);
    mtArticulos.CreateDataSet();

    // Each move of the recipe cursor refilters the article table to that recipe, which links the
    // two grids as master and detail.
    mtRecetas.AfterScroll = [this](TDataSet&) { mtRecetasAfterScroll(); };
}

void TfrmPlanificacionMasasProduccion::ConfigurarColumnasDeficit()
{
    using A = TColumnAlignment;
    // Units and masses with the decimals the CSV export gives them; the cell's tool tip holds the whole value.
    constexpr int DecUds = 2;
    constexpr int DecMasas = 4;
    // Each grid paints through its own styler, which is called per cell with the row index and the
    // field name and reads the values by index.
    BindGrid(dbgRecetas, &mtRecetas,
             {{QStringLiteral("receta_nombre"), QStringLiteral("Receta"), 250, A::Default},
              {QStringLiteral("cant_articulos"), QStringLiteral("Artículos"), 75, A::Center},
              {QStringLiteral("total_deficit_uds"), QStringLiteral("Déficit (Uds)"), 95, A::Right, DecUds},
              {QStringLiteral("masas_exactas"), QStringLiteral("Masas Calc."), 90, A::Right, DecMasas},
              {QStringLiteral("masas_texto"), QStringLiteral("Masas a Fabricar (+1/4)"), 150, A::Default},
              {QStringLiteral("estado_lote"), QStringLiteral("Estado Lotes"), 140, A::Default, -1, {EstadoPendiente, EstadoCreados}}})
        ->SetCellStyler([this](int row, const QString& field) { return dbgRecetasDrawColumnCell(row, field); });
    BindGrid(dbgArticulos, &mtArticulos,
             {{QStringLiteral("articulo_id"), QStringLiteral("ID"), 50, A::Default},
              {QStringLiteral("articulo_nombre"), QStringLiteral("Artículo"), 300, A::Default},
              {QStringLiteral("unidades_pendientes"), QStringLiteral("Pend. Pedidos"), 95, A::Right, DecUds},
              {QStringLiteral("stock_disponible"), QStringLiteral("Stock Disp."), 85, A::Right, DecUds},
              {QStringLiteral("deficit_unidades"), QStringLiteral("Déficit"), 80, A::Right, DecUds},
              {QStringLiteral("unidades_por_masa"), QStringLiteral("Rendim./Masa"), 95, A::Right, DecUds},
              {QStringLiteral("masas_necesarias"), QStringLiteral("Aporte Masa"), 90, A::Right, DecMasas},
              {QStringLiteral("lote_generado"), QStringLiteral("Lote Creado"), 140, A::Default}})
        ->SetCellStyler([this](int row, const QString& field) { return dbgArticulosDrawColumnCell(row, field); });
}

// masas_texto is bold dark blue only when the rounded mass count is positive. estado_lote is green
// once batches exist and otherwise uses the palette's disabled text colour, so pending recipes
// look greyed. Every other cell keeps the default style.
TCellStyle TfrmPlanificacionMasasProduccion::dbgRecetasDrawColumnCell(int row, const QString& fieldName) const
{
    TCellStyle style;
    if (fieldName == QLatin1String("masas_texto") && ValueOf(mtRecetas, row, "masas_ajustadas").toDouble() > 0) {
        style.Bold = true;
        style.Color = QColor(0, 0, 128);
    } else if (fieldName == QLatin1String("estado_lote")) {
        style.Color = ValueOf(mtRecetas, row, "estado_lote").toString() == EstadoCreados
                          ? QColor(0, 128, 0)
                          : QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
    return style;
}

// Marks in dark red any article that still needs units, and in green any article that already
// carries a batch code. A code made only of whitespace counts as empty.
TCellStyle TfrmPlanificacionMasasProduccion::dbgArticulosDrawColumnCell(int row, const QString& fieldName) const
{
    TCellStyle style;
    if (fieldName == QLatin1String("deficit_unidades") && ValueOf(mtArticulos, row, "deficit_unidades").toDouble() > 0) {
        style.Bold = true;
        style.Color = QColor(128, 0, 0);
    } else if (fieldName == QLatin1String("lote_generado") && !ValueOf(mtArticulos, row, "lote_generado").toString().trimmed().isEmpty()) {
        style.Bold = true;
        style.Color = QColor(0, 128, 0);
    }
    return style;
}

// ---- calculation ----------------------------------------------------------------------------

double TfrmPlanificacionMasasProduccion::AjustarCuartoMasa(double x) { return AjustarCuartoMasaValor(x); }
// Both are thin wrappers over the shared quarter-mass rounding and its text form. The calculation,
// the confirmation dialogs and the batch notes therefore all go through one rule.
QString TfrmPlanificacionMasasProduccion::TextoMasas(double x) { return TextoMasasValor(x); }

// Ticking the box reruns the whole query instead of filtering the tables. This also resets every
// estado_lote to pending, clears lote_generado and takes a new stock mark.
void TfrmPlanificacionMasasProduccion::chkSoloConDeficitClick() { CalcularDeficitPedidos(); }
void TfrmPlanificacionMasasProduccion::btnRecalcularClick() { CalcularDeficitPedidos(); }

// With no active table, no rows or a null id, the filter gets -1 instead of a stale id. Otherwise
// the article grid would keep showing the previous recipe's rows.
void TfrmPlanificacionMasasProduccion::mtRecetasAfterScroll()
{
    const TField* id = mtRecetas.Active() ? mtRecetas.FindField(QStringLiteral("receta_id")) : nullptr;
    FilterByRecipe(mtArticulos, !mtRecetas.IsEmpty() && id && !id->IsNull() ? id->AsLargeInt() : -1);
}

void TfrmPlanificacionMasasProduccion::CalcularDeficitPedidos()
{
    // The guards re-enable both views on every exit, including when a query throws. They are
    // declared first, so they are destroyed only after all appends and after the final refilter.
    const TControlsDisabled recetasQuiet(mtRecetas), articulosQuiet(mtArticulos);
    mtRecetas.EmptyDataSet();
    mtArticulos.EmptyDataSet();
    const int almacen = GetAlmacenIdSeleccionado();

    // Read before the calculation: stock booked from here on is newer than what it saw.
    qCargaPlan->Close();
    // COALESCE gives 0 on an empty table, so every stock row booked later has a higher id.
    // ComprobarCalculoVigente looks only at rows above this mark.
    qCargaPlan->Open(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS marca FROM ge_stock_envasado"));
    FMarcaStockCalculo = qCargaPlan->FieldByName(QStringLiteral("marca")).AsLargeInt();
    // Batches created under an earlier calculation fall at or below the new mark, so they no
    // longer need to be listed as this window's own.
    FLotesPropios.clear();

    qCargaPlan->Close();
    // Gives one row per active article of each active recipe link. Pending units are summed over
    // lines of PENDIENTE or CONFIRMADO orders; stock is taken in the chosen warehouse, net of
    // reservations. The inner join nested in the LEFT JOIN keeps articles with no open orders at 0
    // pending instead of dropping them. The stock subquery does not filter on estado_fabricacion,
    // so PENDIENTE rows created by this screen count as available after Recalcular.
    qCargaPlan->SetSQL(QStringLiteral(
        "SELECT r.id AS receta_id, r.descripcion AS receta_nombre, a.id AS articulo_id, a.descripcion AS articulo_nombre, "
        "COALESCE(rp.unidades_base, 189.0) AS unidades_por_masa, COALESCE(SUM(pl.cantidad), 0) AS unidades_pendientes, "
        "COALESCE((SELECT SUM(se.cantidad_unidades - COALESCE(se.cantidad_reservada, 0)) FROM ge_stock_envasado se "
        "WHERE se.id_articulo = a.id AND se.id_almacen = :alm), 0) AS stock_disponible "
        "FROM ob_recetas r JOIN ob_recetas_productos rp ON rp.receta_id = r.id AND rp.activo = 1 "
        "JOIN ge_articulos a ON a.id = rp.articulo_id AND a.activo = 1 "
        "LEFT JOIN (ge_pedidos_lineas pl JOIN ge_pedidos p ON p.id = pl.id_pedido AND p.estado IN ('PENDIENTE','CONFIRMADO')) "
        "ON pl.id_articulo = a.id "
        "GROUP BY r.id, r.descripcion, a.id, a.descripcion, rp.unidades_base ORDER BY r.descripcion, a.descripcion"));
    qCargaPlan->ParamByName(QStringLiteral("alm")).SetAsInteger(almacen);
    qCargaPlan->Open();

    // Per recipe, in the order the statement gives them (by description).
    struct TAcumulado {
        QString Nombre;
        int Articulos = 0;
        double Masas = 0;
        double Deficit = 0;
    };
    std::vector<qint64> orden;
    std::map<qint64, TAcumulado> recetas;
    const bool soloConDeficit = chkSoloConDeficit->isChecked();
    for (qCargaPlan->First(); !qCargaPlan->Eof(); qCargaPlan->Next()) {
        const auto field = [this](const char* name) -> const TField& { return qCargaPlan->FieldByName(QString::fromLatin1(name)); };
        const double pendientes = field("unidades_pendientes").AsFloat();
        const double stock = field("stock_disponible").AsFloat();
        // Example: 500 pending and 120 in stock give a deficit of 380. With 0 pending and 50 in
        // stock the result is clamped to 0, not -50, so one article's surplus never offsets
        // another article's need.
        const double deficit = std::max(pendientes - stock, 0.0);
        // When the box is ticked, covered articles are dropped before they reach either table, so
        // they do not count in cant_articulos either.
        if (soloConDeficit && deficit <= 0) continue;
        const double porMasa = field("unidades_por_masa").AsFloat();
        // This is the share of a mass the article needs: 380 units at 200 per mass give 1.9. A
        // zero or negative yield gives 0 instead of dividing by zero.
        const double masas = porMasa > 0 ? deficit / porMasa : 0.0;
        const qint64 recetaId = field("receta_id").AsLargeInt();
        mtArticulos.AppendRecord({field("articulo_id").Value(), field("articulo_nombre").Value(), recetaId,
                                  field("receta_nombre").Value(), pendientes, stock, deficit, porMasa, masas, QString()});
        // try_emplace creates an empty accumulator only the first time a recipe appears. orden
        // keeps that first-seen order, which follows the query's ordering by description; std::map
        // alone would sort by id.
        auto [it, nueva] = recetas.try_emplace(recetaId);
        if (nueva) {
            orden.push_back(recetaId);
            it->second.Nombre = field("receta_nombre").AsString();
        }
        ++it->second.Articulos;
        // Exact shares are summed per recipe and rounded only once, on the total at
        // AjustarCuartoMasa. Small fractions from several articles therefore add up before the
        // quarter-mass rule applies.
        it->second.Masas += masas;
        it->second.Deficit += deficit;
    }
    qCargaPlan->Close();

    // When the box is unticked, recipes whose total deficit is 0 still get a row, with 0 masses.
    for (qint64 id : orden) {
        const TAcumulado& r = recetas.at(id);
        const double ajustadas = AjustarCuartoMasa(r.Masas);
        mtRecetas.AppendRecord({id, r.Nombre, r.Articulos, r.Deficit, r.Masas, ajustadas, TextoMasas(ajustadas), EstadoPendiente});
    }
    mtRecetasAfterScroll();   // also when no recipe row was added
    ActualizarKpisDeficit();
}

// Counts only recipes whose rounded masses are positive and sums those masses. It reads by row
// index, so neither the recipe cursor nor the article filter changes.
void TfrmPlanificacionMasasProduccion::ActualizarKpisDeficit()
{
    int conMasas = 0;
    double total = 0;
    for (int row = 0; row < mtRecetas.RecordCount(); ++row) {
        const double masas = ValueOf(mtRecetas, row, "masas_ajustadas").toDouble();
        if (masas > 0) {
            ++conMasas;
            total += masas;
        }
    }
    lblKpiRecetasVal->setText(QString::number(conMasas));
    lblKpiMasasVal->setText(FormatFixed(total, 2));
}

// ---- batch generation -----------------------------------------------------------------------

int TfrmPlanificacionMasasProduccion::UsuarioActual() const
{
    // CurrentUserId is text. When it is empty or not a whole number, the batches are written with
    // user id 1.
    bool ok = false;
    const int id = dmgMain->CurrentUserId.trimmed().toInt(&ok);
    return ok ? id : 1;
}

// Throws when any PENDIENTE stock row for this recipe's articles in the warehouse was booked after
// the calculation's mark, either under a batch this window did not create or with no batch at all.
// The throw makes the caller's transaction roll back. Rows whose batch is in FLotesPropios pass,
// so batches committed for an earlier recipe that shares an article do not block a later one.
void TfrmPlanificacionMasasProduccion::ComprobarCalculoVigente(int ARecetaId, int AAlmacenId)
{
    // A locking read: inside the transaction it sees what other planners committed, not
    // the snapshot the transaction started with.
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qVigente"));
    q.SetSQL(QStringLiteral(
        "SELECT se.id_lote FROM ge_stock_envasado se JOIN ob_recetas_productos rp ON rp.articulo_id = se.id_articulo "
        "AND rp.receta_id = :receta AND rp.activo = 1 WHERE se.id > :marca AND se.id_almacen = :alm "
        "AND se.estado_fabricacion = 'PENDIENTE' LOCK IN SHARE MODE"));
    q.ParamByName(QStringLiteral("receta")).SetAsInteger(ARecetaId);
    q.ParamByName(QStringLiteral("marca")).SetAsInteger(FMarcaStockCalculo);
    q.ParamByName(QStringLiteral("alm")).SetAsInteger(AAlmacenId);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const TField& lote = q.FieldByName(QStringLiteral("id_lote"));
        // A null id_lote counts as foreign, because it cannot be matched against this window's
        // batches.
        if (lote.IsNull() || !FLotesPropios.count(lote.AsLargeInt()))
            throw Exception(QStringLiteral("Los datos han cambiado desde el cálculo. Pulse Recalcular."));
    }
}

// Creates one ge_lotes row and one PENDIENTE ge_stock_envasado row for each article of the recipe
// with a positive deficit and no code yet, all in one transaction. Table rows receive their codes
// only after commit, so a rollback leaves the grid as it was. Whenever it returns, it returns
// true; failures reach the caller as an Exception. ACreados is zeroed first.
bool TfrmPlanificacionMasasProduccion::GenerarLotesReceta(int ARecetaId, const QString& ARecetaNombre, int& ACreados, double AMasas)
{
    ACreados = 0;
    const int almacen = GetAlmacenIdSeleccionado();
    const int obrador = GetObradorIdSeleccionado();
    const int usuario = UsuarioActual();
    const QDate fecha = dtpFechaLote->date();
    const TControlsDisabled articulosQuiet(mtArticulos);   // the grid follows once, at the end
    // The bookmark is taken before refiltering so the article cursor can be put back. Filtering on
    // ARecetaId, rather than on the current recipe row, makes the loop see exactly this recipe's
    // articles.
    const TBookmark volver = mtArticulos.GetBookmark();
    FilterByRecipe(mtArticulos, ARecetaId);

    std::vector<std::pair<TBookmark, QString>> creados;   // shown in the table once committed
    std::vector<qint64> lotesNuevos;
    try {
        // Run again from the start when another planner's transaction conflicted with this one.
        EnTransaccion(*dmgMain->dbConn, [&] {
            // Cleared at the start of every attempt, so a retried body never carries bookmarks or
            // ids over from a rolled-back run.
            creados.clear();
            lotesNuevos.clear();
            TDbQuery prefijoQ(dmgMain->dbConn.get(), QStringLiteral("qPrefijo"));
            prefijoQ.SetSQL(QStringLiteral("SELECT prefijo_lote FROM ob_recetas WHERE id = :id"));
            prefijoQ.ParamByName(QStringLiteral("id")).SetAsInteger(ARecetaId);
            prefijoQ.Open();
            // A missing recipe, or one without a prefix, hands an empty prefix to
            // FormatearCodigoLote.
            const QString prefijo = prefijoQ.IsEmpty() ? QString() : prefijoQ.FieldByName(QStringLiteral("prefijo_lote")).AsString();
            prefijoQ.Close();

            TDbQuery lote(dmgMain->dbConn.get(), QStringLiteral("qExec"));
            lote.SetSQL(QStringLiteral(
                "INSERT INTO ge_lotes (codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones, activo, "
                "id_user_creator, id_user_update) VALUES (:codigo, :codigo_antiguo, :id_receta, :id_articulo, :id_obrador, :fecha, "
                ":observaciones, 1, :user, :user)"));
            TDbQuery ultimoId(dmgMain->dbConn.get(), QStringLiteral("qExec"));
            // The id is read right after each ge_lotes insert and before the stock insert, so it
            // belongs to the batch just written on this connection.
            ultimoId.SetSQL(QStringLiteral("SELECT LAST_INSERT_ID() AS last_id"));
            TDbQuery stock(dmgMain->dbConn.get(), QStringLiteral("qExec"));
            stock.SetSQL(QStringLiteral(
                "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, id_formato_presentacion,   estado_fabricacion, "
                "cantidad_unidades, cantidad_producida, cantidad_reservada, created_at, id_user_creator) VALUES (:id_almacen, "
                ":id_articulo, :id_lote, 1, 'PENDIENTE', :cantidad_unidades, 0.0, 0.0, NOW(), :user)"));
            const QString observaciones =
                QStringLiteral("Planificación Logística - Receta: %1 (Masa: %2)").arg(ARecetaNombre, TextoMasas(AMasas));

            for (mtArticulos.First(); !mtArticulos.Eof(); mtArticulos.Next()) {
                const double deficit = mtArticulos.FieldByName(QStringLiteral("deficit_unidades")).AsFloat();
                const int articulo = mtArticulos.FieldByName(QStringLiteral("articulo_id")).AsInteger();
                // A row whose batch this window has created already is not booked again.
                if (deficit <= 0 || articulo <= 0 || !mtArticulos.FieldByName(QStringLiteral("lote_generado")).AsString().isEmpty())
                    continue;
                const int codigo = dmgMain->GetNextCodigoLote();   // from here on the numbering is ours
                // The check runs once per attempt, just before the first insert. A recipe whose
                // articles all need nothing never runs it and writes nothing.
                if (creados.empty()) ComprobarCalculoVigente(ARecetaId, almacen);
                const QString codigoTexto = FormatearCodigoLote(prefijo, 1, fecha, QString::number(codigo));

                lote.ParamByName(QStringLiteral("codigo")).SetAsInteger(codigo);
                lote.ParamByName(QStringLiteral("codigo_antiguo")).SetAsString(codigoTexto);
                lote.ParamByName(QStringLiteral("id_receta")).SetAsInteger(ARecetaId);
                lote.ParamByName(QStringLiteral("id_articulo")).SetAsInteger(articulo);
                lote.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(obrador);
                lote.ParamByName(QStringLiteral("fecha")).SetAsDate(fecha);
                lote.ParamByName(QStringLiteral("observaciones")).SetAsString(observaciones);
                lote.ParamByName(QStringLiteral("user")).SetAsInteger(usuario);
                lote.ExecSQL();

                ultimoId.Close();
                ultimoId.Open();
                const qint64 loteId = ultimoId.FieldByName(QStringLiteral("last_id")).AsLargeInt();
                ultimoId.Close();

                stock.ParamByName(QStringLiteral("id_almacen")).SetAsInteger(almacen);
                stock.ParamByName(QStringLiteral("id_articulo")).SetAsInteger(articulo);
                stock.ParamByName(QStringLiteral("id_lote")).SetAsInteger(loteId);
                // The stock row carries the article's own unrounded deficit. The quarter-rounded
                // recipe masses appear only in the notes text.
                stock.ParamByName(QStringLiteral("cantidad_unidades")).SetAsFloat(deficit);
                stock.ParamByName(QStringLiteral("user")).SetAsInteger(usuario);
                stock.ExecSQL();

                creados.emplace_back(mtArticulos.GetBookmark(), codigoTexto);
                lotesNuevos.push_back(loteId);
            }
            return true;
        });
        // Ids are recorded only after the commit, so a rolled-back attempt never lets its batches
        // pass later freshness checks.
        FLotesPropios.insert(lotesNuevos.begin(), lotesNuevos.end());
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Error al generar lotes y stock envasado: ") + DbErrorText(e));
    }

    // Codes go into the still-filtered table only after the commit. With the controls disabled,
    // the grid repaints once, when the guard ends.
    for (const auto& [fila, codigo] : creados) {
        mtArticulos.GotoBookmark(fila);
        mtArticulos.Edit();
        mtArticulos.FieldByName(QStringLiteral("lote_generado")).SetAsString(codigo);
        mtArticulos.Post();
    }
    ACreados = static_cast<int>(creados.size());
    // The saved row is restored only when the table still accepts the bookmark.
    if (mtArticulos.BookmarkValid(volver)) mtArticulos.GotoBookmark(volver);
    return true;
}

// Works on the recipe under the cursor. It refuses zero masses and recipes already created before
// asking for confirmation, and marks the row EstadoCreados only after GenerarLotesReceta has
// returned. An exception from it leaves the row pending and propagates out of the handler.
void TfrmPlanificacionMasasProduccion::btnGenerarLoteRecetaClick()
{
    if (mtRecetas.IsEmpty()) return;
    const int id = mtRecetas.FieldByName(QStringLiteral("receta_id")).AsInteger();
    const QString nombre = mtRecetas.FieldByName(QStringLiteral("receta_nombre")).AsString();
    const double masas = mtRecetas.FieldByName(QStringLiteral("masas_ajustadas")).AsFloat();
    if (masas <= 0) {
        UI().ShowInformation(QStringLiteral("Esta receta no tiene déficit ni masas a generar."));
        return;
    }
    if (mtRecetas.FieldByName(QStringLiteral("estado_lote")).AsString() == EstadoCreados) {
        UI().ShowInformation(QStringLiteral("Los lotes de la receta \"%1\" ya se han creado en esta ventana. Pulse Recalcular para "
                                            "calcular de nuevo el déficit.").arg(nombre));
        return;
    }
    if (!UI().Confirm(QStringLiteral("¿Desea crear los lotes y el stock envasado PENDIENTE para la receta \"%1\" (%2)?")
                          .arg(nombre, TextoMasas(masas))))
        return;
    int creados = 0;
    if (!GenerarLotesReceta(id, nombre, creados, masas)) return;
    mtRecetas.Edit();
    mtRecetas.FieldByName(QStringLiteral("estado_lote")).SetAsString(EstadoCreados);
    mtRecetas.Post();
    UI().ShowInformation(QStringLiteral("Se han creado %1 lote(s) en ge_lotes y ge_stock_envasado (PENDIENTE) con éxito.").arg(creados));
}

void TfrmPlanificacionMasasProduccion::btnGenerarTodosLotesClick()
{
    if (mtRecetas.IsEmpty()) return;
    if (!UI().Confirm(QStringLiteral("¿Confirma que desea crear los lotes y stock envasado PENDIENTE para TODAS las recetas con déficit?")))
        return;
    int total = 0;
    // Both views stay frozen for the whole walk. The guards and the progress ender also run when a
    // recipe's exception is rethrown.
    const TControlsDisabled recetasQuiet(mtRecetas), articulosQuiet(mtArticulos);
    const TBookmark volver = mtRecetas.GetBookmark();
    const int cuantas = mtRecetas.RecordCount();
    // Hides the progress window on every exit, including a rethrow from the loop. The explicit
    // call after the loop runs first so the summary dialog is not covered.
    struct TProgressEnd {
        ~TProgressEnd() { UI().HideProgress(); }
    } progressEnd;
    int n = 0;
    int recetasHechas = 0;
    for (mtRecetas.First(); !mtRecetas.Eof(); mtRecetas.Next()) {
        const int id = mtRecetas.FieldByName(QStringLiteral("receta_id")).AsInteger();
        const QString nombre = mtRecetas.FieldByName(QStringLiteral("receta_nombre")).AsString();
        const double masas = mtRecetas.FieldByName(QStringLiteral("masas_ajustadas")).AsFloat();
        // n counts skipped recipes too, so the progress reaches cuantas at the last row.
        ++n;
        UI().ShowProgress(QStringLiteral("Crear Lotes TODAS"),
                          QStringLiteral("Receta %1 de %2: %3").arg(QString::number(n), QString::number(cuantas), nombre), n, cuantas);
        // A recipe whose batches this window has created already waits for Recalcular.
        if (masas <= 0 || mtRecetas.FieldByName(QStringLiteral("estado_lote")).AsString() == EstadoCreados) continue;
        int creados = 0;
        bool hecho = false;
        try {
            hecho = GenerarLotesReceta(id, nombre, creados, masas);
        } catch (const Exception& e) {
            // The recipes before this one stay committed: say so, or the user believes nothing
            // was written and runs it all again.
            if (recetasHechas == 0) throw;
            // Example: if two recipes committed five batches before a third fails, the message
            // adds that 5 batches of 2 recipes remain saved. Those two rows are already
            // EstadoCreados, so a later run skips them.
            throw Exception(e.Message() + QStringLiteral("\r\nAntes del error se crearon y quedan guardados %1 lote(s) con stock "
                                                         "envasado PENDIENTE de %2 receta(s), marcadas \"%3\".")
                                              .arg(QString::number(total), QString::number(recetasHechas), EstadoCreados));
        }
        // Only a completed recipe is counted and marked, so total and recetasHechas describe
        // committed work alone.
        if (hecho) {
            ++recetasHechas;
            total += creados;
            mtRecetas.Edit();
            mtRecetas.FieldByName(QStringLiteral("estado_lote")).SetAsString(EstadoCreados);
            mtRecetas.Post();
        }
    }
    UI().HideProgress();
    UI().ShowInformation(QStringLiteral("Proceso completado: Se han creado un total de %1 lote(s) con stock envasado PENDIENTE.").arg(total));
    if (mtRecetas.BookmarkValid(volver)) mtRecetas.GotoBookmark(volver);
}

// ---- export ---------------------------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::btnExportarClick()
{
    if (pcModo->currentWidget() != tsCalculoPedidos) {   // the manual mode's button opens the production sheet
        btnVerInformeClick();
        return;
    }
    // The proposed file name carries the batch date in yyyyMMdd form, not the current date.
    const QString propuesto = QStringLiteral("Planificacion_Masas_") + dtpFechaLote->date().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".csv");
    const QString ruta = UI().SaveFile(QString(), QStringLiteral("Archivos CSV (*.csv)|*.csv|Todos los archivos (*.*)|*.*"),
                                       QStringLiteral("csv"), propuesto);
    // An empty path means the user cancelled the dialog, and nothing is written.
    if (ruta.isEmpty()) return;
    ComprobarRutaSalida(ruta);   // a pipe, a device or a missing folder is refused before any work

    const TBookmark volver = mtArticulos.GetBookmark();
    mtArticulos.SetFiltered(false);   // every recipe's articles, in table order
    // The output is semicolon-separated with CRLF line ends. Text columns go through CsvQuoted;
    // numbers are fixed-point with 2 decimals, or 4 for AporteMasa.
    QString csv = QStringLiteral("Receta;ArticuloID;Articulo;PendientePedidos;StockDisponible;Deficit;RendimientoPorMasa;AporteMasa;Lote\r\n");
    // Rows are read by index, so walking the whole unfiltered table never moves the cursor or
    // fires the recipe link.
    for (int row = 0; row < mtArticulos.RecordCount(); ++row) {
        const auto number = [&](const char* field, int decimals) { return FormatFixed(ValueOf(mtArticulos, row, field).toDouble(), decimals); };
        csv += QStringList{CsvQuoted(ValueOf(mtArticulos, row, "receta_nombre").toString()),
                           QString::number(ValueOf(mtArticulos, row, "articulo_id").toLongLong()),
                           CsvQuoted(ValueOf(mtArticulos, row, "articulo_nombre").toString()),
                           number("unidades_pendientes", 2), number("stock_disponible", 2), number("deficit_unidades", 2),
                           number("unidades_por_masa", 2), number("masas_necesarias", 4),
                           CsvQuoted(ValueOf(mtArticulos, row, "lote_generado").toString())}
                   .join(QLatin1Char(';')) +
               QStringLiteral("\r\n");
    }
    // The article grid goes back to following the current recipe.
    mtRecetasAfterScroll();
    // The restore comes after refiltering, so the bookmark is tried against the current recipe's
    // rows and skipped if the table no longer accepts it.
    if (mtArticulos.BookmarkValid(volver)) mtArticulos.GotoBookmark(volver);

    // The file is written only after the table is back to its former filter, so a write error
    // still leaves the grid as the user had it.
    EscribirArchivoTexto(ruta, csv);
    UI().ShowInformation(QStringLiteral("Archivo exportado correctamente a:\r\n") + ruta);
}
