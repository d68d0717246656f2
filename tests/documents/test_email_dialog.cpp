// The send-document dialog, headless: accounts, templates, the copy-field rule, attachment
// captions, viewing, sending through the real SMTP server, and the window itself.

#include "EmailFixture.h"
#include "ScreenFixture.h"
#include "QtPrinters.h"
#include "frm_PrintOptions.h"
#include "uEnviarDocumento.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

// EmailTest supplies the database, the SMTP server, exeDir and InsertPerfil used by these tests.
class EnviarDocumentoTest : public ScreenTest<TfEnviarDocumento, EmailTest> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Message boxes are answered automatically, so the tests never wait on them. This is done
        // only when the harness has a ui.
        if (ui) ui->AutoAcknowledgeMessages = true;
    }

    // Tests insert their profiles before calling this, because the account list is already filled
    // right after creation (see the count of 2 in the second test).
    void Create() { frm = std::make_unique<TfEnviarDocumento>(); }

    // The messages shown, "kind|text".
    QStringList Shown() const
    {
        // The kind is named by the enum's numeric value, so this table must keep that enum's
        // order.
        static const char* kinds[] = {"info", "confirm", "warning", "error"};
        QStringList out;
        for (const TInteractionRequest& r : ui->Requests())
            if (r.Kind == TRequestKind::Message) out << QString::fromLatin1(kinds[static_cast<int>(r.MessageKind)]) + '|' + r.Text;
        return out;
    }
    QStringList Opened() const
    {
        QStringList out;
        // For a desktop-open request, Text holds the path that was opened.
        for (const TInteractionRequest& r : ui->Requests())
            if (r.Kind == TRequestKind::OpenWithDesktop) out << r.Text;
        return out;
    }

    QStringList Pdfs(int n)
    {
        QStringList out;
        // Writes n small files, pdf/Documento_1.pdf up to pdf/Documento_n.pdf, each starting with
        // a PDF header, and returns the paths that Write reports.
        for (int i = 1; i <= n; ++i)
            out << exeDir.Write(QStringLiteral("pdf/Documento_%1.pdf").arg(i), "%PDF-1.4 documento " + QByteArray::number(i));
        return out;
    }

    Perfil Cuenta(const QString& nombre, const QString& usuario)
    {
        Perfil p;
        p.NombrePerfil = nombre;
        p.Usuario = usuario;
        // Points the profile at the loopback STARTTLS server. The host comes from Perfil's
        // default.
        p.Puerto = smtp->Port(QStringLiteral("starttls"));
        p.TplAsunto = QStringLiteral("Envío de documento de {empresa} - Ref: {documento}");
        p.TplCuerpo = QStringLiteral("Estimado cliente:\r\nAdjuntamos {documento}.");
        return p;
    }

};

TEST_F(EnviarDocumentoTest, WithoutProfilesTheSendAsksForAnAccount)
{
    Create();
    EXPECT_EQ(frm->cboCuentasEnvio->Count(), 0);
    EXPECT_EQ(frm->cboCuentasEnvio->ItemIndex(), -1);
    frm->edtEmailAsunto->setText(QStringLiteral("Asunto previo"));
    frm->SetRutasPDF(Pdfs(1));
    frm->InitData(QString(), QStringLiteral("ana@cliente.test"), QString(), QStringLiteral("Pedido_123"), QString());
    frm->FormShow();
    // With no account selected, InitData leaves the subject the user typed.
    EXPECT_EQ(frm->edtEmailAsunto->text(), QStringLiteral("Asunto previo"));
    frm->btnEnviarClick();
    // The send stops at the missing account with one error. The dialog stays open and no mail is
    // sent.
    EXPECT_EQ(Shown(), QStringList({"error|Debe seleccionar una cuenta de envío."}));
    EXPECT_EQ(frm->ModalResult(), mrNone);
    EXPECT_TRUE(smtp->Messages().isEmpty());
}

TEST_F(EnviarDocumentoTest, AccountTemplatesTheDocumentNameAndTheCopyField)
{
    // B is inserted before A, yet A is shown and B sits at index 1, so accounts are listed by name
    // and the first one is selected.
    InsertPerfil(Cuenta(QStringLiteral("B cuenta"), QStringLiteral("b@sol.test")));
    InsertPerfil(Cuenta(QStringLiteral("A cuenta"), QStringLiteral("a@sol.test")));
    Create();
    ASSERT_EQ(frm->cboCuentasEnvio->Count(), 2);
    EXPECT_EQ(frm->cboCuentasEnvio->Text(), QStringLiteral("A cuenta"));
    // The template's CRLF shows as a single newline in the editor, and the {documento} tag stays
    // in the body.
    EXPECT_EQ(frm->mmoEmailMensaje->toPlainText(), QStringLiteral("Estimado cliente:\nAdjuntamos {documento}."));
    EXPECT_EQ(frm->edtEmailCopia->text(), QStringLiteral("a@sol.test"));

    frm->SetRutasPDF(Pdfs(1));
    frm->InitData(QStringLiteral("600"), QStringLiteral("ana@cliente.test"), QStringLiteral("x@y.test"),
                  QStringLiteral("Pedido_123"), QStringLiteral("Pedido"));
    EXPECT_EQ(frm->edtEmailAsunto->text(), QStringLiteral("Envío de documento de {empresa} - Ref: Pedido_123"));
    EXPECT_EQ(frm->edtEmailDestino->text(), QStringLiteral("ana@cliente.test"));
    // InitData sets the copy field from its third argument. FormShow replaces it afterwards.
    EXPECT_EQ(frm->edtEmailCopia->text(), QStringLiteral("x@y.test"));
    frm->FormShow();   // the copy field becomes the account's address
    EXPECT_EQ(frm->edtEmailCopia->text(), QStringLiteral("a@sol.test"));

    // Reused: the subject no longer holds the tag, a new document name changes nothing.
    frm->InitData(QString(), QStringLiteral("luis@cliente.test"), QString(), QStringLiteral("Pedido_456"), QString());
    // The subject no longer holds the tag, so the new document name is not applied.
    EXPECT_EQ(frm->edtEmailAsunto->text(), QStringLiteral("Envío de documento de {empresa} - Ref: Pedido_123"));
    frm->edtEmailAsunto->setText(QStringLiteral("Ref: {DOCUMENTO} y {Documento}"));
    frm->InitData(QString(), QString(), QString(), QStringLiteral("Pedido_789"), QString());
    // The tag matches without regard to case, and every occurrence is replaced.
    EXPECT_EQ(frm->edtEmailAsunto->text(), QStringLiteral("Ref: Pedido_789 y Pedido_789"));

    // Choosing an account replaces only the first ;-separated entry of the copy field with the
    // account's address and keeps the rest, spacing included. An empty field, or an empty first
    // entry, just gets the address.
    struct Case {
        QString Before, After;
    } cases[] = {
        {"", "b@sol.test"},
        {"x@y.test", "b@sol.test"},
        {"x@y.test;z@w.test; v@w.test", "b@sol.test;z@w.test; v@w.test"},
        {";z@w.test", "b@sol.test;z@w.test"},
    };
    for (const Case& c : cases) {
        frm->edtEmailCopia->setText(c.Before);
        frm->cboCuentasEnvio->UserSelect(1);
        EXPECT_EQ(frm->edtEmailCopia->text(), c.After) << c.Before.toStdString();
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(EnviarDocumentoTest, AttachmentCaptionHintAndViewing)
{
    Create();
    const QStringList files = Pdfs(4);
    struct Case {
        int Files;
        QString Caption, Hint;
        bool View;
    } cases[] = {
        {0, "Sin archivos adjuntos", "", false},
        {1, "Adjunto: Documento_1.pdf", files[0], true},
        {2, "Adjuntos (2): Documento_1.pdf, Documento_2.pdf",
         "Documento_1.pdf (" + files[0] + ")\r\nDocumento_2.pdf (" + files[1] + ")", true},
        {3, "Adjuntos (3): Documento_1.pdf, Documento_2.pdf y 1 más...", "", true},
        {4, "Adjuntos (4): Documento_1.pdf, Documento_2.pdf y 2 más...", "", true},
    };
    for (const Case& c : cases) {
        frm->SetRutasPDF(files.mid(0, c.Files));
        EXPECT_EQ(frm->lblAdjunto->text(), c.Caption);
        // For 3 and 4 files the hint is not compared in full. The next check still counts its
        // lines.
        if (!c.Hint.isEmpty() || c.Files < 2) {
            EXPECT_EQ(frm->lblAdjunto->toolTip(), c.Hint);
        }
        // Lines in the hint are separated by CRLF, one fewer than the files. For example, 4 files
        // give 3 separators and 0 files give none.
        EXPECT_EQ(frm->lblAdjunto->toolTip().count(QStringLiteral("\r\n")), std::max(0, c.Files - 1));
        EXPECT_EQ(frm->btnVerPDF->isEnabled(), c.View);
    }
    // A path made only of blanks counts as no file at all.
    frm->SetRutaPDF(QStringLiteral("  "));
    EXPECT_EQ(frm->RutaPDF(), QString());
    frm->SetRutaPDF(files[2]);
    EXPECT_EQ(frm->RutasPDF(), QStringList({files[2]}));

    // View: nothing, one file, a missing one, several (folder), several with the first gone.
    for (int i = 0; i < 4; ++i) ui->Expect(mrOk);
    frm->SetRutasPDF({});
    frm->btnVerPDFClick();
    frm->SetRutasPDF({files[1]});
    frm->btnVerPDFClick();
    const QString gone = exeDir.Path(QStringLiteral("pdf/no_existe.pdf"));
    frm->SetRutasPDF({gone});
    frm->btnVerPDFClick();
    frm->SetRutasPDF(files.mid(0, 2));
    frm->btnVerPDFClick();
    frm->SetRutasPDF({gone, files[2], files[3]});
    frm->btnVerPDFClick();
    EXPECT_EQ(Shown(), QStringList({"warning|No hay archivos PDF adjuntos para visualizar.",
                                    "error|El archivo PDF no se ha encontrado:\r\n" + gone}));
    // Two files open their common folder. A missing first file among several is skipped without a
    // message, and each remaining file is opened on its own. A single missing file gives an error
    // instead.
    EXPECT_EQ(Opened(), QStringList({files[1], QFileInfo(files[0]).absolutePath(), files[2], files[3]}));
}

TEST_F(EnviarDocumentoTest, SendChecksThenSendsAndCloses)
{
    const QString id = InsertPerfil(Cuenta(QStringLiteral("Cuenta"), User));
    Create();
    const QStringList files = Pdfs(3);

    // A deleted attachment, or a folder in its place, stops everything and keeps the dialog open.
    const QString borrado = exeDir.Path(QStringLiteral("pdf/borrado.pdf"));
    const QString carpeta = QFileInfo(files[0]).absolutePath();
    // A missing file in the middle of the list stops the whole send.
    frm->SetRutasPDF({files[0], borrado, files[1]});
    frm->InitData(QString(), QStringLiteral("ana@cliente.test"), QString(), QStringLiteral("Pedido_123"), QString());
    frm->btnEnviarClick();
    // A folder in place of a file is reported the same way as a missing file.
    frm->SetRutasPDF({files[0], carpeta});
    frm->btnEnviarClick();
    frm->SetRutasPDF({});
    frm->btnEnviarClick();
    EXPECT_EQ(Shown(), QStringList({"error|El archivo adjunto no existe:\r\n" + borrado,
                                    "error|El archivo adjunto no existe:\r\n" + carpeta,
                                    "error|No hay ningún archivo PDF adjunto para enviar."}));
    // After all three errors the dialog is still open.
    EXPECT_EQ(frm->ModalResult(), mrNone);

    // Both address fields empty, or e-mail unticked: nothing is attempted.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    frm->SetRutasPDF(files);
    // With a destination of blanks and an empty copy field, the send only reports that it has
    // finished and then closes with mrOk.
    frm->edtEmailDestino->setText(QStringLiteral("  "));
    frm->edtEmailCopia->clear();
    frm->btnEnviarClick();
    EXPECT_EQ(frm->ModalResult(), mrOk);
    // The result is reset so the next block can see whether the dialog closes again.
    frm->SetModalResult(mrNone);
    frm->edtEmailDestino->setText(QStringLiteral("ana@cliente.test"));
    // Unticking e-mail disables the address, subject and message fields and the send button.
    // Calling the click handler directly still ends with the finished message.
    frm->chkEmail->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{frm->edtEmailDestino, frm->edtEmailCopia, frm->edtEmailAsunto,
                                                      frm->mmoEmailMensaje, frm->btnEnviar})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    frm->btnEnviarClick();
    EXPECT_EQ(Shown(), QStringList({"info|Operación finalizada.", "info|Operación finalizada."}));
    EXPECT_TRUE(smtp->Messages().isEmpty());

    // Three files, then one, then a server that is not there.
    ui->Clear();
    ui->AutoAcknowledgeMessages = true;
    // The document name is empty, so the subject keeps Pedido_123 from the first InitData, and "
    // ({fecha})" is then added.
    frm->InitData(QString(), QStringLiteral("ana@cliente.test"), QStringLiteral("luis@cliente.test"), QString(), QString());
    frm->edtEmailAsunto->setText(frm->edtEmailAsunto->text() + QStringLiteral(" ({fecha})"));
    // The company name is read at send time to fill {empresa}.
    dm->CurrentCompanyName = QStringLiteral("Panadería Sol");
    EXPECT_TRUE(frm->btnEnviar->isEnabled());
    frm->btnEnviarClick();
    EXPECT_EQ(frm->ModalResult(), mrOk);
    frm->SetRutasPDF({files[2]});
    frm->btnEnviarClick();
    // The profile is moved to a loopback port with nothing listening, so the third send fails.
    Exec(QStringLiteral("UPDATE ge_config_envio SET smtp_puerto = %1 WHERE id = %2").arg(ClosedLoopbackPort()).arg(id));
    frm->SetModalResult(mrNone);
    frm->edtEmailAsunto->setText(QStringLiteral("Asunto escrito a mano"));
    frm->btnEnviarClick();
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 3);
    // The success text counts the attachments when there are several. A single file gets the plain
    // text.
    EXPECT_EQ(shown[0], QStringLiteral("info|Email enviado correctamente con 3 archivos adjuntos.\r\n"));
    EXPECT_EQ(shown[1], QStringLiteral("info|Email enviado correctamente.\r\n"));
    // A failure: one error, its reason said once, and the dialog stays with what was typed.
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("error|Fallo al enviar email: "))) << shown[2].toStdString();
    // "enviar email" appears only once, so the reason is not wrapped in a second failure prefix.
    EXPECT_EQ(shown[2].count(QStringLiteral("enviar email")), 1) << shown[2].toStdString();
    EXPECT_EQ(frm->ModalResult(), mrNone);
    EXPECT_EQ(frm->edtEmailAsunto->text(), QStringLiteral("Asunto escrito a mano"));
    EXPECT_EQ(frm->RutasPDF(), QStringList{files[2]});
    EXPECT_TRUE(QFileInfo::exists(files[2]));
    // The busy state is fully released even after the failure.
    EXPECT_EQ(ui->BusyDepth(), 0);
    EXPECT_EQ(TextoFalloEnvio(QStringLiteral("El servidor SMTP no está configurado.")),
              QStringLiteral("Fallo al enviar email: El servidor SMTP no está configurado."));

    const QList<QJsonObject> messages = smtp->Messages();
    // Only the two successful sends reach the server.
    ASSERT_EQ(messages.size(), 2);
    const QJsonObject first = messages[0];
    // The tags arrive filled in: the company, the date of the send.
    EXPECT_EQ(first.value(QStringLiteral("headers")).toObject().value(QStringLiteral("subject")).toString(),
              QStringLiteral("Envío de documento de Panadería Sol - Ref: Pedido_123 (%1)")
                  .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    // The copy address is missing from the headers but present among the envelope recipients.
    EXPECT_EQ(first.value(QStringLiteral("headers")).toObject().value(QStringLiteral("cc")).toString(), QString())
        << "the CCO field is a blind copy";
    EXPECT_TRUE(first.value(QStringLiteral("rcpt_tos")).toArray().contains(QStringLiteral("luis@cliente.test")));
    const QJsonArray parts = first.value(QStringLiteral("parts")).toArray();
    // There are four parts: one comes first, then the three attachments in file order, each
    // byte-equal to its file on disk.
    ASSERT_EQ(parts.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TSmtpTestServer::PartData(parts[i + 1].toObject()), exeDir.Read(QStringLiteral("pdf/Documento_%1.pdf").arg(i + 1)));
}

TEST_F(EnviarDocumentoTest, ApplicationWideInstanceAndTheWindow)
{
    InsertPerfil(Cuenta(QStringLiteral("Cuenta"), User));
    // EnviarDocumento keeps one instance in fEnviarDocumento, and later calls return that same
    // instance.
    TfEnviarDocumento* dlg = EnviarDocumento();
    EXPECT_EQ(dlg, fEnviarDocumento);
    EXPECT_EQ(EnviarDocumento(), dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Enviar Documento"));
    for (const char* name : {"pnlTop", "cboCuentasEnvio", "chkEmail", "edtEmailDestino", "edtEmailCopia", "edtEmailAsunto",
                             "mmoEmailMensaje", "btnConfigurar", "btnVerPDF", "btnEnviar", "btnCancelar", "lblAdjunto"})
        EXPECT_NE(dlg->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    dlg->SetRutasPDF(Pdfs(3));
    dlg->InitData(QString(), QStringLiteral("ana@cliente.test"), QString(), QStringLiteral("Pedido_123"), QString());
    dlg->edtEmailCopia->setText(QStringLiteral("otro@x.test"));
    dlg->show();
    EXPECT_EQ(dlg->edtEmailCopia->text(), User);   // the show puts the account's address back
    dlg->showMinimized();
    dlg->showNormal();
    dlg->resize(700, 500);
    // The resize is ignored and the window keeps 520 by 305.
    EXPECT_EQ(dlg->size(), QSize(520, 305));
    // A picture of the window is saved to /tmp so its layout can be looked at.
    dlg->grab().save(QStringLiteral("/tmp/enviar_documento.png"));
    dlg->btnCancelarClick();
    EXPECT_EQ(dlg->ModalResult(), mrCancel);
    EXPECT_FALSE(dlg->isVisible());
    // Releasing the dialog clears the shared pointer.
    LiberarEnviarDocumento();
    EXPECT_EQ(fEnviarDocumento, nullptr);
}

TEST_F(EnviarDocumentoTest, ThePrintOptionsHandTheirFilesOver)
{
    InsertPerfil(Cuenta(QStringLiteral("Cuenta"), User));
    // Registering makes EnviarDocumentosPorCorreo open this dialog modally with the given files
    // and data, and return its result. Here that result is the queued mrOk.
    RegistrarEnvioDeDocumentos();
    const QStringList files = Pdfs(2);
    ui->Expect(mrOk);
    EXPECT_EQ(EnviarDocumentosPorCorreo({files, QStringLiteral("600"), QStringLiteral("ana@cliente.test"), QString(),
                                         QStringLiteral("Informe_Produccion"), QStringLiteral("Informe_Produccion")}),
              mrOk);
    // The handler is cleared before the checks, so a failed assertion cannot leave it set for
    // later tests.
    SetEnvioDocumentosHandler({});
    ASSERT_NE(fEnviarDocumento, nullptr);
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("fEnviarDocumento"));
    EXPECT_EQ(fEnviarDocumento->RutasPDF(), files);
    EXPECT_EQ(fEnviarDocumento->edtEmailDestino->text(), QStringLiteral("ana@cliente.test"));
    // The fifth field, the document name, fills the subject's tag. {empresa} waits until the mail
    // is sent.
    EXPECT_EQ(fEnviarDocumento->edtEmailAsunto->text(), QStringLiteral("Envío de documento de {empresa} - Ref: Informe_Produccion"));
    EXPECT_EQ(fEnviarDocumento->lblAdjunto->text(), QStringLiteral("Adjuntos (2): Documento_1.pdf, Documento_2.pdf"));
    LiberarEnviarDocumento();
}
