/*
 * Parses the whole command line: global options first, then the order's name. The plan, orders and
 * trazar parsers are offered that name in turn until one accepts it. Help and version requests end
 * parsing early and are answered by TextoDePeticion instead of running anything. ArchivosDeSalida
 * collects the output paths any order asked for.
 */
#include "uPlanificadorArgs.h"

#include "uAyudaPlanificador.h"
#include "uDescripcionPlanificador.h"
#include "uPlanRules.h"

#include <algorithm>

namespace {

bool EsAyuda(const QString& argumento) { return argumento == QLatin1String("-h") || argumento == QLatin1String("--help"); }

QDate Fecha(const QString& text)
{
    // Strict ISO layout; an impossible day or any other layout fails isValid.
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw TUsageError(QStringLiteral("fecha no válida: '%1'").arg(text));
    // The screen's date control would silently move such a date to its nearest bound.
    if (!FechaLoteValida(d))
        throw TUsageError(QStringLiteral("fecha fuera del rango admitido (%1 a %2): '%3'")
                              .arg(FechaLoteMinima().toString(Qt::ISODate), FechaLoteMaxima().toString(Qt::ISODate), text));
    return d;
}

// The global options; false when they ask for help or the version instead of an order.
bool ParseGlobales(TLectorArgs& in, TPlanificadorArgs& a)
{
    // "-h" has a single dash, so EsOpcion alone would stop on it. The loop also stops at the first
    // bare word, which is the order.
    while (!in.AtEnd() && (EsOpcion(in.Peek()) || EsAyuda(in.Peek()))) {
        const QString option = in.Take();
        if (EsAyuda(option)) {
            a.Peticion = TPlanificadorArgs::TPeticion::Ayuda;
            // Returning false makes ParsePlanificadorArgs return at once, ignoring everything
            // after the help or version option.
            return false;
        } else if (option == QLatin1String("--version")) {
            a.Peticion = TPlanificadorArgs::TPeticion::Version;
            return false;
        } else if (option == QLatin1String("--fecha")) {
            a.Fecha = Fecha(in.Value(option));
        } else if (option == QLatin1String("--almacen")) {
            a.Almacen = LeerId(in.Value(option), QStringLiteral("almacén"));
        } else if (option == QLatin1String("--obrador")) {
            a.Obrador = LeerId(in.Value(option), QStringLiteral("obrador"));
        } else if (option == QLatin1String("--config")) {
            a.Config = true;
        } else {
            in.Unknown(option);
        }
    }
    return true;
}

}  // namespace

TPlanificadorArgs ParsePlanificadorArgs(const QStringList& list)
{
    TPlanificadorArgs a;
    TLectorArgs in(QString(), list);
    if (!ParseGlobales(in, a)) return a;
    if (in.AtEnd()) throw TUsageError(QStringLiteral("falta la orden"));
    const QString orden = in.Take();
    const QStringList args = in.Rest();
    // An -h or --help anywhere among a known order's arguments wins over parsing them. So "plan 12
    // --masas x -h" shows the plan help rather than a usage error.
    if (BuscarOrden(orden) && std::any_of(args.begin(), args.end(), EsAyuda)) {
        a.Peticion = TPlanificadorArgs::TPeticion::Ayuda;
        a.AyudaDe = orden;
        return a;
    }
    // Short-circuits: once a parser accepts the name, the later ones are not called.
    if (!ParsePlanArgs(orden, args, a.Plan) && !ParseOrdenesArgs(orden, args, a.Ordenes) && !ParseTrazarArgs(orden, args, a.Trazar))
        throw TUsageError(QStringLiteral("orden desconocida: %1").arg(orden));
    return a;
}

QStringList ArchivosDeSalida(const TPlanificadorArgs& a)
{
    QStringList archivos;
    // Empty paths, meaning options not given, are skipped.
    for (const QString& ruta : {a.Plan.Informe, a.Plan.Pdf, a.Plan.Csv, a.Ordenes.Xlsx, a.Ordenes.Pdf})
        if (!ruta.isEmpty()) archivos << ruta;
    return archivos;
}

QString TextoDePeticion(const TPlanificadorArgs& a)
{
    if (a.Peticion == TPlanificadorArgs::TPeticion::Version) return QStringLiteral("planificador %1\n").arg(VersionPlanificador());
    if (const TDescOrden* orden = BuscarOrden(a.AyudaDe)) return AyudaOrden(*orden);
    return AyudaPlanificador();
}
