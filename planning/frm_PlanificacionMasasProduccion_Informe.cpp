// The production sheet of the manual mode: the plan as text, with the raw materials of its
// recipes read from the database, shown in the report window.

#include "dmg_Main.h"
#include "frm_InformePlanificacionProduccion.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uInformeProduccion.h"

#include <QDateEdit>

namespace {

// The raw materials of a recipe from its processes; one query serves every recipe of a sheet.
class TMateriasPrimasDb : public TFuenteMateriasPrimas {
public:
    TMateriasPrimasDb()
    {
        FQuery.SetSQL(QStringLiteral(
            "SELECT mp.id, mp.descripcion, pi.unidad, SUM(pi.cantidad_base) AS cant_base FROM ob_recetas_procesos rp "
            "JOIN ob_procesos_ingredientes pi ON pi.proceso_id = rp.id JOIN ge_materias_primas mp ON mp.id = pi.id_materia_prima "
            "WHERE rp.receta_id = :receta GROUP BY mp.id, mp.descripcion, pi.unidad ORDER BY mp.descripcion ASC"));
    }

    std::vector<TMateriaPrimaReceta> MateriasPrimas(int ARecetaId) override
    {
        std::vector<TMateriaPrimaReceta> materias;
        FQuery.Close();
        FQuery.ParamByName(QStringLiteral("receta")).SetAsInteger(ARecetaId);
        FQuery.Open();
        for (FQuery.First(); !FQuery.Eof(); FQuery.Next())
            materias.push_back({FQuery.FieldByName(QStringLiteral("id")).AsInteger(),
                                FQuery.FieldByName(QStringLiteral("descripcion")).AsString(),
                                FQuery.FieldByName(QStringLiteral("unidad")).AsString(),
                                FQuery.FieldByName(QStringLiteral("cant_base")).AsFloat()});
        FQuery.Close();
        return materias;
    }

private:
    TDbQuery FQuery{dmgMain->dbConn.get(), QStringLiteral("qMateriasPrimas")};
};

}  // namespace

QString TfrmPlanificacionMasasProduccion::GenerarTextoInformeProduccion()
{
    TDatosInforme datos;
    datos.Plan = FPlan.get();
    datos.Almacen = cbbAlmacen->Text();
    datos.Obrador = cbbObrador->Text();
    datos.Fecha = dtpFechaLote->date();
    datos.UsuarioId = dmgMain->CurrentUserId;
    // Asked only when the sheet shows tomorrow's reserve.
    if (FPlan->MasasBaseManana >= 1 && (FPlan->EsMasaBase || FPlan->EsMasaMadre))
        datos.MasaMadrePorMasa = ObtenerMasaMadrePorMasa(FPlan->RecetaMasaMadreId);
    TMateriasPrimasDb fuente;
    return GenerarTextoInforme(datos, fuente);
}

void TfrmPlanificacionMasasProduccion::btnVerInformeClick()
{
    const QString texto = GenerarTextoInformeProduccion();
    TfrmInformePlanificacionProduccion::MostrarInforme(this, texto, dtpFechaLote->date(), cbbObrador->Text());
}
