// Traceability both ways on the real server, over the small batch record of TrazabilidadData.h.

#include "DbFixture.h"
#include "QStringPrinter.h"
#include "TrazabilidadData.h"
#include "uTrazabilidad.h"

namespace {

// Checks the traceability functions against the database filled with the batch record. TrazarLote
// goes backward from a batch code to the orders and raw-material receipts that went into it.
// TrazarMateriaPrima and TrazarEntrada go forward from a supplier lot or a receipt id to orders,
// batches, stock and delivery notes. Each test flattens the result tree with Esquema into one line
// per node, in tree order, and compares it with the expected lines. It then looks up single nodes
// with Buscar and checks the totals: quantities, stock by state and warehouse, customers and the
// order count. The last test requires a single TTrazabilidad, asked question after question, to
// match the free functions.
class TrazabilidadTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec(QString::fromUtf8(TrazabilidadData));
    }
    TDbConnection& Conn() { return *dm->dbConn; }
};

// The tree as the command prints it, one "kind id < parent" per line; " ?" marks a probable
// link with its rule, " ~" a node reached through one above it.
QStringList Esquema(const TResultadoTraza& r)
{
    QStringList out;
    for (const QVariantList& l : LineasTraza(r)) {
        // Column 10 is the link: "directo" adds nothing, plain "probable" adds " ~", and any other
        // value, the probable link carrying its rule, adds " ?". Columns 0, 1 and 2 are kind, id
        // and origin; a root has a null origin, so its " < " part is dropped.
        const QString enlace = l[10].toString();
        out << QStringLiteral("%1 %2%3%4")
                   .arg(l[0].toString(), l[1].toString(), l[2].isNull() ? QString() : QStringLiteral(" < ") + l[2].toString(),
                        enlace == QLatin1String("directo")    ? QString()
                        : enlace == QLatin1String("probable") ? QStringLiteral(" ~")
                                                              : QStringLiteral(" ?"));
    }
    return out;
}

// Searches depth-first and returns the first node of that kind and id at any depth, or nullptr
// when none matches. The pointer is into the result, so it is valid only while that result lives.
const TNodoTraza* Buscar(const std::vector<TNodoTraza>& nodos, TTipoTraza tipo, qint64 id)
{
    for (const TNodoTraza& n : nodos) {
        if (n.Tipo == tipo && n.Id == id) return &n;
        if (const TNodoTraza* h = Buscar(n.Hijos, tipo, id)) return h;
    }
    return nullptr;
}

}  // namespace

TEST_F(TrazabilidadTest, BackwardFollowsTheChainUpToEveryReceiptAndMarksTheMotherDoughAsProbable)
{
    // Batch 507 comes from order 604. Order 604 used Mantequilla and order 602, 602 used two
    // receipts, and order 601 is joined to 602 only by the mother-dough rule, so 601's weighing
    // inherits the probable mark.
    const TResultadoTraza r = TrazarLote(Conn(), QStringLiteral("C9030001"));
    EXPECT_EQ(Esquema(r), (QStringList{
                              "lote 507",
                              "orden 604 < lote:507",
                              "materia_prima 3 < orden:604",
                              "orden 602 < orden:604",
                              "materia_prima 1 < orden:602",
                              "materia_prima 3 < orden:602",
                              // 601, not 611 (other workshop) nor 612 (other day)
                              "orden 601 < orden:602 ?",
                              "materia_prima 1 < orden:601 ~",
                          }));
    // Order 601 is the probable link itself, so it is the node that carries the mother-dough rule.
    const TNodoTraza* madre = Buscar(r.Raices, TTipoTraza::Orden, 601);
    ASSERT_TRUE(madre);
    EXPECT_EQ(madre->Regla, ReglaMasaMadre());
    const TNodoTraza* harina = Buscar(madre->Hijos, TTipoTraza::MateriaPrima, 1);
    ASSERT_TRUE(harina);
    EXPECT_EQ(harina->Codigo, "H-2026-01");
    EXPECT_EQ(harina->Fecha, QDate(2026, 3, 1));
    EXPECT_EQ(harina->Descripcion, "Harina de fuerza");
    // 5 kg is the amount weighed into 601, the quantity reached only through the probable link.
    EXPECT_EQ(harina->Cantidad, 5.0);
    EXPECT_EQ(harina->Unidad, "kg");

    // Totals per raw material: Harina de fuerza has 20 kg reached directly through 602 and the 5
    // kg under 601 counted apart as probable. The three orders counted are 604, 602 and 601.
    ASSERT_EQ(r.Cantidades.size(), 2u);
    EXPECT_EQ(r.Cantidades[0].Concepto, "Mantequilla");
    EXPECT_EQ(r.Cantidades[0].Cantidad, 5.0);
    EXPECT_EQ(r.Cantidades[1].Concepto, "Harina de fuerza");
    EXPECT_EQ(r.Cantidades[1].Cantidad, 20.0);
    EXPECT_EQ(r.Cantidades[1].CantidadProbable, 5.0);
    EXPECT_EQ(r.Ordenes, 3);
}

TEST_F(TrazabilidadTest, BackwardKeepsACodeOfAnotherDateApartAndShowsWhatIsGone)
{
    // The code C9020001 belongs to two batches, 505 and 509, and both become roots.
    const TResultadoTraza r = TrazarLote(Conn(), QStringLiteral("C9020001"));
    EXPECT_EQ(Esquema(r), (QStringList{
                              "lote 505",
                              "orden 603 < lote:505",
                              "materia_prima 2 < orden:603",
                              "materia_prima 4 < orden:603",   // receipt deleted
                              "orden 602 < orden:603",
                              "materia_prima 1 < orden:602",
                              "materia_prima 3 < orden:602",
                              "orden 601 < orden:602 ?",
                              "materia_prima 1 < orden:601 ~",
                              "lote 509",
                              "orden 620 < lote:509",
                              "materia_prima 3 < orden:620",
                              "orden 999 < orden:620",   // origin gone
                          }));
    // The roots come in date order: the March batch first, then the April one.
    EXPECT_EQ(r.Raices[0].Fecha, QDate(2026, 3, 10));
    EXPECT_EQ(r.Raices[1].Fecha, QDate(2026, 4, 2));
    // Receipt 4 no longer exists, but the weighing that points at it still gives its 1.5 kg, and
    // the node reports not found.
    const TNodoTraza* borrada = Buscar(r.Raices, TTipoTraza::MateriaPrima, 4);
    ASSERT_TRUE(borrada);
    EXPECT_FALSE(borrada->Encontrado());
    EXPECT_EQ(borrada->Cantidad, 1.5);
    // An order whose origin row is gone stays in the tree as a not-found node with nothing below
    // it.
    const TNodoTraza* origen = Buscar(r.Raices, TTipoTraza::Orden, 999);
    ASSERT_TRUE(origen);
    EXPECT_FALSE(origen->Encontrado());
    EXPECT_TRUE(origen->Hijos.empty());

    // Passing a date keeps only the batch of that day, so only 509 and its branch remain.
    const TResultadoTraza abril = TrazarLote(Conn(), QStringLiteral("C9020001"), QDate(2026, 4, 2));
    EXPECT_EQ(Esquema(abril), (QStringList{"lote 509", "orden 620 < lote:509", "materia_prima 3 < orden:620", "orden 999 < orden:620"}));
}

TEST_F(TrazabilidadTest, BackwardFindsABatchByItsNumberWhenNoPrintedCodeMatches)
{
    // Rows without a printed code or a supplier lot: a blank question must not reach them.
    Exec(QStringLiteral("INSERT INTO ge_lotes (id, codigo, codigo_antiguo, fecha) VALUES (530, 0, '', '2026-03-10');"
                        "INSERT INTO ge_entradas_materias_primas (id, id_materia_prima, lote, fecha) VALUES (8, 1, '', '2026-03-01');"
                        "INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES (601, 8, 1, 'kg');"));
    // A question that is blank after trimming must not match receipt 8, whose lot is empty.
    EXPECT_TRUE(TrazarMateriaPrima(Conn(), QStringLiteral(" ")).Vacio());
    struct Caso {
        const char* Codigo;
        std::vector<qint64> Lotes;
    };
    const Caso casos[] = {
        {"E10310", {502}},   // printed code
        {"901", {502}},      // its number
        {" 903 ", {504}},    // a printed code that is a number: the flavour batches sharing 903 stay out
        {"NO-EXISTE", {}},
        {"777", {}},
        {"", {}},
        {"  ", {}},
    };
    // Each code must give exactly the listed batch ids as roots, in order, and the result is empty
    // exactly when the list is.
    for (const Caso& c : casos) {
        const TResultadoTraza r = TrazarLote(Conn(), QString::fromLatin1(c.Codigo));
        std::vector<qint64> lotes;
        for (const TNodoTraza& n : r.Raices) lotes.push_back(n.Id);
        EXPECT_EQ(lotes, c.Lotes) << c.Codigo;
        EXPECT_EQ(r.Vacio(), c.Lotes.empty()) << c.Codigo;
    }
}

TEST_F(TrazabilidadTest, ForwardReachesEveryBatchStockAndPossibleRecipientWithTheTotals)
{
    // Receipt 1 was weighed into orders 601 and 602. Order 602 is also a probable follower of 601,
    // so the subtree under 602 appears twice: first marked as reached through the probable link,
    // then as a direct child of the receipt.
    const TResultadoTraza r = TrazarMateriaPrima(Conn(), QStringLiteral("H-2026-01"));
    const QStringList bajoOrden602 = {
        "lote 502 < orden:602",   "orden 603 < orden:602",  "lote 503 < orden:603",    "lote 505 < orden:603",
        "stock 801 < lote:505",   "albaran 701 < lote:505", "lote 506 < orden:603",    "stock 802 < lote:506",
        "orden 604 < orden:602",  "lote 504 < orden:604",   "lote 507 < orden:604",    "stock 803 < lote:507",
        "albaran 702 < lote:507", "lote 508 < orden:604",   "stock 804 < lote:508",
    };
    QStringList esperado = {"materia_prima 1", "orden 601 < materia_prima:1", "lote 501 < orden:601",
                            "orden 602 < orden:601 ?"};
    // Delivery notes always carry their own rule (" ?"). Everything else under the probable 602 is
    // inherited (" ~") in the first copy and direct in the second.
    for (const QString& l : bajoOrden602) esperado << l + (l.startsWith(QLatin1String("albaran")) ? " ?" : " ~");
    esperado << "orden 602 < materia_prima:1";
    for (const QString& l : bajoOrden602) esperado << l + (l.startsWith(QLatin1String("albaran")) ? " ?" : "");
    esperado << "materia_prima 2"
             << "orden 603 < materia_prima:2"
             << "lote 503 < orden:603"
             << "lote 505 < orden:603"
             << "stock 801 < lote:505"
             << "albaran 701 < lote:505 ?"
             << "lote 506 < orden:603"
             << "stock 802 < lote:506"
             << "orden 611 < materia_prima:2";   // mother dough of another workshop: no first paste
    EXPECT_EQ(Esquema(r), esperado);

    // Totals: the lot used, units by state and warehouse (each stock row once), customers.
    ASSERT_EQ(r.Cantidades.size(), 1u);
    EXPECT_EQ(r.Cantidades[0].Concepto, "H-2026-01");
    // A single line for the supplier lot asked, with the total used across its weighings.
    EXPECT_EQ(r.Cantidades[0].Cantidad, 30.0);
    // Stock is grouped by state and then warehouse. The rows reached twice count once, and since
    // each of them is also reached directly, none is counted as probable.
    ASSERT_EQ(r.Stock.size(), 4u);
    const std::tuple<QString, QString, double> stock[] = {{"PENDIENTE", "Almacén Central", 113},
                                                          {"PENDIENTE", "Tienda Centro", 95},
                                                          {"PRODUCIDO", "Almacén Central", 76},
                                                          {"PRODUCIDO", "Tienda Centro", 94}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.Stock[i].Estado, std::get<0>(stock[i]));
        EXPECT_EQ(r.Stock[i].Almacen, std::get<1>(stock[i]));
        EXPECT_EQ(r.Stock[i].Unidades, std::get<2>(stock[i]));
        EXPECT_EQ(r.Stock[i].UnidadesProbables, 0.0);   // every row is also reached directly
    }
    EXPECT_EQ(r.Clientes, (QStringList{"Cafetería Sol", "Hotel Luna"}));
    // Five distinct orders: 601, 602, 603, 604 and 611, each counted once despite the repeated
    // subtree.
    EXPECT_EQ(r.Ordenes, 5);

    const TNodoTraza* albaran = Buscar(r.Raices, TTipoTraza::Albaran, 701);
    ASSERT_TRUE(albaran);
    EXPECT_EQ(albaran->Codigo, "A-1");
    EXPECT_EQ(albaran->Lugar, "Cafetería Sol");
    // Only the delivery note's line for the batch's article counts toward the quantity.
    EXPECT_EQ(albaran->Cantidad, 10.0);   // its line of the batch's article only
    EXPECT_EQ(albaran->Regla, ReglaAlbaran());
    EXPECT_FALSE(Buscar(r.Raices, TTipoTraza::Albaran, 703));   // delivered before the batch was made
}

TEST_F(TrazabilidadTest, ForwardNeverMixesInTheSameCodeOfAnotherDate)
{
    // M-77 reaches both batches coded C9020001. Each batch must keep only its own stock and
    // delivery notes.
    const TResultadoTraza r = TrazarMateriaPrima(Conn(), QStringLiteral("M-77"));
    const TNodoTraza* abril = Buscar(r.Raices, TTipoTraza::Lote, 509);
    ASSERT_TRUE(abril);
    ASSERT_EQ(abril->Hijos.size(), 1u);   // its own stock; the March delivery note is not for it
    EXPECT_EQ(abril->Hijos[0].Id, 805);
    const TNodoTraza* marzo = Buscar(r.Raices, TTipoTraza::Lote, 505);
    ASSERT_TRUE(marzo);
    EXPECT_FALSE(Buscar(marzo->Hijos, TTipoTraza::Stock, 805));
    ASSERT_EQ(r.Cantidades.size(), 1u);
    EXPECT_EQ(r.Cantidades[0].Cantidad, 7.0);
    EXPECT_EQ(r.Ordenes, 4);   // 602, 620 and 603, 604 under 602
}

TEST_F(TrazabilidadTest, ForwardFromADeletedReceiptStillFollowsItsWeighings)
{
    // Forward from a deleted receipt: the root is not found, but its one weighing still leads to
    // order 603 with 1.5 kg.
    const TResultadoTraza r = TrazarEntrada(Conn(), 4);
    ASSERT_EQ(r.Raices.size(), 1u);
    EXPECT_FALSE(r.Raices[0].Encontrado());
    ASSERT_EQ(r.Raices[0].Hijos.size(), 1u);
    EXPECT_EQ(r.Raices[0].Hijos[0].Id, 603);
    EXPECT_EQ(r.Raices[0].Hijos[0].Cantidad, 1.5);
    // An id with neither a receipt nor weighings gives an empty result, and so does an unknown
    // supplier lot.
    EXPECT_TRUE(TrazarEntrada(Conn(), 12345).Vacio());
    EXPECT_TRUE(TrazarMateriaPrima(Conn(), QStringLiteral("NADA")).Vacio());
}

TEST_F(TrazabilidadTest, AChainThatLoopsBackOnItselfEndsAndShowsEachOrderOnce)
{
    // Orders 630 and 631 name each other as origin, which makes a loop, and receipt 9 was weighed
    // into 631.
    Exec(QStringLiteral("INSERT INTO ge_lotes (id, codigo, codigo_antiguo, fecha) VALUES (520, 960, 'BUCLE', '2026-05-01');"
                        "INSERT INTO ob_elaboraciones (id, tipo, fecha, id_obrador, id_receta, lote_id, elaboracion_origen_id) VALUES "
                        "(630, 'segundo_empaste', '2026-05-01', 1, 5, 520, 631), (631, 'segundo_empaste', '2026-05-01', 1, 5, NULL, 630);"
                        "INSERT INTO ge_entradas_materias_primas (id, id_materia_prima, lote, fecha) VALUES (9, 1, 'B-1', '2026-04-30');"
                        "INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES (631, 9, 1, 'kg');"));
    // Backward, the walk stops when it reaches 630 a second time; forward, it stops when it
    // reaches 631 again. Each order appears once in either direction.
    EXPECT_EQ(Esquema(TrazarLote(Conn(), QStringLiteral("BUCLE"))),
              (QStringList{"lote 520", "orden 630 < lote:520", "orden 631 < orden:630", "materia_prima 9 < orden:631"}));
    EXPECT_EQ(Esquema(TrazarMateriaPrima(Conn(), QStringLiteral("B-1"))),
              (QStringList{"materia_prima 9", "orden 631 < materia_prima:9", "orden 630 < orden:631", "lote 520 < orden:630"}));
}

TEST_F(TrazabilidadTest, OneSetOfStatementsAnswersQuestionAfterQuestionAsIfEachWereTheFirst)
{
    // One object answers mixed questions twice over, including an empty one and a deleted receipt.
    // Every answer must equal a fresh call of the matching free function.
    TTrazabilidad traza(Conn());
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        EXPECT_EQ(Esquema(traza.Lote(QStringLiteral("C9030001"))), Esquema(TrazarLote(Conn(), QStringLiteral("C9030001"))));
        EXPECT_EQ(Esquema(traza.MateriaPrima(QStringLiteral("M-77"))), Esquema(TrazarMateriaPrima(Conn(), QStringLiteral("M-77"))));
        EXPECT_TRUE(traza.MateriaPrima(QStringLiteral("NADA")).Vacio());
        EXPECT_EQ(Esquema(traza.Lote(QStringLiteral("C9020001"))), Esquema(TrazarLote(Conn(), QStringLiteral("C9020001"))));
        EXPECT_EQ(Esquema(traza.Entrada(4)), Esquema(TrazarEntrada(Conn(), 4)));
        EXPECT_EQ(Esquema(traza.MateriaPrima(QStringLiteral("H-2026-01"))),
                  Esquema(TrazarMateriaPrima(Conn(), QStringLiteral("H-2026-01"))));
    }
}
