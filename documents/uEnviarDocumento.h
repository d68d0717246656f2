#pragma once
// The send-document dialog: sends the PDF files the print options hand over by e-mail from a
// chosen sending profile, and opens the sending configuration. One application-wide instance
// is created on first use and reused; its fields carry over from one use to the next.

#include "uControls.h"
#include "uMailFormat.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Carried by each entry of the account list.
class TEmailProfileItem {
public:
    TEmailProfileItem(const QString& AId, const QString& ANombre) : Id(AId), NombrePerfil(ANombre) {}
    QString Id;             // ge_config_envio.id as text
    QString NombrePerfil;
};
Q_DECLARE_METATYPE(TEmailProfileItem*)

class TfEnviarDocumento : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
public:
    explicit TfEnviarDocumento(QWidget* AOwner = nullptr);
    ~TfEnviarDocumento() override;

    // ---- components -----------------------------------------------------------------------
    QWidget* pnlTop;
    QLabel* Label6;
    TComboBox* cboCuentasEnvio;
    QGroupBox* GroupBox1;
    QCheckBox* chkEmail;
    QLabel *Label1, *Label4, *Label2, *Label3;
    QLineEdit *edtEmailDestino, *edtEmailCopia, *edtEmailAsunto;
    QPlainTextEdit* mmoEmailMensaje;
    QWidget* pnlBottom;
    QPushButton *btnConfigurar, *btnVerPDF, *btnEnviar, *btnCancelar;
    QLabel* lblAdjunto;

    // ---- interface --------------------------------------------------------------------------
    // Called after the attachments are set and before the dialog is shown. ATelefono and
    // AReportName are accepted for the callers' sake and not used.
    void InitData(const QString& ATelefono, const QString& AEmail, const QString& ACCO, const QString& AAsuntoDefault,
                  const QString& AReportName);
    const QStringList& RutasPDF() const { return FRutasPDF; }
    void SetRutasPDF(const QStringList& AValue);
    QString RutaPDF() const { return FRutasPDF.value(0); }
    void SetRutaPDF(const QString& AValue);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int AValue);   // a result other than none closes the dialog

    // ---- handlers -------------------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void cboCuentasEnvioChange();
    void chkEmailClick();
    void btnConfigurarClick();
    void btnVerPDFClick();
    void btnEnviarClick();
    void btnCancelarClick();

    void CargarCuentasEnvio();
    void ActualizarEtiquetaAdjuntos();
    void ActualizarEstadoControles();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void reject() override;   // Esc and the window's close button act as "Cancelar"

private:
    void BuildControls();
    void LiberarCuentas();
    TEmailProfileItem* CuentaSeleccionada() const;
    QString UsuarioDeCuenta(const TEmailProfileItem* ACuenta, QString* AAsunto, QString* ACuerpo) const;
    // What the template tags stand for in the message about to go out.
    TEtiquetasEnvio EtiquetasDelEnvio() const;

    QStringList FRutasPDF;
    QString FDocumento;   // what {documento} stands for, from InitData
    int FModalResult = 0;
};

// The application-wide instance, created by EnviarDocumento() on first use.
extern TfEnviarDocumento* fEnviarDocumento;
TfEnviarDocumento* EnviarDocumento();
// Frees the instance (before the application object goes).
void LiberarEnviarDocumento();

struct TEnvioDocumentos;
// Hands files from the print options to the application-wide dialog and shows it modally.
int EnviarDocumentosConDialogo(const TEnvioDocumentos& AEnvio);
// Makes the print options' e-mail step open this dialog; programs call it once at start-up.
void RegistrarEnvioDeDocumentos();

// What the dialog says when a send failed: "Fallo al enviar email: " and the service's reason,
// without the service's own "Error al enviar email: " in front of it.
QString TextoFalloEnvio(const QString& AError);
