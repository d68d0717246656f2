// Saving the plan of the manual mode against a real database: the rows written, column by
// column, and what the user is asked and told.

#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "frm_PrintOptions.h"
#include "ReportSupport.h"
#include "TempDir.h"
#include "uDbQuery.h"
#include "uUserInteraction.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Seed rows for every test. It holds two warehouses and two workshops whose names sort the
// opposite way to their ids, and recipes flagged as base dough (5), mother dough (3, 7) or
// neither. Each recipe has a lot prefix, and some have product units that become flavour
// quantities, for example 189 units of article 101 for recipe 10.
const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion, activo) VALUES (1, 'Zeta Almacén', 1), (2, 'Almacén Central', 1);
INSERT INTO ge_obradores (id, nombre, activo) VALUES (1, 'Obrador Z', 1), (2, 'Obrador B', 1);
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo) VALUES
  (3, 'Masa Madre', 0, 1, 'MM', 1),
  (5, 'Masa Base Panettone', 1, 0, 'MB', 1),
  (7, 'Masa Madre Integral', 0, 1, 'MI', 1),
  (10, 'Panettone Clásico', 0, 0, 'C', 1),
  (11, 'Panettone Chocolate', 0, 0, 'H', 1),
  (13, 'Naranja sin producto', 0, 0, 'N', 1),
  (15, 'Galletas', 0, 0, 'G', 1),
  (22, '1er Empaste', 0, 0, 'E1', 1);
INSERT INTO ge_articulos (id, codigo, descripcion, activo) VALUES
  (101, 'A', 'A Clásico 1 kg', 1), (103, 'B', 'B Chocolate 1 kg', 1), (106, 'G', 'Galletas 250 g', 1);
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base, activo) VALUES
  (10, 101, 189, 1), (11, 103, 150, 1), (15, 106, 40, 1);
)SQL";

// Batch date of every plan. Its day, 15, shows up inside each flavour code such as C15A0003.
// FechaSql is the same date as the ISO text that Filas prints for DATE columns.
const QDate Fecha(2030, 1, 15);
const QString FechaSql = QStringLiteral("2030-01-15");
// First question of every save, with the batch date shown as day/month/year.
const QString Confirmacion = QStringLiteral(
    "¿Confirma la generación de órdenes de fabricación, lotes correlativos y stock envasado con estado PENDIENTE para la fecha "
    "15/01/2030?");
// Information message after a committed save, its lines separated by CRLF.
const QString Exito = QStringLiteral(
    "✅ Planificación guardada correctamente:\r\n• Órdenes de fabricación creadas en ob_elaboraciones\r\n• Lotes correlativos "
    "creados en ge_lotes\r\n• Registros de stock envasado generados con estado PENDIENTE.");
// Caption of the modal report window that the form opens once the save succeeds.
const QString VentanaInforme = QStringLiteral("Informe de Producción y Necesidades de Materias Primas");

// Runs the real planning form against the database. ui records each request made to the user, in
// order, and answers it with the next result queued by Expect.
class GuardarPlanTest : public ScreenTest<TfrmPlanificacionMasasProduccion> {
protected:
    // The screen shown, the batch date set by the user, `recetaId` planned in `masas` masses.
    void Planificar(int recetaId, const QString& masas)
    {
        // The seed runs inside Planificar, so a test that plans more than once must empty the
        // tables first or the fixed ids collide. MotherDoughOrderCountsMassesOfTenKilos does this
        // in its loop.
        Exec(QString::fromUtf8(Datos));
        // Each call replaces the form. A test can therefore plan again after the tables are
        // reseeded without keeping the previous plan.
        frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
        frm->FormShow();
        frm->dtpFechaLote->setDate(Fecha);
        frm->edtCantidadMasas->setText(masas);
        // findData finds the combo entry by recipe id. UserSelect acts as a user pick, so the form
        // builds the masses and their codes from the count typed just above.
        frm->cbbRecetaPlan->UserSelect(frm->cbbRecetaPlan->findData(recetaId));
    }

    // Saves, answering Yes, acknowledging the message and closing the report.
    void Guardar()
    {
        // Queued in the order the save asks: Yes to the confirmation, Ok to the success message,
        // Ok for the report window. A save that asks more, such as taking fresh codes, queues its
        // own answers.
        ui->Expect(mrYes);
        ui->Expect(mrOk);
        ui->Expect(mrOk);
        frm->btnGuardarPlanClick();
    }

    // Every row of a query, one text per row, values joined by "|", NULL for null.
    QStringList Filas(const QString& sql)
    {
        // Reads through the data module's connection, so it sees what the save committed.
        TDbQuery q(dm->dbConn.get());
        q.Open(sql);
        QStringList filas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const QVariant v = q.Fields(i).Value();
                // Makes each value comparable as plain text: NULL for null, ISO dates, and doubles
                // through QString::number. That prints 2.0 as "2" and 2.278 as "2.278", which is
                // why expected rows write multiplicador without trailing zeros.
                valores << (v.isNull() ? QStringLiteral("NULL")
                            : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                            : v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                              : v.toString());
            }
            filas << valores.join(QLatin1Char('|'));
        }
        return filas;
    }

    // tabla is pasted into the SQL, so only table-name literals are passed.
    int Contar(const char* tabla) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla)).toInt(); }

    void NadaEscrito()
    {
        // The four tables a save writes. A zero count in each proves that nothing was saved, or
        // that everything was rolled back.
        for (const char* tabla : {"ge_lotes", "ob_elaboraciones", "ob_elaboraciones_reparto", "ge_stock_envasado"})
            EXPECT_EQ(Contar(tabla), 0) << tabla;
    }

    // Ordered by id, which is the order the save wrote them: mother dough, first paste, then each
    // mass followed by its flavour batches.
    QStringList Lotes() { return Filas(QStringLiteral(
        "SELECT codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones, activo, id_user_creator, "
        "id_user_update FROM ge_lotes ORDER BY id")); }

    // Flavour k of mass masa in the form's own plan, returned by reference so a test can change it
    // before saving.
    TSaborRepartoItem& Sabor(int masa, int k) { return *frm->Plan().Masas.at(masa)->Sabores.at(k); }

    // What a test can compare of the plan in memory before and after a save.
    QStringList Foto()
    {
        const TPlanFabricacion& p = frm->Plan();
        // Captures everything a save could renumber or recompute, so that comparing two snapshots
        // shows whether the plan in memory was touched.
        QStringList foto{p.LoteMasaMadreCodigo, p.Lote1erEmpasteCodigo, QString::number(p.MasaMadreTotalKg)};
        for (const auto& m : p.Masas) {
            foto << m->NombreMasa + QLatin1Char('/') + m->LoteCodigo;
            for (const auto& s : m->Sabores)
                foto << QStringLiteral("%1/%2/%3/%4").arg(s->ArticuloId).arg(s->Porcentaje).arg(s->LoteCodigo).arg(s->UnidadesXL);
        }
        return foto;
    }
};

}  // namespace

TEST_F(GuardarPlanTest, BaseDoughWritesBatchesOrdersSharesAndStock)
{
    // Two masses of base dough 5, and workshop 2 chosen. The 20 kg of mother dough yields an order
    // with multiplier 2 and 2 masses.
    Planificar(5, QStringLiteral("2"));
    frm->cbbObrador->UserSelect(frm->cbbObrador->findData(2));
    // With an empty user id, the rows below still carry 1 as creator and updater. A non-numeric id
    // gets the same result in MotherDoughRecipeWritesItsOwnBatchAndOrder.
    dm->CurrentUserId.clear();
    Guardar();

    // Exactly three requests: no question about existing codes comes up on an empty ge_lotes.
    ASSERT_EQ(ui->Requests().size(), 3);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Confirmation);
    EXPECT_EQ(ui->Requests()[0].Text, Confirmacion);
    EXPECT_EQ(ui->Requests()[1].MessageKind, TMessageKind::Information);
    EXPECT_EQ(ui->Requests()[1].Text, Exito);
    EXPECT_EQ(ui->Requests()[2].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[2].Caption, VentanaInforme) << "the sheet follows the save";

    // Mother dough 1, first paste 2, masses 3 and 4, each mass's flavour numbered like it.
    EXPECT_EQ(Lotes(), (QStringList{
        "1|1|3|NULL|2|" + FechaSql + "|Masa Madre - Total a Elaborar: 20,00 kg (Hoy: 20,00 kg, Extra: 0,00 kg)|1|1|1",
        "2|2|22|NULL|2|" + FechaSql + "|1er Empaste para 2 masas base|1|1|1",
        "3|3|5|NULL|2|" + FechaSql + "|Masa 1 (2º Empaste)|1|1|1",
        "3|C15A0003|10|101|2|" + FechaSql + "|A Clásico 1 kg (100% de Masa 1)|1|1|1",
        "4|4|5|NULL|2|" + FechaSql + "|Masa 2 (2º Empaste)|1|1|1",
        "4|C15A0004|10|101|2|" + FechaSql + "|A Clásico 1 kg (100% de Masa 2)|1|1|1",
    }));
    // Ids in write order. lotes[2] and lotes[4] are the masses, and lotes[3] and lotes[5] their
    // flavour batches.
    const QStringList lotes = Filas(QStringLiteral("SELECT id FROM ge_lotes ORDER BY id"));
    const QStringList ordenes = Filas(QStringLiteral("SELECT id FROM ob_elaboraciones ORDER BY id"));
    ASSERT_EQ(ordenes.size(), 4);
    // Mother dough and first paste are both primer_empaste orders for the whole plan. Each mass
    // order is a segundo_empaste with multiplier 1 that points back to the first-paste order,
    // ordenes[1], as its origin.
    EXPECT_EQ(Filas(QStringLiteral("SELECT tipo, fecha, id_obrador, id_receta, lote_id, multiplicador, numero_masas, "
                                   "elaboracion_origen_id, reparto_modo, observaciones, id_user_creator FROM ob_elaboraciones ORDER BY id")),
              (QStringList{
                  "primer_empaste|" + FechaSql + "|2|3|" + lotes[0] +
                      "|2|2|NULL|NULL|Masa Madre - Total a Elaborar: 20,00 kg (Hoy: 20,00 kg, Extra: 0,00 kg)|1",
                  "primer_empaste|" + FechaSql + "|2|22|" + lotes[1] + "|2|2|NULL|NULL|1er Empaste para 2 masas base|1",
                  "segundo_empaste|" + FechaSql + "|2|5|" + lotes[2] + "|1|1|" + ordenes[1] + "|porcentaje|Masa 1 - Reparto de sabores|1",
                  "segundo_empaste|" + FechaSql + "|2|5|" + lotes[4] + "|1|1|" + ordenes[1] + "|porcentaje|Masa 2 - Reparto de sabores|1",
              }));
    // One share per flavour. At 100% it takes the recipe's full 189 units and links the mass order
    // to the flavour batch.
    EXPECT_EQ(Filas(QStringLiteral("SELECT elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id, id_user_creator "
                                   "FROM ob_elaboraciones_reparto ORDER BY id")),
              (QStringList{ordenes[2] + "|A Clásico 1 kg|100|189|" + lotes[3] + "|1", ordenes[3] + "|A Clásico 1 kg|100|189|" + lotes[5] + "|1"}));
    // Stock is written only on the flavour batches: PENDIENTE, nothing produced or reserved,
    // format 1, in warehouse 2.
    EXPECT_EQ(Filas(QStringLiteral("SELECT id_almacen, id_articulo, id_lote, id_formato_presentacion, estado_fabricacion, "
                                   "cantidad_unidades, cantidad_producida, cantidad_reservada, created_at IS NOT NULL, id_user_creator "
                                   "FROM ge_stock_envasado ORDER BY id")),
              (QStringList{"2|101|" + lotes[3] + "|1|PENDIENTE|189|0|0|1|1", "2|101|" + lotes[5] + "|1|PENDIENTE|189|0|0|1|1"}))
        << "the selected warehouse (Almacén Central, first by name)";
    // The save commits and leaves no transaction open on the shared connection.
    EXPECT_FALSE(dm->dbConn->InTransaction());
}

TEST_F(GuardarPlanTest, MotherDoughOrderCountsMassesOfTenKilos)
{
    // Each case gives the kg of mother dough, then the expected multiplier and mass count. The
    // multiplier is kg/10. The mass count rounds up with a minimum of one: 34.5 gives 3.45 and 4,
    // 20.0 exactly 2, 20.5 gives 3, and 0 still gives 1.
    const std::vector<std::tuple<double, QString, QString>> casos = {
        {34.5, "3.45", "4"}, {0.0, "0", "1"}, {20.0, "2", "2"}, {20.5, "2.05", "3"}};
    for (const auto& [kg, mult, masas] : casos) {
        // Children are deleted before their parents, then Planificar reseeds the same fixed ids
        // for the next case.
        Exec(QStringLiteral("DELETE FROM ge_stock_envasado; DELETE FROM ob_elaboraciones_reparto; DELETE FROM ob_elaboraciones; "
                            "DELETE FROM ge_lotes; DELETE FROM ob_recetas_productos; DELETE FROM ge_articulos; "
                            "DELETE FROM ob_recetas; DELETE FROM ge_obradores; DELETE FROM ge_almacenes"));
        Planificar(5, QStringLiteral("1"));
        dm->CurrentUserId = QStringLiteral("7");
        // Overrides the computed kg after planning, so only the save's arithmetic is under test.
        frm->Plan().MasaMadreTotalKg = kg;
        Guardar();
        // Takes the newest mother-dough order (recipe 3) and checks that a numeric user id, 7, is
        // written as it stands.
        EXPECT_EQ(Filas(QStringLiteral("SELECT multiplicador, numero_masas, id_user_creator FROM ob_elaboraciones "
                                       "WHERE id_receta = 3 ORDER BY id DESC LIMIT 1")),
                  QStringList{mult + "|" + masas + "|7"})
            << kg << " kg";
    }
}

TEST_F(GuardarPlanTest, MotherDoughRecipeWritesItsOwnBatchAndOrder)
{
    // Recipe 7 is itself a mother dough. It gets one batch and one order of its own, with no
    // shares and no stock.
    Planificar(7, QStringLiteral("2"));
    frm->edtMasasBaseManana->setText(QStringLiteral("2"));   // 1.39 kg per mass: the recipe lists no mother dough
    dm->CurrentUserId = QStringLiteral("no es un número");
    Guardar();
    // 20 kg for today plus 2 masses × 1.39 kg kept for tomorrow gives 22.78 kg. That is multiplier
    // 2.278 and, rounded up, 3 masses. The text uses decimal commas.
    const QString obs = QStringLiteral("Masa Madre - Total a Elaborar: 22,78 kg (Hoy: 20,00 kg, Reserva Mañana [2 masas x 1,390 kg]: 2,78 kg)");
    EXPECT_EQ(Lotes(), QStringList{"1|1|7|NULL|1|" + FechaSql + "|" + obs + "|1|1|1"});
    EXPECT_EQ(Filas(QStringLiteral("SELECT tipo, id_receta, multiplicador, numero_masas, observaciones FROM ob_elaboraciones")),
              QStringList{"primer_empaste|7|2.278|3|" + obs});
    EXPECT_EQ(Contar("ob_elaboraciones_reparto") + Contar("ge_stock_envasado"), 0);
}

TEST_F(GuardarPlanTest, FlavourBatchesFoundByCodeAndSharesWithoutProduct)
{
    Planificar(5, QStringLiteral("2"));
    // Mass 1 half and half of one product under one code; mass 2 all of a recipe without product.
    frm->btnTpl5050Click();
    // Index 0 in the second slot gives it the same product as the first, as the rows below show.
    // Copying the code then puts both halves under one batch code.
    frm->SlotReceta(2)->UserSelect(0);
    frm->SlotLote(2)->setText(frm->SlotLote(1)->text());
    ASSERT_EQ(Sabor(0, 1).LoteCodigo, Sabor(0, 0).LoteCodigo);
    frm->cbbMasaSelector->UserSelect(1);
    // A recipe with no product rows leaves the flavour with article id 0.
    frm->SlotReceta(1)->UserSelect(frm->SlotReceta(1)->findText(QStringLiteral("Naranja sin producto")));
    ASSERT_EQ(Sabor(1, 0).ArticuloId, 0);
    Guardar();

    // One batch per distinct code, so the two halves under C15A0003 make a single row. The
    // product-less recipe is written with a NULL article.
    EXPECT_EQ(Filas(QStringLiteral("SELECT codigo, codigo_antiguo, id_receta, id_articulo, observaciones FROM ge_lotes "
                                   "WHERE id_receta NOT IN (3, 22, 5) ORDER BY id")),
              (QStringList{"3|C15A0003|10|101|A Clásico 1 kg (50% de Masa 1)", "4|N15A0004|13|NULL|Naranja sin producto (100% de Masa 2)"}));
    const QString loteComun = Scalar(QStringLiteral("SELECT id FROM ge_lotes WHERE codigo_antiguo = 'C15A0003'")).toString();
    const QString loteNaranja = Scalar(QStringLiteral("SELECT id FROM ge_lotes WHERE codigo_antiguo = 'N15A0004'")).toString();
    // 50% of 189 units is written as 94 for each half. Both halves point at the common batch.
    EXPECT_EQ(Filas(QStringLiteral("SELECT sabor, porcentaje, cantidad, lote_inclusion_id FROM ob_elaboraciones_reparto ORDER BY id")),
              (QStringList{"A Clásico 1 kg|50|94|" + loteComun, "A Clásico 1 kg|50|94|" + loteComun,
                           "Naranja sin producto|100|189|" + loteNaranja}));
    // The product-less share gets no stock row.
    EXPECT_EQ(Filas(QStringLiteral("SELECT id_articulo, id_lote, cantidad_unidades FROM ge_stock_envasado ORDER BY id")),
              (QStringList{"101|" + loteComun + "|94", "101|" + loteComun + "|94"}))
        << "stock only for shares with a product";
}

TEST_F(GuardarPlanTest, CodesThatAreNoNumberTakeFreshOnesSeeingThisSave)
{
    // An earlier batch with code 10 makes the plan number from 11: mother dough 11, first paste
    // 12, masses 13 and 14.
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo, codigo_antiguo, id_receta, fecha) VALUES (10, 'VIEJO', 15, '2029-12-31')"));
    Planificar(5, QStringLiteral("2"));
    ASSERT_EQ(frm->Plan().Lote1erEmpasteCodigo, QStringLiteral("12"));
    // A code of only spaces counts as empty and is written with a fresh number.
    frm->Plan().LoteMasaMadreCodigo = QStringLiteral("  ");
    // A non-numeric mass code keeps its text as the printed code. Its number and its flavour's
    // code are taken after the batches this save has already written.
    frm->Plan().Masas[0]->LoteCodigo = QStringLiteral("MASA-A");
    // Snapshot taken so the test can check that the fresh numbers stay in the database and are not
    // written back into the plan.
    const QStringList antes = Foto();
    Guardar();

    EXPECT_EQ(Filas(QStringLiteral("SELECT codigo, codigo_antiguo, id_receta FROM ge_lotes WHERE id_receta <> 15 ORDER BY id")),
              (QStringList{"11|11|3", "12|12|22", "13|MASA-A|5", "13|C15A0013|10", "14|14|5", "14|C15A0014|10"}))
        << "an empty code prints its fresh number; the renamed mass numbers after the batches this save wrote, and its "
           "flavour takes that number";
    EXPECT_EQ(Foto(), antes) << "the plan keeps its codes";
}

TEST_F(GuardarPlanTest, NothingToSaveIsSaidAndNothingIsWritten)
{
    // Galletas is neither base nor mother dough, so the only request is a warning.
    Planificar(15, QStringLiteral("3"));
    ui->Expect(mrOk);
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 1) << "no confirmation, no success, no sheet";
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Warning);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("No hay nada que guardar: la receta \"Galletas\" no es una masa base ni una "
                                                     "masa madre, así que no genera órdenes, lotes ni stock."));

    frm->Plan().Limpiar();   // no recipe chosen
    ui->Expect(mrOk);
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("No hay nada que guardar: elija primero una receta y aplique las masas."));
    // Neither attempt reached the database.
    NadaEscrito();
}

TEST_F(GuardarPlanTest, MassNotSharedToAHundredIsShownAndNothingIsWritten)
{
    // Three masses. Mass 2's first flavour is set to 75%, and mass 3 loses its flavours.
    Planificar(5, QStringLiteral("3"));
    frm->cbbMasaSelector->UserSelect(1);
    frm->SlotPorc(1)->UserSelect(frm->SlotPorc(1)->findText(QStringLiteral("75%")));
    frm->cbbMasaSelector->UserSelect(2);
    frm->Plan().Masas[2]->Sabores.clear();   // also short, but the first one short is named
    // Back on mass 1, so the test can see the form move to the mass it complains about.
    frm->cbbMasaSelector->UserSelect(0);

    ui->Expect(mrOk);
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 1) << "no confirmation is asked";
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Warning);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Atención: La Masa 2 tiene un reparto de 75% (debe sumar exactamente 100%).\r\n"
                                                     "Por favor, ajuste los porcentajes antes de guardar."));
    // The form selects the first short mass and loads its shares into the slots.
    EXPECT_EQ(frm->cbbMasaSelector->Text(), QStringLiteral("Masa 2"));
    EXPECT_EQ(frm->SlotPorc(1)->Text(), QStringLiteral("75%")) << "its shares are in the slots";
    EXPECT_EQ(frm->SlotLote(1)->text(), Sabor(1, 0).LoteCodigo);
    NadaEscrito();
}

TEST_F(GuardarPlanTest, NoAtTheConfirmationWritesNothing)
{
    Planificar(5, QStringLiteral("1"));
    // No at the confirmation ends the save with that one request.
    ui->Expect(mrNo);
    frm->btnGuardarPlanClick();
    EXPECT_EQ(ui->Requests().size(), 1);
    NadaEscrito();
}

TEST_F(GuardarPlanTest, FailureHalfWayRollsEverythingBackAndKeepsThePlan)
{
    Planificar(5, QStringLiteral("2"));
    Sabor(1, 0).ArticuloId = 9999;   // no such article: the server rejects the flavour batch of mass 2
    const QStringList antes = Foto();
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    // Yes to the confirmation and Ok to the error. No success message or report follows.
    frm->btnGuardarPlanClick();

    ASSERT_EQ(ui->Requests().size(), 2) << "neither success nor sheet";
    EXPECT_EQ(ui->Requests()[1].MessageKind, TMessageKind::Error);
    EXPECT_TRUE(ui->Requests()[1].Text.startsWith(QStringLiteral("Error al guardar la planificación de fabricación: ")));
    // Only fragments are checked, because the rest of the text is the database server's own
    // message.
    EXPECT_TRUE(ui->Requests()[1].Text.contains(QStringLiteral("hace referencia a un elemento")))
        << "the server's reason, in Spanish: " << ui->Requests()[1].Text.toStdString();
    NadaEscrito();
    // After the rollback the connection has no open transaction and the plan is unchanged, so a
    // retry uses the same codes.
    EXPECT_FALSE(dm->dbConn->InTransaction());
    EXPECT_EQ(Foto(), antes);

    Sabor(1, 0).ArticuloId = 101;   // corrected, the same plan saves
    Guardar();
    // 6 batches: mother dough, first paste, two masses and their two flavours. The failed attempt
    // left nothing behind.
    EXPECT_EQ(Contar("ge_lotes"), 6);
}

TEST_F(GuardarPlanTest, StatementsArePreparedOncePerSaveWhateverTheMasses)
{
    // MySQL/MariaDB session counter of prepared statements. The difference across one save is how
    // many statements it prepared.
    const auto preparados = [this] {
        return Scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                     "WHERE VARIABLE_NAME = 'COM_STMT_PREPARE'")).toLongLong();
    };
    Planificar(5, QStringLiteral("1"));
    qlonglong antes = preparados();
    Guardar();
    const qlonglong conUna = preparados() - antes;

    frm->edtCantidadMasas->setText(QStringLiteral("5"));
    // Rebuilds the plan with five masses before the second save.
    frm->btnAplicarMasasClick();
    antes = preparados();
    Guardar();
    EXPECT_EQ(preparados() - antes, conUna) << "five masses prepare no more statements than one";
    // First save: 4 batches (mother dough, paste, one mass, one flavour). Second save: 2 plus 5
    // masses each with one flavour.
    EXPECT_EQ(Contar("ge_lotes"), 4 + 2 + 5 * 2);
}

// ---- the same plan saved twice, codes written meanwhile, codes that come round again ----------

namespace {

// codigo_antiguo values found on more than one ge_lotes row. An empty list means no printed code
// repeats.
QStringList CodigosRepetidos()
{
    TDbQuery q(dmgMain->dbConn.get());
    q.Open(QStringLiteral("SELECT codigo_antiguo FROM ge_lotes GROUP BY codigo_antiguo HAVING COUNT(*) > 1"));
    QStringList repetidos;
    for (q.First(); !q.Eof(); q.Next()) repetidos << q.Fields(0).AsString();
    return repetidos;
}

}  // namespace

TEST_F(GuardarPlanTest, SavingTheSamePlanAgainAsksNoKeepsEverythingYesTakesFreshCodes)
{
    Planificar(5, QStringLiteral("2"));
    // The first save writes codes 1 to 4. The record of requests is then cleared so the indices
    // below start from zero.
    Guardar();
    ASSERT_EQ(Contar("ge_lotes"), 6);
    const QStringList antes = Foto();
    ui->Clear();

    ui->Expect(mrYes);   // the confirmation
    // This second question comes up only because the plan's codes are already in ge_lotes.
    ui->Expect(mrNo);    // fresh codes?
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[1].MessageKind, TMessageKind::Confirmation);
    EXPECT_EQ(ui->Requests()[1].Text,
              QStringLiteral("Los códigos de lote 1, 2, 3, 4 del plan ya están en ge_lotes (los ha guardado otro usuario, o este plan "
                             "ya se guardó).\r\n¿Desea tomar códigos nuevos para ellos y guardar? Con No no se guarda nada."));
    EXPECT_EQ(Contar("ge_lotes"), 6) << "No writes nothing";
    EXPECT_EQ(Foto(), antes) << "and leaves the plan as it was";

    ui->Clear();
    ui->Expect(mrYes);
    ui->Expect(mrYes);
    ui->Expect(mrOk);   // the new codes
    ui->Expect(mrOk);   // saved
    ui->Expect(mrOk);   // the sheet
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 5);
    // Renumbered from 5, above every code already written.
    EXPECT_EQ(ui->Requests()[2].Text, QStringLiteral("Se han tomado códigos de lote nuevos: 1 → 5, 2 → 6, 3 → 7, 4 → 8."));
    EXPECT_EQ(ui->Requests()[3].Text, Exito);
    EXPECT_EQ(Contar("ge_lotes"), 12);
    EXPECT_EQ(CodigosRepetidos(), QStringList()) << "no printed code twice";
    EXPECT_EQ(frm->Plan().Masas[1]->LoteCodigo, QStringLiteral("8"));
    EXPECT_EQ(Sabor(1, 0).LoteCodigo, QStringLiteral("C15A0008")) << "the flavour code follows its mass";
    EXPECT_EQ(frm->SlotLote(1)->text(), Sabor(0, 0).LoteCodigo) << "the slots show the new codes";
    // Two stock rows per save, each on its own flavour batch.
    EXPECT_EQ(Contar("ge_stock_envasado"), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT id_lote) FROM ge_stock_envasado")).toInt(), 4)
        << "the second save's stock is on its own batches";
}

TEST_F(GuardarPlanTest, CodesTakenMeanwhileAreRenumberedKeepingTypedFlavourCodes)
{
    Planificar(5, QStringLiteral("2"));
    // Another planner saved batch 3 after this plan proposed it; this planner typed mass 2's
    // flavour code.
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo, codigo_antiguo, fecha) VALUES (3, '3', '2030-01-15')"));
    frm->cbbMasaSelector->UserSelect(1);
    // A typed flavour code for mass 2, which must survive renumbering.
    frm->SlotLote(1)->setText(QStringLiteral("MIO-1"));
    ASSERT_EQ(Sabor(1, 0).LoteCodigo, QStringLiteral("MIO-1"));
    ui->Expect(mrYes);
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    ui->Expect(mrOk);
    ui->Expect(mrOk);
    frm->btnGuardarPlanClick();
    EXPECT_EQ(ui->Requests()[2].Text, QStringLiteral("Se han tomado códigos de lote nuevos: 3 → 5."))
        << "only the taken code moves, above every number of the plan";
    // Mass 1 moved from 3 to 5, and its generated flavour code followed it. Mass 2 kept 4 and the
    // typed MIO-1.
    EXPECT_EQ(Filas(QStringLiteral("SELECT codigo, codigo_antiguo FROM ge_lotes WHERE id_receta IN (5, 10) ORDER BY id")),
              (QStringList{"5|5", "5|C15A0005", "4|4", "4|MIO-1"}));
    EXPECT_EQ(CodigosRepetidos(), QStringList());
}

TEST_F(GuardarPlanTest, ATextCodeAlreadyPrintedIsRefusedUntilChanged)
{
    // A batch already printed as MASA-A; 900 is just a code away from the plan's numbers.
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo, codigo_antiguo) VALUES (900, 'MASA-A')"));
    Planificar(5, QStringLiteral("1"));
    frm->Plan().Masas[0]->LoteCodigo = QStringLiteral("MASA-A");
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    // Yes to the confirmation, Ok to the warning. A taken text code is not renumbered, and the
    // save stops.
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[1].MessageKind, TMessageKind::Warning);
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("No se ha guardado nada: los códigos de lote MASA-A ya existen en ge_lotes.\r\n"
                                                     "Cámbielos en el árbol (doble clic o F2) antes de guardar."));
    EXPECT_EQ(Contar("ge_lotes"), 1);
}

TEST_F(GuardarPlanTest, AFlavourBatchIsReusedOnlyOnTheSameDateAndWorkshop)
{
    // C15A0003 of last month and of another workshop today: somebody else's batches.
    Exec(QStringLiteral("INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_obrador, fecha) VALUES "
                        "(500, 77, 'C15A0003', 1, '2029-12-15'), (501, 78, 'C15A0003', 2, '2030-01-15')"));
    Planificar(5, QStringLiteral("1"));
    // Existing codes 77 and 78 make the plan number from 79: mother dough 79, first paste 80, mass
    // 81, hence C15A0081.
    ASSERT_EQ(Sabor(0, 0).LoteCodigo, QStringLiteral("C15A0081"));
    Sabor(0, 0).LoteCodigo = QStringLiteral("C15A0003");   // as a planner may type it
    // Workshop 1 on the plan date matches neither old batch: one has another date, the other
    // another workshop.
    frm->cbbObrador->UserSelect(frm->cbbObrador->findData(1));
    Guardar();
    const QString nuevo = Scalar(QStringLiteral("SELECT id FROM ge_lotes WHERE codigo_antiguo = 'C15A0003' AND id > 501")).toString();
    ASSERT_FALSE(nuevo.isEmpty()) << "a batch of its own";
    // Both the share and the stock row use the new batch, not 500 or 501.
    EXPECT_EQ(Filas(QStringLiteral("SELECT lote_inclusion_id FROM ob_elaboraciones_reparto")), QStringList{nuevo});
    EXPECT_EQ(Filas(QStringLiteral("SELECT id_lote FROM ge_stock_envasado")), QStringList{nuevo});
}

// ---- the plan on screen is the planner's work ------------------------------------------------

TEST_F(GuardarPlanTest, ChangingTheDateKeepsTheSharesAndMovesTheDayInTheirCodes)
{
    Planificar(5, QStringLiteral("2"));
    // Two flavours at 50%. The second slot picks entry 1, and mass 2's flavour gets a typed code.
    frm->btnTpl5050Click();
    frm->SlotReceta(2)->UserSelect(1);
    ASSERT_EQ(frm->Plan().Masas[0]->Sabores.size(), 2u);
    frm->cbbMasaSelector->UserSelect(1);
    frm->SlotLote(1)->setText(QStringLiteral("MIO-1"));   // typed by the planner
    const QString masa1 = frm->Plan().Masas[0]->LoteCodigo;

    // The new date changes the day inside generated flavour codes, 15 to 20. Masses, shares, mass
    // codes and typed codes all stay.
    frm->dtpFechaLote->setDate(QDate(2030, 1, 20));
    ASSERT_EQ(frm->Plan().Masas.size(), 2u);
    EXPECT_EQ(frm->Plan().Masas[0]->LoteCodigo, masa1);
    ASSERT_EQ(frm->Plan().Masas[0]->Sabores.size(), 2u) << "the shares stay";
    EXPECT_EQ(Sabor(0, 0).Porcentaje, 50.0);
    ASSERT_EQ(masa1, QStringLiteral("3"));
    EXPECT_EQ(Sabor(0, 0).LoteCodigo, QStringLiteral("C20A0003")) << "the day in the code follows the date";
    EXPECT_EQ(Sabor(1, 0).LoteCodigo, QStringLiteral("MIO-1"));
    EXPECT_EQ(frm->SlotLote(1)->text(), QStringLiteral("MIO-1")) << "the slots show the mass being edited";
}

TEST_F(GuardarPlanTest, ClosingAPlanThatWasNotSavedAsksAsTheFormsDo)
{
    // Sends a close event as the window system would. Accepted means the window may close.
    const auto cerrar = [this] {
        QCloseEvent ev;
        QCoreApplication::sendEvent(frm.get(), &ev);
        return ev.isAccepted();
    };
    Planificar(5, QStringLiteral("2"));
    // Cancel to the unsaved-changes question keeps the form open.
    ui->Expect(mrCancel);
    EXPECT_FALSE(cerrar()) << "Cancel keeps the screen";
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"));
    // No closes without writing anything.
    ui->Expect(mrNo);
    EXPECT_TRUE(cerrar()) << "No closes without saving";
    EXPECT_EQ(Contar("ge_lotes"), 0);

    ui->Clear();
    ui->Expect(mrYes);   // save before closing
    ui->Expect(mrYes);   // the save's confirmation
    ui->Expect(mrOk);
    ui->Expect(mrOk);
    EXPECT_TRUE(cerrar());
    // Yes saves first, with its usual confirmation and messages, then closes.
    EXPECT_EQ(Contar("ge_lotes"), 6);
    ui->Clear();
    EXPECT_TRUE(cerrar()) << "a saved plan closes without a question";
    EXPECT_TRUE(ui->Requests().isEmpty());

    // A freshly opened form counts its proposed plan as unmodified.
    frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
    frm->FormShow();
    EXPECT_TRUE(cerrar()) << "nor does the plan proposed at opening";
    EXPECT_TRUE(ui->Requests().isEmpty());
}

TEST_F(GuardarPlanTest, LabelsFollowThePlanOnceSaved)
{
    Planificar(5, QStringLiteral("2"));
    ui->Expect(mrOk);
    // Before any save, labels only give a warning.
    frm->btnEtiquetasClick();
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Guarde la planificación antes de imprimir las etiquetas de sus lotes."));

    Guardar();
    ui->Clear();
    TempDir dir;
    const QString pdf = dir.Path(QStringLiteral("etiquetas.pdf"));
    ui->Expect(mrOk);                       // the article has no shelf life
    ui->Expect(mrOk, QStringLiteral("1"));  // one label per stock row
    ui->Expect(mrOk, pdf);                  // the print options' PDF
    ui->Expect(mrOk);
    ui->Expect(mrOk);
    // When the print options window opens modally, pressing PDF writes the labels to the queued
    // path.
    ui->OnShowModal = [](QWidget* window) {
        if (auto* opciones = qobject_cast<TfrmPrintOptions*>(window)) opciones->btnPDFClick();
    };
    frm->btnEtiquetasClick();
    // The handler is cleared so later modal windows are not driven by it.
    ui->OnShowModal = {};
    EXPECT_TRUE(ui->Requests()[0].Text.contains(QStringLiteral("• A Clásico 1 kg")));
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // One page holding the two flavour batches, C15A0003 and C15A0004.
    EXPECT_EQ(pages[0].count(QStringLiteral("Lote: ")), 2) << "the two flavour batches of the plan";
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Lote: C15A0003")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Lote: C15A0004")));
}
