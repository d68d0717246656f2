/*
 * Drives the manual planning screen against seeded catalogs and checks what it shows and keeps:
 * the catalog lists at show, the plan built for each kind of recipe, the tree texts and KPI
 * labels, proposed and renamed batch codes, the four flavour slots and their templates, and the
 * date, workshop and mode controls. Each test seeds data, opens the screen through Open, acts as a
 * user would through UserSelect, setText, button handlers and answers queued on ui, then reads the
 * result back through Plan(), the tree and the widgets.
 */
#include "ScreenFixture.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A small bakery: two warehouses (listed by name), two workshops (listed by id), the fixed
// recipes and a few flavours. Each test adds what it needs on top.
const char* const BaseData = R"SQL(
INSERT INTO ge_almacenes (id, descripcion, activo) VALUES (1, 'Zeta Almacén', 1), (2, 'Almacén Central', 1), (3, 'Cerrado', 0);
INSERT INTO ge_obradores (id, nombre, activo) VALUES (2, 'Obrador B', 1), (1, 'Obrador Z', 1), (3, 'Viejo', 0);
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo) VALUES
  (3, 'Masa Madre', 0, 1, 'MM', 1),
  (5, 'Masa Base Panettone', 1, 0, 'MB', 1),
  (7, 'Masa Madre Integral', 0, 1, 'MI', 1),
  (10, 'Panettone Clásico', 0, 0, 'C', 1),
  (11, 'Panettone Chocolate', 0, 0, '', 1),
  (15, 'Galletas', 0, 0, 'G', 1),
  (22, '1er Empaste', 0, 0, 'E1', 1);
INSERT INTO ge_articulos (id, codigo, descripcion, activo) VALUES
  (101, 'A', 'A Clásico 1 kg', 1), (103, 'B', 'B Chocolate 1 kg', 1), (120, 'E', 'E Empaste', 1), (106, 'G', 'Galletas 250 g', 1);
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base, activo) VALUES
  (10, 101, 189, 1), (11, 103, 0, 1), (22, 120, 50, 1), (15, 106, -4, 1);
)SQL";

class PlanningScreenTest : public ScreenTest<TfrmPlanificacionMasasProduccion> {
protected:
    // Creates and shows a fresh screen on each call; FormShow loads the catalogs and plans the
    // first recipe.
    TfrmPlanificacionMasasProduccion& Open()
    {
        frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
        frm->FormShow();
        return *frm;
    }

    // Picks a recipe the way a user does: type the masses, choose the entry.
    void Plan(int recetaId, const QString& masas = QStringLiteral("1"))
    {
        frm->edtCantidadMasas->setText(masas);
        // findData looks the recipe up by id, because the list is not in id order.
        const int index = frm->cbbRecetaPlan->findData(recetaId);
        ASSERT_GE(index, 0) << "recipe " << recetaId << " not listed";
        // UserSelect picks the entry as a user would, so the plan is rebuilt with the masses just
        // typed.
        frm->cbbRecetaPlan->UserSelect(index);
    }

    // Iterates the tree depth first, parents before their children, collecting the first column of
    // every node.
    QStringList TreeTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(frm->tvProduccion); *it; ++it) texts << (*it)->text(0);
        return texts;
    }

    // Returns the first node in the same order whose text starts with the prefix, or null when
    // none does.
    QTreeWidgetItem* NodeStartingWith(const QString& prefix) const
    {
        for (QTreeWidgetItemIterator it(frm->tvProduccion); *it; ++it)
            if ((*it)->text(0).startsWith(prefix)) return *it;
        return nullptr;
    }

    // at() throws on a missing index instead of reading past the end of the plan's masses.
    const TMasaBaseItem& Masa(int i) const { return *frm->Plan().Masas.at(i); }

};

TEST_F(PlanningScreenTest, CatalogsAtShow)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    // Active warehouses sorted by name put Almacén Central, id 2, first; the inactive one is left
    // out.
    EXPECT_EQ(frm->cbbAlmacen->Text(), QStringLiteral("Almacén Central")) << "warehouses by name, first selected";
    EXPECT_EQ(frm->Plan().AlmacenId, 2);
    EXPECT_EQ(frm->Plan().AlmacenNombre, QStringLiteral("Almacén Central"));
    EXPECT_EQ(frm->cbbObrador->Text(), QStringLiteral("Obrador Z")) << "workshops by id";
    EXPECT_EQ(frm->Plan().ObradorId, 1);
    EXPECT_EQ(frm->GetAlmacenIdSeleccionado(), 2);
    // With no warehouse selected the id falls back to 1.
    frm->cbbAlmacen->SetItemIndex(-1);
    EXPECT_EQ(frm->GetAlmacenIdSeleccionado(), 1) << "nothing selected";

    QStringList recetas;
    for (int i = 0; i < frm->cbbRecetaPlan->Count(); ++i) recetas << frm->cbbRecetaPlan->itemText(i);
    // Base dough first, then the mother doughs, then the rest by name.
    EXPECT_EQ(recetas, (QStringList{"Masa Base Panettone", "Masa Madre", "Masa Madre Integral", "1er Empaste", "Galletas",
                                    "Panettone Chocolate", "Panettone Clásico"}));
    EXPECT_EQ(frm->cbbRecetaPlan->ItemIndex(), 0) << "the first recipe is planned at show";
    EXPECT_EQ(frm->Plan().RecetaPrincipalId, 5);
    EXPECT_EQ(frm->pcModo->currentWidget(), frm->tsPlanManual);
    EXPECT_FALSE(frm->btnRecalcular->isVisibleTo(frm.get()));

    QStringList sabores;
    for (int i = 0; i < frm->cbbSlotReceta3->Count(); ++i) sabores << frm->cbbSlotReceta3->itemText(i);
    EXPECT_EQ(sabores, (QStringList{"A Clásico 1 kg", "B Chocolate 1 kg", "Galletas 250 g"})) << "never recipe 22 nor base doughs";
    ASSERT_EQ(frm->ProductosFinales().size(), 3u);
    EXPECT_DOUBLE_EQ(frm->ProductosFinales()[1]->UnidadesBase, 189.0) << "0 units per mass counts 189";
    EXPECT_DOUBLE_EQ(frm->ProductosFinales()[2]->UnidadesBase, 189.0) << "negative too";
    EXPECT_EQ(frm->ProductosFinales()[1]->PrefijoLote, QString()) << "an empty prefix stays empty";
}

TEST_F(PlanningScreenTest, FlavourRecipesWithoutProductsFollowTheProducts)
{
    Exec(QString::fromUtf8(BaseData));
    Exec(QStringLiteral("INSERT INTO ob_recetas (id, descripcion, prefijo_lote) VALUES (13, 'Naranja sin producto', NULL)"));
    Open();
    // Recipe 13 has no product row, so it follows the products as an entry with article 0, the
    // recipe's own description and the P prefix in place of its NULL prefix.
    const auto& productos = frm->ProductosFinales();
    ASSERT_EQ(productos.size(), 4u);
    EXPECT_EQ(productos[3]->ArticuloId, 0);
    EXPECT_EQ(productos[3]->ArticuloDesc, QStringLiteral("Naranja sin producto"));
    EXPECT_EQ(productos[3]->RecetaId, 13);
    EXPECT_EQ(productos[3]->PrefijoLote, QStringLiteral("P"));
    EXPECT_EQ(frm->cbbSlotReceta1->itemText(3), QStringLiteral("Naranja sin producto"));
}

TEST_F(PlanningScreenTest, BaseDoughNumbersMassesAfterTodaysBatchesAndProposesCodes)
{
    Exec(QString::fromUtf8(BaseData));
    // Only today's active batches of recipe 5, codes 38, 39 and 40, count: the inactive one,
    // yesterday's and recipe 10's do not. Three of them make the new masses start at number 4, and
    // the codes continue after 40: mother dough 41, first paste 42, one per mass 43 and 44.
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo, id_receta, fecha, activo) VALUES "
                        "(38, 5, CURDATE(), 1), (39, 5, CURDATE(), 1), (40, 5, CURDATE(), 1), (30, 5, CURDATE(), 0),"
                        "(31, 5, DATE_SUB(CURDATE(), INTERVAL 1 DAY), 1), (32, 10, CURDATE(), 1)"));
    Open();
    Plan(5, QStringLiteral("2"));
    const TPlanFabricacion& p = frm->Plan();
    EXPECT_EQ(p.LoteMasaMadreCodigo, QStringLiteral("41"));
    EXPECT_EQ(p.Lote1erEmpasteCodigo, QStringLiteral("42"));
    ASSERT_EQ(p.Masas.size(), 2u);
    EXPECT_EQ(Masa(0).NumeroMasa, 4);
    EXPECT_EQ(Masa(0).NombreMasa, QStringLiteral("Masa 4"));
    EXPECT_EQ(Masa(0).LoteCodigo, QStringLiteral("43"));
    EXPECT_EQ(Masa(1).NumeroMasa, 5);
    EXPECT_EQ(Masa(1).LoteCodigo, QStringLiteral("44"));
    ASSERT_EQ(Masa(0).Sabores.size(), 1u);
    const TSaborRepartoItem& s = *Masa(0).Sabores[0];
    EXPECT_EQ(s.ArticuloId, 101) << "the first product of the catalog";
    EXPECT_DOUBLE_EQ(s.Porcentaje, 100);
    EXPECT_EQ(s.UnidadesXL, 189);
    const QString dd = QDate::currentDate().toString(QStringLiteral("dd"));
    // Flavour code: prefix C of Panettone Clásico, today's day, A, then 0 and the last three of
    // mass code 43.
    EXPECT_EQ(s.LoteCodigo, QStringLiteral("C%1A0043").arg(dd));
    EXPECT_EQ(Masa(1).Sabores[0]->LoteCodigo, QStringLiteral("C%1A0044").arg(dd));

    // Eight nodes: header, mother dough, first paste, base dough, then a mass and its flavour
    // twice.
    EXPECT_EQ(TotalNodeCount(frm->tvProduccion), 8);
    const QString fecha = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The tree shows numbers with the decimal comma of the test's default locale; mother dough is
    // 2 masses × 10 kg = 20,00 kg.
    EXPECT_EQ(TreeTexts(), (QStringList{
        QStringLiteral("📅 Plan de Producción: %1 | Obrador Z | Almacén Central").arg(fecha),
        QStringLiteral("🌾 MASA MADRE (Receta 3) (Lote: 41) - Total a Elaborar: 20,00 kg (Hoy: 20,00 kg | Extra: 0,00 kg)"),
        QStringLiteral("🥣 1ER EMPASTE (Receta 22) (Lote: 42) - 2 masas (186,0 kg)"),
        QStringLiteral("🍞 2º EMPASTE - MASA BASE (Receta 5) - 2 masas planificadas"),
        QStringLiteral("🔹 Masa 4 (Lote: 43) - 100% Repartido"),
        QStringLiteral("✨ [100%] A Clásico 1 kg | Lote: C%1A0043 | Est.: 189 uds").arg(dd),
        QStringLiteral("🔹 Masa 5 (Lote: 44) - 100% Repartido"),
        QStringLiteral("✨ [100%] A Clásico 1 kg | Lote: C%1A0044 | Est.: 189 uds").arg(dd)}));
    EXPECT_EQ(frm->lblKpiTreeMasas->text(), QStringLiteral("Masas Base: 2"));
    EXPECT_EQ(frm->lblKpiTreeMM->text(), QStringLiteral("Masa Madre: 20,0 kg"));
    // Estimated units are 2 masses × 189 = 378.
    EXPECT_EQ(frm->lblKpiTreeUds->text(), QStringLiteral("Panettones Est.: 378 uds"));
    EXPECT_EQ(frm->lblKpiMasasVal->text(), QStringLiteral("2"));
    EXPECT_EQ(frm->lblKpiUnidadesVal->text(), QStringLiteral("378"));
    EXPECT_TRUE(frm->pnlRepartoSabores->isVisibleTo(frm.get()));
    EXPECT_EQ(frm->cbbMasaSelector->Text(), QStringLiteral("Masa 4"));
    EXPECT_EQ(frm->edtSlotLote1->text(), s.LoteCodigo) << "the first mass is in the slots";

    // Nothing was written: planning again gives the same proposal.
    Plan(5, QStringLiteral("2"));
    EXPECT_EQ(frm->Plan().LoteMasaMadreCodigo, QStringLiteral("41"));
}

TEST_F(PlanningScreenTest, MotherDoughAndOrdinaryRecipes)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    // A mother-dough recipe is its own mother dough and has no masses: only the header and the
    // mother-dough node, with code 1 since no batch exists, and 3 masses × 10 kg = 30,0 kg.
    Plan(7, QStringLiteral("3"));
    EXPECT_EQ(TotalNodeCount(frm->tvProduccion), 2);
    EXPECT_EQ(frm->Plan().RecetaMasaMadreId, 7);
    EXPECT_EQ(frm->Plan().LoteMasaMadreCodigo, QStringLiteral("1"));
    EXPECT_TRUE(frm->Plan().Masas.empty());
    EXPECT_EQ(TreeTexts().at(1), QStringLiteral("🌾 MASA MADRE (Lote: 1) - 3 masas hoy (30,0 kg) | Extra: 0,00 kg | Total a Elaborar: 30,00 kg"));
    EXPECT_EQ(frm->lblKpiUnidadesVal->text(), QStringLiteral("0"));
    EXPECT_TRUE(frm->pnlMasaMadreParams->isVisibleTo(frm.get()));
    EXPECT_FALSE(frm->pnlRepartoSabores->isVisibleTo(frm.get()));
    EXPECT_EQ(frm->lblSubrecetasInfo->text(), QStringLiteral("• Receta de Masa Madre para refrescos (10 kg por cada masa base)"));

    // Galletas is neither base nor mother dough: one summary node and no mother-dough panel.
    Plan(15, QStringLiteral("0"));
    EXPECT_EQ(frm->Plan().CantidadMasasPrincipal, 1) << "0 masses typed: 1";
    EXPECT_EQ(TreeTexts().at(1), QStringLiteral("📦 Galletas - 1 masas / unidades planificadas"));
    EXPECT_EQ(TotalNodeCount(frm->tvProduccion), 2);
    EXPECT_EQ(frm->lblKpiTreeUds->text(), QStringLiteral("Panettones Est.: 1 uds"));
    EXPECT_FALSE(frm->pnlMasaMadreParams->isVisibleTo(frm.get()));

    Plan(15, QStringLiteral("tres"));
    EXPECT_EQ(frm->Plan().CantidadMasasPrincipal, 1) << "not a number: 1";
}

TEST_F(PlanningScreenTest, EmptyProductCatalogLeavesMassesWithoutShares)
{
    // With no products in the catalog, the single mass has no shares: 0% pending, and five nodes
    // (header, mother dough, first paste, base, mass), whose codes run 1, 2, 3.
    Exec(QStringLiteral("INSERT INTO ob_recetas (id, descripcion, es_masa_base) VALUES (5, 'Masa Base', 1)"));
    Open();
    ASSERT_EQ(frm->Plan().Masas.size(), 1u);
    EXPECT_TRUE(Masa(0).Sabores.empty());
    EXPECT_EQ(TreeTexts().at(4), QStringLiteral("🔹 Masa 1 (Lote: 3) - 0% Pendiente"));
    EXPECT_EQ(TotalNodeCount(frm->tvProduccion), 5);
}

TEST_F(PlanningScreenTest, NoActiveRecipesLeavesTheTreeEmpty)
{
    // The only recipe is inactive, so nothing is listed or planned and the tree stays empty.
    Exec(QStringLiteral("INSERT INTO ob_recetas (id, descripcion, activo) VALUES (5, 'Inactiva', 0)"));
    Open();
    EXPECT_EQ(frm->cbbRecetaPlan->Count(), 0);
    EXPECT_EQ(TotalNodeCount(frm->tvProduccion), 0);
}

TEST_F(PlanningScreenTest, PrefixFromTheEleventhCharacterOfTheRecipe)
{
    Exec(QString::fromUtf8(BaseData));
    // With Panettone Clásico's product inactive, B Chocolate is first, and its empty prefix gives
    // way to C, the eleventh character of its recipe name.
    Exec(QStringLiteral("UPDATE ob_recetas_productos SET activo = 0 WHERE articulo_id = 101"));
    Open();   // the first product is now "B Chocolate 1 kg" of "Panettone Chocolate", without prefix
    ASSERT_EQ(Masa(0).Sabores.size(), 1u);
    EXPECT_EQ(Masa(0).Sabores[0]->PrefijoLote, QStringLiteral("C"));
    EXPECT_TRUE(Masa(0).Sabores[0]->LoteCodigo.startsWith(QLatin1Char('C')));
}

TEST_F(PlanningScreenTest, MotherDoughPerMassFromTheRecipe)
{
    Exec(QString::fromUtf8(BaseData));
    // Each recipe's mother dough comes from an ingredient of its processes that is mother dough;
    // recipe 3's flour is not counted. Units follow KgDesdeIngrediente: 1200 kg gives 1.2, 800 gr
    // 0.8, 1500 gramos 1.5, 40 kg stays 40.
    Exec(QStringLiteral(
        "INSERT INTO ge_materias_primas (id, descripcion) VALUES (3084, 'Masa Madre'), (900, 'Harina'), (901, 'masa madre de centeno');"
        "INSERT INTO ob_recetas_procesos (id, receta_id) VALUES (1, 3), (2, 7), (3, 10), (4, 11);"
        "INSERT INTO ob_procesos_ingredientes (proceso_id, id_materia_prima, cantidad_base, unidad) VALUES"
        " (1, 900, 5000, 'g'), (1, 3084, 1200, 'kg'), (2, 3084, 40, 'kg'), (3, 901, 800, 'gr'), (4, 3084, 1500, 'gramos')"));
    Open();
    EXPECT_DOUBLE_EQ(frm->ObtenerMasaMadrePorMasa(3), 1.2) << "1200 in kg is taken as grams";
    EXPECT_DOUBLE_EQ(frm->ObtenerMasaMadrePorMasa(0), 1.2) << "0 means recipe 3";
    EXPECT_DOUBLE_EQ(frm->ObtenerMasaMadrePorMasa(7), 40);
    EXPECT_DOUBLE_EQ(frm->ObtenerMasaMadrePorMasa(10), 0.8) << "found by its description";
    EXPECT_DOUBLE_EQ(frm->ObtenerMasaMadrePorMasa(11), 1.5);
    EXPECT_DOUBLE_EQ(frm->ObtenerMasaMadrePorMasa(15), 1.39) << "no such ingredient: the default";
    // With the connection down the query fails and the 1.39 default comes back.
    dm->Disconnect();
    EXPECT_DOUBLE_EQ(frm->ObtenerMasaMadrePorMasa(3), 1.39) << "errors are swallowed";
    // Reconnected so the rest of the test and the teardown can use the database.
    dm->Connect();

    // Tomorrow's masses reserve mother dough today.
    frm->edtMasasBaseManana->setText(QStringLiteral("2"));
    // 2 masses tomorrow × 1.2 kg of recipe 3's mother dough per mass = 2.4 kg extra, shown as
    // 2,40; the total is 10 kg today + 2.4 = 12.4.
    EXPECT_DOUBLE_EQ(frm->Plan().MasaMadreExtraKg, 2.4);
    EXPECT_EQ(frm->edtMasaMadreExtraKg->text(), QStringLiteral("2,40"));
    EXPECT_DOUBLE_EQ(frm->Plan().MasaMadreTotalKg, 12.4);
    EXPECT_EQ(TreeTexts().at(1), QStringLiteral("🌾 MASA MADRE (Receta 3) (Lote: 1) - Total a Elaborar: 12,40 kg (Hoy: 10,00 kg | "
                                                "Reserva Mañana [2 masas x 1,200 kg]: 2,40 kg)"));
    // Zero masses for tomorrow clear the reserve.
    frm->edtMasasBaseManana->setText(QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(frm->Plan().MasaMadreExtraKg, 0);
}

TEST_F(PlanningScreenTest, ExtraMotherDoughTypedWithCommaOrPoint)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    for (const char* typed : {"1,5", "1.5"}) {
        frm->edtMasaMadreExtraKg->setText(QString::fromLatin1(typed));
        EXPECT_DOUBLE_EQ(frm->Plan().MasaMadreExtraKg, 1.5) << typed;
        // 10 kg today plus 1.5 extra makes 11.5, whether typed with a comma or a point.
        EXPECT_DOUBLE_EQ(frm->Plan().MasaMadreTotalKg, 11.5) << typed;
    }
    frm->edtMasaMadreExtraKg->setText(QStringLiteral("mucho"));
    // Text that is no number reads as 0.
    EXPECT_DOUBLE_EQ(frm->Plan().MasaMadreExtraKg, 0);
    frm->edtMasaMadreExtraKg->setText(QStringLiteral("4,5"));
    // Applying masses with no figure for tomorrow leaves the typed extra as it is.
    frm->btnAplicarMasasClick();
    EXPECT_DOUBLE_EQ(frm->Plan().MasaMadreExtraKg, 4.5) << "kept when no masses are planned for tomorrow";
}

TEST_F(PlanningScreenTest, NumbersFollowTheUserLocale)
{
    Exec(QString::fromUtf8(BaseData));
    const QLocale saved;
    // The locale is switched before Open, so labels use a point; it is global, hence restored at
    // the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Open();
    // The comma is still read as a decimal separator under the English locale.
    frm->edtMasaMadreExtraKg->setText(QStringLiteral("1,5"));
    EXPECT_EQ(TreeTexts().at(1), QStringLiteral("🌾 MASA MADRE (Receta 3) (Lote: 1) - Total a Elaborar: 11.50 kg (Hoy: 10.00 kg | Extra: 1.50 kg)"));
    EXPECT_EQ(frm->lblKpiTreeMM->text(), QStringLiteral("Masa Madre: 11.5 kg"));
    QLocale::setDefault(saved);
}

TEST_F(PlanningScreenTest, RenamingBatchCodesFromTheTree)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    Plan(5, QStringLiteral("2"));
    const QString dd = QDate::currentDate().toString(QStringLiteral("dd"));

    // F2 on a mass node offers its current code, 3; the answer is trimmed to 2007, and the mass's
    // flavour code is rebuilt from it: C, day, A, 0 and the last three, 007.
    frm->tvProduccion->setCurrentItem(NodeStartingWith(QStringLiteral("🔹 Masa 1")));
    ui->Expect(mrOk, QStringLiteral(" 2007 "));
    EXPECT_TRUE(frm->tvProduccionKeyDown(Qt::Key_F2)) << "F2 is consumed";
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Caption, QStringLiteral("Modificar Lote de Masa Base"));
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Modificar código de lote para la masa base:\r\n• Masa 1"));
    EXPECT_EQ(ui->Requests()[0].Value, QStringLiteral("3"));
    EXPECT_EQ(Masa(0).LoteCodigo, QStringLiteral("2007"));
    EXPECT_EQ(Masa(0).Sabores[0]->LoteCodigo, QStringLiteral("C%1A0007").arg(dd));
    EXPECT_EQ(frm->edtSlotLote1->text(), QStringLiteral("C%1A0007").arg(dd)) << "the selected mass is reloaded";
    EXPECT_TRUE(NodeStartingWith(QStringLiteral("🔹 Masa 1 (Lote: 2007)")));
    EXPECT_EQ(frm->tvProduccion->currentItem()->text(0).left(9), QStringLiteral("🔹 Masa 1")) << "selection kept";

    // A double click on a flavour edits only that flavour's code, kept as typed, and the slot
    // shows it.
    frm->tvProduccion->setCurrentItem(NodeStartingWith(QStringLiteral("✨")));
    ui->Expect(mrOk, QStringLiteral("MANUAL01"));
    frm->tvProduccionDblClick();
    EXPECT_EQ(ui->Requests().last().Caption, QStringLiteral("Modificar Código de Lote"));
    EXPECT_EQ(ui->Requests().last().Text,
              QStringLiteral("Modificar código de lote para:\r\n• Producto: A Clásico 1 kg\r\n• Reparto: 100% (Est.: 189 uds)"));
    EXPECT_EQ(Masa(0).Sabores[0]->LoteCodigo, QStringLiteral("MANUAL01"));
    EXPECT_EQ(frm->edtSlotLote1->text(), QStringLiteral("MANUAL01"));

    frm->tvProduccion->setCurrentItem(NodeStartingWith(QStringLiteral("🌾")));
    ui->Expect(mrOk, QStringLiteral("   "));   // empty answer: nothing changes
    frm->btnModificarLoteClick();
    // Cancel changes nothing either, so the code is still 1.
    ui->Expect(mrCancel);
    frm->btnModificarLoteClick();
    EXPECT_EQ(frm->Plan().LoteMasaMadreCodigo, QStringLiteral("1"));
    ui->Expect(mrOk, QStringLiteral("MM-77"));
    frm->btnModificarLoteClick();
    EXPECT_EQ(ui->Requests().last().Caption, QStringLiteral("Modificar Lote de Masa Madre"));
    EXPECT_EQ(frm->Plan().LoteMasaMadreCodigo, QStringLiteral("MM-77"));

    frm->tvProduccion->setCurrentItem(NodeStartingWith(QStringLiteral("🥣")));
    frm->tvProduccionDblClick();   // a node without an object: double click does nothing
    ui->AutoAcknowledgeMessages = true;
    // With the first-paste node selected there is no mass or flavour, so the button only shows a
    // hint, answered by AutoAcknowledgeMessages.
    frm->btnModificarLoteClick();
    EXPECT_EQ(ui->Requests().last().Text,
              QStringLiteral("Seleccione en el árbol una masa o un producto/sabor para modificar su código de lote."));
    // Keys other than F2 are not consumed.
    EXPECT_FALSE(frm->tvProduccionKeyDown(Qt::Key_A));
}

TEST_F(PlanningScreenTest, TemplatesShareTheMass)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    Plan(5, QStringLiteral("1"));
    // Slot 2 is emptied first, so the template has to choose a flavour for it.
    frm->cbbSlotReceta2->SetItemIndex(-1);

    // 50/50 of 189 is 94.5 for each slot, which goes to the even 94.
    frm->btnTpl5050Click();
    ASSERT_EQ(Masa(0).Sabores.size(), 2u);
    EXPECT_EQ(Masa(0).Sabores[0]->ArticuloId, 101);
    EXPECT_EQ(Masa(0).Sabores[1]->ArticuloId, 103) << "slot 2 takes the second product";
    EXPECT_EQ(Masa(0).Sabores[0]->UnidadesXL, 94) << "50% of 189, halves to even";
    EXPECT_EQ(frm->lblSumaPorc->text(), QStringLiteral("Total Reparto Masa: 100% (Correcto)"));
    EXPECT_TRUE(NodeStartingWith(QStringLiteral("🔹 Masa 1 (Lote: 3) - 100% Repartido")));
    EXPECT_FALSE(frm->UpdatingControls());

    // 75/25 of 189: 141.75 rounds to 142 and 47.25 to 47.
    frm->btnTpl7525Click();
    EXPECT_EQ(Masa(0).Sabores[0]->UnidadesXL, 142);
    EXPECT_EQ(Masa(0).Sabores[1]->UnidadesXL, 47);
    EXPECT_EQ(Masa(0).Sabores[1]->ArticuloId, 103) << "a slot with a flavour keeps it";

    // The 4×25 template asks for four flavours, but the catalog has three, so the mass gets three
    // shares: the label sums the four slot percentages to 100%, while the mass node counts only
    // the 75% actually shared.
    frm->btnTpl4x25Click();
    ASSERT_EQ(Masa(0).Sabores.size(), 3u) << "the catalog has three entries; slot 4 stays without flavour";
    EXPECT_EQ(frm->lblSumaPorc->text(), QStringLiteral("Total Reparto Masa: 100% (Correcto)"));
    EXPECT_TRUE(NodeStartingWith(QStringLiteral("🔹 Masa 1 (Lote: 3) - 75% Pendiente")));

    // Back to one flavour at 100%: the other slots are cleared and the tree has six nodes again
    // (header, mother dough, paste, base, mass, flavour).
    frm->btnTpl100Click();
    ASSERT_EQ(Masa(0).Sabores.size(), 1u);
    EXPECT_TRUE(frm->edtSlotLote2->text().isEmpty());
    EXPECT_EQ(TotalNodeCount(frm->tvProduccion), 6);
}

TEST_F(PlanningScreenTest, TemplateWithASingleProduct)
{
    Exec(QString::fromUtf8(BaseData));
    // With recipes 11 and 15 inactive only product 101 remains, so the 50/50 template leaves slot
    // 2 without a flavour and the mass holds a single 50% share.
    Exec(QStringLiteral("UPDATE ob_recetas SET activo = 0 WHERE id IN (11, 15)"));
    Open();
    frm->btnTpl5050Click();
    ASSERT_EQ(Masa(0).Sabores.size(), 1u);
    EXPECT_DOUBLE_EQ(Masa(0).Sabores[0]->Porcentaje, 50);
    EXPECT_EQ(frm->cbbSlotReceta2->ItemIndex(), -1);
    EXPECT_EQ(frm->lblSumaPorc->text(), QStringLiteral("Total Reparto Masa: 100% (Correcto)")) << "the label counts percentages only";
    EXPECT_TRUE(NodeStartingWith(QStringLiteral("🔹 Masa 1 (Lote: 3) - 50% Pendiente")));
}

TEST_F(PlanningScreenTest, SlotEditsRewriteTheSelectedMass)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    const QString dd = QDate::currentDate().toString(QStringLiteral("dd"));
    // Starts from a 50/50 split between products 101 and 103.
    frm->btnTpl5050Click();

    // A typed code stays through later rewrites...
    frm->edtSlotLote2->setText(QStringLiteral("MIO-1"));
    EXPECT_EQ(Masa(0).Sabores[1]->LoteCodigo, QStringLiteral("MIO-1"));
    // Slot 1 set to 75% rewrites the mass but keeps the typed MIO-1, and 75 + 50 = 125% turns the
    // label red.
    frm->cbbSlotPorc1->UserSelect(frm->cbbSlotPorc1->findText(QStringLiteral("75%")));
    EXPECT_EQ(Masa(0).Sabores[1]->LoteCodigo, QStringLiteral("MIO-1"));
    EXPECT_EQ(frm->lblSumaPorc->text(), QStringLiteral("Total Reparto Masa: 125% (Debe sumar 100%)"));
    EXPECT_EQ(frm->lblSumaPorc->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));

    // ...until another flavour is chosen in that slot.
    frm->cbbSlotReceta2->UserSelect(2);
    EXPECT_EQ(frm->edtSlotLote2->text(), QStringLiteral("G%1A0003").arg(dd));
    EXPECT_EQ(Masa(0).Sabores[1]->ArticuloId, 106);
    EXPECT_EQ(Masa(0).Sabores[1]->LoteCodigo, QStringLiteral("G%1A0003").arg(dd));

    // A slot put to 0% drops its share and its code, once.
    frm->cbbSlotPorc2->UserSelect(frm->cbbSlotPorc2->findText(QStringLiteral("0%")));
    ASSERT_EQ(Masa(0).Sabores.size(), 1u);
    EXPECT_TRUE(frm->edtSlotLote2->text().isEmpty());
    EXPECT_EQ(TotalNodeCount(frm->tvProduccion), 6);
}

TEST_F(PlanningScreenTest, LoadingSharesIntoTheSlots)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    TMasaBaseItem& masa = *frm->Plan().Masas.at(0);
    masa.Sabores.clear();
    // Five shares, more than the four slots hold, two of them, 33% and 10%, with no matching
    // percentage entry.
    const double shares[] = {33, 25, 25, 10, 7};
    for (double p : shares) {
        auto s = std::make_unique<TSaborRepartoItem>();
        s->Porcentaje = p;
        s->ArticuloId = 103;
        s->ArticuloDesc = QStringLiteral("B Chocolate 1 kg");
        s->LoteCodigo = QStringLiteral("L%1").arg(p);
        masa.Sabores.push_back(std::move(s));
    }
    // The first four shares fill slots 1 to 4; a percentage with no entry leaves that list
    // unselected while its code is still shown.
    frm->CargarMasaEnSlots(&masa);
    EXPECT_EQ(frm->cbbSlotPorc1->ItemIndex(), -1) << "33% is not an entry";
    EXPECT_EQ(frm->cbbSlotPorc2->Text(), QStringLiteral("25%"));
    EXPECT_EQ(frm->cbbSlotReceta2->Text(), QStringLiteral("B Chocolate 1 kg"));
    EXPECT_EQ(frm->edtSlotLote4->text(), QStringLiteral("L10")) << "five shares: the first four shown";
    EXPECT_EQ(frm->cbbSlotPorc4->ItemIndex(), -1) << "10% is not an entry";
    EXPECT_FALSE(frm->UpdatingControls());

    // Saving rebuilds the mass from the slots: only slots 2 and 3, at 25% each, have a percentage,
    // so two shares remain, the first coded L25, and slot 1, whose percentage had no entry, shows
    // no code.
    frm->btnGuardarMasaRepartoClick();
    ASSERT_EQ(masa.Sabores.size(), 2u) << "33% and 10% dropped, the fifth share gone";
    EXPECT_DOUBLE_EQ(masa.Sabores[0]->Porcentaje, 25);
    EXPECT_EQ(masa.Sabores[0]->LoteCodigo, QStringLiteral("L25"));
    EXPECT_TRUE(frm->edtSlotLote1->text().isEmpty());
}

TEST_F(PlanningScreenTest, NewDateRebuildsTheMasses)
{
    Exec(QString::fromUtf8(BaseData));
    // An existing batch, code 7, of recipe 5 on 2026-02-03 makes that date's mass number 2 and its
    // codes 8 (mother dough), 9 (first paste) and 10 (mass), so the flavour code is C03A0010.
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo, id_receta, fecha, activo) VALUES (7, 5, '2026-02-03', 1)"));
    Open();
    frm->dtpFechaLote->setDate(QDate(2026, 2, 3));   // as a user picks it
    EXPECT_EQ(frm->Plan().Fecha, QDate(2026, 2, 3));
    EXPECT_EQ(Masa(0).NumeroMasa, 2);
    EXPECT_EQ(Masa(0).Sabores[0]->LoteCodigo, QStringLiteral("C03A0010"));
    EXPECT_TRUE(TreeTexts().at(0).contains(QStringLiteral("03/02/2026")));

    // Workshops are listed by id, so entry 1 is Obrador B, id 2; the header follows the choice.
    frm->cbbObrador->UserSelect(1);
    EXPECT_EQ(frm->Plan().ObradorId, 2);
    EXPECT_EQ(frm->Plan().ObradorNombre, QStringLiteral("Obrador B"));
    EXPECT_TRUE(TreeTexts().at(0).contains(QStringLiteral("| Obrador B |")));
}

TEST_F(PlanningScreenTest, ModeSwitchShowsTheControlsOfEachMode)
{
    Exec(QString::fromUtf8(BaseData));
    Open();
    // The order tab shows the recalculation, generate-all and orders buttons and hides the manual
    // save; back on the manual tab the deficit filter is hidden and the report button shown.
    frm->pcModo->setCurrentWidget(frm->tsCalculoPedidos);   // as a user clicks the tab
    EXPECT_TRUE(frm->btnRecalcular->isVisibleTo(frm.get()));
    EXPECT_TRUE(frm->btnGenerarTodosLotes->isVisibleTo(frm.get()));
    EXPECT_FALSE(frm->btnGuardarPlan->isVisibleTo(frm.get()));
    EXPECT_TRUE(frm->btnVerOrdenesFabricacion->isVisibleTo(frm.get()));
    frm->pcModo->setCurrentWidget(frm->tsPlanManual);
    EXPECT_FALSE(frm->chkSoloConDeficit->isVisibleTo(frm.get()));
    EXPECT_TRUE(frm->btnVerInforme->isVisibleTo(frm.get()));
}

}  // namespace
