// Times `planificador orden ID` in one process beyond start-up and connecting: the order and its
// preview tree, as the command reads them; best of N runs.
//
//   bench_orden ID [RUNS]
//
// Prints: seconds

#include "dmg_Main.h"
#include "uExceptions.h"
#include "uHeadless.h"
#include "uOrdenesConsultas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ID [RUNS]\n", argv[0]);
        return 2;
    }
    const int id = std::atoi(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    InstallHeadlessInteraction();
    try {
        dmgMain = new TdmgMain(&app);
        dmgMain->Connect();
        double best = std::numeric_limits<double>::max();
        int nodes = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            const std::optional<TNodoArbol> arbol = ArbolOrdenSola(*dmgMain->dbConn, id);
            best = std::min(best, t.nsecsElapsed() / 1e9);
            if (!arbol) throw Exception(QStringLiteral("no order %1").arg(id));
            nodes += static_cast<int>(arbol->Hijos.size());
        }
        std::printf("%.6f\n", best);
        return nodes > 0 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_orden: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
