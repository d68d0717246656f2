/*
 * Resets a plan to its defaults and derives, from the main recipe's kind, which side recipes the
 * plan needs and how much mother dough it takes. The constructor runs Limpiar. RecalcularTotales
 * writes the requirement flags and the two mother-dough totals, which nothing else keeps current.
 * It has to run again after EsMasaBase, EsMasaMadre, CantidadMasasPrincipal or MasaMadreExtraKg
 * change.
 */
#include "uPlanModel.h"

TMasaBaseItem::TMasaBaseItem(int ANumero) : NumeroMasa(ANumero), NombreMasa(QStringLiteral("Masa %1").arg(ANumero)) {}

double TMasaBaseItem::TotalPorcentaje() const
{
    double total = 0;
    // Shares are summed as they stand, with no clamping: shares of 60 and 40 give 100, and 70 and
    // 50 give 120.
    for (const auto& s : Sabores) total += s->Porcentaje;
    return total;
}

void TPlanFabricacion::Limpiar()
{
    Fecha = QDate::currentDate();
    AlmacenId = 1;
    AlmacenNombre.clear();
    ObradorId = 1;
    ObradorNombre.clear();
    RecetaPrincipalId = 0;
    RecetaPrincipalDesc.clear();
    PrefijoPrincipal.clear();
    EsMasaBase = false;
    EsMasaMadre = false;
    CantidadMasasPrincipal = 1;
    MasasBaseManana = 0;
    Requiere1erEmpaste = false;
    // The side-recipe ids go back to the fixed recipes, so the next plan does not inherit an id.
    Receta1erEmpasteId = PlanConst::RecetaPrimerEmpaste;
    RequiereMasaMadre = false;
    RecetaMasaMadreId = PlanConst::RecetaMasaMadre;
    LoteMasaMadreCodigo.clear();
    Lote1erEmpasteCodigo.clear();
    MasaMadreExtraKg = 0;
    MasaMadreHoyKg = 0;
    MasaMadreTotalKg = 0;
    Masas.clear();
}

void TPlanFabricacion::RecalcularTotales()
{
    if (EsMasaBase) {   // a recipe flagged both ways is a base dough
        Requiere1erEmpaste = true;
        Receta1erEmpasteId = PlanConst::RecetaPrimerEmpaste;
        RequiereMasaMadre = true;
        RecetaMasaMadreId = PlanConst::RecetaMasaMadre;
    } else if (EsMasaMadre) {
        Requiere1erEmpaste = false;
        RequiereMasaMadre = true;
        // A mother-dough recipe is its own mother-dough recipe.
        RecetaMasaMadreId = RecetaPrincipalId;
    } else {
        Requiere1erEmpaste = false;
        RequiereMasaMadre = false;
        // MasaMadreExtraKg is kept, but it does not count while no mother dough is needed.
        MasaMadreHoyKg = 0;
        MasaMadreTotalKg = 0;
        return;
    }
    // For example, 3 masses at 10 kg give 30 kg today, and 5 kg extra bring the total to 35 kg.
    MasaMadreHoyKg = CantidadMasasPrincipal * PlanConst::KgMasaMadrePorMasa;
    MasaMadreTotalKg = MasaMadreHoyKg + MasaMadreExtraKg;
}
