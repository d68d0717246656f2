// Types into the search box of the real orders list, shown, and measures how long the window
// goes without painting: a small window beside it asks to be repainted every 5 ms, and the
// longest wait between two of its paints is the longest the program stopped painting. The
// typing pauses long enough for searches to start and goes on while they run, so running
// searches are abandoned; it ends with the box emptied (the whole list comes back). The same
// typing into a bare line edit first gives the machine's own pauses, for comparison.
//
//   bench_busqueda_tecleo TEXT...     each TEXT typed, one key every 120 ms, then a 700 ms pause
//
// Prints: longest_gap_ms longest_gap_ms_of_a_bare_box keys grid_fills median_gap_ms

#include "dmg_Main.h"
#include "frm_OrdenesFabricacion.h"
#include "uExceptions.h"
#include "uHeadless.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

// Repainted on request; remembers when each paint happened.
class TSonda : public QWidget {
public:
    std::vector<qint64> Paints;
    QElapsedTimer Clock;

protected:
    void paintEvent(QPaintEvent*) override { Paints.push_back(Clock.nsecsElapsed()); }
};

// Runs the event loop for `ms` milliseconds.
void Esperar(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void Tecla(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

// Types each text into `edt` with the probe repainting beside it; the gaps between its paints, in ms.
std::vector<double> Medir(QLineEdit* edt, const QStringList& textos, const std::function<bool()>& ocupado, int* teclas)
{
    TSonda sonda;
    sonda.resize(40, 40);
    sonda.show();
    QTimer repintar;
    repintar.setInterval(5);
    QObject::connect(&repintar, &QTimer::timeout, &sonda, [&] { sonda.update(); });
    sonda.Clock.start();
    repintar.start();
    Esperar(100);
    for (const QString& texto : textos) {
        for (const QChar c : texto) {
            Tecla(edt, 0, QString(c));
            ++*teclas;
            Esperar(120);
        }
        Esperar(700);   // a search starts after 500 ms; the next key comes while it runs
        // Back to an empty box before the next text, a key at a time.
        while (!edt->text().isEmpty()) {
            Tecla(edt, Qt::Key_Backspace, QString());
            ++*teclas;
            Esperar(60);
        }
        Esperar(700);
    }
    // Whatever still runs arrives before the end.
    QElapsedTimer fin;
    fin.start();
    while (ocupado() && fin.elapsed() < 30000) Esperar(20);
    Esperar(100);
    repintar.stop();
    std::vector<double> gaps;
    for (size_t k = 1; k < sonda.Paints.size(); ++k) {
        gaps.push_back((sonda.Paints[k] - sonda.Paints[k - 1]) / 1e6);
        if (qEnvironmentVariableIsSet("BENCH_DETALLE") && gaps.back() > 40)
            std::fprintf(stderr, "gap %.1f ms ending at %.3f s\n", gaps.back(), sonda.Paints[k] / 1e9);
    }
    if (gaps.empty()) throw Exception(QStringLiteral("the probe window never painted"));
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TEXT...\n", argv[0]);
        return 2;
    }
    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    InstallHeadlessInteraction();
    QStringList textos;
    for (int i = 1; i < argc; ++i) textos << QString::fromLocal8Bit(argv[i]);
    try {
        dmgMain = new TdmgMain(&app);
        dmgMain->Connect();
        // The same typing into a bare box: what the machine's own pauses are.
        int teclasSolas = 0;
        QLineEdit sola;
        sola.show();
        const std::vector<double> base = Medir(&sola, textos, [] { return false; }, &teclasSolas);
        sola.hide();

        TfrmOrdenesFabricacion frm(nullptr);
        frm.show();   // opens the whole list; not measured
        Esperar(300);
        int entregas = 0, teclas = 0;
        QObject::connect(frm.dbGridMain->model(), &QAbstractItemModel::modelReset, [&] { ++entregas; });
        const std::vector<double> gaps = Medir(frm.edtSearch, textos, [&] { return frm.BuscandoEnSegundoPlano(); }, &teclas);
        std::printf("%.1f %.1f %d %d %.1f\n", gaps.back(), base.back(), teclas, entregas, gaps[gaps.size() / 2]);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_busqueda_tecleo: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
