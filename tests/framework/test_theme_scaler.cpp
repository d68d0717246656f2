/*
 * Tests the theme's upper-case rule for edits, its form styling, and the auto scaler's screen
 * registry. ApplyUpperCaseToEdits installs the rule on a form, and the rule is then judged edit by
 * edit. The form's class name can exclude a whole screen, an edit's object name can keep it in
 * mixed case, and a combo box's own edit is left out. Typing is simulated with key events, so the
 * rule is seen as a user sees it. The theme tests install a scripted interaction to catch the
 * error that a bad theme name raises.
 */
#include "uAppTheme.h"
#include "uControls.h"
#include "uUIAutoScaler.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Screens are told apart by their class names, as the upper-case rule does.
class TfrmLogin : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// This class is not excluded, unlike TfrmLogin, so its ordinary edits go to upper case.
class TfrmArticulosEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// Types text into an edit key by key, the way a user does.
void Type(QLineEdit* edit, const QString& text)
{
    // Each character becomes one KeyPress with key code 0 and the character as its text. The
    // edit's validator therefore sees it as typed input.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Members are built in declaration order: the form first, then its children, with pnlDatos before
// edtNombre, which is placed inside it. Moving edtNombre above pnlDatos would hand it an
// uninitialised parent.
template <typename Form>
struct TEditForm {
    Form form;
    QLineEdit* edtCodigo = Named<QLineEdit>(&form, QStringLiteral("edtCodigo"));
    QLineEdit* edtEmail = Named<QLineEdit>(&form, QStringLiteral("edtEmail"));
    QLineEdit* edtObservaciones = Named<QLineEdit>(&form, QStringLiteral("edtObservaciones"));
    QWidget* pnlDatos = Named<QWidget>(&form, QStringLiteral("pnlDatos"));
    QLineEdit* edtNombre = Named<QLineEdit>(pnlDatos, QStringLiteral("edtNombre"));
    QLineEdit* edtCantidad = Named<QLineEdit>(&form, QStringLiteral("edtCantidad"));
    QPlainTextEdit* memNotas = Named<QPlainTextEdit>(&form, QStringLiteral("memNotas"));
    QComboBox* cbbTipo = Named<QComboBox>(&form, QStringLiteral("cbbTipo"));
};

TEST(UpperCaseRule, OrdinaryEditsTypeInUpperCase)
{
    TEditForm<TfrmArticulosEditor> f;
    f.cbbTipo->setEditable(true);
    // The validator is parented to the edit, which destroys it.
    f.edtCantidad->setValidator(new QIntValidator(0, 999, f.edtCantidad));
    TAppTheme::ApplyUpperCaseToEdits(&f.form);
    TAppTheme::ApplyUpperCaseToEdits(&f.form);   // shown again: nothing piles up

    // The rule upper-cases beyond ASCII, turning ñ into Ñ.
    Type(f.edtCodigo, QStringLiteral("p15a-ñ"));
    EXPECT_EQ(f.edtCodigo->text(), QStringLiteral("P15A-Ñ"));
    Type(f.edtNombre, QStringLiteral("Roscón"));
    EXPECT_EQ(f.edtNombre->text(), QStringLiteral("ROSCÓN")) << "edits inside panels too";
    // edtEmail and edtObservaciones keep what was typed, because their names keep mixed case.
    Type(f.edtEmail, QStringLiteral("Ventas@Obrador.es"));
    EXPECT_EQ(f.edtEmail->text(), QStringLiteral("Ventas@Obrador.es"));
    Type(f.edtObservaciones, QStringLiteral("Sin gluten"));
    EXPECT_EQ(f.edtObservaciones->text(), QStringLiteral("Sin gluten"));
    // The x is rejected by the integer validator, so the rule does not replace the edit's own
    // validation.
    Type(f.edtCantidad, QStringLiteral("12x3"));
    EXPECT_EQ(f.edtCantidad->text(), QStringLiteral("123")) << "the edit's own validator still applies";
    EXPECT_FALSE(TAppTheme::IsUpperCaseEdit(f.cbbTipo->lineEdit())) << "a combo box's edit belongs to the combo box";

    // A QPlainTextEdit is not a line edit and keeps its text as set.
    f.memNotas->setPlainText(QStringLiteral("texto libre"));
    EXPECT_EQ(f.memNotas->toPlainText(), QStringLiteral("texto libre"));
    // Text set from code is upper-cased too, unless the edit keeps mixed case as edtEmail does.
    f.edtCodigo->setText(QStringLiteral("abc"));
    EXPECT_EQ(f.edtCodigo->text(), QStringLiteral("ABC")) << "text set from code shows in upper case too";
    f.edtEmail->setText(QStringLiteral("a@b.es"));
    EXPECT_EQ(f.edtEmail->text(), QStringLiteral("a@b.es"));
}

TEST(UpperCaseRule, ExcludedScreensAreLeftAlone)
{
    // TfrmLogin is excluded, so nothing on it is upper-cased, not even inside the panel.
    TEditForm<TfrmLogin> f;
    TAppTheme::ApplyUpperCaseToEdits(&f.form);
    Type(f.edtCodigo, QStringLiteral("abc"));
    EXPECT_EQ(f.edtCodigo->text(), QStringLiteral("abc"));
    EXPECT_FALSE(TAppTheme::IsUpperCaseEdit(f.edtNombre));
    // A null form must be accepted with no effect.
    TAppTheme::ApplyUpperCaseToEdits(nullptr);

    // The check ignores case but matches whole names: TfrmUsuarios is excluded, while
    // TfrmUsuariosLista is not.
    for (const char* name :
         {"TfrmEnviosConfig", "TfrmConfigEnvioEditor", "tfrmfichatecnicaeditor", "TFRMUSUARIOSEDITOR", "TfrmUsuarios", "TfrmLogin"})
        EXPECT_TRUE(TAppTheme::IsUpperCaseExcludedForm(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(TAppTheme::IsUpperCaseExcludedForm(QStringLiteral("TfrmUsuariosLista")));
    // Each of these edit names keeps mixed case. The ordinary names and the empty name below do
    // not.
    for (const char* name : {"edtEmail", "edtCorreo", "edtWeb", "edtURLTienda", "edtPassword", "edtPwd", "edtClave",
                             "edtContrasena", "edtUserName", "edtUsuario", "edtLogin", "edtToken", "edtSmtpHost",
                             "edtApiKey", "edtIAModelo", "edtObs", "edtAlergenos", "edtIngredientes"})
        EXPECT_TRUE(TAppTheme::KeepsMixedCase(QString::fromLatin1(name))) << name;
    for (const char* name : {"edtCodigo", "edtNombre", "edtNif", ""})
        EXPECT_FALSE(TAppTheme::KeepsMixedCase(QString::fromLatin1(name))) << name;
}

TEST(Theme, FormFontAndUnknownStyle)
{
    QWidget form;
    // On an ordinary palette, the theme sets the Segoe UI family and a dark grey window text of
    // (51, 51, 51).
    TAppTheme::ApplyToForm(&form);
    EXPECT_EQ(form.font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(form.palette().color(QPalette::WindowText), QColor(51, 51, 51));

    // Errors from SwitchTheme go to the scripted interaction, which acknowledges messages by
    // itself so the test does not wait on a dialog.
    auto* ui = new TScriptedUserInteraction;
    auto previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    ui->AutoAcknowledgeMessages = true;
    const QString before = QApplication::style()->name();
    // An unknown name returns false, leaves the style as it was, and raises one error that names
    // the theme.
    EXPECT_FALSE(TAppTheme::SwitchTheme(QStringLiteral("Carbon Oscuro")));
    EXPECT_EQ(QApplication::style()->name(), before);
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Error);
    EXPECT_TRUE(ui->Requests()[0].Text.contains(QStringLiteral("Carbon Oscuro")));

    // A known style name switches the application style. Under the Windows style the next
    // ApplyToForm gives a light grey window, and switching to Fusion afterwards adds no message.
    EXPECT_TRUE(TAppTheme::SwitchTheme(QStringLiteral("Windows")));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
    TAppTheme::ApplyToForm(&form);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(230, 230, 230)) << "light grey under the plain style";
    EXPECT_TRUE(TAppTheme::SwitchTheme(QStringLiteral("Fusion")));
    EXPECT_EQ(ui->Requests().size(), 1);
    SetUserInteraction(std::move(previous));
}

TEST(Theme, ADarkPaletteKeepsItsLightText)
{
    QWidget form;
    QPalette dark = form.palette();
    dark.setColor(QPalette::Window, QColor(32, 32, 32));
    dark.setColor(QPalette::Base, QColor(24, 24, 24));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    form.setPalette(dark);
    // On a dark palette, the theme keeps the light text colours but still sets the font.
    TAppTheme::ApplyToForm(&form);
    EXPECT_EQ(form.palette().color(QPalette::WindowText), QColor(230, 230, 230));
    EXPECT_EQ(form.palette().color(QPalette::Text), QColor(240, 240, 240));
    EXPECT_EQ(form.font().family(), QStringLiteral("Segoe UI"));

    // Dark panels with light edit fields: each text on its own background.
    dark.setColor(QPalette::Base, Qt::white);
    form.setPalette(dark);
    // Once Base turns white, Text becomes the dark grey, while WindowText on the dark Window stays
    // light.
    TAppTheme::ApplyToForm(&form);
    EXPECT_EQ(form.palette().color(QPalette::WindowText), QColor(230, 230, 230));
    EXPECT_EQ(form.palette().color(QPalette::Text), QColor(51, 51, 51));
}

TEST(ScreenRegistry, RegistersOnceAndForgets)
{
    // Counting from the current total keeps the test independent of forms that other tests left
    // registered. The null calls must add and remove nothing.
    const int start = TUIAutoScaler::RegisteredCount();
    TUIAutoScaler::RegisterForm(nullptr);
    TUIAutoScaler::UnregisterForm(nullptr);
    QWidget main;
    // The main form decides which monitor a registered form opens on. It is cleared at the end,
    // since main is destroyed with the test.
    TUIAutoScaler::SetMainForm(&main);
    {
        QWidget form;
        form.resize(640, 480);
        TUIAutoScaler::RegisterForm(&form);
        EXPECT_TRUE(TUIAutoScaler::IsRegistered(&form));
        EXPECT_EQ(form.screen(), main.screen()) << "opens on the main window's monitor";
        form.resize(800, 600);
        // Registering again after the resize keeps the 640 × 480 of the first entry. ScaleForm
        // then leaves the size alone and does not mark the form as scaled.
        TUIAutoScaler::RegisterForm(&form);
        TUIAutoScaler::ScaleForm(&form);
        const TFormScaleInfo info = TUIAutoScaler::ScaleInfo(&form);
        EXPECT_EQ(info.InitialWidth, 640) << "a registered form keeps its first entry";
        EXPECT_EQ(info.InitialHeight, 480);
        EXPECT_FALSE(info.ScaledOnce);
        EXPECT_EQ(form.size(), QSize(800, 600)) << "scaling changes nothing";
        EXPECT_EQ(TUIAutoScaler::RegisteredCount(), start + 1);
        TUIAutoScaler::UnregisterForm(&form);
        EXPECT_FALSE(TUIAutoScaler::IsRegistered(&form));
        // Unregistering a form that is not registered does nothing. The form is then registered
        // again, so its destruction at the end of the block must remove it.
        TUIAutoScaler::UnregisterForm(&form);
        TUIAutoScaler::RegisterForm(&form);
    }
    EXPECT_EQ(TUIAutoScaler::RegisteredCount(), start) << "a destroyed form leaves the registry";
    TUIAutoScaler::SetMainForm(nullptr);
}

}  // namespace

#include "test_theme_scaler.moc"
