#pragma once
// The plan the planning screen edits, in memory: one production run, its base masses, the
// flavour shares of each mass, and the catalog of final products a flavour can be.

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

// One entry of the final-product catalog.
class TProductoFinalItem {
public:
    int ArticuloId = 0;   // 0 for a flavour recipe without products
    QString ArticuloDesc;
    int RecetaId = 0;
    QString RecetaDesc;
    QString PrefijoLote;
    double UnidadesBase = 189.0;
};

// One flavour share of a mass.
class TSaborRepartoItem {
public:
    int RecetaId = 0;
    QString RecetaDesc;
    QString PrefijoLote = QStringLiteral("P");
    int ArticuloId = 0;
    QString ArticuloDesc;
    double Porcentaje = 100.0;
    double UnidadesBase = 189.0;
    int UnidadesCalculadas = 189;
    int UnidadesXL = 189;
    int UnidadesL = 0;
    QString LoteCodigo;
};

// One base mass.
class TMasaBaseItem {
public:
    explicit TMasaBaseItem(int ANumero);

    int NumeroMasa;
    QString NombreMasa;
    QString LoteCodigo;
    std::vector<std::unique_ptr<TSaborRepartoItem>> Sabores;

    double TotalPorcentaje() const;
};

// The plan of one production run.
class TPlanFabricacion {
public:
    TPlanFabricacion() { Limpiar(); }

    QDate Fecha;
    int AlmacenId = 1;
    QString AlmacenNombre;
    int ObradorId = 1;
    QString ObradorNombre;
    int RecetaPrincipalId = 0;
    QString RecetaPrincipalDesc;
    QString PrefijoPrincipal;
    bool EsMasaBase = false;
    bool EsMasaMadre = false;
    int CantidadMasasPrincipal = 1;
    int MasasBaseManana = 0;
    bool Requiere1erEmpaste = false;
    int Receta1erEmpasteId = 22;
    bool RequiereMasaMadre = false;
    int RecetaMasaMadreId = 3;
    QString LoteMasaMadreCodigo;
    QString Lote1erEmpasteCodigo;
    double MasaMadreExtraKg = 0;
    double MasaMadreHoyKg = 0;
    double MasaMadreTotalKg = 0;
    std::vector<std::unique_ptr<TMasaBaseItem>> Masas;

    void Limpiar();
    // Derives the requirement flags and the mother-dough totals from the recipe's kind.
    void RecalcularTotales();
};

// Fixed values of the planning.
namespace PlanConst {
inline constexpr int RecetaMasaMadre = 3;
inline constexpr int RecetaPrimerEmpaste = 22;
inline constexpr int RecetaMasaBase = 5;
inline constexpr int MateriaPrimaMasaMadre = 3084;
inline constexpr double KgMasaMadrePorMasa = 10.0;
inline constexpr double KgPrimerEmpastePorMasa = 93.0;
inline constexpr double UnidadesPorMasaDefecto = 189.0;
}
