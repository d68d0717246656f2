// The batch-code rules and the figures of the planning over any texts and numbers: a code
// has at most eight characters and is valid text whenever its inputs are.

#include "FuzzInput.h"
#include "uDeficit.h"
#include "uPlanRules.h"

#include <QDate>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int masa = 0;
    double x = 0;
    if (size < sizeof masa + sizeof x) return 0;
    std::memcpy(&masa, data, sizeof masa);
    std::memcpy(&x, data + sizeof masa, sizeof x);
    const size_t head = sizeof masa + sizeof x;
    const QStringList parts = FuzzParts(data + head, size - head, QLatin1Char('\n'), 3);
    const QDate fecha = QDate::fromString(parts[2].left(10), QStringLiteral("yyyy-MM-dd"));

    const QString code = FormatearCodigoLote(parts[0], masa, fecha.isValid() ? fecha : QDate(2026, 3, 15), parts[1]);
    FUZZ_CHECK(code.toUcs4().size() <= 8);
    FUZZ_CHECK(QStringView(code).isValidUtf16());
    FUZZ_CHECK(QStringView(PrefijoDeSabor(parts[0], parts[1])).isValidUtf16());

    const double quarters = AjustarCuartoMasaValor(x);
    FUZZ_CHECK(quarters >= 0 || quarters != quarters);
    if (x > 0 && x < 1e15) FUZZ_CHECK(quarters >= x && quarters - x <= 0.25);
    TextoMasasValor(x);
    KgDesdeIngrediente(x, parts[1]);
    const double typed = ParseDecimalComma(parts[0]);
    FUZZ_CHECK(typed - typed == 0);   // finite
    if (MasasFueraDeLimite(parts[1])) MensajeLimiteMasas(parts[1]);
    FechaLoteValida(fecha);
    return 0;
}
