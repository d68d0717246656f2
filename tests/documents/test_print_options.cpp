/*
 * Drives the print options dialog through a scripted user-interaction service and a replaced
 * send-documents handler, then checks what each button did. The scripted service records every
 * modal, file dialog and message request and answers from a queue of results. A fixture template
 * installs both services before each test, builds a two-line report and a fresh dialog, and
 * restores the previous services in teardown after failing on any unexpected request. Tests call
 * the dialog's click handlers directly and look at the recorded requests, the messages,
 * ModalResult and the PDF or xlsx files written. The grid tests bind an in-memory table to a grid
 * view with one hidden column.
 */
#include "DbFixture.h"
#include "ReportSupport.h"
#include "TempDir.h"
#include "XlsxReader.h"
#include "frm_PrintOptions.h"
#include "uControls.h"
#include "uDBGridHelper.h"
#include "uDataSet.h"
#include "uDataSetGrid.h"
#include "uExceptions.h"
#include "uReportEngine.h"
#include "uFormatosImpresionService.h"
#include "uUserInteraction.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A scripted service that can also act inside the print options dialog while it is shown.
class TDrivenInteraction : public TScriptedUserInteraction {
public:
    // Runs only when the shown window is the print options dialog and a callback is set, so a test
    // can press the dialog's buttons as if it were open.
    std::function<void(TfrmPrintOptions&)> WhileShown;
    int ShowModal(QWidget* window) override
    {
        // The scripted answer is taken first, so the dialog's own request is recorded before any
        // request that WhileShown causes; the ShowOptions test relies on that order.
        const int r = TScriptedUserInteraction::ShowModal(window);
        if (auto* frm = qobject_cast<TfrmPrintOptions*>(window); frm && WhileShown) WhileShown(*frm);
        return r;
    }
};

// What the send-document step was handed, and whether the files were there at that moment.
struct TEnvioVisto {
    // A copy of the last request handed to the handler; each call overwrites it.
    TEnvioDocumentos Envio;
    // Checked inside the handler because the dialog deletes the files once sending returns; an
    // empty list also counts as false.
    bool FilesExisted = false;
    // Lets a test tell the dialog's own send path from a caller's callback, which must leave this
    // at zero.
    int Calls = 0;
};

// One template, so the same setup serves the plain gtest base and the database base DbTest.
template <typename TBase>
class PrintOptionsBase : public TBase {
protected:
    void SetUp() override
    {
        TBase::SetUp();
        // The raw pointer is kept after ownership moves into SetUserInteraction, so tests can
        // queue answers; it is valid only while this service is installed, that is until TearDown
        // restores the previous one.
        ui = new TDrivenInteraction;
        previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
        // Tests set this again after each ui->Clear().
        ui->AutoAcknowledgeMessages = true;
        // Records each call, then throws when sendThrows is set, or else returns sendResult as the
        // send step's result; mrCancel here leaves the dialog's ModalResult at mrNone in the
        // individual email test.
        previousSend = SetEnvioDocumentosHandler([this](const TEnvioDocumentos& e) {
            ++sent.Calls;
            sent.Envio = e;
            // Every listed file must exist at the moment of sending.
            sent.FilesExisted = !e.RutasPDF.isEmpty() &&
                                std::all_of(e.RutasPDF.begin(), e.RutasPDF.end(), [](const QString& f) { return QFile::exists(f); });
            if (sendThrows) throw Exception(QStringLiteral("servidor caído"));
            return sendResult;
        });
        // The PDF test later finds the second body line, "Linea dos", on the single page of the
        // output.
        BuildPrintout(report, QStringLiteral("Informe"), QStringLiteral("Linea uno\r\nLinea dos"), QStringLiteral("Sub"));
        frm = std::make_unique<TfrmPrintOptions>(nullptr);
    }

    void TearDown() override
    {
        // Lists every request the script did not expect, one per line, so the failure shows them
        // all.
        EXPECT_TRUE(ui->Unexpected().isEmpty()) << ui->Unexpected().join(QStringLiteral("\n")).toStdString();
        // The dialog is destroyed while the test's services are still installed.
        frm.reset();
        // Restores in the reverse order of SetUp; ui points at a destroyed object from here on.
        SetEnvioDocumentosHandler(std::move(previousSend));
        SetUserInteraction(std::move(previous));
        TBase::TearDown();
    }

    void Configure(TReport* r, QTableView* grid, const QString& name, int docCount = 1,
                   TIndividualDocExportCallback individual = {}, TMultiEmailCallback multi = {},
                   const QString& tipo = {}, TChangeReportFormatCallback formatChange = {})
    {
        // Email and phone are fixed so the email tests can check them in the send request; a
        // docCount above 1 makes PDF and email ask about individual documents.
        frm->Configurar(r, grid, name, QStringLiteral("cliente@example.com"), QStringLiteral("600111222"), docCount,
                        std::move(individual), std::move(multi), tipo, 1, 0, std::move(formatChange));
    }

    // Texts of the messages shown, in order.
    QStringList Messages() const
    {
        QStringList out;
        // Only message requests count, so file dialogs and modal windows are left out.
        for (const TInteractionRequest& r : ui->Requests())
            if (r.Kind == TRequestKind::Message) out << r.Text;
        return out;
    }

    TDrivenInteraction* ui = nullptr;
    std::unique_ptr<TUserInteraction> previous;
    TEnvioDocumentosHandler previousSend;
    TEnvioVisto sent;
    // The result the send handler returns; mrCancel stands for a send dialog closed without
    // sending.
    int sendResult = mrOk;
    // When true the handler throws after recording the call, as a failed send.
    bool sendThrows = false;
    TReport report;
    std::unique_ptr<TfrmPrintOptions> frm;
};

class PrintOptions : public PrintOptionsBase<::testing::Test> {};
// The database base is needed where a test inserts rows into ge_formatosimpresion.
class PrintOptionsDb : public PrintOptionsBase<DbTest> {};

// Matches the stamp added to suggested file names: an underscore, eight digits, an underscore, six
// digits, then the extension's dot.
const QRegularExpression Stamp(QStringLiteral("_\\d{8}_\\d{6}\\."));

TEST(PrintOptionsNames, CleaningFileNames)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a\\b/c:d*e?f\"g<h>i|j"), QStringLiteral("a_b_c_d_e_f_g_h_i_j")},
        {QStringLiteral("Informe 12/2026: ñandú €"), QStringLiteral("Informe 12_2026_ ñandú €")},
        {QString::fromUtf8("línea\r\nrota\tcon\0nul", 20), QStringLiteral("línea__rota_con_nul")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TfrmPrintOptions::LimpiarNombreArchivo(in), out);
    // The temporary folder path ends in "tmp" plus the separator and already exists.
    const QString tmp = TfrmPrintOptions::GetCarpetaTemporal();
    EXPECT_TRUE(tmp.endsWith(QStringLiteral("tmp") + QDir::separator()));
    EXPECT_TRUE(QFileInfo(tmp).isDir());
}

TEST_F(PrintOptions, ButtonsFollowReportAndGrid)
{
    QTableView grid;
    struct Case {
        bool report, grid;
    };
    // All four combinations of report present or absent and grid present or absent.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        // A new dialog for each case, so state from the previous Configure cannot carry over.
        frm = std::make_unique<TfrmPrintOptions>(nullptr);
        Configure(c.report ? &report : nullptr, c.grid ? &grid : nullptr, QStringLiteral("x"));
        // Preview, print, PDF and email depend only on the report; Excel depends only on the grid;
        // Cancel is always enabled.
        for (QToolButton* b : {frm->btnPreview, frm->btnPrint, frm->btnPDF, frm->btnEmail})
            EXPECT_EQ(b->isEnabled(), c.report) << b->objectName().toStdString();
        EXPECT_EQ(frm->btnExcel->isEnabled(), c.grid);
        EXPECT_TRUE(frm->btnCancel->isEnabled());
        EXPECT_TRUE(frm->pnlFormatSelector->isHidden()) << "no document type";
    }
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Opciones de Impresión y Exportación"));
    EXPECT_EQ(frm->lblTitle->text(), QStringLiteral("Seleccione una opción de salida:"));
    EXPECT_TRUE(frm->lblTitle->font().bold());
}

TEST_F(PrintOptions, ReportNameComesFromTheCallerTheReportOrADefault)
{
    // The caller's name wins, then the report's own name, then "Documento"; each is cleaned, so
    // "Pedido 3/4" becomes "Pedido 3_4".
    report.ReportOptions.Name = QStringLiteral("Hoja: producción");
    Configure(&report, nullptr, QStringLiteral("Pedido 3/4"));
    EXPECT_EQ(frm->ReportName(), QStringLiteral("Pedido 3_4"));
    Configure(&report, nullptr, QString());
    EXPECT_EQ(frm->ReportName(), QStringLiteral("Hoja_ producción"));
    Configure(nullptr, nullptr, QString());
    EXPECT_EQ(frm->ReportName(), QStringLiteral("Documento"));
}

TEST_F(PrintOptions, PdfWithOneRecordGoesStraightToTheSaveDialog)
{
    TempDir dir;
    int individualCalls = 0;
    // With one document the individual callback must never run, even though one is given.
    Configure(&report, nullptr, QStringLiteral("Informe/Plan:1"), 1, [&](const QString&, QStringList&) {
        ++individualCalls;
        return true;
    });
    // The chosen path has no extension; the file is then read from salida.pdf, so the dialog adds
    // ".pdf".
    ui->Expect(mrOk, dir.Path(QStringLiteral("salida")));
    frm->btnPDFClick();
    // Exactly two requests: the save dialog and the success message.
    ASSERT_EQ(ui->Requests().size(), 2);
    const TInteractionRequest& save = ui->Requests()[0];
    EXPECT_EQ(save.Kind, TRequestKind::SaveFile);
    EXPECT_EQ(save.Caption, QStringLiteral("Guardar Reporte como PDF"));
    EXPECT_EQ(save.Text, QStringLiteral("Archivos PDF (*.pdf)|*.pdf|Todos los archivos (*.*)|*.*"));
    // The suggestion is the cleaned name, the stamp and ".pdf": "Informe/Plan:1" gives
    // "Informe_Plan_1_" followed by the stamp.
    EXPECT_TRUE(save.Value.startsWith(QStringLiteral("Informe_Plan_1_"))) << save.Value.toStdString();
    EXPECT_TRUE(save.Value.contains(Stamp) && save.Value.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Reporte exportado correctamente a PDF.")});
    EXPECT_EQ(individualCalls, 0);
    EXPECT_EQ(frm->ModalResult(), mrOk);
    const QStringList pages = PdfPages(dir.Path(QStringLiteral("salida.pdf")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Linea dos")));
}

TEST_F(PrintOptions, IndividualPdfsThroughTheCallersCallback)
{
    TempDir dir;
    QString seenFolder;
    bool succeed = true;
    // Stands for the caller's generator: it writes three empty files into the chosen folder and
    // lists them, or reports failure when succeed is false.
    auto individual = [&](const QString& folder, QStringList& files) {
        seenFolder = folder;
        // The dialog holds exactly one busy state open while the caller's code runs.
        EXPECT_EQ(ui->BusyDepth(), 1) << "busy while the caller works";
        if (!succeed) return false;
        for (int i = 1; i <= 3; ++i) {
            const QString f = QDir(folder).filePath(QStringLiteral("doc%1.pdf").arg(i));
            QFile(f).open(QIODevice::WriteOnly);
            files << f;
        }
        return true;
    };
    Configure(&report, nullptr, QStringLiteral("Albaranes"), 3, individual);

    // Yes to the individual-documents question, then OK with the folder in the folder dialog.
    ui->Expect(mrYes);
    ui->Expect(mrOk, dir.Path());
    frm->btnPDFClick();
    EXPECT_EQ(seenFolder, dir.Path());
    const QStringList texts = Messages();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Ha seleccionado 3 registros.\r\n\r\n¿Desea generar documentos individuales")));
    EXPECT_EQ(ui->Requests()[0].Buttons, TButtons::YesNoCancel);
    EXPECT_EQ(ui->Requests()[1].Caption, QStringLiteral("Seleccione la carpeta de destino para los archivos PDF"));
    // The count 3 matches the three files the callback listed.
    EXPECT_EQ(texts[1], QStringLiteral("Se han generado 3 archivos PDF correctamente en:\r\n") + dir.Path());
    EXPECT_EQ(frm->ModalResult(), mrOk);
    // The busy state is closed again once the callback has returned.
    EXPECT_EQ(ui->BusyDepth(), 0);

    // The caller fails: an error, the dialog stays.
    frm = std::make_unique<TfrmPrintOptions>(nullptr);
    Configure(&report, nullptr, QStringLiteral("Albaranes"), 3, individual);
    // Drops the recorded requests, so the checks below see only this run.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    succeed = false;
    ui->Expect(mrYes);
    ui->Expect(mrOk, dir.Path());
    frm->btnPDFClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("No se pudieron generar los archivos PDF individuales."));
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Error);
    // After the failure ModalResult stays mrNone, so the dialog is not closed.
    EXPECT_EQ(frm->ModalResult(), mrNone);

    // Cancel ends it; a folder that does not exist ends it; No goes to the one-file save dialog.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    // Cancel on the question ends the click with no folder dialog.
    ui->Expect(mrCancel);
    frm->btnPDFClick();
    ui->Expect(mrYes);
    // A folder that does not exist ends the click without calling back.
    ui->Expect(mrOk, dir.Path(QStringLiteral("no_existe")));
    frm->btnPDFClick();
    // No leads to the single-file save dialog, which is cancelled here.
    ui->Expect(mrNo);
    ui->Expect(mrCancel);
    frm->btnPDFClick();
    EXPECT_EQ(ui->Requests().last().Kind, TRequestKind::SaveFile);
    // None of the three runs closes the dialog.
    EXPECT_EQ(frm->ModalResult(), mrNone);
}

// A grid over a small table: id (integer), nombre (text), precio (decimal), nota (text, nulls).
struct TGridFixture {
    TMemTable table;
    uDBGridHelper::TDBGrid view;   // the list forms' grid
    TGridFixture()
    {
        table.AddFieldDef(QStringLiteral("id"), TFieldType::Integer);
        table.AddFieldDef(QStringLiteral("nombre"), TFieldType::String, 40);
        table.AddFieldDef(QStringLiteral("precio"), TFieldType::Float);
        // This fourth field is hidden in the view below, so exports must skip it and "nota" lands
        // in column D.
        table.AddFieldDef(QStringLiteral("oculta"), TFieldType::String, 10);
        table.AddFieldDef(QStringLiteral("nota"), TFieldType::String, 40);
        table.CreateDataSet();
        // The null "nota" of the first record checks how nulls export.
        table.AppendRecord({1, QStringLiteral("Croissant"), 1.25, QStringLiteral("x"), QVariant()});
        table.AppendRecord({2, QStringLiteral("Napolitana de chocolate"), 2.5, QStringLiteral("y"), QStringLiteral("sin lactosa")});
        table.AppendRecord({3, QStringLiteral("Ensaimada"), 3.0, QStringLiteral("z"), QStringLiteral("grande")});
        // The titles given here become the header row of the sheet.
        BindGrid(&view, &table,
                 {{QStringLiteral("id"), QStringLiteral("Código")},
                  {QStringLiteral("nombre"), QStringLiteral("Artículo")},
                  {QStringLiteral("precio"), QStringLiteral("Precio")},
                  {QStringLiteral("oculta"), QStringLiteral("Oculta")},
                  {QStringLiteral("nota"), QStringLiteral("Nota")}});
        // Index 3 is the "oculta" column.
        view.setColumnHidden(3, true);
        // Multi selection lets Select add rows without clearing earlier ones.
        view.setSelectionMode(QAbstractItemView::MultiSelection);
    }
    // Unbinds in the destructor body, before the view and the table are destroyed.
    ~TGridFixture() { UnbindGrid(&view); }
    void Select(int row)
    {
        // Selects the whole row through its first cell with the Rows flag.
        view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(PrintOptions, SpreadsheetOfTwoSelectedRowsInSelectionOrder)
{
    TGridFixture g;
    // Record 3 is Ensaimada at view row 2; selecting row 2 again keeps it, and Croissant at row 0
    // is added after it.
    g.table.SetRecNo(3);   // the grid's current row is selected with it
    g.Select(2);
    g.Select(0);
    TempDir dir;
    const QString longName = QStringLiteral("Listado de artículos/precios del obrador central");
    Configure(nullptr, &g.view, longName);
    ui->Expect(mrOk, dir.Path(QStringLiteral("libro")));
    frm->btnExcelClick();
    const TInteractionRequest& save = ui->Requests()[0];
    EXPECT_EQ(save.Caption, QStringLiteral("Exportar Datos a Excel"));
    EXPECT_EQ(save.Text, QStringLiteral("Archivos de Excel (*.xlsx)|*.xlsx|Todos los archivos (*.*)|*.*"));
    EXPECT_TRUE(save.Value.startsWith(QStringLiteral("Listado de artículos_precios del obrador central_")));
    EXPECT_TRUE(save.Value.contains(Stamp) && save.Value.endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Los datos se han exportado correctamente a Excel.")});
    EXPECT_EQ(frm->ModalResult(), mrOk);
    // The export walks the dataset but must return it to record 3 and enable its controls again.
    EXPECT_EQ(g.table.RecNo(), 3) << "the dataset stays where it was";
    EXPECT_FALSE(g.table.ControlsDisabled());

    const TXlsxSheet sheet = ReadXlsx(dir.Path(QStringLiteral("libro.xlsx")));
    // The cleaned name cut to 30 characters: "Listado de artículos_precios d" is exactly 30.
    EXPECT_EQ(sheet.Name, QStringLiteral("Listado de artículos_precios d")) << "30 characters, valid for a sheet";
    const QStringList titles = {"Código", "Artículo", "Precio", "Nota"};
    const QString cols = "ABCD";
    for (int c = 0; c < 4; ++c) {
        const TXlsxCell cell = sheet.Cells.value(cols[c] + QStringLiteral("1"));
        EXPECT_EQ(cell.Value, titles[c]);
        EXPECT_TRUE(cell.Bold) << titles[c].toStdString();
    }
    // Only four columns, A to D, because "oculta" is hidden.
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("E1"))) << "hidden column left out";
    struct Expected {
        const char* ref;
        const char* kind;
        const char* value;
    };
    // Rows follow selection order, Ensaimada (id 3) before Croissant (id 1); "n" marks numbers and
    // "s" text, and precio 3.0 is written as "3".
    for (const Expected& e : {Expected{"A2", "n", "3"}, Expected{"B2", "s", "Ensaimada"}, Expected{"C2", "n", "3"},
                              Expected{"D2", "s", "grande"}, Expected{"A3", "n", "1"}, Expected{"B3", "s", "Croissant"},
                              Expected{"C3", "n", "1.25"}}) {
        const TXlsxCell cell = sheet.Cells.value(QString::fromUtf8(e.ref));
        EXPECT_EQ(cell.Kind, QString::fromUtf8(e.kind)) << e.ref;
        EXPECT_EQ(cell.Value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_FALSE(cell.Bold) << e.ref;
    }
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("D3")).Value.isEmpty()) << "null as empty";
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A4"))) << "only the selected rows";
    EXPECT_TRUE(sheet.ColumnsXml.contains(QStringLiteral("width"))) << "columns fitted";
}

TEST_F(PrintOptions, SpreadsheetWithOneSelectedRowExportsEveryRow)
{
    TGridFixture g;
    g.Select(1);
    TempDir dir;
    Configure(nullptr, &g.view, QStringLiteral("Artículos"));
    ui->Expect(mrOk, dir.Path(QStringLiteral("todos.xlsx")));
    frm->btnExcelClick();
    const TXlsxSheet sheet = ReadXlsx(dir.Path(QStringLiteral("todos.xlsx")));
    EXPECT_EQ(sheet.Name, QStringLiteral("Artículos"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A2")).Value, QStringLiteral("1"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A3")).Value, QStringLiteral("2"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A4")).Value, QStringLiteral("3"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("B3")).Value, QStringLiteral("Napolitana de chocolate"));
}

TEST_F(PrintOptions, SpreadsheetOfCellsSelectedInTwoRowsOfACellGrid)
{
    // The editors' line grid selects cells: a cell picked in each of two rows selects those rows.
    TGridFixture g;
    // Cell selection: cells (2,1) and (2,2) lie in row 2 and cell (0,4) in row 0, so rows 2 and 0
    // are exported, row 2 once and first.
    g.view.setSelectionBehavior(QAbstractItemView::SelectItems);
    g.view.selectionModel()->clearSelection();
    g.view.selectionModel()->select(g.view.model()->index(2, 1), QItemSelectionModel::Select);
    g.view.selectionModel()->select(g.view.model()->index(2, 2), QItemSelectionModel::Select);
    g.view.selectionModel()->select(g.view.model()->index(0, 4), QItemSelectionModel::Select);
    TempDir dir;
    Configure(nullptr, &g.view, QStringLiteral("Líneas"));
    ui->Expect(mrOk, dir.Path(QStringLiteral("lineas.xlsx")));
    frm->btnExcelClick();
    const TXlsxSheet sheet = ReadXlsx(dir.Path(QStringLiteral("lineas.xlsx")));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A2")).Value, QStringLiteral("3"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A3")).Value, QStringLiteral("1"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A4"))) << "only the two rows holding selected cells";
}

TEST_F(PrintOptions, SpreadsheetCellsKeepTheirTypes)
{
    // Numbers as numbers, dates and times as date cells in the sheets' formats, the rest as text.
    TMemTable table;
    // One field per type the export treats differently.
    table.AddFieldDef(QStringLiteral("id"), TFieldType::Integer);
    table.AddFieldDef(QStringLiteral("kilos"), TFieldType::Float);
    table.AddFieldDef(QStringLiteral("fecha"), TFieldType::Date);
    table.AddFieldDef(QStringLiteral("hora"), TFieldType::Time);
    table.AddFieldDef(QStringLiteral("alta"), TFieldType::DateTime);
    table.AddFieldDef(QStringLiteral("nota"), TFieldType::String, 40);
    table.AddFieldDef(QStringLiteral("activo"), TFieldType::Boolean);
    table.CreateDataSet();
    // Worked values: 10/03/2026 is day 46091 from 30/12/1899; 08:30 is 510 of 1440 minutes, about
    // 0.354167; 18:00 adds 0.75, giving 46091.75.
    table.AppendRecord({7, 12.5, QDate(2026, 3, 10), QTime(8, 30), QDateTime(QDate(2026, 3, 10), QTime(18, 0)),
                        QStringLiteral("línea\x01rota"), true});
    // Nulls and an invalid date leave the cell with no kind and no value rather than a zero;
    // booleans are written as the text True or False.
    table.AppendRecord({8, QVariant(), QDate(), QVariant(), QVariant(), QVariant(), false});
    uDBGridHelper::TDBGrid view;
    BindGrid(&view, &table,
             {{QStringLiteral("id"), QStringLiteral("Nº")}, {QStringLiteral("kilos"), QStringLiteral("Kilos")},
              {QStringLiteral("fecha"), QStringLiteral("Fecha")}, {QStringLiteral("hora"), QStringLiteral("Hora")},
              {QStringLiteral("alta"), QStringLiteral("Alta")}, {QStringLiteral("nota"), QStringLiteral("Nota")},
              {QStringLiteral("activo"), QStringLiteral("Activo")}});
    TempDir dir;
    Configure(nullptr, &view, QStringLiteral("Tipos"));
    ui->Expect(mrOk, dir.Path(QStringLiteral("tipos.xlsx")));
    frm->btnExcelClick();
    // Unbinds right after the export, before the view is destroyed at the end of scope.
    UnbindGrid(&view);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Los datos se han exportado correctamente a Excel.")});

    const TXlsxSheet sheet = ReadXlsx(dir.Path(QStringLiteral("tipos.xlsx")));
    struct Expected {
        const char* ref;
        const char* kind;
        const char* value;   // numbers as the sheet holds them: dates count days from 30/12/1899
        const char* format;
    };
    for (const Expected& e : {Expected{"A2", "n", "7", ""}, Expected{"B2", "n", "12.5", ""},
                              Expected{"C2", "n", "46091", "dd/mm/yyyy"}, Expected{"D2", "n", "0.35416666666666669", "hh:mm"},
                              Expected{"E2", "n", "46091.75", "dd/mm/yyyy hh:mm"}, Expected{"F2", "s", "línea rota", ""},
                              Expected{"G2", "s", "True", ""}, Expected{"A3", "n", "8", ""}, Expected{"B3", "", "", ""},
                              Expected{"C3", "", "", ""}, Expected{"D3", "", "", ""}, Expected{"G3", "s", "False", ""}}) {
        const TXlsxCell cell = sheet.Cells.value(QString::fromUtf8(e.ref));
        EXPECT_EQ(cell.Kind, QString::fromUtf8(e.kind)) << e.ref;
        // Date and time numbers are fractions, so they are compared within 1e-9; everything else
        // is compared as text.
        if (QByteArray(e.kind) == "n" && QByteArray(e.format).size() > 0)
            EXPECT_NEAR(cell.Value.toDouble(), QByteArray(e.value).toDouble(), 1e-9) << e.ref;
        else
            EXPECT_EQ(cell.Value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_EQ(cell.Format, QString::fromUtf8(e.format)) << e.ref;
        EXPECT_FALSE(cell.Bold) << e.ref;
    }
    EXPECT_TRUE(sheet.Cells.value(QStringLiteral("A1")).Bold);
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("E1")).Value, QStringLiteral("Alta"));
}

TEST_F(PrintOptions, SpreadsheetCancelledEmptyOrUnwritableStillClosesTheDialog)
{
    TGridFixture g;
    Configure(nullptr, &g.view, QStringLiteral("Artículos"));
    // A cancelled save dialog still sets mrOk and shows no message.
    ui->Expect(mrCancel);
    frm->btnExcelClick();
    EXPECT_EQ(frm->ModalResult(), mrOk) << "a cancelled save dialog still closes";
    EXPECT_TRUE(Messages().isEmpty());

    // A folder that does not exist: an error, never the success message.
    TempDir dir;
    // A path in folders that do not exist gives one error message and never the success message.
    ui->Expect(mrOk, dir.Path(QStringLiteral("no/existe/libro.xlsx")));
    frm->btnExcelClick();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("No se pudo guardar el archivo de Excel.")));
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Error);

    // With no records the grid export stops at a message; a bare QTableView has no model at all,
    // which gives the other message.
    g.table.EmptyDataSet();
    frm->btnExcelClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("No hay registros activos para exportar."));
    QTableView bare;
    Configure(nullptr, &bare, QStringLiteral("x"));
    frm->btnExcelClick();
    EXPECT_EQ(Messages().last(), QStringLiteral("No hay datos para exportar."));
}

TEST_F(PrintOptions, EmailPdfIsHandedOverAndDeletedAfterwardsAlsoOnError)
{
    Configure(&report, nullptr, QStringLiteral("Plan: día 1"));
    // The email PDF goes into the temporary folder as the cleaned name plus "_Envio.pdf": "Plan:
    // día 1" gives "Plan_ día 1_Envio.pdf".
    const QString expected = TfrmPrintOptions::GetCarpetaTemporal() + QStringLiteral("Plan_ día 1_Envio.pdf");
    frm->btnEmailClick();
    ASSERT_EQ(sent.Calls, 1);
    EXPECT_EQ(sent.Envio.RutasPDF, QStringList{expected});
    EXPECT_TRUE(sent.FilesExisted);
    EXPECT_EQ(sent.Envio.Telefono, QStringLiteral("600111222"));
    EXPECT_EQ(sent.Envio.Email, QStringLiteral("cliente@example.com"));
    EXPECT_EQ(sent.Envio.CCO, QString());
    EXPECT_EQ(sent.Envio.Asunto, QStringLiteral("Plan_ día 1"));
    EXPECT_EQ(sent.Envio.ReportName, QStringLiteral("Plan_ día 1"));
    EXPECT_FALSE(QFile::exists(expected)) << "deleted after the send dialog closed";
    EXPECT_EQ(frm->ModalResult(), mrOk);

    sendThrows = true;
    // The handler's exception leaves the click as an exception, not as a message, and the file is
    // still deleted.
    EXPECT_THROW(frm->btnEmailClick(), Exception);
    EXPECT_EQ(sent.Calls, 2);
    EXPECT_TRUE(sent.FilesExisted);
    EXPECT_FALSE(QFile::exists(expected)) << "deleted also when the send dialog raised";
}

TEST_F(PrintOptions, EmailThroughTheCallersSendingCallback)
{
    QString seen;
    bool existed = false, fail = false;
    // Given a sending callback, the dialog writes the PDF, passes its path to the callback and
    // deletes it afterwards.
    Configure(&report, nullptr, QStringLiteral("Factura"), 1, {}, [&](const QString& path) {
        seen = path;
        existed = QFile::exists(path);
        if (fail) throw Exception(QStringLiteral("sin conexión"));
        return true;
    });
    frm->btnEmailClick();
    EXPECT_EQ(seen, TfrmPrintOptions::GetCarpetaTemporal() + QStringLiteral("Factura_Envio.pdf"));
    EXPECT_TRUE(existed);
    EXPECT_FALSE(QFile::exists(seen));
    EXPECT_EQ(frm->ModalResult(), mrOk);
    EXPECT_EQ(sent.Calls, 0) << "the caller sends by its own means";

    fail = true;
    // A throwing callback is caught and shown as one message that ends with the exception's text;
    // the file is deleted as well.
    frm->btnEmailClick();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Error al preparar el PDF para el envío: sin conexión")});
    EXPECT_FALSE(QFile::exists(seen));
}

TEST_F(PrintOptions, EmailOfIndividualDocumentsCleansTheirFolder)
{
    QString folder;
    // The callback receives a new folder under the temporary folder, "Gestion_Docs_" plus more,
    // ending in a separator.
    Configure(&report, nullptr, QStringLiteral("Pedidos"), 2, [&](const QString& f, QStringList& files) {
        folder = f;
        for (const char* name : {"p1.pdf", "p2.pdf"}) {
            // Plain concatenation works only because the folder ends in a separator, which is
            // checked below.
            QFile file(f + QString::fromUtf8(name));
            file.open(QIODevice::WriteOnly);
            files << file.fileName();
        }
        return true;
    });
    ui->Expect(mrYes);
    frm->btnEmailClick();
    EXPECT_TRUE(Messages().first().contains(QStringLiteral("Se generarán documentos individuales y se enviarán juntos en un único correo.")));
    EXPECT_TRUE(folder.startsWith(TfrmPrintOptions::GetCarpetaTemporal() + QStringLiteral("Gestion_Docs_")));
    EXPECT_TRUE(folder.endsWith(QDir::separator()));
    ASSERT_EQ(sent.Calls, 1);
    // Both files go out in one send request.
    EXPECT_EQ(sent.Envio.RutasPDF.size(), 2);
    EXPECT_TRUE(sent.FilesExisted);
    // After sending, the files and their folder are removed.
    EXPECT_FALSE(QFileInfo::exists(folder)) << "files and folder removed";
    EXPECT_EQ(frm->ModalResult(), mrOk);

    // The send dialog cancelled: no OK here, still cleaned.
    frm = std::make_unique<TfrmPrintOptions>(nullptr);
    Configure(&report, nullptr, QStringLiteral("Pedidos"), 2, [&](const QString& f, QStringList& files) {
        folder = f;
        QFile file(f + QStringLiteral("p1.pdf"));
        file.open(QIODevice::WriteOnly);
        files << file.fileName();
        return true;
    });
    // A cancelled send leaves ModalResult at mrNone, yet the folder is still removed.
    sendResult = mrCancel;
    ui->Expect(mrYes);
    frm->btnEmailClick();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(frm->ModalResult(), mrNone);
}

TEST_F(PrintOptions, ShowOptionsShowsTheDialogAndLeavesTheReportUnprepared)
{
    TempDir dir;
    // ShowOptions builds the dialog itself and shows it modally; this callback then checks it and
    // clicks PDF, so a second answer is queued for the save dialog.
    ui->WhileShown = [&](TfrmPrintOptions& shown) {
        EXPECT_EQ(shown.ReportName(), QStringLiteral("Informe_Planificacion_Produccion_20261213_0930"));
        // Excel is disabled because ShowOptions was given no grid.
        EXPECT_FALSE(shown.btnExcel->isEnabled());
        EXPECT_TRUE(shown.btnPDF->isEnabled());
        shown.btnPDF->click();   // as a user would
    };
    ui->Expect(mrOk);                                      // the dialog itself
    ui->Expect(mrOk, dir.Path(QStringLiteral("plan.pdf")));   // the save dialog
    TfrmPrintOptions::ShowOptions(nullptr, &report, nullptr, QStringLiteral("Informe_Planificacion_Produccion_20261213_0930"),
                                  {}, {}, 1, {}, {}, {}, 1, 0, {});
    // The first request is the dialog shown modally, identified by its object name.
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("frmPrintOptions"));
    EXPECT_TRUE(QFile::exists(dir.Path(QStringLiteral("plan.pdf"))));
    EXPECT_FALSE(report.HasPreparedPages()) << "prepared pages cleared when the dialog ends";

    // An error inside the dialog still leaves the report unprepared.
    ui->WhileShown = [&](TfrmPrintOptions& shown) {
        // The report is prepared on purpose before throwing, so the check below shows ShowOptions
        // clears prepared pages even when an exception leaves it.
        PrepareReport(report);
        throw Exception(QStringLiteral("fallo"));
    };
    ui->Expect(mrOk);
    EXPECT_THROW(TfrmPrintOptions::ShowOptions(nullptr, &report, nullptr, QStringLiteral("x"), {}, {}, 1, {}, {}, {}, 1, 0, {}),
                 Exception);
    EXPECT_FALSE(report.HasPreparedPages());
}

TEST_F(PrintOptions, PreviewAndPrintUseTheEngineWindows)
{
    Configure(&report, nullptr, QStringLiteral("x"));
    // The preview and print windows are shown modally through the service as "PreviewForm" and
    // "PrintDialog".
    ui->Expect(mrOk);
    frm->btnPreviewClick();
    ui->Expect(mrCancel);
    frm->btnPrintClick();
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("PreviewForm"));
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("PrintDialog"));
    // After both windows ModalResult is mrOk; Cancel then sets mrCancel.
    EXPECT_EQ(frm->ModalResult(), mrOk);
    frm->btnCancelClick();
    EXPECT_EQ(frm->ModalResult(), mrCancel);
}

TEST_F(PrintOptionsDb, FormatSelectorFallbackAndChanges)
{
    QStringList chosen;
    auto onChange = [&](const QString& path) {
        EXPECT_EQ(ui->BusyDepth(), 1);
        chosen << path;
    };
    // A document type shows the format selector; with no registered templates the list holds one
    // entry named after the type plus ".fr3".
    Configure(&report, nullptr, QStringLiteral("x"), 1, {}, {}, QStringLiteral("PLANIFICACION_PRODUCCION"), onChange);
    EXPECT_FALSE(frm->pnlFormatSelector->isHidden());
    ASSERT_EQ(frm->cbbFormato->count(), 1);
    EXPECT_EQ(frm->cbbFormato->itemText(0), QStringLiteral("PLANIFICACION_PRODUCCION.fr3"));
    EXPECT_TRUE(chosen.isEmpty()) << "filling does not call back";

    // An entry without a template object: the file between the parentheses.
    frm->cbbFormato->AddItem(QStringLiteral(" Hoja especial (Especial.fr3) extra "));
    frm->cbbFormato->UserSelect(1);
    // Only a user selection calls back, with the name resolved by the formats service, and the
    // busy state is open during the call.
    EXPECT_EQ(chosen, QStringList{TFormatosImpresionService::ResolverRutaArchivo(QStringLiteral("Especial.fr3"))});
    frm->cbbFormato->UserSelect(0);
    EXPECT_EQ(chosen.last(), TFormatosImpresionService::ResolverRutaArchivo(QStringLiteral("PLANIFICACION_PRODUCCION.fr3")));

    // A registered template: its resolved path.
    Exec(QStringLiteral("INSERT INTO ge_formatosimpresion (ide, tipo_documento, descripcion, archivo, aplicar_a, "
                        "pordefecto, activo) VALUES (1, 'PLANIFICACION_PRODUCCION', 'Hoja', 'Hoja.fr3', 'TODOS', 0, 1)"));
    // Configure fills the list again; the active registered row replaces the fallback entry, shown
    // as "description (file)".
    Configure(&report, nullptr, QStringLiteral("x"), 1, {}, {}, QStringLiteral("PLANIFICACION_PRODUCCION"), onChange);
    ASSERT_EQ(frm->cbbFormato->count(), 1);
    EXPECT_EQ(frm->cbbFormato->itemText(0), QStringLiteral("Hoja (Hoja.fr3)"));
    frm->cbbFormato->UserSelect(0);
    // For a registered template the callback gets the template's full resolved path.
    EXPECT_EQ(chosen.last(), FormatoItemAt(frm->cbbFormato, 0)->Info().RutaCompleta);
    EXPECT_EQ(ui->BusyDepth(), 0);
}

TEST_F(PrintOptions, SurvivesShowMinimiseRestoreResizeAndClose)
{
    QTableView grid;
    Configure(&report, &grid, QStringLiteral("x"));
    // Shows the selector and fills it by hand, since no document type was given.
    frm->pnlFormatSelector->show();
    frm->cbbFormato->AddItem(QStringLiteral("Hoja de producción (PLANIFICACION_PRODUCCION.fr3)"));
    frm->cbbFormato->SetItemIndex(0);
    frm->show();
    // The dialog keeps a fixed size of 416 by 245 through minimise, restore and resize.
    EXPECT_EQ(frm->size(), QSize(416, 245));
    frm->showMinimized();
    frm->showNormal();
    frm->resize(800, 600);
    EXPECT_EQ(frm->size(), QSize(416, 245)) << "fixed size";
    // Saves a picture of the shown dialog; nothing here reads it back.
    frm->grab().save(QStringLiteral("/tmp/print_options.png"));
    frm->close();
    EXPECT_FALSE(frm->isVisible());
}

}  // namespace
