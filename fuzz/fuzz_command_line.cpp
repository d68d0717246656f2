// The batch command line: any arguments either parse into something the planning accepts
// or are refused as wrong usage.

#include "FuzzInput.h"
#include "uArchivoSalida.h"
#include "uPlanRules.h"
#include "uPlanificadorArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList args = FuzzText(data, size).split(QLatin1Char('\n'));
    try {
        const TPlanificadorArgs a = ParsePlanificadorArgs(args);
        FUZZ_CHECK(a.Sabores.size() <= 4);
        FUZZ_CHECK(!a.Fecha || FechaLoteValida(*a.Fecha));
        FUZZ_CHECK(!MasasFueraDeLimite(a.Masas));
        FUZZ_CHECK(!a.Manana || !MasasFueraDeLimite(*a.Manana));
        if (a.Extra) FUZZ_CHECK(ParseDecimalComma(*a.Extra) >= 0);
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
