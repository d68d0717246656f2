// `planificador plan ... --guardar --informe --pdf`: the plan saved as the planning screen
// saves it, and the production sheet written as its window writes it, as text and as PDF.

#include "PlanificadorRun.h"
#include "ReportSupport.h"
#include "ScreenFixture.h"
#include "SmallDisk.h"
#include "TempDir.h"
#include "frm_InformePlanificacionProduccion.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uInformeProduccion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central');
INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Uno'), (2, 'Obrador Dos');
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote) VALUES
  (5, 'Masa Base Panettone', 1, 0, 'MB'), (3, 'Masa Madre', 0, 1, 'MM'), (22, '1er Empaste', 0, 0, 'E1'),
  (10, 'Panettone Clásico', 0, 0, 'C'), (11, 'Panettone Chocolate', 0, 0, 'H'), (12, 'Sin producto', 0, 0, 'S');
INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (101, 'CL', 'Clásico 1 kg'), (103, 'CH', 'Chocolate 1 kg');
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (10, 101, 189), (11, 103, 200);
INSERT INTO ge_materias_primas (id, descripcion) VALUES (1, 'Harina'), (2, 'Azúcar'), (3, 'Pepitas de chocolate');
INSERT INTO ob_recetas_procesos (id, receta_id, descripcion) VALUES (1, 5, 'Amasado'), (2, 22, 'Empaste'), (3, 11, 'Inclusión');
INSERT INTO ob_procesos_ingredientes (proceso_id, id_materia_prima, cantidad_base, unidad) VALUES
  (1, 1, 25000, 'g'), (1, 2, 4000, 'g'), (2, 1, 30000, 'g'), (3, 3, 2.5, 'kg');
)SQL";

const QString Titulo = QStringLiteral("HOJA DE FABRICACIÓN Y CONSUMO DE MATERIAS PRIMAS");

// Reads a saved sheet back as lines. A file that cannot be opened gives an empty list, so the
// contains checks below fail instead of aborting. The UTF-8 byte order mark is stripped first, or
// it would stick to the text of the first line.
QStringList LineasDeArchivo(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return LineasDeTexto(QString::fromUtf8(bytes));
}

// Fixture built on the planning screen's test base. Each test starts from the seed rows, and every
// program run in a test uses the same database, so rows saved by one run are seen by the next.
class PlanificadorPlanTest : public ScreenTest<TfrmPlanificacionMasasProduccion> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Exec(QString::fromUtf8(Datos));
    }

    // Runs the planificador binary on the fixture's database. The default C.UTF-8 locale is
    // overridden only by the test that compares against the report window.
    TProgramRun Run(const QString& args, const QString& locale = QStringLiteral("C.UTF-8"))
    {
        return RunPlanificador(DatabaseName, args, locale);
    }
    // Row count of a table. The name is spliced into the SQL text, so only literal table names are
    // passed.
    int Count(const char* table) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
};

TEST_F(PlanificadorPlanTest, GuardarWritesThePlanThenTheSheetAsTextAndPdf)
{
    TempDir dir;
    const QString txt = dir.Path(QStringLiteral("hoja.txt"));
    const QString pdf = dir.Path(QStringLiteral("hoja.pdf"));
    // Two masses on the 5050 template, saved, with both the text sheet and the PDF requested. The
    // fixed date keeps batch codes and the sheet's date line stable.
    const TProgramRun run = Run(QStringLiteral("--fecha 2026-03-09 plan 5 --masas 2 --plantilla 5050 --guardar --informe %1 --pdf %2")
                                    .arg(txt, pdf));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    // At least nine lines, so the plan tree has at least one line before the eight closing lines
    // compared next.
    ASSERT_GE(run.Out.size(), 9);
    EXPECT_EQ(run.Out.mid(run.Out.size() - 8),
              (QStringList{QStringLiteral("Panettones Est.: 388 uds"), QStringLiteral("✅ Planificación guardada correctamente:"),
                           QStringLiteral("• Órdenes de fabricación creadas en ob_elaboraciones"),
                           QStringLiteral("• Lotes correlativos creados en ge_lotes"),
                           QStringLiteral("• Registros de stock envasado generados con estado PENDIENTE."),
                           QStringLiteral("Informe guardado correctamente en:"), txt, QStringLiteral("Reporte exportado correctamente a PDF.")}))
        << "the tree, then what the save, the text file and the PDF export told";

    // The rows of the plan.
    TDbQuery lotes(dm->dbConn.get());
    // Lists each batch as correlative:printed code:recipe in insertion order. The mother dough
    // gets 1 and the first paste 2. Each mass's base row and its two flavour rows then share the
    // mass's correlative (3 and 4), with the flavour rows printed under their recipe's prefix, as
    // H09A0003 for recipe 11 in mass 3.
    lotes.Open(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(codigo, ':', codigo_antiguo, ':', id_receta) ORDER BY id) AS l FROM ge_lotes"));
    EXPECT_EQ(lotes.FieldByName(QStringLiteral("l")).AsString().toStdString(), "1:1:3,2:2:22,3:3:5,3:H09A0003:11,3:C09A0003:10,4:4:5,4:H09A0004:11,4:C09A0004:10")
        << "mother dough, first paste, and each mass with a batch per flavour under its number";
    // Two primer_empaste rows, then one segundo_empaste per mass.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(tipo ORDER BY id) FROM ob_elaboraciones")).toString(),
              QStringLiteral("primer_empaste,primer_empaste,segundo_empaste,segundo_empaste"));
    // Two masses times two flavours gives 4 share rows, and likewise 4 pending packed-stock rows
    // in warehouse 1.
    EXPECT_EQ(Count("ob_elaboraciones_reparto"), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_stock_envasado WHERE estado_fabricacion = 'PENDIENTE' AND id_almacen = 1"))
                  .toInt(), 4);

    // The sheet: the text file as the window saves it, the PDF with the title and every line.
    EXPECT_TRUE(dir.Read(QStringLiteral("hoja.txt")).startsWith("\xEF\xBB\xBF========"));
    const QStringList lineas = LineasDeArchivo(txt);
    // Mother dough for two masses is 20.00 kg; the single mass of the second run below asks for
    // 10.00 kg.
    EXPECT_TRUE(lineas.contains(QStringLiteral(" • MASA MADRE (Receta 3) (Lote: 1): 20.00 kg totales a elaborar")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("   [+] Masa 2 (Lote Base: 4):")));
    // One string of extracted text per PDF page, split into lines below.
    const QStringList paginas = PdfPages(pdf);
    ASSERT_FALSE(paginas.isEmpty());
    QStringList leidas;
    // simplified() is applied on both sides, so the comparison ignores spacing differences between
    // the text file and the PDF extraction.
    for (const QString& pagina : paginas)
        for (const QString& linea : pagina.split(QLatin1Char('\n'))) leidas << linea.simplified();
    EXPECT_TRUE(leidas.contains(Titulo));
    EXPECT_TRUE(leidas.contains(
        QStringLiteral("Fecha de Producción: 09/03/2026 | Obrador: Obrador Uno | Consolidado de fabricación y materias primas")));
    // Every non-blank line of the text sheet must appear in the PDF, so both outputs carry the
    // same content.
    for (const QString& linea : lineas)
        if (!linea.trimmed().isEmpty()) {
            EXPECT_TRUE(leidas.contains(linea.simplified())) << linea.toStdString();
        }

    // A second night's plan of the same date numbers its masses and batches after the first.
    const TProgramRun segunda = Run(QStringLiteral("--fecha 2026-03-09 plan 5 --masas 1 --plantilla 100 --guardar"));
    ASSERT_EQ(segunda.ExitCode, 0) << segunda.Err.toStdString();
    // Numbering continues after the first run on the same date: mother dough lot 5, first paste 6,
    // and the mass becomes Masa 3 with lot 7. With --plantilla 100 the whole mass goes to
    // chocolate, estimated at recipe 11's 200 base units.
    EXPECT_EQ(segunda.Out.mid(1, 5),
              (QStringList{QStringLiteral("  🌾 MASA MADRE (Receta 3) (Lote: 5) - Total a Elaborar: 10.00 kg (Hoy: 10.00 kg | Extra: 0.00 kg)"),
                           QStringLiteral("  🥣 1ER EMPASTE (Receta 22) (Lote: 6) - 1 masas (93.0 kg)"),
                           QStringLiteral("  🍞 2º EMPASTE - MASA BASE (Receta 5) - 1 masas planificadas"),
                           QStringLiteral("    🔹 Masa 3 (Lote: 7) - 100% Repartido"),
                           QStringLiteral("      ✨ [100%] Chocolate 1 kg | Lote: H09A0007 | Est.: 200 uds")}));
    // Eight rows from the first run plus four from the second (mother dough, first paste, base and
    // one flavour); the highest correlative is 7.
    EXPECT_EQ(Count("ge_lotes"), 12);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MAX(codigo) FROM ge_lotes")).toInt(), 7);
}

TEST_F(PlanificadorPlanTest, AFailedCheckOrSaveExitsWithOneAndWritesNothing)
{
    struct Case {
        const char* plan;
        const char* setup;
        const char* error;   // first line on standard error
    };
    // The first case fails the plan's own share check before any save. The second passes that
    // check, but a trigger makes the packed-stock insert fail inside the save.
    const Case cases[] = {
        {"plan 5 --masas 2 --plantilla 4x25", "",
         "Atención: La Masa 1 tiene un reparto de 75% (debe sumar exactamente 100%)."},
        {"plan 5 --masas 2 --plantilla 5050",
         "CREATE TRIGGER bloqueo BEFORE INSERT ON ge_stock_envasado FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'almacén bloqueado'",
         "Error al guardar la planificación de fabricación: Ha ocurrido un error inesperado al procesar la operación en la "
         "base de datos."},
    };
    for (const Case& c : cases) {
        // The trigger is created only for the second case and stays in place for the rest of the
        // test.
        if (*c.setup) Exec(QString::fromUtf8(c.setup));
        TempDir dir;
        const TProgramRun run = Run(QStringLiteral("--fecha 2026-03-09 %1 --guardar --informe %2 --pdf %3")
                                        .arg(QString::fromUtf8(c.plan), dir.Path(QStringLiteral("hoja.txt")),
                                             dir.Path(QStringLiteral("hoja.pdf"))));
        // Both failures exit with 1, unlike the exit 2 used for wrong usage and bad output paths.
        EXPECT_EQ(run.ExitCode, 1) << c.plan;
        // Only the first stderr line is compared. The trigger's own message text is not part of
        // the expected line.
        EXPECT_EQ(run.Err.split(QLatin1Char('\n')).first(), QString::fromUtf8(c.error)) << c.plan;
        // "guardad" matches both "guardada" and "guardado", so neither the save's nor the text
        // file's success line may appear.
        EXPECT_FALSE(run.Out.join(QLatin1Char('\n')).contains(QStringLiteral("guardad"))) << c.plan;
        EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("hoja.txt")))) << c.plan;
        EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("hoja.pdf")))) << c.plan;
        // All four tables are empty after the trigger case too, so the rows written in the same
        // save as the failing stock insert are not kept.
        for (const char* table : {"ge_lotes", "ob_elaboraciones", "ob_elaboraciones_reparto", "ge_stock_envasado"})
            EXPECT_EQ(Count(table), 0) << c.plan << " " << table;
    }
}

TEST_F(PlanificadorPlanTest, InformeIsTheFileTheReportWindowSaves)
{
    TempDir dir;
    // Plan for obrador 2 with a 75/25 template and no --guardar, writing only the text sheet.
    const TProgramRun run = Run(QStringLiteral("--fecha 2026-03-09 --obrador 2 plan 5 --masas 2 --plantilla 7525 --informe %1")
                                    .arg(dir.Path(QStringLiteral("programa.txt"))),
                                QStringLiteral("es_ES.UTF-8"));   // the locale the tests pin
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(Count("ge_lotes"), 0) << "without --guardar nothing is saved";

    // The same plan on the screen, saved from the report window by hand.
    frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
    // The same plan entered on the screen: date, obrador 2, recipe 5 with two masses. Each change
    // handler is called explicitly after its value is set.
    frm->FormShow();
    frm->SetFechaLote(QDate(2026, 3, 9));
    frm->dtpFechaLoteChange();
    frm->cbbObrador->SetItemIndex(frm->cbbObrador->findData(2));
    frm->cbbObradorChange();
    frm->cbbRecetaPlan->SetItemIndex(frm->cbbRecetaPlan->findData(5));
    // The mass count is entered before the recipe handler runs, matching --masas 2.
    frm->edtCantidadMasas->setText(QStringLiteral("2"));
    frm->cbbRecetaPlanChange();
    // Each mass is selected in turn and given the 75/25 template, as --plantilla 7525 does for
    // every mass.
    for (int i = 0; i < frm->cbbMasaSelector->Count(); ++i) {
        frm->cbbMasaSelector->SetItemIndex(i);
        frm->cbbMasaSelectorChange();
        frm->btnTpl7525Click();
    }
    // Clears earlier scripted answers, and messages are acknowledged without a scripted reply.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    // When the report window is shown modally, its save-to-file button is clicked.
    ui->OnShowModal = [](QWidget* w) {
        if (auto* ventana = qobject_cast<TfrmInformePlanificacionProduccion*>(w)) ventana->btnGuardarArchivoClick();
    };
    // Queued dialog answers, in order: OK with ventana.txt as the chosen path, then Cancel.
    ui->Expect(mrOk, dir.Path(QStringLiteral("ventana.txt")));
    ui->Expect(mrCancel);
    frm->btnVerInformeClick();

    const QByteArray porVentana = dir.Read(QStringLiteral("ventana.txt"));
    ASSERT_FALSE(porVentana.isEmpty());
    EXPECT_TRUE(porVentana.contains("Obrador: Obrador Dos"));
    EXPECT_TRUE(porVentana.contains("INCLUSIONES: Chocolate 1 kg (75% de Masa 2)"));
    // Byte-for-byte equality between the program's file and the window's file. Comparing as
    // std::string prints both texts on a mismatch.
    EXPECT_EQ(dir.Read(QStringLiteral("programa.txt")).toStdString(), porVentana.toStdString());
}

// The nightly job: a path that cannot take its file stops the run before the plan is saved, at
// once (a FIFO without a reader is never opened), and leaves that path and the good one alone;
// a rerun after mending the path saves the plan once.
TEST_F(PlanificadorPlanTest, ABadOutputPathStopsTheRunBeforeAnythingIsSaved)
{
    TempDir dir;
    const QString fifo = dir.Path(QStringLiteral("tuberia"));
    // A FIFO with no reader: opening it for writing would block, so the run returning at all shows
    // the path is checked without being opened.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString carpeta = dir.Path(QStringLiteral("carpeta"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // Its parent folder does not exist, so the path can never be created.
    const QString falta = dir.Path(QStringLiteral("no/existe"));
    const QString noExiste = QStringLiteral("la carpeta '%1' no existe").arg(falta);
    const QString tuberia = QStringLiteral("no es un archivo normal, es una tubería (FIFO)");
    struct Case { const char* opcion; QString ruta; QString motivo; };
    // Each case gives an output option, the bad path for it, and the reason expected in the error.
    std::vector<Case> cases = {
        {"--informe", falta + QStringLiteral("/hoja.txt"), noExiste}, {"--pdf", falta + QStringLiteral("/hoja.pdf"), noExiste},
        {"--informe", fifo, tuberia}, {"--pdf", fifo, tuberia}, {"--pdf", carpeta, QStringLiteral("es una carpeta")}};
    const QString nodo = dir.Path(QStringLiteral("nulo"));
    // Character device node. mknod can be refused, so this case is added only when the node was
    // created.
    if (mknod(nodo.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({"--informe", nodo, QStringLiteral("no es un archivo normal, es un dispositivo")});

    for (const Case& c : cases) {
        const bool informe = QLatin1String(c.opcion) == QLatin1String("--informe");
        // The other output option gets a good path in the same folder, and that file must stay
        // unwritten.
        const QString otra = dir.Path(informe ? QStringLiteral("hoja.pdf") : QStringLiteral("hoja.txt"));
        const TProgramRun run = Run(QStringLiteral("--fecha 2026-03-09 plan 5 --plantilla 100 --guardar %1 %2 %3 %4")
                                        .arg(QLatin1String(c.opcion), c.ruta, informe ? QStringLiteral("--pdf") : QStringLiteral("--informe"), otra));
        // Exit 2, as for wrong usage, with a single stderr line naming the path and the reason.
        // Nothing goes to stdout, not even the plan tree.
        EXPECT_EQ(run.ExitCode, 2) << c.opcion << " " << c.ruta.toStdString();
        EXPECT_EQ(run.Err, QStringLiteral("planificador: No se puede escribir el archivo '%1': %2\n").arg(c.ruta, c.motivo));
        EXPECT_EQ(run.Out, QStringList());
        EXPECT_FALSE(QFileInfo::exists(otra)) << "nothing written";
    }
    // No rows were saved by any case, despite --guardar.
    EXPECT_EQ(Count("ge_lotes") + Count("ob_elaboraciones") + Count("ge_stock_envasado"), 0) << "nothing saved";
    struct stat st {};
    EXPECT_TRUE(stat(fifo.toLocal8Bit().constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";

    const QString txt = dir.Path(QStringLiteral("hoja.txt"));
    // The same plan with a good path.
    const TProgramRun mended = Run(QStringLiteral("--fecha 2026-03-09 plan 5 --plantilla 100 --guardar --informe %1").arg(txt));
    EXPECT_EQ(mended.ExitCode, 0) << mended.Err.toStdString();
    // Three rows show the plan saved exactly once, so none of the failed cases saved anything.
    EXPECT_EQ(Count("ob_elaboraciones"), 3) << "mother dough, first paste and the one mass, once";
}

// A full disk: the previous sheets stay as they were, nothing is left beside them, and the run
// fails without a word of success.
TEST_F(PlanificadorPlanTest, AFullDiskKeepsThePreviousSheets)
{
    SmallDisk disk;
    // The test is skipped, with the disk's reason, when the small disk cannot be mounted.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString txt = disk.Write(QStringLiteral("hoja.txt"), "la hoja de ayer");
    const QString pdf = disk.Write(QStringLiteral("hoja.pdf"), "%PDF de ayer");
    // Fills the disk after yesterday's sheets are in place, so no new file content fits.
    disk.Fill();
    // One output option per run, without --guardar, so only file writing is tested.
    for (const QString& salida : {QStringLiteral("--informe ") + txt, QStringLiteral("--pdf ") + pdf}) {
        const TProgramRun run = Run(QStringLiteral("--fecha 2026-03-09 plan 5 --plantilla 100 ") + salida);
        // Exit 1 marks a write that failed. The path checks that exit with 2 have already passed.
        EXPECT_EQ(run.ExitCode, 1) << salida.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("': no queda espacio en el disco"))) << run.Err.toStdString();
        EXPECT_FALSE(run.Out.contains(QStringLiteral("Informe guardado correctamente en:")));
        EXPECT_FALSE(run.Out.contains(QStringLiteral("Reporte exportado correctamente a PDF.")));
    }
    // Old contents are byte-equal, so neither file was truncated or replaced.
    EXPECT_EQ(disk.Read(QStringLiteral("hoja.txt")), "la hoja de ayer");
    EXPECT_EQ(disk.Read(QStringLiteral("hoja.pdf")), "%PDF de ayer");
    // Only the two sheets remain; no temporary file is left beside them.
    EXPECT_EQ(disk.Entries(), (QStringList{QStringLiteral("hoja.pdf"), QStringLiteral("hoja.txt")}));
}

TEST_F(PlanificadorPlanTest, OutputOptionsWithoutTheirFileAreWrongUsage)
{
    // Each option lacks its file. "--pdf --guardar" shows the next option is not taken as the file
    // name, and "--guardar sí" shows --guardar takes no value.
    for (const char* args : {"plan 5 --informe", "plan 5 --pdf", "plan 5 --pdf --guardar", "plan 5 --guardar sí"}) {
        const TProgramRun run = Run(QString::fromUtf8(args));
        EXPECT_EQ(run.ExitCode, 2) << args;
        EXPECT_TRUE(run.Err.contains(QStringLiteral("Uso: planificador"))) << args;
    }
}

}  // namespace
