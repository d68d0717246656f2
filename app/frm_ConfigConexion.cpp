/*
 * Lets the user edit the data module's connection parameters in a dialog. The constructor copies
 * the connection's current values into the fields through LeerParametros, and Parametros reads the
 * typed values back together with the driver noted at construction. Probar tries those values on a
 * separate, local TdmgMain and returns the error text, or an empty string when they connect.
 * Saving can run that test first and show the error inline; it then hands the values to the data
 * module's SaveConfig and closes with mrOk, while cancelling closes with mrCancel. LeerParametros
 * and AplicarParametros map between TParametrosConexion and the connection's named parameters, and
 * the main window uses them too.
 */
#include "frm_ConfigConexion.h"
#include "dmg_Main.h"
#include "uAppTheme.h"
#include "uControls.h"
#include "uDbErrorHandler.h"
#include "uExceptions.h"
#include "uUserInteraction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// One caption serves as the test button's text and as the title of the message boxes that report
// the test's result.
const QString CaptionPrueba = QStringLiteral("Probar conexión");

QString Param(const TDbConnection& c, const char* name) { return c.Param(QString::fromLatin1(name)); }

}  // namespace

// The initializer follows the member order of TParametrosConexion: Server, Port, Database,
// UserName, Password, DriverID. Note that the parameter keys for the user and the driver are
// "User_Name" and "DriverID".
TParametrosConexion LeerParametros(const TDbConnection& AConexion)
{
    return {Param(AConexion, "Server"),    Param(AConexion, "Port"),     Param(AConexion, "Database"),
            Param(AConexion, "User_Name"), Param(AConexion, "Password"), Param(AConexion, "DriverID")};
}

// Every field is passed, empty ones included, so all six parameters take the struct's values as
// they are.
void AplicarParametros(TDbConnection& AConexion, const TParametrosConexion& AParametros)
{
    AConexion.SetParam(QStringLiteral("Server"), AParametros.Server);
    AConexion.SetParam(QStringLiteral("Port"), AParametros.Port);
    AConexion.SetParam(QStringLiteral("Database"), AParametros.Database);
    AConexion.SetParam(QStringLiteral("User_Name"), AParametros.UserName);
    AConexion.SetParam(QStringLiteral("Password"), AParametros.Password);
    AConexion.SetParam(QStringLiteral("DriverID"), AParametros.DriverID);
}

TfrmConfigConexion::TfrmConfigConexion(TdmgMain& ADataModule, QWidget* AOwner) : QDialog(AOwner), FDataModule(ADataModule)
{
    setObjectName(QStringLiteral("frmConfigConexion"));
    setWindowTitle(QStringLiteral("Configuración de la conexión"));
    CreateComponents();
    TAppTheme::ApplyToForm(this);
    const TParametrosConexion actual = LeerParametros(*FDataModule.dbConn);
    edtServidor->setText(actual.Server);
    edtPuerto->setText(actual.Port);
    edtBaseDatos->setText(actual.Database);
    edtUsuario->setText(actual.UserName);
    edtPassword->setText(actual.Password);
    // An empty stored driver falls back to "MySQL", so Parametros and the saved configuration
    // always carry a driver name even though no field edits it.
    FDriverID = actual.DriverID.isEmpty() ? QStringLiteral("MySQL") : actual.DriverID;
    connect(btnProbarConexion, &QPushButton::clicked, this, [this] { RunHandler([this] { btnProbarConexionClick(); }); });
    connect(btnGuardar, &QPushButton::clicked, this, [this] { RunHandler([this] { btnGuardarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { RunHandler([this] { btnCancelarClick(); }); });
}

void TfrmConfigConexion::CreateComponents()
{
    auto* root = new QVBoxLayout(this);
    lblError = Named<QLabel>(this, QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    QFont bold = lblError->font();
    bold.setBold(true);
    lblError->setFont(bold);
    TAppTheme::SetTextColor(lblError, QColor(0xB0, 0x00, 0x20));
    // The label stays hidden until MostrarError receives a non-empty message.
    lblError->setVisible(false);
    root->addWidget(lblError);

    auto* grid = new QGridLayout;
    // The helper builds one label/edit pair with object names and places the label in column 0 and
    // the edit in column 1 of row r. setBuddy makes the & letter in the caption move focus to the
    // edit. The reference parameters fill the member pointers passed in.
    const auto row = [this, grid](int r, QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& edit,
                                  const char* editName) {
        label = Named<QLabel>(this, QString::fromLatin1(labelName), caption);
        edit = Named<QLineEdit>(this, QString::fromLatin1(editName));
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(0, lblServidor, "lblServidor", QStringLiteral("&Servidor:"), edtServidor, "edtServidor");
    row(1, lblPuerto, "lblPuerto", QStringLiteral("P&uerto:"), edtPuerto, "edtPuerto");
    row(2, lblBaseDatos, "lblBaseDatos", QStringLiteral("&Base de datos:"), edtBaseDatos, "edtBaseDatos");
    row(3, lblUsuario, "lblUsuario", QStringLiteral("Usua&rio:"), edtUsuario, "edtUsuario");
    row(4, lblPassword, "lblPassword", QStringLiteral("&Contraseña:"), edtPassword, "edtPassword");
    // The pattern allows empty text and zero to five digits only, so "5432" and "99999" are both
    // accepted; the numeric range itself is not checked here.
    edtPuerto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), edtPuerto));
    edtPassword->setEchoMode(QLineEdit::Password);
    // Only the edit column takes extra width when the dialog grows.
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    btnProbarConexion = Named<QPushButton>(this, QStringLiteral("btnProbarConexion"), CaptionPrueba);
    btnGuardar = Named<QPushButton>(this, QStringLiteral("btnGuardar"), QStringLiteral("Guardar"));
    btnCancelar = Named<QPushButton>(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
    // Enter in any field triggers Guardar.
    btnGuardar->setDefault(true);
    buttons->addWidget(btnProbarConexion);
    buttons->addStretch(1);
    buttons->addWidget(btnGuardar);
    buttons->addWidget(btnCancelar);
    root->addLayout(buttons);
    resize(480, 300);
}

void TfrmConfigConexion::MostrarError(const QString& AMensaje)
{
    lblError->setText(AMensaje);
    // An empty message hides the label, so MostrarError(QString()) clears an earlier failure.
    lblError->setVisible(!AMensaje.isEmpty());
}

TParametrosConexion TfrmConfigConexion::Parametros() const
{
    // Server, port, database and user are trimmed; the password is kept exactly as typed, spaces
    // included. DriverID is the value fixed in the constructor.
    return {edtServidor->text().trimmed(), edtPuerto->text().trimmed(), edtBaseDatos->text().trimmed(),
            edtUsuario->text().trimmed(), edtPassword->text(), FDriverID};
}

QString TfrmConfigConexion::Probar() const
{
    // A module of its own, so the running connection and its transactions stay as they are.
    TdmgMain prueba(nullptr, FDataModule.ExeDir());
    // The test module is a local, so it exists only for this call; the typed values are applied to
    // its own connection and never to the running one.
    AplicarParametros(*prueba.dbConn, Parametros());
    // The busy cursor is held for the rest of the call, through both returns.
    const TBusyCursor busy;
    try {
        prueba.Connect();
    } catch (const Exception& e) {
        // Only Exception is caught here; its text comes from DbErrorText.
        return DbErrorText(e);
    }
    // An empty string means the values connected, and every caller tests it with isEmpty.
    return {};
}

void TfrmConfigConexion::btnProbarConexionClick()
{
    // The values are read before testing so that the success message names the ones that were
    // tried.
    const TParametrosConexion p = Parametros();
    if (const QString error = Probar(); !error.isEmpty()) {
        // A failed test is reported in a message box, not in lblError, and the dialog stays open.
        UI().ShowError(error, CaptionPrueba);
        return;
    }
    UI().ShowInformation(QStringLiteral("Conexión correcta con la base de datos %1 en %2:%3.").arg(p.Database, p.Server, p.Port),
                         CaptionPrueba);
}

void TfrmConfigConexion::btnGuardarClick()
{
    // When the flag is set, a failed test shows its text in lblError and returns without saving. A
    // successful test clears any earlier error, because MostrarError receives an empty string.
    if (ProbarAntesDeGuardar) {
        const QString error = Probar();
        MostrarError(error);
        if (!error.isEmpty()) return;
    }
    const TParametrosConexion p = Parametros();
    // The saved set includes FDriverID, the driver read at construction or the "MySQL" default.
    FDataModule.SaveConfig(p.Server, p.Port, p.Database, p.UserName, p.Password, p.DriverID);
    Terminar(mrOk);
}

void TfrmConfigConexion::btnCancelarClick() { Terminar(mrCancel); }

// The result is stored in the "ModalResult" property as well as passed to done(): mrOk maps to
// Accepted and any other value to Rejected.
void TfrmConfigConexion::Terminar(int AModalResult)
{
    setProperty("ModalResult", AModalResult);
    done(AModalResult == mrOk ? QDialog::Accepted : QDialog::Rejected);
}
