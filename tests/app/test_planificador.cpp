/*
 * Runs the `planificador` program as a child process against a test database and checks its exit
 * code, its standard output lines, its standard error and, where it writes, the rows it leaves
 * behind. `PlanificadorTest` seeds a small catalog in every test: two warehouses, two workshops,
 * the recipes, their articles, one pending order and some packed stock. `Run` passes the database
 * name, the arguments and a locale to `RunPlanificador`. The expected exit codes are 0 on success,
 * 1 for errors met while working on the data and 2 for wrong usage. `ConcurrentPlannersTest` seeds
 * many recipes and starts two processes at once to check how batch codes and deficits are booked.
 */
#include "DbFixture.h"
#include "PlanificadorRun.h"
#include "SmallDisk.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Recipes 10 and 11 yield articles 101 and 103, at 189 and 200 units per mass, and recipe 12 has
// no product. The pending order asks for 100 of 101 and 50 of 103. Only warehouse 2 holds stock
// (100 of 101), so the deficit depends on the chosen warehouse: with warehouse 1 both articles
// fall short, and with warehouse 2 article 101 is covered.
const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central'), (2, 'Tienda');
INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Uno'), (2, 'Obrador Dos');
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote) VALUES
  (5, 'Masa Base Panettone', 1, 0, 'MB'), (3, 'Masa Madre', 0, 1, 'MM'), (22, '1er Empaste', 0, 0, 'E1'),
  (10, 'Panettone Clásico', 0, 0, 'C'), (11, 'Panettone Chocolate', 0, 0, ''), (12, 'Sin producto', 0, 0, 'S');
INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (101, 'CL', 'Clásico 1 kg'), (103, 'CH', 'Chocolate 1 kg');
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (10, 101, 189), (11, 103, 200);
INSERT INTO ge_pedidos (id, estado) VALUES (1, 'PENDIENTE');
INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES (1, 101, 100), (1, 103, 50);
INSERT INTO ge_stock_envasado (id_almacen, id_articulo, cantidad_unidades) VALUES (2, 101, 100);
)SQL";

class PlanificadorTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The seed rows are added after the base fixture's own setup, so each test starts from the
        // same catalog.
        Exec(QString::fromUtf8(Datos));
    }

    // The default C.UTF-8 locale prints decimals with a point; a test passes es_ES.UTF-8 to get a
    // decimal comma, for example "11,50 kg".
    TProgramRun Run(const char* args, const QString& locale = QStringLiteral("C.UTF-8"))
    {
        return RunPlanificador(DatabaseName, QString::fromUtf8(args), locale);
    }
};

// The expected order puts the base dough, the mother dough and the first mixing first, then the
// remaining recipes by name: "Panettone Chocolate" sorts before "Panettone Clásico", which sorts
// before "Sin producto".
TEST_F(PlanificadorTest, RecetasInTheScreensOrder)
{
    const TProgramRun run = Run("recetas");
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, (QStringList{"5\tMasa Base Panettone", "3\tMasa Madre", "22\t1er Empaste", "11\tPanettone Chocolate",
                                    "10\tPanettone Clásico", "12\tSin producto"}));
    EXPECT_EQ(run.Err, QString());
}

TEST_F(PlanificadorTest, ControlCharactersInNamesNeverBreakARecordIntoLines)
{
    // The C++ escapes leave SQL text such as \0, \t, \r\n and \\, which MySQL turns into a NUL, a
    // tab, a carriage return with a line feed, and one backslash. The stored name therefore holds
    // real control characters.
    Exec(QStringLiteral("UPDATE ge_articulos SET descripcion = 'Choco\\0late\\t1\\r\\nkg\\\\x' WHERE id = 103"));
    Exec(QStringLiteral("UPDATE ob_recetas SET descripcion = 'Panettone\\nChocolate' WHERE id = 11"));
    const TProgramRun recetas = Run("recetas");
    // There are still six lines, one per recipe, because the newline inside recipe 11's name does
    // not start a line of its own.
    EXPECT_EQ(recetas.Out.size(), 6);
    EXPECT_TRUE(recetas.Out.contains(QStringLiteral("11\tPanettone\\nChocolate"))) << recetas.Out.join('|').toStdString();

    const TProgramRun deficit = Run("--fecha 2026-03-09 deficit");
    EXPECT_EQ(deficit.ExitCode, 0) << deficit.Err.toStdString();
    EXPECT_EQ(deficit.Out.size(), 7) << "a header and two recipes, a blank line, a header and two articles";
    // The control characters come back as backslash escapes and the real backslash comes back
    // doubled ("\\x" in the output). The numbers work out as 50 pending, 0 in stock, a deficit of
    // 50, 200 units per mass and 50 / 200 = 0.25 masses.
    EXPECT_TRUE(deficit.Out.contains(
        QStringLiteral("103\tChoco\\0late\\t1\\r\\nkg\\\\x\t11\tPanettone\\nChocolate\t50\t0\t50\t200\t0.25\t")))
        << deficit.Out.join('|').toStdString();
}

TEST_F(PlanificadorTest, PlanOfABaseDoughWithATemplate)
{
    // The 5050 template splits each mass between the two flavours. Chocolate gets 200 × 0.5 = 100
    // units and Clásico gets 189 × 0.5 = 94.5, shown as 94, so the total is 2 × (100 + 94) = 388.
    const TProgramRun run = Run("--fecha 2026-03-09 plan 5 --masas 2 --plantilla 5050");
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Lot numbers are handed out in order: 1 for the mother dough, 2 for the first mixing, then 3
    // and 4 for the two base masses. The product lot code of each mass ends with that mass's
    // number, as in C09A0003.
    EXPECT_EQ(run.Out, (QStringList{
        QStringLiteral("📅 Plan de Producción: 09/03/2026 | Obrador Uno | Central"),
        QStringLiteral("  🌾 MASA MADRE (Receta 3) (Lote: 1) - Total a Elaborar: 20.00 kg (Hoy: 20.00 kg | Extra: 0.00 kg)"),
        QStringLiteral("  🥣 1ER EMPASTE (Receta 22) (Lote: 2) - 2 masas (186.0 kg)"),
        QStringLiteral("  🍞 2º EMPASTE - MASA BASE (Receta 5) - 2 masas planificadas"),
        QStringLiteral("    🔹 Masa 1 (Lote: 3) - 100% Repartido"),
        QStringLiteral("      ✨ [50%] Chocolate 1 kg | Lote: C09A0003 | Est.: 100 uds"),
        QStringLiteral("      ✨ [50%] Clásico 1 kg | Lote: C09A0003 | Est.: 94 uds"),
        QStringLiteral("    🔹 Masa 2 (Lote: 4) - 100% Repartido"),
        QStringLiteral("      ✨ [50%] Chocolate 1 kg | Lote: C09A0004 | Est.: 100 uds"),
        QStringLiteral("      ✨ [50%] Clásico 1 kg | Lote: C09A0004 | Est.: 94 uds"),
        QStringLiteral("Masas Base: 2"), QStringLiteral("Masa Madre: 20.0 kg"), QStringLiteral("Panettones Est.: 388 uds")}));
    // The plan is only printed: running it leaves ge_lotes empty.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 0) << "planning writes nothing";
}

TEST_F(PlanificadorTest, PlanWithChosenFlavoursTomorrowsMassesAndTheUserLocale)
{
    // "--extra 1,5" is read with the es_ES decimal comma as 1.5 kg. "r12" picks recipe 12 as a
    // flavour, where the other value names article 101.
    const TProgramRun run = Run("--fecha 2026-03-09 --obrador 2 plan 5 --manana 1 --extra 1,5 --sabores 101,r12 --plantilla 7525",
                                QStringLiteral("es_ES.UTF-8"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Ten lines: the heading, the mother dough, the first mixing, the base dough, one mass header,
    // its two flavours and three totals.
    ASSERT_EQ(run.Out.size(), 10);
    EXPECT_EQ(run.Out[0], QStringLiteral("📅 Plan de Producción: 09/03/2026 | Obrador Dos | Central"));
    // The total is 10.00 kg for the one mass today plus the 1.50 kg extra, which replaces the 1 ×
    // 1.390 kg that --manana alone would reserve.
    EXPECT_EQ(run.Out[1], QStringLiteral("  🌾 MASA MADRE (Receta 3) (Lote: 1) - Total a Elaborar: 11,50 kg (Hoy: 10,00 kg | "
                                         "Reserva Mañana [1 masas x 1,390 kg]: 1,50 kg)"))
        << "the extra typed after tomorrow's masses wins";
    // 189 × 0.75 = 141.75, shown as 142.
    EXPECT_EQ(run.Out[5], QStringLiteral("      ✨ [75%] Clásico 1 kg | Lote: C09A0003 | Est.: 142 uds"));
    // The recipe without a product still gets a lot code from its own prefix 'S', and 47 estimated
    // units.
    EXPECT_EQ(run.Out[6], QStringLiteral("      ✨ [25%] Sin producto | Lote: S09A0003 | Est.: 47 uds"));
    EXPECT_EQ(run.Out[7], QStringLiteral("Masas Base: 1"));
}

TEST_F(PlanificadorTest, DeficitTablesAndCsv)
{
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("deficit.csv"));
    const TProgramRun run = Run(QStringLiteral("--fecha 2026-03-09 deficit --csv %1").arg(csv).toUtf8().constData());
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Recipe 10's exact masses are 100 / 189 = 0.5291005291, which the adjusted column rounds up
    // to the next quarter, 0.75. Recipe 11's 0.25 is already a quarter and stays as it is.
    EXPECT_EQ(run.Out, (QStringList{
        "receta_id\treceta_nombre\tcant_articulos\ttotal_deficit_uds\tmasas_exactas\tmasas_ajustadas\tmasas_texto\testado_lote",
        "11\tPanettone Chocolate\t1\t50\t0.25\t0.25\t1/4 masa (0.25)\tPENDIENTE DE CREAR",
        "10\tPanettone Clásico\t1\t100\t0.5291005291\t0.75\t3/4 masas (0.75)\tPENDIENTE DE CREAR",
        "",
        "articulo_id\tarticulo_nombre\treceta_id\treceta_nombre\tunidades_pendientes\tstock_disponible\tdeficit_unidades\t"
        "unidades_por_masa\tmasas_necesarias\tlote_generado",
        "103\tChocolate 1 kg\t11\tPanettone Chocolate\t50\t0\t50\t200\t0.25\t",
        "101\tClásico 1 kg\t10\tPanettone Clásico\t100\t0\t100\t189\t0.5291005291\t",
        "Archivo exportado correctamente a:", csv}));
    // The CSV starts with the UTF-8 byte order mark and uses semicolons as separators, unlike the
    // tab-separated standard output.
    EXPECT_TRUE(dir.Read(QStringLiteral("deficit.csv")).startsWith("\xEF\xBB\xBFReceta;ArticuloID;"));

    // No --fecha is given here. --todas lists the article even though its deficit is zero.
    const TProgramRun tienda = Run("--almacen 2 deficit --todas");
    EXPECT_EQ(tienda.ExitCode, 0);
    EXPECT_TRUE(tienda.Out.contains(QStringLiteral("101\tClásico 1 kg\t10\tPanettone Clásico\t100\t100\t0\t189\t0\t")))
        << "the stock of the chosen warehouse covers it";
}

TEST_F(PlanificadorTest, DeficitCsvOnAFullDiskKeepsThePreviousFile)
{
    // The test is skipped rather than failed where the small disk cannot be mounted.
    SmallDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString csv = disk.Write(QStringLiteral("deficit.csv"), "el de ayer");
    // The disk is filled after the old file has been written, so only the new export runs out of
    // space.
    disk.Fill();
    const TProgramRun run = Run(QStringLiteral("--fecha 2026-03-09 deficit --csv %1").arg(csv).toUtf8().constData());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("No se puede escribir el archivo '%1': no queda espacio en el disco").arg(csv)))
        << run.Err.toStdString();
    EXPECT_FALSE(run.Out.contains(QStringLiteral("Archivo exportado correctamente a:")));
    // The old contents survive the failed export.
    EXPECT_EQ(disk.Read(QStringLiteral("deficit.csv")), "el de ayer");
    // The failed export leaves no extra file behind on the disk.
    EXPECT_EQ(disk.Entries(), QStringList{QStringLiteral("deficit.csv")});
}

TEST_F(PlanificadorTest, GenerarLotesForEveryRecipeAndForOne)
{
    // Creating the lot for recipe 10 also books 100 units of PENDIENTE packed stock, which the
    // next run counts as stock.
    const TProgramRun one = Run("--fecha 2026-03-09 generar-lotes 10");
    EXPECT_EQ(one.ExitCode, 0) << one.Err.toStdString();
    EXPECT_EQ(one.Out, (QStringList{"C09A0001", "Se han creado 1 lote(s) en ge_lotes y ge_stock_envasado (PENDIENTE) con éxito."}));

    const TProgramRun all = Run("--fecha 2026-03-09 --obrador 2 generar-lotes --todas");
    EXPECT_EQ(all.ExitCode, 0) << all.Err.toStdString();
    // The lot number keeps counting across runs (0002 follows 0001). Only recipe 11 still has a
    // deficit, because the 100 PENDIENTE units of 101 now cover Clásico.
    EXPECT_EQ(all.Out, (QStringList{"P09A0002", "Proceso completado: Se han creado un total de 1 lote(s) con stock envasado PENDIENTE."}))
        << "Clásico is covered by the stock created before";

    TDbQuery q(dm->dbConn.get());
    // Ordering by code puts the C… lot of the first run before the P… lot of the second.
    q.Open(QStringLiteral("SELECT l.codigo, l.codigo_antiguo, l.id_receta, l.id_obrador, l.fecha, s.cantidad_unidades, "
                          "s.estado_fabricacion FROM ge_lotes l JOIN ge_stock_envasado s ON s.id_lote = l.id ORDER BY l.codigo"));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_receta")).AsInteger(), 10);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("cantidad_unidades")).AsFloat(), 100);
    EXPECT_EQ(q.FieldByName(QStringLiteral("fecha")).AsDate(), QDate(2026, 3, 9));
    q.Next();
    // The code printed by the second run is stored in codigo_antiguo.
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo_antiguo")).AsString(), QStringLiteral("P09A0002"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("id_obrador")).AsInteger(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("estado_fabricacion")).AsString(), QStringLiteral("PENDIENTE"));
}

TEST_F(PlanificadorTest, ErrorsExitWithOne)
{
    struct Case { const char* args; const char* error; };
    // Each case fails on the seeded data rather than on its arguments, so the program exits with 1
    // and prints one ERROR line. Recipe 12 has no deficit because it yields no article.
    const Case cases[] = {
        {"plan 99", "ERROR: No hay receta con id 99"},
        {"--almacen 9 recetas", "ERROR: No hay almacén con id 9"},
        {"plan 5 --sabores 999", "ERROR: El sabor 999 no está en el catálogo"},
        {"generar-lotes 12", "ERROR: La receta 12 no tiene déficit en los pedidos pendientes"},
    };
    for (const Case& c : cases) {
        const TProgramRun run = Run(c.args);
        EXPECT_EQ(run.ExitCode, 1) << c.args;
        EXPECT_EQ(run.Err.trimmed(), QString::fromUtf8(c.error)) << c.args;
    }
    // Once ge_lotes is gone, even plan fails with 1, although it writes no lots.
    Exec(QStringLiteral("DROP TABLE ge_lotes"));
    EXPECT_EQ(Run("plan 5").ExitCode, 1);
}

TEST_F(PlanificadorTest, WrongUsageExitsWithTwoAndTheUsage)
{
    // The cases are: no arguments, an unknown global option, a plan without a recipe or with a
    // non-numeric one, an unknown template, a non-numeric number of masses, month 13, --csv
    // without a value, generar-lotes with neither an id nor --todas or with two ids, an unknown
    // order, non-numeric kilos and five flavours.
    for (const char* args : {"", "--nada recetas", "plan", "plan cinco", "plan 5 --plantilla 60", "plan 5 --masas x",
                             "--fecha 2026-13-01 recetas", "deficit --csv", "generar-lotes", "generar-lotes 5 6", "hornear",
                             "plan 5 --extra mucho", "plan 5 --sabores 1,2,3,4,5"}) {
        const TProgramRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 2) << args;
        EXPECT_TRUE(run.Err.contains(QStringLiteral("Uso: planificador"))) << args;
        // Wrong usage prints nothing on standard output.
        EXPECT_TRUE(run.Out.isEmpty()) << args;
    }
}

TEST_F(PlanificadorTest, ValuesOutsideWhatThePlanningAcceptsAreWrongUsage)
{
    struct Case { const char* args; const char* error; };
    // The flavour limit counts across repeated options (3 + 2 = 5). A number too large for a
    // 64-bit integer is still reported as a count above 1000. nan and inf are rejected as not
    // being kilos at all, while 1e300 parses and fails the 10000 kg limit.
    const Case cases[] = {
        {"plan 5 --sabores 101,102,103 --sabores 104,105", "planificador: --sabores admite cuatro sabores como mucho"},
        {"plan 5 --masas 999999", "planificador: --masas: Número de masas no válido: 999999. El máximo es 1000 masas por día."},
        {"plan 5 --manana 99999999999999999999", "planificador: --manana: Número de masas no válido: 99999999999999999999. "
                                                 "El máximo es 1000 masas por día."},
        {"plan 5 --extra nan", "planificador: --extra espera kilos: 'nan'"},
        {"plan 5 --extra inf", "planificador: --extra espera kilos: 'inf'"},
        {"plan 5 --extra 99999999", "planificador: --extra: Masa madre extra no válida: 99999999 kg. El máximo es 10000 kg por día."},
        {"plan 5 --extra 1e300", "planificador: --extra: Masa madre extra no válida: 1e300 kg. El máximo es 10000 kg por día."},
        {"--fecha 1752-09-13 recetas", "planificador: fecha fuera del rango admitido (2000-01-01 a 2099-12-31): '1752-09-13'"},
        {"--fecha 2100-01-01 recetas", "planificador: fecha fuera del rango admitido (2000-01-01 a 2099-12-31): '2100-01-01'"},
    };
    for (const Case& c : cases) {
        const TProgramRun run = Run(c.args);
        EXPECT_EQ(run.ExitCode, 2) << c.args;
        // Only the first line of standard error is compared; the usage text follows it.
        EXPECT_EQ(run.Err.split(QLatin1Char('\n')).first(), QString::fromUtf8(c.error)) << c.args;
    }
    // No rejected run wrote a lot.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 0);
}

TEST_F(PlanificadorTest, AThousandMassesWithATemplate)
{
    // 1000 is the largest number of masses accepted.
    const TProgramRun run = Run("--fecha 2026-03-09 plan 5 --masas 1000 --plantilla 4x25");
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The four lines before the masses are the heading, the mother dough, the first mixing and the
    // base dough. Each of the 1000 masses prints its own line and three flavour lines, and three
    // totals close the plan.
    EXPECT_EQ(run.Out.size(), 4 + 1000 * 4 + 3) << "each mass with the three flavours of the catalog";
    EXPECT_TRUE(run.Out.contains(QStringLiteral("Masas Base: 1000")));
    // The last mass gets lot 1000 + 2, because lots 1 and 2 go to the mother dough and the first
    // mixing. The 4x25 template has four quarters, but only three flavours fill them, so 75% stays
    // pending.
    EXPECT_TRUE(run.Out.contains(QStringLiteral("    🔹 Masa 1000 (Lote: 1002) - 75% Pendiente")));
}

TEST_F(PlanificadorTest, AFailureHalfWayReportsWhatWasAlreadyCommitted)
{
    // The trigger makes the database reject every packed-stock row for article 101 with a user
    // error whose text then shows up in the program's message.
    dm->dbConn->ExecSQL(QStringLiteral(
        "CREATE TRIGGER bloqueo BEFORE INSERT ON ge_stock_envasado FOR EACH ROW BEGIN IF NEW.id_articulo = 101 THEN "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'almacén bloqueado'; END IF; END"));
    // Chocolate (103) comes first and is committed; Clásico (101) fails.
    const TProgramRun run = Run("--fecha 2026-03-09 generar-lotes --todas");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, QStringList{QStringLiteral("P09A0001")}) << "the batch that stays";
    EXPECT_EQ(run.Err, QStringLiteral("ERROR: Error al generar lotes y stock envasado: Ha ocurrido un error inesperado al procesar "
                                      "la operación en la base de datos.\nalmacén bloqueado\n"
                                      "Antes del error se crearon y quedan guardados 1 lote(s) con stock envasado PENDIENTE "
                                      "de 1 receta(s), marcadas \"LOTES CREADOS\".\n"));
    // The lot committed before the failure is kept: the recipes are not written in one shared
    // transaction.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 1);
}

// Many recipes with deficits, so that two runs started together overlap.
class ConcurrentPlannersTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // All the inserts go to one Exec call as a single string of statements.
        QString sql = QStringLiteral("INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central');"
                                     "INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador');"
                                     "INSERT INTO ge_pedidos (id, estado) VALUES (1, 'PENDIENTE');");
        for (int r = 1; r <= Recetas; ++r) {
            // The recipes have ids 101 to 140.
            sql += QStringLiteral("INSERT INTO ob_recetas (id, descripcion, prefijo_lote) VALUES (%1, 'Receta %1', 'R');").arg(100 + r);
            for (int a = 1; a <= ArticulosPorReceta; ++a) {
                // For example, recipe r = 3 and article a = 2 give id 1032. With a ≤ 9, no two
                // recipes share an id.
                const int articulo = 1000 + r * 10 + a;
                // Each line orders 7, 14, 21 or 28 units, always fewer than the 100 units per
                // mass, so every article has a deficit.
                sql += QStringLiteral("INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (%1, 'A%1', 'Articulo %1');"
                                      "INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (%2, %1, 100);"
                                      "INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES (1, %1, %3);")
                           .arg(articulo).arg(100 + r).arg(a * 7);
            }
        }
        Exec(sql);
    }

    // Together these give the expected number of lots, 40 × 4 = 160, one per article.
    static constexpr int Recetas = 40;
    static constexpr int ArticulosPorReceta = 4;
};

TEST_F(ConcurrentPlannersTest, TwoRunsAtOnceGiveDistinctCodesAndBookEachDeficitOnce)
{
    // QProcess starts both runs before either is waited for, so they overlap. The database is
    // chosen through the PASTELERIAS_DB_NAME environment variable.
    QProcess runs[2];
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PASTELERIAS_DB_NAME"), DatabaseName);
    for (QProcess& p : runs) {
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/planificador"),
                {QStringLiteral("--obrador"), QStringLiteral("1"), QStringLiteral("generar-lotes"), QStringLiteral("--todas")});
    }
    int succeeded = 0;
    for (QProcess& p : runs) {
        // Each run may take up to 120 seconds.
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (p.exitCode() == 0) ++succeeded;
        else EXPECT_TRUE(err.contains(QStringLiteral("Los datos han cambiado desde el cálculo. Pulse Recalcular."))) << err.toStdString();
    }
    EXPECT_GE(succeeded, 1);

    // The inner query keeps each code used by more than one lot, so a count of 0 means no code was
    // handed out twice.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT codigo FROM ge_lotes GROUP BY codigo HAVING COUNT(*) > 1) d")).toInt(), 0)
        << "no batch code handed out twice";
    // Exactly 160 lots exist, whether one run or both succeeded, so no deficit got a second lot.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), Recetas * ArticulosPorReceta);
    // The query counts order lines whose PENDIENTE stock differs from the quantity ordered.
    // COALESCE treats an article without stock as 0, so an article that was missed is counted too.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM ge_pedidos_lineas pl LEFT JOIN (SELECT id_articulo, SUM(cantidad_unidades) AS total "
                  "FROM ge_stock_envasado WHERE estado_fabricacion = 'PENDIENTE' GROUP BY id_articulo) s "
                  "ON s.id_articulo = pl.id_articulo WHERE COALESCE(s.total, 0) <> pl.cantidad")).toInt(), 0)
        << "every deficit booked exactly once";
}

}  // namespace
