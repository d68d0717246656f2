// The sending configuration editor, headless: new-profile defaults, presets, the connection
// test against the loopback SMTP server, the conversions, preview, saving and leaving.

#include "EmailFixture.h"
#include "QtPrinters.h"
#include "ScreenFixture.h"
#include "frm_ConfigEnvioEditor.h"
#include "uAppTheme.h"
#include "uEnviarDocumento.h"
#include "uFirmaHtml.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

// Fixture for the sending editor on the email test base. The members used here but not declared
// here (ui, dm, smtp, frm, exeDir, Password, User) come from the base classes.
class ConfigEnvioEditorTest : public ScreenTest<TfrmConfigEnvioEditor, EmailTest> {
protected:
    // Seeds three companies, two active and one not, and makes the second active one current.
    // Later tests compare against this setup: the company list holds two entries, and a new
    // profile defaults to the current company.
    void SetUp() override
    {
        ScreenTest::SetUp();
        // If the base setup failed fatally, there is no usable database, so returning here keeps
        // the inserts below from running against it.
        if (HasFatalFailure()) return;
        // Messages are acknowledged without a scripted answer, so plain notices never block a
        // test. Where a specific answer matters, the test queues it first with ui->Expect.
        ui->AutoAcknowledgeMessages = true;
        Exec(QStringLiteral("INSERT INTO ge_empresas (nombre, activo) VALUES ('Otra Empresa', 1), ('Panadería Sol', 1), "
                            "('Cerrada', 0)"));
        // The company id is read back instead of assumed, because it depends on the table's
        // auto-increment state. It is kept as a string because CurrentCompanyId and EmpresaIds
        // hold strings.
        SolId = Scalar(QStringLiteral("SELECT id FROM ge_empresas WHERE nombre = 'Panadería Sol'")).toString();
        dm->CurrentCompanyId = SolId;
        dm->CurrentCompanyName = QStringLiteral("Panadería Sol");
        // User 7 is the value the saved rows' id_user_creator and id_user_update columns are
        // checked against.
        dm->CurrentUserId = QStringLiteral("7");
    }

    // Id 0 opens a new profile and a positive id loads that row. The id must be set before DoShow,
    // and the tests read loaded values only after it. Assigning the new editor destroys the
    // previous one.
    void Open(int id)
    {
        frm = std::make_unique<TfrmConfigEnvioEditor>();
        frm->SetConfigEnvioId(id);
        frm->DoShow();
    }

    // Turns recorded message requests into "kind|text" strings, so a whole sequence of dialogs can
    // be compared as one list. Modal forms, file pickers and desktop opens are left out.
    QStringList Shown() const
    {
        // Indexed by the integer value of MessageKind, so this order must match that enum: info 0,
        // confirm 1, warning 2, error 3.
        static const char* kinds[] = {"info", "confirm", "warning", "error"};
        QStringList out;
        for (const TInteractionRequest& r : ui->Requests())
            if (r.Kind == TRequestKind::Message) out << QString::fromLatin1(kinds[static_cast<int>(r.MessageKind)]) + '|' + r.Text;
        return out;
    }

    // Reads one column of the row with the highest id, which is the row the last save inserted, or
    // the only row in update tests. The column name is spliced into the SQL text, so callers pass
    // only fixed literal names.
    QVariant Column(const QString& column)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM ge_config_envio ORDER BY id DESC LIMIT 1").arg(column));
    }

    QString SolId;
};

TEST_F(ConfigEnvioEditorTest, NewProfileStartsWithTheCompanysDefaults)
{
    Open(0);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Configuración de Cuenta de Correo y Perfil de Envío"));
    // Three companies were seeded, one of them inactive, and the combo holds two.
    EXPECT_EQ(frm->cbEmpresa->Count(), 2);
    EXPECT_EQ(frm->cbEmpresa->Text(), QStringLiteral("Panadería Sol"));
    // EmpresaIds runs parallel to the combo items: the selected index gives the company id that a
    // save will store.
    EXPECT_EQ(frm->EmpresaIds().value(frm->cbEmpresa->ItemIndex()), SolId);
    EXPECT_EQ(frm->edtNombrePerfil->text(), QStringLiteral("Perfil Panadería Sol"));
    EXPECT_EQ(frm->edtSmtpPuerto->text(), QStringLiteral("587"));
    EXPECT_TRUE(frm->chkSmtpSSL->isChecked());
    EXPECT_TRUE(frm->chkActivo->isChecked());
    EXPECT_EQ(frm->edtSmtpNombre->text(), QStringLiteral("Panadería Sol"));
    EXPECT_EQ(frm->lblProbadoInfo->text(), QStringLiteral("Estado: Sin verificar"));
    EXPECT_EQ(frm->edtTplAsunto->text(), QStringLiteral("Envío de documento de {empresa} - Ref: {documento}"));
    EXPECT_TRUE(frm->memTplCuerpo->toPlainText().startsWith(QStringLiteral("Estimado/a cliente,\n\nAdjuntamos")));
    // The memo holds LF line ends while FirmaPredeterminada returns CRLF, so the expected text is
    // normalised before comparing. The same conversion recurs wherever a memo is compared with
    // generated HTML.
    EXPECT_EQ(frm->memFirmaHtml->toPlainText(), FirmaPredeterminada(QStringLiteral("Panadería Sol")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(frm->memFirmaHtml->toPlainText().contains(
        QStringLiteral("<p style=\"margin: 0; font-weight: bold; color: #1e3a8a;\">Panadería Sol</p>")));
    EXPECT_EQ(frm->cbWaModo->ItemIndex(), 0);
    EXPECT_EQ(frm->cbProveedor->Text(), QStringLiteral("Personalizado / Servidor Propio (SMTP)"));

    // Only visible tabs are collected, and the four must appear in exactly this order.
    QStringList captions;
    for (int i = 0; i < frm->pgcDetails->count(); ++i)
        if (frm->pgcDetails->isTabVisible(i)) captions << frm->pgcDetails->tabText(i);
    EXPECT_EQ(captions, QStringList({"1. Servidor y Cuenta SMTP", "2. Plantillas de Mensaje", "3. Firma de Correo (HTML)",
                                     "4. WhatsApp y Telegram"}));
    // A new profile opens on the first tab.
    EXPECT_EQ(frm->pgcDetails->currentWidget(), frm->tsDatosEnvio.data());
    // Names, sender and subject go out in mail as typed: no edit of this screen turns text
    // into capitals (the upper-case rule leaves the sending editor out).
    for (QLineEdit* e : frm->findChildren<QLineEdit*>()) EXPECT_FALSE(TAppTheme::IsUpperCaseEdit(e)) << e->objectName().toStdString();
    frm->edtSmtpNombre->setFocus();
    frm->edtSmtpNombre->selectAll();
    QTest::keyClicks(frm->edtSmtpNombre, QStringLiteral("Planificacion La Espiga"));   // keyClicks types ASCII only
    EXPECT_EQ(frm->edtSmtpNombre->text(), QStringLiteral("Planificacion La Espiga"));
    // A new record: only save and cancel.
    EXPECT_TRUE(frm->btnGuardar->isEnabled());
    EXPECT_FALSE(frm->btnSalir->isEnabled());
    // Opening a new profile raises no dialog at all.
    EXPECT_TRUE(Shown().isEmpty());
}

// Item 0 (custom server) keeps host, port and SSL exactly as typed. Items 1 to 3 each write their
// own host, port 587 and SSL on.
TEST_F(ConfigEnvioEditorTest, ProviderPresets)
{
    Open(0);
    frm->edtSmtpHost->setText(QStringLiteral("mi.servidor.test"));
    frm->edtSmtpPuerto->setText(QStringLiteral("25"));
    frm->chkSmtpSSL->setChecked(false);
    frm->cbProveedor->UserSelect(0);
    EXPECT_EQ(frm->edtSmtpHost->text(), QStringLiteral("mi.servidor.test"));
    EXPECT_EQ(frm->edtSmtpPuerto->text(), QStringLiteral("25"));
    EXPECT_FALSE(frm->chkSmtpSSL->isChecked());
    struct Case {
        int Item;
        QString Host;
    } cases[] = {{1, "smtp.gmail.com"}, {2, "smtp.office365.com"}, {3, "smtp.mail.yahoo.com"}};
    for (const Case& c : cases) {
        // Port and SSL are reset before every pick, so each assertion proves the preset wrote the
        // value rather than inheriting it from the previous case.
        frm->edtSmtpPuerto->setText(QStringLiteral("25"));
        frm->chkSmtpSSL->setChecked(false);
        frm->cbProveedor->UserSelect(c.Item);
        EXPECT_EQ(frm->edtSmtpHost->text(), c.Host);
        EXPECT_EQ(frm->edtSmtpPuerto->text(), QStringLiteral("587"));
        EXPECT_TRUE(frm->chkSmtpSSL->isChecked());
    }
    // Of the four selections only item 1 raises a note, so exactly one message is expected.
    EXPECT_EQ(Shown(), QStringList({"info|Nota para Gmail: Si la cuenta tiene verificación en 2 pasos activada, debe generar y "
                                    "usar una \"Contraseña de Aplicación\" (App Password) de Google en lugar de la contraseña "
                                    "habitual (Puerto: 587 TLS)."}));
}

TEST_F(ConfigEnvioEditorTest, ConnectionTestAndSaveOfAGmailPasswordWithBlanks)
{
    Open(0);
    // With no host set, the click stops at the first info message and never connects. That is why
    // only two authentication attempts are recorded below.
    frm->btnProbarSmtpClick();   // no host yet
    frm->edtSmtpHost->setText(QStringLiteral("smtp.gmail.test"));
    // Uses the loopback server's STARTTLS port, so the connection reaches the fixture and not a
    // real host.
    frm->edtSmtpPuerto->setText(QString::number(smtp->Port(QStringLiteral("starttls"))));
    frm->edtSmtpUsuario->setText(User);
    // This password differs from the valid one, so the server rejects it: ProbadoState stays 0,
    // the label reads the error text in red, and an error message is shown.
    frm->edtSmtpPassword->setText(QStringLiteral("abcd efgh ijkl mnoX"));
    frm->btnProbarSmtpClick();
    EXPECT_EQ(frm->ProbadoState(), 0);
    EXPECT_EQ(frm->lblProbadoInfo->text(), QStringLiteral("❌ Error de conexión SMTP"));
    EXPECT_EQ(frm->lblProbadoInfo->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The same password with blanks before and after it authenticates. The saved smtp_password is
    // later compared with the fixture's Password, not with this text as typed.
    frm->edtSmtpPassword->setText(QStringLiteral(" abcd efgh ijkl mnop "));
    frm->btnProbarSmtpClick();
    EXPECT_EQ(frm->ProbadoState(), 1);
    EXPECT_TRUE(frm->lblProbadoInfo->text().startsWith(QStringLiteral("✔ Conexión SMTP verificada con éxito (")));
    EXPECT_EQ(frm->lblProbadoInfo->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // A busy depth of 0 shows that every busy indicator pushed during the two tests was popped
    // again, including on the failure path.
    EXPECT_EQ(ui->BusyDepth(), 0);
    EXPECT_EQ(Shown(), QStringList({"info|Por favor, introduzca el servidor SMTP.",
                                    "error|Error al probar la conexión SMTP:\r\n\r\nAutenticación SMTP rechazada por el servidor.",
                                    "info|¡Conexión y autenticación SMTP exitosa!\r\nEl servidor ha respondido y autenticado la "
                                    "cuenta correctamente."}));
    // Only the two calls that had a host reached the server; index 1 is the successful one.
    const QList<QJsonObject> auth = smtp->AuthAttempts();
    ASSERT_EQ(auth.size(), 2);
    EXPECT_TRUE(auth[1].value(QStringLiteral("ok")).toBool());

    // A plain-text signature is converted to HTML on save. The HTML is stored in CRLF form and
    // also written back into the memo with LF line ends.
    frm->memFirmaHtml->setPlainText(QStringLiteral("Ana Pérez\r\nwww.sol.es"));
    frm->btnSaveClick();
    // mrOk is the modal result of a successful save.
    EXPECT_EQ(frm->ModalResult(), mrOk);
    EXPECT_EQ(Column(QStringLiteral("smtp_password")).toString(), Password);
    EXPECT_EQ(Column(QStringLiteral("smtp_probado")).toInt(), 1);
    EXPECT_EQ(Column(QStringLiteral("smtp_host")).toString(), QStringLiteral("smtp.gmail.test"));
    EXPECT_EQ(Column(QStringLiteral("empresa_id")).toString(), SolId);
    EXPECT_EQ(Column(QStringLiteral("nombre_perfil")).toString(), QStringLiteral("Perfil Panadería Sol"));
    // Comes from CurrentUserId set in SetUp.
    EXPECT_EQ(Column(QStringLiteral("id_user_creator")).toInt(), 7);
    EXPECT_EQ(Column(QStringLiteral("activo")).toInt(), 1);
    const QString firma = FirmaTextoAHtml(QStringLiteral("Ana Pérez\r\nwww.sol.es"));
    EXPECT_EQ(Column(QStringLiteral("firma_html")).toString(), firma);
    EXPECT_EQ(frm->memFirmaHtml->toPlainText(), QString(firma).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(ConfigEnvioEditorTest, AnExistingProfileLoadsAndUpdates)
{
    Perfil p;
    p.NombrePerfil = QStringLiteral("Facturas");
    p.Puerto = 465;
    p.TplAsunto = QStringLiteral("Factura {documento}");
    p.Firma = QStringLiteral("<p>Firma</p>");
    const int id = InsertPerfil(p).toInt();
    // activo = 0 shows that the checkbox reflects the stored row and not the default for a new
    // profile. The stored wa_modo value 5 still loads with the combo at index 0.
    Exec(QStringLiteral("UPDATE ge_config_envio SET empresa_id = %1, smtp_probado = 1, wa_modo = 5, activo = 0 WHERE id = %2")
             .arg(SolId).arg(id));
    Open(id);
    EXPECT_EQ(frm->edtNombrePerfil->text(), QStringLiteral("Facturas"));
    EXPECT_EQ(frm->edtSmtpPuerto->text(), QStringLiteral("465"));
    EXPECT_EQ(frm->edtSmtpPassword->text(), Password);
    EXPECT_EQ(frm->lblProbadoInfo->text(), QStringLiteral("✔ Conexión SMTP verificada y probada"));
    EXPECT_EQ(frm->cbWaModo->ItemIndex(), 0);
    EXPECT_FALSE(frm->chkActivo->isChecked());
    EXPECT_EQ(frm->memFirmaHtml->toPlainText(), QStringLiteral("<p>Firma</p>"));
    // Save stays disabled until a field is edited.
    EXPECT_FALSE(frm->btnGuardar->isEnabled());   // nothing changed yet

    // The blanks around the subject are trimmed on save, and the body's LF line ends are stored as
    // CRLF.
    frm->edtTplAsunto->setText(QStringLiteral("  Factura {documento} de {empresa}  "));
    frm->memTplCuerpo->setPlainText(QStringLiteral("Línea 1\nLínea 2"));
    EXPECT_TRUE(frm->btnGuardar->isEnabled());
    frm->btnGuardar->Click();
    EXPECT_EQ(frm->ModalResult(), mrOk);
    // Still a single row, so saving an existing profile updates it instead of inserting a copy.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_config_envio")).toInt(), 1);
    EXPECT_EQ(Column(QStringLiteral("tpl_email_asunto")).toString(), QStringLiteral("Factura {documento} de {empresa}"));
    EXPECT_EQ(Column(QStringLiteral("tpl_email_cuerpo")).toString(), QStringLiteral("Línea 1\r\nLínea 2"));
    EXPECT_EQ(Column(QStringLiteral("id_user_update")).toInt(), 7);
    EXPECT_EQ(Column(QStringLiteral("smtp_puerto")).toInt(), 465);
    EXPECT_EQ(Column(QStringLiteral("activo")).toInt(), 0);
}

TEST_F(ConfigEnvioEditorTest, SaveRefusalsAndDatabaseErrorsKeepTheWindowOpen)
{
    Open(0);
    // A name made only of blanks counts as empty and is refused with the first message.
    frm->edtNombrePerfil->setText(QStringLiteral("   "));
    frm->btnSaveClick();
    frm->edtNombrePerfil->setText(QStringLiteral("Perfil"));
    // EmpresaIds is reached by reference, so overwriting the selected entry with a non-numeric id
    // reaches the invalid-id check.
    frm->EmpresaIds()[frm->cbEmpresa->ItemIndex()] = QStringLiteral("abc");
    frm->btnSaveClick();
    EXPECT_EQ(Shown(), QStringList({"info|El nombre del perfil es obligatorio.", "info|Identificador de empresa inválido."}));
    // With the list empty, the selected index maps to no id and the "select a company" refusal
    // follows as the third message.
    frm->EmpresaIds().clear();
    frm->btnSaveClick();
    EXPECT_EQ(Shown().value(2), QStringLiteral("info|Debe seleccionar una empresa."));
    // None of the three refusals wrote a row.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_config_envio")).toInt(), 0);

    // A duplicate name where the table forbids one: the error dialog, the window stays.
    Exec(QStringLiteral("ALTER TABLE ge_config_envio ADD UNIQUE KEY uk_config_envio_nombre (nombre_perfil)"));
    InsertPerfil(Perfil());
    Open(0);
    // Clearing the log drops the first form's requests so the count below sees only this save. The
    // acknowledge flag is then set again.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    // The database error dialog opens modally, and mrOk is queued as its answer.
    ui->Expect(mrOk);
    frm->edtNombrePerfil->setText(QStringLiteral("Cuenta"));
    frm->btnSaveClick();
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("frmDbErrorDialog"));
    // The window stays open with the typed name kept, so the user can correct it.
    EXPECT_NE(frm->ModalResult(), mrOk);
    EXPECT_EQ(frm->edtNombrePerfil->text(), QStringLiteral("Cuenta"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_config_envio")).toInt(), 1);

    // A host that names no user: the row records none instead of failing on an empty id.
    dm->CurrentUserId.clear();
    // A name with no clash, so this save succeeds with an empty user id.
    frm->edtNombrePerfil->setText(QStringLiteral("Cuenta 2"));
    frm->btnSaveClick();
    EXPECT_EQ(frm->ModalResult(), mrOk);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_config_envio WHERE id_user_creator IS NULL AND nombre_perfil = "
                                    "'Cuenta 2'")).toInt(), 1);
}

TEST_F(ConfigEnvioEditorTest, ConvertButtonsPreviewAndImages)
{
    Open(0);
    // Blank memos, already-HTML texts (asked, No then Yes), plain text (converted at once).
    frm->memFirmaHtml->clear();
    frm->btnConvertirFirmaHtmlClick();
    frm->memTplCuerpo->setPlainText(QStringLiteral("  "));
    frm->btnConvertirTplHtmlClick();
    frm->memFirmaHtml->setPlainText(QStringLiteral("<p>Ana</p>"));
    // Answering No leaves the memo untouched, and Yes reformats it. Both clicks ask the same
    // question, which is why it appears twice in the list.
    ui->Expect(mrNo);
    frm->btnConvertirFirmaHtmlClick();
    EXPECT_EQ(frm->memFirmaHtml->toPlainText(), QStringLiteral("<p>Ana</p>"));
    ui->Expect(mrYes);
    frm->btnConvertirFirmaHtmlClick();
    EXPECT_EQ(frm->memFirmaHtml->toPlainText(),
              FirmaTextoAHtml(QStringLiteral("<p>Ana</p>")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Plain text is converted at once, with no question.
    frm->memTplCuerpo->setPlainText(QStringLiteral("Hola\n\nVea www.sol.es"));
    frm->btnConvertirTplHtmlClick();
    EXPECT_EQ(frm->memTplCuerpo->toPlainText(),
              CuerpoTextoAHtml(QStringLiteral("Hola\n\nVea www.sol.es")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QStringList shown = Shown();
    EXPECT_EQ(shown, QStringList({"info|No hay texto en la firma para convertir.", "info|El cuerpo de la plantilla está vacío.",
                                  "confirm|La firma ya contiene estructura HTML.\r\n¿Desea reestructurar y formatear el contenido "
                                  "a la plantilla estándar HTML?",
                                  "confirm|La firma ya contiene estructura HTML.\r\n¿Desea reestructurar y formatear el contenido "
                                  "a la plantilla estándar HTML?",
                                  "info|Firma convertida a formato HTML correctamente.",
                                  "info|Cuerpo de plantilla convertido a formato HTML correctamente."}));

    // Preview of a plain signature: the page holds its HTML; the memo stays as typed.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    // An empty memo makes the preview show a message and open nothing.
    frm->memFirmaHtml->clear();
    frm->btnVistaPreviaFirmaClick();
    frm->memFirmaHtml->setPlainText(QStringLiteral("Ana\nwww.sol.es"));
    ui->Expect(mrOk);
    frm->btnVistaPreviaFirmaClick();
    // The preview page is written under exeDir's tmp folder and its path is handed to the desktop
    // opener. It holds the converted signature while the memo keeps the text as typed.
    const QString page = exeDir.Path(QStringLiteral("tmp/firma_preview_gestion.html"));
    EXPECT_EQ(QString::fromUtf8(exeDir.Read(QStringLiteral("tmp/firma_preview_gestion.html"))),
              DocumentoVistaPreviaFirma(FirmaTextoAHtml(QStringLiteral("Ana\nwww.sol.es"))));
    EXPECT_EQ(frm->memFirmaHtml->toPlainText(), QStringLiteral("Ana\nwww.sol.es"));
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("La firma HTML está vacía."));
    EXPECT_EQ(ui->Requests()[1].Kind, TRequestKind::OpenWithDesktop);
    EXPECT_EQ(ui->Requests()[1].Text, page);

    // An image goes in at the caret.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    // A few bytes under a .png name are enough, since ImagenABase64Html only encodes the file's
    // bytes.
    const QString logo = exeDir.Write(QStringLiteral("logo.png"), QByteArray("\x89PNG\r\n", 6));
    frm->memFirmaHtml->setPlainText(QStringLiteral("<div>AB</div>"));
    QTextCursor caret = frm->memFirmaHtml->textCursor();
    // Offset 6 falls after the five characters of "<div>" and the "A", so the image tag lands
    // between A and B.
    caret.setPosition(6);
    frm->memFirmaHtml->setTextCursor(caret);
    // The file picker is answered with mrOk and the logo's path.
    ui->Expect(mrOk, logo);
    frm->btnInsertarImagenClick();
    EXPECT_EQ(frm->memFirmaHtml->toPlainText(), QStringLiteral("<div>A") + ImagenABase64Html(logo) + QStringLiteral("B</div>"));
    ASSERT_EQ(ui->Requests().size(), 2);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::OpenFile);
    EXPECT_EQ(ui->Requests()[0].Caption, QStringLiteral("Seleccionar imagen para la firma de correo"));
    EXPECT_EQ(ui->Requests()[1].Text, QStringLiteral("Imagen incrustada en formato Base64 correctamente en la firma HTML."));
    // A cancelled picker adds only its own OpenFile request, so the count goes from 2 to 3 with no
    // message and no change to the memo.
    ui->Expect(mrCancel);
    frm->btnInsertarImagenClick();
    EXPECT_EQ(ui->Requests().size(), 3);
}

TEST_F(ConfigEnvioEditorTest, LeavingAsksAboutChangesAndTheWindowSurvives)
{
    const int id = InsertPerfil(Perfil()).toInt();
    Open(id);
    frm->edtSmtpNombre->setText(QStringLiteral("Otro nombre"));
    // QLineEdit::setText clears the modified flag, so the flag is set by hand here to mimic
    // typing.
    frm->edtSmtpNombre->setModified(true);   // as typed
    // Cancel at the unsaved-changes question keeps the editor open. No then leaves without saving,
    // so the stored smtp_nombre keeps its old value.
    ui->Expect(mrCancel);
    frm->btnSalirClick();
    EXPECT_EQ(Shown(), QStringList({"confirm|Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"}));
    ui->Expect(mrNo);
    frm->btnSalirClick();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT smtp_nombre FROM ge_config_envio")).toString(), QStringLiteral("Panadería Sol"));

    // A second editor for the same row, opened with plain show, loads the row too. Minimising,
    // restoring and resizing exercise the layout, and the grabs save images of two tabs.
    frm = std::make_unique<TfrmConfigEnvioEditor>();
    frm->SetConfigEnvioId(id);
    frm->show();
    EXPECT_EQ(frm->edtNombrePerfil->text(), QStringLiteral("Cuenta"));
    frm->showMinimized();
    frm->showNormal();
    frm->resize(1000, 700);
    frm->resize(840, 640);
    frm->grab().save(QStringLiteral("/tmp/config_envio_editor.png"));
    frm->pgcDetails->setCurrentWidget(frm->tsFirma);
    frm->grab().save(QStringLiteral("/tmp/config_envio_editor_firma.png"));
    frm->btnSalirClick();
    // Nothing was modified, so leaving asks no question and hides the window.
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(ConfigEnvioEditorTest, TheSendDialogOpensItForTheSelectedAccount)
{
    // The only profile; the dialog is expected to open the editor for this id.
    const QString id = InsertPerfil(Perfil());
    TfEnviarDocumento dialog;
    ui->Expect(mrCancel);
    dialog.btnConfigurarClick();
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("frmConfigEnvioEditor"));
    // The configure button creates the global editor with the selected account's id and the send
    // dialog as its parent, then shows it modally, where the queued Cancel answers it.
    ASSERT_NE(frmConfigEnvioEditor, nullptr);
    EXPECT_EQ(frmConfigEnvioEditor, ConfigEnvioEditor());
    EXPECT_EQ(frmConfigEnvioEditor->ConfigEnvioId(), id.toInt());
    EXPECT_EQ(frmConfigEnvioEditor->ParentForm(), &dialog);
    // Frees the global editor so later tests do not find one left over.
    LiberarConfigEnvioEditor();
}

TEST_F(ConfigEnvioEditorTest, ASignatureWithALogoIsStoredWholeAndAnOversizedOneRefused)
{
    const int id = InsertPerfil(Perfil()).toInt();
    Exec(QStringLiteral("UPDATE ge_config_envio SET empresa_id = %1 WHERE id = %2").arg(SolId).arg(id));
    Open(id);
    // A logo of some hundreds of kilobytes, as "Insertar Imagen" embeds it.
    const QString logo = QStringLiteral("<p>Panadería Sol</p>\n<img src=\"data:image/png;base64,%1\">")
                             .arg(QString(QByteArray(600000, 'A')));
    frm->memFirmaHtml->setPlainText(logo);
    frm->btnSaveClick();
    EXPECT_EQ(frm->ModalResult(), mrOk);
    // Stored with its single LF turned into CRLF.
    EXPECT_EQ(Column(QStringLiteral("firma_html")).toString(), QString(logo).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));

    // Beyond 5,000,000 characters: said before anything is written.
    Open(id);
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    // The 8 characters of "<p>x</p>" plus 5,000,000 give 5,000,008, which is over the 5,000,000
    // maximum, so the save is refused before any write.
    frm->memFirmaHtml->setPlainText(QStringLiteral("<p>x</p>") + QString(5000000, QLatin1Char('A')));
    frm->btnSaveClick();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0], QStringLiteral("error|La firma HTML tiene 5000008 caracteres y el máximo es 5000000. Reduzca o quite "
                                         "alguna imagen incrustada antes de guardar."));
    EXPECT_NE(frm->ModalResult(), mrOk);
    // After the refusal the editor switches to the signature tab.
    EXPECT_EQ(frm->pgcDetails->currentWidget(), frm->tsFirma);
    // LENGTH counts bytes: the first logo's UTF-8 size plus one for the LF that became CRLF. This
    // shows the refused save left the stored row unchanged.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LENGTH(firma_html) FROM ge_config_envio")).toInt(), logo.toUtf8().size() + 1);
}
