// The planning screen's life (created, shown, closed), the options both modes share (batch date,
// warehouse, workshop) and the catalogs it lists. Its widgets are built in _Construccion.

#include "frm_PlanificacionMasasProduccion.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uDataSetGrid.h"
#include "uExceptions.h"
#include "uImprimirEtiquetas.h"
#include "uPlanRules.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// The control of a slot among the four; any other number is refused, never read past.
template <typename T>
T* SlotControl(T* const (&all)[4], int slot)
{
    // Slots are numbered 1 to 4 as the form shows them, so slot 1 reads index 0; 0 or 5, for
    // example, throws instead of reading outside the array.
    if (slot < 1 || slot > 4) throw Exception(QStringLiteral("Hueco de sabor no válido: %1 (son del 1 al 4)").arg(slot));
    return all[slot - 1];
}

}  // namespace

TComboBox* TfrmPlanificacionMasasProduccion::SlotPorc(int slot) const
{
    // The array is rebuilt from the four member pointers on each call, and the widget itself is
    // returned.
    TComboBox* const all[] = {cbbSlotPorc1, cbbSlotPorc2, cbbSlotPorc3, cbbSlotPorc4};
    return SlotControl(all, slot);
}

TComboBox* TfrmPlanificacionMasasProduccion::SlotReceta(int slot) const
{
    TComboBox* const all[] = {cbbSlotReceta1, cbbSlotReceta2, cbbSlotReceta3, cbbSlotReceta4};
    return SlotControl(all, slot);
}

QLineEdit* TfrmPlanificacionMasasProduccion::SlotLote(int slot) const
{
    QLineEdit* const all[] = {edtSlotLote1, edtSlotLote2, edtSlotLote3, edtSlotLote4};
    return SlotControl(all, slot);
}

void TfrmPlanificacionMasasProduccion::SetFechaLote(const QDate& date)
{
    // The blocker keeps a date set from code from emitting the date edit's change signal, so a
    // programmatic date does not run the date handlers.
    const QSignalBlocker block(dtpFechaLote);
    dtpFechaLote->setDate(date);
}

void TfrmPlanificacionMasasProduccion::SetActivePage(QWidget* page)
{
    // The mode page is chosen from code without emitting the tab widget's change signal, so
    // pcModoChange does not recalculate on its own.
    const QSignalBlocker block(pcModo);
    pcModo->setCurrentWidget(page);
}

void TfrmPlanificacionMasasProduccion::FormCreate()
{
    // All four queries below run on dmgMain's connection, so the screen cannot start without it.
    if (!dmgMain) throw Exception(QStringLiteral("El módulo de datos dmgMain no está creado"));
    TAppTheme::ApplyToForm(this);
    // The change handlers check FPlan and do nothing until it exists.
    FPlan = std::make_unique<TPlanFabricacion>();
    FProductosFinales.clear();
    FUpdatingControls = false;
    for (int k = 1; k <= 4; ++k) SlotReceta(k)->setMaxVisibleItems(15);
    FEmpresaId = 0;
    FFechaEntregaVal = 0;
    FEstadoIndex = 0;
    FFiltrarFecha = false;
    // The default filter range runs from today to 30 days later.
    FFechaDesde = QDate::currentDate();
    FFechaHasta = QDate::currentDate().addDays(30);
    FSearch.clear();
    // Each query is reused through Close, SetSQL and Open rather than being created per call.
    qAlmacenes = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qAlmacenes"));
    qObradores = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qObradores"));
    qCargaPlan = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qCargaPlan"));
    qExec = std::make_unique<TDbQuery>(dmgMain->dbConn.get(), QStringLiteral("qExec"));
    // The memory tables are prepared before their grid columns are configured.
    PrepararTablasDeficit();
    ConfigurarColumnasDeficit();
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TfrmPlanificacionMasasProduccion::FormDestroy()
{
    // The grids watch the memory tables, which go before the widgets do.
    UnbindGrid(dbgRecetas);
    UnbindGrid(dbgArticulos);
    // The combo boxes point at the products and masses: empty them before the objects go.
    for (int k = 1; k <= 4; ++k) SlotReceta(k)->ClearItems();
    cbbMasaSelector->ClearItems();
    FProductosFinales.clear();
    // The plan goes only after the selectors that hold raw pointers to its masses have been
    // emptied.
    FPlan.reset();
    qAlmacenes.reset();
    qObradores.reset();
    qCargaPlan.reset();
    qExec.reset();
}

void TfrmPlanificacionMasasProduccion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Start-up runs once per opening: restoring a minimised window shows it again, and that
    // must not replace the plan being edited.
    if (FAbierta) return;
    // The flag is set before FormShow runs, so a second show during the same opening returns
    // above.
    FAbierta = true;
    RunHandler([this] { FormShow(); });
}

void TfrmPlanificacionMasasProduccion::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising hides the window spontaneously; closing it ends the opening. Hosted in a
    // tab, another tab in front hides it only with its page: it stays open.
    if (!event->spontaneous() && !isMinimized() && isHidden()) FAbierta = false;
}

void TfrmPlanificacionMasasProduccion::keyPressEvent(QKeyEvent* event)
{
    // A dialog closes on Esc, and the plan in memory would go with it: only " Cerrar" and the
    // window's close button close this screen.
    if (event->matches(QKeySequence::Cancel)) {
        // Accepting the key keeps it from reaching QDialog, which would reject and close the
        // window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPlanificacionMasasProduccion::closeEvent(QCloseEvent* event)
{
    bool permitido = true;
    // PuedeCerrarse may ask a question and save the plan, so it runs through RunHandler like the
    // other handlers.
    RunHandler([&] { permitido = PuedeCerrarse(); });
    if (!permitido) {
        // An ignored close event leaves the window open and the plan untouched.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmPlanificacionMasasProduccion::PuedeCerrarse()
{
    // With nothing unsaved the window closes without asking.
    if (!FPlanSinGuardar) return true;
    const int respuesta =
        UI().Message(TMessageKind::Confirmation, QString(),
                     QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"),
                     TButtons::YesNoCancel);
    if (respuesta == mrYes) {
        btnGuardarPlanClick();
        return !FPlanSinGuardar;   // a refused or failed save keeps the screen open
    }
    // Only No closes without saving; Cancel, or any other answer, keeps the screen open.
    return respuesta == mrNo;
}

void TfrmPlanificacionMasasProduccion::MostrarPlan(QWidget* AOwner, int AEmpresaId, int AFechaEntregaVal, int AEstadoIndex,
                                                   bool AFiltrarFecha, const QDate& AFechaDesde, const QDate& AFechaHasta,
                                                   const QString& ASearch)
{
    // The fields are set after construction and before the modal show, so FormShow, which runs on
    // the first show, reads these values.
    TfrmPlanificacionMasasProduccion screen(AOwner);
    screen.FEmpresaId = AEmpresaId;
    screen.FFechaEntregaVal = AFechaEntregaVal;
    screen.FEstadoIndex = AEstadoIndex;
    screen.FFiltrarFecha = AFiltrarFecha;
    screen.FFechaDesde = AFechaDesde;
    screen.FFechaHasta = AFechaHasta;
    screen.FSearch = ASearch;
    // The screen opens on the order calculation page, but FormShow still falls back to the manual
    // page when there is no company.
    screen.SetActivePage(screen.tsCalculoPedidos);
    UI().ShowModal(&screen);
}

void TfrmPlanificacionMasasProduccion::SetModoControles(bool automatico)
{
    // Controls that belong only to the automatic mode, and those that belong only to the manual
    // mode.
    const std::initializer_list<QWidget*> automaticos{chkSoloConDeficit, btnRecalcular, btnGenerarLoteReceta, btnGenerarTodosLotes};
    const std::initializer_list<QWidget*> manuales{btnGuardarPlan, btnVerInforme, btnEtiquetas};
    // Hide before showing: the buttons of both modes at once would need a wider footer than
    // the window has, and the window would grow to make room.
    for (QWidget* w : automatico ? manuales : automaticos) w->setVisible(false);
    for (QWidget* w : automatico ? automaticos : manuales) w->setVisible(true);
    // The production orders button shows in both modes.
    btnVerOrdenesFabricacion->setVisible(true);
}

void TfrmPlanificacionMasasProduccion::FormShow()
{
    // The plan proposed at opening is not the planner's work yet: closing asks nothing.
    const auto propuesto = qScopeGuard([this] { FPlanSinGuardar = false; });
    SetFechaLote(QDate::currentDate());
    CargarAlmacenes();
    CargarObradores();
    CargarRecetas();
    // With FEmpresaId 5 and the calculation page active, the screen computes the order deficits;
    // with FEmpresaId 0 it switches to the manual page and proposes a plan for the first recipe.
    if (FEmpresaId > 0 && pcModo->currentWidget() == tsCalculoPedidos) {
        SetModoControles(true);
        CalcularDeficitPedidos();
        return;
    }
    SetActivePage(tsPlanManual);
    SetModoControles(false);
    if (cbbRecetaPlan->Count() > 0) {
        // Selecting the first recipe and running its change handler builds the plan proposed at
        // opening.
        cbbRecetaPlan->SetItemIndex(0);
        cbbRecetaPlanChange();
    }
}

void TfrmPlanificacionMasasProduccion::pcModoChange()
{
    const bool automatico = pcModo->currentWidget() == tsCalculoPedidos;
    SetModoControles(automatico);
    // The deficit is recalculated only while its table is empty, so moving between the tabs keeps
    // results already computed.
    if (automatico && mtRecetas.IsEmpty()) CalcularDeficitPedidos();
}

void TfrmPlanificacionMasasProduccion::dtpFechaLoteChange()
{
    // Before FormCreate has built the plan there is nothing to update.
    if (!FPlan) return;
    const QDate antes = FPlan->Fecha;
    FPlan->Fecha = dtpFechaLote->date();
    // The masses and their shares are the planner's work: a new date only changes the codes
    // that carry the day.
    if (FPlan->Masas.empty() || !antes.isValid()) {
        // With no masses yet, or no earlier date to compare codes against, the masses are built
        // anew for the new date.
        btnAplicarMasasClick();
        return;
    }
    // Otherwise the existing masses are only renumbered and their codes rewritten.
    ActualizarCodigosDelDia(antes);
}

int TfrmPlanificacionMasasProduccion::LotesDeLaRecetaEn(const QDate& AFecha)
{
    qExec->Close();
    // Counts the active batches that the plan's main recipe already has on the given date.
    qExec->SetSQL(QStringLiteral("SELECT COUNT(*) AS total_hoy FROM ge_lotes WHERE fecha = :fecha AND id_receta = :id_receta AND activo = 1"));
    qExec->ParamByName(QStringLiteral("fecha")).SetAsDate(AFecha);
    qExec->ParamByName(QStringLiteral("id_receta")).SetAsInteger(FPlan->RecetaPrincipalId);
    qExec->Open();
    const int total = qExec->FieldByName(QStringLiteral("total_hoy")).AsInteger();
    qExec->Close();
    return total;
}

void TfrmPlanificacionMasasProduccion::ActualizarCodigosDelDia(const QDate& AAntes)
{
    const QDate fecha = FPlan->Fecha;
    // The masses are numbered after the batches the recipe already has on the new day.
    const int yaHoy = FPlan->EsMasaBase ? LotesDeLaRecetaEn(fecha) : 0;
    int numero = yaHoy;
    for (const auto& masa : FPlan->Masas) {
        const int antes = masa->NumeroMasa;
        // The old number is kept so the loop can rebuild the code each flavour had under it and
        // compare.
        masa->NumeroMasa = ++numero;
        masa->NombreMasa = TMasaBaseItem(numero).NombreMasa;
        for (const auto& s : masa->Sabores)
            // A code the planner typed stays as typed.
            if (s->LoteCodigo == FormatearCodigoLote(s->PrefijoLote, antes, AAntes, masa->LoteCodigo))
                s->LoteCodigo = FormatearCodigoLote(s->PrefijoLote, masa->NumeroMasa, fecha, masa->LoteCodigo);
    }
    // The selector entries point at the masses themselves, so only their texts need the new names.
    for (int i = 0; i < cbbMasaSelector->Count(); ++i)
        if (auto* masa = static_cast<TMasaBaseItem*>(cbbMasaSelector->itemData(i).value<void*>()))
            cbbMasaSelector->setItemText(i, masa->NombreMasa);
    // The selected mass is loaded into the slots again so they show its new codes.
    if (TMasaBaseItem* masa = MasaSeleccionada()) CargarMasaEnSlots(masa);
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::cbbAlmacenChange()
{
    if (!FPlan) return;
    // GetAlmacenIdSeleccionado gives 1 when nothing valid is selected.
    FPlan->AlmacenId = GetAlmacenIdSeleccionado();
    // With no selection, the name keeps its previous value while the id falls back to 1.
    if (cbbAlmacen->ItemIndex() >= 0) FPlan->AlmacenNombre = cbbAlmacen->Text();
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::cbbObradorChange()
{
    if (!FPlan) return;
    FPlan->ObradorId = GetObradorIdSeleccionado();
    if (cbbObrador->ItemIndex() >= 0) FPlan->ObradorNombre = cbbObrador->Text();
    RefrescarArbol();
}

void TfrmPlanificacionMasasProduccion::btnCerrarClick() { close(); }

void TfrmPlanificacionMasasProduccion::btnVerOrdenesFabricacionClick()
{
    // When no callback is set the button does nothing.
    if (AbrirOrdenesFabricacion) AbrirOrdenesFabricacion(this);
}

void TfrmPlanificacionMasasProduccion::btnEtiquetasClick()
{
    // The save wrote (or reused) one batch per flavour code on the batch date in the workshop.
    QStringList codigos;
    // Codes are gathered mass by mass and flavour by flavour; flavours without a code are skipped.
    for (const auto& masa : FPlan->Masas)
        for (const auto& sabor : masa->Sabores)
            if (!sabor->LoteCodigo.isEmpty()) codigos << sabor->LoteCodigo;
    const QDate fecha = dtpFechaLote->date();
    // The labels are read back for those codes on the batch date and the selected workshop; an
    // empty result sends the user to save first.
    const std::vector<TEtiquetaStock> filas = CargarEtiquetasLotes(codigos, fecha, GetObradorIdSeleccionado());
    if (filas.empty()) {
        UI().ShowInformation(QStringLiteral("Guarde la planificación antes de imprimir las etiquetas de sus lotes."));
        return;
    }
    // The print job name carries the batch date.
    ImprimirEtiquetas(this, filas, QStringLiteral("Etiquetas_Planificacion_") + fecha.toString(QStringLiteral("yyyyMMdd")));
}

// ---- catalogs -------------------------------------------------------------------------------

void TfrmPlanificacionMasasProduccion::CargarAlmacenes()
{
    // The combo is emptied and refilled on every call, so a repeated load leaves no duplicate
    // entries.
    cbbAlmacen->ClearItems();
    qAlmacenes->Close();
    qAlmacenes->SetSQL(QStringLiteral("SELECT id, descripcion FROM ge_almacenes WHERE activo = 1 ORDER BY descripcion ASC"));
    qAlmacenes->Open();
    for (qAlmacenes->First(); !qAlmacenes->Eof(); qAlmacenes->Next())
        cbbAlmacen->AddItem(qAlmacenes->FieldByName(QStringLiteral("descripcion")).AsString(),
                            qAlmacenes->FieldByName(QStringLiteral("id")).AsInteger());
    qAlmacenes->Close();
    // The first warehouse is selected and written into the plan directly.
    if (cbbAlmacen->Count() > 0) {
        cbbAlmacen->SetItemIndex(0);
        FPlan->AlmacenId = cbbAlmacen->SelectedData().toInt();
        FPlan->AlmacenNombre = cbbAlmacen->Text();
    }
}

void TfrmPlanificacionMasasProduccion::CargarObradores()
{
    cbbObrador->ClearItems();
    qObradores->Close();
    // Ordered by id, so the workshop proposed by default is the one with the lowest id.
    qObradores->SetSQL(QStringLiteral("SELECT id, nombre FROM ge_obradores WHERE activo = 1 ORDER BY id ASC"));
    qObradores->Open();
    for (qObradores->First(); !qObradores->Eof(); qObradores->Next())
        cbbObrador->AddItem(qObradores->FieldByName(QStringLiteral("nombre")).AsString(),
                            qObradores->FieldByName(QStringLiteral("id")).AsInteger());
    qObradores->Close();
    if (cbbObrador->Count() > 0) {
        cbbObrador->SetItemIndex(0);
        FPlan->ObradorId = cbbObrador->SelectedData().toInt();
        FPlan->ObradorNombre = cbbObrador->Text();
    }
}

void TfrmPlanificacionMasasProduccion::CargarRecetas()
{
    // The slot combos hold raw pointers into FProductosFinales, so they are emptied before the
    // products are destroyed.
    cbbRecetaPlan->ClearItems();
    for (int k = 1; k <= 4; ++k) SlotReceta(k)->ClearItems();
    FProductosFinales.clear();

    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qRecetas"));
    // Base masses come first, then mother doughs, then the rest by name.
    q.Open(QStringLiteral("SELECT id, descripcion, es_masa_madre, es_masa_base, prefijo_lote FROM ob_recetas WHERE activo = 1 "
                          "ORDER BY es_masa_base DESC, es_masa_madre DESC, descripcion ASC"));
    for (q.First(); !q.Eof(); q.Next())
        cbbRecetaPlan->AddItem(q.FieldByName(QStringLiteral("descripcion")).AsString(), q.FieldByName(QStringLiteral("id")).AsInteger());

    // Each product is added to all four slot combos by raw pointer and then moved into
    // FProductosFinales; the object stays on the heap at the same address when the vector grows,
    // so the pointers stay valid.
    const auto addProduct = [this](std::unique_ptr<TProductoFinalItem> p) {
        for (int k = 1; k <= 4; ++k) SlotReceta(k)->AddItem(p->ArticuloDesc, QVariant::fromValue<void*>(p.get()));
        FProductosFinales.push_back(std::move(p));
    };

    // One entry per active recipe product whose article and recipe are both active, leaving out
    // base masses, mother doughs and the recipe with id 22; a missing prefix and missing units get
    // defaults in the statement.
    q.Open(QStringLiteral("SELECT   rp.id AS receta_producto_id,   rp.articulo_id,   a.descripcion AS articulo_desc,   "
                          "rp.receta_id,   r.descripcion AS receta_desc,   COALESCE(r.prefijo_lote, 'P') AS prefijo_lote,   "
                          "COALESCE(rp.unidades_base, 189.0) AS unidades_base "
                          "FROM ob_recetas_productos rp JOIN ge_articulos a ON a.id = rp.articulo_id AND a.activo = 1 "
                          "JOIN ob_recetas r ON r.id = rp.receta_id AND r.activo = 1 "
                          "WHERE rp.activo = 1   AND r.es_masa_base = 0   AND r.es_masa_madre = 0   AND r.id <> 22 "
                          "ORDER BY a.descripcion ASC"));
    for (q.First(); !q.Eof(); q.Next()) {
        auto p = std::make_unique<TProductoFinalItem>();
        p->ArticuloId = q.FieldByName(QStringLiteral("articulo_id")).AsInteger();
        p->ArticuloDesc = q.FieldByName(QStringLiteral("articulo_desc")).AsString();
        p->RecetaId = q.FieldByName(QStringLiteral("receta_id")).AsInteger();
        p->RecetaDesc = q.FieldByName(QStringLiteral("receta_desc")).AsString();
        p->PrefijoLote = q.FieldByName(QStringLiteral("prefijo_lote")).AsString();
        p->UnidadesBase = q.FieldByName(QStringLiteral("unidades_base")).AsFloat();
        // Zero or negative units per mass are replaced by the plan's default.
        if (p->UnidadesBase <= 0) p->UnidadesBase = PlanConst::UnidadesPorMasaDefecto;
        addProduct(std::move(p));
    }

    // Active recipes that have no active product rows still get one entry each, named after the
    // recipe, with article 0 and default units.
    q.Open(QStringLiteral("SELECT r.id, r.descripcion, COALESCE(r.prefijo_lote, 'P') AS prefijo_lote FROM ob_recetas r "
                          "WHERE r.activo = 1 AND r.es_masa_base = 0 AND r.es_masa_madre = 0 AND r.id <> 22   "
                          "AND r.id NOT IN (SELECT DISTINCT receta_id FROM ob_recetas_productos WHERE activo = 1) "
                          "ORDER BY r.descripcion ASC"));
    for (q.First(); !q.Eof(); q.Next()) {
        auto p = std::make_unique<TProductoFinalItem>();
        p->ArticuloId = 0;
        p->ArticuloDesc = q.FieldByName(QStringLiteral("descripcion")).AsString();
        p->RecetaDesc = p->ArticuloDesc;
        p->RecetaId = q.FieldByName(QStringLiteral("id")).AsInteger();
        p->PrefijoLote = q.FieldByName(QStringLiteral("prefijo_lote")).AsString();
        p->UnidadesBase = PlanConst::UnidadesPorMasaDefecto;
        addProduct(std::move(p));
    }
}

int TfrmPlanificacionMasasProduccion::GetAlmacenIdSeleccionado() const
{
    // With no selection, or an item whose id is 0, the warehouse id is 1; a selected id of 7 is
    // returned as 7.
    const int id = cbbAlmacen->ItemIndex() >= 0 ? cbbAlmacen->SelectedData().toInt() : 0;
    return id > 0 ? id : 1;
}

int TfrmPlanificacionMasasProduccion::GetObradorIdSeleccionado() const
{
    // The same rule as the warehouse: no selection or an id of 0 gives workshop 1.
    const int id = cbbObrador->ItemIndex() >= 0 ? cbbObrador->SelectedData().toInt() : 0;
    return id > 0 ? id : 1;
}
