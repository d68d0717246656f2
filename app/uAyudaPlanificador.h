#pragma once
// The description of the command line written out: the help of the program and of each
// order, the usage shown with a usage error, the manual page (roff) and the bash completion.

#include <QString>

struct TDescOrden;

QString AyudaPlanificador();
QString AyudaOrden(const TDescOrden& orden);
QString UsoPlanificador();
QString PaginaManual();
QString CompletadoBash();
