/*
 * Runs the console build against the per-test database and compares its standard output line by
 * line with what the database predicts. One test loads the demo data, derives the expected
 * progress lines from the active recipes, and checks that the lots table is unchanged afterwards.
 * Other tests cover a database with no recipes, a port nobody listens on and a dropped table.
 * Every case expects exit status 0, including the failing ones, where the last line carries the
 * caught engine error.
 */
#include "DbFixture.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

namespace {

// Runs the console program against the test's database (or another port).
TProgramRun RunConsole(const QString& database, const QString& port = {})
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PASTELERIAS_DB_NAME"), database);
    // The port is set only when one is given; otherwise the program uses its own default port.
    if (!port.isEmpty()) env.insert(QStringLiteral("PASTELERIAS_DB_PORT"), port);
    return RunProgram(QStringLiteral("test_open_plan"), {QStringLiteral("ignored-argument")}, env);
}

using ConsoleTest = DbTest;

TEST_F(ConsoleTest, PlansEveryRecipeOfTheDemoAndWritesNothing)
{
    Exec(ReadSourceFile(QStringLiteral("db/demo.sql")));
    // Row count and highest id are joined as "count/max", so an insert changes both parts and a
    // delete lowers the count.
    const QString before = Scalar(QStringLiteral("SELECT CONCAT(COUNT(*), '/', MAX(id)) FROM ge_lotes")).toString();

    // The recipes in the screen's order, and the tree each kind gives with one mass of one share.
    TDbQuery q(dm->dbConn.get());
    // Active recipes come in the order the screen's combo uses: base doughs first, then mother
    // doughs, then by description.
    q.Open(QStringLiteral("SELECT descripcion, es_masa_base FROM ob_recetas WHERE activo = 1 "
                          "ORDER BY es_masa_base DESC, es_masa_madre DESC, descripcion ASC"));
    QStringList expected = {QStringLiteral("dmgMain creado. Conectando BD..."),
                            QStringLiteral("BD Conectada. Creando TfrmPlanificacionMasasProduccion..."),
                            QStringLiteral("FormShow OK. Items en cbbRecetaPlan: %1").arg(q.RecordCount())};
    int baseDoughs = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const bool base = q.FieldByName(QStringLiteral("es_masa_base")).AsInteger() == 1;
        baseDoughs += base;
        // A base dough is expected to give 4 + 2 * 1 = 6 tree items, and any other recipe gives 2.
        // Each recipe adds two lines.
        expected << QStringLiteral("Probando receta: ") + q.FieldByName(QStringLiteral("descripcion")).AsString()
                 << QStringLiteral("  -> Tree items: %1").arg(base ? 4 + 2 * 1 : 2);
    }
    expected << QStringLiteral("TODAS LAS RECETAS PROBADAS CON EXITO!");
    // Without at least two base doughs in the demo, the 6-item branch would be left untested.
    ASSERT_GE(baseDoughs, 2) << "the demo has base doughs";

    const TProgramRun run = RunConsole(DatabaseName);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CONCAT(COUNT(*), '/', MAX(id)) FROM ge_lotes")).toString(), before);
}

TEST_F(ConsoleTest, NoActiveRecipes)
{
    // No demo is loaded, so the database has no active recipes. The combo count is 0 and no recipe
    // lines appear between the header and the closing line.
    const TProgramRun run = RunConsole(DatabaseName);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, (QStringList{QStringLiteral("dmgMain creado. Conectando BD..."),
                                      QStringLiteral("BD Conectada. Creando TfrmPlanificacionMasasProduccion..."),
                                      QStringLiteral("FormShow OK. Items en cbbRecetaPlan: 0"),
                                      QStringLiteral("TODAS LAS RECETAS PROBADAS CON EXITO!")}));
}

TEST_F(ConsoleTest, UnreachableServerEndsWithTheExceptionLineAndStatusZero)
{
    // With nothing listening on the port, the connection fails before the form is created. Only
    // the start line and the exception line are printed.
    const QString port = QString::number(ClosedLoopbackPort());
    const TProgramRun run = RunConsole(DatabaseName, port);
    EXPECT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Out.size(), 2) << run.Out.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(run.Out[0], QStringLiteral("dmgMain creado. Conectando BD..."));
    EXPECT_TRUE(run.Out[1].startsWith(QStringLiteral("EXCEPTION ENCONTRADA: EDbEngineError: "))) << run.Out[1].toStdString();
}

TEST_F(ConsoleTest, AMissingTableStopsTheRunWithTheServerError)
{
    // The server error comes after the connection and form-creation lines, so it is the third
    // line, and its text names the dropped table.
    Exec(QStringLiteral("DROP TABLE ge_almacenes"));
    const TProgramRun run = RunConsole(DatabaseName);
    EXPECT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Out.size(), 3);
    EXPECT_TRUE(run.Out[2].startsWith(QStringLiteral("EXCEPTION ENCONTRADA: EDbEngineError: "))) << run.Out[2].toStdString();
    EXPECT_TRUE(run.Out[2].contains(QStringLiteral("ge_almacenes")));
}

}  // namespace
