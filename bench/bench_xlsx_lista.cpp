// Times the orders list's spreadsheet export alone, in the process that opened the list as
// `planificador ordenes --xlsx` does: the list's print options and their export to a file,
// after the list's rows are read; best of N runs. The whole process cannot show it: the
// export is a second or two against a list read that varies by more than the export itself
// at the small sizes.
//
//   bench_xlsx_lista OUT.xlsx [RUNS]
//
// Prints: seconds orders

#include "dmg_Main.h"
#include "frm_OrdenesFabricacion.h"
#include "frm_PrintOptions.h"
#include "uFormsPrintOptions.h"
#include "uExceptions.h"
#include "uHeadless.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.xlsx [RUNS]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    auto owned = std::make_unique<TScriptedUserInteraction>();
    TScriptedUserInteraction* ui = owned.get();
    ui->AutoAcknowledgeMessages = true;
    SetUserInteraction(std::move(owned));
    InstallFormsPrintOptions();
    try {
        dmgMain = new TdmgMain(&app);
        dmgMain->Connect();
        TfrmOrdenesFabricacion list(nullptr);
        list.FormShow();
        double best = std::numeric_limits<double>::max();
        for (int run = 0; run < runs; ++run) {
            QFile::remove(out);
            bool exported = false;
            ui->OnShowModal = [&](QWidget* window) {
                auto* options = qobject_cast<TfrmPrintOptions*>(window);
                if (!options) return;
                ui->Expect(mrOk, out);
                QElapsedTimer t;
                t.start();
                options->btnExcelClick();
                best = std::min(best, t.nsecsElapsed() / 1e9);
                exported = QFile::exists(out);
            };
            list.btnPrintClick();
            if (!exported) {
                QStringList said;
                for (const TInteractionRequest& r : ui->Requests()) said << r.Text;
                throw Exception(QStringLiteral("the export wrote no %1: %2").arg(out, said.join(QStringLiteral(" | "))));
            }
        }
        std::printf("%.6f %d\n", best, list.FQryMain->RecordCount());
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_xlsx_lista: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
