/*
 * Drives the manufacturing-order editor against a database seeded with OrdersBaseData, through the
 * EditorTest fixture. Open builds a fresh form for an order id (empty for a new order) and loads
 * it. Each test then calls handlers or sets widgets, and checks the share tree, the summary label,
 * the recorded interaction requests and the stored rows. Questions are answered from answers
 * queued with Expect, and AutoAcknowledgeMessages clears plain messages, so Messages() lists every
 * text shown.
 */
#include "OrdersData.h"
#include "ScreenFixture.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "uOrdenFabricacionDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

// gtest finds PrintTo by argument-dependent lookup, so it must sit in Qt's namespace to be used
// for QStringList; failed list comparisons then print the items joined by " | ".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QStringLiteral(" | ")).toStdString(); }
QT_END_NAMESPACE

namespace {

// Order 8: workshop 2, recipe 10, two masses, multiplier 1.25 and base batch 9 with old code
// BASE-09, with no shares stored. Its three consumptions are an entry with a batch, an entry with
// its own description and no batch, and id 99, which has no entry row.
const char* const Orden8 = R"SQL(
INSERT INTO ge_lotes (id, codigo, codigo_antiguo) VALUES (9, 9, 'BASE-09');
INSERT INTO ob_elaboraciones (id, fecha, id_obrador, id_receta, lote_id, numero_masas, multiplicador, hora_inicio, hora_fin,
  temp_obrador, temp_masa_final, tiempo_real_minutos, ok_visual, observaciones) VALUES
  (8, '2026-12-13', 2, 10, 9, 2, 1.25, '08:00', '10:15', 24.5, 26, 135, 1, 'Sin incidencias');
INSERT INTO ge_materias_primas (id, descripcion) VALUES (1, 'Harina de fuerza');
INSERT INTO ge_entradas_materias_primas (id, id_materia_prima, descripcion, lote) VALUES (5, 1, NULL, 'H-2026-77'), (6, 1, 'Mantequilla', NULL);
INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES (8, 5, 25, 'kg'), (8, 6, 3.5, 'kg'), (8, 99, 1, 'ud');
)SQL";

class EditorTest : public ScreenTest<TfrmOrdenesFabricacionEditor> {
protected:
    // Every test starts from the base bakery; messages that need no answer are acknowledged
    // automatically, while questions still need an Expect.
    void SetUp() override
    {
        ScreenTest::SetUp();
        Exec(QString::fromUtf8(OrdersBaseData));
        ui->AutoAcknowledgeMessages = true;
    }

    // Replaces any earlier form, so a test can reopen an order and see what was stored; DoShow
    // runs the load without a visible window.
    TfrmOrdenesFabricacionEditor& Open(const QString& id)
    {
        frm = std::make_unique<TfrmOrdenesFabricacionEditor>(nullptr);
        frm->FElaboracionId = id;
        frm->DoShow();
        return *frm;
    }

    // Walks the whole tree depth first, so the order header comes before each share and each share
    // before its article line.
    QStringList Tree() const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(frm->tvArticulos); *it; ++it) texts << (*it)->text(0);
        return texts;
    }

    // Texts of every request the scripted interaction has recorded since the last Clear, questions
    // included.
    QStringList Messages() const
    {
        QStringList texts;
        for (const TInteractionRequest& r : ui->Requests()) texts << r.Text;
        return texts;
    }

    // The argument is the table name plus any WHERE clause as one fragment, e.g.
    // "ob_elaboraciones_reparto WHERE id = 7".
    int Count(const QString& sql) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql).toInt(); }
};

TEST_F(EditorTest, NewOrderStartsEmpty)
{
    Open(QString());
    EXPECT_EQ(frm->edtId->text(), QStringLiteral("(Nueva)"));
    // The header names Masa Vacía, the recipe that comes first by description, and today's date.
    EXPECT_EQ(Tree(), (QStringList{QStringLiteral("📁 Orden #(Nueva): Masa Vacía [1 Masas] (%1)")
                                       .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))}));
    EXPECT_EQ(frm->lblResumenReparto->text(), QStringLiteral("Total Reparto: 0,0% | Total Unidades: 0"));
    // The list includes the inactive workshop Antiguo, which sorts first by name.
    EXPECT_EQ(frm->cbbObrador->Text(), QStringLiteral("Antiguo")) << "every workshop, by name";
    EXPECT_EQ(frm->cbbReceta->Count(), 3);
    EXPECT_EQ(frm->cbbArticuloSel->itemText(0), QStringLiteral("(Sin artículo comercial asignado)"));
    // Index 0 is the no-article entry; Chocolate 1 kg sorts before Clásico 1 kg by description, so
    // it is the first article.
    EXPECT_EQ(frm->cbbArticuloSel->itemText(1), QStringLiteral("[#102] Chocolate 1 kg"));
    EXPECT_EQ(frm->cbbArtEstado->Count(), 4);
    EXPECT_TRUE(frm->chkOkVisual->isChecked());
    EXPECT_FALSE(frm->gbDetalleArticulo->isEnabled());
    EXPECT_EQ(frm->pgcDetails->currentWidget(), frm->tsArticulosProducir);
    // A new order opens on the articles tab with the listing tab hidden and no share selected,
    // hence the disabled detail group.
    EXPECT_FALSE(frm->pgcDetails->isTabVisible(frm->pgcDetails->indexOf(frm->TsListado)));
    EXPECT_TRUE(frm->IsNewRecord());
    EXPECT_TRUE(frm->btnGuardar->isEnabled()) << "a new order can be saved at once";
    EXPECT_TRUE(frm->btnAnadir->isHidden());
    EXPECT_FALSE(frm->btnSalir->isHidden());
}

TEST_F(EditorTest, StoredOrderWithoutSharesIsSeededFromItsRecipe)
{
    Exec(QString::fromUtf8(Orden8));
    Open(QStringLiteral("8"));
    EXPECT_EQ(frm->edtId->text(), QStringLiteral("8"));
    EXPECT_EQ(frm->cbbObrador->Text(), QStringLiteral("Obrador Sur"));
    EXPECT_EQ(frm->cbbReceta->Text(), QStringLiteral("Panettone Clásico"));
    EXPECT_EQ(frm->edtMultiplicador->text(), QStringLiteral("1,25"));
    EXPECT_EQ(frm->edtHoraFin->text(), QStringLiteral("10:15:00"));
    EXPECT_EQ(frm->edtObservaciones->text(), QStringLiteral("Sin incidencias"));
    EXPECT_TRUE(frm->chkOkVisual->isChecked());
    EXPECT_EQ(frm->FLoteBaseCodigo, QStringLiteral("BASE-09"));
    // Recipe 10's active products are seeded and the inactive 1234 is not. Units are unidades_base
    // times the two masses (189 × 2 = 378, 100 × 2 = 200, 50 × 2 = 100) and the 1.25 multiplier is
    // not applied. The percentage is split evenly, 100 / 3 ≈ 33,3%, and each share shows the
    // order's base batch code.
    EXPECT_EQ(Tree(), (QStringList{"📁 Orden #8: Panettone Clásico [2 Masas] (13/12/2026)",
                                   "📦 Clásico 1 kg (33,3%) ➔ 378 uds [Lote: BASE-09]",
                                   "🏷️ Art: 101 - Clásico 1 kg [Estado: PENDIENTE]",
                                   "📦 Chocolate 1 kg (33,3%) ➔ 200 uds [Lote: BASE-09]",
                                   "🏷️ Art: 102 - Chocolate 1 kg [Estado: PENDIENTE]",
                                   "📦 Frutas 1 kg (33,3%) ➔ 100 uds [Lote: BASE-09]",
                                   "🏷️ Art: 103 - Frutas 1 kg [Estado: PENDIENTE]"}));
    for (const auto& item : frm->FArticulos) EXPECT_EQ(item->RepartoId, 0) << "new until saved";
    // The first share is selected and shown in the detail group.
    EXPECT_EQ(frm->FItemActual, frm->FArticulos.front().get());
    EXPECT_TRUE(frm->gbDetalleArticulo->isEnabled());
    EXPECT_EQ(frm->edtArtPorcentaje->text(), QStringLiteral("33,33"));
    EXPECT_EQ(frm->edtArtCantidad->text(), QStringLiteral("378"));
    EXPECT_EQ(frm->cbbArticuloSel->Text(), QStringLiteral("[#101] Clásico 1 kg"));
    // 378 + 200 + 100 = 678 units, and the three shares add to 100%, so the label is green.
    EXPECT_EQ(frm->lblResumenReparto->text(), QStringLiteral("Total Reparto: 100,0% | Total Unidades: 678"));
    EXPECT_EQ(frm->lblResumenReparto->palette().color(QPalette::WindowText), QColor(0, 128, 0));

    // What the workshop weighed, read-only.
    ASSERT_EQ(frm->mtConsumos.RecordCount(), 3);
    // Rows follow the consumption order: the flour entry with its batch first.
    frm->mtConsumos.First();
    EXPECT_EQ(frm->mtConsumos.FieldByName(QStringLiteral("materia_prima")).AsString(), QStringLiteral("Harina de fuerza"));
    EXPECT_EQ(frm->mtConsumos.FieldByName(QStringLiteral("lote_codigo")).AsString(), QStringLiteral("H-2026-77"));
    frm->mtConsumos.Next();
    // The entry's own description is used instead of the raw material's name when it has one.
    EXPECT_EQ(frm->mtConsumos.FieldByName(QStringLiteral("materia_prima")).AsString(), QStringLiteral("Mantequilla"));
    frm->mtConsumos.Next();
    // Entry 99 has no row, so the name falls back to "Materia Prima" and the batch column shows
    // the raw id.
    EXPECT_EQ(frm->mtConsumos.FieldByName(QStringLiteral("materia_prima")).AsString(), QStringLiteral("Materia Prima"));
    EXPECT_EQ(frm->mtConsumos.FieldByName(QStringLiteral("lote_codigo")).AsString(), QStringLiteral("99"));
    EXPECT_EQ(frm->dbgItems->ColumnFieldName(0), QStringLiteral("materia_prima"));
}

TEST_F(EditorTest, SummaryIsGreenOnlyAtAHundredPercent)
{
    Open(QString());
    struct Case {
        double porcentaje;
        QColor color;
        const char* text;
    } cases[] = {{99.995, QColor(0, 128, 0), "Total Reparto: 100,0% | Total Unidades: 10"},
                 {99.9, QColor(128, 0, 0), "Total Reparto: 99,9% | Total Unidades: 10"},
                 {100.02, QColor(128, 0, 0), "Total Reparto: 100,0% | Total Unidades: 10"}};
    // Each case rebuilds two shares that add to c.porcentaje: (c − 50) + 50. Within a small
    // tolerance the sum is green, so 99.995 passes while 99.9 and 100.02 are red, although 100.02
    // also prints as 100,0%. Only the first share has units, so the total is 10 in every case.
    for (const Case& c : cases) {
        frm->FArticulos.clear();
        frm->btnAnadirArticuloClick();
        frm->btnAnadirArticuloClick();
        frm->FArticulos[0]->Porcentaje = c.porcentaje - 50;
        frm->FArticulos[0]->Cantidad = 10;
        frm->FArticulos[1]->Porcentaje = 50;
        frm->ActualizarResumenReparto();
        EXPECT_EQ(frm->lblResumenReparto->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(frm->lblResumenReparto->palette().color(QPalette::WindowText), c.color) << c.porcentaje;
    }
    // After the loop the first share holds 100.02 − 50 = 50.02; with the second marked deleted
    // only the first counts, so the check reports 50,0%.
    frm->FArticulos[1]->Eliminado = true;
    frm->btnVerificar100Click();
    EXPECT_EQ(Messages().last(), QStringLiteral("⚠️ Atención: El reparto actual suma 50,0% (debería sumar 100%). Total unidades: 10."));
    frm->FArticulos[0]->Porcentaje = 100;
    frm->btnVerificar100Click();
    EXPECT_EQ(Messages().last(), QStringLiteral("✔ El reparto es correcto: 100% de masa distribuido (10 unidades totales)."));
}

TEST_F(EditorTest, ApplyingAndSavingANewOrderThenUpdatingIt)
{
    Open(QString());
    frm->cbbObrador->UserSelect(frm->cbbObrador->findText(QStringLiteral("Obrador Norte")));
    frm->cbbReceta->UserSelect(frm->cbbReceta->findText(QStringLiteral("Panettone Clásico")));
    frm->edtMultiplicador->setText(QStringLiteral("1,5"));
    // Apply acts on the tree's selected item; with none it only shows a hint.
    frm->btnAplicarArticuloClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("Seleccione un artículo o sabor del árbol para modificarlo."));

    frm->btnAnadirArticuloClick();
    ASSERT_EQ(frm->FArticulos.size(), 1u);
    EXPECT_EQ(frm->FArticulos[0]->Sabor, QStringLiteral("Nuevo Sabor / Variedad"));
    EXPECT_EQ(frm->edtArtSabor->text(), QStringLiteral("NUEVO SABOR / VARIEDAD")) << "the first share is selected, in upper case";
    // A name made only of spaces counts as empty once trimmed.
    frm->edtArtSabor->setText(QStringLiteral("  "));
    frm->btnAplicarArticuloClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("Debe indicar el nombre o sabor del artículo."));

    frm->edtArtSabor->setText(QStringLiteral(" Chocolate "));
    frm->edtArtPorcentaje->setText(QStringLiteral("12,5"));
    // A quantity that is not a number is taken as 0 rather than refused.
    frm->edtArtCantidad->setText(QStringLiteral("abc"));
    frm->cbbArticuloSel->UserSelect(frm->cbbArticuloSel->findData(102));
    frm->cbbArtEstado->UserSelect(frm->cbbArtEstado->findText(QStringLiteral("EN PROCESO")));
    frm->edtArtLote->setText(QStringLiteral("CH13A001"));
    frm->btnAplicarArticuloClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("Artículo modificado correctamente en la orden.\r\nRecuerde pulsar \"Guardar\" en la "
                                                "barra superior para guardar los cambios."));
    const TArticuloProducirItem& item = *frm->FArticulos[0];
    EXPECT_EQ(item.Sabor, QStringLiteral("CHOCOLATE")) << "the upper-case entry of the edit";
    EXPECT_DOUBLE_EQ(item.Porcentaje, 12.5);
    EXPECT_DOUBLE_EQ(item.Cantidad, 0) << "not a number: 0";
    EXPECT_EQ(item.ArticuloId, 102);
    EXPECT_EQ(item.ArticuloDesc, QStringLiteral("[#102] Chocolate 1 kg"));
    EXPECT_EQ(Tree().at(2), QStringLiteral("🏷️ Art:  - [#102] Chocolate 1 kg [Estado: EN PROCESO]"));

    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    frm->btnGuardar->Click();   // new: no question
    EXPECT_EQ(Messages(), (QStringList{"Orden de fabricación y artículos a producir guardados correctamente."}));
    // The only order row holds the id just generated, and the form takes it on.
    const QString id = Scalar(QStringLiteral("SELECT id FROM ob_elaboraciones")).toString();
    EXPECT_EQ(frm->FElaboracionId, id);
    EXPECT_EQ(frm->edtId->text(), id) << "the new order's number, not \"(Nueva)\"";
    EXPECT_TRUE(Tree().value(0).startsWith(QStringLiteral("📁 Orden #%1: Panettone Clásico").arg(id))) << Tree().value(0).toStdString();
    // The multiplier typed as "1,5" with a decimal comma is stored as 1.5, and the column returns
    // it with four decimals.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT_WS('|', id_obrador, id_receta, multiplicador) FROM ob_elaboraciones")).toString(),
              QStringLiteral("1|10|1.5000"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT porcentaje FROM ob_elaboraciones_reparto")).toString(), QStringLiteral("12.5"));
    // The save also wrote a stock row carrying the share's state.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT estado_fabricacion FROM ge_stock_envasado")).toString(), QStringLiteral("EN PROCESO"));
    EXPECT_EQ(frm->ModalResult(), mrNone) << "the base keeps the window open after a save";
    EXPECT_TRUE(frm->SavedAnyChanges());

    // A second save of the same window: the base asks, then the order is updated.
    ui->Clear();
    // Answers the question the base asks on a second save; PendingAnswers being 0 afterwards
    // proves it was asked.
    ui->Expect(mrYes);
    frm->edtArtCantidad->setText(QStringLiteral("40"));
    frm->btnAplicarArticuloClick();
    frm->btnGuardar->Click();
    // Still one order and one share: the second save updated the rows instead of inserting new
    // ones, and the quantity is now 40.
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 1);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT cantidad_unidades FROM ge_stock_envasado")).toDouble(), 40);
    EXPECT_EQ(ui->PendingAnswers(), 0u);

    // Leaving after any successful save returns mrOk.
    frm->btnSalirClick();
    EXPECT_EQ(frm->ModalResult(), mrOk) << "the caller learns that the order changed";
}

TEST_F(EditorTest, DeletingAStoredShareAndAFailedSave)
{
    Exec(QString::fromUtf8(Orden8));
    // A stored share 7 for order 8 with its own batch 20, which has a stock row of 50 units of
    // article 101.
    Exec(QStringLiteral("INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (20, 20, 'L20', 101);"
                        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES "
                        "(1, 101, 20, 'PENDIENTE', 50);"
                        "INSERT INTO ob_elaboraciones_reparto (id, elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
                        "(7, 8, 'Clásico', 100, 50, 20)"));
    Open(QStringLiteral("8"));
    ASSERT_EQ(frm->FArticulos.size(), 1u);
    // Deleting asks first, and No leaves the share alone.
    ui->Expect(mrNo);
    frm->btnEliminarArticuloClick();
    EXPECT_FALSE(frm->FArticulos[0]->Eliminado) << "No keeps it";
    ui->Expect(mrYes);
    // Yes marks the share Eliminado but keeps it in FArticulos; it is hidden from the tree and the
    // selection is cleared, so a third delete has nothing to act on.
    frm->btnEliminarArticuloClick();
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("¿Está seguro de que desea eliminar \"Clásico\" de los artículos a producir?"));
    EXPECT_EQ(Tree().size(), 1) << "hidden from the tree";
    EXPECT_EQ(frm->FItemActual, nullptr);
    frm->btnEliminarArticuloClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("Seleccione el artículo a eliminar en el árbol."));

    // A new share whose article has gone meanwhile: the save fails half-way and leaves no trace.
    frm->btnAnadirArticuloClick();
    // Article 999 has no row, so the save fails. The error is shown, the window stays open, and
    // the new share's LoteInclusionId is reset to 0 so a retry starts clean.
    frm->FArticulos[1]->ArticuloId = 999;
    frm->btnGuardarClick();
    EXPECT_TRUE(Messages().last().startsWith(QStringLiteral("Error al guardar la orden de fabricación: "))) << Messages().last().toStdString();
    EXPECT_EQ(frm->ModalResult(), mrNone);
    EXPECT_EQ(frm->FArticulos[1]->LoteInclusionId, 0);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto")), 1) << "rolled back: the deleted share is still there";

    // With no article the same save succeeds: share 7 and its stock row are deleted, batch 20 is
    // kept, the new share is stored, and calling btnGuardarClick directly ends with mrOk.
    frm->FArticulos[1]->ArticuloId = 0;
    frm->btnGuardarClick();
    EXPECT_EQ(frm->ModalResult(), mrOk);
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE id = 7")), 0);
    EXPECT_EQ(Count(QStringLiteral("ge_stock_envasado WHERE id_lote = 20")), 0);
    EXPECT_EQ(Count(QStringLiteral("ge_lotes WHERE id = 20")), 1) << "the batch stays";
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE elaboracion_id = 8")), 1) << "the new share";
}

TEST_F(EditorTest, ARecipeOrArticleDeactivatedSinceKeepsTheOrdersOwn)
{
    Exec(QString::fromUtf8(Orden8));
    // Share 7 uses batch 20 of article 103; then recipe 10 and article 103 are both deactivated.
    Exec(QStringLiteral("INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_articulo) VALUES (20, 20, 'L20', 103);"
                        "INSERT INTO ob_elaboraciones_reparto (id, elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
                        "(7, 8, 'Frutas', 100, 50, 20);"
                        "UPDATE ob_recetas SET activo = 0 WHERE id = 10; UPDATE ge_articulos SET activo = 0 WHERE id = 103"));
    Open(QStringLiteral("8"));
    // An inactive recipe still stored on the order is listed with an "(inactiva)" suffix instead
    // of being dropped, and the share's article gets "(inactivo)" once its tree item is selected.
    EXPECT_EQ(frm->cbbReceta->Text(), QStringLiteral("Panettone Clásico (inactiva)"));
    frm->tvArticulos->setCurrentItem(frm->tvArticulos->topLevelItem(0)->child(0));
    EXPECT_EQ(frm->cbbArticuloSel->Text(), QStringLiteral("[#103] Frutas 1 kg (inactivo)"));
    frm->edtArtCantidad->setText(QStringLiteral("60"));
    frm->btnAplicarArticuloClick();
    frm->btnGuardarClick();
    EXPECT_EQ(frm->ModalResult(), mrOk);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_receta FROM ob_elaboraciones WHERE id = 8")).toInt(), 10) << "the stored recipe stays";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_articulo FROM ge_lotes WHERE id = 20")).toInt(), 103) << "and the share's article";

    // A recipe that is gone altogether is not replaced by whichever was selected before.
    Exec(QStringLiteral("UPDATE ob_elaboraciones SET id_receta = 999 WHERE id = 8"));
    Open(QStringLiteral("8"));
    // Recipe 999 matches no item, so the combo has no selection and the save is refused without
    // touching the stored id.
    EXPECT_EQ(frm->cbbReceta->ItemIndex(), -1);
    frm->btnGuardarClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("Debe seleccionar una receta."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_receta FROM ob_elaboraciones WHERE id = 8")).toInt(), 999);
}

TEST_F(EditorTest, SharesChangedInMemoryCountAsUnsavedWork)
{
    Exec(QString::fromUtf8(Orden8));
    Open(QStringLiteral("8"));
    EXPECT_FALSE(frm->HasUnsavedChanges()) << "seeded shares, nothing touched";
    EXPECT_FALSE(frm->btnGuardar->isEnabled());
    // The added share exists only in memory, yet it enables Save and disables Salir.
    frm->btnAnadirArticuloClick();
    EXPECT_TRUE(frm->HasUnsavedChanges());
    EXPECT_TRUE(frm->btnGuardar->isEnabled()) << "the new share can be saved";
    EXPECT_FALSE(frm->btnSalir->isEnabled());

    // Leaving asks; Cancel keeps the window and the share.
    ui->Expect(mrCancel);
    EXPECT_FALSE(frm->Close());
    EXPECT_EQ(ui->Requests().last().Text,
              QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"));
    // The three seeded shares plus the added one, all still in memory.
    EXPECT_EQ(frm->FArticulos.size(), 4u);

    // Saving clears it.
    ui->Expect(mrYes);
    // Click goes through the base's save, whose question is answered by mrYes; the seeded shares
    // are stored too, giving four rows.
    frm->btnGuardar->Click();
    EXPECT_FALSE(frm->HasUnsavedChanges());
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones_reparto WHERE elaboracion_id = 8")), 4);
}

TEST_F(EditorTest, LabelsArePrintedForTheSavedOrderOnly)
{
    Exec(QString::fromUtf8(Orden8));
    // One stored share for order 8 with batch 20 and three units of article 101 in stock.
    Exec(QStringLiteral(
        "INSERT INTO ge_lotes (id, codigo, codigo_antiguo, fecha) VALUES (20, 9, 'C13A0020', '2026-12-13');"
        "INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES "
        "(8, 'Clásico', 100, 3, 20);"
        "INSERT INTO ge_stock_envasado (id_articulo, id_lote, cantidad_unidades) VALUES (101, 20, 3);"));
    const QString guardela = QStringLiteral("Guarde la orden antes de imprimir sus etiquetas.");
    // A new order has no id, so labels are refused with the save hint.
    Open(QString());
    frm->btnEtiquetasClick();
    EXPECT_EQ(Messages(), QStringList{guardela});

    ui->Clear();
    Open(QStringLiteral("8"));
    // The added share makes the order unsaved, so labels are refused again.
    frm->btnAnadirArticuloClick();
    frm->btnEtiquetasClick();
    EXPECT_EQ(Messages(), QStringList{guardela}) << "a share not saved yet has no stock";

    ui->Clear();
    Open(QStringLiteral("8"));
    ui->Expect(mrCancel);   // the number of labels
    frm->btnEtiquetasClick();
    // Two requests: a notice listing the article, then the prompt for the label count that the
    // queued Cancel answers, after which nothing more is asked.
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_TRUE(ui->Requests()[0].Text.contains(QStringLiteral("• Clásico 1 kg"))) << "no shelf life";
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("Etiquetas por fila de stock (0 = una por unidad):"));
}

TEST_F(EditorTest, ValidationBeforeSaving)
{
    // With no recipes at all, the new order has none selected and the save stops at validation
    // without inserting anything.
    Exec(QStringLiteral("DELETE FROM ob_recetas"));
    Open(QString());
    frm->btnGuardarClick();
    EXPECT_EQ(Messages(), (QStringList{"Debe seleccionar una receta."}));
    EXPECT_EQ(Count(QStringLiteral("ob_elaboraciones")), 0);
}

TEST_F(EditorTest, WindowSurvivesShowMinimiseRestoreResizeClose)
{
    Exec(QString::fromUtf8(Orden8));
    frm = std::make_unique<TfrmOrdenesFabricacionEditor>(nullptr);
    frm->FElaboracionId = QStringLiteral("8");
    // show() instead of Open: here the load runs when the window is shown, and processEvents lets
    // it finish.
    frm->show();
    QApplication::processEvents();
    EXPECT_EQ(frm->FArticulos.size(), 3u) << "showing loads the order";
    // Screenshots of the articles tab and of the traceability tab go to /tmp for a person to
    // inspect; nothing checks them.
    frm->grab().save(QStringLiteral("/tmp/editor_ordenes.png"));
    frm->pgcDetails->setCurrentWidget(frm->tsDatosEnvio);
    QApplication::processEvents();
    frm->grab().save(QStringLiteral("/tmp/editor_ordenes_trazabilidad.png"));
    // Minimising and restoring must not reload or duplicate the shares.
    frm->showMinimized();
    QApplication::processEvents();
    frm->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(frm->FArticulos.size(), 3u);
    frm->resize(900, 600);
    QApplication::processEvents();
    // Nothing was changed, so Close succeeds without a question.
    EXPECT_TRUE(frm->Close());
}

}  // namespace
