/*
 * Builds and runs the program's single data module, reached through the global dmgMain. The
 * constructor creates the connection and its shared queries, then DataModuleCreate finds the
 * client library and fills the connection parameters in layers: the module's stored settings
 * (dmg_Main.ini, unscrambled with its key), built-in defaults, fixed formats and finally
 * PASTELERIAS_DB_* variables. LoadConfig later overlays db_config.ini and applies the variables
 * again, so they win over both files; Connect or ConnectAgain then opens the session. The
 * remaining methods issue statements through that connection: batch codes and inserts, listings,
 * document series and numbers, and customer prices; qryExec is shared, so each user closes it
 * before setting new text.
 */
#include "dmg_Main.h"
#include "uExceptions.h"
#include "uIniFile.h"
#include "uScramble.h"
#include "uSqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <map>

// Assigned by whoever creates the module; the destructor clears it only while it still points at
// the instance being destroyed.
TdmgMain* dmgMain = nullptr;

namespace {

// Section names inside db_config.ini: connection values under the first, the network folder of the
// help files under the second.
const QString ConfigSection = QStringLiteral("Database");
const QString HelpSection = QStringLiteral("Help");

// The fixed install folder of the company's machines.
QString FixedInstallFolder()
{
#ifdef _WIN32
    return QStringLiteral("C:\\hornalia\\");
#else
    return QStringLiteral("/opt/hornalia/");
#endif
}

// Appends '/' unless the text already ends in either separator, so "C:\app\" stays as is and
// "/srv/app" becomes "/srv/app/"; callers then join file names by plain concatenation.
QString WithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

// Connection values read from db_config.ini, in file order.
const QStringList ConfigKeys = {QStringLiteral("Server"),    QStringLiteral("Port"),     QStringLiteral("Database"),
                                QStringLiteral("User_Name"), QStringLiteral("Password"), QStringLiteral("DriverID")};

// Connection settings kept only in the module's stored settings (dmg_Main.ini).
const QStringList StoredOnlyKeys = {QStringLiteral("ReadTimeout"), QStringLiteral("WriteTimeout")};

// Deployments and tests point the program at another server through these.
const std::pair<const char*, const char*> EnvironmentOverrides[] = {
    {"PASTELERIAS_DB_HOST", "Server"},       {"PASTELERIAS_DB_PORT", "Port"},
    {"PASTELERIAS_DB_NAME", "Database"},     {"PASTELERIAS_DB_USER", "User_Name"},
    {"PASTELERIAS_DB_PASSWORD", "Password"}, {"PASTELERIAS_DB_COMPRESS", "Compress"}};

// Compression pays over a slow link and costs time per statement on a local network, so
// db_config.ini may switch it off.
const QString CompressKey = QStringLiteral("Compress");
// Written into the connection by DataModuleCreate and used by LoadConfig when db_config.ini has no
// Compress entry.
const QString CompressDefault = QStringLiteral("True");

// Returns false for text that is not a whole number, such as "" or "12a"; callers then treat the
// value as absent or as text.
bool ToInteger(const QString& text, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

// Binds an id that is passed as text: as an integer when it is one, else as the text.
void BindId(TParam& p, const QString& id)
{
    // "42" is bound as the integer 42; "A-7" is bound unchanged as text.
    qint64 v = 0;
    if (ToInteger(id, &v)) p.SetAsInteger(v);
    else p.SetAsString(id);
}

}  // namespace

// The module's stored connection parameters and scrambling key, kept out of the code in a
// settings file installed beside the executable.
struct TdmgMain::TStoredSettings {
    // Holds only the names present in the [dbConn] section; a missing name lets DefaultParam fall
    // back to its built-in value.
    std::map<QString, QString> Params;   // parameter name -> plain value
    // False when the Scrambling key is missing, not a number or above 16 bits; scrambled values
    // then stay as stored and ScrambleKey throws.
    bool HasKey = false;
    quint16 Key = 0;
};

// An empty exeDir means the executable's own folder. dbConn is created before the queries because
// each is bound to it, and DataModuleCreate runs last because it sets parameters on that
// connection.
TdmgMain::TdmgMain(QObject* owner, const QString& exeDir)
    : QObject(owner), FStored(std::make_unique<TStoredSettings>())
{
    setObjectName(QStringLiteral("dmgMain"));
    FExeDir = WithSeparator(exeDir.isEmpty() ? QCoreApplication::applicationDirPath() : exeDir);
    dbConn = std::make_unique<TDbConnection>(QStringLiteral("dbConn"));
    dbConn->DriverLink = &PhysMySQLDriverLink;
    dbConn->OnStateChange = [this](TConnectionState s) { emit EstadoConexionCambiado(s); };
    dbConn->OnWait = [this](bool waiting) { emit EsperandoServidor(waiting); };
    qryExec = std::make_unique<TDbQuery>(dbConn.get(), QStringLiteral("qryExec"));
    FqryNextCodigoLote = std::make_unique<TDbQuery>(dbConn.get(), QStringLiteral("qryExec"));
    frxInforme = std::make_unique<TReport>();
    qryLotes = std::make_unique<TDbQuery>(dbConn.get(), QStringLiteral("qryLotes"));
    qryLotes->SetSQL(QStringLiteral("select * from ge_lotes"));
    qryProductos = std::make_unique<TDbQuery>(dbConn.get(), QStringLiteral("qryProductos"));
    qryProductos->SetSQL(QStringLiteral("select * from ge_articulos"));
    qryAlbaranes = std::make_unique<TDbQuery>(dbConn.get(), QStringLiteral("qryAlbaranes"));
    qryAlbaranes->SetSQL(QStringLiteral("select * from ge_albaranes"));
    qryEmpresas = std::make_unique<TDbQuery>(dbConn.get(), QStringLiteral("qryEmpresas"));
    qryEmpresas->SetSQL(QStringLiteral("select * from ge_empresas"));
    DataModuleCreate();
}

TdmgMain::~TdmgMain()
{
    // Nobody listens any more; queries go before the connection they are bound to.
    dbConn->OnStateChange = nullptr;
    dbConn->OnWait = nullptr;
    qryExec.reset();
    FqryNextCodigoLote.reset();
    qryLotes.reset();
    qryProductos.reset();
    qryAlbaranes.reset();
    qryEmpresas.reset();
    dbConn.reset();
    // Leaves the global alone when another instance has already replaced it.
    if (dmgMain == this) dmgMain = nullptr;
}

QString TdmgMain::ConfigFileName() const { return FExeDir + QStringLiteral("db_config.ini"); }
// A bare file name: LoadStoredSettings joins it to the executable's folder.
QString TdmgMain::SettingsFileName() { return QStringLiteral("dmg_Main.ini"); }

// ---- creation and stored settings ---------------------------------------------------------

void TdmgMain::LoadStoredSettings()
{
    const TIniFile ini(FExeDir + SettingsFileName());
    bool ok = false;
    const QString keyText = ini.ReadString(QStringLiteral("Scrambling"), QStringLiteral("Key"), {});
    // Base 0 accepts decimal, "0x" hexadecimal or leading-zero octal text, so "0x10" and "16" give
    // the same key.
    const uint key = keyText.toUInt(&ok, 0);
    FStored->HasKey = ok && key <= 0xFFFF;
    FStored->Key = static_cast<quint16>(key);
    for (const QString& name : ConfigKeys + StoredOnlyKeys) {
        // Only names written in the file are taken, so an absent entry never shadows a default
        // with an empty value.
        if (!ini.ValueExists(QStringLiteral("dbConn"), name)) continue;
        const QString value = ini.ReadString(QStringLiteral("dbConn"), name, {});
        // Unscrambled only when a valid key was read; otherwise the value is kept exactly as
        // stored.
        FStored->Params[name] = IsScrambled(value) && FStored->HasKey ? UnscrambleText(value, FStored->Key) : value;
    }
}

QString TdmgMain::DefaultParam(const QString& name) const
{
    // A stored value wins even when it is empty; only a name absent from the stored settings
    // reaches the fallbacks below, and names without one yield empty text.
    auto it = FStored->Params.find(name);
    if (it != FStored->Params.end()) return it->second;
    if (name == QLatin1String("Port")) return QStringLiteral("3306");
    if (name == QLatin1String("DriverID")) return QStringLiteral("MySQL");
    if (name == QLatin1String("Server")) return QStringLiteral("127.0.0.1");
    return {};
}

void TdmgMain::ApplyEnvironmentOverrides()
{
    // Runs last wherever it is called, so a set variable overrides both the stored settings and
    // db_config.ini.
    for (const auto& [variable, param] : EnvironmentOverrides)
        if (qEnvironmentVariableIsSet(variable))
            dbConn->SetParam(QString::fromLatin1(param), qEnvironmentVariable(variable));
}

void TdmgMain::DataModuleCreate()
{
    // Client library: the "librerias" folder beside the executable, else the fixed install
    // folder's; a library file there is used, otherwise one beside the executable or in the
    // install folder, otherwise the system's default search.
    const QString libraryName = ClientLibraryFileName();
    QString libraryFolder = FExeDir + QStringLiteral("librerias");
    if (!QDir(libraryFolder).exists() && QDir(FixedInstallFolder() + QStringLiteral("librerias")).exists())
        libraryFolder = FixedInstallFolder() + QStringLiteral("librerias");
    // Cleared first, so a folder or library found by an earlier call does not survive into this
    // one.
    PhysMySQLDriverLink = {};
    // When the folder exists it becomes the search folder even without the library file in it, and
    // the executable and install folders are then not tried.
    if (QDir(libraryFolder).exists()) {
        PhysMySQLDriverLink.SearchFolder = libraryFolder;
        const QString inFolder = QDir(libraryFolder).filePath(libraryName);
        if (QFileInfo::exists(inFolder)) PhysMySQLDriverLink.VendorLib = inFolder;
    } else if (QFileInfo::exists(FExeDir + libraryName)) {
        PhysMySQLDriverLink.VendorLib = FExeDir + libraryName;
    } else if (QFileInfo::exists(FixedInstallFolder() + libraryName)) {
        PhysMySQLDriverLink.VendorLib = FixedInstallFolder() + libraryName;
    }

    LoadStoredSettings();
    // Every configuration key gets a value, stored or default; the timeout keys are set only when
    // stored, leaving the driver's own values otherwise.
    for (const QString& name : ConfigKeys) dbConn->SetParam(name, DefaultParam(name));
    for (const QString& name : StoredOnlyKeys)
        if (auto it = FStored->Params.find(name); it != FStored->Params.end()) dbConn->SetParam(name, it->second);
    dbConn->SetParam(QStringLiteral("TinyIntFormat"), QStringLiteral("Int"));
    dbConn->SetParam(QStringLiteral("CharacterSet"), QStringLiteral("utf8mb4"));
    dbConn->SetParam(QStringLiteral("StringFormat"), QStringLiteral("Unicode"));
    // Compression is switched on here regardless of the stored settings; only db_config.ini
    // through LoadConfig or PASTELERIAS_DB_COMPRESS can turn it off.
    dbConn->SetParam(CompressKey, CompressDefault);
    ApplyEnvironmentOverrides();
}

// ---- connection ---------------------------------------------------------------------------

void TdmgMain::Connect() { OpenConnection(false); }
void TdmgMain::ConnectAgain() { OpenConnection(true); }

void TdmgMain::OpenConnection(bool AAgain)
{
    // Set again before each open so that whatever LoadConfig or an override wrote, the session
    // starts in utf8mb4 with Unicode strings.
    dbConn->SetParam(QStringLiteral("CharacterSet"), QStringLiteral("utf8mb4"));
    dbConn->SetParam(QStringLiteral("StringFormat"), QStringLiteral("Unicode"));
    // Run again on every reconnect, so a new session is set up like the first.
    // SET CHARACTER SET leaves the client side on utf8mb4's default collation, and the server
    // gives bound text parameters the client's collation: a parameter compared with a literal
    // or a CAST (connection collation) would fail with "Illegal mix of collations". The same
    // collation on both sides keeps such comparisons working.
    dbConn->SessionStatements = {QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"),
                                 QStringLiteral("SET CHARACTER SET utf8mb4"),
                                 QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci")};
    try {
        // Reopen replaces a session in place; Open starts the first one.
        AAgain ? dbConn->Reopen() : dbConn->Open();
    } catch (const EDbEngineError& e) {
        if (!AAgain) dbConn->Close();   // not left half set up (a new attempt has dropped the old one)
        // The server's entries stay with the error, so the error translator can classify it.
        QList<TDbErrorEntry> entries;
        // Each server entry is copied into the new error, so only the message gains the prefix.
        for (int i = 0; i < e.ErrorCount(); ++i) entries << e.Errors(i);
        throw EDbEngineError(QStringLiteral("Error al conectar con la Base de Datos: ") + e.Message(), entries);
    } catch (const Exception& e) {
        if (!AAgain) dbConn->Close();
        // Other failures carry no server entries, so only the prefixed message survives.
        throw Exception(QStringLiteral("Error al conectar con la Base de Datos: ") + e.Message());
    }
}

void TdmgMain::Disconnect() { dbConn->Close(); }

// ---- configuration file -------------------------------------------------------------------

bool TdmgMain::HasConfig() const { return QFileInfo::exists(ConfigFileName()); }

// Throws when LoadStoredSettings found no usable key, naming the settings file that should hold
// it.
quint16 TdmgMain::ScrambleKey() const
{
    if (!FStored->HasKey)
        throw Exception(QStringLiteral("Falta la clave de cifrado de la configuración en '%1'").arg(FExeDir + SettingsFileName()));
    return FStored->Key;
}

QString TdmgMain::EncryptStr(const QString& AText) const { return ScrambleText(AText, ScrambleKey()); }

QString TdmgMain::DecryptStr(const QString& AText) const
{
    // Unscrambled text passes through without needing a key, so a plain db_config.ini works on a
    // machine without the Scrambling entry.
    return IsScrambled(AText) ? UnscrambleText(AText, ScrambleKey()) : AText;
}

void TdmgMain::LoadConfig()
{
    const TIniFile ini(ConfigFileName());
    for (const QString& name : ConfigKeys)
        dbConn->SetParam(name, DecryptStr(ini.ReadString(ConfigSection, name, DefaultParam(name))));
    dbConn->SetParam(CompressKey, DecryptStr(ini.ReadString(ConfigSection, CompressKey, CompressDefault)));
    dbConn->SetParam(QStringLiteral("CharacterSet"), QStringLiteral("utf8mb4"));
    ApplyEnvironmentOverrides();
    // Runs after every load, so saving the configuration also refreshes the help files.
    SynchronizeHelpFiles();
}

void TdmgMain::SaveConfig(const QString& AServer, const QString& APort, const QString& ADatabase,
                          const QString& AUserName, const QString& APassword, const QString& ADriverID)
{
    TIniFile ini(ConfigFileName());
    const QString values[] = {AServer, APort, ADatabase, AUserName, APassword, ADriverID};
    // Values follow the order of ConfigKeys. Every value is scrambled, so without a key the first
    // EncryptStr throws before anything is written and the file is left untouched.
    for (int i = 0; i < ConfigKeys.size(); ++i) ini.WriteString(ConfigSection, ConfigKeys[i], EncryptStr(values[i]));
    ini.UpdateFile(TIniFile::OwnerOnly);   // it holds the password
    // Reloaded from the file just written, so the connection parameters match it and the variables
    // still take precedence.
    LoadConfig();
}

void TdmgMain::SynchronizeHelpFiles()
{
    const QString localFolder = FExeDir + QStringLiteral("help/");
    // Returns quietly on each missing precondition: no db_config.ini, no NetworkPath, an absent
    // network folder or a local folder that cannot be made.
    if (!HasConfig()) return;
    const TIniFile ini(ConfigFileName());
    QString network = ini.ReadString(HelpSection, QStringLiteral("NetworkPath"), {});
    if (network.isEmpty()) return;
    network = WithSeparator(network);
    const QDir networkDir(network);
    if (!networkDir.exists()) return;
    if (!QDir().mkpath(localFolder)) return;

    const QFileInfoList files = networkDir.entryInfoList({QStringLiteral("*.txt")},
                                                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& source : files) {
        const QString target = localFolder + source.fileName();
        const QFileInfo local(target);
        // Copies only files missing locally or older than the network copy; equal times are
        // skipped.
        if (local.exists() && local.lastModified() >= source.lastModified()) continue;
        // Copied beside the target first, so a failed copy leaves the old help file in place;
        // the copy keeps the network file's last-write time, as the comparison expects.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        // A failed copy skips this file and moves on to the next.
        if (!QFile::copy(source.filePath(), partial)) continue;
        {
            QFile f(partial);
            // Without this the copy would carry the copy time and the comparison above would not
            // match the network file's time.
            if (f.open(QIODevice::ReadWrite)) f.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        }
        QFile::remove(target);
        if (!QFile::rename(partial, target)) QFile::remove(partial);
    }
}

// ---- batch codes --------------------------------------------------------------------------

void TdmgMain::TomarNumeracionLotes()
{
    // When FirstInTransaction gives false for this name, nothing is written here.
    if (!dbConn->FirstInTransaction(QStringLiteral("numeracion_lotes"))) return;
    // A plain update of the row's key: Galera certifies it as a write of that key on every
    // node. A database without the row (an older copy) gets it, and numbers safely from then on.
    TDbQuery q(dbConn.get(), QStringLiteral("qryNumeracion"));
    q.SetSQL(QStringLiteral("UPDATE ge_lotes_numeracion SET usos = usos + 1 WHERE id = 1"));
    q.ExecSQL();
    // A hit means the row exists; the upsert below also covers a row inserted by another session
    // between the two statements.
    if (q.RowsAffected() > 0) return;
    q.SetSQL(QStringLiteral("INSERT INTO ge_lotes_numeracion (id, usos) VALUES (1, 1) ON DUPLICATE KEY UPDATE usos = usos + 1"));
    q.ExecSQL();
}

int TdmgMain::GetNextCodigoLote()
{
    // An empty table gives COALESCE(NULL, 0) + 1 = 1.
    QString sql = QStringLiteral("SELECT COALESCE(MAX(codigo), 0) + 1 AS next_codigo FROM ge_lotes");
    if (dbConn->InTransaction()) {
        // Whoever numbers batches inside a transaction holds the numbering until it ends, so
        // two planners never hand out the same code. The read is a locking one: it sees what
        // others committed while this transaction waited, not the transaction's snapshot.
        TomarNumeracionLotes();
        sql += QStringLiteral(" LOCK IN SHARE MODE");
    }
    // Its own query: called once per batch, the statement stays prepared between calls.
    TDbQuery& q = *FqryNextCodigoLote;
    // Closed first, since the query may still be open from a previous call.
    q.Close();
    q.SetSQL(sql);
    q.Open();
    const qint64 next = q.FieldByName(QStringLiteral("next_codigo")).AsLargeInt();
    q.Close();
    // A highest code of 2147483647 gives 2147483648, which is over the int range and stops with a
    // message rather than wrapping.
    if (next > std::numeric_limits<int>::max())
        throw Exception(QStringLiteral("No quedan códigos de lote: el siguiente (%1) pasa del mayor admitido (%2).")
                            .arg(next).arg(std::numeric_limits<int>::max()));
    return static_cast<int>(next);
}

void TdmgMain::GuardarLote(int ACodigo, int AIdArticulo, int AIdObrador, const QDateTime& AFecha,
                           const QString& AObservaciones)
{
    qryExec->Close();
    qryExec->SetSQL(QStringLiteral(
        "INSERT INTO ge_lotes (codigo, codigo_antiguo, id_articulo, id_obrador, fecha, observaciones, activo, "
        "id_user_creator, id_user_update) VALUES (:codigo, :codigo_antiguo, :id_articulo, :id_obrador, :fecha, "
        ":observaciones, 1, :user, :user)"));
    qryExec->ParamByName(QStringLiteral("codigo")).SetAsInteger(ACodigo);
    // The old code column holds the decimal text of the new code, e.g. 1523 becomes "1523".
    qryExec->ParamByName(QStringLiteral("codigo_antiguo")).SetAsString(QString::number(ACodigo));
    TParam& articulo = qryExec->ParamByName(QStringLiteral("id_articulo"));
    // Zero or negative ids are stored as NULL rather than as a reference.
    AIdArticulo > 0 ? articulo.SetAsInteger(AIdArticulo) : articulo.Clear();
    TParam& obrador = qryExec->ParamByName(QStringLiteral("id_obrador"));
    AIdObrador > 0 ? obrador.SetAsInteger(AIdObrador) : obrador.Clear();
    qryExec->ParamByName(QStringLiteral("fecha")).SetAsDate(AFecha.date());
    TParam& obs = qryExec->ParamByName(QStringLiteral("observaciones"));
    const QString trimmed = AObservaciones.trimmed();
    // Blank or whitespace-only remarks are stored as NULL; others are stored trimmed.
    trimmed.isEmpty() ? obs.Clear() : obs.SetAsString(trimmed);
    TParam& user = qryExec->ParamByName(QStringLiteral("user"));
    qint64 userId = 0;
    // One parameter fills both user columns; a CurrentUserId that is not a positive integer leaves
    // both NULL.
    ToInteger(CurrentUserId, &userId) && userId > 0 ? user.SetAsInteger(userId) : user.Clear();
    qryExec->ExecSQL();
}

void TdmgMain::GuardarLote(const QString& AIDLote, const QString& AIDProducto, const QDateTime& AFecha)
{
    bool ok = false;
    // Text that is not an integer becomes 0: the code is inserted as 0, while the article, like
    // the workshop, ends up NULL.
    int codigo = AIDLote.toInt(&ok);
    if (!ok) codigo = 0;
    int articulo = AIDProducto.toInt(&ok);
    if (!ok) articulo = 0;
    GuardarLote(codigo, articulo, 0, AFecha, QString());
}

// ---- listings -----------------------------------------------------------------------------

void TdmgMain::RefreshLotes()
{
    // Shows the old code unless it is NULL or empty, and the recipe falls back to the article's
    // description, then to "(Sin Receta)". Only active batches, newest date first, with the id
    // breaking ties on the same date.
    qryLotes->SetSQL(QStringLiteral(
        "SELECT l.id, COALESCE(NULLIF(l.codigo_antiguo, ''), l.codigo) as codigo,        "
        "COALESCE(r.descripcion, a.descripcion, '(Sin Receta)') as receta,        a.descripcion as articulo, "
        "o.nombre as obrador, l.fecha, l.observaciones FROM ge_lotes l LEFT JOIN ob_recetas r ON l.id_receta = r.id "
        "LEFT JOIN ge_articulos a ON l.id_articulo = a.id LEFT JOIN ge_obradores o ON l.id_obrador = o.id "
        "WHERE l.activo = 1 ORDER BY l.fecha DESC, l.id DESC"));
    qryLotes->Open();
}

void TdmgMain::RefreshProductos(const QString& AFilter)
{
    QString sql = QStringLiteral("SELECT id, codigo, descripcion FROM ge_articulos");
    // An empty filter lists every article; otherwise it matches anywhere in the description, and
    // '%' or '_' typed in the filter act as LIKE wildcards.
    if (!AFilter.isEmpty()) sql += QStringLiteral("\nWHERE descripcion LIKE :filter");
    qryProductos->SetSQL(sql);
    if (!AFilter.isEmpty())
        qryProductos->ParamByName(QStringLiteral("filter")).SetAsString(QLatin1Char('%') + AFilter + QLatin1Char('%'));
    qryProductos->Open();
}

// ---- document numbering -------------------------------------------------------------------

QString TdmgMain::GetNextIDS(const QString& ATable)
{
    // The table name becomes part of the statement, so only a plain identifier is accepted.
    if (!IsPlainIdentifier(ATable))
        throw EDatabaseError(QStringLiteral("GetNextIDS: nombre de tabla no válido '%1'").arg(ATable));
    // Without a current company no statement runs and numbering starts at "1".
    if (CurrentCompanyId.isEmpty()) return QStringLiteral("1");
    qryExec->Close();
    // Per company, e.g. a highest numero of 41 gives "42"; a company without rows gives "1".
    qryExec->SetSQL(QStringLiteral("SELECT COALESCE(MAX(numero), 0) + 1 as next_num FROM ") + ATable +
                    QStringLiteral(" WHERE empresa_id = :emp"));
    qryExec->ParamByName(QStringLiteral("emp")).SetAsString(CurrentCompanyId);
    qryExec->Open();
    const QString next = qryExec->FieldByName(QStringLiteral("next_num")).AsString();
    qryExec->Close();
    return next;
}

QString TdmgMain::CleanUUID(const QString& AGUID)
{
    QString s = AGUID;
    // Removes every brace, not only leading and trailing ones: "{AB-12}" becomes "AB-12".
    return s.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
}

bool TdmgMain::GetSerieYNumeroDocumento(const QString& AEmpresaId, const QString& ATipoDoc, const QDateTime& AFecha,
                                        const QString& ACurrentSerie, QString& AOutSerie, int& AOutNumero)
{
    // The counter column comes from this fixed list, never from the caller's text.
    QString column = QStringLiteral("sig_numero_albaran");
    // Any type other than FACTURA or PRESUPUESTO, case-insensitively, uses the delivery-note
    // counter.
    if (ATipoDoc.compare(QLatin1String("FACTURA"), Qt::CaseInsensitive) == 0) column = QStringLiteral("sig_numero_factura");
    else if (ATipoDoc.compare(QLatin1String("PRESUPUESTO"), Qt::CaseInsensitive) == 0) column = QStringLiteral("sig_numero_presupuesto");
    const QDate d = AFecha.date();

    TDbQuery q(dbConn.get(), QStringLiteral("qrySerie"));
    auto accept = [&](TDbQuery& found) {
        AOutSerie = found.FieldByName(QStringLiteral("serie")).AsString();
        AOutNumero = found.FieldByName(QStringLiteral("sig_num")).AsInteger();
        return true;
    };

    // First choice: the caller's current series, if it is active for the company and the date lies
    // within its range, a NULL bound counting as open.
    if (!ACurrentSerie.isEmpty()) {
        q.SetSQL(QStringLiteral("SELECT serie, ") + column + QStringLiteral(" as sig_num, fecha_inicio, fecha_fin ") +
                 QStringLiteral("FROM ge_series ") + QStringLiteral("WHERE empresa_id = :emp AND serie = :ser AND activo = 1"));
        q.ParamByName(QStringLiteral("emp")).SetAsString(AEmpresaId);
        q.ParamByName(QStringLiteral("ser")).SetAsString(ACurrentSerie);
        q.Open();
        if (!q.IsEmpty()) {
            const TField& inicio = q.FieldByName(QStringLiteral("fecha_inicio"));
            const TField& fin = q.FieldByName(QStringLiteral("fecha_fin"));
            if ((inicio.IsNull() || inicio.AsDate() <= d) && (fin.IsNull() || fin.AsDate() >= d)) return accept(q);
        }
        q.Close();
    }

    // Second choice: the best active series valid on the date, the default series first, then
    // those with a start bound, then those with an end bound.
    q.SetSQL(QStringLiteral("SELECT serie, ") + column + QStringLiteral(" as sig_num ") + QStringLiteral("FROM ge_series ") +
             QStringLiteral("WHERE empresa_id = :emp AND activo = 1 ") +
             QStringLiteral("AND (fecha_inicio IS NULL OR fecha_inicio <= :fecha) ") +
             QStringLiteral("AND (fecha_fin IS NULL OR fecha_fin >= :fecha) ") +
             QStringLiteral("ORDER BY por_defecto DESC, (fecha_inicio IS NOT NULL) DESC, (fecha_fin IS NOT NULL) DESC LIMIT 1"));
    q.ParamByName(QStringLiteral("emp")).SetAsString(AEmpresaId);
    q.ParamByName(QStringLiteral("fecha")).SetAsDate(d);
    q.Open();
    if (!q.IsEmpty()) return accept(q);

    // Last resort: the company's default or any active series, whatever its dates.
    q.SetSQL(QStringLiteral("SELECT serie, ") + column + QStringLiteral(" as sig_num ") + QStringLiteral("FROM ge_series ") +
             QStringLiteral("WHERE empresa_id = :emp AND activo = 1 ") + QStringLiteral("ORDER BY por_defecto DESC LIMIT 1"));
    q.ParamByName(QStringLiteral("emp")).SetAsString(AEmpresaId);
    q.Open();
    if (!q.IsEmpty()) return accept(q);
    // No active series at all: returns false and leaves both outputs unchanged.
    return false;
}

// ---- prices -------------------------------------------------------------------------------

double TdmgMain::GetPrecioArticuloCliente(const QString& AClienteId, const QString& AArticuloId, const QDateTime& AFecha,
                                          double ADefaultPrice, double ACantidad)
{
    // A missing or "0" customer or article skips every lookup and returns the caller's price.
    if (AClienteId.isEmpty() || AClienteId == QLatin1String("0") || AArticuloId.isEmpty() ||
        AArticuloId == QLatin1String("0"))
        return ADefaultPrice;
    // 2.9 units look up prices for 2; anything below 1, such as 0.5 or a negative amount, is
    // looked up as 1.
    qint64 cantidad = static_cast<qint64>(ACantidad);   // truncated towards zero
    if (cantidad <= 0) cantidad = 1;
    const QDate fecha = AFecha.date();

    TDbQuery q(dbConn.get(), QStringLiteral("qryPrecio"));
    q.SetSQL(QStringLiteral("SELECT clientesgrupo_id FROM ge_clientes WHERE id = :cli"));
    BindId(q.ParamByName(QStringLiteral("cli")), AClienteId);
    q.Open();
    qint64 grupo = 0;
    // A customer missing or without a group stays at 0, which skips the group prices.
    if (!q.IsEmpty() && !q.Fields(0).IsNull()) grupo = q.Fields(0).AsLargeInt();

    if (grupo > 0) {
        // Among the group's matching rows, those with more bounds set win, then the most recently
        // created.
        q.SetSQL(QStringLiteral(
            "SELECT precio FROM ge_clientes_grupos_precios WHERE id_cliente_grupo = :grp AND id_articulo = :art AND "
            "(und_min IS NULL OR und_min <= :cant) AND (und_max IS NULL OR und_max >= :cant) AND (valido_desde IS NULL OR "
            "valido_desde <= :fecha) AND (valido_hasta IS NULL OR valido_hasta >= :fecha) ORDER BY (und_min IS NOT NULL) "
            "DESC, (und_max IS NOT NULL) DESC, (valido_desde IS NOT NULL) DESC, (valido_hasta IS NOT NULL) DESC, "
            "created_at DESC LIMIT 1"));
        q.ParamByName(QStringLiteral("grp")).SetAsInteger(grupo);
        BindId(q.ParamByName(QStringLiteral("art")), AArticuloId);
        q.ParamByName(QStringLiteral("cant")).SetAsInteger(cantidad);
        q.ParamByName(QStringLiteral("fecha")).SetAsDate(fecha);
        q.Open();
        if (!q.IsEmpty()) return q.FieldByName(QStringLiteral("precio")).AsFloat();
    }

    // Reached when there is no group or no group price: the customer's own price, again preferring
    // bounded rows and then the newest.
    q.SetSQL(QStringLiteral(
        "SELECT precio FROM ge_clientes_precios WHERE id_cliente = :cli AND id_articulo = :art AND (valido_desde IS NULL "
        "OR valido_desde <= :fecha) AND (valido_hasta IS NULL OR valido_hasta >= :fecha) ORDER BY (valido_desde IS NOT "
        "NULL) DESC, (valido_hasta IS NOT NULL) DESC, created_at DESC LIMIT 1"));
    BindId(q.ParamByName(QStringLiteral("cli")), AClienteId);
    BindId(q.ParamByName(QStringLiteral("art")), AArticuloId);
    q.ParamByName(QStringLiteral("fecha")).SetAsDate(fecha);
    q.Open();
    if (!q.IsEmpty()) return q.FieldByName(QStringLiteral("precio")).AsFloat();
    return ADefaultPrice;
}
