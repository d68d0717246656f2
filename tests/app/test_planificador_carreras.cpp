// Planners at the same moment, as real processes against the real server: two plans saved
// for one date, and a plan saved while batches are generated from the pending orders. However
// the runs interleave, the batch record ends true: no printed code twice, every share and its
// stock on a batch of its own plan, every run either done or refused with a clear message.

#include "QStringPrinter.h"
#include "DbFixture.h"
#include "PlanificadorRun.h"
#include "uDbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central');
INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Uno');
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote) VALUES
  (5, 'Masa Base Panettone', 1, 0, 'MB'), (3, 'Masa Madre', 0, 1, 'MM'), (22, '1er Empaste', 0, 0, 'E1'),
  (10, 'Panettone Clásico', 0, 0, 'C');
INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (101, 'CL', 'Clásico 1 kg');
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (10, 101, 189);
INSERT INTO ge_pedidos (id, estado) VALUES (1, 'PENDIENTE');
)SQL";

class CarrerasTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec(QString::fromUtf8(Datos));
    }

    QStringList Filas(const QString& sql)
    {
        TDbQuery q(dm->dbConn.get());
        q.Open(sql);
        QStringList filas;
        for (q.First(); !q.Eof(); q.Next()) filas << q.Fields(0).AsString();
        return filas;
    }

    // What must hold of the batch record whatever happened.
    void RegistroVerdadero()
    {
        EXPECT_EQ(Filas(QStringLiteral("SELECT codigo_antiguo FROM ge_lotes GROUP BY codigo_antiguo HAVING COUNT(*) > 1")), QStringList())
            << "a printed code written twice";
        EXPECT_EQ(Filas(QStringLiteral(
                      "SELECT r.id FROM ob_elaboraciones_reparto r JOIN ob_elaboraciones e ON e.id = r.elaboracion_id "
                      "JOIN ge_lotes masa ON masa.id = e.lote_id JOIN ge_lotes sabor ON sabor.id = r.lote_inclusion_id "
                      "WHERE sabor.codigo <> masa.codigo OR sabor.fecha <> e.fecha")),
                  QStringList())
            << "a share on a batch of another plan";
        EXPECT_EQ(Filas(QStringLiteral("SELECT s.id FROM ge_stock_envasado s JOIN ob_elaboraciones_reparto r ON r.id = s.id_reparto "
                                       "WHERE s.id_lote <> r.lote_inclusion_id")),
                  QStringList())
            << "stock booked on a batch that is not its share's";
        EXPECT_EQ(Filas(QStringLiteral("SELECT r.id FROM ob_elaboraciones_reparto r LEFT JOIN ge_stock_envasado s ON s.id_reparto = r.id "
                                       "GROUP BY r.id HAVING COUNT(s.id) <> 1")),
                  QStringList())
            << "every share with a product books exactly one stock row";
    }

    static void Terminada(const TProgramRun& run)
    {
        EXPECT_TRUE(run.ExitCode == 0 || run.ExitCode == 1) << run.ExitCode << " " << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(QStringLiteral("Deadlock"))) << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(QStringLiteral("Lock wait"))) << run.Err.toStdString();
        if (run.ExitCode != 0) EXPECT_TRUE(run.Err.startsWith(QStringLiteral("ERROR: "))) << run.Err.toStdString();
    }
};

TEST_F(CarrerasTest, TwoPlansForOneDateAndAPlanAgainstBatchGeneration)
{
    const QString plan = QStringLiteral("--fecha 2030-01-15 --obrador 1 plan 5 --masas 2 --guardar");
    const QString generar = QStringLiteral("--fecha 2030-01-15 --obrador 1 generar-lotes --todas");
    int guardados = 0, generados = 0;
    for (int ronda = 0; ronda < 20; ++ronda) {
        SCOPED_TRACE(ronda);
        // New demand every round, so that each generation has a deficit to book.
        Exec(QStringLiteral("INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES (1, 101, 189)"));
        const std::vector<TProgramRun> runs = RunPlanificadoresALaVez(DatabaseName, {plan, plan, generar});
        for (const TProgramRun& run : runs) Terminada(run);
        guardados += (runs[0].ExitCode == 0) + (runs[1].ExitCode == 0);
        generados += runs[2].ExitCode == 0;
    }
    RegistroVerdadero();
    EXPECT_EQ(guardados, 40) << "a plan whose codes were taken meanwhile takes fresh ones and saves";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ob_elaboraciones WHERE tipo = 'segundo_empaste'")).toInt(), 2 * guardados);
    EXPECT_GT(generados, 0);
}

TEST_F(CarrerasTest, APlanWhoseCodesWereTakenMeanwhileSavesWithFreshOnesAndSaysSo)
{
    // The test holds the numbering and writes the very number the command is about to propose;
    // the command proposes it (reading without a lock), then waits for the numbering at its save.
    const int siguiente = Scalar(QStringLiteral("SELECT COALESCE(MAX(codigo), 0) + 1 FROM ge_lotes")).toInt();
    TdmgMain otro(nullptr);
    otro.dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
    otro.Connect();
    otro.dbConn->StartTransaction();
    otro.TomarNumeracionLotes();
    otro.dbConn->ExecSQL(QStringLiteral("INSERT INTO ge_lotes (codigo, codigo_antiguo, fecha) VALUES (%1, '%1', '2030-01-15')")
                             .arg(siguiente));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PASTELERIAS_DB_NAME"), DatabaseName);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/planificador"),
            QStringLiteral("--fecha 2030-01-15 plan 5 --masas 1 --guardar").split(QLatin1Char(' ')));
    // Until the command waits for the numbering row.
    QElapsedTimer reloj;
    reloj.start();
    while (Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS")).toInt() == 0 && reloj.elapsed() < 60000)
        QThread::msleep(50);
    otro.dbConn->Commit();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Se han tomado códigos de lote nuevos: %1 → %2.").arg(siguiente).arg(siguiente + 3)))
        << out.toStdString();
    RegistroVerdadero();
}

}  // namespace
