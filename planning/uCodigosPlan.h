#pragma once
// The batch codes a plan proposes are not reserved: between setting the masses and saving,
// another planner (or an earlier save of the same plan) may have written them. These rules
// find which of the plan's own codes are taken and give those fresh numbers, keeping every
// code the planner typed as text.

#include "uPlanModel.h"

#include <QStringList>
#include <vector>

class TDbConnection;

// Every code of a plan, saved before an attempt and put back when it does not commit.
class TCopiaCodigosPlan {
public:
    explicit TCopiaCodigosPlan(TPlanFabricacion& APlan);
    void Restaurar();

private:
    TPlanFabricacion& FPlan;
    std::vector<std::pair<QString*, QString>> FCodigos;
};

// The plan's codes that would be written a second time: numeric codes already held by a
// batch's number (`codigo`), text codes already printed on a batch (`codigo_antiguo`), and
// any code the plan itself uses twice. Only the mother dough, the first paste and the masses
// count: flavour batches take their mass's number and are found by code, date and workshop.
struct TCodigosOcupados {
    QStringList Numericos;
    QStringList Textos;
    bool Vacio() const { return Numericos.isEmpty() && Textos.isEmpty(); }
    QString Lista() const { return (Numericos + Textos).join(QStringLiteral(", ")); }
};
// Run inside the save's transaction, after the batch numbering has been taken, so nobody can
// write one of them before the save commits.
TCodigosOcupados BuscarCodigosOcupados(TDbConnection& AConn, const TPlanFabricacion& APlan);

// Gives each taken numeric code (every place of a code the plan repeats) the next free number from `ASiguiente` on (above every
// number of the plan too), and the flavour codes derived from a renumbered mass the new
// derivation; flavour codes the planner typed stay. Returns "old → new" per change.
QStringList RenumerarCodigosOcupados(TPlanFabricacion& APlan, const QStringList& AOcupados, int ASiguiente, const QDate& AFecha);
