#pragma once
// The data module: owns the one database connection of the process, its configuration and
// the shared data services (batch codes, listings, document numbering, prices).

#include "uDbConnection.h"
#include "uDbQuery.h"
#include "uImageCollection.h"
#include "uReportModel.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class TdmgMain : public QObject {
    Q_OBJECT
public:
    // `exeDir` is the folder of the executable (settings, db_config.ini, librerias, help);
    // empty means the running program's folder. Runs DataModuleCreate.
    explicit TdmgMain(QObject* owner = nullptr, const QString& exeDir = {});
    ~TdmgMain() override;

    // Components
    std::unique_ptr<TDbConnection> dbConn;
    TMySQLDriverLink PhysMySQLDriverLink;
    std::unique_ptr<TDbQuery> qryExec;
    std::unique_ptr<TDbQuery> qryLotes;
    std::unique_ptr<TDbQuery> qryProductos;
    std::unique_ptr<TDbQuery> qryAlbaranes;
    std::unique_ptr<TDbQuery> qryEmpresas;
    TImageCollection imgCollection;   // the toolbars' glyphs by name
    // The report the screens fill in code and hand to the print options dialog.
    std::unique_ptr<TReport> frxInforme;

    // Context set by the host application.
    QString CurrentUserId;
    QString CurrentCompanyId;
    QString CurrentCompanyName;

    const QString& ExeDir() const { return FExeDir; }   // with a trailing separator
    QString ConfigFileName() const;                       // db_config.ini beside the executable
    static QString SettingsFileName();                    // the module's own stored settings

    void DataModuleCreate();
    void Connect();
    void Disconnect();
    bool HasConfig() const;
    void LoadConfig();
    void SaveConfig(const QString& AServer, const QString& APort, const QString& ADatabase,
                    const QString& AUserName, const QString& APassword, const QString& ADriverID);
    QString EncryptStr(const QString& AText) const;
    QString DecryptStr(const QString& AText) const;
    void SynchronizeHelpFiles();

    // Shared data services
    // Inside a transaction, takes the batch numbering first (TomarNumeracionLotes).
    int GetNextCodigoLote();
    // Holds the batch numbering until the open transaction ends: updates the one row of
    // ge_lotes_numeracion, once per transaction. Another planner's transaction that numbers
    // or checks codes waits for this one on a single server; on a Galera cluster the later of
    // two such transactions fails at commit (a deadlock to the caller, who runs it again).
    void TomarNumeracionLotes();
    void GuardarLote(int ACodigo, int AIdArticulo, int AIdObrador, const QDateTime& AFecha, const QString& AObservaciones);
    void GuardarLote(const QString& AIDLote, const QString& AIDProducto, const QDateTime& AFecha);
    void RefreshLotes();
    void RefreshProductos(const QString& AFilter);
    QString GetNextIDS(const QString& ATable);
    static QString CleanUUID(const QString& AGUID);
    double GetPrecioArticuloCliente(const QString& AClienteId, const QString& AArticuloId, const QDateTime& AFecha,
                                    double ADefaultPrice, double ACantidad);
    bool GetSerieYNumeroDocumento(const QString& AEmpresaId, const QString& ATipoDoc, const QDateTime& AFecha,
                                  const QString& ACurrentSerie, QString& AOutSerie, int& AOutNumero);

private:
    struct TStoredSettings;
    void LoadStoredSettings();
    void ApplyEnvironmentOverrides();
    quint16 ScrambleKey() const;
    QString DefaultParam(const QString& name) const;

    QString FExeDir;
    std::unique_ptr<TStoredSettings> FStored;
    std::unique_ptr<TDbQuery> FqryNextCodigoLote;   // GetNextCodigoLote's fixed statement
};

// The application's single data module.
extern TdmgMain* dmgMain;
