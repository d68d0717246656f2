/*
 * Runs the `trazar` command. It connects to the database, traces whichever question the arguments
 * carry, and prints a header line followed by one tab-separated line per traced row. When asked,
 * it also writes the printed report as PDF and the same lines as a spreadsheet. A trace that finds
 * nothing raises an Exception whose message names what was looked for, and the whole body runs
 * inside RunConsoleOrder, which returns the body's int.
 */
#include "uTrazarConsola.h"

#include "dmg_Main.h"
#include "uConsola.h"
#include "uExceptions.h"
#include "uInformeTrazabilidad.h"
#include "uPlanificadorArgs.h"
#include "uReportEngine.h"
#include "uTrazabilidad.h"
#include "uXlsxWriter.h"

#include <QCoreApplication>

namespace {

// Chooses the trace by checking the batch code first, then the receipt id, then the supplier lot;
// ParseTrazarArgs lets only one of these through.
TResultadoTraza Trazar(const TPlanificadorArgs& a)
{
    TDbConnection& conn = *dmgMain->dbConn;
    const TTrazarArgs& t = a.Trazar;
    if (!t.Lote.isEmpty()) {
        TResultadoTraza r = TrazarLote(conn, t.Lote, a.Fecha);
        // The date, when given, narrows the batch search and appears in the message as dd/MM/yyyy;
        // the code is trimmed only for the message.
        if (r.Vacio())
            throw Exception(a.Fecha ? QStringLiteral("No hay ningún lote con el código %1 del %2")
                                          .arg(t.Lote.trimmed(), a.Fecha->toString(QStringLiteral("dd/MM/yyyy")))
                                    : QStringLiteral("No hay ningún lote con el código %1").arg(t.Lote.trimmed()));
        return r;
    }
    if (t.Entrada) {
        TResultadoTraza r = TrazarEntrada(conn, *t.Entrada);
        if (r.Vacio()) throw Exception(QStringLiteral("No hay ninguna entrada de materia prima %1 ni pesadas de ella").arg(*t.Entrada));
        return r;
    }
    // Reached only when neither a batch code nor a receipt was given, which leaves the supplier
    // lot.
    TResultadoTraza r = TrazarMateriaPrima(conn, t.MateriaPrima);
    if (r.Vacio())
        throw Exception(QStringLiteral("No hay ninguna entrada de materia prima con el lote %1").arg(t.MateriaPrima.trimmed()));
    return r;
}

}  // namespace

int RunTrazar(const TPlanificadorArgs& a, TConsoleInteraction& ui)
{
    return RunConsoleOrder(ui, [&]() -> int {
        // The data module is parented to the application object; the configuration is loaded only
        // when a.Config is set, and always before Connect.
        dmgMain = new TdmgMain(QCoreApplication::instance());
        if (a.Config) dmgMain->LoadConfig();
        dmgMain->Connect();
        // Kept in a vector because PrepararInformeTrazabilidad takes a list of results; here it
        // holds exactly one.
        std::vector<TResultadoTraza> resultados;
        resultados.push_back(Trazar(a));
        const TResultadoTraza& r = resultados.front();
        // Built once and reused for both the console lines and the spreadsheet rows, so the two
        // always match.
        const std::vector<QVariantList> lineas = LineasTraza(r);
        Out(CabeceraLineasTraza().join(QLatin1Char('\t')));
        for (const QVariantList& linea : lineas) {
            QStringList celdas;
            for (const QVariant& v : linea) celdas << ScriptText(v);
            Out(celdas.join(QLatin1Char('\t')));
        }
        if (!a.Trazar.Pdf.isEmpty()) {
            TReport report;
            PrepararInformeTrazabilidad(&report, resultados);
            ExportReportToPdf(report, a.Trazar.Pdf);
        }
        if (!a.Trazar.Xlsx.isEmpty()) {
            TXlsxSheetSource hoja;
            hoja.SheetName = TituloInformeTrazabilidad();
            hoja.Titles = CabeceraLineasTraza();
            hoja.RowCount = static_cast<int>(lineas.size());
            // The lambda holds a reference to `lineas`, which stays alive until GuardarHojaXlsx
            // returns; QList::value yields an empty QVariant for a column past the end of a row.
            hoja.Value = [&lineas](int fila, int columna) { return lineas[fila].value(columna); };
            GuardarHojaXlsx(a.Trazar.Xlsx, hoja);
        }
        return 0;
    });
}
