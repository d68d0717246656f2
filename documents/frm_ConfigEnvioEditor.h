#pragma once
// Creates and edits one sending profile (a row of ge_config_envio): the company, the SMTP
// account with a connection test, the default subject and body, the HTML signature (plain
// text turned into styled HTML, images embedded, preview in the browser) and the WhatsApp
// settings. One application-wide instance is created on first use and reused.

#include "uDataSource.h"   // the base form header needs it complete
#include "uBaseForm.h"
#include "uControls.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmConfigEnvioEditor : public TfrmBase {
    Q_OBJECT
    Q_PROPERTY(int ConfigEnvioId READ ConfigEnvioId WRITE SetConfigEnvioId)
    Q_PROPERTY(QWidget* ParentForm READ ParentForm WRITE SetParentForm)
public:
    explicit TfrmConfigEnvioEditor(QWidget* AOwner = nullptr);
    ~TfrmConfigEnvioEditor() override;

    // 0 or less: a new profile.
    int ConfigEnvioId() const { return FConfigEnvioId; }
    void SetConfigEnvioId(int AValue) { FConfigEnvioId = AValue; }
    // The opening dialog; kept, not used.
    QWidget* ParentForm() const { return FParentForm; }
    void SetParentForm(QWidget* AValue) { FParentForm = AValue; }

    // ---- components -----------------------------------------------------------------------
    QLabel* lblEmpresa;
    TComboBox* cbEmpresa;
    QLabel* lblNombrePerfil;
    QLineEdit* edtNombrePerfil;
    QCheckBox* chkActivo;
    QGroupBox* grpSmtp;
    QLabel* lblProveedor;
    TComboBox* cbProveedor;
    QLabel *lblSmtpHost, *lblSmtpPuerto, *lblSmtpUsuario, *lblSmtpPassword, *lblSmtpNombre;
    QLineEdit *edtSmtpHost, *edtSmtpPuerto, *edtSmtpUsuario, *edtSmtpPassword, *edtSmtpNombre;
    QCheckBox* chkSmtpSSL;
    QPushButton* btnProbarSmtp;
    QLabel* lblProbadoInfo;

    QWidget* tsPlantillas;
    QLabel* lblTplAsunto;
    QLineEdit* edtTplAsunto;
    QLabel* lblTplCuerpo;
    QPlainTextEdit* memTplCuerpo;
    QPushButton* btnConvertirTplHtml;
    QLabel* lblTagsAyuda;

    QWidget* tsFirma;
    QWidget* pnlFirmaTools;
    QPushButton *btnInsertarImagen, *btnVistaPreviaFirma, *btnConvertirFirmaHtml;
    QGroupBox* grpFirmaHtml;
    QPlainTextEdit* memFirmaHtml;

    QWidget* tsCanalesMoviles;
    QGroupBox* grpWhatsApp;
    QLabel *lblWaModo, *lblWaTelefono, *lblWaApiKey, *lblTplWa;
    TComboBox* cbWaModo;
    QLineEdit *edtWaTelefono, *edtWaApiKey;
    QPlainTextEdit* memTplWa;
    QGroupBox* grpTelegram;
    QLabel *lblTelegramInfo, *lblTgToken, *lblTgChatId;
    QLineEdit *edtTgToken, *edtTgChatId;

    // The image file dialog's title and filter.
    static const QString odImagenFirmaTitle;
    static const QString odImagenFirmaFilter;

    // ---- handlers -------------------------------------------------------------------------
    void DoShow() override;
    void FormShow() override {}
    void CargarEmpresas();
    void CargarConfiguracion();
    // Shows the stored profile again; the base form's cancel runs it by name.
    Q_INVOKABLE void LoadData();
    void cbProveedorChange();
    void btnProbarSmtpClick();
    void btnInsertarImagenClick();
    void btnConvertirFirmaHtmlClick();
    void btnConvertirTplHtmlClick();
    void btnVistaPreviaFirmaClick();
    void btnSaveClick();
    void btnSalirClick();

    int ProbadoState() const { return FProbadoState; }
    // Company ids as text, parallel to the entries of cbEmpresa.
    QStringList& EmpresaIds() { return FEmpresaIds; }

private:
    void BuildPages();
    void SetProbado(int AState, const QString& AText, const QColor& AColor);

    int FConfigEnvioId = 0;
    QPointer<QWidget> FParentForm;
    QStringList FEmpresaIds;
    int FProbadoState = 0;
};

// The application-wide instance, created by ConfigEnvioEditor() on first use.
extern TfrmConfigEnvioEditor* frmConfigEnvioEditor;
TfrmConfigEnvioEditor* ConfigEnvioEditor();
void LiberarConfigEnvioEditor();
