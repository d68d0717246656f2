// Times test_open_plan's recipe switches in one process: the same start-up and the same
// calls (select each recipe, plan it, count the tree's nodes), the switches alone timed,
// best of N passes over every recipe.
//
//   bench_open_plan [RUNS]
//
// Prints: switches_seconds switches

#include "dmg_Main.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uControls.h"
#include "uExceptions.h"
#include "uHeadless.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <limits>

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    InstallHeadlessInteraction();
    try {
        dmgMain = new TdmgMain(&app);
        dmgMain->dbConn->SetConnected(true);
        TfrmPlanificacionMasasProduccion frm(nullptr);
        frm.FormShow();
        const int count = frm.cbbRecetaPlan->Count();
        double best = std::numeric_limits<double>::max();
        long nodes = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < count; ++i) {
                frm.cbbRecetaPlan->SetItemIndex(i);
                frm.cbbRecetaPlanChange();
                nodes += TotalNodeCount(frm.tvProduccion);
            }
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
        std::printf("%.6f %d\n", best, count);
        return nodes >= 0 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_open_plan: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
