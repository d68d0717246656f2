// Times `planificador orden ID` in one process beyond start-up, connecting and building the
// list's window: the orders list opened on the one order, which shows its preview tree, as the
// command does; best of N runs.
//
//   bench_orden ID [RUNS]
//
// Prints: seconds

#include "dmg_Main.h"
#include "frm_OrdenesFabricacion.h"
#include "uExceptions.h"
#include "uHeadless.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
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
            TfrmOrdenesFabricacion frm(nullptr);   // building the window is start-up, whatever the list
            frm.FSoloOrdenId = id;
            QElapsedTimer t;
            t.start();
            frm.FormShow();
            if (frm.FQryMain->IsEmpty() || frm.FQryMain->FieldByName(QStringLiteral("id")).AsInteger() != id)
                throw Exception(QStringLiteral("no order %1").arg(id));
            nodes += frm.tvListPreview->topLevelItemCount();
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
        std::printf("%.6f\n", best);
        return nodes > 0 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_orden: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
