#pragma once
// Text files the system writes (report text, CSV): UTF-8 with a byte-order mark. The caller
// ends the lines in CR LF.

#include <QString>

// Writes the file whole or not at all; raises Exception naming the file when it cannot.
void EscribirArchivoTexto(const QString& ARuta, const QString& ATexto);
