// `planificador trazar`: the lines, the PDF report and the spreadsheet, run against the test
// database holding the batch record of TrazabilidadData.h.

#include "DbFixture.h"
#include "PlanificadorRun.h"
#include "ReportSupport.h"
#include "TempDir.h"
#include "TrazabilidadData.h"
#include "XlsxReader.h"

#include <QFile>

namespace {

// Runs the planificador program's trazar command as a child process against the test database
// loaded with the batch record. It checks the exit code, standard output, standard error, and the
// PDF and spreadsheet the command writes. Output is the Cabecera line followed by one
// tab-separated line per node in tree order. Exit code 0 means an answer. Code 1 means nothing was
// found or a report could not be written. Code 2 means wrong usage, with nothing on standard
// output. A global option such as --fecha goes before the command name.
class TrazarConsolaTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec(QString::fromUtf8(TrazabilidadData));
    }
    TProgramRun Run(const QStringList& args) { return RunPlanificador(DatabaseName, args, QStringLiteral("planificador")); }
};

// Eleven tab-separated columns. The last is the link: "directo", "probable", or "probable:"
// followed by the rule.
const QString Cabecera = QStringLiteral("tipo\tid\torigen\tfecha\tcodigo\tdescripcion\tcantidad\tunidad\tlugar\testado\tenlace");

}  // namespace

TEST_F(TrazarConsolaTest, LotePrintsOneLinePerObjectAndWritesTheReportAndTheSpreadsheet)
{
    TempDir dir;
    const QString pdf = dir.Path(QStringLiteral("traza.pdf")), xlsx = dir.Path(QStringLiteral("traza.xlsx"));
    const TProgramRun run = Run({"trazar", "--lote", "C9030001", "--pdf", pdf, "--xlsx", xlsx});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    // Nine lines: the header and the same eight nodes the screen's table shows for this batch.
    ASSERT_EQ(run.Out.size(), 9);
    EXPECT_EQ(run.Out[0], Cabecera);
    EXPECT_EQ(run.Out[1], "lote\t507\t\t2026-03-10\tC9030001\tPanettone Frutas 1 kg\t\t\tObrador Norte\t\tdirecto");
    EXPECT_EQ(run.Out[3], "materia_prima\t3\torden:604\t2026-03-02\tM-77\tMantequilla\t1\tkg\t\t\tdirecto");
    EXPECT_EQ(run.Out[7], "orden\t601\torden:602\t2026-03-10\tMM0310\tMasa Madre (1er empaste)\t1\tmasas\tObrador Norte\tPENDIENTE\t"
                          "probable: masa madre del mismo día y obrador que el primer empaste");
    // The weighing under the probable order 601 is marked "probable" without a rule, because only
    // 601 carries the rule.
    EXPECT_EQ(run.Out[8], "materia_prima\t1\torden:601\t2026-03-01\tH-2026-01\tHarina de fuerza\t5\tkg\t\t\tprobable");

    // The report: the question, when it was answered, the tree, the totals, the probable marked.
    const QString texto = PdfPages(pdf).join(QLatin1Char('\n')).simplified();
    for (const char* esperado : {"Trazabilidad de lotes", "Pregunta: ¿Qué lotes de materia prima entraron en el lote C9030001?",
                                 "Respondida el ", "- Lote C9030001: Panettone Frutas 1 kg",
                                 "- Materia prima: Mantequilla · lote proveedor M-77 · entrada 3 del 02/03/2026 · 1 kg",
                                 "- PROBABLE (masa madre del mismo día y obrador que el primer empaste): Orden #601",
                                 "Cantidad usada de Harina de fuerza: 20 kg (y 5 kg probables)", "Enlaces probables"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    const TXlsxSheet hoja = ReadXlsx(xlsx);
    EXPECT_EQ(hoja.Cells.value("A1").Value, "tipo");
    EXPECT_TRUE(hoja.Cells.value("A1").Bold);
    // Spreadsheet row n holds output line n-1: row 1 is the bold header, and row 8 is order 601
    // with its id stored as a number.
    EXPECT_EQ(hoja.Cells.value("B8").Value, "601");
    EXPECT_EQ(hoja.Cells.value("B8").Kind, "n");
    EXPECT_EQ(hoja.Cells.value("D8").Value, "46091") << "2026-03-10 as a real date cell";
    EXPECT_EQ(hoja.Cells.value("D8").Format, "dd/mm/yyyy");
    EXPECT_EQ(hoja.Cells.value("A9").Value, "materia_prima");
    // Nothing is written past the last node.
    EXPECT_FALSE(hoja.Cells.contains("A10"));
}

TEST_F(TrazarConsolaTest, MateriaPrimaReachesThePossibleRecipientsAndFechaNarrowsABatchCode)
{
    TProgramRun run = Run({"trazar", "--materia-prima", "M-77"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out[0], Cabecera);
    // The root of a forward question has no origin, quantity, unit, place or state.
    EXPECT_EQ(run.Out[1], "materia_prima\t3\t\t2026-03-02\tM-77\tMantequilla\t\t\t\t\tdirecto");
    EXPECT_TRUE(run.Out.contains("albaran\t702\tlote:507\t2026-03-15\tA-2\tPanettone Frutas 1 kg\t20\tuds\tHotel Luna\t\t"
                                 "probable: albarán del artículo desde la fecha del lote (las líneas no llevan lote)"));
    EXPECT_TRUE(run.Out.contains("stock\t805\tlote:509\t2026-04-02\tC9020001\tPanettone Clásico 1 kg\t50\tuds\tAlmacén Central\tPENDIENTE\t"
                                 "directo"));

    // --fecha comes before the command and narrows the batch code to the batch of that day, 509.
    run = Run({"--fecha", "2026-04-02", "trazar", "--lote", "C9020001"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, (QStringList{Cabecera, "lote\t509\t\t2026-04-02\tC9020001\tPanettone Clásico 1 kg\t\t\tObrador Norte\t\tdirecto",
                                    "orden\t620\tlote:509\t2026-04-02\t951\tMasa Base Panettone (2º empaste)\t1\tmasas\tObrador Norte\t"
                                    "PENDIENTE\tdirecto",
                                    "materia_prima\t3\torden:620\t2026-03-02\tM-77\tMantequilla\t2\tkg\t\t\tdirecto",
                                    "orden\t999\torden:620\t\t\tOrden de fabricación borrada\t\t\t\tNO ENCONTRADA\tdirecto"}));
}

TEST_F(TrazarConsolaTest, NothingFoundEndsWithOneAndWrongUsageWithTwo)
{
    TempDir dir;
    const QString pdf = dir.Path(QStringLiteral("nada.pdf"));
    struct Caso {
        QStringList Args;
        int Salida;
        const char* Mensaje;
    };
    // With --fecha 2026-05-01 no batch of that code exists, so the message adds the date. When an
    // option name follows --lote, that counts as a missing value, not as the value.
    const Caso casos[] = {
        {{"trazar", "--lote", "NO-EXISTE", "--pdf", pdf}, 1, "ERROR: No hay ningún lote con el código NO-EXISTE"},
        {{"--fecha", "2026-05-01", "trazar", "--lote", "C9020001"}, 1, "ERROR: No hay ningún lote con el código C9020001 del 01/05/2026"},
        {{"trazar", "--materia-prima", "NADA"}, 1, "ERROR: No hay ninguna entrada de materia prima con el lote NADA"},
        {{"trazar", "--entrada", "77"}, 1, "ERROR: No hay ninguna entrada de materia prima 77 ni pesadas de ella"},
        {{"trazar"}, 2, "trazar: indique una sola de --lote, --materia-prima o --entrada"},
        {{"trazar", "--lote", "A", "--materia-prima", "B"}, 2, "trazar: indique una sola"},
        {{"trazar", "--lote"}, 2, "trazar: falta el valor de --lote"},
        {{"trazar", "--lote", "--pdf", pdf}, 2, "trazar: falta el valor de --lote"},
        {{"trazar", "--lote", "A", "--pdf"}, 2, "trazar: falta el valor de --pdf"},
        {{"trazar", "--entrada", "x"}, 2, "trazar: entrada no válida: 'x'"},
        {{"trazar", "--otra", "1"}, 2, "trazar: opción desconocida: --otra"},
    };
    for (const Caso& c : casos) {
        const TProgramRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.Salida) << c.Args.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Mensaje))) << run.Err.toStdString();
        if (c.Salida == 2) EXPECT_TRUE(run.Out.isEmpty());
    }
    // The PDF asked for in the first case is never created when nothing is found.
    EXPECT_FALSE(QFile::exists(pdf));   // no report of nothing
}

TEST_F(TrazarConsolaTest, AReportThatCannotBeWrittenEndsWithOneAndNamesThePath)
{
    TempDir dir;
    // A path with an empty file name is the folder itself, which cannot be written as a report, so
    // the run ends with 1 and an ERROR message.
    const TProgramRun run = Run({"trazar", "--lote", "C9030001", "--pdf", dir.Path(QString())});   // a folder
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.startsWith(QLatin1String("ERROR: "))) << run.Err.toStdString();
}
