// The sending screens as planners use them: real windows on the private X server, the
// application's reused instances, a real SMTP server on loopback; and Qt's own dialogs in
// Spanish.

#include "EmailFixture.h"
#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "frm_ConfigEnvioEditor.h"
#include "frm_PrintOptions.h"
#include "uEnviarDocumento.h"
#include "uEscritorio.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Pumps the event loop five times, up to 20 ms each, and then runs any pending deleteLater calls.
// A click's queued slots, the events they post in turn and any deferred deletions have all run
// before the test reads the result.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Waits until the window system reports the window exposed. A failed wait is recorded, but the
// test goes on and settles afterwards.
void ShowAndWait(QWidget* w)
{
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    Settle();
}

// Types into an edit as a person would: focus, select all, keys.
void TypeInto(QWidget* window, QLineEdit* edit, const QString& text)
{
    // The window is activated first because keyboard focus only reaches the edit while its window
    // is active. selectAll makes the typed keys replace the current text instead of adding to it.
    window->activateWindow();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    Settle();
}

// The PNG goes to the folder fixed at build time, which is created if it is missing. A failed save
// fails the test and reports the path.
void Screenshot(QWidget* window, const QString& name)
{
    const QString folder = QStringLiteral(PASTELERIAS_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

}  // namespace

// Each test starts with a single company and makes it the data module's current company, so the
// profiles made by NewProfile belong to it.
class SendingWindowsTest : public ScreenTest<QWidget, EmailTest> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Stops when the base setup failed fatally, so the inserts never run without a database.
        if (HasFatalFailure()) return;
        Exec(QStringLiteral("INSERT INTO ge_empresas (nombre, activo) VALUES ('Panadería Sol', 1)"));
        // A bare SELECT id is enough because the table holds only the row just inserted.
        dm->CurrentCompanyId = Scalar(QStringLiteral("SELECT id FROM ge_empresas")).toString();
        dm->CurrentCompanyName = QStringLiteral("Panadería Sol");
    }

    void TearDown() override
    {
        // Releases the application's reused window instances, so the next test gets new ones
        // instead of the state left behind by this one.
        LiberarVentanasDeAplicacion();
        ScreenTest::TearDown();
    }

    // Creates a sending profile that points at the given SMTP port and returns its id. The subject
    // template carries the {documento} placeholder.
    int NewProfile(const QString& nombre, int puerto)
    {
        Perfil p;
        p.NombrePerfil = nombre;
        p.Puerto = puerto;
        p.TplAsunto = QStringLiteral("Documento {documento}");
        const int id = InsertPerfil(p).toInt();
        // Ties the profile to the current company set in SetUp.
        Exec(QStringLiteral("UPDATE ge_config_envio SET empresa_id = %1 WHERE id = %2").arg(dm->CurrentCompanyId).arg(id));
        return id;
    }

    QString StoredName(int id)
    {
        return Scalar(QStringLiteral("SELECT nombre_perfil FROM ge_config_envio WHERE id = %1").arg(id)).toString();
    }

    // Counts the confirmation questions the scripted interaction has recorded so far. Each match
    // adds the bool as 1. The count runs over the whole test, so the expected totals grow: 1 after
    // Esc, 2 after close.
    int Questions() const
    {
        int n = 0;
        for (const TInteractionRequest& r : ui->Requests())
            n += r.Kind == TRequestKind::Message && r.MessageKind == TMessageKind::Confirmation;
        return n;
    }
};

TEST_F(SendingWindowsTest, TheReusedEditorAsksAboutUnsavedWorkAtEveryOpening)
{
    const int id = NewProfile(QStringLiteral("Pedidos"), smtp->Port(QStringLiteral("starttls")));
    // ConfigEnvioEditor hands out the application's shared editor instance, not a new window.
    TfrmConfigEnvioEditor* editor = ConfigEnvioEditor();

    // First opening: a change saved; the window closes with OK.
    editor->SetConfigEnvioId(id);
    ShowAndWait(editor);
    TypeInto(editor, editor->edtNombrePerfil, QStringLiteral("Pedidos Sol"));
    editor->btnGuardar->click();
    Settle();
    EXPECT_FALSE(editor->isVisible());
    // Saving closes the window and sets the result to mrOk.
    EXPECT_EQ(editor->ModalResult(), mrOk);
    EXPECT_EQ(StoredName(id), QStringLiteral("Pedidos Sol"));

    // The same instance opened again: Esc and the window's close ask before anything is lost.
    ASSERT_EQ(ConfigEnvioEditor(), editor);
    ShowAndWait(editor);
    // The mrOk left from the first opening must not carry over into the second.
    EXPECT_EQ(editor->ModalResult(), mrNone);
    TypeInto(editor, editor->edtNombrePerfil, QStringLiteral("Pedidos escrito"));
    // Queues the answer the scripted interaction gives to the next question. Cancel must keep both
    // the window and the typed text.
    ui->Expect(mrCancel);
    QTest::keyClick(editor, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Questions(), 1);
    EXPECT_TRUE(editor->isVisible()) << "Cancel at the question keeps the window";
    EXPECT_EQ(editor->edtNombrePerfil->text(), QStringLiteral("Pedidos escrito"));
    ui->Expect(mrCancel);
    editor->close();
    Settle();
    EXPECT_EQ(Questions(), 2);
    EXPECT_TRUE(editor->isVisible());
    Screenshot(editor, QStringLiteral("perfil-envio-reabierto"));

    // Answering No throws away the unsaved text. The window closes and the database keeps the name
    // saved at the first opening.
    ui->Expect(mrNo);
    editor->close();
    Settle();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(StoredName(id), QStringLiteral("Pedidos Sol"));
}

TEST_F(SendingWindowsTest, CancelShowsTheStoredProfileAndTheNextSaveKeepsIt)
{
    const int id = NewProfile(QStringLiteral("Pedidos"), smtp->Port(QStringLiteral("starttls")));
    TfrmConfigEnvioEditor* editor = ConfigEnvioEditor();
    editor->SetConfigEnvioId(id);
    ShowAndWait(editor);
    TypeInto(editor, editor->edtNombrePerfil, QStringLiteral("Nombre cancelado"));
    TypeInto(editor, editor->edtSmtpNombre, QStringLiteral("Remitente cancelado"));
    ASSERT_TRUE(editor->btnCancelar->isEnabled());
    // Cancel puts back the stored values without closing the window, and leaves the Save button
    // disabled.
    editor->btnCancelar->click();
    Settle();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->edtNombrePerfil->text(), QStringLiteral("Pedidos"));
    EXPECT_EQ(editor->edtSmtpNombre->text(), QStringLiteral("Panadería Sol"));
    EXPECT_FALSE(editor->btnGuardar->isEnabled()) << "nothing left to save";

    // Another change saved: the cancelled values stay out of the database.
    editor->pgcDetails->setCurrentWidget(editor->tsPlantillas);
    TypeInto(editor, editor->edtTplAsunto, QStringLiteral("Hoja {documento}"));
    editor->btnGuardar->click();
    Settle();
    // Only the subject reaches the database. The name and sender typed before Cancel do not come
    // back with the next save.
    EXPECT_EQ(StoredName(id), QStringLiteral("Pedidos"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT smtp_nombre FROM ge_config_envio WHERE id = %1").arg(id)).toString(),
              QStringLiteral("Panadería Sol"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT tpl_email_asunto FROM ge_config_envio WHERE id = %1").arg(id)).toString(),
              QStringLiteral("Hoja {documento}"));
}

TEST_F(SendingWindowsTest, AFailedSendKeepsTheDialogWhatWasTypedAndTheDocument)
{
    // Nothing listens on this port, so the first send has to fail.
    const int id = NewProfile(QStringLiteral("Pedidos"), ClosedLoopbackPort());
    const QString pdf = exeDir.Write(QStringLiteral("tmp/Hoja_Envio.pdf"), "%PDF-1.4 hoja");
    // Installs the desktop handler that EnviarDocumentosPorCorreo calls.
    RegistrarEnvioDeDocumentos();
    // Error and information boxes are answered automatically, so none of them blocks the test.
    ui->AutoAcknowledgeMessages = true;
    bool looked = false;
    // Runs in place of the dialog's modal loop, so the whole exchange happens inside this lambda.
    // An ASSERT failing here returns from the lambda only.
    ui->OnShowModal = [&](QWidget* w) {
        auto* dialog = qobject_cast<TfEnviarDocumento*>(w);
        ASSERT_NE(dialog, nullptr);
        looked = true;
        ShowAndWait(dialog);
        TypeInto(dialog, dialog->edtEmailAsunto, QStringLiteral("Hoja de manana"));
        dialog->mmoEmailMensaje->setPlainText(QStringLiteral("Adjunto la hoja."));
        dialog->btnEnviar->click();
        Settle();
        // One error box, its reason said once; the dialog, its texts and the file stay.
        ASSERT_FALSE(ui->Requests().isEmpty());
        const TInteractionRequest failure = ui->Requests().last();
        EXPECT_EQ(failure.MessageKind, TMessageKind::Error);
        EXPECT_TRUE(failure.Text.startsWith(QStringLiteral("Fallo al enviar email: "))) << failure.Text.toStdString();
        // Exactly one occurrence means the failure prefix is not added twice around the server's
        // reason.
        EXPECT_EQ(failure.Text.count(QStringLiteral("enviar email")), 1) << failure.Text.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->edtEmailAsunto->text(), QStringLiteral("Hoja de manana"));
        EXPECT_TRUE(QFileInfo::exists(pdf));
        Screenshot(dialog, QStringLiteral("enviar-documento-fallo"));

        // The server set right, the same dialog sends and closes.
        Exec(QStringLiteral("UPDATE ge_config_envio SET smtp_puerto = %1 WHERE id = %2")
                 .arg(smtp->Port(QStringLiteral("starttls")))
                 .arg(id));
        dialog->btnEnviar->click();
        Settle();
        EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Information);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->ModalResult(), mrOk);
    };
    // The result the scripted ShowModal reports once the lambda returns.
    ui->Expect(mrOk);
    EnviarDocumentosPorCorreo({{pdf}, QString(), QStringLiteral("obrador@sol.test"), QString(), QStringLiteral("Hoja"),
                               QStringLiteral("Hoja")});
    EXPECT_TRUE(looked);
    // Only the second try reaches the server; the failed one delivers nothing.
    ASSERT_EQ(smtp->Messages().size(), 1);
    EXPECT_EQ(smtp->Messages()[0].value(QStringLiteral("headers")).toObject().value(QStringLiteral("subject")).toString(),
              QStringLiteral("Hoja de manana"));
    // Removes the handler so later tests do not call into this one.
    SetEnvioDocumentosHandler({});
}

TEST(QtDialogs, SpeakSpanish)
{
    // The failure message names the system package that supplies Qt's translations.
    ASSERT_TRUE(CargarTraduccionesQt()) << "Debian's qt6-translations-l10n is installed";
    QMessageBox box(QMessageBox::Question, QStringLiteral("Pregunta"), QStringLiteral("¿Seguro?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    ShowAndWait(&box);
    // Removing '&' drops the mnemonic marker, so only the visible caption is compared.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sí"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("No"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    box.hide();

    QFileDialog dialog(nullptr, QStringLiteral("Guardar"));
    // Forces Qt's own widget dialog, whose labels can be found by object name; a native dialog has
    // no such children.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    ShowAndWait(&dialog);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    auto* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(lookIn, nullptr);
    ASSERT_NE(fileName, nullptr);
    // Only checks that the English text is gone, since the exact Spanish wording comes from the
    // translation package.
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_NE(fileName->text().remove(QLatin1Char('&')), QStringLiteral("File name:"));
    Screenshot(&dialog, QStringLiteral("dialogo-guardar-espanol"));
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        EXPECT_NE(b->text().remove(QLatin1Char('&')), QStringLiteral("Save")) << "the accept button is translated";
    dialog.hide();
}
