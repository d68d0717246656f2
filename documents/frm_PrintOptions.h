#pragma once
// The one dialog through which screens print or export: preview, print, PDF (one file or one
// per record through the caller), the rows of a grid as a spreadsheet, and the report as a
// PDF handed to the send-document dialog. With a document type it also lists the print
// templates of that type and tells the caller which one the user picked.

#include "uReportModel.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QTableView;
class QToolButton;
class QPushButton;
class QWidget;
class TComboBox;

// Writes one PDF per record into `AFolder`, lists the paths written, true on success.
using TIndividualDocExportCallback = std::function<bool(const QString& AFolder, QStringList& AFiles)>;
// Sends a PDF of the whole report by the caller's own means; true closes the dialog with OK.
using TMultiEmailCallback = std::function<bool(const QString& APdfPath)>;
// Loads the chosen template into the report (or lays it out in the chosen one of the caller's
// own formats: then it is called with that format's text).
using TChangeReportFormatCallback = std::function<void(const QString& ATemplatePath)>;

// What the dialog hands to the send-document dialog.
struct TEnvioDocumentos {
    QStringList RutasPDF;
    QString Telefono;
    QString Email;
    QString CCO;
    QString Asunto;
    QString ReportName;
};
// Shows the send-document dialog for the files and returns its modal result. The dialog
// registers itself here; until one is registered, sending is reported as unavailable.
using TEnvioDocumentosHandler = std::function<int(const TEnvioDocumentos&)>;
int EnviarDocumentosPorCorreo(const TEnvioDocumentos& AEnvio);
// Installs the send-document step and returns the previous one.
TEnvioDocumentosHandler SetEnvioDocumentosHandler(TEnvioDocumentosHandler AHandler);

class TfrmPrintOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintOptions(QWidget* AOwner);
    ~TfrmPrintOptions() override;

    static void ShowOptions(QWidget* AOwner, TReport* AReport, QTableView* AGrid, const QString& AReportName,
                            const QString& AEmail, const QString& ATelefono, int ADocCount,
                            TIndividualDocExportCallback AIndividualCallback, TMultiEmailCallback AMultiEmailCallback,
                            const QString& ATipoDoc, int AEmpresaId, int AClienteId,
                            TChangeReportFormatCallback AOnFormatChange, const QStringList& AFormatos = {});

    // Stores the arguments, names the output, fills the format selector and enables the
    // buttons: everything ShowOptions does before showing the dialog.
    void Configurar(TReport* AReport, QTableView* AGrid, const QString& AReportName, const QString& AEmail,
                    const QString& ATelefono, int ADocCount, TIndividualDocExportCallback AIndividualCallback,
                    TMultiEmailCallback AMultiEmailCallback, const QString& ATipoDoc, int AEmpresaId,
                    int AClienteId, TChangeReportFormatCallback AOnFormatChange, const QStringList& AFormatos = {});

    static QString LimpiarNombreArchivo(const QString& AText);
    static QString GetCarpetaTemporal();

    int ModalResult() const { return FModalResult; }
    const QString& ReportName() const { return FReportName; }

    // Handlers
    void FormCreate();
    void cbbFormatoChange();
    void btnPreviewClick();
    void btnPrintClick();
    void btnPDFClick();
    void btnExcelClick();
    void btnEmailClick();
    void btnCancelClick();

    void ExportarPDF(const QString& AFileName);
    void ExportarGridExcel();
    bool SeleccionarCarpetaDestino(QString& AFolder);

    // Components
    QWidget* pnlHeader = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* pnlFormatSelector = nullptr;
    QLabel* lblFormato = nullptr;
    TComboBox* cbbFormato = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnPreview = nullptr;
    QToolButton* btnPDF = nullptr;
    QToolButton* btnExcel = nullptr;
    QToolButton* btnEmail = nullptr;
    QWidget* pnlFooter = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void SetModalResult(int AResult);
    void EnviarPdfIndividuales();
    void EnviarPdfCombinado();

    TReport* FReport = nullptr;
    QTableView* FGrid = nullptr;
    QString FReportName;
    QString FEmail;
    QString FTelefono;
    int FDocCount = 0;
    QString FTipoDoc;
    int FEmpresaId = 0;
    int FClienteId = 0;
    TIndividualDocExportCallback FIndividualCallback;
    TMultiEmailCallback FMultiEmailCallback;
    TChangeReportFormatCallback FOnFormatChange;
    // Formats the caller lays out itself (labels: a sheet or a roll), listed instead of the
    // templates of the document type; the first is the report as given.
    QStringList FFormatos;
    int FModalResult = 0;
};
