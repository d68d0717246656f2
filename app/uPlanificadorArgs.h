#pragma once
// The command line of `planificador`: global options, one order and its arguments.

#include "uOrdenesArgs.h"
#include "uTrazarArgs.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

struct TSaborArg {
    bool EsReceta = false;   // "r12": a flavour recipe without product
    int Id = 0;
};

struct TPlanificadorArgs {
    std::optional<QDate> Fecha;
    std::optional<int> Almacen;
    std::optional<int> Obrador;
    bool Config = false;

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

    // The orders that work on their own screens and services, not on the planning screen.
    TOrdenesArgs Ordenes;
    TTrazarArgs Trazar;
};

class TUsageError : public std::runtime_error {
public:
    explicit TUsageError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Raises TUsageError for anything the interface does not allow.
TPlanificadorArgs ParsePlanificadorArgs(const QStringList& args);
// The files the run was asked to write (--informe, --pdf, --csv, --xlsx), in that order.
QStringList ArchivosDeSalida(const TPlanificadorArgs& a);
QString PlanificadorUsage();
