#pragma once
// Folders the document services write to and read from, in the platform's spelling.

#include <QString>

// The folder with a trailing separator (added only when missing).
QString ConSeparadorFinal(const QString& AFolder);
// The running program's folder, with a trailing separator.
QString CarpetaEjecutable();
