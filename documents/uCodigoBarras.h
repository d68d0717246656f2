#pragma once
// GS1-128 barcodes drawn by the barcode library (zint): the bars of a symbol, to be drawn
// into any frame.

#include <QRectF>
#include <QString>
#include <vector>

// The bars of the GS1-128 symbol of an element string with its application identifiers in
// parentheses ("(11)261213(10)C2612131"), quiet zones included, as fractions of the symbol's
// frame (0 to 1 both ways). Raises EReportError, with the library's reason, for data that
// GS1 does not allow.
std::vector<QRectF> BarrasGs1_128(const QString& AData);
