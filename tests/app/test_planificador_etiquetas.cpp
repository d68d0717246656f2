// `planificador etiquetas`: the labels of an order's packaged stock as a PDF, from the command
// line against the test database.

#include "DbFixture.h"
#include "PlanificadorRun.h"
#include "ReportSupport.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Order 1 shares a mass into two flavours: 3 units of an article with a best-before life of 30
// days and 2 of one without a shelf life. Order 2 has no packaged stock.
const char* const Datos = R"SQL(
INSERT INTO ge_empresas (id, nombre, activo) VALUES (1, 'Pastelería del Norte', 1);
INSERT INTO ge_articulos (id, codigo, descripcion, activo, vida_util_dias, vida_util_caducidad) VALUES
  (101, 'A', 'Panettone Clásico 1 kg', 1, 30, 0), (102, 'B', 'Roscón sin fecha', 1, NULL, NULL);
INSERT INTO ob_elaboraciones (id, tipo, fecha) VALUES (1, 'segundo_empaste', '2028-02-15'), (2, 'segundo_empaste', '2028-02-15');
INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_articulo, fecha) VALUES
  (50, 7, 'C15A0007', 10, 101, '2028-02-15'), (51, 7, 'C15A0008', 10, 102, '2028-02-15');
INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES
  (1, 'Clásico', 60, 3, 50), (1, 'Roscón', 40, 2, 51);
INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES
  (1, 101, 50, 'PENDIENTE', 3), (1, 102, 51, 'PENDIENTE', 2);
)SQL";

// Every test starts from the data in Datos. Runs use the binary from the build folder, by the name
// "planificador".
class PlanificadorEtiquetasTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Exec(QString::fromUtf8(Datos));
    }

    TProgramRun Run(const QStringList& args) { return RunPlanificador(DatabaseName, args, QStringLiteral("planificador")); }
};

// The roll format gives one page per unit: 3 of article 101 plus 2 of article 102 makes 5. The
// default format is A4, which fits all five labels on one page. Roscón has no shelf life; it is
// reported on standard error while the run still succeeds.
TEST_F(PlanificadorEtiquetasTest, WritesOneLabelPerUnitInTheChosenFormatAndNamesArticlesWithoutShelfLife)
{
    TempDir dir;
    const QString rollo = dir.Path(QStringLiteral("rollo.pdf"));
    const TProgramRun run = Run({QStringLiteral("etiquetas"), QStringLiteral("--orden"), QStringLiteral("1"),
                                 QStringLiteral("--formato"), QStringLiteral("rollo"), QStringLiteral("--pdf"), rollo});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, (QStringList{QStringLiteral("5 etiquetas en %1").arg(rollo),
                                    QStringLiteral("Reporte exportado correctamente a PDF.")}));
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Artículos sin vida útil (etiquetas sin fecha): Roscón sin fecha")))
        << run.Err.toStdString();
    // A roll page is 283 by 142 points, not a standard paper size.
    EXPECT_TRUE(PdfInfo(rollo).contains(QStringLiteral("283 x 142 pts")));
    const QStringList pages = PdfPages(rollo);
    ASSERT_EQ(pages.size(), 5);
    // The batch date, 15/02/2028, plus the 30 days of article 101 crosses the 29 days of February
    // 2028: 14 days reach 29/02 and 16 more reach 16/03.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Consumir preferentemente antes del: 16/03/2028"))) << pages[0].toStdString();
    // (11) 15/02/2028, (15) 16/03/2028, (10) the batch; the article without shelf life has no (15).
    EXPECT_EQ(PdfBarcodes(rollo, 1, dir.Path(QStringLiteral("p1.png"))),
              QStringList{QStringLiteral("112802151528031610C15A0007")});
    // Page 5 is the last unit in the run, one of the two units of article 102 on batch C15A0008,
    // so its code has no (15) part.
    EXPECT_EQ(PdfBarcodes(rollo, 5, dir.Path(QStringLiteral("p5.png"))), QStringList{QStringLiteral("1128021510C15A0008")});

    const QString a4 = dir.Path(QStringLiteral("a4.pdf"));
    // Without --formato the labels are laid out on A4.
    const TProgramRun hoja = Run({QStringLiteral("etiquetas"), QStringLiteral("--orden"), QStringLiteral("1"),
                                  QStringLiteral("--pdf"), a4});
    ASSERT_EQ(hoja.ExitCode, 0) << hoja.Err.toStdString();
    EXPECT_EQ(PdfPages(a4).size(), 1);
    EXPECT_TRUE(PdfInfo(a4).contains(QStringLiteral("(A4)")));
}

// Order 2 exists but has no shares or stock, and order 99 does not exist at all. Both runs get the
// same message and exit code 1, and neither creates the PDF file.
TEST_F(PlanificadorEtiquetasTest, NothingToLabelFailsAndWritesNothing)
{
    TempDir dir;
    for (const QString& orden : {QStringLiteral("2"), QStringLiteral("99")}) {
        const QString pdf = dir.Path(QStringLiteral("o%1.pdf").arg(orden));
        const TProgramRun run = Run({QStringLiteral("etiquetas"), QStringLiteral("--orden"), orden, QStringLiteral("--pdf"), pdf});
        EXPECT_EQ(run.ExitCode, 1) << orden.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("La orden %1 no tiene stock envasado que etiquetar.").arg(orden)))
            << run.Err.toStdString();
        // The output file must not exist even as an empty file after the refusal.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// The wrong-usage cases are: a folder given as the PDF path, a missing --orden, a missing --pdf,
// an unknown format "carta", and a non-numeric order number.
TEST_F(PlanificadorEtiquetasTest, WrongUsageExitsWithTwo)
{
    TempDir dir;
    for (const QStringList& args : {QStringList{QStringLiteral("etiquetas"), QStringLiteral("--orden"), QStringLiteral("1"),
                                                QStringLiteral("--pdf"), dir.Path()},   // a folder is no output file
                                    QStringList{QStringLiteral("etiquetas"), QStringLiteral("--pdf"), QStringLiteral("x.pdf")},
                                    QStringList{QStringLiteral("etiquetas"), QStringLiteral("--orden"), QStringLiteral("1")},
                                    QStringList{QStringLiteral("etiquetas"), QStringLiteral("--orden"), QStringLiteral("1"),
                                                QStringLiteral("--formato"), QStringLiteral("carta"), QStringLiteral("--pdf"),
                                                QStringLiteral("x.pdf")},
                                    QStringList{QStringLiteral("etiquetas"), QStringLiteral("--orden"), QStringLiteral("cero"),
                                                QStringLiteral("--pdf"), QStringLiteral("x.pdf")}}) {
        const TProgramRun run = Run(args);
        // Exit code 2 marks wrong usage, as opposed to 1, which means a failed run.
        EXPECT_EQ(run.ExitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace
