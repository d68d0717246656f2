// The production sheet's window (copy, save as text, life as a window) and the planning
// screen's way to it, with the raw materials read from a real database.

#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "TempDir.h"
#include "frm_InformePlanificacionProduccion.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "ReportSupport.h"
#include "uExceptions.h"
#include "uReportEngine.h"
#include "uInformeProduccion.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A short sheet with CR LF endings, accented text and a trailing CR LF, enough to check that the
// window keeps the text unchanged.
const QString Texto = QStringLiteral(
    "========\r\n HOJA DE PRODUCCIÓN\r\n\r\n   [+] Masa 4 (Lote Base: 43):\r\n       - A Clásico 1 kg   100%\r\n========\r\n");

class InformeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ui stays a raw pointer for scripting while SetUserInteraction takes ownership. The
        // handler it returns is kept so TearDown can put it back.
        ui = new TScriptedUserInteraction;
        previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
        frm = std::make_unique<TfrmInformePlanificacionProduccion>(nullptr);
        frm->CargarInforme(Texto, QDate(2030, 1, 15), QStringLiteral("Obrador B"));
    }

    void TearDown() override
    {
        // Fails the test if the window made any interaction request that no Expect had scripted.
        EXPECT_TRUE(ui->Unexpected().isEmpty()) << ui->Unexpected().join(QStringLiteral("\n")).toStdString();
        // The window is destroyed before the earlier handler is restored, so anything it does on
        // teardown still reaches the scripted one.
        frm.reset();
        SetUserInteraction(std::move(previous));
    }

    TScriptedUserInteraction* ui = nullptr;
    std::unique_ptr<TUserInteraction> previous;
    std::unique_ptr<TfrmInformePlanificacionProduccion> frm;
};

}  // namespace

TEST_F(InformeWindowTest, ShowsTheTextUnderTheDateAndWorkshop)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Informe de Producción y Necesidades de Materias Primas"));
    EXPECT_EQ(frm->lblTitle->text(), QStringLiteral("HOJA DE FABRICACIÓN Y CONSUMO DE MATERIAS PRIMAS"));
    EXPECT_EQ(frm->lblSubtitle->text(),
              QStringLiteral("Fecha de Producción: 15/01/2030 | Obrador: Obrador B | Consolidado de fabricación y materias primas"));
    EXPECT_TRUE(frm->mmoInforme->isReadOnly());
    EXPECT_EQ(frm->Lineas(), LineasDeTexto(Texto));
    EXPECT_EQ(frm->Texto(), Texto);
    for (const auto& [boton, texto] : std::vector<std::pair<QPushButton*, const char*>>{
             {frm->btnCopiar, " Copiar Informe"}, {frm->btnGuardarArchivo, " Guardar como Texto"},
             {frm->btnImprimir, " Imprimir Hoja"}, {frm->btnCerrar, " Cerrar"}})
        EXPECT_EQ(boton->text(), QString::fromUtf8(texto));

    // The sheet text generator falls back to a central workshop, but the subtitle prints an empty
    // workshop as it is.
    frm->CargarInforme(Texto, QDate(2030, 1, 15), QString());
    EXPECT_EQ(frm->lblSubtitle->text(),
              QStringLiteral("Fecha de Producción: 15/01/2030 | Obrador:  | Consolidado de fabricación y materias primas"))
        << "an empty workshop stays empty here";
}

TEST_F(InformeWindowTest, CopyPutsTheWholeTextOnTheClipboard)
{
    // Cleared first so the check cannot pass on content left by an earlier test.
    QApplication::clipboard()->clear();
    // Answers the single information message that the copy shows.
    ui->Expect(mrOk);
    frm->btnCopiarClick();
    EXPECT_EQ(QApplication::clipboard()->text(), Texto);
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Information);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Informe copiado al portapapeles con éxito."));
}

TEST_F(InformeWindowTest, SaveWritesUtf8WithByteOrderMarkAndCrLf)
{
    TempDir dir;
    const QString ruta = dir.Path(QStringLiteral("hoja.txt"));
    // The first answer is the save dialog's OK with the path to write. The second answers the
    // confirmation message.
    ui->Expect(mrOk, ruta);
    ui->Expect(mrOk);
    frm->btnGuardarArchivoClick();
    // The file holds the three-byte UTF-8 byte order mark followed by the text's UTF-8 bytes, with
    // the CR LF endings untouched.
    EXPECT_EQ(dir.Read(QStringLiteral("hoja.txt")), QByteArray("\xEF\xBB\xBF") + Texto.toUtf8());
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::SaveFile);
    // The filter is given as pipe-separated pairs of description and pattern.
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Archivos de texto (*.txt)|*.txt|Todos los archivos (*.*)|*.*"));
    // The suggested name is the prefix, 8 digits, an underscore, then 6 digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Informe_Fabricacion_\\d{8}_\\d{6}\\.txt$")).match(ui->Requests()[0].Value).hasMatch())
        << ui->Requests()[0].Value.toStdString();
    // The confirmation puts CR LF between its sentence and the path.
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("Informe guardado correctamente en:\r\n") + ruta);

    // Drops the recorded requests so the next count starts from zero.
    ui->Clear();
    ui->Expect(mrCancel);
    frm->btnGuardarArchivoClick();
    // Cancelling the dialog writes nothing and shows no message.
    EXPECT_EQ(ui->Requests().size(), 1) << "cancel: nothing more";

    ui->Clear();
    ui->Expect(mrOk, dir.Path(QStringLiteral("no/existe/hoja.txt")));
    // A folder that does not exist makes the save throw out of the click handler, so no message
    // answer is scripted.
    EXPECT_THROW(frm->btnGuardarArchivoClick(), Exception) << "a failing save reaches the default error display";
}

TEST_F(InformeWindowTest, SurvivesShowMinimiseRestoreResizeAndClose)
{
    frm->show();
    QApplication::processEvents();
    // The window opens at 920 by 720.
    EXPECT_EQ(frm->size(), QSize(920, 720));
    frm->showMinimized();
    QApplication::processEvents();
    frm->showNormal();
    QApplication::processEvents();
    // Smaller than the opening size; the memo and the close button must stay visible.
    frm->resize(700, 500);
    QApplication::processEvents();
    EXPECT_TRUE(frm->mmoInforme->isVisible());
    EXPECT_TRUE(frm->btnCerrar->isVisible());
    frm->resize(920, 720);
    QFile hoja(QStringLiteral(PASTELERIAS_SOURCE_DIR "/tests/planning/data/informe_masa_base.txt"));
    ASSERT_TRUE(hoja.open(QIODevice::ReadOnly));
    // Loads the full golden sheet so the window renders a realistic text.
    frm->CargarInforme(QString::fromUtf8(hoja.readAll()), QDate(2030, 1, 15), QStringLiteral("Obrador B"));
    QApplication::processEvents();
    // Screenshot written out for inspection; nothing here reads it back.
    frm->grab().save(QStringLiteral("/tmp/informe_planificacion.png"));
    frm->btnCerrarClick();
    QApplication::processEvents();
    // Closing hides the window.
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(InformeWindowTest, PrintErrorIsShown)
{
    // This fixture creates no data module, so the print path fails before any dialog appears.
    ASSERT_EQ(dmgMain, nullptr) << "no data module: the report cannot be prepared";
    ui->Expect(mrOk);
    frm->btnImprimirClick();
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Error);
    // The message is a fixed prefix followed by the exception's text.
    EXPECT_EQ(ui->Requests()[0].Text,
              QStringLiteral("Error al abrir el diálogo de impresión: El módulo de datos dmgMain no está creado"));
}

TEST_F(InformeWindowTest, MostrarInformeShowsTheWindowModally)
{
    ui->Expect(mrCancel);
    // Static entry point that builds the window and shows it modally. The scripted mrCancel closes
    // it, leaving one ShowModal request whose caption is the window title.
    TfrmInformePlanificacionProduccion::MostrarInforme(nullptr, Texto, QDate(2030, 1, 15), QStringLiteral("Obrador B"));
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[0].Caption, QStringLiteral("Informe de Producción y Necesidades de Materias Primas"));
}

// ---- from the planning screen ---------------------------------------------------------------

namespace {

// Recipe 15 has processes 1 and 2. Process 3 belongs to recipe 16, so its 999 g of butter must not
// be counted. Material names differ in case to exercise the sort.
const char* const Recetario = R"SQL(
INSERT INTO ge_almacenes (id, descripcion, activo) VALUES (1, 'Almacén Norte', 1);
INSERT INTO ge_obradores (id, nombre, activo) VALUES (1, 'Obrador B', 1);
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo) VALUES (15, 'Galletas', 0, 0, 'G', 1);
INSERT INTO ge_materias_primas (id, descripcion) VALUES (1, 'harina'), (2, 'Azúcar'), (3, 'Mantequilla');
INSERT INTO ob_recetas_procesos (id, receta_id, descripcion) VALUES (1, 15, 'Amasado'), (2, 15, 'Acabado'), (3, 16, 'Otra');
INSERT INTO ob_procesos_ingredientes (proceso_id, id_materia_prima, cantidad_base, unidad) VALUES
  (1, 1, 700, 'g'), (2, 1, 500, 'g'), (1, 2, 200, 'g'), (2, 2, 300, 'g'), (1, 3, 150, 'g'), (3, 3, 999, 'g');
)SQL";

class InformeDesdePlanTest : public ScreenTest<TfrmPlanificacionMasasProduccion> {
protected:
    void Abrir(const QString& masas)
    {
        // Data is seeded before the form is created and shown.
        Exec(QString::fromUtf8(Recetario));
        frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
        // The count of masses is set before FormShow runs.
        frm->edtCantidadMasas->setText(masas);
        frm->FormShow();
        // The user id is set after FormShow, yet the sheet generated later is expected to show it,
        // so it is read when the text is generated.
        dm->CurrentUserId = QStringLiteral("12");
    }
};

}  // namespace

TEST_F(InformeDesdePlanTest, RawMaterialsOfTheRecipeFromTheDatabase)
{
    Abrir(QStringLiteral("2"));
    const QStringList lineas = LineasDeTexto(frm->GenerarTextoInformeProduccion());
    const qsizetype at = lineas.indexOf(QStringLiteral("--- [ Galletas ] (Factor: 2,00) ---"));
    ASSERT_GE(at, 0);
    // Harina is 700 + 500 = 1200 g per mass, 2400 g for 2 masses, printed as 2,40 kg. Azúcar is
    // 200 + 300 = 500 g, so 1000 g, printed as 1,00 kg. Mantequilla is 150 g × 2 = 300 g and stays
    // in grams. The order ignores case.
    EXPECT_EQ(lineas.mid(at + 1, 4), (QStringList{
                                         QStringLiteral("    Azúcar                                        :      1,00 kg  (    1000,0 g)"),
                                         QStringLiteral("    harina                                        :      2,40 kg  (    2400,0 g)"),
                                         QStringLiteral("    Mantequilla                                   :    300,00 g"),
                                         QString(),
                                     }))
        << "summed over the recipe's processes, by name, without other recipes";
    // In section 3 the same kilograms print with three decimals.
    EXPECT_TRUE(lineas.contains(QStringLiteral("  * Azúcar                                           :      1,000 kg   (     1000,0 g)")));
    EXPECT_TRUE(lineas.contains(QStringLiteral(" Almacén de Destino:  Almacén Norte          Usuario ID: 12")));
    EXPECT_TRUE(lineas.contains(QStringLiteral(" • Receta: Galletas | Cantidad: 2")));
}

TEST_F(InformeDesdePlanTest, SeeReportAndManualExportOpenTheWindow)
{
    Abrir(QStringLiteral("1"));
    ui->Expect(mrOk);
    // Each button opens the same modal window, and each scripted mrOk answers one of them.
    frm->btnVerInformeClick();
    ui->Expect(mrOk);
    frm->btnExportarClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    for (const TInteractionRequest& r : ui->Requests()) {
        EXPECT_EQ(r.Kind, TRequestKind::ShowModal);
        EXPECT_EQ(r.Caption, QStringLiteral("Informe de Producción y Necesidades de Materias Primas"));
    }
}

TEST_F(InformeDesdePlanTest, DatabaseFailureOpensNoWindow)
{
    Abrir(QStringLiteral("1"));
    // Dropping the ingredients table makes the raw-material query fail.
    Exec(QStringLiteral("DROP TABLE ob_procesos_ingredientes"));
    // The exception leaves the handler before any window is requested.
    EXPECT_THROW(frm->btnVerInformeClick(), Exception);
    EXPECT_TRUE(ui->Requests().isEmpty());
}

TEST_F(InformeDesdePlanTest, PrintOpensThePrintOptionsWithTheSheetPrepared)
{
    Abrir(QStringLiteral("1"));
    TfrmInformePlanificacionProduccion ventana;
    // Brackets in the text are printed as they stand.
    const QString texto = frm->GenerarTextoInformeProduccion() + QStringLiteral(" [Page#] [Date]\r\n");
    ventana.CargarInforme(texto, QDate(2030, 1, 15), QStringLiteral("Obrador B"));
    // Cancels at the print options dialog.
    ui->Expect(mrCancel);
    ventana.btnImprimirClick();

    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[0].Caption, QStringLiteral("Opciones de Impresión y Exportación"));

    // The data module's shared report keeps the settings that the print click applied.
    TReport& informe = *dm->frxInforme;
    EXPECT_EQ(informe.ReportOptions.Name, QStringLiteral("HOJA DE FABRICACIÓN Y CONSUMO DE MATERIAS PRIMAS"));
    EXPECT_FALSE(informe.HasPreparedPages()) << "the dialog leaves the report unprepared";
    TempDir dir;
    // Exports the report to a PDF whose text is then read back page by page.
    ExportReportToPdf(informe, dir.Path(QStringLiteral("hoja.pdf")));
    const QStringList paginas = PdfPages(dir.Path(QStringLiteral("hoja.pdf")));
    ASSERT_FALSE(paginas.isEmpty());
    QStringList leidas;
    for (const QString& pagina : paginas)
        for (const QString& linea : pagina.split(QLatin1Char('\n'))) leidas << linea.simplified();
    EXPECT_TRUE(leidas.contains(QStringLiteral("HOJA DE FABRICACIÓN Y CONSUMO DE MATERIAS PRIMAS")));
    EXPECT_TRUE(leidas.contains(QStringLiteral(
        "Fecha de Producción: 15/01/2030 | Obrador: Obrador B | Consolidado de fabricación y materias primas")));
    // The footer shows the page number and the total page count.
    EXPECT_TRUE(leidas.contains(QStringLiteral("Página 1 de %1").arg(paginas.size())));
    for (const QString& linea : LineasDeTexto(texto))
        if (!linea.trimmed().isEmpty()) EXPECT_TRUE(leidas.contains(linea.simplified())) << linea.toStdString();
}
