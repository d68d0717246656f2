// The batch command line: any arguments either parse into something the planning accepts,
// or into a request for help or the version, or are refused as wrong usage. What parses
// uses only options its description lists, so the help, manual page and completion made
// from the description name everything the parser takes.

#include "FuzzInput.h"
#include "uArchivoSalida.h"
#include "uDescripcionPlanificador.h"
#include "uPlanRules.h"
#include "uPlanificadorArgs.h"

#include <algorithm>

namespace {

const TDescOpcion* Opcion(const std::vector<TDescOpcion>& opciones, const QString& nombre)
{
    const auto it = std::find_if(opciones.begin(), opciones.end(), [&](const TDescOpcion& o) { return o.Nombre == nombre; });
    return it == opciones.end() ? nullptr : &*it;
}

// A value never starts with "--", so every such argument is an option and must be described.
void CheckDescribed(const QStringList& args)
{
    int i = 0;
    for (; i < args.size() && args[i].startsWith(QLatin1String("--")); ++i) {
        const TDescOpcion* global = Opcion(OpcionesGlobales(), args[i]);
        FUZZ_CHECK(global != nullptr);
        if (!global->Valor.isEmpty()) ++i;
    }
    FUZZ_CHECK(i < args.size());
    const TDescOrden* orden = BuscarOrden(args[i]);
    FUZZ_CHECK(orden != nullptr);
    for (++i; i < args.size(); ++i)
        if (args[i].startsWith(QLatin1String("--"))) FUZZ_CHECK(Opcion(orden->Opciones, args[i]) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList args = FuzzText(data, size).split(QLatin1Char('\n'));
    try {
        const TPlanificadorArgs a = ParsePlanificadorArgs(args);
        if (a.Peticion != TPlanificadorArgs::TPeticion::Orden) {
            FUZZ_CHECK(a.AyudaDe.isEmpty() || BuscarOrden(a.AyudaDe));
            FUZZ_CHECK(!TextoDePeticion(a).isEmpty());
            return 0;
        }
        CheckDescribed(args);
        const TPlanArgs& p = a.Plan;
        FUZZ_CHECK(p.Sabores.size() <= 4);
        FUZZ_CHECK(!a.Fecha || FechaLoteValida(*a.Fecha));
        FUZZ_CHECK(!MasasFueraDeLimite(p.Masas));
        FUZZ_CHECK(!p.Manana || !MasasFueraDeLimite(*p.Manana));
        if (p.Extra) FUZZ_CHECK(ParseDecimalComma(*p.Extra) >= 0);
        // Every output option is checked before the run; the check only looks (stat), never
        // creates or opens, and refuses with the writer's error alone.
        for (const QString& ruta : ArchivosDeSalida(a)) {
            FUZZ_CHECK(!ruta.isEmpty());
            try {
                ComprobarRutaSalida(ruta);
            } catch (const EArchivoSalida& e) {
                FUZZ_CHECK(e.Message().startsWith(QStringLiteral("No se puede escribir el archivo '")));
            }
        }
    } catch (const TUsageError&) {
    }
    return 0;
}
