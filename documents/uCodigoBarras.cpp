/*
 * Encodes a GS1-128 symbol with zint, draws it as vector output and turns its rectangles into bars
 * scaled to the symbol's own size.
 */
#include "uCodigoBarras.h"

#include "uReportEngine.h"

#include <memory>
#include <zint.h>

namespace {

// Gives the symbol to unique_ptr so it is freed on every exit, including the throws below.
struct TZintDelete {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

std::vector<QRectF> BarrasGs1_128(const QString& AData)
{
    std::unique_ptr<zint_symbol, TZintDelete> symbol(ZBarcode_Create());
    if (!symbol) throw EReportError(QStringLiteral("No hay memoria para el código de barras."));
    symbol->symbology = BARCODE_GS1_128;
    // GS1PARENS_MODE accepts application identifiers written in parentheses rather than square
    // brackets.
    symbol->input_mode = GS1_MODE | GS1PARENS_MODE;
    symbol->show_hrt = 0;             // the label prints the text itself, where it fits
    symbol->whitespace_width = 10;    // the quiet zones GS1-128 asks for, 10 modules each side
    const QByteArray data = AData.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                   static_cast<int>(data.size()));
    // Return codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR)
        throw EReportError(QStringLiteral("No se pudo generar el código de barras \"%1\": %2")
                               .arg(AData, QString::fromUtf8(symbol->errtxt)));
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 ||
        symbol->vector->height <= 0)
        throw EReportError(QStringLiteral("No se pudo dibujar el código de barras \"%1\": %2")
                               .arg(AData, QString::fromUtf8(symbol->errtxt)));
    const double w = symbol->vector->width, h = symbol->vector->height;
    std::vector<QRectF> bars;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        bars.emplace_back(r->x / w, r->y / h, r->width / w, r->height / h);
    return bars;
}
