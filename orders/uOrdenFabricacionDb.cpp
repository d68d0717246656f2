/*
 * Writes and reads an order's header and flavour shares inside transactions.
 * GuardarOrdenFabricacion takes a snapshot of the ids. On each EnTransaccion attempt it restores
 * them, writes the header and sends each share to delete, update or insert, all through one
 * TSentencias, so each statement is prepared once per attempt. The insert helpers write the new
 * ids back into the items through UltimoId, so they must read it on the same connection right
 * after their INSERT. CargarArticulosOrden and EliminarOrdenFabricacion both read shares through
 * SqlRepartosOrden, so a delete removes the stock rows the editor showed.
 */
#include "uOrdenFabricacionDb.h"
#include "dmg_Main.h"
#include "uDbConnection.h"
#include "uDbQuery.h"
#include "uOrdenesConsultas.h"
#include "uTransaccion.h"

#include <map>

namespace {

// The statements of one save, each prepared once however many shares there are.
class TSentencias {
public:
    // Holds only a reference: the connection must outlive this object, which lives inside a single
    // transaction attempt.
    explicit TSentencias(TDbConnection& conn) : FConn(conn) {}

    TDbQuery& Sql(const QString& sql)
    {
        // Keyed by the SQL text: the first request for a text creates and prepares its query, and
        // later requests reuse it.
        auto& q = FQueries[sql];
        if (!q) {
            q = std::make_unique<TDbQuery>(&FConn, QStringLiteral("qryGuardarOrden"));
            q->SetSQL(sql);
        }
        // Closed before handing it back, so a query left open by its last use, such as the SELECT
        // in UltimoId, can be bound and run again.
        q->Close();
        return *q;
    }

    // LAST_INSERT_ID belongs to the connection and reflects its latest INSERT, so this must run
    // right after the INSERT whose id is wanted, with no other insert in between.
    int UltimoId()
    {
        TDbQuery& q = Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS last_id"));
        q.Open();
        const int id = q.FieldByName(QStringLiteral("last_id")).AsInteger();
        q.Close();
        return id;
    }

private:
    TDbConnection& FConn;
    std::map<QString, std::unique_ptr<TDbQuery>> FQueries;
};

// Ids below 1 mean "none" in the items (0 while not stored), so they are bound as NULL rather than
// as a reference to row 0.
void SetIdOrNull(TParam& p, int id) { id >= 1 ? p.SetAsInteger(id) : p.Clear(); }

// A share goes with the PENDIENTE stock it booked (`AStockId`, its row as the editor loaded
// it: linked to the share, or an older unlinked row of its batch); its batch stays, and so
// does every stock row another share accounts for.
void EliminarReparto(TSentencias& s, int ARepartoId, int AStockId)
{
    // First the stock rows linked to the share, only while still PENDIENTE; rows the floor has
    // moved on stay.
    TDbQuery& propio = s.Sql(QStringLiteral("DELETE FROM ge_stock_envasado WHERE id_reparto = :rep AND estado_fabricacion = 'PENDIENTE'"));
    propio.ParamByName(QStringLiteral("rep")).SetAsInteger(ARepartoId);
    propio.ExecSQL();
    // Then the unlinked row the editor loaded for the share. The id_reparto IS NULL test spares a
    // row that has meanwhile been linked to another share.
    if (AStockId >= 1) {
        TDbQuery& stock = s.Sql(QStringLiteral(
            "DELETE FROM ge_stock_envasado WHERE id = :id AND id_reparto IS NULL AND estado_fabricacion = 'PENDIENTE'"));
        stock.ParamByName(QStringLiteral("id")).SetAsInteger(AStockId);
        stock.ExecSQL();
    }
    // The share row goes last, once the stock rows that point at it are gone.
    TDbQuery& rep = s.Sql(QStringLiteral("DELETE FROM ob_elaboraciones_reparto WHERE id = :id"));
    rep.ParamByName(QStringLiteral("id")).SetAsInteger(ARepartoId);
    rep.ExecSQL();
}

// The share's own stock row, linked to it so that only this share ever changes or removes it.
void InsertarStock(TSentencias& s, TArticuloProducirItem& item)
{
    // Books the share's whole quantity with nothing produced or reserved yet. The caller must have
    // set RepartoId and LoteInclusionId, which this row references.
    TDbQuery& q = s.Sql(QStringLiteral(
        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, id_reparto, id_formato_presentacion,   "
        "estado_fabricacion, cantidad_unidades, cantidad_producida, cantidad_reservada, created_at, id_user_creator) VALUES "
        "(1, :art, :lote, :rep, 1, :estado, :cant, 0.0, 0.0, NOW(), 1)"));
    q.ParamByName(QStringLiteral("art")).SetAsInteger(item.ArticuloId);
    q.ParamByName(QStringLiteral("lote")).SetAsInteger(item.LoteInclusionId);
    q.ParamByName(QStringLiteral("rep")).SetAsInteger(item.RepartoId);
    q.ParamByName(QStringLiteral("estado")).SetAsString(item.EstadoFabricacion);
    q.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    q.ExecSQL();
    // Kept in the item so the next save updates this row instead of inserting another.
    item.StockId = s.UltimoId();
}

// For a stored share: its row, then its batch, then its stock. Each step needs the one before.
// Without a batch nothing more is written. Without an article no stock is touched, so an existing
// stock row keeps its old article and quantity.
void ActualizarRepartoGuardado(TSentencias& s, TArticuloProducirItem& item)
{
    TDbQuery& rep = s.Sql(QStringLiteral(
        "UPDATE ob_elaboraciones_reparto SET   sabor = :sabor, porcentaje = :porc, cantidad = :cant WHERE id = :id"));
    rep.ParamByName(QStringLiteral("sabor")).SetAsString(item.Sabor);
    rep.ParamByName(QStringLiteral("porc")).SetAsFloat(item.Porcentaje);
    rep.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    rep.ParamByName(QStringLiteral("id")).SetAsInteger(item.RepartoId);
    rep.ExecSQL();
    if (item.LoteInclusionId < 1) return;

    TDbQuery& lote = s.Sql(QStringLiteral(
        "UPDATE ge_lotes SET   codigo_antiguo = :cod_ant,   id_articulo = :articulo,   observaciones = :obs WHERE id = :id"));
    lote.ParamByName(QStringLiteral("cod_ant")).SetAsString(item.LoteCodigo);
    SetIdOrNull(lote.ParamByName(QStringLiteral("articulo")), item.ArticuloId);
    lote.ParamByName(QStringLiteral("obs")).SetAsString(item.Observaciones);
    lote.ParamByName(QStringLiteral("id")).SetAsInteger(item.LoteInclusionId);
    lote.ExecSQL();
    if (item.ArticuloId < 1) return;

    // The share has a batch and an article but no stock row, so one is booked now and linked to
    // it.
    if (item.StockId < 1) {
        InsertarStock(s, item);
        return;
    }
    // Exactly the share's own row (an older unlinked one becomes the share's from now on);
    // other rows of a batch that several orders share are theirs.
    TDbQuery& stock = s.Sql(QStringLiteral(
        "UPDATE ge_stock_envasado SET   id_articulo = :art,   cantidad_unidades = :cant,   estado_fabricacion = :estado,   "
        "id_reparto = :rep WHERE id = :id"));
    stock.ParamByName(QStringLiteral("art")).SetAsInteger(item.ArticuloId);
    stock.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    stock.ParamByName(QStringLiteral("estado")).SetAsString(item.EstadoFabricacion);
    stock.ParamByName(QStringLiteral("rep")).SetAsInteger(item.RepartoId);
    stock.ParamByName(QStringLiteral("id")).SetAsInteger(item.StockId);
    stock.ExecSQL();
}

// A new share gets a batch only when none was picked (LoteInclusionId 0), using the order's
// recipe, workshop and date. Then comes the share row that points at it, then stock if it has an
// article. The order is fixed: the share needs the batch id, and the stock needs both ids.
void InsertarRepartoNuevo(TdmgMain& dm, TSentencias& s, int AElaboracionId, const TCabeceraOrden& c,
                          TArticuloProducirItem& item)
{
    if (item.LoteInclusionId == 0) {
        const int codigo = dm.GetNextCodigoLote();
        TDbQuery& lote = s.Sql(QStringLiteral(
            "INSERT INTO ge_lotes (codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones, activo, "
            "id_user_creator) VALUES (:codigo, :cod_ant, :receta, :articulo, :obrador, :fecha, :obs, 1, 1)"));
        lote.ParamByName(QStringLiteral("codigo")).SetAsInteger(codigo);
        lote.ParamByName(QStringLiteral("cod_ant")).SetAsString(item.LoteCodigo);
        lote.ParamByName(QStringLiteral("receta")).SetAsInteger(c.RecetaId);
        SetIdOrNull(lote.ParamByName(QStringLiteral("articulo")), item.ArticuloId);
        lote.ParamByName(QStringLiteral("obrador")).SetAsInteger(c.ObradorId);
        lote.ParamByName(QStringLiteral("fecha")).SetAsDate(c.Fecha);
        lote.ParamByName(QStringLiteral("obs")).SetAsString(item.Observaciones);
        lote.ExecSQL();
        item.LoteInclusionId = s.UltimoId();
    }
    TDbQuery& rep = s.Sql(QStringLiteral(
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id, "
        "id_user_creator) VALUES (:elab, :sabor, :porc, :cant, :lote, 1)"));
    rep.ParamByName(QStringLiteral("elab")).SetAsInteger(AElaboracionId);
    rep.ParamByName(QStringLiteral("sabor")).SetAsString(item.Sabor);
    rep.ParamByName(QStringLiteral("porc")).SetAsFloat(item.Porcentaje);
    rep.ParamByName(QStringLiteral("cant")).SetAsFloat(item.Cantidad);
    rep.ParamByName(QStringLiteral("lote")).SetAsInteger(item.LoteInclusionId);
    rep.ExecSQL();
    // Stored before InsertarStock, which links the stock row to this id.
    item.RepartoId = s.UltimoId();
    if (item.ArticuloId >= 1) InsertarStock(s, item);
}

// The insert and the update use the same parameter names, so one binder serves both.
void BindCabecera(TDbQuery& q, const TCabeceraOrden& c)
{
    q.ParamByName(QStringLiteral("fecha")).SetAsDate(c.Fecha);
    q.ParamByName(QStringLiteral("id_obrador")).SetAsInteger(c.ObradorId);
    q.ParamByName(QStringLiteral("id_receta")).SetAsInteger(c.RecetaId);
    q.ParamByName(QStringLiteral("multiplicador")).SetAsFloat(c.Multiplicador);
    q.ParamByName(QStringLiteral("numero_masas")).SetAsInteger(c.NumeroMasas);
    q.ParamByName(QStringLiteral("observaciones")).SetAsString(c.Observaciones);
}

// Writes the header; returns the order id.
int GuardarCabecera(TSentencias& s, QString& AElaboracionId, const TCabeceraOrden& c)
{
    // A new order is inserted and its id replaces "" or "(Nueva)" in the caller's string, so the
    // next save of the same editor takes the update branch.
    if (EsOrdenNueva(AElaboracionId)) {
        // The order has no batch of its own yet: lote_id stays NULL rather than naming an
        // unrelated batch.
        TDbQuery& q = s.Sql(QStringLiteral(
            "INSERT INTO ob_elaboraciones (  tipo, fecha, id_obrador, id_receta, lote_id, multiplicador, numero_masas,   "
            "observaciones, reparto_modo) VALUES (  'segundo_empaste', :fecha, :id_obrador, :id_receta, NULL, :multiplicador, "
            ":numero_masas,   :observaciones, 'porcentaje')"));
        BindCabecera(q, c);
        q.ExecSQL();
        const int id = s.UltimoId();
        AElaboracionId = QString::number(id);
        return id;
    }
    bool ok = false;
    int id = AElaboracionId.toInt(&ok);
    // An id that does not parse is bound as 0.
    if (!ok) id = 0;
    TDbQuery& q = s.Sql(QStringLiteral(
        "UPDATE ob_elaboraciones SET   fecha = :fecha, id_obrador = :id_obrador, id_receta = :id_receta,   "
        "multiplicador = :multiplicador, numero_masas = :numero_masas,   observaciones = :observaciones WHERE id = :id"));
    BindCabecera(q, c);
    q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    q.ExecSQL();
    return id;
}

}  // namespace

// Both spellings count as new, since the editor may hold either before its first save.
bool EsOrdenNueva(const QString& AElaboracionId)
{
    return AElaboracionId.isEmpty() || AElaboracionId == QLatin1String("(Nueva)");
}

void GuardarOrdenFabricacion(TdmgMain& ADataModule, QString& AElaboracionId, const TCabeceraOrden& ACabecera,
                             TArticulosProducir& AArticulos)
{
    // Ids as they were: a failed attempt's ids name rows the rollback removed.
    struct TIds {
        int Reparto, Lote, Stock;
    };
    // The snapshot is taken before any attempt. Its positions match AArticulos because the list is
    // not resized during the save.
    const QString idAntes = AElaboracionId;
    std::vector<TIds> idsAntes;
    idsAntes.reserve(AArticulos.size());
    for (const auto& item : AArticulos) idsAntes.push_back({item->RepartoId, item->LoteInclusionId, item->StockId});
    const auto restaurar = [&] {
        AElaboracionId = idAntes;
        for (size_t i = 0; i < AArticulos.size(); ++i) {
            AArticulos[i]->RepartoId = idsAntes[i].Reparto;
            AArticulos[i]->LoteInclusionId = idsAntes[i].Lote;
            AArticulos[i]->StockId = idsAntes[i].Stock;
        }
    };

    try {
        TDbConnection& conn = *ADataModule.dbConn;
        EnTransaccion(conn, [&] {
            restaurar();   // an attempt that lost to another planner starts again from the same ids
            TSentencias s(conn);
            const int elaboracionId = GuardarCabecera(s, AElaboracionId, ACabecera);
            // Per share: marked and stored means delete; marked but never stored means nothing;
            // stored means update; anything else is inserted. For example, a share added and then
            // deleted before any save has RepartoId 0 and is skipped.
            for (auto& item : AArticulos) {
                if (item->Eliminado) {
                    if (item->RepartoId >= 1) EliminarReparto(s, item->RepartoId, item->StockId);
                } else if (item->RepartoId != 0) {
                    ActualizarRepartoGuardado(s, *item);
                } else {
                    InsertarRepartoNuevo(ADataModule, s, elaboracionId, ACabecera, *item);
                }
            }
            return true;
        });
    } catch (...) {
        restaurar();
        throw;
    }
}

namespace {

// One row per share of the order, however many stock rows its batch has: the share's own
// stock row (linked to it), else, for rows saved before that link existed, an unlinked row of
// its batch, the one with the share's quantity first.
const QString SqlRepartosOrden = QStringLiteral(
    "SELECT rep.id AS reparto_id, rep.sabor, rep.porcentaje, rep.cantidad, rep.lote_inclusion_id, "
    "COALESCE(l.codigo_antiguo, CAST(l.codigo AS CHAR), '') AS lote_codigo, l.id_articulo, "
    "COALESCE(l.observaciones, '') AS lote_obs, COALESCE(CAST(a.id AS CHAR), '') AS art_cod, "
    "COALESCE(a.descripcion, '') AS art_desc, COALESCE(se.estado_fabricacion, 'PENDIENTE') AS estado_fab, "
    "COALESCE(se.id, 0) AS stock_id "
    "FROM ob_elaboraciones_reparto rep LEFT JOIN ge_lotes l ON rep.lote_inclusion_id = l.id "
    "LEFT JOIN ge_articulos a ON l.id_articulo = a.id "
    "LEFT JOIN ge_stock_envasado se ON se.id = (SELECT s2.id FROM ge_stock_envasado s2 "
    "WHERE s2.id_lote = rep.lote_inclusion_id AND (s2.id_reparto = rep.id OR s2.id_reparto IS NULL) "
    "ORDER BY s2.id_reparto IS NULL, s2.cantidad_unidades <> rep.cantidad, s2.id LIMIT 1) "
    "WHERE rep.elaboracion_id = :id ORDER BY rep.id");

}  // namespace

// Returns an empty list for a new order. For a stored one it reads the recipe id and the order's
// own batch code first; ALoteBase is filled either way, and the recipe is used only when no shares
// exist.
TArticulosProducir CargarArticulosOrden(TDbConnection& AConn, const QString& AElaboracionId, int ANumeroMasas,
                                        QString& ALoteBase)
{
    TArticulosProducir items;
    // Cleared first, so a new order, or an order not found, leaves no code from an earlier call.
    ALoteBase.clear();
    if (EsOrdenNueva(AElaboracionId)) return items;

    // One query object runs all three statements in turn.
    TDbQuery q(&AConn, QStringLiteral("qryArticulosOrden"));
    q.SetSQL(QStringLiteral("SELECT e.id_receta, l.codigo_antiguo AS lote_base FROM ob_elaboraciones e LEFT JOIN ge_lotes l "
                            "ON e.lote_id = l.id WHERE e.id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
    q.Open();
    int recetaId = 0;
    if (!q.IsEmpty()) {
        recetaId = q.FieldByName(QStringLiteral("id_receta")).AsInteger();
        ALoteBase = q.FieldByName(QStringLiteral("lote_base")).AsString();
    }

    q.SetSQL(SqlRepartosOrden);
    q.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto item = std::make_unique<TArticuloProducirItem>();
        item->RepartoId = q.FieldByName(QStringLiteral("reparto_id")).AsInteger();
        item->Sabor = q.FieldByName(QStringLiteral("sabor")).AsString();
        item->Porcentaje = q.FieldByName(QStringLiteral("porcentaje")).AsFloat();
        item->Cantidad = q.FieldByName(QStringLiteral("cantidad")).AsFloat();
        item->LoteInclusionId = q.FieldByName(QStringLiteral("lote_inclusion_id")).AsInteger();
        item->LoteCodigo = q.FieldByName(QStringLiteral("lote_codigo")).AsString();
        item->ArticuloId = q.FieldByName(QStringLiteral("id_articulo")).AsInteger();   // 0 for NULL
        item->ArticuloCodigo = q.FieldByName(QStringLiteral("art_cod")).AsString();
        item->ArticuloDesc = q.FieldByName(QStringLiteral("art_desc")).AsString();
        item->EstadoFabricacion = q.FieldByName(QStringLiteral("estado_fab")).AsString();
        item->StockId = q.FieldByName(QStringLiteral("stock_id")).AsInteger();
        item->Observaciones = q.FieldByName(QStringLiteral("lote_obs")).AsString();
        items.push_back(std::move(item));
    }
    // Stored shares are returned as they are. Without shares and without a recipe there is nothing
    // to seed from, and the list stays empty.
    if (!items.empty() || recetaId < 1) return items;

    // No shares yet: one per active product of the recipe.
    q.SetSQL(SqlProductosActivosReceta());
    q.ParamByName(QStringLiteral("receta_id")).SetAsInteger(recetaId);
    q.Open();
    // The guard only keeps the division defined: with no rows the loop adds nothing. Example: 3
    // products and 4 masses with 12 units base give 33.33 % and 48 units per share.
    const int n = q.RecordCount() > 0 ? q.RecordCount() : 1;
    for (q.First(); !q.Eof(); q.Next()) {
        auto item = std::make_unique<TArticuloProducirItem>();
        item->Sabor = q.FieldByName(QStringLiteral("art_desc")).AsString();
        item->Porcentaje = 100.0 / n;
        item->Cantidad = ANumeroMasas * q.FieldByName(QStringLiteral("unidades_base")).AsFloat();
        // Seeded items keep RepartoId and LoteInclusionId at 0, so the next save inserts each one
        // with a new batch that carries the order's batch code.
        item->LoteCodigo = ALoteBase;
        item->ArticuloId = q.FieldByName(QStringLiteral("articulo_id")).AsInteger();
        item->ArticuloCodigo = q.FieldByName(QStringLiteral("art_cod")).AsString();
        item->ArticuloDesc = item->Sabor;
        items.push_back(std::move(item));
    }
    return items;
}

EOrdenFinalizada::EOrdenFinalizada()
    : Exception(QStringLiteral("No se puede eliminar una orden de fabricación que ya ha sido finalizada."))
{
}

// Checks, deletes shares and deletes the order inside one transaction, so a refusal or a failure
// leaves everything in place.
void EliminarOrdenFabricacion(TdmgMain& ADataModule, const QString& AElaboracionId)
{
    TDbConnection& conn = *ADataModule.dbConn;
    EnTransaccion(conn, [&] {
        TSentencias s(conn);
        // Decided on the order as it is now, locked until the delete commits: a list loaded
        // earlier may show it unfinished after the floor has finished it.
        TDbQuery& orden = s.Sql(QStringLiteral("SELECT hora_fin FROM ob_elaboraciones WHERE id = :id FOR UPDATE"));
        orden.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
        orden.Open();
        // A vanished order is reported as an error instead of counting as deleted.
        if (orden.IsEmpty())
            throw Exception(QStringLiteral("La orden de fabricación %1 ya no existe: la ha eliminado otro usuario.").arg(AElaboracionId));
        if (!orden.FieldByName(QStringLiteral("hora_fin")).IsNull()) throw EOrdenFinalizada();
        orden.Close();

        // Same query the editor loads with, so each share's stock id here is the row the editor
        // showed: the linked row, or the unlinked row picked for it.
        TDbQuery& repartos = s.Sql(SqlRepartosOrden);
        repartos.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
        repartos.Open();
        // The ids are copied out and the result closed before any delete runs, so the deletes
        // never change rows under an open result.
        std::vector<std::pair<int, int>> ids;
        for (repartos.First(); !repartos.Eof(); repartos.Next())
            ids.emplace_back(repartos.FieldByName(QStringLiteral("reparto_id")).AsInteger(),
                             repartos.FieldByName(QStringLiteral("stock_id")).AsInteger());
        repartos.Close();
        for (const auto& [repartoId, stockId] : ids) EliminarReparto(s, repartoId, stockId);

        // The order row goes last, through the data module's shared query, after all its shares
        // are gone.
        TDbQuery& exec = *ADataModule.qryExec;
        exec.Close();
        exec.SetSQL(QStringLiteral("DELETE FROM ob_elaboraciones WHERE id = :id"));
        exec.ParamByName(QStringLiteral("id")).SetAsString(AElaboracionId);
        exec.ExecSQL();
        return true;
    });
}
