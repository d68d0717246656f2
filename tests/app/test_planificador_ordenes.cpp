// `planificador ordenes`, `orden`, `anular-orden` and `monitor`: the manufacturing orders list
// and the production monitor, run from the command line against the test database.

#include "DbFixture.h"
#include "PlanificadorRun.h"
#include "SmallDisk.h"
#include "TempDir.h"
#include "XlsxReader.h"
#include "uDbQuery.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Orders of 9 March: 1 waiting with two shares, 2 being kneaded, 3 finished with two weighed
// lots; order 4 of the day before, of a recipe without products.
const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion, activo) VALUES (1, 'Almacén Central', 1);
INSERT INTO ge_obradores (id, nombre, activo) VALUES (1, 'Obrador Norte', 1), (2, 'Obrador Sur', 1);
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo) VALUES
  (10, 'Panettone Clásico', 0, 0, 'C', 1), (11, 'Pan Dulce', 0, 0, 'D', 1), (12, 'Masa Vacía', 0, 0, 'V', 1);
INSERT INTO ge_articulos (id, codigo, descripcion, activo) VALUES (101, 'A', 'Clásico 1 kg', 1), (102, 'B', 'Chocolate 1 kg', 1);
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base, activo) VALUES (10, 101, 189, 1), (11, 102, 100, 1);
INSERT INTO ob_elaboraciones (id, tipo, fecha, id_obrador, id_receta, numero_masas, multiplicador, hora_inicio, hora_fin,
  temp_masa_final, tiempo_real_minutos, observaciones) VALUES
  (1, 'segundo_empaste', '2026-03-09', 1, 10, 2, 1.5, NULL, NULL, NULL, NULL, 'Turno de noche'),
  (2, 'segundo_empaste', '2026-03-09', 2, 11, 1, 1, '08:00:00', NULL, 26.5, NULL, NULL),
  (3, 'segundo_empaste', '2026-03-09', 1, 10, 1, 1, '06:00:00', '07:30:00', 27.25, 90, NULL),
  (4, 'segundo_empaste', '2026-03-08', 1, 12, 1, 1, NULL, NULL, NULL, NULL, NULL);
INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha) VALUES
  (50, 7, 'C09A0007', 10, 101, 1, '2026-03-09'), (51, 8, 'C09A0008', 10, NULL, 1, '2026-03-09');
INSERT INTO ob_elaboraciones_reparto (id, elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES
  (1, 1, 'Clásico', 60, 227, 50), (2, 1, 'Pasas', 40, 151, 51);
INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES (1, 101, 50, 'PENDIENTE', 227);
INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES (3, 900, 12.5, 'kg'), (3, 901, 3, 'kg');
)SQL";

// The tab-separated header the ordenes command prints before its rows. The Orden constants below
// are the rows it must print for the fixture data.
const QString CabeceraLista = QStringLiteral(
    "id\tfecha\tobrador_nombre\treceta_nombre\tnumero_masas\tmultiplicador\testado_nombre\thora_inicio\thora_fin\ttemp_masa_final\t"
    "tiempo_real_minutos");
// The fixture stores no state column. The expected states follow from the times: no start gives
// PENDIENTE, a start without an end gives EN AMASADO, and both give FINALIZADA. A NULL prints as
// an empty field, so the row ends in four tabs.
const QString Orden1 = QStringLiteral("1\t2026-03-09\tObrador Norte\tPanettone Clásico\t2\t1.5\tPENDIENTE\t\t\t\t");
const QString Orden2 = QStringLiteral("2\t2026-03-09\tObrador Sur\tPan Dulce\t1\t1\tEN AMASADO\t08:00:00\t\t26.5\t");
const QString Orden3 = QStringLiteral("3\t2026-03-09\tObrador Norte\tPanettone Clásico\t1\t1\tFINALIZADA\t06:00:00\t07:30:00\t27.25\t90");
// Order 4 is from the day before. Its recipe, 12, has no products.
const QString Orden4 = QStringLiteral("4\t2026-03-08\tObrador Norte\tMasa Vacía\t1\t1\tPENDIENTE\t\t\t\t");

// Every test starts from the data in Datos and runs the build folder's program.
class PlanificadorOrdenesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec(QString::fromUtf8(Datos));
    }

    TProgramRun Run(const QStringList& args) { return RunPlanificador(DatabaseName, args, QStringLiteral("planificador")); }
    // The first column of the first row, read as an integer.
    int Count(const QString& sql) { return Scalar(sql).toInt(); }
};

// The full list puts the three orders of 9 March in descending id order, before order 4 of the
// 8th. The search matches several things: a state name, a share's batch code regardless of case,
// or an article of the order's recipe (Chocolate 1 kg belongs to recipe 11, so order 2 matches).
// --obrador is accepted both before and after the command name.
TEST_F(PlanificadorOrdenesTest, OrdenesPrintsTheListAfterItsRefresh)
{
    struct Case {
        QStringList args;
        QStringList rows;
    };
    const Case cases[] = {
        {{"ordenes"}, {Orden3, Orden2, Orden1, Orden4}},
        {{"ordenes", "--buscar", "EN AMASADO"}, {Orden2}},
        {{"ordenes", "--buscar", "c09a0007"}, {Orden1}},                 // a share's batch code
        {{"ordenes", "--buscar", "Chocolate"}, {Orden2}},                // an article of the recipe
        {{"ordenes", "--obrador", "2"}, {Orden2}},
        {{"--obrador", "1", "ordenes", "--buscar", "Panettone"}, {Orden3, Orden1}},
        {{"ordenes", "--buscar", "nada de esto"}, {}},
    };
    for (const Case& c : cases) {
        const TProgramRun run = Run(c.args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        // The header is printed even when no row matches.
        EXPECT_EQ(run.Out, QStringList{CabeceraLista} + c.rows) << c.args.join(' ').toStdString();
    }
}

TEST_F(PlanificadorOrdenesTest, OrdenesXlsxExportsEveryRowAsThePrintOptionsDo)
{
    TempDir dir;
    const QString xlsx = dir.Path(QStringLiteral("ordenes.xlsx"));
    const TProgramRun run = Run({"ordenes", "--xlsx", xlsx});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out.last(), QStringLiteral("Los datos se han exportado correctamente a Excel."));
    const TXlsxSheet sheet = ReadXlsx(xlsx);
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A1")).Value, QStringLiteral("Nº Orden"));
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("A1")).Bold);
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("G1")).Value, QStringLiteral("Estado"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("G2")).Value, QStringLiteral("FINALIZADA"));
    // No row 6: the workbook holds exactly the four orders, under one header row.
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A6")));
    QStringList ids;
    for (int r = 2; r <= 5; ++r) ids << sheet.Cells.value(QStringLiteral("A%1").arg(r)).Value;
    EXPECT_EQ(ids, (QStringList{"3", "2", "1", "4"}));

    // Typed cells: the finished order 3 in row 2. Dates count days from 30/12/1899, times are
    // fractions of a day.
    struct Expected {
        const char* ref;
        const char* kind;
        double value;
        const char* format;
    };
    // The 9 March 2026 date is serial 46090: 1 January 2026 is 46023, plus 31 days of January and
    // 28 of February gives 46082 for 1 March, and 8 more days give 46090. The 06:00 start is 0.25
    // of a day, and 07:30 is 7.5 / 24 = 0.3125. F4 is order 1's multiplier, 1.5.
    for (const Expected& e : {Expected{"A2", "n", 3, ""}, Expected{"B2", "n", 46090, "dd/mm/yyyy"}, Expected{"E2", "n", 1, ""},
                              Expected{"H2", "n", 0.25, "hh:mm"}, Expected{"I2", "n", 7.5 / 24, "hh:mm"},
                              Expected{"J2", "n", 27.25, ""}, Expected{"K2", "n", 90, ""}, Expected{"F4", "n", 1.5, ""}}) {
        const TXlsxCell cell = sheet.Cells.value(QString::fromUtf8(e.ref));
        EXPECT_EQ(cell.Kind, QString::fromUtf8(e.kind)) << e.ref;
        EXPECT_NEAR(cell.Value.toDouble(), e.value, 1e-9) << e.ref;
        EXPECT_EQ(cell.Format, QString::fromUtf8(e.format)) << e.ref;
    }
    // H4 belongs to order 1, which has no start time, so the cell is left empty rather than
    // written as zero.
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("H4")).Kind, QString()) << "no start time: an empty cell";
    // The recipe name is written as a string cell.
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("D2")).Kind, QStringLiteral("s"));
}

// The statements of the orders list a run of the program executed, with their values in place,
// as the server's general log records them.
TEST_F(PlanificadorOrdenesTest, ListStatementRunsOnceAndSingleOrderCommandsReadTheirOrderAlone)
{
    // The server's log settings are put back as they were: the server may serve others too.
    const QString salida = Scalar(QStringLiteral("SELECT @@GLOBAL.log_output")).toString();
    // Runs when the test function returns, including after a failed ASSERT, so general logging is
    // switched off and log_output is set back to the value read above. That value is bound as a
    // parameter rather than pasted into the statement.
    const auto restaurar = qScopeGuard([&] {
        Exec(QStringLiteral("SET GLOBAL general_log = 0"));
        TDbQuery q(dm->dbConn.get(), QStringLiteral("qrySalida"));
        q.SetSQL(QStringLiteral("SET GLOBAL log_output = :salida"));
        q.ParamByName(QStringLiteral("salida")).SetAsString(salida);
        q.ExecSQL();
    });
    // Each call clears the log table, logs only while the program runs, and then returns the
    // statements the program executed against the order list's FROM clause, in time order. Only
    // Execute entries are kept. Of those, only the ones on connections whose Connect line names
    // the test database count.
    const auto listas = [&](const QStringList& args) {
        Exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
        Exec(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
        Exec(QStringLiteral("SET GLOBAL general_log = 1"));
        const TProgramRun run = Run(args);
        Exec(QStringLiteral("SET GLOBAL general_log = 0"));
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        TDbQuery q(dm->dbConn.get(), QStringLiteral("qryLog"));
        q.SetSQL(QStringLiteral(
            "SELECT CONVERT(argument USING utf8mb4) AS texto FROM mysql.general_log WHERE command_type = 'Execute' "
            "AND argument LIKE '%FROM ob_elaboraciones e LEFT JOIN ob_recetas r%' AND thread_id IN (SELECT thread_id "
            "FROM mysql.general_log WHERE command_type = 'Connect' AND argument LIKE :conexion) ORDER BY event_time"));
        // The Connect argument names the database between " on " and a space; the pattern matches
        // that part.
        q.ParamByName(QStringLiteral("conexion")).SetAsString(QStringLiteral("% on ") + DatabaseName + QStringLiteral(" %"));
        q.Open();
        QStringList textos;
        for (q.First(); !q.Eof(); q.Next()) textos << q.FieldByName(QStringLiteral("texto")).AsString();
        return textos;
    };
    // The workshop filter is executed as a single statement whose text holds the value itself,
    // e.id_obrador = 1.
    const QStringList porObrador = listas({"--obrador", "1", "ordenes"});
    ASSERT_EQ(porObrador.size(), 1) << porObrador.join('\n').toStdString();
    EXPECT_TRUE(porObrador[0].contains(QStringLiteral("e.id_obrador = 1"))) << porObrador[0].toStdString();

    // One order's tree reads that order, not the list's columns for it.
    const QStringList orden = listas({"orden", "1"});
    ASSERT_EQ(orden.size(), 1) << orden.join('\n').toStdString();
    EXPECT_TRUE(orden[0].endsWith(QStringLiteral("WHERE e.id = 1"))) << orden[0].toStdString();
    EXPECT_FALSE(orden[0].contains(QStringLiteral("estado_nombre"))) << orden[0].toStdString();

    // anular-orden reads the list twice, once before the delete and once to refresh it, each time
    // restricted to order 4. The trailing space in "e.id = 4 " keeps an id such as 40 from
    // matching.
    const QStringList anular = listas({"anular-orden", "4"});
    ASSERT_EQ(anular.size(), 2) << "the list, and its refresh after the delete";
    for (const QString& texto : anular) EXPECT_TRUE(texto.contains(QStringLiteral("e.id = 4 "))) << texto.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones WHERE id = 4")), 0);
}

// A FIFO as the output path is refused with exit code 2, before anything opens it, and the pipe is
// left in place. On a full disk the save fails with 1. The earlier workbook keeps its content, and
// no temporary file is left beside it. The message names the requested file, not the hidden
// temporary name.
TEST_F(PlanificadorOrdenesTest, OrdenesXlsxNeverLeavesAHalfWorkbook)
{
    TempDir dir;
    const QString fifo = dir.Path(QStringLiteral("tuberia.xlsx"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const TProgramRun tuberia = Run({"ordenes", "--xlsx", fifo});
    EXPECT_EQ(tuberia.ExitCode, 2) << "refused at once, never blocked on the pipe";
    EXPECT_EQ(tuberia.Err, QStringLiteral("planificador: No se puede escribir el archivo '%1': no es un archivo normal, es una "
                                          "tubería (FIFO)\n").arg(fifo));
    struct stat st {};
    // The path must still be a FIFO, neither replaced nor removed.
    EXPECT_TRUE(stat(fifo.toLocal8Bit().constData(), &st) == 0 && S_ISFIFO(st.st_mode));

    SmallDisk disk;
    // The rest needs a small mounted file system. Where none can be mounted, the test is skipped
    // and the reason is shown.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString xlsx = disk.Write(QStringLiteral("ordenes.xlsx"), "el libro de ayer");
    disk.Fill();
    const TProgramRun lleno = Run({"ordenes", "--xlsx", xlsx});
    EXPECT_EQ(lleno.ExitCode, 1);
    // The library logs its own lines first; the program's message follows them.
    const QString mensaje = lleno.Err.mid(lleno.Err.indexOf(QStringLiteral("No se pudo guardar el archivo de Excel.\n")));
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("No se pudo guardar el archivo de Excel.\n"))) << lleno.Err.toStdString();
    EXPECT_TRUE(mensaje.contains(xlsx)) << "names the file the person asked for";
    EXPECT_FALSE(mensaje.contains(QStringLiteral(".ordenes.xlsx."))) << "not the temporary one";
    EXPECT_FALSE(lleno.Out.contains(QStringLiteral("Los datos se han exportado correctamente a Excel.")));
    EXPECT_EQ(disk.Read(QStringLiteral("ordenes.xlsx")), "el libro de ayer");
    // The folder holds only the old workbook, so the temporary file was removed.
    EXPECT_EQ(disk.Entries(), QStringList{QStringLiteral("ordenes.xlsx")});
}

// Order 1 shows its shares; only the first share has stock, so only it has an article line. Order
// 3 has no shares and lists its recipe's article with units per mass. Order 4's recipe has no
// products, so it shows a note instead. Percentages are printed with one decimal.
TEST_F(PlanificadorOrdenesTest, OrdenPrintsThePreviewTree)
{
    const TProgramRun conRepartos = Run({"orden", "1"});
    EXPECT_EQ(conRepartos.ExitCode, 0) << conRepartos.Err.toStdString();
    EXPECT_EQ(conRepartos.Out, (QStringList{QStringLiteral("📁 Orden #1: Panettone Clásico [2 Masas]"),
                                           QStringLiteral("  📦 Clásico (60.0%) ➔ 227 uds [Lote: C09A0007]"),
                                           QStringLiteral("    🏷️ Art: 101 - Clásico 1 kg [PENDIENTE]"),
                                           QStringLiteral("  📦 Pasas (40.0%) ➔ 151 uds [Lote: C09A0008]")}));

    const TProgramRun deLaReceta = Run({"orden", "3"});
    EXPECT_EQ(deLaReceta.Out, (QStringList{QStringLiteral("📁 Orden #3: Panettone Clásico [1 Masas]"),
                                          QStringLiteral("  🏷️ Art: 101 - Clásico 1 kg (189 uds/masa)")}));

    const TProgramRun vacia = Run({"orden", "4"});
    EXPECT_EQ(vacia.Out, (QStringList{QStringLiteral("📁 Orden #4: Masa Vacía [1 Masas]"),
                                     QStringLiteral("  ℹ️ Sin artículos o repartos definidos")}));

    const TProgramRun ninguna = Run({"orden", "99"});
    EXPECT_EQ(ninguna.ExitCode, 1);
    EXPECT_EQ(ninguna.Err, QStringLiteral("ERROR: No hay orden de fabricación con id 99\n"));

    // An order that exists, left out by the workshop or the search asked for: said so.
    const TProgramRun otroObrador = Run({"--obrador", "2", "orden", "1"});
    EXPECT_EQ(otroObrador.ExitCode, 1);
    EXPECT_EQ(otroObrador.Err,
              QStringLiteral("ERROR: La orden de fabricación 1 pertenece a otro obrador (Obrador Norte), no al obrador 2\n"));
    const TProgramRun sinObrador = Run({"--obrador", "99", "orden", "1"});
    EXPECT_EQ(sinObrador.ExitCode, 1);
    EXPECT_EQ(sinObrador.Err, QStringLiteral("ERROR: No hay obrador con id 99\n"));
    EXPECT_EQ(Run({"--obrador", "1", "orden", "1"}).Out, conRepartos.Out);
    // The same ownership check guards the delete: order 1 is still there afterwards.
    EXPECT_EQ(Run({"--obrador", "2", "anular-orden", "1"}).Err,
              QStringLiteral("ERROR: La orden de fabricación 1 pertenece a otro obrador (Obrador Norte), no al obrador 2\n"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones WHERE id = 1")), 1);
}

// The finished order 3 is refused and kept. The pending order 1 is deleted with its shares and its
// PENDIENTE stock, while both batches remain. Deleting order 1 a second time finds nothing.
TEST_F(PlanificadorOrdenesTest, AnularOrdenDeletesAnUnfinishedOrderAndRefusesAFinishedOne)
{
    const TProgramRun finalizada = Run({"anular-orden", "3"});
    EXPECT_EQ(finalizada.ExitCode, 1);
    EXPECT_EQ(finalizada.Err, QStringLiteral("No se puede eliminar una orden de fabricación que ya ha sido finalizada.\n"));
    EXPECT_TRUE(finalizada.Out.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones WHERE id = 3")), 1);

    const TProgramRun pendiente = Run({"anular-orden", "1"});
    EXPECT_EQ(pendiente.ExitCode, 0) << pendiente.Err.toStdString();
    EXPECT_EQ(pendiente.Err, QString());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones WHERE id = 1")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones_reparto WHERE elaboracion_id = 1")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ge_stock_envasado")), 0) << "its PENDIENTE stock goes with it";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")), 2) << "its batches stay";

    EXPECT_EQ(Run({"anular-orden", "1"}).Err, QStringLiteral("ERROR: No hay orden de fabricación con id 1\n"));
}

// The first line counts the day's orders by state. The rows follow: the order being kneaded first,
// then the pending one, then the finished one. Order 3's consumos_count is 2, for its two consumed
// lots. Order 4 of the 8th never appears. A day without orders prints zero counts and the header
// alone.
TEST_F(PlanificadorOrdenesTest, MonitorCountsTheDaysOrdersAndListsThemKneadingFirst)
{
    const QString cabecera = QStringLiteral(
        "id\tobrador_nombre\treceta_nombre\tnumero_masas\tmultiplicador\testado_nombre\thora_inicio\thora_fin\ttemp_masa_final\t"
        "consumos_count");
    struct Case {
        QStringList args;
        QStringList out;
    };
    const Case cases[] = {
        {{"--fecha", "2026-03-09", "monitor"},
         {QStringLiteral("Total: 3 | Pendientes: 1 | En amasado: 1 | Finalizadas: 1"), cabecera,
          QStringLiteral("2\tObrador Sur\tPan Dulce\t1\t1\tEN AMASADO\t08:00:00\t\t26.5\t0"),
          QStringLiteral("1\tObrador Norte\tPanettone Clásico\t2\t1.5\tPENDIENTE\t\t\t\t0"),
          QStringLiteral("3\tObrador Norte\tPanettone Clásico\t1\t1\tFINALIZADA\t06:00:00\t07:30:00\t27.25\t2")}},
        {{"--fecha", "2026-03-09", "monitor", "--obrador", "1"},
         {QStringLiteral("Total: 2 | Pendientes: 1 | En amasado: 0 | Finalizadas: 1"), cabecera,
          QStringLiteral("1\tObrador Norte\tPanettone Clásico\t2\t1.5\tPENDIENTE\t\t\t\t0"),
          QStringLiteral("3\tObrador Norte\tPanettone Clásico\t1\t1\tFINALIZADA\t06:00:00\t07:30:00\t27.25\t2")}},
        {{"--fecha", "2026-03-10", "monitor"}, {QStringLiteral("Total: 0 | Pendientes: 0 | En amasado: 0 | Finalizadas: 0"), cabecera}},
    };
    for (const Case& c : cases) {
        const TProgramRun run = Run(c.args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, c.out) << c.args.join(' ').toStdString();
    }
    // Without --fecha the run still checks the workshop and reports an unknown id.
    EXPECT_EQ(Run({"monitor", "--obrador", "9"}).Err, QStringLiteral("ERROR: No hay obrador con id 9\n"));
}

TEST_F(PlanificadorOrdenesTest, WrongUsageOfTheOrdersExitsWithTwo)
{
    // The cases are: --xlsx without a path, a non-numeric workshop, an extra positional argument
    // to ordenes, orden with no id, orden with a non-numeric id, anular-orden with two ids, and
    // --buscar given to monitor.
    const QList<QStringList> cases = {{"ordenes", "--xlsx"}, {"ordenes", "--obrador", "norte"}, {"ordenes", "5"}, {"orden"},
                                      {"orden", "uno"}, {"anular-orden", "1", "2"}, {"monitor", "--buscar", "x"}};
    for (const QStringList& args : cases) {
        const TProgramRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("Uso: planificador"))) << args.join(' ').toStdString();
    }
}

}  // namespace
