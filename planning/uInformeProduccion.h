#pragma once
// The production sheet of a plan as fixed-width text: what to knead, the raw materials of
// every recipe involved scaled to the plan, the mother-dough refresh breakdown and the
// consolidated list to take from the warehouse. Needs neither a window nor a server: the
// raw materials of a recipe come from a source the caller hands in.

#include "uPlanModel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// One raw material of a recipe: its quantity for one unit of the recipe.
struct TMateriaPrimaReceta {
    int Id = 0;
    QString Descripcion;
    QString Unidad;
    double CantidadBase = 0;
};

// Where the raw materials of a recipe come from (the database, or a table in a test).
class TFuenteMateriasPrimas {
public:
    virtual ~TFuenteMateriasPrimas() = default;
    // The recipe's raw materials, in the order the sheet lists them.
    virtual std::vector<TMateriaPrimaReceta> MateriasPrimas(int ARecetaId) = 0;
};

// Everything the sheet shows besides the raw materials.
struct TDatosInforme {
    const TPlanFabricacion* Plan = nullptr;
    QString Almacen;            // the selectors' texts; empty prints the central ones
    QString Obrador;
    QDate Fecha;
    QString UsuarioId;
    double MasaMadrePorMasa = 0;   // kg of mother dough per base mass, for tomorrow's reserve line
};

// The totals of section 3. Quantities of one raw material recorded in grams and kilograms
// (or millilitres and litres) are summed in one unit and shown in the unit met first; units
// that do not convert into each other stay on lines of their own.
class TConsolidadoMateriasPrimas {
public:
    void Agregar(const TMateriaPrimaReceta& AMateria, double ACantidad);
    // One line per raw material and unit, sorted by name (ASCII letters without case).
    QStringList Lineas() const;

private:
    struct TTotal {
        int Id;
        QString Nombre;
        QString Unidad;        // of the first occurrence
        QString Grupo;         // what converts into each other: "masa", "volumen" or the unit itself
        double Base = 0;       // in grams, millilitres or the unit itself
    };
    std::vector<TTotal> FTotales;   // in order of first occurrence
};

QString GenerarTextoInforme(const TDatosInforme& ADatos, TFuenteMateriasPrimas& AFuente);

// The sheet's lines for the window and the text file: the text split at its line ends.
QStringList LineasDeTexto(const QString& ATexto);
// The lines back as the file and the clipboard take them: each ends in CR LF.
QString TextoDeLineas(const QStringList& ALineas);
