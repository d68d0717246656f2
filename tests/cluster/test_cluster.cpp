// Planners on different nodes of a three-node Galera cluster, and a node that stops under a
// running program. The cluster is started once for this process (ClusterFixture).
#include "ClusterFixture.h"
#include "DbFixture.h"
#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Registers the cluster environment with googletest, which owns it and sets it up once before any
// test. The pointer is kept only so the registration runs during static initialisation.
const auto* const Cluster = ::testing::AddGlobalTestEnvironment(new TClusterEnvironment);

// The plan's recipes (a base dough shared between two flavours), and recipes whose pending
// orders the batch generation books; the two never share an article.
const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central');
INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Uno');
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote) VALUES
  (5, 'Masa Base Panettone', 1, 0, 'MB'), (3, 'Masa Madre', 0, 1, 'MM'), (22, '1er Empaste', 0, 0, 'E1'),
  (10, 'Panettone Clásico', 0, 0, 'C'), (11, 'Panettone Chocolate', 0, 0, 'H'),
  (201, 'Roscón', 0, 0, 'R'), (202, 'Pandoro', 0, 0, 'D'), (203, 'Colomba', 0, 0, '');
INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (101, 'CL', 'Clásico 1 kg'), (103, 'CH', 'Chocolate 1 kg'),
  (2011, 'RO', 'Roscón 1 kg'), (2021, 'PD', 'Pandoro 1 kg'), (2031, 'CO', 'Colomba 1 kg');
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (10, 101, 189), (11, 103, 200),
  (201, 2011, 100), (202, 2021, 100), (203, 2031, 100);
INSERT INTO ge_pedidos (id, estado) VALUES (1, 'PENDIENTE');
)SQL";

// Added to the single pending order every round: 10, 20 and 30 units of the articles of recipes
// 201, 202 and 203. Each round therefore leaves a new deficit for all three.
const char* const NuevosPedidos =
    "INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES (1, 2011, 10), (1, 2021, 20), (1, 2031, 30)";

// One program run: a label used in failure messages, and its process. QProcess cannot be copied,
// so runs are built in place and passed by reference.
struct TRun {
    QString Name;
    QProcess Process;
};

class ClusterTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec(QString::fromUtf8(Datos));
    }

    // A reading that sees everything the cluster has committed, on whichever node.
    QVariant Synced(const QString& sql)
    {
        // Sets the session's wsrep_sync_wait, so the read waits until this node has applied what
        // the cluster committed before it. The setting stays for later reads on the connection.
        Exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        return Scalar(sql);
    }

    // Starts the program on one node through PASTELERIAS_DB_HOST and does not wait, so runs
    // started back to back overlap.
    void Start(TRun& run, int node, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PASTELERIAS_DB_NAME"), DatabaseName);
        env.insert(QStringLiteral("PASTELERIAS_DB_HOST"), TClusterEnvironment::Node(node));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        run.Process.setProcessEnvironment(env);
        run.Process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/planificador"), args);
    }

    // Waits for the run; true when it succeeded. A failure must say why in Spanish, without
    // the server's own text.
    bool Finished(TRun& run, int round)
    {
        EXPECT_TRUE(run.Process.waitForFinished(120000)) << run.Name.toStdString();
        const QString err = QString::fromUtf8(run.Process.readAllStandardError());
        // An abnormal exit falls through to the checks below and is reported as a failure.
        if (run.Process.exitStatus() == QProcess::NormalExit && run.Process.exitCode() == 0) return true;
        EXPECT_EQ(run.Process.exitCode(), 1) << run.Name.toStdString() << " round " << round << ": " << err.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("ERROR: "))) << err.toStdString();
        // Raw server or driver wording must not reach stderr; only the program's own "ERROR: "
        // message may.
        for (const char* raw : {"Deadlock found", "Lock wait timeout", "WSREP", "Lost connection", "try restarting transaction"})
            EXPECT_FALSE(err.contains(QLatin1String(raw))) << run.Name.toStdString() << ": " << err.toStdString();
        return false;
    }
};

const QStringList GenerarLotes = {QStringLiteral("--fecha"), QStringLiteral("2026-03-15"), QStringLiteral("--obrador"),
                                  QStringLiteral("1"), QStringLiteral("generar-lotes"), QStringLiteral("--todas")};
// One mass split 50/50 between the two flavours, so each saved plan adds two flavour batches and
// two stock rows.
const QStringList GuardarPlan = {QStringLiteral("--fecha"), QStringLiteral("2026-03-15"), QStringLiteral("plan"), QStringLiteral("5"),
                                 QStringLiteral("--masas"), QStringLiteral("1"), QStringLiteral("--plantilla"),
                                 QStringLiteral("5050"), QStringLiteral("--guardar")};

TEST_F(ClusterTest, BatchGenerationAndPlanSaveOnTwoNodesAtOnceNumberEveryBatchOnce)
{
    constexpr int Rondas = 20;
    int planes = 0;
    for (int round = 1; round <= Rondas; ++round) {
        Exec(QString::fromLatin1(NuevosPedidos));   // new deficits for the batch generation
        TRun generar{QStringLiteral("generar-lotes"), {}}, plan{QStringLiteral("plan --guardar"), {}},
            generar2{QStringLiteral("generar-lotes (nodo 3)"), {}};
        // Three runs on three different nodes, all started before any is waited on.
        Start(generar, 1, GenerarLotes);
        Start(plan, 2, GuardarPlan);
        Start(generar2, 3, GenerarLotes);
        const bool generada = Finished(generar, round);
        // A failed plan is allowed; it only lowers the count of saved plans checked at the end.
        if (Finished(plan, round)) ++planes;
        const bool generada2 = Finished(generar2, round);
        if (!generada || !generada2) {
            // A run that lost (to the plan, or to the other run three times) may leave a
            // recipe's deficit unbooked: booked now, alone, so every round books its own.
            TRun again{QStringLiteral("generar-lotes (otra vez)"), {}};
            // The retry runs on a node that rotates with the round: round 1 uses node 2, round 2
            // node 3, round 3 node 1.
            Start(again, 1 + round % 3, GenerarLotes);
            EXPECT_TRUE(Finished(again, round)) << "alone it succeeds";
        }
    }
    // At least one plan must have been saved across the twenty rounds.
    EXPECT_GT(planes, 0);

    EXPECT_EQ(Synced(QStringLiteral("SELECT COUNT(*) FROM (SELECT codigo_antiguo FROM ge_lotes GROUP BY codigo_antiguo "
                                    "HAVING COUNT(*) > 1) d")).toInt(), 0)
        << "no printed code twice";
    // Rows share a correlative only as one mass of one plan: its base dough and its flavours.
    EXPECT_EQ(Synced(QStringLiteral("SELECT COUNT(*) FROM (SELECT codigo FROM ge_lotes GROUP BY codigo HAVING COUNT(*) > 1 "
                                    "AND NOT (SUM(id_receta = 5) = 1 AND SUM(id_receta IN (10, 11)) = COUNT(*) - 1)) d")).toInt(), 0)
        << "no correlative handed to two transactions: "
        << Synced(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', id, codigo, codigo_antiguo, id_receta, observaciones) "
                                 "SEPARATOR ' | ') FROM ge_lotes WHERE codigo IN (SELECT codigo FROM ge_lotes GROUP BY codigo "
                                 "HAVING COUNT(*) > 1 AND NOT (SUM(id_receta = 5) = 1 AND SUM(id_receta IN (10, 11)) = COUNT(*) - 1))"))
               .toString().toStdString();
    // For each ordered article, pending stock units must equal the units ordered, e.g. 200 units
    // of article 2011 after 20 rounds. An article with no stock rows counts as 0.
    EXPECT_EQ(Synced(QStringLiteral("SELECT COUNT(*) FROM ge_pedidos_lineas pl LEFT JOIN (SELECT id_articulo, "
                                    "SUM(cantidad_unidades) AS total FROM ge_stock_envasado WHERE estado_fabricacion = 'PENDIENTE' "
                                    "GROUP BY id_articulo) s ON s.id_articulo = pl.id_articulo "
                                    "GROUP BY pl.id_articulo HAVING COALESCE(MAX(s.total), 0) <> SUM(pl.cantidad)")).toInt(), 0)
        << "every pending order booked exactly once";
    // 3 * Rondas = 60 batches for recipes 201 to 203: one per recipe per round, however many runs
    // competed for it.
    EXPECT_EQ(Synced(QStringLiteral("SELECT COUNT(*) FROM ge_lotes WHERE id_receta IN (201, 202, 203)")).toInt(), 3 * Rondas)
        << "one batch per recipe and round";
    // Each saved plan has one mass, so one segundo_empaste row; a failed plan adds none.
    EXPECT_EQ(Synced(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones WHERE tipo = 'segundo_empaste'")).toInt(), planes)
        << "a plan that failed wrote nothing";
    // Two pending stock rows per saved plan, one per flavour article.
    EXPECT_EQ(Synced(QStringLiteral("SELECT COUNT(*) FROM ge_stock_envasado WHERE estado_fabricacion = 'PENDIENTE' "
                                    "AND id_articulo IN (101, 103)")).toInt(), 2 * planes);
}

// Runs last: it stops node 1, where the test's data module is connected, and starts it again.
TEST_F(ClusterTest, TheNodeOfTheProgramStopsBetweenTwoOperationsAndTheNextRunsOnAnother)
{
    // Asks the server behind the test's connection for its Galera node name.
    const auto nodo = [this] { return Scalar(QStringLiteral("SELECT @@wsrep_node_name")).toString(); };
    ASSERT_EQ(nodo(), QStringLiteral("node1")) << "the first server of the list";
    std::vector<TConnectionState> estados;
    // Records every state change of the test's connection.
    dm->dbConn->OnStateChange = [&estados](TConnectionState s) { estados.push_back(s); };
    // Clears the callback when the test ends, since it captures the local vector by reference.
    const auto olvidar = qScopeGuard([this] { dm->dbConn->OnStateChange = nullptr; });

    // Stops node 1, so the next query on the connection has to move to another server.
    TClusterEnvironment::StopNode(1);
    EXPECT_EQ(nodo(), QStringLiteral("node2")) << "the next server of the list";
    // Exactly one reconnect, then connected, with no other state change in between.
    EXPECT_EQ(estados, (std::vector<TConnectionState>{TConnectionState::Reconnecting, TConnectionState::Connected}));
    EXPECT_EQ(dm->dbConn->CurrentServer(), TClusterEnvironment::Node(2));
    {
        // A transaction committed on node 2 after the switch.
        TDbTransaction tx(*dm->dbConn);
        Exec(QStringLiteral("INSERT INTO ge_obradores (id, nombre) VALUES (7, 'Obrador Siete')"));
        tx.Commit();
    }
    // Node 1 rejoins, and the synced read returns the row committed while it was down.
    TClusterEnvironment::StartNode(1);
    EXPECT_EQ(Synced(QStringLiteral("SELECT nombre FROM ge_obradores WHERE id = 7")).toString(), QStringLiteral("Obrador Siete"));
}

}  // namespace
