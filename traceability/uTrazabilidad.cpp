/*
 * Answers traceability questions against the database and turns the answers into trees, totals,
 * table rows and text. Lote walks backward from a finished batch through its orders, the orders
 * those came from and the raw-material receipts weighed into them. HaciaAdelante walks forward
 * from a supplier lot or one receipt through the orders that weighed it, the orders made from
 * those, their batches, stock and possible delivery notes. Both load all rows into multimaps keyed
 * by the linking id, then build the tree recursively with the current path kept so that a loop in
 * the links stops. Totalizar then counts over the finished tree.
 */
#include "uTrazabilidad.h"

#include "uDbQuery.h"
#include "uFormat.h"
#include "uTrazabilidadSql.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

// Machine names for the type column of LineasTraza. The empty return covers a value outside the
// switch.
QString NombreTipoTraza(TTipoTraza ATipo)
{
    switch (ATipo) {
    case TTipoTraza::MateriaPrima: return QStringLiteral("materia_prima");
    case TTipoTraza::Orden: return QStringLiteral("orden");
    case TTipoTraza::Lote: return QStringLiteral("lote");
    case TTipoTraza::Stock: return QStringLiteral("stock");
    case TTipoTraza::Albaran: return QStringLiteral("albaran");
    }
    return {};
}

QString ReglaMasaMadre() { return QStringLiteral("masa madre del mismo día y obrador que el primer empaste"); }

QString ReglaAlbaran() { return QStringLiteral("albarán del artículo desde la fecha del lote (las líneas no llevan lote)"); }

namespace {

// Field readers used by all row-to-node code. N keeps SQL NULL apart from zero, so a missing
// quantity prints no amount and is skipped by the quantity totals.
QString S(TDataSet& q, const char* AName) { return q.FieldByName(QString::fromLatin1(AName)).AsString(); }
qint64 I(TDataSet& q, const char* AName) { return q.FieldByName(QString::fromLatin1(AName)).AsLargeInt(); }
bool Nulo(TDataSet& q, const char* AName) { return q.FieldByName(QString::fromLatin1(AName)).IsNull(); }
std::optional<double> N(TDataSet& q, const char* AName)
{
    const TField& f = q.FieldByName(QString::fromLatin1(AName));
    if (f.IsNull()) return std::nullopt;
    return f.AsFloat();
}
QDate D(TDataSet& q, const char* AName) { return q.FieldByName(QString::fromLatin1(AName)).AsDate(); }

// Any other type is shown as stored. An empty type makes NodoOrden show only the recipe.
QString TextoTipoOrden(const QString& ATipo)
{
    if (ATipo == QLatin1String("primer_empaste")) return QStringLiteral("1er empaste");
    if (ATipo == QLatin1String("segundo_empaste")) return QStringLiteral("2º empaste");
    return ATipo;
}

// An order node from a row of the order columns; `existe` 0 is an order that is gone.
TNodoTraza NodoOrden(TDataSet& q, qint64 AId)
{
    TNodoTraza n;
    n.Tipo = TTipoTraza::Orden;
    n.Id = AId;
    // A gone order keeps only its id and the not-found state; date, code, quantity and place stay
    // empty.
    if (I(q, "existe") == 0) {
        n.Descripcion = QStringLiteral("Orden de fabricación borrada");
        n.Estado = TNodoTraza::EstadoNoEncontrado();
        return n;
    }
    n.Fecha = D(q, "fecha");
    n.Codigo = S(q, "lote_codigo");
    const QString tipo = TextoTipoOrden(S(q, "tipo"));
    // Example: recipe "Pan" of type primer_empaste becomes "Pan (1er empaste)".
    n.Descripcion = tipo.isEmpty() ? S(q, "receta") : QStringLiteral("%1 (%2)").arg(S(q, "receta"), tipo);
    n.Cantidad = N(q, "numero_masas");
    n.Unidad = QStringLiteral("masas");
    n.Lugar = S(q, "obrador");
    n.Estado = S(q, "estado");
    return n;
}

// AExiste false is a receipt that is gone while its weighings remain. Lot, date and material are
// then ignored.
TNodoTraza NodoEntrada(qint64 AId, bool AExiste, const QString& ALote, const QDate& AFecha, const QString& AMaterial)
{
    TNodoTraza n;
    n.Tipo = TTipoTraza::MateriaPrima;
    n.Id = AId;
    if (!AExiste) {
        n.Descripcion = QStringLiteral("Entrada de materia prima borrada");
        n.Estado = TNodoTraza::EstadoNoEncontrado();
        return n;
    }
    n.Codigo = ALote;
    n.Fecha = AFecha;
    n.Descripcion = AMaterial;
    return n;
}

// A node is probable when its parent is or when its own link is, but only its own link records the
// rule. TextoNodoTraza therefore prints "PROBABLE (rule)" only where the guess is made, and Enlace
// shows a plain "probable" on what hangs below.
void MarcarProbable(TNodoTraza& ANodo, bool APadreProbable, bool AEnlaceProbable, const QString& ARegla)
{
    if (AEnlaceProbable) ANodo.Regla = ARegla;
    ANodo.Probable = APadreProbable || AEnlaceProbable;
}

// Pre-order walk, parent before children. The parent pointer handed to AVisita points into the
// tree itself and is nullptr for roots.
void Recorrer(const std::vector<TNodoTraza>& ANodos, const std::function<void(const TNodoTraza&, const TNodoTraza*)>& AVisita,
              const TNodoTraza* APadre = nullptr)
{
    for (const TNodoTraza& n : ANodos) {
        AVisita(n, APadre);
        Recorrer(n.Hijos, AVisita, &n);
    }
}

// One entry per concept and unit pair, kept in first-seen order, with sure and probable amounts
// summed separately. Example: 5 kg sure then 2 kg probable of one material gives a single entry
// holding 5 and 2.
void AnadirCantidad(std::vector<TTotalCantidad>& ATotales, const QString& AConcepto, const QString& AUnidad, double ACantidad,
                    bool AProbable)
{
    auto it = std::find_if(ATotales.begin(), ATotales.end(),
                           [&](const TTotalCantidad& t) { return t.Concepto == AConcepto && t.Unidad == AUnidad; });
    if (it == ATotales.end()) it = ATotales.insert(ATotales.end(), TTotalCantidad{AConcepto, AUnidad, 0, 0});
    (AProbable ? it->CantidadProbable : it->Cantidad) += ACantidad;
}

// Orders, stock and customers counted once each, however often the tree shows them; stock
// reached both ways counts as sure.
void Totalizar(TResultadoTraza& R)
{
    std::set<qint64> ordenes;
    std::map<qint64, const TNodoTraza*> stock;
    std::set<QString> clientes;
    Recorrer(R.Raices, [&](const TNodoTraza& n, const TNodoTraza*) {
        if (n.Tipo == TTipoTraza::Orden && n.Encontrado()) ordenes.insert(n.Id);
        if (n.Tipo == TTipoTraza::Stock) {
            // emplace keeps the first node seen for a stock id. A later non-probable node replaces
            // it, so one sure path outweighs any number of probable ones, while a later probable
            // copy never replaces anything.
            auto [it, nuevo] = stock.emplace(n.Id, &n);
            if (!nuevo && !n.Probable) it->second = &n;
        }
        // Customers are the names held in the delivery notes' Lugar. The set drops repeats and
        // gives them in ascending order.
        if (n.Tipo == TTipoTraza::Albaran && !n.Lugar.isEmpty()) clientes.insert(n.Lugar);
    });
    R.Ordenes = static_cast<int>(ordenes.size());
    // Each distinct stock id is added once to its state and warehouse line. A stock row without a
    // quantity adds 0.
    for (const auto& [id, n] : stock) {
        auto it = std::find_if(R.Stock.begin(), R.Stock.end(),
                               [&](const TTotalStock& t) { return t.Estado == n->Estado && t.Almacen == n->Lugar; });
        if (it == R.Stock.end()) it = R.Stock.insert(R.Stock.end(), TTotalStock{n->Estado, n->Lugar, 0, 0});
        (n->Probable ? it->UnidadesProbables : it->Unidades) += n->Cantidad.value_or(0);
    }
    // Sorting by state then warehouse gives a stable printed order, whatever the order of the
    // stock ids.
    std::sort(R.Stock.begin(), R.Stock.end(),
              [](const TTotalStock& a, const TTotalStock& b) { return std::tie(a.Estado, a.Almacen) < std::tie(b.Estado, b.Almacen); });
    for (const QString& c : clientes) R.Clientes << c;
}

// ---- backward ------------------------------------------------------------------------------

struct TOrigen {
    // Id is the order id, used both for the path check and as the key into Consumos and Origenes.
    // Probable says whether the link to the node above is only deduced by rule.
    qint64 Id;
    bool Probable;
    TNodoTraza Nodo;
};

struct TArbolAtras {
    std::vector<TOrigen> Directas;                      // the batch's own orders
    std::multimap<qint64, TOrigen> Origenes;            // order -> the orders it comes from
    std::multimap<qint64, TNodoTraza> Consumos;         // order -> receipts weighed into it
};

// Copies the order node and fills its children: first the receipts weighed into it, then each
// origin order recursively. ACamino holds the order ids on the current path, and an origin already
// on it is skipped so that a loop in the data ends. The same order reached through two different
// branches still appears under both. Receipts inherit the order's probable flag but get no rule of
// their own.
void ConstruirHaciaAtras(const TArbolAtras& A, const TOrigen& AOrden, bool APadreProbable, std::vector<qint64>& ACamino,
                         std::vector<TNodoTraza>& ADestino)
{
    TNodoTraza n = AOrden.Nodo;
    MarcarProbable(n, APadreProbable, AOrden.Probable, ReglaMasaMadre());
    ACamino.push_back(AOrden.Id);
    auto [c0, c1] = A.Consumos.equal_range(AOrden.Id);
    for (auto it = c0; it != c1; ++it) {
        TNodoTraza consumo = it->second;
        consumo.Probable = n.Probable;
        n.Hijos.push_back(std::move(consumo));
    }
    auto [o0, o1] = A.Origenes.equal_range(AOrden.Id);
    for (auto it = o0; it != o1; ++it)
        if (std::find(ACamino.begin(), ACamino.end(), it->second.Id) == ACamino.end())
            ConstruirHaciaAtras(A, it->second, n.Probable, ACamino, n.Hijos);
    // Popping restores the path for the next sibling, so a caller that starts empty also ends
    // empty.
    ACamino.pop_back();
    ADestino.push_back(std::move(n));
}

}  // namespace

TTrazabilidad::TTrazabilidad(TDbConnection& AConn) : FConn(AConn) {}

TTrazabilidad::~TTrazabilidad() = default;

// One query per distinct SQL text, created on first use. operator[] inserts the entry before
// size() is read, so the first query is named qryTraza1. The query lives on the heap behind
// unique_ptr, so the returned reference stays valid while this object lives.
TDbQuery& TTrazabilidad::Consulta(const QString& ASql)
{
    std::unique_ptr<TDbQuery>& q = FConsultas[ASql];
    if (!q) q = std::make_unique<TDbQuery>(&FConn, QStringLiteral("qryTraza%1").arg(FConsultas.size()));
    q->SetSQL(ASql);   // closed and without values; the same text stays prepared
    return *q;
}

TResultadoTraza TTrazabilidad::Lote(const QString& ACodigo, const std::optional<QDate>& AFecha)
{
    TResultadoTraza R;
    const QString codigo = ACodigo.trimmed();
    // The question is set before the blank check, so even an empty answer carries its question and
    // time.
    R.Pregunta = AFecha ? QStringLiteral("¿Qué lotes de materia prima entraron en el lote %1 del %2?")
                              .arg(codigo, AFecha->toString(QStringLiteral("dd/MM/yyyy")))
                        : QStringLiteral("¿Qué lotes de materia prima entraron en el lote %1?").arg(codigo);
    R.Momento = QDateTime::currentDateTime();
    // A blank code is no code: it would match every batch without a printed one.
    if (codigo.isEmpty()) return R;

    const auto abrirLotes = [&](const QString& sql, const QString& param, const QVariant& valor) -> TDbQuery& {
        TDbQuery& q = Consulta(sql);
        q.ParamByName(param).SetValue(valor);
        if (AFecha) q.ParamByName(QStringLiteral("fecha")).SetAsDate(*AFecha);
        q.Open();
        return q;
    };
    // The code lookup runs first. Only if it finds nothing and the text parses as an integer is
    // the by-number query tried: "123" with no batch coded "123" falls back to number 123. The
    // optional date is applied to both.
    TDbQuery* porCodigo = &abrirLotes(SqlLotesPorCodigo(AFecha.has_value()), QStringLiteral("codigo"), codigo);
    bool numero = false;
    const qint64 valor = codigo.toLongLong(&numero);
    if (porCodigo->IsEmpty() && numero)
        porCodigo = &abrirLotes(SqlLotesPorNumero(AFecha.has_value()), QStringLiteral("numero"), valor);
    TDbQuery& lotes = *porCodigo;

    TDbQuery& ordenes = Consulta(SqlOrdenesHaciaAtras());
    TDbQuery& consumos = Consulta(SqlConsumosHaciaAtras());
    // Each matching batch becomes its own root. The order and weighing queries are reused,
    // reopened per batch with its id.
    for (lotes.First(); !lotes.Eof(); lotes.Next()) {
        TNodoTraza raiz;
        raiz.Tipo = TTipoTraza::Lote;
        raiz.Id = I(lotes, "id");
        raiz.Fecha = D(lotes, "fecha");
        raiz.Codigo = S(lotes, "codigo");
        raiz.Descripcion = S(lotes, "descripcion");
        raiz.Lugar = S(lotes, "obrador");

        TArbolAtras arbol;
        // Closing first is needed because the statement is still open from the previous batch.
        ordenes.Close();
        ordenes.ParamByName(QStringLiteral("lote_id")).SetAsInteger(raiz.Id);
        ordenes.Open();
        for (ordenes.First(); !ordenes.Eof(); ordenes.Next()) {
            const qint64 id = I(ordenes, "id");
            TOrigen o{id, I(ordenes, "probable") != 0, NodoOrden(ordenes, id)};
            // Rows without hijo_id are the batch's own orders. The others are origins, filed under
            // the order they feed.
            if (Nulo(ordenes, "hijo_id")) arbol.Directas.push_back(std::move(o));
            else arbol.Origenes.emplace(I(ordenes, "hijo_id"), std::move(o));
        }
        consumos.Close();
        consumos.ParamByName(QStringLiteral("lote_id")).SetAsInteger(raiz.Id);
        consumos.Open();
        for (consumos.First(); !consumos.Eof(); consumos.Next()) {
            TNodoTraza n = NodoEntrada(I(consumos, "lote_consumido_id"), I(consumos, "existe") != 0, S(consumos, "lote"),
                                       D(consumos, "fecha"), S(consumos, "material"));
            n.Cantidad = N(consumos, "cantidad");
            n.Unidad = S(consumos, "unidad");
            // Receipts are filed under the order that weighed them, which ConstruirHaciaAtras
            // looks up by order id.
            arbol.Consumos.emplace(I(consumos, "elaboracion_id"), std::move(n));
        }
        // A fresh path per batch; every push in ConstruirHaciaAtras is matched by a pop.
        std::vector<qint64> camino;
        for (const TOrigen& o : arbol.Directas) ConstruirHaciaAtras(arbol, o, false, camino, raiz.Hijos);
        R.Raices.push_back(std::move(raiz));
    }

    // What went into the batch, per material: each weighing once however many roots show it.
    std::set<std::tuple<qint64, qint64, QString>> vistos;
    Recorrer(R.Raices, [&](const TNodoTraza& n, const TNodoTraza* padre) {
        if (n.Tipo != TTipoTraza::MateriaPrima || !padre || !n.Cantidad) return;
        // A weighing is identified by its order (the parent), its receipt and its unit. Example:
        // receipt 7 weighed 3 kg into order 40 and shown under two batches adds 3 kg, not 6. The
        // first sighting decides whether it counts as sure or probable.
        if (!vistos.insert({padre->Id, n.Id, n.Unidad}).second) return;
        AnadirCantidad(R.Cantidades, n.Descripcion, n.Unidad, *n.Cantidad, n.Probable);
    });
    Totalizar(R);
    return R;
}

// ---- forward -------------------------------------------------------------------------------

namespace {

struct TArbolAdelante {
    std::multimap<qint64, std::pair<bool, TNodoTraza>> Hijas;   // order -> (probable, order made from it)
    std::multimap<qint64, TNodoTraza> Lotes;                    // order -> its batches, with stock
    std::multimap<qint64, TNodoTraza> Albaranes;                // batch -> possible recipients
};

void CompletarLote(const TArbolAdelante& A, TNodoTraza& ALote)
{
    auto [a0, a1] = A.Albaranes.equal_range(ALote.Id);
    for (auto it = a0; it != a1; ++it) {
        TNodoTraza albaran = it->second;
        MarcarProbable(albaran, ALote.Probable, true, ReglaAlbaran());
        ALote.Hijos.push_back(std::move(albaran));
    }
}

void ConstruirHaciaAdelante(const TArbolAdelante& A, TNodoTraza& AOrden, std::vector<qint64>& ACamino)
{
    ACamino.push_back(AOrden.Id);
    auto [l0, l1] = A.Lotes.equal_range(AOrden.Id);
    for (auto it = l0; it != l1; ++it) {
        TNodoTraza lote = it->second;
        lote.Probable = AOrden.Probable;
        for (TNodoTraza& s : lote.Hijos) s.Probable = AOrden.Probable;
        CompletarLote(A, lote);
        AOrden.Hijos.push_back(std::move(lote));
    }
    auto [h0, h1] = A.Hijas.equal_range(AOrden.Id);
    for (auto it = h0; it != h1; ++it) {
        if (std::find(ACamino.begin(), ACamino.end(), it->second.second.Id) != ACamino.end()) continue;
        TNodoTraza hija = it->second.second;
        MarcarProbable(hija, AOrden.Probable, it->second.first, ReglaMasaMadre());
        ConstruirHaciaAdelante(A, hija, ACamino);
        AOrden.Hijos.push_back(std::move(hija));
    }
    ACamino.pop_back();
}

}  // namespace

// APorEntrada chooses whether AValor is a receipt id (parameter "entrada") or a supplier lot text
// (parameter "lote"). Orders, batches with their stock, and delivery notes are first loaded into
// maps. The roots then come from the receipts, and each weighing hangs a forward order subtree
// under its receipt. Cantidades is filled per weighing, and Totalizar runs last.
TResultadoTraza TTrazabilidad::HaciaAdelante(bool APorEntrada, const QVariant& AValor)
{
    TResultadoTraza R;
    R.Momento = QDateTime::currentDateTime();
    // A blank lot is no lot: it would match every receipt without one.
    if (!APorEntrada && AValor.toString().isEmpty()) return R;
    const QString param = APorEntrada ? QStringLiteral("entrada") : QStringLiteral("lote");
    TDbQuery* q = nullptr;
    // q is rebound to the cached query for each SQL and opened with the same single parameter.
    // Each loop reads q before the next abrir replaces it.
    const auto abrir = [&](const QString& sql) {
        q = &Consulta(sql);
        q->ParamByName(param).SetValue(AValor);
        q->Open();
    };

    TArbolAdelante arbol;
    abrir(SqlOrdenesHaciaAdelante(APorEntrada));
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 id = I(*q, "id");
        TNodoTraza n = NodoOrden(*q, id);
        // Each order is filed under the order it was made from (padre_id), together with whether
        // that link is only probable.
        arbol.Hijas.emplace(I(*q, "padre_id"), std::make_pair(I(*q, "probable") != 0, std::move(n)));
    }
    abrir(SqlLotesHaciaAdelante(APorEntrada));
    TNodoTraza* lote = nullptr;
    // One node per order and share (two shares may name one batch), its stock rows under it.
    std::pair<qint64, qint64> claveLote{0, -1};
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 orden = I(*q, "elaboracion_id"), id = I(*q, "id_lote");
        const std::pair<qint64, qint64> clave{orden, I(*q, "orden_lote")};
        if (!lote || claveLote != clave) {
            TNodoTraza n;
            n.Tipo = TTipoTraza::Lote;
            n.Id = id;
            if (I(*q, "existe") == 0) {
                n.Descripcion = QStringLiteral("Lote borrado");
                n.Estado = TNodoTraza::EstadoNoEncontrado();
            } else {
                n.Fecha = D(*q, "fecha");
                n.Codigo = S(*q, "codigo");
                n.Descripcion = S(*q, "descripcion");
                n.Lugar = S(*q, "obrador");
                n.Cantidad = N(*q, "cantidad");
                if (n.Cantidad) n.Unidad = QStringLiteral("uds");
            }
            // lote points into the multimap element. Multimap elements stay put when others are
            // added, so later stock rows can be appended through it.
            lote = &arbol.Lotes.emplace(orden, std::move(n))->second;
            claveLote = clave;
        }
        if (Nulo(*q, "stock_id")) continue;
        TNodoTraza s;
        s.Tipo = TTipoTraza::Stock;
        s.Id = I(*q, "stock_id");
        // Stock rows carry the batch's date and code, so the table shows them without looking at
        // the parent.
        s.Fecha = lote->Fecha;
        s.Codigo = lote->Codigo;
        s.Descripcion = S(*q, "stock_articulo");
        s.Cantidad = N(*q, "cantidad_unidades");
        s.Unidad = QStringLiteral("uds");
        s.Lugar = S(*q, "almacen");
        s.Estado = S(*q, "estado_fabricacion");
        lote->Hijos.push_back(std::move(s));
    }
    // desde is the earliest valid batch date. Batches of 03/05 and 01/05 give 01/05, and the
    // delivery-note query counts from there.
    QDate desde;
    for (const auto& [orden, l] : arbol.Lotes)
        if (l.Fecha.isValid() && (!desde.isValid() || l.Fecha < desde)) desde = l.Fecha;
    // Possible recipients only where a batch has a date to count from.
    if (desde.isValid()) {
        q = &Consulta(SqlAlbaranesHaciaAdelante(APorEntrada));
        q->ParamByName(param).SetValue(AValor);
        q->ParamByName(QStringLiteral("desde")).SetAsDate(desde);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            TNodoTraza n;
            n.Tipo = TTipoTraza::Albaran;
            n.Id = I(*q, "id");
            n.Fecha = D(*q, "fecha");
            const QString serie = S(*q, "serie");
            // Series "A" with number "12" gives "A-12". With no series the code is just "12".
            n.Codigo = serie.isEmpty() ? S(*q, "numero") : QStringLiteral("%1-%2").arg(serie, S(*q, "numero"));
            n.Descripcion = S(*q, "articulo");
            n.Lugar = S(*q, "cliente");
            n.Cantidad = N(*q, "cantidad");
            n.Unidad = QStringLiteral("uds");
            // Filed by id_lote, which CompletarLote matches against the batch node's id.
            arbol.Albaranes.emplace(I(*q, "id_lote"), std::move(n));
        }
    }

    // The roots: every receipt of the lot (or the one receipt, also when it was deleted but
    // its weighings remain), each with the orders that weighed it.
    std::map<qint64, size_t> raiz;
    // The map stores indexes into R.Raices, not pointers, because push_back may reallocate the
    // vector.
    abrir(SqlEntradas(APorEntrada));
    for (q->First(); !q->Eof(); q->Next()) {
        raiz[I(*q, "id")] = R.Raices.size();
        R.Raices.push_back(NodoEntrada(I(*q, "id"), true, S(*q, "lote"), D(*q, "fecha"), S(*q, "material")));
    }
    abrir(SqlConsumosHaciaAdelante(APorEntrada));
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 entrada = I(*q, "lote_consumido_id");
        auto it = raiz.find(entrada);
        // A weighing whose receipt did not come back from SqlEntradas gets a gone-receipt root,
        // made only once per receipt id.
        if (it == raiz.end()) {
            it = raiz.emplace(entrada, R.Raices.size()).first;
            R.Raices.push_back(NodoEntrada(entrada, false, {}, {}, {}));
        }
        TNodoTraza orden = NodoOrden(*q, I(*q, "elaboracion_id"));
        orden.Cantidad = N(*q, "cantidad");
        orden.Unidad = S(*q, "unidad");
        // The reference is taken after any push_back in this iteration, so it is still valid here.
        TNodoTraza& entradaNodo = R.Raices[it->second];
        // The quantity is totalled under the receipt's supplier lot code, or under its
        // gone-receipt description, and always counts as sure.
        if (orden.Cantidad)
            AnadirCantidad(R.Cantidades, entradaNodo.Encontrado() ? entradaNodo.Codigo : entradaNodo.Descripcion, orden.Unidad,
                           *orden.Cantidad, false);
        std::vector<qint64> camino;
        // Each weighing gets its own subtree with a fresh path, so an order that weighed the
        // receipt twice appears twice.
        ConstruirHaciaAdelante(arbol, orden, camino);
        entradaNodo.Hijos.push_back(std::move(orden));
    }
    Totalizar(R);
    return R;
}


TResultadoTraza TTrazabilidad::MateriaPrima(const QString& ALote)
{
    // The lot is trimmed, and a blank one returns an empty result with only the question and time.
    TResultadoTraza R = HaciaAdelante(false, ALote.trimmed());
    R.Pregunta = QStringLiteral("¿Adónde fue todo lo elaborado con el lote de proveedor %1?").arg(ALote.trimmed());
    return R;
}

TResultadoTraza TTrazabilidad::Entrada(qint64 AEntradaId)
{
    TResultadoTraza R = HaciaAdelante(true, QVariant::fromValue(AEntradaId));
    R.Pregunta = QStringLiteral("¿Adónde fue todo lo elaborado con la entrada de materia prima %1?").arg(AEntradaId);
    return R;
}

TResultadoTraza TrazarLote(TDbConnection& AConn, const QString& ACodigo, const std::optional<QDate>& AFecha)
{
    // Each free function builds a TTrazabilidad just for one call, so no prepared statement is
    // kept between calls.
    return TTrazabilidad(AConn).Lote(ACodigo, AFecha);
}

TResultadoTraza TrazarMateriaPrima(TDbConnection& AConn, const QString& ALote) { return TTrazabilidad(AConn).MateriaPrima(ALote); }

TResultadoTraza TrazarEntrada(TDbConnection& AConn, qint64 AEntradaId) { return TTrazabilidad(AConn).Entrada(AEntradaId); }

// ---- output --------------------------------------------------------------------------------

QStringList CabeceraLineasTraza()
{
    // The column order must match the values that LineasTraza pushes for each node.
    return {QStringLiteral("tipo"),     QStringLiteral("id"),     QStringLiteral("origen"), QStringLiteral("fecha"),
            QStringLiteral("codigo"),   QStringLiteral("descripcion"), QStringLiteral("cantidad"), QStringLiteral("unidad"),
            QStringLiteral("lugar"),    QStringLiteral("estado"), QStringLiteral("enlace")};
}

namespace {

QString Enlace(const TNodoTraza& n)
{
    // A node with its own rule reads "probable: rule", one that is probable only through its
    // parent reads "probable", and all others read "directo".
    if (!n.Regla.isEmpty()) return QStringLiteral("probable: ") + n.Regla;
    return n.Probable ? QStringLiteral("probable") : QStringLiteral("directo");
}

}  // namespace

// One row per node, in pre-order. The origin column is the parent's type and id, e.g. "orden:40",
// or null for roots. An invalid date and a missing quantity become nulls.
std::vector<QVariantList> LineasTraza(const TResultadoTraza& AResultado)
{
    std::vector<QVariantList> lineas;
    Recorrer(AResultado.Raices, [&](const TNodoTraza& n, const TNodoTraza* padre) {
        lineas.push_back({NombreTipoTraza(n.Tipo), QVariant::fromValue(n.Id),
                          padre ? QVariant(NombreTipoTraza(padre->Tipo) + QLatin1Char(':') + QString::number(padre->Id)) : QVariant(),
                          n.Fecha.isValid() ? QVariant(n.Fecha) : QVariant(), n.Codigo, n.Descripcion,
                          n.Cantidad ? QVariant(*n.Cantidad) : QVariant(), n.Unidad, n.Lugar, n.Estado, Enlace(n)});
    });
    return lineas;
}

namespace {

// Whole quantities without decimals, the rest with three, in the user's notation.
QString Numero(double v) { return FormatFixed(v, v == std::floor(v) ? 0 : 3); }

QString Cantidad(const TNodoTraza& n)
{
    if (!n.Cantidad) return {};
    // trimmed() drops the trailing space when the unit is blank, so 3 with no unit gives " · 3"
    // and with kg gives " · 3 kg".
    return QStringLiteral(" · ") + QStringLiteral("%1 %2").arg(Numero(*n.Cantidad), n.Unidad).trimmed();
}

QString Fecha(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QString Partes(const QStringList& partes)
{
    // Blank parts are dropped so that no doubled separators appear.
    QStringList llenas;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty()) llenas << p;
    return llenas.join(QStringLiteral(" · "));
}

}  // namespace

QString TextoNodoTraza(const TNodoTraza& n, bool AIconos)
{
    // With AIconos each text gets an emoji and a space in front; the printed report asks for none.
    const auto icono = [AIconos](const char* AIcono) { return AIconos ? QString::fromUtf8(AIcono) + QLatin1Char(' ') : QString(); };
    QString texto;
    if (!n.Encontrado()) {
        switch (n.Tipo) {
        case TTipoTraza::MateriaPrima: texto = QStringLiteral("Entrada de materia prima %1 borrada").arg(n.Id); break;
        case TTipoTraza::Orden: texto = QStringLiteral("Orden #%1 no encontrada").arg(n.Id); break;
        default: texto = QStringLiteral("Lote %1 no encontrado").arg(n.Id); break;
        }
        texto = icono("❗") + texto + Cantidad(n);
    } else {
        switch (n.Tipo) {
        case TTipoTraza::MateriaPrima:
            texto = icono("🌾") + QStringLiteral("Materia prima: ") +
                    Partes({n.Descripcion, QStringLiteral("lote proveedor ") + n.Codigo,
                            QStringLiteral("entrada %1 del %2").arg(n.Id).arg(Fecha(n.Fecha))}) +
                    Cantidad(n);
            break;
        case TTipoTraza::Orden:
            texto = icono("📁") + QStringLiteral("Orden #%1: ").arg(n.Id) +
                    Partes({n.Descripcion, n.Codigo.isEmpty() ? QString() : QStringLiteral("lote ") + n.Codigo, Fecha(n.Fecha),
                            n.Lugar, n.Estado}) +
                    Cantidad(n);
            break;
        case TTipoTraza::Lote:
            texto = icono("🏷️") + QStringLiteral("Lote %1: ").arg(n.Codigo) + Partes({n.Descripcion, Fecha(n.Fecha), n.Lugar}) +
                    Cantidad(n);
            break;
        case TTipoTraza::Stock:
            texto = icono("📦") + QStringLiteral("Stock %1: ").arg(n.Id) + Partes({n.Descripcion, n.Lugar, n.Estado}) + Cantidad(n);
            break;
        case TTipoTraza::Albaran:
            texto = icono("🚚") + QStringLiteral("Albarán %1: ").arg(n.Codigo) + Partes({n.Lugar, n.Descripcion, Fecha(n.Fecha)}) +
                    Cantidad(n);
            break;
        }
    }
    // The rule prefix goes outermost, ahead of the type icon, and only on nodes that carry their
    // own rule.
    if (!n.Regla.isEmpty()) texto = icono("❓") + QStringLiteral("PROBABLE (%1): ").arg(n.Regla) + texto;
    return texto;
}

QStringList TextoTotalesTraza(const TResultadoTraza& R)
{
    QStringList lineas;
    lineas << QStringLiteral("Órdenes de fabricación alcanzadas: %1").arg(R.Ordenes);
    // One line per concept and unit, with the probable part added only when it is non-zero.
    for (const TTotalCantidad& t : R.Cantidades)
    {
        QString linea = QStringLiteral("Cantidad usada de %1: %2 %3").arg(t.Concepto, Numero(t.Cantidad), t.Unidad).trimmed();
        if (t.CantidadProbable != 0)
            linea += QStringLiteral(" (y %1 %2 probables)").arg(Numero(t.CantidadProbable), t.Unidad);
        lineas << linea;
    }
    for (const TTotalStock& t : R.Stock) {
        QString linea = QStringLiteral("Unidades %1 en %2: %3").arg(t.Estado, t.Almacen, Numero(t.Unidades));
        if (t.UnidadesProbables != 0)
            linea += QStringLiteral(" (y %1 probables)").arg(Numero(t.UnidadesProbables));
        lineas << linea;
    }
    // The customer line appears only when some delivery note named a customer.
    if (!R.Clientes.isEmpty()) lineas << QStringLiteral("Clientes (probables): %1").arg(R.Clientes.join(QStringLiteral(", ")));
    return lineas;
}
