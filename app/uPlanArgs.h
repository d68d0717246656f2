#pragma once
// The orders of the command line that work on the planning screen: the recipes, a recipe's
// plan, the deficits of pending orders and the batches made from them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TSaborArg {
    bool EsReceta = false;   // "r12": a flavour recipe without product
    int Id = 0;
};

struct TPlanArgs {
    enum class TOrden { Recetas, Plan, Deficit, GenerarLotes } Orden = TOrden::Recetas;

    // plan
    int Receta = 0;
    QString Masas = QStringLiteral("1");
    std::optional<QString> Manana;
    std::optional<QString> Extra;
    QString Plantilla;            // "", "100", "5050", "7525", "4x25"
    QList<TSaborArg> Sabores;
    // plan, after the plan is built: save it, the production sheet as text and as PDF
    bool Guardar = false;
    QString Informe;
    QString Pdf;

    // deficit
    bool Todas = false;           // also generar-lotes --todas
    QString Csv;
};

// Reads `orden` and the arguments after it; false when `orden` is none of these orders.
// Raises TUsageError for anything the interface does not allow.
bool ParsePlanArgs(const QString& orden, const QStringList& args, TPlanArgs& a);
