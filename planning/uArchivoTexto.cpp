/*
 * Writes the text as UTF-8 after the three-byte marker.
 */
#include "uArchivoTexto.h"
#include "uArchivoSalida.h"

void EscribirArchivoTexto(const QString& ARuta, const QString& ATexto)
{
    EscribirArchivo(ARuta, QByteArrayLiteral("\xEF\xBB\xBF") + ATexto.toUtf8());
}
