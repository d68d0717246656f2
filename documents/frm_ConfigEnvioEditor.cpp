/*
 * Builds and drives a four-page editor for one sending profile, a row of ge_config_envio: the
 * company and SMTP account, the default subject and body, the HTML signature, and the
 * messaging-channel settings. The constructor lays out the pages once. Each DoShow refills the
 * provider and company lists, then either writes defaults for a new profile (FConfigEnvioId of 0
 * or less) or reads the stored row. Buttons lead through RunHandler to the click methods, which
 * test the SMTP account, turn text into HTML, embed images or preview the signature. btnSaveClick
 * checks the fields, then inserts or updates the row through the shared qryExec query and closes
 * the form.
 */
#include "frm_ConfigEnvioEditor.h"
#include "dmg_Main.h"
#include "uArchivoSalida.h"
#include "uAppTheme.h"
#include "uDbErrorHandler.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uEmailWhatsApp.h"
#include "uFirmaHtml.h"
#include "uFormat.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>

// Null until ConfigEnvioEditor() creates the form; set back to null by LiberarConfigEnvioEditor
// and by the destructor.
TfrmConfigEnvioEditor* frmConfigEnvioEditor = nullptr;

// Creates the form without a parent on the first call and returns that same form on every later
// call, so its fields keep what the last use left in them until DoShow refills them.
TfrmConfigEnvioEditor* ConfigEnvioEditor()
{
    if (!frmConfigEnvioEditor) frmConfigEnvioEditor = new TfrmConfigEnvioEditor(nullptr);
    return frmConfigEnvioEditor;
}

void LiberarConfigEnvioEditor()
{
    // Deleting a null pointer does nothing, so calling this twice, or before any creation, is
    // harmless; the destructor has already cleared the pointer by the time the next line runs.
    delete frmConfigEnvioEditor;
    frmConfigEnvioEditor = nullptr;
}

// The filter is a list of description|pattern pairs separated by pipes, passed unchanged to
// UI().OpenFile.
const QString TfrmConfigEnvioEditor::odImagenFirmaTitle = QStringLiteral("Seleccionar imagen para la firma de correo");
const QString TfrmConfigEnvioEditor::odImagenFirmaFilter =
    QStringLiteral("Imágenes (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.svg)|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.svg|Todos los archivos (*.*)|*.*");

namespace {

// Text colour of the hint labels and of the untested SMTP state.
const QColor Gris(128, 128, 128);

// The most a stored signature holds (images embedded as base64 make it large).
constexpr qsizetype MaxCaracteresFirma = 5000000;
// Colours of the SMTP status label: green for a verified connection, dark red for a stored but
// unverified state, red for a failed test.
const QColor Verde(0, 128, 0);
const QColor Granate(128, 0, 0);
const QColor Rojo(255, 0, 0);

// The public SMTP submission hosts of the presets, all on port 587 with STARTTLS.
const char* const HostGmail = "smtp.gmail.com";
const char* const HostMicrosoft = "smtp.office365.com";
const char* const HostYahoo = "smtp.mail.yahoo.com";

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption)
{
    return Named<QLabel>(parent, name, caption);
}

// Italic grey styling for the hint labels; the colour goes through TAppTheme::SetTextColor like
// the other coloured labels of the form.
void GreyItalic(QLabel* l)
{
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    TAppTheme::SetTextColor(l, Gris);
}

// Binds a user id given as text: an integer when it is one, NULL when there is none.
void BindUserId(TParam& p, const QString& id)
{
    // Worked cases: "42" and " 42 " bind the integer 42; "" or "   " binds NULL; "u-7" is bound as
    // the text "u-7", untrimmed.
    bool ok = false;
    const qint64 v = id.trimmed().toLongLong(&ok);
    if (ok) p.SetAsInteger(v);
    else if (id.trimmed().isEmpty()) p.Clear();
    else p.SetAsString(id);
}

}  // namespace

TfrmConfigEnvioEditor::TfrmConfigEnvioEditor(QWidget* AOwner) : TfrmBase(AOwner)
{
    setObjectName(QStringLiteral("frmConfigEnvioEditor"));
    setWindowTitle(QStringLiteral("Configuración de Cuenta de Correo y Perfil de Envío"));
    // 580 pixels plus the toolbar's height, so the pages get 580 whatever height the toolbar
    // takes; pnlToolbar may be null, which adds nothing.
    resize(840, 580 + (pnlToolbar ? pnlToolbar->height() : 0));
    // The pages are built before the inherited controls are hidden and the theme is applied, so
    // ApplyToForm below reaches the new widgets too.
    BuildPages();
    // Hides the inherited base-form buttons this editor has no use for, checking each for null
    // before hiding it.
    for (TButton* b : {btnBuscar.data(), btnImprimir.data(), btnIA.data(), btnDuplicar.data(), btnRect.data()})
        if (b) b->hide();
    // Hides the inherited grid, side toolbar and footer; the cast gives the initializer list a
    // single element type.
    for (QWidget* w : {static_cast<QWidget*>(dbgItems.data()), pnlSideToolbar.data(), pnlFooter.data()})
        if (w) w->hide();
    TAppTheme::ApplyToForm(this);
}

TfrmConfigEnvioEditor::~TfrmConfigEnvioEditor()
{
    // Clears the global only when it points at this form, so deleting the shared instance by any
    // route leaves no dangling pointer, and deleting another instance leaves the global alone.
    if (frmConfigEnvioEditor == this) frmConfigEnvioEditor = nullptr;
}

void TfrmConfigEnvioEditor::BuildPages()
{
    // Page 1: the header panel takes the whole page.
    pnlHeader->setMinimumHeight(0);
    pnlHeader->setMaximumHeight(QWIDGETSIZE_MAX);
    // The stretch only takes effect when the page's layout is a QVBoxLayout; with any other layout
    // the panel keeps its natural height.
    if (auto* page = qobject_cast<QVBoxLayout*>(tsDatosEnvio->layout())) page->setStretchFactor(pnlHeader, 1);
    auto* header = new QGridLayout(pnlHeader);
    header->setContentsMargins(12, 10, 12, 10);
    lblEmpresa = NewLabel(pnlHeader, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa:"));
    cbEmpresa = new TComboBox(pnlHeader, QStringLiteral("cbEmpresa"));
    lblNombrePerfil = NewLabel(pnlHeader, QStringLiteral("lblNombrePerfil"), QStringLiteral("Nombre del Perfil:"));
    edtNombrePerfil = Named<QLineEdit>(pnlHeader, QStringLiteral("edtNombrePerfil"));
    chkActivo = Named<QCheckBox>(pnlHeader, QStringLiteral("chkActivo"), QStringLiteral("Perfil Activo"));
    // Checked from the start; DoShow checks it again for a new profile, and CargarConfiguracion
    // sets it from the stored row.
    chkActivo->setChecked(true);
    header->addWidget(lblEmpresa, 0, 0);
    header->addWidget(cbEmpresa, 0, 1);
    header->addWidget(lblNombrePerfil, 1, 0);
    header->addWidget(edtNombrePerfil, 1, 1);
    header->addWidget(chkActivo, 1, 2);

    grpSmtp = Named<QGroupBox>(pnlHeader, QStringLiteral("grpSmtp"), QStringLiteral(" Parámetros de Conexión SMTP "));
    auto* smtp = new QGridLayout(grpSmtp);
    lblProveedor = NewLabel(grpSmtp, QStringLiteral("lblProveedor"), QStringLiteral("Proveedor Preconfigurado:"));
    cbProveedor = new TComboBox(grpSmtp, QStringLiteral("cbProveedor"));
    lblSmtpHost = NewLabel(grpSmtp, QStringLiteral("lblSmtpHost"), QStringLiteral("Servidor SMTP (Host):"));
    edtSmtpHost = Named<QLineEdit>(grpSmtp, QStringLiteral("edtSmtpHost"));
    lblSmtpPuerto = NewLabel(grpSmtp, QStringLiteral("lblSmtpPuerto"), QStringLiteral("Puerto:"));
    // Starts at 587, the same value passed as ParseIntOr's fallback when the port is read for
    // testing and saving.
    edtSmtpPuerto = Named<QLineEdit>(grpSmtp, QStringLiteral("edtSmtpPuerto"), QStringLiteral("587"));
    chkSmtpSSL = Named<QCheckBox>(grpSmtp, QStringLiteral("chkSmtpSSL"), QStringLiteral("Usar Conexión Segura (SSL/TLS)"));
    chkSmtpSSL->setChecked(true);
    lblSmtpUsuario = NewLabel(grpSmtp, QStringLiteral("lblSmtpUsuario"), QStringLiteral("Correo / Usuario Remitente:"));
    edtSmtpUsuario = Named<QLineEdit>(grpSmtp, QStringLiteral("edtSmtpUsuario"));
    lblSmtpPassword = NewLabel(grpSmtp, QStringLiteral("lblSmtpPassword"), QStringLiteral("Contraseña / App Password:"));
    edtSmtpPassword = Named<QLineEdit>(grpSmtp, QStringLiteral("edtSmtpPassword"));
    edtSmtpPassword->setEchoMode(QLineEdit::Password);
    lblSmtpNombre = NewLabel(grpSmtp, QStringLiteral("lblSmtpNombre"), QStringLiteral("Nombre Visible Remitente:"));
    edtSmtpNombre = Named<QLineEdit>(grpSmtp, QStringLiteral("edtSmtpNombre"));
    btnProbarSmtp = Named<QPushButton>(grpSmtp, QStringLiteral("btnProbarSmtp"), QStringLiteral("  Probar Conexión SMTP"));
    lblProbadoInfo = NewLabel(grpSmtp, QStringLiteral("lblProbadoInfo"), QStringLiteral("Estado: Sin verificar"));
    // The status label is made italic but not grey; its colour always comes from SetProbado.
    QFont italic = lblProbadoInfo->font();
    italic.setItalic(true);
    lblProbadoInfo->setFont(italic);
    smtp->addWidget(lblProveedor, 0, 0);
    // Labels sit in column 0 and fields span columns 1 to 3; only the host row splits, putting the
    // port in columns 2 and 3. Column 1 takes the spare width.
    smtp->addWidget(cbProveedor, 0, 1, 1, 3);
    smtp->addWidget(lblSmtpHost, 1, 0);
    smtp->addWidget(edtSmtpHost, 1, 1);
    smtp->addWidget(lblSmtpPuerto, 1, 2);
    smtp->addWidget(edtSmtpPuerto, 1, 3);
    smtp->addWidget(chkSmtpSSL, 2, 1, 1, 3);
    smtp->addWidget(lblSmtpUsuario, 3, 0);
    smtp->addWidget(edtSmtpUsuario, 3, 1, 1, 3);
    smtp->addWidget(lblSmtpPassword, 4, 0);
    smtp->addWidget(edtSmtpPassword, 4, 1, 1, 3);
    smtp->addWidget(lblSmtpNombre, 5, 0);
    smtp->addWidget(edtSmtpNombre, 5, 1, 1, 3);
    smtp->addWidget(btnProbarSmtp, 6, 1);
    smtp->addWidget(lblProbadoInfo, 6, 2, 1, 2);
    smtp->setColumnStretch(1, 1);
    header->addWidget(grpSmtp, 2, 0, 1, 3);
    // The empty row 3 takes all spare height, so the rows above stay packed at the top of the
    // page.
    header->setRowStretch(3, 1);
    header->setColumnStretch(1, 1);

    // Page 2: templates.
    tsPlantillas = Named<QWidget>(pgcDetails, QStringLiteral("tsPlantillas"));
    auto* tpl = new QGridLayout(tsPlantillas);
    lblTplAsunto = NewLabel(tsPlantillas, QStringLiteral("lblTplAsunto"), QStringLiteral("Asunto Predeterminado:"));
    edtTplAsunto = Named<QLineEdit>(tsPlantillas, QStringLiteral("edtTplAsunto"));
    lblTplCuerpo = NewLabel(tsPlantillas, QStringLiteral("lblTplCuerpo"), QStringLiteral("Cuerpo Predeterminado:"));
    memTplCuerpo = Named<QPlainTextEdit>(tsPlantillas, QStringLiteral("memTplCuerpo"));
    memTplCuerpo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnConvertirTplHtml = Named<QPushButton>(tsPlantillas, QStringLiteral("btnConvertirTplHtml"), QStringLiteral(" Convertir a Formato HTML"));
    lblTagsAyuda = NewLabel(tsPlantillas, QStringLiteral("lblTagsAyuda"),
                            QStringLiteral("Etiquetas disponibles: {empresa}, {documento}, {fecha}, {nombre}, {total}, {enlace}"));
    GreyItalic(lblTagsAyuda);
    tpl->addWidget(lblTplAsunto, 0, 0);
    tpl->addWidget(edtTplAsunto, 1, 0, 1, 2);
    tpl->addWidget(lblTplCuerpo, 2, 0);
    tpl->addWidget(memTplCuerpo, 3, 0, 1, 2);
    tpl->addWidget(lblTagsAyuda, 4, 0);
    tpl->addWidget(btnConvertirTplHtml, 4, 1);
    tpl->setRowStretch(3, 1);
    // Tabs are added without captions; DoShow writes the numbered captions each time the form is
    // shown.
    pgcDetails->addTab(tsPlantillas, QString());

    // Page 3: the signature.
    tsFirma = Named<QWidget>(pgcDetails, QStringLiteral("tsFirma"));
    auto* firma = new QVBoxLayout(tsFirma);
    pnlFirmaTools = Named<QWidget>(tsFirma, QStringLiteral("pnlFirmaTools"));
    auto* tools = new QHBoxLayout(pnlFirmaTools);
    tools->setContentsMargins(0, 0, 0, 0);
    btnInsertarImagen = Named<QPushButton>(pnlFirmaTools, QStringLiteral("btnInsertarImagen"), QStringLiteral(" Insertar Imagen (Base64)"));
    btnVistaPreviaFirma = Named<QPushButton>(pnlFirmaTools, QStringLiteral("btnVistaPreviaFirma"), QStringLiteral(" Vista Previa en Navegador"));
    btnConvertirFirmaHtml = Named<QPushButton>(pnlFirmaTools, QStringLiteral("btnConvertirFirmaHtml"), QStringLiteral(" Convertir a Formato HTML"));
    tools->addWidget(btnInsertarImagen);
    tools->addWidget(btnVistaPreviaFirma);
    tools->addWidget(btnConvertirFirmaHtml);
    tools->addStretch(1);
    firma->addWidget(pnlFirmaTools);
    grpFirmaHtml = Named<QGroupBox>(tsFirma, QStringLiteral("grpFirmaHtml"), QStringLiteral(" Código HTML de la Firma "));
    auto* firmaGroup = new QVBoxLayout(grpFirmaHtml);
    memFirmaHtml = Named<QPlainTextEdit>(grpFirmaHtml, QStringLiteral("memFirmaHtml"));
    memFirmaHtml->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A monospaced font for editing raw HTML; the style hint lets Qt pick another monospace family
    // when that one is not installed.
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    memFirmaHtml->setFont(mono);
    firmaGroup->addWidget(memFirmaHtml);
    // Stretch 1 gives the HTML box all the height left below the tool row.
    firma->addWidget(grpFirmaHtml, 1);
    pgcDetails->addTab(tsFirma, QString());

    // Page 4: WhatsApp and Telegram.
    tsCanalesMoviles = Named<QWidget>(pgcDetails, QStringLiteral("tsCanalesMoviles"));
    auto* canales = new QVBoxLayout(tsCanalesMoviles);
    grpWhatsApp = Named<QGroupBox>(tsCanalesMoviles, QStringLiteral("grpWhatsApp"), QStringLiteral(" Configuración de WhatsApp "));
    auto* wa = new QGridLayout(grpWhatsApp);
    lblWaModo = NewLabel(grpWhatsApp, QStringLiteral("lblWaModo"), QStringLiteral("Modo de Envío:"));
    cbWaModo = new TComboBox(grpWhatsApp, QStringLiteral("cbWaModo"));
    // The order of these entries matters: the index is stored as wa_modo, and CargarConfiguracion
    // selects the entry by that index.
    cbWaModo->AddItem(QStringLiteral("WhatsApp Web / Desktop (Directo)"));
    cbWaModo->AddItem(QStringLiteral("CallMeBot API (Envío Automático)"));
    lblWaTelefono = NewLabel(grpWhatsApp, QStringLiteral("lblWaTelefono"), QStringLiteral("Teléfono Remitente (+34...):"));
    edtWaTelefono = Named<QLineEdit>(grpWhatsApp, QStringLiteral("edtWaTelefono"));
    lblWaApiKey = NewLabel(grpWhatsApp, QStringLiteral("lblWaApiKey"), QStringLiteral("API Key (CallMeBot / API):"));
    edtWaApiKey = Named<QLineEdit>(grpWhatsApp, QStringLiteral("edtWaApiKey"));
    lblTplWa = NewLabel(grpWhatsApp, QStringLiteral("lblTplWa"), QStringLiteral("Plantilla de Mensaje WhatsApp:"));
    memTplWa = Named<QPlainTextEdit>(grpWhatsApp, QStringLiteral("memTplWa"));
    wa->addWidget(lblWaModo, 0, 0);
    wa->addWidget(cbWaModo, 0, 1);
    wa->addWidget(lblWaTelefono, 1, 0);
    wa->addWidget(edtWaTelefono, 1, 1);
    wa->addWidget(lblWaApiKey, 2, 0);
    wa->addWidget(edtWaApiKey, 2, 1);
    wa->addWidget(lblTplWa, 3, 0, 1, 2);
    wa->addWidget(memTplWa, 4, 0, 1, 2);
    wa->setColumnStretch(1, 1);
    // The WhatsApp group takes the spare height; the Telegram group below keeps its natural
    // height.
    canales->addWidget(grpWhatsApp, 1);
    grpTelegram = Named<QGroupBox>(tsCanalesMoviles, QStringLiteral("grpTelegram"), QStringLiteral(" Canal de Notificaciones Telegram "));
    auto* tg = new QGridLayout(grpTelegram);
    lblTelegramInfo = NewLabel(grpTelegram, QStringLiteral("lblTelegramInfo"),
                               QStringLiteral("Integración oficial con Telegram Bot API (100% gratuita y sin límites). Permite el envío "
                                              "instantáneo de PDFs de facturas, albaranes y presupuestos directamente a grupos o "
                                              "clientes mediante Bot Token y Chat ID."));
    lblTelegramInfo->setWordWrap(true);
    GreyItalic(lblTelegramInfo);
    lblTgToken = NewLabel(grpTelegram, QStringLiteral("lblTgToken"), QStringLiteral("Bot Token (API):"));
    edtTgToken = Named<QLineEdit>(grpTelegram, QStringLiteral("edtTgToken"));
    lblTgChatId = NewLabel(grpTelegram, QStringLiteral("lblTgChatId"), QStringLiteral("Chat ID de Destino:"));
    edtTgChatId = Named<QLineEdit>(grpTelegram, QStringLiteral("edtTgChatId"));
    tg->addWidget(lblTelegramInfo, 0, 0, 1, 2);
    tg->addWidget(lblTgToken, 1, 0);
    tg->addWidget(edtTgToken, 1, 1);
    tg->addWidget(lblTgChatId, 2, 0);
    tg->addWidget(edtTgChatId, 2, 1);
    tg->setColumnStretch(1, 1);
    canales->addWidget(grpTelegram);
    pgcDetails->addTab(tsCanalesMoviles, QString());

    // QComboBox emits activated for a choice the user makes, not for setCurrentIndex, so changing
    // the index from code does not overwrite host and port with a preset.
    connect(cbProveedor, &QComboBox::activated, this, [this] { RunHandler([this] { cbProveedorChange(); }); });
    // Connects a button's clicked signal to a member handler through RunHandler; the
    // pointer-to-member is captured by value, so each connection calls its own handler.
    const auto click = [this](QPushButton* b, void (TfrmConfigEnvioEditor::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
    };
    click(btnProbarSmtp, &TfrmConfigEnvioEditor::btnProbarSmtpClick);
    click(btnConvertirTplHtml, &TfrmConfigEnvioEditor::btnConvertirTplHtmlClick);
    click(btnInsertarImagen, &TfrmConfigEnvioEditor::btnInsertarImagenClick);
    click(btnVistaPreviaFirma, &TfrmConfigEnvioEditor::btnVistaPreviaFirmaClick);
    click(btnConvertirFirmaHtml, &TfrmConfigEnvioEditor::btnConvertirFirmaHtmlClick);
}

void TfrmConfigEnvioEditor::SetProbado(int AState, const QString& AText, const QColor& AColor)
{
    // FProbadoState is the value btnSaveClick writes as smtp_probado; the label text and colour
    // are display only.
    FProbadoState = AState;
    lblProbadoInfo->setText(AText);
    TAppTheme::SetTextColor(lblProbadoInfo, AColor);
}

// ---- showing -----------------------------------------------------------------------------------

void TfrmConfigEnvioEditor::DoShow()
{
    // Runs the base form's show steps first, then applies the theme again over what they set up.
    TfrmBase::DoShow();
    TAppTheme::ApplyToForm(this);
    // Saving runs btnSaveClick directly, and leaving runs btnSalirClick.
    btnGuardar->SetOnClick([this](QObject*) { btnSaveClick(); }, QStringLiteral("btnSaveClick"));
    btnSalir->SetOnClick([this](QObject*) { btnSalirClick(); }, QStringLiteral("btnSalirClick"));

    pgcDetails->show();
    // The listing tab inherited from the base form is hidden, leaving the four pages of this
    // editor.
    pgcDetails->setTabVisible(pgcDetails->indexOf(TsListado), false);
    pgcDetails->setTabText(pgcDetails->indexOf(tsDatosEnvio), QStringLiteral("1. Servidor y Cuenta SMTP"));
    pgcDetails->setTabText(pgcDetails->indexOf(tsPlantillas), QStringLiteral("2. Plantillas de Mensaje"));
    pgcDetails->setTabText(pgcDetails->indexOf(tsFirma), QStringLiteral("3. Firma de Correo (HTML)"));
    pgcDetails->setTabText(pgcDetails->indexOf(tsCanalesMoviles), QStringLiteral("4. WhatsApp y Telegram"));
    // Each show opens on the first page, whatever page was current the last time.
    pgcDetails->setCurrentWidget(tsDatosEnvio);

    FEmpresaIds.clear();
    // Cleared first because the same instance is shown many times; without it the four entries
    // would pile up on each show.
    cbProveedor->ClearItems();
    for (const char* item : {"Personalizado / Servidor Propio (SMTP)", "Gmail (Google)",
                             "Outlook / Office 365 / Hotmail (Microsoft)", "Yahoo Mail"})
        cbProveedor->AddItem(QString::fromUtf8(item));
    // Index 0 is the custom server, so showing the form applies no preset.
    cbProveedor->SetItemIndex(0);
    // Companies must be loaded before CargarConfiguracion, which maps the stored empresa_id to a
    // combo index through FEmpresaIds.
    CargarEmpresas();

    // A new profile gets a value in every field, so nothing of a profile shown earlier in this
    // shared instance remains.
    if (FConfigEnvioId <= 0) {
        const QString empresa = dmgMain->CurrentCompanyName;
        edtNombrePerfil->setText(QStringLiteral("Perfil ") + empresa);
        edtSmtpPuerto->setText(QStringLiteral("587"));
        chkSmtpSSL->setChecked(true);
        edtSmtpUsuario->clear();
        edtSmtpPassword->clear();
        edtSmtpNombre->setText(empresa);
        // State 0 is what gets saved unless a connection test runs before saving.
        SetProbado(0, QStringLiteral("Estado: Sin verificar"), Gris);
        edtTplAsunto->setText(QStringLiteral("Envío de documento de {empresa} - Ref: {documento}"));
        memTplCuerpo->setPlainText(QStringLiteral(
            "Estimado/a cliente,\r\n\r\nAdjuntamos a este correo el documento correspondiente a su solicitud con fecha "
            "{fecha}.\r\n\r\nPara cualquier consulta o aclaración, no dude en ponerse en contacto con nosotros.\r\n\r\n"
            "Atentamente,\r\n{empresa}"));
        memFirmaHtml->setPlainText(FirmaPredeterminada(empresa));
        cbWaModo->SetItemIndex(0);
        edtWaTelefono->clear();
        edtWaApiKey->clear();
        memTplWa->setPlainText(QStringLiteral(
            "Hola {nombre}, le enviamos su documento de {empresa}. Muchas gracias por confiar en nosotros."));
        edtTgToken->clear();
        edtTgChatId->clear();
        chkActivo->setChecked(true);
    } else {
        CargarConfiguracion();
    }
    // Called last, once every field holds its value for this show.
    AfterNavigate();
    MarkAsSaved();
}

void TfrmConfigEnvioEditor::CargarEmpresas()
{
    cbEmpresa->ClearItems();
    FEmpresaIds.clear();
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryEmpresas"));
    // Only active companies, ordered by name; each id is kept as text in FEmpresaIds at the same
    // position as its combo entry.
    q.Open(QStringLiteral("SELECT id, nombre FROM ge_empresas WHERE activo = 1 ORDER BY nombre"));
    for (q.First(); !q.Eof(); q.Next()) {
        cbEmpresa->AddItem(q.FieldByName(QStringLiteral("nombre")).AsString());
        FEmpresaIds << q.FieldByName(QStringLiteral("id")).AsString();
    }
    // With no companies the combo stays empty with no current item, which btnSaveClick refuses.
    if (FEmpresaIds.isEmpty()) return;
    // Preselects the current company: with ids "3","7" and current "7", indexOf gives 1; when the
    // current id is missing, indexOf gives -1 and the first entry is chosen.
    const int current = static_cast<int>(FEmpresaIds.indexOf(dmgMain->CurrentCompanyId));
    cbEmpresa->SetItemIndex(current >= 0 ? current : 0);
}

void TfrmConfigEnvioEditor::CargarConfiguracion()
{
    TDbQuery q(dmgMain->dbConn.get(), QStringLiteral("qryConfigEnvio"));
    q.SetSQL(QStringLiteral("SELECT * FROM ge_config_envio WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(FConfigEnvioId);
    q.Open();
    // When no row has this id, the fields are left as they were, holding whatever this shared
    // instance showed before.
    if (q.IsEmpty()) return;
    const auto text = [&q](const char* column) { return q.FieldByName(QString::fromLatin1(column)).AsString(); };
    // The stored id is looked up among the active companies; when it is not there, the combo keeps
    // the preselection made by CargarEmpresas.
    const int empresa = static_cast<int>(FEmpresaIds.indexOf(text("empresa_id")));
    if (empresa >= 0) cbEmpresa->SetItemIndex(empresa);
    edtNombrePerfil->setText(text("nombre_perfil"));
    edtSmtpHost->setText(text("smtp_host"));
    edtSmtpPuerto->setText(text("smtp_puerto"));
    edtSmtpUsuario->setText(text("smtp_usuario"));
    edtSmtpPassword->setText(text("smtp_password"));
    edtSmtpNombre->setText(text("smtp_nombre"));
    chkSmtpSSL->setChecked(q.FieldByName(QStringLiteral("smtp_ssl")).AsInteger() == 1);
    // Only 1 shows as verified; any other stored value is kept as is in FProbadoState, so 2 stays
    // 2 and is written back unchanged on save unless a new test sets 1 or 0.
    if (q.FieldByName(QStringLiteral("smtp_probado")).AsInteger() == 1)
        SetProbado(1, QStringLiteral("✔ Conexión SMTP verificada y probada"), Verde);
    else
        SetProbado(q.FieldByName(QStringLiteral("smtp_probado")).AsInteger(),
                   QStringLiteral("⚠ Estado: Sin verificar o pendiente de prueba"), Granate);
    edtTplAsunto->setText(text("tpl_email_asunto"));
    memTplCuerpo->setPlainText(text("tpl_email_cuerpo"));
    memFirmaHtml->setPlainText(text("firma_html"));
    const int modo = q.FieldByName(QStringLiteral("wa_modo")).AsInteger();
    // An out-of-range mode falls back to the first entry: with two entries, 5 or -1 both give
    // index 0.
    cbWaModo->SetItemIndex(modo >= 0 && modo < cbWaModo->Count() ? modo : 0);
    edtWaTelefono->setText(text("wa_telefono"));
    edtWaApiKey->setText(text("wa_apikey"));
    memTplWa->setPlainText(text("tpl_wa_mensaje"));
    chkActivo->setChecked(q.FieldByName(QStringLiteral("activo")).AsInteger() == 1);
}

void TfrmConfigEnvioEditor::LoadData()
{
    // A new profile has no row, so nothing is reloaded and the fields keep their current text.
    if (FConfigEnvioId > 0) CargarConfiguracion();
}

// ---- SMTP account ------------------------------------------------------------------------------

void TfrmConfigEnvioEditor::cbProveedorChange()
{
    // Every preset uses port 587 with the secure-connection box checked; only the host differs.
    const auto preset = [this](const char* host) {
        edtSmtpHost->setText(QString::fromLatin1(host));
        edtSmtpPuerto->setText(QStringLiteral("587"));
        chkSmtpSSL->setChecked(true);
    };
    // Index 0, the custom server, leaves host, port and SSL as the user typed them.
    switch (cbProveedor->ItemIndex()) {
    case 1:
        preset(HostGmail);
        // Only this entry shows a note, after its host has been filled in.
        UI().ShowInformation(QStringLiteral(
            "Nota para Gmail: Si la cuenta tiene verificación en 2 pasos activada, debe generar y usar una \"Contraseña de "
            "Aplicación\" (App Password) de Google en lugar de la contraseña habitual (Puerto: 587 TLS)."));
        break;
    case 2: preset(HostMicrosoft); break;
    case 3: preset(HostYahoo); break;
    default: break;
    }
}

void TfrmConfigEnvioEditor::btnProbarSmtpClick()
{
    const QString host = edtSmtpHost->text().trimmed();
    // An empty host stops before any network attempt and puts the focus on the host field.
    if (host.isEmpty()) {
        UI().ShowInformation(QStringLiteral("Por favor, introduzca el servidor SMTP."));
        edtSmtpHost->setFocus();
        return;
    }
    const int puerto = ParseIntOr(edtSmtpPuerto->text(), 587);
    // The test uses what PasswordSmtp makes of the typed password for this host, the same call
    // btnSaveClick uses for the stored password.
    const QString password = PasswordSmtp(host, edtSmtpPassword->text());
    QString error;
    bool ok = false;
    {
        // The busy cursor lives only for this block, so the normal cursor is back before any
        // message box opens.
        const TBusyCursor busy;
        ok = ProbarConexionSMTP(edtSmtpHost->text(), puerto, chkSmtpSSL->isChecked(), edtSmtpUsuario->text().trimmed(),
                                password, edtSmtpNombre->text().trimmed(), error);
    }
    // The outcome is only kept in memory, 1 on success and 0 on failure; it reaches the row only
    // when the profile is saved.
    if (ok) {
        SetProbado(1, QStringLiteral("✔ Conexión SMTP verificada con éxito (") +
                          QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(')'),
                   Verde);
        UI().ShowInformation(QStringLiteral(
            "¡Conexión y autenticación SMTP exitosa!\r\nEl servidor ha respondido y autenticado la cuenta correctamente."));
    } else {
        SetProbado(0, QStringLiteral("❌ Error de conexión SMTP"), Rojo);
        UI().ShowError(QStringLiteral("Error al probar la conexión SMTP:\r\n\r\n") + error);
    }
}

// ---- signature and body ------------------------------------------------------------------------

void TfrmConfigEnvioEditor::btnInsertarImagenClick()
{
    const QString file = UI().OpenFile(odImagenFirmaTitle, odImagenFirmaFilter, QString());
    // An empty path means the dialog was cancelled.
    if (file.isEmpty()) return;
    const QString html = ImagenABase64Html(file);
    // An empty result from ImagenABase64Html stops here without inserting anything or showing the
    // success message.
    if (html.isEmpty()) return;
    // Inserted at the memo's cursor, replacing any selected text, so the image tag can go inside
    // markup already there.
    memFirmaHtml->textCursor().insertText(html);
    UI().ShowInformation(QStringLiteral("Imagen incrustada en formato Base64 correctamente en la firma HTML."));
}

void TfrmConfigEnvioEditor::btnConvertirFirmaHtmlClick()
{
    const QString text = MemoText(memFirmaHtml);
    if (text.trimmed().isEmpty()) {
        UI().ShowInformation(QStringLiteral("No hay texto en la firma para convertir."));
        return;
    }
    // Plain text is converted without asking; text that EsHtml takes as HTML is rebuilt only after
    // the user confirms, because the conversion replaces the markup there.
    if (EsHtml(text) &&
        !UI().Confirm(QStringLiteral("La firma ya contiene estructura HTML.\r\n¿Desea reestructurar y formatear el contenido a la "
                                     "plantilla estándar HTML?")))
        return;
    // setPlainText replaces the whole memo and clears its undo history, so the conversion cannot
    // be undone from the editor.
    memFirmaHtml->setPlainText(FirmaTextoAHtml(text));
    UI().ShowInformation(QStringLiteral("Firma convertida a formato HTML correctamente."));
}

void TfrmConfigEnvioEditor::btnConvertirTplHtmlClick()
{
    const QString text = MemoText(memTplCuerpo);
    if (text.trimmed().isEmpty()) {
        UI().ShowInformation(QStringLiteral("El cuerpo de la plantilla está vacío."));
        return;
    }
    // Same rules as the signature conversion, but the result comes from CuerpoTextoAHtml.
    if (EsHtml(text) &&
        !UI().Confirm(QStringLiteral("El cuerpo ya contiene estructura HTML.\r\n¿Desea reestructurar y formatear el contenido a "
                                     "HTML estándar?")))
        return;
    memTplCuerpo->setPlainText(CuerpoTextoAHtml(text));
    UI().ShowInformation(QStringLiteral("Cuerpo de plantilla convertido a formato HTML correctamente."));
}

void TfrmConfigEnvioEditor::btnVistaPreviaFirmaClick()
{
    QString firma = MemoText(memFirmaHtml);
    if (firma.trimmed().isEmpty()) {
        UI().ShowInformation(QStringLiteral("La firma HTML está vacía."));
        return;
    }
    // Plain text is converted only for the preview; the memo keeps what the user typed.
    if (!EsHtml(firma)) firma = FirmaTextoAHtml(firma);
    // The result of ExeDir is joined straight to "tmp", with no separator added here.
    const QString folder = dmgMain->ExeDir() + QStringLiteral("tmp");
    // mkpath also returns true when the folder already exists; only a failure to create it raises.
    if (!QDir().mkpath(folder)) throw Exception(QStringLiteral("No se puede crear la carpeta %1").arg(folder));
    // A fixed file name, so each preview overwrites the one before.
    const QString path = QDir(folder).filePath(QStringLiteral("firma_preview_gestion.html"));
    // The signature is wrapped by DocumentoVistaPreviaFirma and written as UTF-8 bytes before the
    // desktop opens the file.
    EscribirArchivo(path, DocumentoVistaPreviaFirma(firma).toUtf8());
    UI().OpenWithDesktop(path);
}

// ---- save and exit -----------------------------------------------------------------------------

void TfrmConfigEnvioEditor::btnSaveClick()
{
    // The checks run in this order and each stops at the first failure: profile name, a selected
    // company, then a valid company id.
    if (edtNombrePerfil->text().trimmed().isEmpty()) {
        UI().ShowInformation(QStringLiteral("El nombre del perfil es obligatorio."));
        edtNombrePerfil->setFocus();
        return;
    }
    if (cbEmpresa->ItemIndex() < 0 || FEmpresaIds.isEmpty()) {
        UI().ShowInformation(QStringLiteral("Debe seleccionar una empresa."));
        cbEmpresa->setFocus();
        return;
    }
    // value() returns an empty string instead of failing for an index outside the list; 0, the
    // fallback passed here, is refused just below.
    const int empresaId = ParseIntOr(FEmpresaIds.value(cbEmpresa->ItemIndex()), 0);
    if (empresaId == 0) {
        UI().ShowInformation(QStringLiteral("Identificador de empresa inválido."));
        return;
    }
    // A plain-text signature is stored as the HTML it turns into, and shown so.
    const QString firma = MemoText(memFirmaHtml);
    // An empty signature, or one already taken as HTML, is stored as it stands.
    const QString firmaGuardada = !firma.trimmed().isEmpty() && !EsHtml(firma) ? FirmaTextoAHtml(firma) : firma;
    // toUcs4 counts code points, so a character outside the basic plane counts once where the
    // UTF-16 length would count two; 5000000 passes, 5000001 is refused.
    const qsizetype caracteres = firmaGuardada.toUcs4().size();
    if (caracteres > MaxCaracteresFirma) {
        UI().ShowError(QStringLiteral("La firma HTML tiene %1 caracteres y el máximo es %2. Reduzca o quite alguna imagen "
                                      "incrustada antes de guardar.")
                           .arg(caracteres)
                           .arg(MaxCaracteresFirma));
        // Opens the signature page so the user sees what to shorten; nothing is written.
        pgcDetails->setCurrentWidget(tsFirma);
        return;
    }
    try {
        // The data module's shared query; closed first so no earlier result stays open when the
        // new SQL is set.
        TDbQuery& q = *dmgMain->qryExec;
        q.Close();
        const bool nuevo = FConfigEnvioId <= 0;
        // Both statements use the same parameter names, so the single binding sequence below
        // serves either; in the INSERT, :user fills both the creator and the updater columns.
        if (nuevo)
            q.SetSQL(QStringLiteral(
                "INSERT INTO ge_config_envio (empresa_id, nombre_perfil, smtp_host, smtp_puerto, smtp_ssl,   smtp_usuario, "
                "smtp_password, smtp_nombre, smtp_probado, wa_modo, wa_telefono, wa_apikey,   tpl_email_asunto, tpl_email_cuerpo, "
                "tpl_wa_mensaje, firma_html, activo,   id_user_creator, id_user_update) VALUES (:empresa_id, :nombre_perfil, "
                ":smtp_host, :smtp_puerto, :smtp_ssl,   :smtp_usuario, :smtp_password, :smtp_nombre, :smtp_probado, :wa_modo, "
                ":wa_telefono, :wa_apikey,   :tpl_email_asunto, :tpl_email_cuerpo, :tpl_wa_mensaje, :firma_html, :activo,   "
                ":user, :user)"));
        else
            q.SetSQL(QStringLiteral(
                "UPDATE ge_config_envio SET   empresa_id = :empresa_id, nombre_perfil = :nombre_perfil, smtp_host = :smtp_host,   "
                "smtp_puerto = :smtp_puerto, smtp_ssl = :smtp_ssl, smtp_usuario = :smtp_usuario,   smtp_password = "
                ":smtp_password, smtp_nombre = :smtp_nombre, smtp_probado = :smtp_probado,   wa_modo = :wa_modo, wa_telefono = "
                ":wa_telefono, wa_apikey = :wa_apikey,   tpl_email_asunto = :tpl_email_asunto, tpl_email_cuerpo = "
                ":tpl_email_cuerpo,   tpl_wa_mensaje = :tpl_wa_mensaje, firma_html = :firma_html, activo = :activo,   "
                "id_user_update = :user, updated_at = CURRENT_TIMESTAMP WHERE id = :id"));
        const auto param = [&q](const char* name) -> TParam& { return q.ParamByName(QString::fromLatin1(name)); };
        param("empresa_id").SetAsInteger(empresaId);
        param("nombre_perfil").SetAsString(edtNombrePerfil->text().trimmed());
        param("smtp_host").SetAsString(edtSmtpHost->text().trimmed());
        param("smtp_usuario").SetAsString(edtSmtpUsuario->text().trimmed());
        param("smtp_nombre").SetAsString(edtSmtpNombre->text().trimmed());
        param("wa_telefono").SetAsString(edtWaTelefono->text().trimmed());
        param("wa_apikey").SetAsString(edtWaApiKey->text().trimmed());
        param("tpl_email_asunto").SetAsString(edtTplAsunto->text().trimmed());
        param("smtp_puerto").SetAsInteger(ParseIntOr(edtSmtpPuerto->text(), 587));
        param("smtp_ssl").SetAsInteger(chkSmtpSSL->isChecked() ? 1 : 0);
        param("activo").SetAsInteger(chkActivo->isChecked() ? 1 : 0);
        param("smtp_password").SetAsString(PasswordSmtp(edtSmtpHost->text().trimmed(), edtSmtpPassword->text()));
        // The last test state of this show, or the stored value when no test ran.
        param("smtp_probado").SetAsInteger(FProbadoState);
        // The combo index itself is stored as the mode, matching the lookup in
        // CargarConfiguracion.
        param("wa_modo").SetAsInteger(cbWaModo->ItemIndex());
        param("tpl_email_cuerpo").SetAsWideMemo(MemoText(memTplCuerpo));
        param("tpl_wa_mensaje").SetAsString(MemoText(memTplWa));
        // The memo gets the converted signature only here, inside the try, so the text bound next
        // is the text the user sees.
        if (firmaGuardada != firma) memFirmaHtml->setPlainText(firmaGuardada);
        param("firma_html").SetAsWideMemo(MemoText(memFirmaHtml));
        BindUserId(param("user"), dmgMain->CurrentUserId);
        // Only the UPDATE has an :id parameter, so it is bound only for an existing profile.
        if (!nuevo) param("id").SetAsInteger(FConfigEnvioId);
        q.ExecSQL();
        // Reached only after ExecSQL succeeds; then the dialog result is set to OK and the form
        // closes.
        AfterNavigate();
        MarkAsSaved();
        SetModalResult(mrOk);
        Close();
    } catch (const std::exception& e) {
        // Any std::exception raised while binding or executing goes to HandleDbError; the form
        // stays open with the edits, including a signature already converted in the memo.
        HandleDbError(e, QStringLiteral("Error al guardar la configuración de envío"), QString(), QString());
    }
}

void TfrmConfigEnvioEditor::btnSalirClick()
{
    // Closes without saving, with mrCancel as the dialog result.
    SetModalResult(mrCancel);
    Close();
}
