#pragma once
// Text files the system writes (report text, CSV): UTF-8 with a byte-order mark. The caller
// ends the lines in CR LF.

#include <QString>

// Writes the file whole or leaves the previous one, through the one writer of output files
// (uArchivoSalida.h); raises EArchivoSalida naming the file and the reason when it cannot.
void EscribirArchivoTexto(const QString& ARuta, const QString& ATexto);
