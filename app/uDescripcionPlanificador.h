#pragma once
// The one description of the `planificador` command line: its global options and its orders,
// each with its arguments and options, their meaning and default, and an example. The help
// texts, the usage, the manual page and the bash completion are all made from it.

#include <QString>
#include <QStringList>
#include <vector>

struct TDescOpcion {
    QString Nombre;        // "--masas"; an argument without a dash ("RECETA") is positional
    QString Corta;         // "-h", or empty
    QString Valor;         // "N", "FICHERO"; empty for an option without a value
    QString Significado;
    QString PorDefecto;    // empty when there is none to tell
    QStringList Valores;   // the values there are to choose from, for the completion

    bool EsPosicional() const { return !Nombre.startsWith(QLatin1Char('-')); }
    bool EsFichero() const { return Valor.startsWith(QLatin1String("FICHERO")); }
};

struct TDescOrden {
    QString Nombre;
    QString Sinopsis;      // the arguments after the order's name, as the usage writes them
    QString Resumen;       // one line
    QString Descripcion;
    std::vector<TDescOpcion> Opciones;   // -h/--help included
    QString Ejemplo;       // a whole command line
};

QString VersionPlanificador();
// The program's purpose, for the help and the manual page.
QString DescripcionPlanificador();
// The options before the order, -h/--help and --version included.
const std::vector<TDescOpcion>& OpcionesGlobales();
const std::vector<TDescOrden>& OrdenesPlanificador();
// nullptr when there is no such order.
const TDescOrden* BuscarOrden(const QString& nombre);
// What the exit statuses mean, one line each.
QStringList EstadosDeSalida();
