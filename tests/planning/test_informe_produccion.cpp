// The production sheet's text, built without a window or a server: the plan and a table of
// raw materials go in, the text comes out.

#include "QStringPrinter.h"
#include "uInformeProduccion.h"
#include "uPlanModel.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

// Raw materials per recipe, as the database would list them.
class TTablaMateriasPrimas : public TFuenteMateriasPrimas {
public:
    // Keyed by recipe id; a recipe missing from the map stands for one that has no raw materials.
    std::map<int, std::vector<TMateriaPrimaReceta>> Recetas;
    QList<int> Pedidas;   // recipes asked for, in order

    // Logs the id before looking it up, so Pedidas also records repeats and unknown recipes. An
    // unknown id gives an empty vector rather than failing.
    std::vector<TMateriaPrimaReceta> MateriasPrimas(int ARecetaId) override
    {
        Pedidas << ARecetaId;
        const auto it = Recetas.find(ARecetaId);
        return it == Recetas.end() ? std::vector<TMateriaPrimaReceta>{} : it->second;
    }
};

// Builds one flavour share of a mass. Porcentaje is its share of that mass, and the same unit
// count goes into both UnidadesCalculadas and UnidadesXL.
std::unique_ptr<TSaborRepartoItem> Sabor(int receta, int articulo, const QString& desc, double porcentaje, int uds, const QString& lote)
{
    auto s = std::make_unique<TSaborRepartoItem>();
    s->RecetaId = receta;
    s->ArticuloId = articulo;
    s->ArticuloDesc = desc;
    s->Porcentaje = porcentaje;
    s->UnidadesCalculadas = s->UnidadesXL = uds;
    s->LoteCodigo = lote;
    return s;
}

// A base-dough plan: masses 4 and 5, the second shared half and half, two masses for
// tomorrow at 1.39 kg each.
std::unique_ptr<TPlanFabricacion> PlanMasaBase()
{
    auto p = std::make_unique<TPlanFabricacion>();
    p->RecetaPrincipalId = 5;
    p->RecetaPrincipalDesc = QStringLiteral("Masa Base Panettone");
    p->EsMasaBase = true;
    p->CantidadMasasPrincipal = 2;
    p->MasasBaseManana = 2;
    // The 2.78 kg is set by hand. It equals the two masses for tomorrow times the 1.39 kg per mass
    // that Datos passes to the generator.
    p->MasaMadreExtraKg = 2.78;
    p->LoteMasaMadreCodigo = QStringLiteral("41");
    p->Lote1erEmpasteCodigo = QStringLiteral("42");
    // Called once the counts and the extra kilograms are set, and before any mass is added to the
    // plan.
    p->RecalcularTotales();
    auto m4 = std::make_unique<TMasaBaseItem>(4);
    m4->LoteCodigo = QStringLiteral("43");
    // Mass 4 gives its whole batch to recipe 10, and mass 5 splits it between 10 and 11. Recipe 10
    // therefore appears in two shares, yet the golden test expects its raw materials to be
    // requested only once.
    m4->Sabores.push_back(Sabor(10, 101, QStringLiteral("A Clásico 1 kg"), 100, 189, QStringLiteral("C15A0043")));
    auto m5 = std::make_unique<TMasaBaseItem>(5);
    m5->LoteCodigo = QStringLiteral("44");
    m5->Sabores.push_back(Sabor(10, 101, QStringLiteral("A Clásico 1 kg"), 50, 94, QStringLiteral("C15A0044")));
    m5->Sabores.push_back(Sabor(11, 103, QStringLiteral("B Chocolate 1 kg"), 50, 94, QStringLiteral("H15A0044")));
    p->Masas.push_back(std::move(m4));
    p->Masas.push_back(std::move(m5));
    return p;
}

// Recipes 3 and 22 are the ones the base-dough sheet asks for first, 5 is the plan's own recipe,
// and 10 and 11 are the flavour shares. Units mix g, kg, gr and G, and the ids are not in name
// order, so the golden file exercises both unit handling and sorting.
TTablaMateriasPrimas MateriasDelObrador()
{
    TTablaMateriasPrimas t;
    t.Recetas[3] = {{2, QStringLiteral("Agua"), QStringLiteral("g"), 450}, {1, QStringLiteral("Harina de fuerza"), QStringLiteral("g"), 1000}};
    t.Recetas[22] = {{1, QStringLiteral("Harina de fuerza"), QStringLiteral("kg"), 2.5}, {3, QStringLiteral("Levadura"), QStringLiteral("gr"), 30}};
    t.Recetas[5] = {{2, QStringLiteral("Agua"), QStringLiteral("g"), 300},
                    {4, QStringLiteral("Azúcar"), QStringLiteral("g"), 800},
                    {5, QStringLiteral("Mantequilla"), QStringLiteral("kg"), 1.2}};
    t.Recetas[10] = {{7, QStringLiteral("naranja confitada"), QStringLiteral("G"), 500}, {6, QStringLiteral("Pasas"), QStringLiteral("g"), 2000}};
    t.Recetas[11] = {{8, QStringLiteral("Chocolate"), QStringLiteral("g"), 1500}};
    return t;
}

TDatosInforme Datos(const TPlanFabricacion& plan)
{
    TDatosInforme d;
    // d keeps only the plan's address, so the plan must outlive the returned data.
    d.Plan = &plan;
    d.Almacen = QStringLiteral("Almacén Norte");
    d.Obrador = QStringLiteral("Obrador B");
    d.Fecha = QDate(2026, 12, 15);
    d.UsuarioId = QStringLiteral("7");
    // Kilograms of mother dough per mass. The base-dough plan's 2.78 kg extra equals two masses at
    // this rate.
    d.MasaMadrePorMasa = 1.39;
    return d;
}

// An ordinary recipe of one mass: section 2 holds exactly the block of its raw materials.
QStringList BloqueDeReceta(const std::vector<TMateriaPrimaReceta>& materias)
{
    // An ordinary recipe, neither base nor mother dough, with a single mass. Its factor prints as
    // 1,00 and its quantities appear unscaled.
    TPlanFabricacion plan;
    plan.RecetaPrincipalId = 15;
    plan.RecetaPrincipalDesc = QStringLiteral("Galletas");
    plan.CantidadMasasPrincipal = 1;
    TTablaMateriasPrimas fuente;
    fuente.Recetas[15] = materias;
    TDatosInforme d = Datos(plan);
    QStringList lines = LineasDeTexto(GenerarTextoInforme(d, fuente));
    // Adding 2 steps past section 2's title and the line after it. Subtracting 2 below drops the
    // two lines before section 3's title, which leaves only the recipe block.
    const qsizetype from = lines.indexOf(QStringLiteral("2. CONSUMO DE MATERIAS PRIMAS AGRUPADAS POR RECETA")) + 2;
    const qsizetype to = lines.indexOf(QStringLiteral("3. CONSOLIDADO TOTAL DE MATERIAS PRIMAS DEL DÍA (A RETIRAR DEL ALMACÉN)")) - 2;
    return lines.mid(from, to - from);
}

// The lines of section 3 between its title and the closing notes.
QStringList Consolidado(const QString& texto)
{
    const QStringList lines = LineasDeTexto(texto);
    const qsizetype from = lines.indexOf(QStringLiteral("3. CONSOLIDADO TOTAL DE MATERIAS PRIMAS DEL DÍA (A RETIRAR DEL ALMACÉN)")) + 2;
    QStringList out;
    // Collects from two lines after the title up to the first empty line or the end of the text.
    for (qsizetype i = from; i < lines.size() && !lines[i].isEmpty(); ++i) out << lines[i];
    return out;
}

}  // namespace

TEST(InformeProduccion, BaseDoughSheetMatchesTheExpectedText)
{
    const auto plan = PlanMasaBase();
    TTablaMateriasPrimas fuente = MateriasDelObrador();
    const QString texto = GenerarTextoInforme(Datos(*plan), fuente);

    // The generated text is compared with the UTF-8 decoded golden file as a whole, so any change
    // in spacing, decimals or line endings fails here.
    QFile golden(QStringLiteral(PASTELERIAS_SOURCE_DIR "/tests/planning/data/informe_masa_base.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QString esperado = QString::fromUtf8(golden.readAll());
    EXPECT_EQ(texto.toStdString(), esperado.toStdString());
    // Recipe 10 is shared by both masses yet appears once, after the three recipes the sheet
    // always asks for.
    EXPECT_EQ(fuente.Pedidas, (QList<int>{3, 22, 5, 10, 11})) << "fixed recipes, then each share's recipe once";
    // The pattern matches any LF whose preceding character is not a CR.
    EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral("[^\r]\n")))) << "every line ends in CR LF";
}

TEST(InformeProduccion, QuantitiesInGramsAndOtherUnits)
{
    // A "g" quantity of 1500 is shown as 1,50 kg with the grams in brackets, while 999 g stays in
    // grams. "G" and "gr" stay unconverted even above 1000, so among these units only "g" switches
    // to kilograms. Other units print with two decimals and a comma as the decimal separator.
    const QStringList block = BloqueDeReceta({{1, QStringLiteral("Almendra"), QStringLiteral("g"), 1500},
                                              {2, QStringLiteral("Azúcar glas"), QStringLiteral("g"), 999},
                                              {3, QStringLiteral("Canela"), QStringLiteral("G"), 2500},
                                              {4, QStringLiteral("Huevo"), QStringLiteral("gr"), 1200},
                                              {5, QStringLiteral("Leche"), QStringLiteral("l"), 3.25}});
    EXPECT_EQ(block, (QStringList{
                         QStringLiteral("--- [ Galletas ] (Factor: 1,00) ---"),
                         QStringLiteral("    Almendra                                      :      1,50 kg  (    1500,0 g)"),
                         QStringLiteral("    Azúcar glas                                   :    999,00 g"),
                         QStringLiteral("    Canela                                        :   2500,00 G"),
                         QStringLiteral("    Huevo                                         :   1200,00 gr"),
                         QStringLiteral("    Leche                                         :      3,25 l"),
                     }));
}

TEST(InformeProduccion, RecipeWithoutIngredientsAndFactorZero)
{
    TPlanFabricacion plan;
    plan.EsMasaBase = true;
    plan.CantidadMasasPrincipal = 1;
    plan.RecalcularTotales();
    auto masa = std::make_unique<TMasaBaseItem>(1);
    masa->LoteCodigo = QStringLiteral("9");
    masa->Sabores.push_back(Sabor(10, 101, QStringLiteral("A Clásico 1 kg"), 100, 189, QStringLiteral("C01A0009")));
    // A 0 % share with 0 units. The sheet prints no block for it and never asks the table for
    // recipe 11.
    masa->Sabores.push_back(Sabor(11, 103, QStringLiteral("B Chocolate 1 kg"), 0, 0, QStringLiteral("H01A0009")));
    plan.Masas.push_back(std::move(masa));
    TTablaMateriasPrimas fuente;
    fuente.Recetas[11] = {{8, QStringLiteral("Chocolate"), QStringLiteral("g"), 1500}};
    const QStringList lines = LineasDeTexto(GenerarTextoInforme(Datos(plan), fuente));

    const qsizetype at = lines.indexOf(QStringLiteral("--- [ INCLUSIONES: A Clásico 1 kg (100% de Masa 1) ] (Factor: 1,00) ---"));
    ASSERT_GE(at, 0);
    // Recipe 10 has no rows in this table, so its block holds only the placeholder line followed
    // by a blank line.
    EXPECT_EQ(lines[at + 1], QStringLiteral("    (Sin materias primas directas registradas)"));
    EXPECT_EQ(lines[at + 2], QString());
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("B Chocolate 1 kg (0%"))) << "a share of 0 % prints no block";
    // Recipes 3, 22 and 5 are still requested even though this plan sets no main recipe id.
    EXPECT_EQ(fuente.Pedidas, (QList<int>{3, 22, 5, 10})) << "nor asks for its raw materials";
    // None of the requested recipes has rows, so section 3 has no lines. The text is generated a
    // second time here, which appends to Pedidas again.
    EXPECT_TRUE(Consolidado(GenerarTextoInforme(Datos(plan), fuente)).isEmpty());
}

TEST(InformeProduccion, EmptySelectorsPrintTheCentralOnes)
{
    TPlanFabricacion plan;
    plan.RecetaPrincipalDesc = QStringLiteral("Galletas");
    TTablaMateriasPrimas fuente;
    TDatosInforme d = Datos(plan);
    // With empty selectors the header falls back to central warehouse and workshop names. The
    // empty user id prints nothing after its label.
    d.Almacen.clear();
    d.Obrador.clear();
    d.UsuarioId.clear();
    const QStringList lines = LineasDeTexto(GenerarTextoInforme(d, fuente));
    // Fixed positions in the list pin the header layout, with the date printed as day/month/year.
    EXPECT_EQ(lines[4], QStringLiteral(" Fecha Planificación: 15/12/2026          Obrador: Obrador Central"));
    EXPECT_EQ(lines[5], QStringLiteral(" Almacén de Destino:  Almacén Central          Usuario ID: "));
    // With the plan's default count, the recipe line reads 1.
    EXPECT_EQ(lines[10], QStringLiteral(" • Receta: Galletas | Cantidad: 1"));
}

TEST(InformeProduccion, MotherDoughPlanPrintsItsTotalsAndTheRefreshes)
{
    TPlanFabricacion plan;
    plan.RecetaPrincipalId = 7;
    plan.RecetaPrincipalDesc = QStringLiteral("Masa Madre Integral");
    plan.EsMasaMadre = true;
    plan.CantidadMasasPrincipal = 3;
    plan.MasaMadreExtraKg = 2.5;
    plan.LoteMasaMadreCodigo = QStringLiteral("88");
    plan.RecalcularTotales();
    TTablaMateriasPrimas fuente;
    const QStringList lines = LineasDeTexto(GenerarTextoInforme(Datos(plan), fuente));
    const qsizetype at = lines.indexOf(QStringLiteral(" • Receta: Masa Madre Integral | Cantidad: 3"));
    ASSERT_GE(at, 0);
    // Three masses give 30 kg, or 10 kg each, and the 2.5 kg extra brings the total to 32.5 kg to
    // make.
    EXPECT_EQ(lines.mid(at + 1, 4), (QStringList{
                                        QStringLiteral(" • MASA MADRE (Lote: 88): 32,50 kg totales a elaborar"),
                                        QStringLiteral("     - Masa Madre para hoy (3 masas):                    30,00 kg"),
                                        QStringLiteral("     - Extra directa añadida:                              2,50 kg"),
                                        QStringLiteral("     - Total Masa Madre a elaborar:                       32,50 kg"),
                                    }));
    // Only the plan's own recipe is looked up. The expected factor, 3.25, is the 32.5 kg total
    // over 10 kg a mass.
    EXPECT_EQ(fuente.Pedidas, (QList<int>{7})) << "the plan's own recipe, factor 3.25";
    EXPECT_TRUE(lines.contains(QStringLiteral("--- [ Masa Madre Integral ] (Factor: 3,25) ---")));
    // The refresh total is printed in kilograms with three decimals and also in grams.
    EXPECT_TRUE(lines.contains(QStringLiteral("        > TOTAL MASA MADRE 2º REFR.  :   32,500 kg   ( 32500,4 g)")));
}

TEST(InformeProduccion, ConsolidatedTotalsSumOneMaterialOnceAndConvertUnits)
{
    // Each case feeds the same material, id 1, in the listed order and compares the whole output.
    struct Caso {
        const char* nombre;
        std::vector<std::pair<QString, double>> entradas;   // unit, quantity, in order met
        QStringList lineas;
    };
    // With grams first, 1500 g plus 3 kg gives 4500 g, printed as 4,500 kg with the grams. With
    // kilograms first, 3 kg plus 1500 g gives 4.5 kg, printed with two decimals and no grams, so
    // the first unit met decides how the sum prints. Likewise 1 l plus 250 ml prints as 1,25 l.
    // Units that do not convert stay on separate lines, in the order first met.
    const std::vector<Caso> casos = {
        {"same unit in two blocks", {{"g", 600}, {"g", 700}},
         {QStringLiteral("  * Harina                                           :      1,300 kg   (     1300,0 g)")}},
        {"grams first, kilograms later", {{"g", 1500}, {"kg", 3}},
         {QStringLiteral("  * Harina                                           :      4,500 kg   (     4500,0 g)")}},
        {"kilograms first", {{"kg", 3}, {"g", 1500}}, {QStringLiteral("  * Harina                                           :       4,50 kg")}},
        {"litres and millilitres", {{"l", 1}, {"ml", 250}}, {QStringLiteral("  * Harina                                           :       1,25 l")}},
        {"units that do not convert stay apart", {{"g", 200}, {"ud", 3}, {"g", 100}, {"ud", 2}},
         {QStringLiteral("  * Harina                                           :     300,00 g"),
          QStringLiteral("  * Harina                                           :       5,00 ud")}},
        {"mass and volume do not mix", {{"kg", 1}, {"l", 2}},
         {QStringLiteral("  * Harina                                           :       1,00 kg"),
          QStringLiteral("  * Harina                                           :       2,00 l")}},
    };
    for (const Caso& c : casos) {
        TConsolidadoMateriasPrimas consolidado;
        // The material's own quantity field is 0; the amount added comes from the second argument.
        for (const auto& [unidad, cantidad] : c.entradas) consolidado.Agregar({1, QStringLiteral("Harina"), unidad, 0}, cantidad);
        EXPECT_EQ(consolidado.Lineas(), c.lineas) << c.nombre;
    }
}

TEST(InformeProduccion, ConsolidatedTotalsSortedByNameWithoutCase)
{
    TConsolidadoMateriasPrimas consolidado;
    for (const auto& [id, nombre] : std::vector<std::pair<int, QString>>{
             {1, QStringLiteral("levadura")}, {2, QStringLiteral("Azúcar")}, {3, QStringLiteral("agua")}, {4, QStringLiteral("Leche")}})
        consolidado.Agregar({id, nombre, QStringLiteral("kg"), 0}, 1);
    QStringList nombres;
    // Characters 4 to 51 are the padded name column after the "  * " prefix.
    for (const QString& l : consolidado.Lineas()) nombres << l.mid(4, 48).trimmed();
    // The expected order ignores case; an ordinal sort would put "Azúcar" and "Leche" before
    // "agua".
    EXPECT_EQ(nombres, (QStringList{"agua", "Azúcar", "Leche", "levadura"}));
}

TEST(InformeProduccion, LinesAndText)
{
    const QString texto = QStringLiteral("uno\r\n\r\ntres\r\n");
    // The final CR LF ends the last line rather than starting an empty one, while the empty line
    // in the middle is kept.
    EXPECT_EQ(LineasDeTexto(texto), (QStringList{"uno", "", "tres"}));
    // The round trip rebuilds the exact text, so TextoDeLineas puts CR LF after every line,
    // including the last.
    EXPECT_EQ(TextoDeLineas(LineasDeTexto(texto)), texto);
    EXPECT_TRUE(LineasDeTexto(QString()).isEmpty());
}
