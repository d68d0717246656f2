/*
 * A modal dialog that sends PDF files by e-mail from a sending profile chosen in a list.
 * EnviarDocumentosConDialogo takes the one shared instance, sets its attachments, fills the fields
 * through InitData and shows it. Each time it opens, showEvent resets the result and FormShow puts
 * the account's own address in the copy field. Each entry of the account list carries a
 * TEmailProfileItem allocated on the heap and freed by LiberarCuentas. btnEnviarClick checks the
 * account and the files, fills the template tags, hands everything to EnviarEmailHTML and closes
 * with mrOk only after a successful send or when nothing was to be sent.
 */
#include "uEnviarDocumento.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uDbQuery.h"
#include "frm_ConfigEnvioEditor.h"
#include "frm_PrintOptions.h"
#include "uEmailWhatsApp.h"
#include "uFormat.h"
#include "uMailFormat.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Null until the first EnviarDocumento call; the destructor sets it back to null.
TfEnviarDocumento* fEnviarDocumento = nullptr;

TfEnviarDocumento* EnviarDocumento()
{
    // Created without a parent, so no window deletes it; LiberarEnviarDocumento does.
    if (!fEnviarDocumento) fEnviarDocumento = new TfEnviarDocumento(nullptr);
    return fEnviarDocumento;
}

void LiberarEnviarDocumento()
{
    // Deleting runs the destructor, which frees the account items before the widgets go.
    delete fEnviarDocumento;
    fEnviarDocumento = nullptr;
}

// Attachments go in before InitData, because InitData redraws the attachment label from them; the
// return value is whatever ShowModal gives back.
int EnviarDocumentosConDialogo(const TEnvioDocumentos& AEnvio)
{
    TfEnviarDocumento* dialog = EnviarDocumento();
    dialog->SetRutasPDF(AEnvio.RutasPDF);
    dialog->InitData(AEnvio.Telefono, AEnvio.Email, AEnvio.CCO, AEnvio.Asunto, AEnvio.ReportName);
    return UI().ShowModal(dialog);
}

void RegistrarEnvioDeDocumentos() { SetEnvioDocumentosHandler(&EnviarDocumentosConDialogo); }

TfEnviarDocumento::TfEnviarDocumento(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fEnviarDocumento"));
    setWindowTitle(QStringLiteral("Enviar Documento"));
    // The controls must exist before FormCreate, which fills the account list and sets the enabled
    // state.
    BuildControls();
    TAppTheme::ApplyToForm(this);
    FormCreate();
}

TfEnviarDocumento::~TfEnviarDocumento()
{
    // The list stores raw pointers it does not own. They are freed here, while the list widget
    // still exists; the child widgets are destroyed only later, by the base destructor.
    LiberarCuentas();
    if (fEnviarDocumento == this) fEnviarDocumento = nullptr;
}

void TfEnviarDocumento::BuildControls()
{
    setFixedSize(520, 305);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    pnlTop = Named<QWidget>(this, QStringLiteral("pnlTop"));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    Label6 = Named<QLabel>(pnlTop, QStringLiteral("Label6"), QStringLiteral("Enviar desde:"));
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    cboCuentasEnvio = new TComboBox(pnlTop, QStringLiteral("cboCuentasEnvio"));
    top->addWidget(Label6);
    top->addWidget(cboCuentasEnvio, 1);
    root->addWidget(pnlTop);

    GroupBox1 = Named<QGroupBox>(this, QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 4, 8, 8);
    chkEmail = Named<QCheckBox>(GroupBox1, QStringLiteral("chkEmail"), QStringLiteral(" Enviar por Email "));
    chkEmail->setFont(bold);
    chkEmail->setChecked(true);
    grid->addWidget(chkEmail, 0, 0, 1, 2);
    // Puts the label in column 0, aligned to the top, and the field in column 1. The buddy lets
    // the label's mnemonic move focus to the field.
    auto row = [&](int r, QLabel*& label, const QString& labelName, const QString& caption, QWidget* field) {
        label = Named<QLabel>(GroupBox1, labelName, caption);
        label->setBuddy(field);
        grid->addWidget(label, r, 0, Qt::AlignTop);
        grid->addWidget(field, r, 1);
    };
    edtEmailDestino = Named<QLineEdit>(GroupBox1, QStringLiteral("edtEmailDestino"));
    edtEmailCopia = Named<QLineEdit>(GroupBox1, QStringLiteral("edtEmailCopia"));
    edtEmailAsunto = Named<QLineEdit>(GroupBox1, QStringLiteral("edtEmailAsunto"));
    mmoEmailMensaje = Named<QPlainTextEdit>(GroupBox1, QStringLiteral("mmoEmailMensaje"));
    mmoEmailMensaje->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row(1, Label1, QStringLiteral("Label1"), QStringLiteral("Para:"), edtEmailDestino);
    row(2, Label4, QStringLiteral("Label4"), QStringLiteral("CCO:"), edtEmailCopia);
    row(3, Label2, QStringLiteral("Label2"), QStringLiteral("Asunto:"), edtEmailAsunto);
    row(4, Label3, QStringLiteral("Label3"), QStringLiteral("Mensaje:"), mmoEmailMensaje);
    // Only the message row grows when the grid gets extra height.
    grid->setRowStretch(4, 1);
    root->addWidget(GroupBox1, 1);

    // Placeholder caption; ActualizarEtiquetaAdjuntos replaces it once attachments are set.
    lblAdjunto = Named<QLabel>(this, QStringLiteral("lblAdjunto"), QStringLiteral("Adjunto: documento.pdf"));
    lblAdjunto->setFont(bold);
    TAppTheme::SetTextColor(lblAdjunto, QColor(0, 0, 128));
    root->addWidget(lblAdjunto);

    pnlBottom = Named<QWidget>(this, QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    btnConfigurar = Named<QPushButton>(pnlBottom, QStringLiteral("btnConfigurar"), QStringLiteral("Configuracion"));
    btnVerPDF = Named<QPushButton>(pnlBottom, QStringLiteral("btnVerPDF"), QStringLiteral("Ver PDF"));
    btnEnviar = Named<QPushButton>(pnlBottom, QStringLiteral("btnEnviar"), QStringLiteral("Enviar"));
    btnCancelar = Named<QPushButton>(pnlBottom, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
    // With auto-default off, a focused button does not take over Enter, so Enter always presses
    // Enviar.
    for (QPushButton* b : {btnConfigurar, btnVerPDF, btnEnviar, btnCancelar}) b->setAutoDefault(false);
    btnEnviar->setDefault(true);
    bottom->addWidget(btnConfigurar);
    bottom->addWidget(btnVerPDF);
    bottom->addStretch(1);
    bottom->addWidget(btnEnviar);
    bottom->addWidget(btnCancelar);
    root->addWidget(pnlBottom);

    // activated fires only on a user's choice. That is why CargarCuentasEnvio calls
    // cboCuentasEnvioChange itself after it selects an entry in code.
    connect(cboCuentasEnvio, &QComboBox::activated, this, [this] { RunHandler([this] { cboCuentasEnvioChange(); }); });
    // toggled also fires for setChecked in code, so InitData's check refreshes the enabled state
    // as well.
    connect(chkEmail, &QCheckBox::toggled, this, [this] { RunHandler([this] { chkEmailClick(); }); });
    connect(btnConfigurar, &QPushButton::clicked, this, [this] { RunHandler([this] { btnConfigurarClick(); }); });
    connect(btnVerPDF, &QPushButton::clicked, this, [this] { RunHandler([this] { btnVerPDFClick(); }); });
    connect(btnEnviar, &QPushButton::clicked, this, [this] { RunHandler([this] { btnEnviarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { RunHandler([this] { btnCancelarClick(); }); });
}

void TfEnviarDocumento::FormCreate()
{
    CargarCuentasEnvio();
    ActualizarEstadoControles();
}

void TfEnviarDocumento::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Restoring a minimised window is no new opening.
    if (!AEvent->spontaneous()) {
        // The instance is reused, so the result from the previous use is cleared on each opening.
        FModalResult = mrNone;
        RunHandler([this] { FormShow(); });
    }
}

// Esc and the close box end up in SetModalResult(mrCancel), the same path as the Cancelar button.
void TfEnviarDocumento::reject() { btnCancelarClick(); }

void TfEnviarDocumento::SetModalResult(int AValue)
{
    FModalResult = AValue;
    // mrOk maps to Accepted and any other result except mrNone maps to Rejected. mrNone leaves the
    // dialog open.
    if (AValue != mrNone) done(AValue == mrOk ? QDialog::Accepted : QDialog::Rejected);
}

// ---- attachments --------------------------------------------------------------------------

void TfEnviarDocumento::SetRutasPDF(const QStringList& AValue)
{
    FRutasPDF = AValue;
    ActualizarEtiquetaAdjuntos();
}

void TfEnviarDocumento::SetRutaPDF(const QString& AValue)
{
    // Unlike SetRutasPDF, this does not redraw the label. A blank or whitespace-only path gives an
    // empty list.
    FRutasPDF = AValue.trimmed().isEmpty() ? QStringList() : QStringList{AValue};
}

void TfEnviarDocumento::ActualizarEtiquetaAdjuntos()
{
    const int n = static_cast<int>(FRutasPDF.size());
    if (n == 0) {
        lblAdjunto->setText(QStringLiteral("Sin archivos adjuntos"));
        lblAdjunto->setToolTip(QString());
        btnVerPDF->setEnabled(false);
        return;
    }
    if (n == 1) {
        lblAdjunto->setText(QStringLiteral("Adjunto: ") + QFileInfo(FRutasPDF[0]).fileName());
        lblAdjunto->setToolTip(FRutasPDF[0]);
    } else {
        // Shows at most two names. For example, four files give "Adjuntos (4): a.pdf, b.pdf y 2
        // más...".
        QString caption = QStringLiteral("Adjuntos (%1): ").arg(n) + QFileInfo(FRutasPDF[0]).fileName() +
                          QStringLiteral(", ") + QFileInfo(FRutasPDF[1]).fileName();
        if (n > 2) caption += QStringLiteral(" y %1 más...").arg(n - 2);
        lblAdjunto->setText(caption);
        QStringList lines;
        // The tooltip lists every file, each with its full path.
        for (const QString& path : FRutasPDF) lines << QFileInfo(path).fileName() + QStringLiteral(" (") + path + QLatin1Char(')');
        lblAdjunto->setToolTip(lines.join(QStringLiteral("\r\n")));
    }
    btnVerPDF->setEnabled(true);
}

void TfEnviarDocumento::ActualizarEstadoControles()
{
    // Unchecking e-mail also disables Enviar, so sending can only start while the box is checked.
    const bool email = chkEmail->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtEmailDestino, edtEmailCopia, edtEmailAsunto, mmoEmailMensaje, btnEnviar})
        w->setEnabled(email);
}

void TfEnviarDocumento::chkEmailClick() { ActualizarEstadoControles(); }

// ---- accounts -----------------------------------------------------------------------------

void TfEnviarDocumento::LiberarCuentas()
{
    // Each entry's data is deleted before the entries are cleared; a null pointer is simply
    // skipped by delete.
    for (int i = 0; i < cboCuentasEnvio->Count(); ++i) delete cboCuentasEnvio->itemData(i).value<TEmailProfileItem*>();
    cboCuentasEnvio->ClearItems();
}

TEmailProfileItem* TfEnviarDocumento::CuentaSeleccionada() const
{
    return cboCuentasEnvio->SelectedData().value<TEmailProfileItem*>();
}

void TfEnviarDocumento::CargarCuentasEnvio()
{
    // A reload first frees the old items. It then selects the first profile by name and loads that
    // profile's templates.
    LiberarCuentas();
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryCuentas"));
    q.Open(QStringLiteral("SELECT id, nombre_perfil FROM ge_config_envio ORDER BY nombre_perfil"));
    for (q.First(); !q.Eof(); q.Next()) {
        const QString nombre = q.FieldByName(QStringLiteral("nombre_perfil")).AsString();
        cboCuentasEnvio->AddItem(nombre, QVariant::fromValue(new TEmailProfileItem(
                                             q.FieldByName(QStringLiteral("id")).AsString(), nombre)));
    }
    if (cboCuentasEnvio->Count() > 0) {
        cboCuentasEnvio->SetItemIndex(0);
        cboCuentasEnvioChange();
    }
}

// The account's user address (its sender), with its templates when asked for.
QString TfEnviarDocumento::UsuarioDeCuenta(const TEmailProfileItem* ACuenta, QString* AAsunto, QString* ACuerpo) const
{
    // Every output is filled, but only the user, subject and body are used. With no matching row
    // the user comes back empty.
    QString host, usuario, password, nombre, waTelefono, waApiKey, asunto, cuerpo, tplWa, firma;
    int puerto = 0, waModo = 0;
    bool ssl = false;
    CargarConfigEnvio(ACuenta->Id, host, puerto, ssl, usuario, password, nombre, waModo, waTelefono, waApiKey, asunto,
                      cuerpo, tplWa, firma);
    if (AAsunto) *AAsunto = asunto;
    if (ACuerpo) *ACuerpo = cuerpo;
    return usuario;
}

void TfEnviarDocumento::cboCuentasEnvioChange()
{
    const TEmailProfileItem* cuenta = CuentaSeleccionada();
    if (!cuenta) return;
    QString asunto, cuerpo;
    const QString usuario = UsuarioDeCuenta(cuenta, &asunto, &cuerpo);
    // Choosing an account replaces the typed subject and message with that account's templates.
    edtEmailAsunto->setText(asunto);
    mmoEmailMensaje->setPlainText(cuerpo);
    // The first copy address is the account's own; further ones typed by the user stay.
    const QString copia = edtEmailCopia->text();
    const int semicolon = copia.indexOf(QLatin1Char(';'));
    edtEmailCopia->setText(copia.isEmpty() || semicolon < 0 ? usuario : usuario + copia.mid(semicolon));
}

void TfEnviarDocumento::FormShow()
{
    const TEmailProfileItem* cuenta = CuentaSeleccionada();
    if (!cuenta) return;
    // Runs after InitData on every real opening, so the copy field ends up holding only the
    // account's address and whatever ACCO put there is replaced.
    edtEmailCopia->setText(UsuarioDeCuenta(cuenta, nullptr, nullptr));
}

void TfEnviarDocumento::InitData(const QString& ATelefono, const QString& AEmail, const QString& ACCO,
                                 const QString& AAsuntoDefault, const QString& AReportName)
{
    Q_UNUSED(ATelefono);
    Q_UNUSED(AReportName);
    // Kept so that {documento} can also be filled at send time through EtiquetasDelEnvio.
    FDocumento = AAsuntoDefault;
    edtEmailDestino->setText(AEmail);
    edtEmailCopia->setText(ACCO);
    // Replaces the tag in place, ignoring case: "Factura {DOCUMENTO}" with "F-12" becomes "Factura
    // F-12". Once replaced, the tag is gone until an account change reloads the template.
    if (!AAsuntoDefault.isEmpty())
        edtEmailAsunto->setText(
            edtEmailAsunto->text().replace(QStringLiteral("{documento}"), AAsuntoDefault, Qt::CaseInsensitive));
    // This only ever checks the box; an empty address leaves it as it was.
    if (!AEmail.trimmed().isEmpty()) chkEmail->setChecked(true);
    ActualizarEtiquetaAdjuntos();
    ActualizarEstadoControles();
}

// ---- buttons ------------------------------------------------------------------------------

void TfEnviarDocumento::btnVerPDFClick()
{
    if (FRutasPDF.isEmpty()) {
        UI().ShowWarning(QStringLiteral("No hay archivos PDF adjuntos para visualizar."));
        return;
    }
    // One file opens directly. With several files, the first one's folder opens if that file
    // exists; otherwise each file that exists opens on its own.
    if (FRutasPDF.size() == 1) {
        if (QFileInfo::exists(FRutasPDF[0])) UI().OpenWithDesktop(FRutasPDF[0]);
        else UI().ShowError(QStringLiteral("El archivo PDF no se ha encontrado:\r\n") + FRutasPDF[0]);
        return;
    }
    if (QFileInfo::exists(FRutasPDF[0])) {
        UI().OpenWithDesktop(QFileInfo(FRutasPDF[0]).absolutePath());
        return;
    }
    for (const QString& path : FRutasPDF)
        if (QFileInfo::exists(path)) UI().OpenWithDesktop(path);
}

void TfEnviarDocumento::btnEnviarClick()
{
    const TEmailProfileItem* cuenta = CuentaSeleccionada();
    if (!cuenta) {
        UI().ShowError(QStringLiteral("Debe seleccionar una cuenta de envío."));
        return;
    }
    if (FRutasPDF.isEmpty()) {
        UI().ShowError(QStringLiteral("No hay ningún archivo PDF adjunto para enviar."));
        return;
    }
    // A folder is no attachment: the sending service would drop it and report success.
    for (const QString& path : FRutasPDF) {
        // isFile is false both for missing paths and for folders.
        if (!QFileInfo(path).isFile()) {
            UI().ShowError(QStringLiteral("El archivo adjunto no existe:\r\n") + path);
            return;
        }
    }
    QString resultado;
    // No e-mail is sent when both Para and CCO are blank. The dialog then still reports "Operación
    // finalizada." and closes with mrOk.
    if (chkEmail->isChecked() &&
        (!edtEmailDestino->text().trimmed().isEmpty() || !edtEmailCopia->text().trimmed().isEmpty())) {
        QString error;
        bool enviado = false;
        {
            // The busy cursor ends with this block, before any error message appears.
            const TBusyCursor busy;
            const TEtiquetasEnvio etiquetas = EtiquetasDelEnvio();
            // The subject and the message get their tags filled. The copy field's addresses go out
            // as blind copies.
            enviado = EnviarEmailHTML(cuenta->Id, edtEmailDestino->text().trimmed(),
                                      RellenarEtiquetas(edtEmailAsunto->text(), etiquetas),
                                      RellenarEtiquetas(MemoText(mmoEmailMensaje), etiquetas), FRutasPDF,
                                      edtEmailCopia->text().trimmed(), error);
        }
        if (!enviado) {
            // The dialog stays open with what was typed and its attachments, to try again.
            UI().ShowError(TextoFalloEnvio(error));
            return;
        }
        resultado = FRutasPDF.size() == 1
                        ? QStringLiteral("Email enviado correctamente.\r\n")
                        : QStringLiteral("Email enviado correctamente con %1 archivos adjuntos.\r\n").arg(FRutasPDF.size());
    }
    if (resultado.isEmpty()) resultado = QStringLiteral("Operación finalizada.");
    UI().ShowInformation(resultado);
    // Only reached after a successful send or when there was nothing to send; it closes the dialog
    // as Accepted.
    SetModalResult(mrOk);
}

QString TextoFalloEnvio(const QString& AError)
{
    // The sending service starts most of its texts with the same words the dialog says.
    static const QString prefijoServicio = QStringLiteral("Error al enviar email: ");
    // For example, "Error al enviar email: timeout" becomes "Fallo al enviar email: timeout". Any
    // other text keeps its whole wording after the new prefix.
    const QString detalle = AError.startsWith(prefijoServicio) ? AError.mid(prefijoServicio.size()) : AError;
    return QStringLiteral("Fallo al enviar email: ") + detalle;
}

TEtiquetasEnvio TfEnviarDocumento::EtiquetasDelEnvio() const
{
    TEtiquetasEnvio e;
    e.Empresa = dmgMain->CurrentCompanyName;
    e.Documento = FDocumento;
    // The day, month and four-digit year, zero-padded and separated by slashes.
    e.Fecha = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The name of the first recipient when the address carries one; the service itself
    // refuses broken addresses with its own message.
    try {
        // value(0) yields an empty entry when the list is empty, so Nombre stays empty.
        e.Nombre = ParseAddressList(edtEmailDestino->text()).value(0).Name;
    } catch (const EMailAddressError&) {
        e.Nombre.clear();
    }
    return e;
}

void TfEnviarDocumento::btnConfigurarClick()
{
    const TEmailProfileItem* cuenta = CuentaSeleccionada();
    TfrmConfigEnvioEditor* editor = ConfigEnvioEditor();
    editor->SetParentForm(this);
    editor->SetConfigEnvioId(cuenta ? ParseIntOr(cuenta->Id, 0) : 0);   // 0: a new profile
    UI().ShowModal(editor);
    // The reload selects the first profile again. Its templates replace the subject and message,
    // and its address replaces the first copy address.
    CargarCuentasEnvio();
}

// Closes as Rejected.
void TfEnviarDocumento::btnCancelarClick() { SetModalResult(mrCancel); }
