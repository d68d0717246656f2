// The planning screen's manual mode: a recipe planned in masses, the mother dough it needs, each
// mass shared among up to four flavours with their batch codes, and the production tree.

#include "frm_PlanificacionMasasProduccion.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uFormat.h"
#include "uGuards.h"
#include "uPlanRules.h"
#include "uUserInteraction.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// What a tree node stands for; double click and F2 act on it.
enum TNodeKind { nkNone = 0, nkPlan = 1, nkMasa = 2, nkSabor = 3 };
// Holds the node's TNodeKind as an int.
constexpr int KindRole = Qt::UserRole;
// Holds a raw pointer to the plan, mass or share. ObjetoDeNodo checks it against the plan before
// use.
constexpr int ObjectRole = Qt::UserRole + 1;

// "75%" gives 75 and " 25 % " gives 25. Unparseable or empty text gives 0, which every caller
// treats as "no share".
double PorcentajeDeTexto(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('%'));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// No decimals, so a share of 33.4 is shown as a whole percentage.
QString FmtPorcentaje(double p) { return FormatFixed(p, 0) + QLatin1Char('%'); }

}  // namespace

// ---- recipe plan and masses -----------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::cbbRecetaPlanChange()
{
    // No selection, or an entry whose data is 0 or less, is ignored.
    if (cbbRecetaPlan->ItemIndex() < 0) return;
    const int id = cbbRecetaPlan->SelectedData().toInt();
    if (id <= 0) return;
    if (!MasasDentroDeLimite()) {
        // Refused before anything changed: the recipe planned so far stays selected.
        cbbRecetaPlan->SetItemIndex(cbbRecetaPlan->findData(FPlan->RecetaPrincipalId));
        return;
    }
    // The recipe planned so far, put back when the new one cannot be planned: its masses
    // are still in the plan and must not pass for masses of the recipe now selected.
    struct TReceta {
        int Id;
        QString Desc, Prefijo;
        bool EsMasaBase, EsMasaMadre;
        int Masas;
    };
    // Snapshot of every recipe field the try block overwrites.
    const TReceta anterior{FPlan->RecetaPrincipalId, FPlan->RecetaPrincipalDesc, FPlan->PrefijoPrincipal,
                           FPlan->EsMasaBase,       FPlan->EsMasaMadre,         FPlan->CantidadMasasPrincipal};
    try {
        qCargaPlan->Close();
        qCargaPlan->SetSQL(QStringLiteral("SELECT id, descripcion, es_masa_madre, es_masa_base, prefijo_lote FROM ob_recetas WHERE id = :id"));
        qCargaPlan->ParamByName(QStringLiteral("id")).SetAsInteger(id);
        qCargaPlan->Open();
        // An id with no row leaves the plan as it was.
        if (qCargaPlan->IsEmpty()) {
            qCargaPlan->Close();
            return;
        }
        FPlan->RecetaPrincipalId = qCargaPlan->FieldByName(QStringLiteral("id")).AsInteger();
        FPlan->RecetaPrincipalDesc = qCargaPlan->FieldByName(QStringLiteral("descripcion")).AsString();
        FPlan->PrefijoPrincipal = qCargaPlan->FieldByName(QStringLiteral("prefijo_lote")).AsString();
        // The flags are read as integers, and only the value 1 counts as true.
        FPlan->EsMasaBase = qCargaPlan->FieldByName(QStringLiteral("es_masa_base")).AsInteger() == 1;
        FPlan->EsMasaMadre = qCargaPlan->FieldByName(QStringLiteral("es_masa_madre")).AsInteger() == 1;
        // Unparseable text falls back to one mass.
        FPlan->CantidadMasasPrincipal = ParseIntOr(edtCantidadMasas->text(), 1);
        qCargaPlan->Close();

        AdaptarPanelesReceta();
        // Rebuilding the masses can throw on its database calls. The catch below then puts back
        // the previous recipe.
        btnAplicarMasasClick();
    } catch (...) {
        // Restores the fields, totals, combo, panels and tree before rethrowing, so the screen
        // matches the plan that stays.
        FPlan->RecetaPrincipalId = anterior.Id;
        FPlan->RecetaPrincipalDesc = anterior.Desc;
        FPlan->PrefijoPrincipal = anterior.Prefijo;
        FPlan->EsMasaBase = anterior.EsMasaBase;
        FPlan->EsMasaMadre = anterior.EsMasaMadre;
        FPlan->CantidadMasasPrincipal = anterior.Masas;
        FPlan->RecalcularTotales();
        cbbRecetaPlan->SetItemIndex(cbbRecetaPlan->findData(anterior.Id));
        AdaptarPanelesReceta();
        RefrescarArbol();
        throw;
    }
}

// Base dough shows the mother dough panel and the flavour panel. Mother dough shows only the
// mother dough panel, and any other recipe shows neither.
void TfrmPlanificacionMasasProduccion::AdaptarPanelesReceta()
{
    const QString manana = QStringLiteral("Masas base a producir MAÑANA (10 kg c/u):");
    const QString extra = QStringLiteral("Masa Madre EXTRA calculada (kg):");
    if (FPlan->EsMasaBase || FPlan->EsMasaMadre) {
        pnlMasaMadreParams->setVisible(true);
        pnlRepartoSabores->setVisible(FPlan->EsMasaBase);
        lblSubrecetasInfo->setText(FPlan->EsMasaBase
                                       ? QStringLiteral("• Requiere 1er Empaste (Receta 22) y Masa Madre (Receta 3: 10 kg/masa base)")
                                       : QStringLiteral("• Receta de Masa Madre para refrescos (10 kg por cada masa base)"));
        lblMasaMadreManana->setText(manana);
        lblMasaMadreExtra->setText(extra);
        for (QWidget* w : std::initializer_list<QWidget*>{lblMasaMadreManana, lblMasaMadreExtra, edtMasasBaseManana, edtMasaMadreExtraKg})
            w->setVisible(true);
    } else {
        pnlMasaMadreParams->setVisible(false);
        pnlRepartoSabores->setVisible(false);
    }
}

std::unique_ptr<TSaborRepartoItem> TfrmPlanificacionMasasProduccion::NuevoSabor(const TProductoFinalItem& producto,
                                                                              double porcentaje) const
{
    auto s = std::make_unique<TSaborRepartoItem>();
    s->ArticuloId = producto.ArticuloId;
    s->ArticuloDesc = producto.ArticuloDesc;
    s->RecetaId = producto.RecetaId;
    s->RecetaDesc = producto.RecetaDesc;
    s->Porcentaje = porcentaje;
    s->UnidadesBase = producto.UnidadesBase;
    s->UnidadesCalculadas = RoundHalfEven(porcentaje / 100.0 * producto.UnidadesBase);
    s->UnidadesXL = s->UnidadesCalculadas;
    s->UnidadesL = 0;
    s->PrefijoLote = PrefijoDeSabor(producto.PrefijoLote, s->RecetaDesc);
    return s;
}

void TfrmPlanificacionMasasProduccion::btnAplicarMasasClick()
{
    // A mass count out of range leaves the masses untouched.
    if (!MasasDentroDeLimite()) return;
    // At least one mass, even for 0 or negative input.
    const int n = std::max(1, ParseIntOr(edtCantidadMasas->text(), 1));

    // The database answers first: when it fails, the masses in the plan, the selector and
    // the tree still belong together and nothing refers to a freed mass.
    int next = 0;
    int yaHoy = 0;
    try {
        next = dmgMain->GetNextCodigoLote();
        // The count of masses already made on that date for this recipe, used as the numbering
        // offset. Only base-dough plans ask for it.
        if (FPlan->EsMasaBase) yaHoy = LotesDeLaRecetaEn(dtpFechaLote->date());
    } catch (...) {
        RefrescarArbol();
        throw;
    }

    FPlan->CantidadMasasPrincipal = n;
    FPlan->Fecha = dtpFechaLote->date();   // the day the codes below carry
    // Cleared before the masses are freed, so no selector item is left pointing at a destroyed
    // mass.
    cbbMasaSelector->ClearItems();   // refers to the masses about to go
    FPlan->Masas.clear();
    if (FPlan->EsMasaBase) {
        // Codes are consumed in order. With next = 500: mother dough 500, first paste 501, masses
        // 502, 503 and so on.
        FPlan->LoteMasaMadreCodigo = QString::number(next++);
        FPlan->Lote1erEmpasteCodigo = QString::number(next++);
        const TProductoFinalItem* primero = ProductoEn(cbbSlotReceta1, 0);
        for (int i = 1; i <= n; ++i) {
            // Masses continue the day's numbering. With yaHoy = 2 and n = 2 they are masses 3 and
            // 4.
            auto masa = std::make_unique<TMasaBaseItem>(yaHoy + i);
            masa->LoteCodigo = QString::number(next++);
            // Each mass starts at 100% for the product listed first in slot 1, if that list has
            // any product.
            if (primero) {
                auto sabor = NuevoSabor(*primero, 100.0);
                sabor->LoteCodigo = FormatearCodigoLote(sabor->PrefijoLote, masa->NumeroMasa, dtpFechaLote->date(), masa->LoteCodigo);
                masa->Sabores.push_back(std::move(sabor));
            }
            cbbMasaSelector->AddItem(masa->NombreMasa, QVariant::fromValue<void*>(masa.get()));
            FPlan->Masas.push_back(std::move(masa));
        }
        if (cbbMasaSelector->Count() > 0) {
            cbbMasaSelector->SetItemIndex(0);
            cbbMasaSelectorChange();
        }
    } else if (FPlan->EsMasaMadre) {
        // A mother-dough plan takes only one code, so next is not advanced.
        FPlan->LoteMasaMadreCodigo = QString::number(next);
    }

    FPlan->MasasBaseManana = ParseIntOr(edtMasasBaseManana->text(), 0);
    // Zero reserved masses leaves any extra kilograms already entered as they are.
    if (FPlan->MasasBaseManana > 0) {
        FPlan->MasaMadreExtraKg = ObtenerMasaMadrePorMasa(FPlan->RecetaMasaMadreId) * FPlan->MasasBaseManana;
        MostrarExtraMasaMadre();
    }
    FPlan->RecalcularTotales();
    RefrescarArbol();
}

// Checks both mass edits. The first one out of range is reported, and nothing in the plan changes.
bool TfrmPlanificacionMasasProduccion::MasasDentroDeLimite()
{
    for (const QLineEdit* edit : {edtCantidadMasas, edtMasasBaseManana})
        if (MasasFueraDeLimite(edit->text())) {
            UI().ShowWarning(MensajeLimiteMasas(edit->text()));   // the plan stays as it was
            return false;
        }
    return true;
}

void TfrmPlanificacionMasasProduccion::MostrarExtraMasaMadre()
{
    // The guard stops the write below from re-entering edtMasaMadreExtraKgChange.
    const TFlagGuard guard(FUpdatingControls);
    edtMasaMadreExtraKg->setText(FormatFixed(FPlan->MasaMadreExtraKg, 2));
}

void TfrmPlanificacionMasasProduccion::edtMasasBaseMananaChange()
{
    // Ignored while the screen writes its own controls or before a plan exists.
    if (FUpdatingControls || !FPlan) return;
    if (!MasasDentroDeLimite()) return;
    FPlan->MasasBaseManana = ParseIntOr(edtMasasBaseManana->text(), 0);
    // The extra kilograms are recomputed from tomorrow's masses, replacing any hand-typed value.
    FPlan->MasaMadreExtraKg = FPlan->MasasBaseManana * ObtenerMasaMadrePorMasa(FPlan->RecetaMasaMadreId);
    MostrarExtraMasaMadre();
    FPlan->RecalcularTotales();
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::edtMasaMadreExtraKgChange()
{
    if (FUpdatingControls || !FPlan) return;
    // Out-of-range text is refused with a warning before anything in the plan changes.
    if (ExtraFueraDeLimite(edtMasaMadreExtraKg->text())) {
        UI().ShowWarning(MensajeLimiteExtra(edtMasaMadreExtraKg->text()));   // the plan stays as it was
        return;
    }
    FPlan->MasaMadreExtraKg = ParseDecimalComma(edtMasaMadreExtraKg->text());
    FPlan->RecalcularTotales();
    RefrescarArbol();
}

TMasaBaseItem* TfrmPlanificacionMasasProduccion::MasaSeleccionada() const
{
    // The item's data is the raw mass pointer stored by btnAplicarMasasClick. No selection gives
    // nullptr.
    return cbbMasaSelector->ItemIndex() >= 0 ? static_cast<TMasaBaseItem*>(cbbMasaSelector->SelectedData().value<void*>()) : nullptr;
}

void TfrmPlanificacionMasasProduccion::cbbMasaSelectorChange()
{
    if (TMasaBaseItem* masa = MasaSeleccionada()) CargarMasaEnSlots(masa);
}

QString TfrmPlanificacionMasasProduccion::FormatearCodigoLote(const QString& APrefijo, int ANumeroMasa, const QDate& AFecha,
                                                              const QString& ALoteBase) const
{
    return ::FormatearCodigoLote(APrefijo, ANumeroMasa, AFecha, ALoteBase);
}

// A recipe id of 0 or less means the fixed mother-dough recipe. It takes the first matching
// ingredient by process, then by ingredient order, and converts it to kg. No row, or any
// std::exception, gives porDefecto.
double TfrmPlanificacionMasasProduccion::ObtenerMasaMadrePorMasa(int ARecetaId)
{
    constexpr double porDefecto = 1.39;
    const int receta = ARecetaId <= 0 ? PlanConst::RecetaMasaMadre : ARecetaId;
    try {
        TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qMasaMadre"));
        q.SetSQL(QStringLiteral(
            "SELECT pi.cantidad_base, pi.unidad FROM ob_recetas_procesos rp JOIN ob_procesos_ingredientes pi ON pi.proceso_id = rp.id "
            "LEFT JOIN ge_materias_primas mp ON pi.id_materia_prima = mp.id LEFT JOIN ge_articulos a ON pi.id_materia_prima = a.id "
            "WHERE rp.receta_id = :receta_id   AND (pi.id_materia_prima = 3084 OR UPPER(COALESCE(mp.descripcion, a.descripcion)) "
            "LIKE '%MASA MADRE%') ORDER BY rp.id ASC, pi.id ASC LIMIT 1"));
        q.ParamByName(QStringLiteral("receta_id")).SetAsInteger(receta);
        q.Open();
        if (q.IsEmpty()) return porDefecto;
        return KgDesdeIngrediente(q.FieldByName(QStringLiteral("cantidad_base")).AsFloat(),
                                  q.FieldByName(QStringLiteral("unidad")).AsString());
    } catch (const std::exception&) {
        return porDefecto;   // a missing figure must not stop the planning
    }
}

// ---- production tree ------------------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::SuspenderArbol() { ++FArbolSuspendido; }

// Calls nest: two suspensions need two resumes. The tree is rebuilt once, on the last resume, and
// only if a refresh was asked for meanwhile.
void TfrmPlanificacionMasasProduccion::ReanudarArbol()
{
    if (FArbolSuspendido > 0 && --FArbolSuspendido == 0 && FArbolPendiente) {
        FArbolPendiente = false;
        RefrescarArbol();
    }
}

void TfrmPlanificacionMasasProduccion::RefrescarArbol()
{
    // Every change of the plan ends here.
    FPlanSinGuardar = FPlan && (FPlan->EsMasaBase || FPlan->EsMasaMadre);
    if (FArbolSuspendido > 0) {
        FArbolPendiente = true;
        return;
    }
    tvProduccion->setUpdatesEnabled(false);
    // Updates are re-enabled on every exit from this method, including exceptions.
    struct TResume {
        QTreeWidget* Tree;
        ~TResume() { Tree->setUpdatesEnabled(true); }
    } resume{tvProduccion};

    // The pointer is only compared after the rebuild, never dereferenced, so a freed object simply
    // matches no node.
    void* recordado = nullptr;
    if (QTreeWidgetItem* sel = tvProduccion->currentItem()) recordado = sel->data(0, ObjectRole).value<void*>();
    tvProduccion->clear();

    // New nodes go under the parent when one is given; otherwise they become top-level items of
    // the tree.
    const auto add = [](QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, TNodeKind kind, void* object) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, text);
        item->setToolTip(0, text);
        item->setData(0, KindRole, static_cast<int>(kind));
        item->setData(0, ObjectRole, QVariant::fromValue(object));
        return item;
    };
    const TPlanFabricacion& p = *FPlan;
    const QString obrador = cbbObrador->Text().isEmpty() ? QStringLiteral("Obrador Central") : cbbObrador->Text();
    const QString almacen = cbbAlmacen->Text().isEmpty() ? QStringLiteral("Almacén Central") : cbbAlmacen->Text();
    const QString fecha = dtpFechaLote->date().toString(QStringLiteral("dd/MM/yyyy"));
    QTreeWidgetItem* root = add(nullptr, tvProduccion,
                                QStringLiteral("📅 Plan de Producción: %1 | %2 | %3").arg(fecha, obrador, almacen), nkNone, nullptr);

    // Sum of UnidadesXL over all shares. For an ordinary recipe it is the number of masses.
    int unidades = 0;
    if (p.EsMasaBase) {
        if (p.RequiereMasaMadre) {
            QString text;
            if (p.MasasBaseManana < 1)
                text = QStringLiteral("🌾 MASA MADRE (Receta 3) (Lote: %1) - Total a Elaborar: %2 kg (Hoy: %3 kg | Extra: %4 kg)")
                           .arg(p.LoteMasaMadreCodigo, FormatFixed(p.MasaMadreTotalKg, 2), FormatFixed(p.MasaMadreHoyKg, 2),
                                FormatFixed(p.MasaMadreExtraKg, 2));
            else
                text = QStringLiteral("🌾 MASA MADRE (Receta 3) (Lote: %1) - Total a Elaborar: %2 kg (Hoy: %3 kg | Reserva Mañana "
                                      "[%4 masas x %5 kg]: %6 kg)")
                           .arg(p.LoteMasaMadreCodigo, FormatFixed(p.MasaMadreTotalKg, 2), FormatFixed(p.MasaMadreHoyKg, 2),
                                QString::number(p.MasasBaseManana), FormatFixed(ObtenerMasaMadrePorMasa(p.RecetaMasaMadreId), 3),
                                FormatFixed(p.MasaMadreExtraKg, 2));
            add(root, nullptr, text, nkPlan, FPlan.get());
        }
        if (p.Requiere1erEmpaste)
            add(root, nullptr,
                QStringLiteral("🥣 1ER EMPASTE (Receta 22) (Lote: %1) - %2 masas (%3 kg)")
                    .arg(p.Lote1erEmpasteCodigo, QString::number(p.CantidadMasasPrincipal),
                         FormatFixed(p.CantidadMasasPrincipal * PlanConst::KgPrimerEmpastePorMasa, 1)),
                nkNone, nullptr);
        QTreeWidgetItem* segundo = add(root, nullptr,
                                       QStringLiteral("🍞 2º EMPASTE - MASA BASE (Receta 5) - %1 masas planificadas").arg(p.Masas.size()),
                                       nkNone, nullptr);
        for (const auto& masa : p.Masas) {
            const double total = masa->TotalPorcentaje();
            // Same 0.01 tolerance as RepartoCompleto, so the tree and the save agree on which
            // masses are complete.
            const QString estado = std::abs(total - 100.0) < 0.01 ? QStringLiteral("100% Repartido")
                                                                   : FmtPorcentaje(total) + QStringLiteral(" Pendiente");
            QTreeWidgetItem* nodoMasa = add(segundo, nullptr,
                                            QStringLiteral("🔹 %1 (Lote: %2) - %3").arg(masa->NombreMasa, masa->LoteCodigo, estado),
                                            nkMasa, masa.get());
            for (const auto& s : masa->Sabores) {
                add(nodoMasa, nullptr,
                    QStringLiteral("✨ [%1] %2 | Lote: %3 | Est.: %4 uds")
                        .arg(FmtPorcentaje(s->Porcentaje), s->ArticuloDesc, s->LoteCodigo, QString::number(s->UnidadesXL)),
                    nkSabor, s.get());
                unidades += s->UnidadesXL;
            }
        }
    } else if (p.EsMasaMadre) {
        QString text;
        if (p.MasasBaseManana < 1)
            text = QStringLiteral("🌾 MASA MADRE (Lote: %1) - %2 masas hoy (%3 kg) | Extra: %4 kg | Total a Elaborar: %5 kg")
                       .arg(p.LoteMasaMadreCodigo, QString::number(p.CantidadMasasPrincipal), FormatFixed(p.MasaMadreHoyKg, 1),
                            FormatFixed(p.MasaMadreExtraKg, 2), FormatFixed(p.MasaMadreTotalKg, 2));
        else
            text = QStringLiteral("🌾 MASA MADRE (Lote: %1) - %2 masas hoy (%3 kg) | Reserva mañana [%4 masas x %5 kg]: %6 kg | "
                                  "Total a Elaborar: %7 kg")
                       .arg(p.LoteMasaMadreCodigo, QString::number(p.CantidadMasasPrincipal), FormatFixed(p.MasaMadreHoyKg, 1),
                            QString::number(p.MasasBaseManana), FormatFixed(ObtenerMasaMadrePorMasa(p.RecetaMasaMadreId), 3),
                            FormatFixed(p.MasaMadreExtraKg, 2), FormatFixed(p.MasaMadreTotalKg, 2));
        add(root, nullptr, text, nkPlan, FPlan.get());
    } else {
        add(root, nullptr,
            QStringLiteral("📦 %1 - %2 masas / unidades planificadas").arg(p.RecetaPrincipalDesc, QString::number(p.CantidadMasasPrincipal)),
            nkNone, nullptr);
        unidades = p.CantidadMasasPrincipal;
    }

    // Every node open, as expanding all would leave it, but without laying out the whole tree
    // (the tree lays itself out when it is next shown).
    for (QTreeWidgetItemIterator it(tvProduccion, QTreeWidgetItemIterator::HasChildren); *it; ++it) (*it)->setExpanded(true);
    // Selects again the node of the object that was current before the rebuild, if it still
    // exists.
    if (recordado) {
        for (QTreeWidgetItemIterator it(tvProduccion); *it; ++it)
            if ((*it)->data(0, ObjectRole).value<void*>() == recordado) {
                tvProduccion->setCurrentItem(*it);
                break;
            }
    }

    const int masas = static_cast<int>(p.Masas.size());
    lblKpiTreeMasas->setText(QStringLiteral("Masas Base: %1").arg(masas));
    lblKpiTreeMM->setText(QStringLiteral("Masa Madre: %1 kg").arg(FormatFixed(p.MasaMadreTotalKg, 1)));
    lblKpiTreeUds->setText(QStringLiteral("Panettones Est.: %1 uds").arg(unidades));
    lblKpiMasasVal->setText(QString::number(masas));
    lblKpiUnidadesVal->setText(QString::number(unidades));
    AjustarAnchoArbol();
}

void TfrmPlanificacionMasasProduccion::AjustarAnchoArbol()
{
    // Measuring every line costs text shaping: only worth it where someone sees the tree.
    if (!tvProduccion->isVisible()) return;
    // Sizes the column to its widest line.
    tvProduccion->resizeColumnToContents(0);
    const int visible = tvProduccion->viewport()->width();
    // Never narrower than the viewport, so a selected row is highlighted across the whole width.
    if (tvProduccion->columnWidth(0) < visible) tvProduccion->setColumnWidth(0, visible);   // selection across the row
}

void TfrmPlanificacionMasasProduccion::ModificarLoteSeleccionado()
{
    QTreeWidgetItem* node = tvProduccion->currentItem();
    const int kind = node ? node->data(0, KindRole).toInt() : nkNone;
    // Null unless the node's object is still in the plan, so a stale node never reaches the casts
    // below.
    void* object = ObjetoDeNodo(node);
    if (kind == nkNone || !object) {
        UI().ShowInformation(QStringLiteral("Seleccione en el árbol una masa o un producto/sabor para modificar su código de lote."));
        return;
    }
    const QDate fecha = dtpFechaLote->date();
    if (kind == nkSabor) {
        auto* sabor = static_cast<TSaborRepartoItem*>(object);
        QString value = sabor->LoteCodigo;
        // Cancel or blank input leaves the code unchanged.
        if (!UI().InputQuery(QStringLiteral("Modificar Código de Lote"),
                             QStringLiteral("Modificar código de lote para:\r\n• Producto: %1\r\n• Reparto: %2 (Est.: %3 uds)")
                                 .arg(sabor->ArticuloDesc, FmtPorcentaje(sabor->Porcentaje), QString::number(sabor->UnidadesXL)),
                             value) ||
            value.trimmed().isEmpty())
            return;
        sabor->LoteCodigo = value.trimmed();
        RefrescarArbol();
        // The slots are reloaded only when the edited share belongs to the mass they show.
        if (TMasaBaseItem* masa = MasaSeleccionada())
            for (const auto& s : masa->Sabores)
                if (s.get() == sabor) {
                    CargarMasaEnSlots(masa);
                    break;
                }
    } else if (kind == nkMasa) {
        auto* masa = static_cast<TMasaBaseItem*>(object);
        QString value = masa->LoteCodigo;
        if (!UI().InputQuery(QStringLiteral("Modificar Lote de Masa Base"),
                             QStringLiteral("Modificar código de lote para la masa base:\r\n• %1").arg(masa->NombreMasa), value) ||
            value.trimmed().isEmpty())
            return;
        masa->LoteCodigo = value.trimmed();
        // A new mass code regenerates every share code of that mass, overwriting codes typed by
        // hand.
        for (const auto& s : masa->Sabores) s->LoteCodigo = FormatearCodigoLote(s->PrefijoLote, masa->NumeroMasa, fecha, masa->LoteCodigo);
        if (MasaSeleccionada() == masa) CargarMasaEnSlots(masa);
        RefrescarArbol();
    } else {
        QString value = FPlan->LoteMasaMadreCodigo;
        if (!UI().InputQuery(QStringLiteral("Modificar Lote de Masa Madre"), QStringLiteral("Modificar código de lote para la Masa Madre:"),
                             value) ||
            value.trimmed().isEmpty())
            return;
        FPlan->LoteMasaMadreCodigo = value.trimmed();
        RefrescarArbol();
    }
}

// Looks the pointer up among the plan's current masses and shares. The pointer itself is not
// dereferenced.
void* TfrmPlanificacionMasasProduccion::ObjetoDeNodo(const QTreeWidgetItem* node) const
{
    // A node's object is only used once the plan is seen to hold it: a node must never lead
    // to a mass or share that is gone.
    if (!node || !FPlan) return nullptr;
    void* object = node->data(0, ObjectRole).value<void*>();
    if (!object) return nullptr;
    switch (node->data(0, KindRole).toInt()) {
    case nkPlan: return object == FPlan.get() ? object : nullptr;
    case nkMasa:
        for (const auto& masa : FPlan->Masas)
            if (masa.get() == object) return object;
        return nullptr;
    case nkSabor:
        for (const auto& masa : FPlan->Masas)
            for (const auto& sabor : masa->Sabores)
                if (sabor.get() == object) return object;
        return nullptr;
    default: return nullptr;
    }
}

void TfrmPlanificacionMasasProduccion::btnModificarLoteClick() { ModificarLoteSeleccionado(); }

void TfrmPlanificacionMasasProduccion::tvProduccionDblClick()
{
    // Double clicks on headers or stale nodes do nothing, without the hint that the button shows.
    if (ObjetoDeNodo(tvProduccion->currentItem())) ModificarLoteSeleccionado();
}

bool TfrmPlanificacionMasasProduccion::tvProduccionKeyDown(int key)
{
    // F2, Return and Enter open the code editor. Any other key goes on to the tree.
    if (key != Qt::Key_F2 && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    ModificarLoteSeleccionado();
    return true;
}

bool TfrmPlanificacionMasasProduccion::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == tvProduccion && event->type() == QEvent::Show) ||
        (watched == tvProduccion->viewport() && event->type() == QEvent::Resize))
        AjustarAnchoArbol();
    // The key handler runs through RunHandler. A consumed key returns true so the tree does not
    // also act on it.
    if (watched == tvProduccion && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        RunHandler([&] { consumed = tvProduccionKeyDown(key); });
        return consumed;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- flavour slots and templates ------------------------------------------------------------

const TProductoFinalItem* TfrmPlanificacionMasasProduccion::ProductoEn(const TComboBox* AList, int AIndex)
{
    // An index out of range, including -1 for no selection, gives nullptr.
    if (AIndex < 0 || AIndex >= AList->Count()) return nullptr;
    return static_cast<const TProductoFinalItem*>(AList->itemData(AIndex).value<void*>());
}

// Matches by article id when there is one, otherwise by case-insensitive item text. It returns -1
// when nothing matches.
int TfrmPlanificacionMasasProduccion::BuscarIndiceProducto(const TComboBox* AList, int AArticuloId,
                                                           const QString& AArticuloDesc) const
{
    if (AArticuloId > 0)
        for (int i = 0; i < AList->Count(); ++i)
            if (const TProductoFinalItem* p = ProductoEn(AList, i); p && p->ArticuloId == AArticuloId) return i;
    for (int i = 0; i < AList->Count(); ++i)
        if (AList->itemText(i).compare(AArticuloDesc, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TfrmPlanificacionMasasProduccion::CargarMasaEnSlots(TMasaBaseItem* AMasa)
{
    {
        // The guard keeps the slot handlers from writing these half-loaded values back into the
        // mass.
        const TFlagGuard guard(FUpdatingControls);
        for (int k = 1; k <= 4; ++k) {
            SlotPorc(k)->SelectText(QStringLiteral("0%"));
            SlotLote(k)->clear();
        }
        if (AMasa) {
            // Only the first four shares have slots; any further ones are not shown.
            const int shown = std::min<int>(4, static_cast<int>(AMasa->Sabores.size()));
            for (int k = 1; k <= shown; ++k) {
                const TSaborRepartoItem& s = *AMasa->Sabores[k - 1];
                SlotPorc(k)->SelectText(FmtPorcentaje(s.Porcentaje));
                const int index = BuscarIndiceProducto(SlotReceta(k), s.ArticuloId, s.ArticuloDesc);
                // A product not found in the list leaves that slot's previous selection.
                if (index >= 0) SlotReceta(k)->SetItemIndex(index);
                SlotLote(k)->setText(s.LoteCodigo);
            }
        }
    }
    // Run after the guard ends, so the total label reflects the loaded slots.
    ActualizarSumaPorcentajes();
}

// Rebuilds every share of the mass from the four slots. Callers then rebuild the tree, which drops
// nodes pointing to the freed shares.
void TfrmPlanificacionMasasProduccion::GuardarSlotsEnMasa(TMasaBaseItem* AMasa)
{
    if (!AMasa) return;
    AMasa->Sabores.clear();
    const QDate fecha = dtpFechaLote->date();
    for (int k = 1; k <= 4; ++k) {
        const double p = PorcentajeDeTexto(SlotPorc(k)->Text());
        const TProductoFinalItem* producto = ProductoEn(SlotReceta(k), SlotReceta(k)->ItemIndex());
        // A slot with 0% or no product adds no share, and its code edit is emptied.
        if (p <= 0 || !producto) {
            // Guarded: emptying the edit is the screen's own write, not a user edit that
            // would start this rewrite again half-way through.
            const TFlagGuard guard(FUpdatingControls);
            SlotLote(k)->clear();
            continue;
        }
        auto sabor = NuevoSabor(*producto, p);
        const QString typed = SlotLote(k)->text().trimmed();
        // A code typed in the slot is kept. Only an empty one is derived from the mass.
        if (!typed.isEmpty()) {
            sabor->LoteCodigo = typed;
        } else {
            sabor->LoteCodigo = FormatearCodigoLote(sabor->PrefijoLote, AMasa->NumeroMasa, fecha, AMasa->LoteCodigo);
            const TFlagGuard guard(FUpdatingControls);
            SlotLote(k)->setText(sabor->LoteCodigo);
        }
        AMasa->Sabores.push_back(std::move(sabor));
    }
}

void TfrmPlanificacionMasasProduccion::ActualizarSumaPorcentajes()
{
    double suma = 0;
    for (int k = 1; k <= 4; ++k) suma += PorcentajeDeTexto(SlotPorc(k)->Text());
    // Shows green when the sum is within 0.01 of 100, otherwise red with the rounded sum.
    if (std::abs(suma - 100.0) < 0.01) {
        lblSumaPorc->setText(QStringLiteral("Total Reparto Masa: 100% (Correcto)"));
        TAppTheme::SetTextColor(lblSumaPorc, QColor(0x00, 0x80, 0x00));
    } else {
        lblSumaPorc->setText(QStringLiteral("Total Reparto Masa: %1 (Debe sumar 100%)").arg(FmtPorcentaje(suma)));
        TAppTheme::SetTextColor(lblSumaPorc, QColor(0xFF, 0x00, 0x00));
    }
}

// `porcentajes` must hold four entries. Slots up to slotsConSabor with no product get the k-th
// product of their list, if that list is long enough.
void TfrmPlanificacionMasasProduccion::AplicarPlantilla(const QStringList& porcentajes, int slotsConSabor)
{
    {
        const TFlagGuard guard(FUpdatingControls);
        for (int k = 1; k <= 4; ++k) {
            SlotPorc(k)->SelectText(porcentajes[k - 1]);
            SlotLote(k)->clear();
        }
        for (int k = 1; k <= slotsConSabor; ++k)
            if (SlotReceta(k)->ItemIndex() < 0 && SlotReceta(k)->Count() >= k) SlotReceta(k)->SetItemIndex(k - 1);
    }
    ActualizarSumaPorcentajes();
    // Writes the template into the selected mass and refreshes the tree.
    btnGuardarMasaRepartoClick();
}

void TfrmPlanificacionMasasProduccion::btnTpl100Click()
{
    AplicarPlantilla({QStringLiteral("100%"), QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%")}, 1);
}

void TfrmPlanificacionMasasProduccion::btnTpl5050Click()
{
    AplicarPlantilla({QStringLiteral("50%"), QStringLiteral("50%"), QStringLiteral("0%"), QStringLiteral("0%")}, 2);
}

void TfrmPlanificacionMasasProduccion::btnTpl7525Click()
{
    AplicarPlantilla({QStringLiteral("75%"), QStringLiteral("25%"), QStringLiteral("0%"), QStringLiteral("0%")}, 2);
}

void TfrmPlanificacionMasasProduccion::btnTpl4x25Click()
{
    AplicarPlantilla({QStringLiteral("25%"), QStringLiteral("25%"), QStringLiteral("25%"), QStringLiteral("25%")}, 4);
}

void TfrmPlanificacionMasasProduccion::cbbSlotPorcChange(int)
{
    if (FUpdatingControls) return;
    ActualizarSumaPorcentajes();
    btnGuardarMasaRepartoClick();
}

void TfrmPlanificacionMasasProduccion::cbbSlotRecetaChange(int slot)
{
    if (FUpdatingControls) return;
    const TMasaBaseItem* masa = MasaSeleccionada();
    // Without a selected mass, the code uses mass number 1 and an empty base code.
    const int numero = masa ? masa->NumeroMasa : 1;
    const QString base = masa ? masa->LoteCodigo : QString();
    TComboBox* list = SlotReceta(slot);
    const TProductoFinalItem* producto = ProductoEn(list, list->ItemIndex());
    if (producto) {
        // A product without a prefix uses "P".
        const QString prefijo = producto->PrefijoLote.isEmpty() ? QStringLiteral("P") : producto->PrefijoLote;
        SlotLote(slot)->setText(FormatearCodigoLote(prefijo, numero, dtpFechaLote->date(), base));
    }
    btnGuardarMasaRepartoClick();
}

void TfrmPlanificacionMasasProduccion::edtSlotLoteChange(int)
{
    if (FUpdatingControls) return;
    // Typed codes are copied into the selected mass at once.
    if (TMasaBaseItem* masa = MasaSeleccionada()) {
        GuardarSlotsEnMasa(masa);
        RefrescarArbol();
    }
}

void TfrmPlanificacionMasasProduccion::btnGuardarMasaRepartoClick()
{
    if (TMasaBaseItem* masa = MasaSeleccionada()) {
        GuardarSlotsEnMasa(masa);
        RefrescarArbol();
    }
}
