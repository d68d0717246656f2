// The database server restarts under the running planning screen: the plan on screen is
// saved afterwards without restarting anything; while the server is away, a save fails,
// writes nothing and keeps the plan, and the same save succeeds once the server is back.

#include "PrivateServer.h"
#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uDbQuery.h"
#include "uUserInteraction.h"

#include <QDateEdit>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <optional>

namespace {

const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion, activo) VALUES (1, 'Almacén Central', 1);
INSERT INTO ge_obradores (id, nombre, activo) VALUES (1, 'Obrador Uno', 1);
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo) VALUES
  (3, 'Masa Madre', 0, 1, 'MM', 1), (5, 'Masa Base Panettone', 1, 0, 'MB', 1),
  (10, 'Panettone Clásico', 0, 0, 'C', 1), (22, '1er Empaste', 0, 0, 'E1', 1);
INSERT INTO ge_articulos (id, codigo, descripcion, activo) VALUES (101, 'A', 'Clásico 1 kg', 1);
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base, activo) VALUES (10, 101, 189, 1);
)SQL";

// The test's own server, started before the test database is made on it.
class PrivateServerDbTest : public DbTest {
protected:
    void SetUp() override
    {
        server.emplace();
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        DbTest::SetUp();
    }
    void TearDown() override
    {
        DbTest::TearDown();
        server.reset();
    }
    std::optional<TPrivateServer> server;
};

class PlanRestartTest : public ScreenTest<TfrmPlanificacionMasasProduccion, PrivateServerDbTest> {
protected:
    void Planificar()
    {
        Exec(QString::fromUtf8(Datos));
        frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
        frm->FormShow();
        frm->dtpFechaLote->setDate(QDate(2030, 1, 15));
        frm->edtCantidadMasas->setText(QStringLiteral("2"));
        frm->cbbRecetaPlan->UserSelect(frm->cbbRecetaPlan->findData(5));
    }
    QStringList Masas() const
    {
        QStringList masas;
        for (const auto& m : frm->Plan().Masas) masas << m->NombreMasa + QLatin1Char('/') + m->LoteCodigo;
        return masas;
    }
    int Lotes() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(); }
};

TEST_F(PlanRestartTest, ThePlanOnScreenIsSavedAfterTheServerRestarted)
{
    Planificar();
    const QStringList masas = Masas();
    ASSERT_EQ(masas.size(), 2);

    // Away: the save fails as a whole, and the plan stays as it was.
    ASSERT_EQ(server->Stop(), QString());
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[1].MessageKind, TMessageKind::Error);
    EXPECT_TRUE(ui->Requests()[1].Text.startsWith(QStringLiteral("Error al guardar la planificación de fabricación: ")))
        << ui->Requests()[1].Text.toStdString();
    EXPECT_EQ(Masas(), masas);

    // Back with the same data: the same action succeeds, nothing restarted.
    ASSERT_EQ(server->Restart(), QString());
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    ui->Expect(mrOk);
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 5);
    EXPECT_EQ(ui->Requests()[3].MessageKind, TMessageKind::Information) << ui->Requests()[3].Text.toStdString();
    EXPECT_EQ(Lotes(), 6) << "mother dough, first paste, two masses and their flavour";

    // A restart between two operations goes unnoticed by the user.
    ASSERT_EQ(server->Restart(), QString());
    frm->edtCantidadMasas->setText(QStringLiteral("1"));
    frm->cbbRecetaPlan->UserSelect(frm->cbbRecetaPlan->findData(5));
    ui->Expect(mrYes);
    ui->Expect(mrOk);
    ui->Expect(mrOk);
    frm->btnGuardarPlanClick();
    ASSERT_EQ(ui->Requests().size(), 8);
    EXPECT_EQ(ui->Requests()[6].MessageKind, TMessageKind::Information) << ui->Requests()[6].Text.toStdString();
    EXPECT_EQ(Lotes(), 10);
}

}  // namespace
