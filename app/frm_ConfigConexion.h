#pragma once
// Connection settings: server, port, database, user and password (masked). "Probar conexión"
// tries the typed values on a connection of its own; saving writes them scrambled to
// db_config.ini through the data module.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TDbConnection;
class TdmgMain;

// The connection values the dialog edits.
struct TParametrosConexion {
    QString Server, Port, Database, UserName, Password, DriverID;
};

TParametrosConexion LeerParametros(const TDbConnection& AConexion);
void AplicarParametros(TDbConnection& AConexion, const TParametrosConexion& AParametros);

class TfrmConfigConexion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigConexion(TdmgMain& ADataModule, QWidget* AOwner = nullptr);

    QLabel* lblError;
    QLabel *lblServidor, *lblPuerto, *lblBaseDatos, *lblUsuario, *lblPassword;
    QLineEdit *edtServidor, *edtPuerto, *edtBaseDatos, *edtUsuario, *edtPassword;
    QPushButton *btnProbarConexion, *btnGuardar, *btnCancelar;

    // Saving first tries the values as "Probar conexión" does and keeps the dialog open when
    // they do not connect (for a program that is already working on a connection).
    bool ProbarAntesDeGuardar = false;

    // Shows why the last connection failed above the fields (hidden when empty).
    void MostrarError(const QString& AMensaje);
    TParametrosConexion Parametros() const;

    void btnProbarConexionClick();
    void btnGuardarClick();
    void btnCancelarClick();
    // Connects with the typed values on a module of its own; the error's text when they fail.
    QString Probar() const;

private:
    void CreateComponents();
    void Terminar(int AModalResult);

    TdmgMain& FDataModule;
    QString FDriverID;
};
