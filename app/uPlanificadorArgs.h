#pragma once
// The command line of `planificador`: global options, then one order and its arguments; or
// a request for help or the version.

#include "uLectorArgs.h"
#include "uOrdenesArgs.h"
#include "uPlanArgs.h"
#include "uTrazarArgs.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

struct TPlanificadorArgs {
    // -h/--help or --version: the run writes that text and nothing else.
    enum class TPeticion { Orden, Ayuda, Version } Peticion = TPeticion::Orden;
    QString AyudaDe;   // the order whose help was asked for; empty for the program's

    std::optional<QDate> Fecha;
    std::optional<int> Almacen;
    std::optional<int> Obrador;
    bool Config = false;

    // The orders of the planning screen, of the orders screens and services, and trazar.
    TPlanArgs Plan;
    TOrdenesArgs Ordenes;
    TTrazarArgs Trazar;
};

// Raises TUsageError for anything the interface does not allow.
TPlanificadorArgs ParsePlanificadorArgs(const QStringList& args);
// The files the run was asked to write (--informe, --pdf, --csv, --xlsx), in that order.
QStringList ArchivosDeSalida(const TPlanificadorArgs& a);
// What a request for help or the version writes on standard output.
QString TextoDePeticion(const TPlanificadorArgs& a);
