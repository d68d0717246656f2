#pragma once
// Traceability of the batch record, both ways: from a batch to the raw-material receipts
// weighed into it (up the origin chain of its orders), and from a supplier's lot to every
// order, batch, packaged stock and possible recipient made from it (the mock recall).
// Functions that need no window: the screen, the command line and the report share them.
//
// Where the data holds no explicit link, the probable one is shown, marked with its rule:
// the mother-dough order of the same date and workshop as a first paste, and the delivery
// notes of an affected article from the batch date on (delivery lines carry no batch).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TDbConnection;
class TDbQuery;

enum class TTipoTraza { MateriaPrima, Orden, Lote, Stock, Albaran };

// "materia_prima", "orden", "lote", "stock", "albaran": the first column of the command's lines.
QString NombreTipoTraza(TTipoTraza ATipo);

// One object reached. The quantity is that of the link where the link is a weighing (an
// order under a receipt, a receipt under an order), else the object's own.
struct TNodoTraza {
    TTipoTraza Tipo = TTipoTraza::Orden;
    qint64 Id = 0;                 // its id in its own table
    QDate Fecha;
    QString Codigo;                // batch code, supplier lot, delivery note series-number
    QString Descripcion;
    std::optional<double> Cantidad;
    QString Unidad;
    QString Lugar;                 // workshop of an order or batch, warehouse of stock
    QString Estado;                // order state, stock state, "NO ENCONTRADA" for a row that is gone
    QString Regla;                 // not empty: this link is probable, by this rule
    bool Probable = false;         // reached through a probable link, this one or one above
    std::vector<TNodoTraza> Hijos;

    bool Encontrado() const { return Estado != EstadoNoEncontrado(); }
    static QString EstadoNoEncontrado() { return QStringLiteral("NO ENCONTRADA"); }
};

struct TTotalCantidad {
    QString Concepto;              // the lot or the material
    QString Unidad;
    double Cantidad = 0;           // through explicit links only
    double CantidadProbable = 0;   // through a probable link
};

struct TTotalStock {
    QString Estado;
    QString Almacen;
    double Unidades = 0;           // reached through explicit links only
    double UnidadesProbables = 0;  // reached through a probable link
};

struct TResultadoTraza {
    QString Pregunta;              // the question asked, in words
    QDateTime Momento;             // when it was answered
    std::vector<TNodoTraza> Raices;
    // Backward: quantity weighed per material; forward: quantity of the lot used.
    std::vector<TTotalCantidad> Cantidades;
    std::vector<TTotalStock> Stock;   // forward only, per state and warehouse
    QStringList Clientes;             // forward only: customers of the possible recipients
    int Ordenes = 0;                  // distinct orders reached

    bool Vacio() const { return Raices.empty(); }
};

// The rules of the probable links, as the results name them.
QString ReglaMasaMadre();
QString ReglaAlbaran();

// From a batch code (printed code, else number) to its orders, up the origin chain, to the
// receipts weighed into any of them: one root per batch with that code (a code that recurs
// on another date is its own root, never mixed in); `AFecha` keeps only that date's batches.
TResultadoTraza TrazarLote(TDbConnection& AConn, const QString& ACodigo, const std::optional<QDate>& AFecha = {});

// From a supplier lot (every receipt with that lot) down to orders, their second kneadings,
// batches, packaged stock and possible recipients, with the totals.
TResultadoTraza TrazarMateriaPrima(TDbConnection& AConn, const QString& ALote);
// The same from one receipt, also when the receipt row itself was deleted.
TResultadoTraza TrazarEntrada(TDbConnection& AConn, qint64 AEntradaId);

// The same questions on one connection, each statement prepared once for all the questions
// asked (the screen keeps one).
class TTrazabilidad {
public:
    explicit TTrazabilidad(TDbConnection& AConn);
    ~TTrazabilidad();
    TTrazabilidad(const TTrazabilidad&) = delete;
    TTrazabilidad& operator=(const TTrazabilidad&) = delete;

    TResultadoTraza Lote(const QString& ACodigo, const std::optional<QDate>& AFecha = {});
    TResultadoTraza MateriaPrima(const QString& ALote);
    TResultadoTraza Entrada(qint64 AEntradaId);

private:
    // The query of a statement text, closed and without values.
    TDbQuery& Consulta(const QString& ASql);
    TResultadoTraza HaciaAdelante(bool APorEntrada, const QVariant& AValor);

    TDbConnection& FConn;
    std::map<QString, std::unique_ptr<TDbQuery>> FConsultas;
};

// The command's columns: a header line, then one line per node in tree order.
QStringList CabeceraLineasTraza();
// Cells as values (dates as dates, quantities as numbers, NULL where there is none).
std::vector<QVariantList> LineasTraza(const TResultadoTraza& AResultado);
// How a node reads in the tree ("📦 Stock 12: ..."); without icons for the printed report.
QString TextoNodoTraza(const TNodoTraza& ANodo, bool AIconos = true);
// The totals in words, one line each.
QStringList TextoTotalesTraza(const TResultadoTraza& AResultado);
