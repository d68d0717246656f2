// Times the planning screen's deficit calculation (every recipe, as "planificador deficit
// --todas" runs it) against the same statement read alone through the data layer, in one
// process, best of N runs; the difference is the work of filling the two memory tables.
//
//   bench_deficit [RUNS] [STATEMENT_FILE]
//
// Prints: calculation_seconds statement_seconds article_rows recipe_rows, then the process's
// processor time of each (the filling is processor work, the statement mostly waiting). With
// STATEMENT_FILE, writes the statement there with the warehouse id in place, for the
// baseline through the mariadb client.

#include "dmg_Main.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uExceptions.h"
#include "uHeadless.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    InstallHeadlessInteraction();
    try {
        dmgMain = new TdmgMain(&app);
        dmgMain->Connect();
        TfrmPlanificacionMasasProduccion frm(nullptr);
        frm.FormShow();
        frm.SetActivePage(frm.tsCalculoPedidos);
        frm.chkSoloConDeficit->setChecked(false);

        const int almacen = frm.GetAlmacenIdSeleccionado();
        TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qSentencia"));
        double calculo = std::numeric_limits<double>::max(), sentencia = calculo, cpuCalculo = calculo, cpuSentencia = calculo;
        for (int i = 0; i < runs; ++i) {   // alternating, so that both meet the same load
            QElapsedTimer t;
            t.start();
            double cpu = ProcessorSeconds();
            frm.CalcularDeficitPedidos();
            cpuCalculo = std::min(cpuCalculo, ProcessorSeconds() - cpu);
            calculo = std::min(calculo, t.nsecsElapsed() / 1e9);

            t.start();
            cpu = ProcessorSeconds();
            q.SetSQL(frm.qCargaPlan->SQL());
            q.ParamByName(QStringLiteral("alm")).SetAsInteger(almacen);
            q.Open();
            q.Close();
            cpuSentencia = std::min(cpuSentencia, ProcessorSeconds() - cpu);
            sentencia = std::min(sentencia, t.nsecsElapsed() / 1e9);
        }
        const QString sql = frm.qCargaPlan->SQL();
        frm.mtArticulos.SetFiltered(false);
        std::printf("%.6f %.6f %d %d %.6f %.6f\n", calculo, sentencia, frm.mtArticulos.RecordCount(), frm.mtRecetas.RecordCount(),
                    cpuCalculo, cpuSentencia);
        if (argc > 2) {
            QFile out(QString::fromLocal8Bit(argv[2]));
            if (!out.open(QIODevice::WriteOnly)) throw Exception(QStringLiteral("No se puede escribir ") + out.fileName());
            out.write(QString(sql).replace(QStringLiteral(":alm"), QString::number(almacen)).toUtf8() + ";\n");
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_deficit: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
