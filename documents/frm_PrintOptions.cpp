/*
 * Builds and runs the print-and-export dialog. ShowOptions creates it, Configurar copies the
 * report, grid, callbacks and identifiers into its fields and fills the format selector, and then
 * the modal loop sends each button click through RunHandler to one handler. Preview and print call
 * the report engine directly. PDF either saves one file or asks the caller's individual callback
 * for one file per record. Excel writes the grid's rows straight into a workbook. E-mail exports a
 * PDF into the temporary folder and hands it to the caller's callback or to the process-wide send
 * handler. A handler closes the dialog by setting the modal result; the PDF and e-mail paths leave
 * it open when the user cancels or a step fails.
 */
#include "frm_PrintOptions.h"

#include "uAppTheme.h"
#include "uArchivoSalida.h"
#include "uControls.h"
#include "uDataSet.h"
#include "uDataSetGrid.h"
#include "uFormatosImpresionService.h"
#include "uReportEngine.h"
#include "uRutas.h"
#include "uUserInteraction.h"
#include "uXlsxWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A function-local static, so the handler exists on first use whatever the order of static
// initialisation. It starts empty, and EnviarDocumentosPorCorreo reports an empty handler as
// unavailable.
TEnvioDocumentosHandler& EnvioHandler()
{
    static TEnvioDocumentosHandler handler;
    return handler;
}

// Output file names carry the moment they were written.
QString FechaHoraArchivo()
{
    // The fields are fixed-width digits, so the names written for one report sort by the moment
    // they were written.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// The %1 is filled with FDocCount in btnPDFClick. Yes, No and Cancel map to per-record files, one
// combined file, or no export.
const QString PreguntaIndividualesPDF = QStringLiteral(
    "Ha seleccionado %1 registros.\r\n\r\n¿Desea generar documentos individuales para cada registro?\r\n\r\n• Sí: Se "
    "generará un archivo PDF independiente para cada registro.\r\n• No: Se generará un único archivo PDF con todos los "
    "registros combinados.");
// Filled and answered like the PDF question, but in btnEmailClick; Yes leads to
// EnviarPdfIndividuales.
const QString PreguntaIndividualesEmail = QStringLiteral(
    "Ha seleccionado %1 registros.\r\n\r\n¿Desea generar documentos individuales para cada registro?\r\n\r\n• Sí: Se "
    "generarán documentos individuales y se enviarán juntos en un único correo.\r\n• No: Se generará un único "
    "documento combinado.");

// A path that was never written, for example when an export failed before creating it, is a no-op.
void BorrarSiExiste(const QString& path)
{
    if (QFile::exists(path)) QFile::remove(path);
}

// Every output button gets the same fixed 74x84 size with its caption under a 32-pixel icon from
// the current style, so the row stays even.
QToolButton* BotonSalida(QWidget* parent, const QString& name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* b = Named<QToolButton>(parent, name);
    b->setText(caption);
    // Some styles only have small pixmaps of an icon: scale them so all five buttons match.
    QPixmap pixmap = parent->style()->standardIcon(icon).pixmap(32, 32);
    // QIcon::pixmap never returns more than the size asked for, so only smaller pixmaps need
    // scaling.
    if (pixmap.width() < 32) pixmap = pixmap.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    b->setIcon(QIcon(pixmap));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(74, 84);
    return b;
}

QWidget* PanelBlanco(QWidget* parent, const QString& name)
{
    auto* p = Named<QWidget>(parent, name);
    // Without auto-fill the palette's Window colour is not painted, and the panel would show the
    // dialog's background instead of white.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    return p;
}

// Rows holding a selected cell, each once, in selection order. Grids that select cells (the
// editors' line grid) select a record by selecting any of its cells, as row grids do.
std::vector<int> SelectedGridRows(const QTableView& grid)
{
    std::vector<int> rows;
    if (!grid.selectionModel()) return rows;
    for (const QModelIndex& index : grid.selectionModel()->selectedIndexes())
        if (std::find(rows.begin(), rows.end(), index.row()) == rows.end()) rows.push_back(index.row());
    return rows;
}

}  // namespace

int EnviarDocumentosPorCorreo(const TEnvioDocumentos& AEnvio)
{
    // An empty std::function tests false. Returning mrCancel makes callers treat the documents as
    // not sent.
    if (!EnvioHandler()) {
        UI().ShowError(QStringLiteral("El envío de documentos por correo no está disponible."));
        return mrCancel;
    }
    return EnvioHandler()(AEnvio);
}

TEnvioDocumentosHandler SetEnvioDocumentosHandler(TEnvioDocumentosHandler AHandler)
{
    // The current handler is moved out before the new one is installed, and it is returned so a
    // caller can restore it later.
    TEnvioDocumentosHandler previous = std::move(EnvioHandler());
    EnvioHandler() = std::move(AHandler);
    return previous;
}

TfrmPrintOptions::TfrmPrintOptions(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmPrintOptions"));
    setWindowTitle(QStringLiteral("Opciones de Impresión y Exportación"));
    // The layout is stacked top to bottom: header, format selector, output buttons and footer.
    setFixedSize(416, 245);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlHeader = PanelBlanco(this, QStringLiteral("pnlHeader"));
    auto* headerLayout = new QHBoxLayout(pnlHeader);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    lblTitle = Named<QLabel>(pnlHeader, QStringLiteral("lblTitle"), QStringLiteral("Seleccione una opción de salida:"));
    headerLayout->addWidget(lblTitle);
    root->addWidget(pnlHeader);

    pnlFormatSelector = PanelBlanco(this, QStringLiteral("pnlFormatSelector"));
    auto* formatLayout = new QHBoxLayout(pnlFormatSelector);
    formatLayout->setContentsMargins(12, 2, 12, 6);
    lblFormato = Named<QLabel>(pnlFormatSelector, QStringLiteral("lblFormato"), QStringLiteral("Formato:"));
    cbbFormato = new TComboBox(pnlFormatSelector, QStringLiteral("cbbFormato"));
    formatLayout->addWidget(lblFormato);
    formatLayout->addWidget(cbbFormato, 1);
    // The selector stays hidden until Configurar finds formats or templates to list.
    pnlFormatSelector->hide();
    root->addWidget(pnlFormatSelector);

    pnlButtons = Named<QWidget>(this, QStringLiteral("pnlButtons"));
    auto* buttonsLayout = new QHBoxLayout(pnlButtons);
    buttonsLayout->setContentsMargins(8, 8, 8, 8);
    buttonsLayout->setSpacing(5);
    btnPrint = BotonSalida(pnlButtons, QStringLiteral("btnPrint"), QStringLiteral("Imprimir"), QStyle::SP_ComputerIcon);
    btnPreview = BotonSalida(pnlButtons, QStringLiteral("btnPreview"), QStringLiteral("Visualizar"),
                             QStyle::SP_FileDialogContentsView);
    btnPDF = BotonSalida(pnlButtons, QStringLiteral("btnPDF"), QStringLiteral("PDF"), QStyle::SP_FileIcon);
    btnExcel = BotonSalida(pnlButtons, QStringLiteral("btnExcel"), QStringLiteral("Excel"),
                           QStyle::SP_FileDialogDetailedView);
    btnEmail = BotonSalida(pnlButtons, QStringLiteral("btnEmail"), QStringLiteral("e-mail"), QStyle::SP_ArrowForward);
    for (QToolButton* b : {btnPrint, btnPreview, btnPDF, btnExcel, btnEmail}) buttonsLayout->addWidget(b);
    buttonsLayout->addStretch(1);
    // A stretch factor of 1 lets the buttons panel take any spare height, so the header and footer
    // keep their natural size.
    root->addWidget(pnlButtons, 1);

    pnlFooter = PanelBlanco(this, QStringLiteral("pnlFooter"));
    auto* footerLayout = new QHBoxLayout(pnlFooter);
    footerLayout->setContentsMargins(12, 8, 12, 8);
    footerLayout->addStretch(1);
    btnCancel = Named<QPushButton>(pnlFooter, QStringLiteral("btnCancel"), QStringLiteral("Cancelar"));
    footerLayout->addWidget(btnCancel);
    root->addWidget(pnlFooter);

    // Turns a handler member pointer into a slot that runs it through RunHandler. The inner
    // lambda's captures by reference refer to the outer closure, which lives for the whole call.
    auto handler = [this](void (TfrmPrintOptions::*method)()) { return [this, method] { RunHandler([&] { (this->*method)(); }); }; };
    connect(btnPrint, &QToolButton::clicked, this, handler(&TfrmPrintOptions::btnPrintClick));
    connect(btnPreview, &QToolButton::clicked, this, handler(&TfrmPrintOptions::btnPreviewClick));
    connect(btnPDF, &QToolButton::clicked, this, handler(&TfrmPrintOptions::btnPDFClick));
    connect(btnExcel, &QToolButton::clicked, this, handler(&TfrmPrintOptions::btnExcelClick));
    connect(btnEmail, &QToolButton::clicked, this, handler(&TfrmPrintOptions::btnEmailClick));
    connect(btnCancel, &QPushButton::clicked, this, handler(&TfrmPrintOptions::btnCancelClick));
    // activated fires only on a user's choice, not on setCurrentIndex. Filling the combo in
    // Configurar therefore never calls the format callback.
    connect(cbbFormato, &QComboBox::activated, this, handler(&TfrmPrintOptions::cbbFormatoChange));

    FormCreate();
}

TfrmPrintOptions::~TfrmPrintOptions()
{
    // The same release runs in Configurar before the combo is refilled with the caller's format
    // texts.
    LiberarFormatosCombo(cbbFormato);
}

void TfrmPrintOptions::FormCreate()
{
    TAppTheme::ApplyToForm(this);
    // Bold is set on the label's own font after the theme has been applied to the form.
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
}

void TfrmPrintOptions::ShowOptions(QWidget* AOwner, TReport* AReport, QTableView* AGrid, const QString& AReportName,
                                   const QString& AEmail, const QString& ATelefono, int ADocCount,
                                   TIndividualDocExportCallback AIndividualCallback,
                                   TMultiEmailCallback AMultiEmailCallback, const QString& ATipoDoc, int AEmpresaId,
                                   int AClienteId, TChangeReportFormatCallback AOnFormatChange,
                                   const QStringList& AFormatos)
{
    // Every call starts from an unprepared report, also after an error.
    struct TClearPages {
        TReport* Report;
        ~TClearPages()
        {
            // This destructor runs when ShowOptions returns or throws. The dialog, declared after
            // it, is destroyed first, so pages are cleared only once nothing in the dialog can use
            // them. A null report is skipped.
            if (Report) Report->ClearPreparedPages();
        }
    } clearPages{AReport};
    auto frm = std::make_unique<TfrmPrintOptions>(AOwner);
    frm->Configurar(AReport, AGrid, AReportName, AEmail, ATelefono, ADocCount, std::move(AIndividualCallback),
                    std::move(AMultiEmailCallback), ATipoDoc, AEmpresaId, AClienteId, std::move(AOnFormatChange),
                    AFormatos);
    // Blocks until the dialog closes; the chosen handler has already done its work by then.
    UI().ShowModal(frm.get());
}

void TfrmPrintOptions::Configurar(TReport* AReport, QTableView* AGrid, const QString& AReportName,
                                  const QString& AEmail, const QString& ATelefono, int ADocCount,
                                  TIndividualDocExportCallback AIndividualCallback,
                                  TMultiEmailCallback AMultiEmailCallback, const QString& ATipoDoc, int AEmpresaId,
                                  int AClienteId, TChangeReportFormatCallback AOnFormatChange,
                                  const QStringList& AFormatos)
{
    FReport = AReport;
    FGrid = AGrid;
    FEmail = AEmail;
    FTelefono = ATelefono;
    FDocCount = ADocCount;
    FTipoDoc = ATipoDoc;
    FEmpresaId = AEmpresaId;
    FClienteId = AClienteId;
    FIndividualCallback = std::move(AIndividualCallback);
    FMultiEmailCallback = std::move(AMultiEmailCallback);
    FOnFormatChange = std::move(AOnFormatChange);
    FFormatos = AFormatos;

    // The name is taken from the explicit name first, then the report's own name, then a fixed
    // word. For example, "Pedido A/B" becomes "Pedido A_B".
    if (!AReportName.isEmpty()) FReportName = LimpiarNombreArchivo(AReportName);
    else if (FReport) FReportName = LimpiarNombreArchivo(FReport->ReportOptions.Name);
    else FReportName = QStringLiteral("Documento");

    // The caller's own formats take precedence over the templates of the document type.
    if (!FFormatos.isEmpty()) {
        LiberarFormatosCombo(cbbFormato);
        // Keeps the combo silent while it is cleared and refilled.
        const QSignalBlocker silent(cbbFormato);
        cbbFormato->addItems(FFormatos);
        cbbFormato->setCurrentIndex(0);
        pnlFormatSelector->show();
    } else if (!FTipoDoc.isEmpty()) {
        TFormatosImpresionService::CargarComboFormatos(cbbFormato, FTipoDoc, FEmpresaId, FClienteId, 0);
        // The selector appears only if the service added at least one template.
        pnlFormatSelector->setVisible(cbbFormato->count() > 0);
    } else {
        pnlFormatSelector->hide();
    }

    // Print, preview, PDF and e-mail need a report, while Excel needs only the grid. A call with a
    // grid and no report therefore offers only Excel.
    const bool hasReport = FReport != nullptr;
    btnPreview->setEnabled(hasReport);
    btnPrint->setEnabled(hasReport);
    btnPDF->setEnabled(hasReport);
    btnEmail->setEnabled(hasReport);
    btnExcel->setEnabled(FGrid != nullptr);
}

QString TfrmPrintOptions::LimpiarNombreArchivo(const QString& AText)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString result = AText;
    // Characters are replaced one for one, so the length is kept: "a:b\n" gives "a_b_". An empty
    // text stays empty.
    for (QChar& c : result)
        // Control characters (line breaks, NUL...) break a file name on every platform.
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('_');
    return result;
}

QString TfrmPrintOptions::GetCarpetaTemporal()
{
    // The result ends with a separator, so callers append a file name directly. mkpath creates any
    // missing parents and succeeds when the folder already exists.
    const QString folder = CarpetaEjecutable() + QStringLiteral("tmp") + QDir::separator();
    QDir().mkpath(folder);
    return folder;
}

void TfrmPrintOptions::SetModalResult(int AResult)
{
    FModalResult = AResult;
    // The result is also kept as a dynamic property, readable through the object system.
    setProperty("ModalResult", AResult);
    // done() is called only while the dialog is shown, so a call before showing it just records
    // the result. mrOk maps to Accepted and every other value to Rejected.
    if (isVisible()) done(AResult == mrOk ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmPrintOptions::btnCancelClick()
{
    SetModalResult(mrCancel);
}

void TfrmPrintOptions::cbbFormatoChange()
{
    const int index = cbbFormato->ItemIndex();
    if (index < 0 || !FOnFormatChange) return;
    // In the caller-formats mode the callback receives the item's text as is. Otherwise it
    // receives a template path.
    if (!FFormatos.isEmpty()) {
        const TBusyCursor busy;
        FOnFormatChange(cbbFormato->itemText(index));
        return;
    }
    QString ruta;
    if (const TFormatoItemObject* item = FormatoItemAt(cbbFormato, index)) {
        ruta = item->Info().RutaCompleta;
    } else {
        QString text = cbbFormato->itemText(index).trimmed();
        const int open = text.indexOf(QLatin1Char('('));
        const int close = text.indexOf(QLatin1Char(')'));
        if (open >= 0 && close > open) text = text.mid(open + 1, close - open - 1);
        ruta = TFormatosImpresionService::ResolverRutaArchivo(text);
    }
    // An unresolved path leaves the report as it is, without calling back.
    if (ruta.isEmpty()) return;
    const TBusyCursor busy;
    FOnFormatChange(ruta);
}

void TfrmPrintOptions::btnPreviewClick()
{
    if (!FReport) return;
    // The second argument is true only when the pages still need preparing, so pages prepared
    // earlier are reused.
    ShowReportPreview(*FReport, !FReport->HasPreparedPages());
    SetModalResult(mrOk);
}

void TfrmPrintOptions::btnPrintClick()
{
    if (!FReport) return;
    // Pages are prepared at most once per ShowOptions call; its guard clears them when the dialog
    // closes.
    if (!FReport->HasPreparedPages()) PrepareReport(*FReport);
    PrintReport(*FReport);
    SetModalResult(mrOk);
}

void TfrmPrintOptions::ExportarPDF(const QString& AFileName)
{
    if (!FReport) return;
    ExportReportToPdf(*FReport, AFileName);
}

bool TfrmPrintOptions::SeleccionarCarpetaDestino(QString& AFolder)
{
    const QString folder = UI().SelectFolder(QStringLiteral("Seleccione la carpeta de destino para los archivos PDF"), {});
    // A cancelled chooser, which returns empty, or a folder that does not exist leaves AFolder
    // untouched and returns false.
    if (folder.trimmed().isEmpty() || !QDir(folder.trimmed()).exists()) return false;
    AFolder = folder;
    return true;
}

void TfrmPrintOptions::btnPDFClick()
{
    if (!FReport) return;
    // Per-record files are offered only for two or more documents and only when the caller gave a
    // way to write them. Otherwise the flow goes straight to saving one file.
    if (FDocCount >= 2 && FIndividualCallback) {
        const int answer = UI().Message(TMessageKind::Confirmation, {}, PreguntaIndividualesPDF.arg(FDocCount),
                                        TButtons::YesNoCancel);
        // Cancel aborts the export; No falls through to the single combined file.
        if (answer == mrCancel) return;
        if (answer == mrYes) {
            QString folder;
            if (!SeleccionarCarpetaDestino(folder)) return;
            QStringList files;
            bool ok = false;
            {
                const TBusyCursor busy;
                ok = FIndividualCallback(folder, files);
            }
            // Success needs both a true result and at least one file. A callback that returns true
            // but lists no files is reported as a failure.
            if (ok && !files.isEmpty()) {
                UI().ShowInformation(QStringLiteral("Se han generado %1 archivos PDF correctamente en:\r\n%2")
                                         .arg(files.size())
                                         .arg(folder));
                SetModalResult(mrOk);
            } else {
                UI().ShowError(QStringLiteral("No se pudieron generar los archivos PDF individuales."));
            }
            return;
        }
    }
    // The proposed name is the report name, an underscore, the timestamp and ".pdf", for example
    // "Pedido_<yyyyMMdd_HHmmss>.pdf". An empty answer means the user cancelled.
    const QString file = UI().SaveFile(QStringLiteral("Guardar Reporte como PDF"),
                                       QStringLiteral("Archivos PDF (*.pdf)|*.pdf|Todos los archivos (*.*)|*.*"),
                                       QStringLiteral("pdf"),
                                       FReportName + QLatin1Char('_') + FechaHoraArchivo() + QStringLiteral(".pdf"));
    if (file.isEmpty()) return;
    ExportarPDF(file);
    UI().ShowInformation(QStringLiteral("Reporte exportado correctamente a PDF."));
    SetModalResult(mrOk);
}

void TfrmPrintOptions::btnExcelClick()
{
    ExportarGridExcel();
    // The dialog closes after the export attempt whatever its outcome; ExportarGridExcel has
    // already shown its message.
    SetModalResult(mrOk);
}

void TfrmPrintOptions::ExportarGridExcel()
{
    // Only grids backed by TDataSetTableModel can export. No grid, or any other model, counts as
    // no data.
    auto* model = FGrid ? qobject_cast<TDataSetTableModel*>(FGrid->model()) : nullptr;
    TDataSet* dataSet = model ? model->DataSet() : nullptr;
    if (!dataSet) {
        UI().ShowInformation(QStringLiteral("No hay datos para exportar."));
        return;
    }
    if (!dataSet->Active() || dataSet->IsEmpty()) {
        UI().ShowInformation(QStringLiteral("No hay registros activos para exportar."));
        return;
    }
    const QString file = UI().SaveFile(
        QStringLiteral("Exportar Datos a Excel"),
        QStringLiteral("Archivos de Excel (*.xlsx)|*.xlsx|Todos los archivos (*.*)|*.*"), QStringLiteral("xlsx"),
        FReportName + QLatin1Char('_') + FechaHoraArchivo() + QStringLiteral(".xlsx"));
    if (file.isEmpty()) return;

    // Visible columns in the order the grid shows them, each with its field.
    struct TColumna {
        int Column;
        const TField* Field;
    };
    std::vector<TColumna> columns;
    TXlsxSheetSource sheet;
    // The sheet is named after at most the first 30 characters of the report name.
    sheet.SheetName = FReportName.left(30);
    const QHeaderView* header = FGrid->horizontalHeader();
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // Looping over display positions and mapping each one back to its model column exports
        // moved columns in the order the user sees them. Hidden columns are skipped.
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || FGrid->isColumnHidden(logical)) continue;
        // FindField may return null when no field of the dataset has the column's name; the lambda
        // below then leaves those cells empty.
        columns.push_back({logical, dataSet->FindField(model->Columns()[logical].FieldName)});
        sheet.Titles << model->Columns()[logical].Title;
    }

    // Two or more selected rows export those, in the order they were selected; else every row.
    const std::vector<int> selected = SelectedGridRows(*FGrid);
    // A single selected row, often just the current one, does not restrict the export. One
    // selected row exports every record, while three selected rows export exactly those three.
    const bool someRows = selected.size() >= 2;
    sheet.RowCount = someRows ? static_cast<int>(selected.size()) : dataSet->RecordCount();

    // Rows are read in place as the workbook is written: the dataset's current row and its
    // views are left alone and no copy of the list is made. Numbers, dates and times keep
    // their type; the rest goes as the grid shows it.
    sheet.Value = [&](int r, int c) -> QVariant {
        const int row = someRows ? selected[r] : r;
        const TColumna& column = columns[c];
        if (!column.Field) return {};
        QVariant value = dataSet->ValueAt(row, column.Field->Index());
        if (value.isNull()) return {};
        switch (column.Field->DataType()) {
        case TFieldType::Integer: return QVariant::fromValue(value.toLongLong());
        case TFieldType::Float: return QVariant(value.toDouble());
        case TFieldType::Date: case TFieldType::Time: case TFieldType::DateTime: case TFieldType::String:
        case TFieldType::Memo: return value;
        // Field types not listed above are written as the grid's display text.
        default: return model->DisplayText(row, column.Column);
        }
    };
    // Failures of the workbook writer and of the output file are both shown with their own
    // message. The dialog then closes through btnExcelClick.
    try {
        GuardarHojaXlsx(file, sheet);
    } catch (const EXlsxError& e) {
        UI().ShowError(QStringLiteral("No se pudo guardar el archivo de Excel.\r\n") + e.Message());
        return;
    } catch (const EArchivoSalida& e) {
        UI().ShowError(QStringLiteral("No se pudo guardar el archivo de Excel.\r\n") + e.Message());
        return;
    }
    UI().ShowInformation(QStringLiteral("Los datos se han exportado correctamente a Excel."));
}

void TfrmPrintOptions::btnEmailClick()
{
    if (!FReport) return;
    const QString temporal = GetCarpetaTemporal();
    // There are three routes, tried in order: the caller's own sender, per-record documents (two
    // or more documents and the answer Yes), and the combined PDF.
    if (FMultiEmailCallback) {
        const QString path = temporal + LimpiarNombreArchivo(FReportName) + QStringLiteral("_Envio.pdf");
        try {
            ExportarPDF(path);
            const bool sent = FMultiEmailCallback(path);
            // The temporary PDF is removed once the callback returns, whether it sent or not. Only
            // a true result closes the dialog.
            BorrarSiExiste(path);
            if (sent) SetModalResult(mrOk);
        } catch (const std::exception& e) {
            BorrarSiExiste(path);
            // For the application's Exception type its Message is shown; for other standard
            // exceptions, what().
            const auto* own = dynamic_cast<const Exception*>(&e);
            UI().ShowError(QStringLiteral("Error al preparar el PDF para el envío: ") +
                           (own ? own->Message() : QString::fromUtf8(e.what())));
        }
        return;
    }
    if (FDocCount > 1 && FIndividualCallback) {
        const int answer = UI().Message(TMessageKind::Confirmation, {}, PreguntaIndividualesEmail.arg(FDocCount),
                                        TButtons::YesNoCancel);
        if (answer == mrCancel) return;
        if (answer == mrYes) {
            EnviarPdfIndividuales();
            return;
        }
    }
    EnviarPdfCombinado();
}

void TfrmPrintOptions::EnviarPdfIndividuales()
{
    // Each call writes into its own timestamped subfolder under tmp, so its files can be removed
    // as a group.
    const QString folder = GetCarpetaTemporal() + QStringLiteral("Gestion_Docs_") + FechaHoraArchivo() + QDir::separator();
    QDir().mkpath(folder);
    const TBusyCursor busy;
    QStringList files;
    // On failure the error is shown and the send dialog is not opened.
    if (!FIndividualCallback(folder, files) || files.isEmpty()) {
        UI().ShowError(QStringLiteral("No se pudieron generar los documentos individuales para el envío."));
        return;
    }
    // The files go whatever the send dialog does, also when it raises.
    struct TCleanUp {
        const QStringList& Files;
        const QString& Folder;
        ~TCleanUp()
        {
            for (const QString& f : Files) BorrarSiExiste(f);
            QDir(Folder).removeRecursively();
        }
    } cleanUp{files, folder};
    // The fields are, in order: the PDF paths, phone, e-mail, an empty blind copy, the subject
    // (the report name) and the report name.
    if (EnviarDocumentosPorCorreo({files, FTelefono, FEmail, QString(), FReportName, FReportName}) == mrOk)
        SetModalResult(mrOk);
}

void TfrmPrintOptions::EnviarPdfCombinado()
{
    const QString path = GetCarpetaTemporal() + LimpiarNombreArchivo(FReportName) + QStringLiteral("_Envio.pdf");
    try {
        ExportarPDF(path);
    } catch (const Exception& e) {
        BorrarSiExiste(path);
        UI().ShowError(QStringLiteral("Error al generar el PDF para envío: ") + e.Message());
        return;
    }
    // Removes the PDF after the send dialog returns or raises.
    struct TCleanUp {
        const QString& Path;
        ~TCleanUp() { BorrarSiExiste(Path); }
    } cleanUp{path};
    if (EnviarDocumentosPorCorreo({{path}, FTelefono, FEmail, QString(), FReportName, FReportName}) == mrOk)
        SetModalResult(mrOk);
}
