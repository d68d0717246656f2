/*
 * Builds the production sheet as CR LF text in three sections. Section 1 summarises the doughs,
 * masses and flavour shares. Section 2 reads each recipe's raw materials from AFuente, scales them
 * by the share's factor, prints them and feeds them to TConsolidadoMateriasPrimas. That class adds
 * them up per material and unit family for section 3, sorted by name. LineasDeTexto and
 * TextoDeLineas convert between such text and a list of lines.
 */
#include "uInformeProduccion.h"
#include "uFormat.h"

#include <QStringBuilder>
#include <algorithm>
#include <map>

namespace {

// Each rule line is 88 characters wide.
const QString LineaE = QString(88, QLatin1Char('='));
const QString LineaD = QString(88, QLatin1Char('-'));

// Appends lines that end in CR LF.
class TTexto {
public:
    // Every line ends in CR LF, including an empty one.
    void Linea(const QString& s = {}) { FTexto += s % QStringLiteral("\r\n"); }
    void Linea(const QString& format, const QVariantList& args) { Linea(FormatC(format, args)); }
    const QString& Texto() const { return FTexto; }

private:
    QString FTexto;
};

// Units that convert into each other: grams and kilograms, millilitres and litres.
struct TUnidad {
    QString Grupo;
    // A factor of 1000 turns kilograms into grams and litres into millilitres.
    double Factor;   // to grams or millilitres
};

TUnidad UnidadDe(const QString& unidad)
{
    const QString u = unidad.trimmed().toLower();
    if (u == QLatin1String("g") || u == QLatin1String("gr") || u == QLatin1String("gramos")) return {QStringLiteral("masa"), 1.0};
    if (u == QLatin1String("kg")) return {QStringLiteral("masa"), 1000.0};
    if (u == QLatin1String("ml")) return {QStringLiteral("volumen"), 1.0};
    if (u == QLatin1String("l")) return {QStringLiteral("volumen"), 1000.0};
    // An unknown unit keeps its exact spelling, with a '=' prefix so it can never equal "masa" or
    // "volumen". As a result, "Ud" and "ud" do not add up together.
    return {QLatin1Char('=') + unidad, 1.0};   // only the very same unit adds up
}

// Compares names the way the sheet sorts them: ASCII letters without regard to case.
int CompararNombres(const QString& a, const QString& b)
{
    // Only A–Z are folded to lower case; accented letters compare by their code unit.
    const auto fold = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? c.unicode() + 32 : c.unicode(); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int d = fold(a.at(i)) - fold(b.at(i)); d != 0) return d;
    // When one name is a prefix of the other, the shorter sorts first: "Sal" comes before "Salt".
    return static_cast<int>(a.size() - b.size());
}

// The refresh breakdown of the mother dough: fixed shares of one 10 kg mass.
void DesgloseRefrescos(TTexto& t, double total)
{
    // The shares are fixed per 10 kg mass. For example, 25 kg gives m = 2.5, so the rest line
    // prints 1.39226 × 2.5 = 3.481 kg (3480.7 g).
    const double m = total / 10.0;
    t.Linea(QStringLiteral("    >>> DESGLOSE DE REFRESCOS DE MASA MADRE (Cálculo Oficial Excel 2025) <<<"));
    t.Linea(QStringLiteral("    [Total Masa Madre: %.2f kg  |  Equivalente a %.2f masas base (10.0 kg/masa)]"), {total, m});
    const auto kgYg = [&](const char* format, double kg, double g) { t.Linea(QString::fromUtf8(format), {m * kg, m * g}); };
    t.Linea(QStringLiteral("    * 1º REFRESCO:"));
    kgYg("        - MM Reposo (34.11%%)        : %8.3f kg   (%8.1f g)", 1.39226, 1392.26);
    kgYg("        - Harina Masa Madre (45.44%%) : %8.3f kg   (%8.1f g)", 1.85472, 1854.72);
    kgYg("        - Agua (20.45%%)              : %8.3f kg   (%8.1f g)", 0.8347, 834.7);
    kgYg("        > Subtotal 1º Refresco       : %8.3f kg   (%8.1f g)", 4.08168, 4081.68);
    t.Linea(QStringLiteral("    * 2º REFRESCO:"));
    kgYg("        - MM 1º Refresco (100.00%%)   : %8.3f kg   (%8.1f g)", 4.08168, 4081.68);
    kgYg("        - Harina Masa Madre (100.00%%): %8.3f kg   (%8.1f g)", 4.08168, 4081.68);
    kgYg("        - Agua (45.00%%)              : %8.3f kg   (%8.1f g)", 1.83676, 1836.76);
    kgYg("        > TOTAL MASA MADRE 2º REFR.  : %8.3f kg   (%8.1f g)", 10.00012, 10000.12);
    t.Linea(QStringLiteral("    * TOTALES MATERIAS PRIMAS MASA MADRE:"));
    t.Linea(QStringLiteral("        - Harina Masa Madre (Total)  : %8.3f kg"), {m * 5.9364});
    t.Linea(QStringLiteral("        - Agua (Total)               : %8.3f kg"), {m * 2.67146});
    t.Linea(QStringLiteral("        - MM Reposo Inicial          : %8.3f kg"), {m * 1.39226});
    t.Linea();
}

}  // namespace

// ---- section 3 ------------------------------------------------------------------------------

void TConsolidadoMateriasPrimas::Agregar(const TMateriaPrimaReceta& AMateria, double ACantidad)
{
    // The key is the material's Id plus its unit family, so 2 kg and 500 g of one material merge.
    // The same material in g and in ml stays as two totals.
    const TUnidad unidad = UnidadDe(AMateria.Unidad);
    auto it = std::find_if(FTotales.begin(), FTotales.end(),
                           [&](const TTotal& t) { return t.Id == AMateria.Id && t.Grupo == unidad.Grupo; });
    if (it == FTotales.end()) {
        // The description and unit seen first are the ones printed for the total.
        FTotales.push_back({AMateria.Id, AMateria.Descripcion, AMateria.Unidad, unidad.Grupo, 0.0});
        it = std::prev(FTotales.end());
    }
    // Quantities are kept in grams or millilitres; 2 kg adds 2000.
    it->Base += ACantidad * unidad.Factor;
}

QStringList TConsolidadoMateriasPrimas::Lineas() const
{
    std::vector<const TTotal*> orden;
    orden.reserve(FTotales.size());
    for (const TTotal& t : FTotales) orden.push_back(&t);
    // The sort is stable, so materials with equal names keep the order in which they were first
    // added.
    std::stable_sort(orden.begin(), orden.end(), [](const TTotal* a, const TTotal* b) { return CompararNombres(a->Nombre, b->Nombre) < 0; });

    QStringList lineas;
    for (const TTotal* t : orden) {
        // The total is turned back into the first-seen unit. A base of 2500 first seen as "kg"
        // prints 2.50 kg; first seen as "g", it prints 2.500 kg (2500.0 g).
        const double total = t->Base / UnidadDe(t->Unidad).Factor;
        if (t->Unidad == QLatin1String("g") && total >= 1000)
            lineas << FormatC(QStringLiteral("  * %-48s : %10.3f kg   (%11.1f g)"), {t->Nombre, total / 1000.0, total});
        else
            lineas << FormatC(QStringLiteral("  * %-48s : %10.2f %s"), {t->Nombre, total, t->Unidad});
    }
    return lineas;
}

// ---- the sheet ------------------------------------------------------------------------------

QString GenerarTextoInforme(const TDatosInforme& ADatos, TFuenteMateriasPrimas& AFuente)
{
    // ADatos.Plan is dereferenced and must not be null.
    const TPlanFabricacion& p = *ADatos.Plan;
    TTexto t;
    TConsolidadoMateriasPrimas consolidado;

    // Header and section 1
    const QString almacen = ADatos.Almacen.isEmpty() ? QStringLiteral("Almacén Central") : ADatos.Almacen;
    const QString obrador = ADatos.Obrador.isEmpty() ? QStringLiteral("Obrador Central") : ADatos.Obrador;
    t.Linea(LineaE);
    t.Linea(QStringLiteral("                 HOJA DE PRODUCCIÓN Y PLANIFICACIÓN DE FABRICACIÓN                     "));
    t.Linea(QStringLiteral("                           TORVALINDRES PASTELERÍAS                                     "));
    t.Linea(LineaE);
    t.Linea(QStringLiteral(" Fecha Planificación: %s          Obrador: %s"), {ADatos.Fecha.toString(QStringLiteral("dd/MM/yyyy")), obrador});
    t.Linea(QStringLiteral(" Almacén de Destino:  %s          Usuario ID: %s"), {almacen, ADatos.UsuarioId});
    t.Linea(LineaD);
    t.Linea();
    t.Linea(QStringLiteral("1. RESUMEN DE ELABORACIONES Y REPARTO DE MASAS"));
    t.Linea(LineaE);

    const auto reservaOExtra = [&] {
        // At least one mass for tomorrow prints the reserve line; otherwise the extra kilograms
        // are shown as added directly.
        if (p.MasasBaseManana >= 1)
            t.Linea(QStringLiteral("     - Reserva para mañana (%d masas x %.3f kg semilla): %8.2f kg"),
                    {p.MasasBaseManana, ADatos.MasaMadrePorMasa, p.MasaMadreExtraKg});
        else
            t.Linea(QStringLiteral("     - Extra directa añadida:                          %8.2f kg"), {p.MasaMadreExtraKg});
    };

    if (p.EsMasaBase) {
        t.Linea(QStringLiteral(" • MASA MADRE (Receta 3) (Lote: %s): %.2f kg totales a elaborar"), {p.LoteMasaMadreCodigo, p.MasaMadreTotalKg});
        t.Linea(QStringLiteral("     - Consumo para hoy (%d masas base):               %8.2f kg"), {p.CantidadMasasPrincipal, p.MasaMadreHoyKg});
        reservaOExtra();
        t.Linea(QStringLiteral(" • 1ER EMPASTE (Receta 22) (Lote: %s): %d masas (%.1f kg)"),
                {p.Lote1erEmpasteCodigo, p.CantidadMasasPrincipal, p.CantidadMasasPrincipal * PlanConst::KgPrimerEmpastePorMasa});
        t.Linea(QStringLiteral(" • 2º EMPASTE - MASA BASE (Receta 5): %d masas base"), {static_cast<qlonglong>(p.Masas.size())});
        t.Linea();
        qlonglong piezas = 0;
        for (const auto& masa : p.Masas) {
            t.Linea(QStringLiteral("   [+] %s (Lote Base: %s):"), {masa->NombreMasa, masa->LoteCodigo});
            for (const auto& s : masa->Sabores) {
                t.Linea(QStringLiteral("       - %-32s  %3.0f%%   Lote: %-12s   Est: %4d uds"),
                        {s->ArticuloDesc, s->Porcentaje, s->LoteCodigo, s->UnidadesXL});
                // The piece estimate adds up the units of every flavour of every mass.
                piezas += s->UnidadesXL;
            }
        }
        t.Linea();
        t.Linea(QStringLiteral(" Total estimado de piezas terminadas: %d unidades (En estado PENDIENTE en Stock Envasado)"), {piezas});
    } else {
        t.Linea(QStringLiteral(" • Receta: %s | Cantidad: %d"), {p.RecetaPrincipalDesc, p.CantidadMasasPrincipal});
        if (p.EsMasaMadre) {
            t.Linea(QStringLiteral(" • MASA MADRE (Lote: %s): %.2f kg totales a elaborar"), {p.LoteMasaMadreCodigo, p.MasaMadreTotalKg});
            t.Linea(QStringLiteral("     - Masa Madre para hoy (%d masas):                 %8.2f kg"), {p.CantidadMasasPrincipal, p.MasaMadreHoyKg});
            reservaOExtra();
            t.Linea(QStringLiteral("     - Total Masa Madre a elaborar:                    %8.2f kg"), {p.MasaMadreTotalKg});
        }
    }
    t.Linea();

    // Section 2
    t.Linea(QStringLiteral("2. CONSUMO DE MATERIAS PRIMAS AGRUPADAS POR RECETA"));
    t.Linea(LineaE);
    // Many shares use the same recipe: each recipe's raw materials are asked for once.
    std::map<int, std::vector<TMateriaPrimaReceta>> leidas;
    const auto AgregarMateriasPrimasReceta = [&](int ARecetaId, const QString& ATitulo, double AFactor) {
        // A zero or negative factor prints nothing and adds nothing to the consolidated total. For
        // example, a plan with 0 masses omits the first paste.
        if (AFactor <= 0) return;
        t.Linea(QStringLiteral("--- [ %s ] (Factor: %.2f) ---"), {ATitulo, AFactor});
        auto leida = leidas.find(ARecetaId);
        if (leida == leidas.end()) leida = leidas.emplace(ARecetaId, AFuente.MateriasPrimas(ARecetaId)).first;
        const std::vector<TMateriaPrimaReceta>& materias = leida->second;
        // The recipe's title is still printed even when it has no raw materials.
        if (materias.empty()) t.Linea(QStringLiteral("    (Sin materias primas directas registradas)"));
        for (const TMateriaPrimaReceta& mp : materias) {
            // For example, a factor of 2.5 on 400 g gives 1000 g, which is printed as 1.00 kg
            // (1000.0 g). Only the exact unit "g" is switched to kilograms.
            const double cantidad = AFactor * mp.CantidadBase;
            if (mp.Unidad == QLatin1String("g") && cantidad >= 1000)
                t.Linea(QStringLiteral("    %-45s : %9.2f kg  (%10.1f g)"), {mp.Descripcion, cantidad / 1000.0, cantidad});
            else
                t.Linea(QStringLiteral("    %-45s : %9.2f %s"), {mp.Descripcion, cantidad, mp.Unidad});
            // The scaled quantity goes into the total in the material's own unit; Agregar converts
            // it.
            consolidado.Agregar(mp, cantidad);
        }
        t.Linea();
    };

    if (p.EsMasaBase) {
        // The mother dough's factor is its total in 10 kg masses: 25 kg gives 2.5.
        AgregarMateriasPrimasReceta(PlanConst::RecetaMasaMadre, QStringLiteral("MASA MADRE (Receta 3)"), p.MasaMadreTotalKg / 10.0);
        // The refresh breakdown is printed after the mother dough's materials and uses the same
        // total.
        DesgloseRefrescos(t, p.MasaMadreTotalKg);
        AgregarMateriasPrimasReceta(PlanConst::RecetaPrimerEmpaste, QStringLiteral("1ER EMPASTE (Receta 22)"), p.CantidadMasasPrincipal);
        AgregarMateriasPrimasReceta(PlanConst::RecetaMasaBase, QStringLiteral("2º EMPASTE - MASA BASE (Receta 5)"), p.CantidadMasasPrincipal);
        for (const auto& masa : p.Masas)
            for (const auto& s : masa->Sabores)
                AgregarMateriasPrimasReceta(
                    s->RecetaId, FormatC(QStringLiteral("INCLUSIONES: %s (%.0f%% de %s)"), {s->ArticuloDesc, s->Porcentaje, masa->NombreMasa}),
                    s->Porcentaje / 100.0);
    } else if (p.EsMasaMadre) {
        AgregarMateriasPrimasReceta(p.RecetaPrincipalId, p.RecetaPrincipalDesc, p.MasaMadreTotalKg / 10.0);
        DesgloseRefrescos(t, p.MasaMadreTotalKg);
    } else {
        // In a plain recipe plan the factor is the number of masses.
        AgregarMateriasPrimasReceta(p.RecetaPrincipalId, p.RecetaPrincipalDesc, p.CantidadMasasPrincipal);
    }

    // Section 3
    t.Linea(LineaE);
    t.Linea(QStringLiteral("3. CONSOLIDADO TOTAL DE MATERIAS PRIMAS DEL DÍA (A RETIRAR DEL ALMACÉN)"));
    t.Linea(LineaE);
    // Section 3 comes only after every recipe of section 2 has been added.
    for (const QString& linea : consolidado.Lineas()) t.Linea(linea);
    t.Linea();
    t.Linea(LineaE);
    t.Linea(QStringLiteral("  * Trazabilidad: Lotes correlativos creados para cada masa y sabor."));
    t.Linea(QStringLiteral("  * Stock: Registros creados en ge_stock_envasado con estado PENDIENTE."));
    t.Linea(LineaE);
    return t.Texto();
}

// ---- lines ----------------------------------------------------------------------------------

QStringList LineasDeTexto(const QString& ATexto)
{
    QString texto = ATexto;
    // Text produced by TTexto ends each line in CR LF; it is reduced to LF before splitting.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only the final line ending is dropped, so a blank last line survives as an empty element.
    if (texto.endsWith(QLatin1Char('\n'))) texto.chop(1);
    // Empty text gives no lines, not a single empty line.
    if (texto.isEmpty()) return {};
    return texto.split(QLatin1Char('\n'));
}

QString TextoDeLineas(const QStringList& ALineas)
{
    QString texto;
    // This is the inverse of LineasDeTexto: {"a", ""} becomes "a\r\n\r\n" and splits back to {"a",
    // ""}. A list holding only one empty line comes back as no lines.
    for (const QString& linea : ALineas) texto += linea % QStringLiteral("\r\n");
    return texto;
}
