// Writes the manual page and the bash completion of `planificador` from the description of
// its command line, at build time: `documentacion_planificador PAGINA.1 COMPLETADO`.

#include "uAyudaPlanificador.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace {

bool Escribir(const QString& ruta, const QString& texto)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QSaveFile f(ruta);
    if (f.open(QIODevice::WriteOnly) && f.write(texto.toUtf8()) >= 0 && f.commit()) return true;
    std::fprintf(stderr, "documentacion_planificador: no se puede escribir %s: %s\n", qPrintable(ruta), qPrintable(f.errorString()));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("Uso: documentacion_planificador PAGINA.1 COMPLETADO\n", stderr);
        return 2;
    }
    const bool ok = Escribir(QString::fromLocal8Bit(argv[1]), PaginaManual()) && Escribir(QString::fromLocal8Bit(argv[2]), CompletadoBash());
    return ok ? 0 : 1;
}
