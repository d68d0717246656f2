/*
 * Chooses and locates the report template that prints a document type for a company and customer.
 * One table maps the many spellings of a type to a canonical name and a plural. Rows of
 * ge_formatosimpresion are read into TFormatoInfo values, with each stored file name resolved to a
 * disk path, and a fixed file name per type stands in when no row matches.
 * GetPlantillasDisponibles is the hub: the default-path lookup and the combo box loader both call
 * it, and MarcarPorDefecto writes the flag that orders its rows. Combo entries own heap
 * TFormatoItemObject instances, so LiberarFormatosCombo must empty a combo before it is refilled
 * or discarded.
 */
#include "uFormatosImpresionService.h"

#include "dmg_Main.h"
#include "uRutas.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <memory>

namespace {

// Accepted holds the trimmed, upper-case spellings that FindTipo matches. Canonical is what
// NormalizeTipoDoc returns and what the SQL compares with tipo_documento. Plural is what
// PluralTipoDoc returns and what the SQL compares with aplicar_a.
struct TTipoDoc {
    QStringList Accepted;
    QString Canonical;
    QString Plural;
};

// Accepted spellings (trimmed, upper case) of each document type.
const QList<TTipoDoc>& TiposDoc()
{
    static const QList<TTipoDoc> tipos = {
        {{"ALBARAN", "ALBARANES"}, "ALBARAN", "ALBARANES"},
        {{"FACTURA", "FACTURAS"}, "FACTURA", "FACTURAS"},
        {{"PRESUPUESTO", "PRESUPUESTOS"}, "PRESUPUESTO", "PRESUPUESTOS"},
        {{"PEDIDO", "PEDIDOS"}, "PEDIDO", "PEDIDOS"},
        {{"ETIQUETA_PRODUCTO", "ETIQUETAS DE PRODUCTOS", "ETIQUETA DE PRODUCTO", "ETIQUETAS PRODUCTO"},
         "ETIQUETA_PRODUCTO", "ETIQUETAS DE PRODUCTOS"},
        {{"ETIQUETA_CAJA", "ETIQUETAS DE CAJAS", "ETIQUETA DE CAJA", "ETIQUETAS CAJA"}, "ETIQUETA_CAJA",
         "ETIQUETAS DE CAJAS"},
        {{"ETIQUETA_MINIS", "ETIQUETAS MINIS", "ETIQUETA MINIS", "MINIS", "ETIQUETAS_MINIS"}, "ETIQUETA_MINIS",
         "ETIQUETAS MINIS"},
        {{"ETIQUETA_BULTO_ECI", "ETIQUETAS DE BULTOS ECI", "ETIQUETA DE BULTO ECI", "ETIQUETAS BULTO ECI",
          "ETIQUETA_BULTO"},
         "ETIQUETA_BULTO_ECI", "TODOS"},
        {{"FICHA_TECNICA", "FICHAS TECNICAS", "FICHA TECNICA"}, "FICHA_TECNICA", "FICHAS TECNICAS"},
        {{"RECETA", "RECETAS"}, "RECETA", "RECETAS"},
        {{"TARIFA_CLIENTE", "TARIFAS DE CLIENTES", "TARIFA CLIENTE"}, "TARIFA_CLIENTE", "TARIFAS DE CLIENTES"},
        {{"TARIFA_GRUPO", "TARIFAS DE GRUPOS", "TARIFA GRUPO"}, "TARIFA_GRUPO", "TARIFAS DE GRUPOS"},
        {{"TODOS", "GENERAL"}, "GENERAL", "TODOS"},
    };
    return tipos;
}

// Linear search that returns the first entry whose spellings contain the key, e.g. " facturas "
// finds the FACTURA entry. An unknown value gives nullptr, and each caller supplies its own
// fallback.
const TTipoDoc* FindTipo(const QString& value)
{
    const QString key = value.trimmed().toUpper();
    for (const TTipoDoc& t : TiposDoc())
        if (t.Accepted.contains(key)) return &t;
    return nullptr;
}

// The order-picking template, offered for PEDIDO even when no row registers it.
const QString PickingFile = QStringLiteral("Pedido_Preparacion.fr3");

// Stored names may be Windows paths: both separators end the folder part.
QString FileNamePart(const QString& path)
{
    // lastIndexOf gives -1 when a separator is absent, so max(-1, -1) + 1 keeps the whole string.
    // "C:\rep/Factura.fr3" gives "Factura.fr3".
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    // A folder that carries the template's name does not count as found.
    return info.exists() && info.isFile();
}

bool DatabaseReady(bool requireLive)
{
    // requireLive is used only by the listing, which needs an open connection. The lookup by id
    // and MarcarPorDefecto check only that the connection object exists.
    if (!dmgMain || !dmgMain->dbConn) return false;
    return !requireLive || dmgMain->dbConn->Connected();
}

// pordefecto and activo may be boolean or integer columns.
bool FlagValue(const TField& f)
{
    // For a non-boolean column only exactly 1 is true, so a stored 2 reads as false.
    if (f.DataType() == TFieldType::Boolean) return f.AsBoolean();
    return f.AsInteger() == 1;
}

const QString ListSql = QStringLiteral(
    "SELECT id, ide, tipo_documento, descripcion, archivo, aplicar_a, cliente_id, pordefecto, activo "
    "FROM ge_formatosimpresion WHERE activo = 1 AND ide = :ide   AND (    aplicar_a = :tipo_plural     OR "
    "aplicar_a = :tipo     OR aplicar_a = 'TODOS'     OR tipo_documento = :tipo     OR (tipo_documento = "
    "'GENERAL' AND LOWER(archivo) LIKE :like_arch)  )   AND (:cliente_id < 0 OR cliente_id IS NULL OR cliente_id = "
    "0 OR cliente_id = :cliente_id) ORDER BY pordefecto DESC, descripcion ASC");

TFormatoInfo ReadFormato(const TDbQuery& q)
{
    TFormatoInfo info;
    info.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
    info.EmpresaId = q.FieldByName(QStringLiteral("ide")).AsInteger();
    info.TipoDocumento = q.FieldByName(QStringLiteral("tipo_documento")).AsString();
    info.Archivo = q.FieldByName(QStringLiteral("archivo")).AsString().trimmed();
    info.Descripcion = q.FieldByName(QStringLiteral("descripcion")).AsString().trimmed();
    // completeBaseName drops only the last suffix, so "C:\x\Factura.v2.fr3" is described as
    // "Factura.v2".
    if (info.Descripcion.isEmpty()) info.Descripcion = QFileInfo(FileNamePart(info.Archivo)).completeBaseName();
    info.AplicarA = q.FieldByName(QStringLiteral("aplicar_a")).AsString();
    info.ClienteId = q.FieldByName(QStringLiteral("cliente_id")).AsInteger();   // NULL reads as 0
    info.PorDefecto = FlagValue(q.FieldByName(QStringLiteral("pordefecto")));
    info.Activo = FlagValue(q.FieldByName(QStringLiteral("activo")));
    // Each row read checks the disk to resolve its path.
    info.RutaCompleta = TFormatosImpresionService::ResolverRutaArchivo(info.Archivo);
    return info;
}

}  // namespace

// Also gives nullptr for an entry whose data holds no TFormatoItemObject pointer, such as the
// fallback entry that CargarComboFormatos adds without data.
TFormatoItemObject* FormatoItemAt(const QComboBox* AComboBox, int AIndex)
{
    if (!AComboBox || AIndex < 0 || AIndex >= AComboBox->count()) return nullptr;
    return AComboBox->itemData(AIndex).value<TFormatoItemObject*>();
}

void LiberarFormatosCombo(QComboBox* AComboBox)
{
    if (!AComboBox) return;
    // Each entry's data is reset after its object is deleted, so no entry is left pointing at
    // freed memory. Clearing under the blocker keeps index-change handlers from running while the
    // combo empties.
    for (int i = 0; i < AComboBox->count(); ++i) {
        delete FormatoItemAt(AComboBox, i);
        AComboBox->setItemData(i, QVariant());
    }
    const QSignalBlocker silent(AComboBox);
    AComboBox->clear();
}

QString TFormatosImpresionService::NormalizeTipoDoc(const QString& AValue)
{
    const TTipoDoc* t = FindTipo(AValue);
    // An unknown type passes through trimmed and upper-cased: "recibo " gives "RECIBO".
    return t ? t->Canonical : AValue.trimmed().toUpper();
}

QString TFormatosImpresionService::PluralTipoDoc(const QString& AValue)
{
    const TTipoDoc* t = FindTipo(AValue);
    return t ? t->Plural : QStringLiteral("TODOS");
}

QString TFormatosImpresionService::GetFallbackTemplate(const QString& ATipoDoc)
{
    static const QList<QPair<QStringList, QString>> files = {
        {{"ALBARAN"}, "Albaran.fr3"},
        {{"FACTURA"}, "Factura.fr3"},
        {{"PRESUPUESTO"}, "Presupuesto.fr3"},
        {{"PEDIDO"}, "Pedido.fr3"},
        {{"ETIQUETA_PRODUCTO"}, "EtiquetaProducto.fr3"},
        {{"ETIQUETA_CAJA"}, "EtiquetaCaja.fr3"},
        {{"ETIQUETA_MINIS", "ETIQUETA_MINI", "MINIS"}, "EtiquetaMinis.fr3"},
        {{"FICHA_TECNICA"}, "FichaTecnica.fr3"},
        {{"RECETA"}, "RecetaDetalle.fr3"},
        {{"TARIFA_CLIENTE"}, "TarifaPreciosCliente.fr3"},
        {{"TARIFA_GRUPO"}, "TarifaPreciosGrupo.fr3"},
        {{"ETIQUETA_BULTO_ECI", "ETIQUETA_BULTO"}, "EtiquetaBultoECI.fr3"},
    };
    const QString key = ATipoDoc.trimmed().toUpper();
    for (const auto& [values, file] : files)
        if (values.contains(key)) return file;
    // An unknown type keeps the argument exactly as given, untrimmed and in its own case: "Recibo"
    // gives "Recibo.fr3".
    return ATipoDoc + QStringLiteral(".fr3");
}

QString TFormatosImpresionService::ResolverRutaArchivo(const QString& ANombreArchivo)
{
    // Searches from the executable's folder and the process's working folder, in native
    // separators.
    return ResolverRutaArchivo(ANombreArchivo, CarpetaEjecutable(), QDir::toNativeSeparators(QDir::currentPath()));
}

QString TFormatosImpresionService::ResolverRutaArchivo(const QString& ANombreArchivo, const QString& AExeDir,
                                                       const QString& ACurrentDir)
{
    const QString nombre = ANombreArchivo.trimmed();
    if (nombre.isEmpty()) return {};
    // A name that already reaches an existing file, absolute or relative to the working folder, is
    // used unchanged.
    if (FileExists(nombre)) return nombre;

    QString file = FileNamePart(nombre);
    // Any folder part of the name is dropped, and ".fr3" is added only when no suffix exists.
    // "Factura" becomes "Factura.fr3", but "Factura.v2" is kept as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".fr3");

    const QString exe = ConSeparadorFinal(AExeDir);
    const QString sep = QDir::separator();
    const QString up = QStringLiteral("..") + sep;
    const QString reportes = QStringLiteral("reportes") + sep;
    // The search order is: the executable's reportes folder, that folder one and two levels up,
    // reportes/samples, the working folder's reportes, and finally reportes relative to the
    // process.
    const QStringList candidates = {
        exe + reportes + file,
        exe + up + reportes + file,
        exe + up + up + reportes + file,
        exe + reportes + QStringLiteral("samples") + sep + file,
        ConSeparadorFinal(ACurrentDir) + reportes + file,
        reportes + file,
    };
    for (const QString& c : candidates)
        if (FileExists(c)) return c;
    // When no candidate exists, the path in the executable's reportes folder is returned. Callers
    // therefore get a non-empty path that may not exist; only an empty name gives an empty result.
    return candidates.front();
}

TFormatoInfoArray TFormatosImpresionService::GetPlantillasDisponibles(const QString& ATipoDoc, int AEmpresaId,
                                                                      int AClienteId)
{
    TFormatoInfoArray list;
    // Without a live connection the result is empty at once, so even the PEDIDO picking entry is
    // not added.
    if (!DatabaseReady(true)) return list;
    const QString t = ATipoDoc.trimmed().toUpper();
    const QString plural = PluralTipoDoc(t);
    const QString tipo = NormalizeTipoDoc(t);
    try {
        auto q = std::make_unique<TDbQuery>(dmgMain->dbConn.get());
        q->SetSQL(ListSql);
        q->ParamByName(QStringLiteral("ide")).SetAsInteger(AEmpresaId);
        q->ParamByName(QStringLiteral("tipo")).SetAsString(tipo);
        q->ParamByName(QStringLiteral("tipo_plural")).SetAsString(plural);
        // For FACTURA this binds "factura%", which LOWER(archivo) in the SQL matches
        // case-insensitively.
        q->ParamByName(QStringLiteral("like_arch")).SetAsString(tipo.toLower() + QLatin1Char('%'));
        q->ParamByName(QStringLiteral("cliente_id")).SetAsInteger(AClienteId);
        q->Open();
        // The retry keeps the same type and customer filters and changes only the company.
        if (q->IsEmpty() && AEmpresaId != 1) {
            // Company 1 holds the shared template set.
            q->Close();
            q->ParamByName(QStringLiteral("ide")).SetAsInteger(1);
            q->Open();
        }
        for (q->First(); !q->Eof(); q->Next()) list.append(ReadFormato(*q));
    } catch (const std::exception&) {
        // Rows already read are dropped, so a failure part-way gives an empty list. The picking
        // step below still runs.
        list.clear();
    }
    // The picking template is appended last, with Id 0 and not marked default. This happens only
    // when no row stores exactly that file name (ignoring case) and the resolved file exists.
    if (tipo == QLatin1String("PEDIDO")) {
        const bool listed = std::any_of(list.begin(), list.end(), [](const TFormatoInfo& f) {
            return f.Archivo.compare(PickingFile, Qt::CaseInsensitive) == 0;
        });
        const QString ruta = ResolverRutaArchivo(PickingFile);
        if (!listed && FileExists(ruta)) {
            TFormatoInfo picking;
            picking.Id = 0;
            picking.EmpresaId = AEmpresaId;
            picking.TipoDocumento = QStringLiteral("PEDIDO");
            picking.Descripcion = QStringLiteral("Preparación de Pedido (Picking)");
            picking.Archivo = PickingFile;
            picking.AplicarA = QStringLiteral("TODOS");
            picking.ClienteId = 0;
            picking.PorDefecto = false;
            picking.Activo = true;
            picking.RutaCompleta = ruta;
            list.append(picking);
        }
    }
    return list;
}

QString TFormatosImpresionService::GetRutaPlantillaDefecto(const QString& ATipoDoc, int AEmpresaId, int AClienteId)
{
    // The choice goes in order: a row for this exact customer (only when the id is positive), then
    // the first default, then the per-type fallback file when nothing is listed, then the first
    // row.
    const TFormatoInfoArray list = GetPlantillasDisponibles(ATipoDoc, AEmpresaId, AClienteId);
    if (AClienteId > 0)
        for (const TFormatoInfo& f : list)
            if (f.ClienteId == AClienteId) return f.RutaCompleta;
    for (const TFormatoInfo& f : list)
        if (f.PorDefecto) return f.RutaCompleta;
    if (list.isEmpty()) return ResolverRutaArchivo(GetFallbackTemplate(ATipoDoc));
    return list.first().RutaCompleta;
}

QString TFormatosImpresionService::GetRutaPlantillaPorId(int AIdFormato)
{
    // Ids of 0 or below, including the picking entry's 0, give an empty result. The query reads
    // any row by id, regardless of company or active flag, and the resolved path may not exist.
    if (AIdFormato <= 0 || !DatabaseReady(false)) return {};
    try {
        auto q = std::make_unique<TDbQuery>(dmgMain->dbConn.get());
        q->SetSQL(QStringLiteral("SELECT archivo FROM ge_formatosimpresion WHERE id = :id"));
        q->ParamByName(QStringLiteral("id")).SetAsInteger(AIdFormato);
        q->Open();
        if (q->IsEmpty()) return {};
        return ResolverRutaArchivo(q->FieldByName(QStringLiteral("archivo")).AsString());
    } catch (const std::exception&) {
        return {};
    }
}

void TFormatosImpresionService::CargarComboFormatos(QComboBox* AComboBox, const QString& ATipoDoc, int AEmpresaId,
                                                    int AClienteId, int ASelectedId)
{
    if (!AComboBox) return;
    // Frees the previous entries before the new list is read. The blocker below keeps the
    // additions and the final selection from emitting signals.
    LiberarFormatosCombo(AComboBox);
    const QSignalBlocker silent(AComboBox);
    const TFormatoInfoArray list = GetPlantillasDisponibles(ATipoDoc, AEmpresaId, AClienteId);
    if (list.isEmpty()) {
        // A lone entry whose text is the fallback file name and which carries no data, so
        // FormatoItemAt returns nullptr for it.
        AComboBox->addItem(GetFallbackTemplate(ATipoDoc));
        AComboBox->setCurrentIndex(0);
        return;
    }
    int selected = -1, byDefault = -1;
    for (const TFormatoInfo& f : list) {
        // The text is "Descripcion (Archivo)" unless the description equals the file name ignoring
        // case, in which case only the file name is shown.
        const bool describe = !f.Descripcion.isEmpty() && f.Descripcion.compare(f.Archivo, Qt::CaseInsensitive) != 0;
        const QString text = describe ? f.Descripcion + QStringLiteral(" (") + f.Archivo + QLatin1Char(')') : f.Archivo;
        AComboBox->addItem(text, QVariant::fromValue(new TFormatoItemObject(f)));
        const int index = AComboBox->count() - 1;
        if (ASelectedId > 0 && f.Id == ASelectedId && selected < 0) selected = index;
        if (f.PorDefecto && byDefault < 0) byDefault = index;
    }
    // The selected index is the first row with ASelectedId, else the first default, else index 0.
    AComboBox->setCurrentIndex(selected >= 0 ? selected : byDefault >= 0 ? byDefault : 0);
}

bool TFormatosImpresionService::MarcarPorDefecto(int AIdFormato, const QString& ATipoDoc, int AEmpresaId)
{
    if (!DatabaseReady(false)) return false;
    const QString tipo = NormalizeTipoDoc(ATipoDoc);
    const QString plural = PluralTipoDoc(ATipoDoc);
    try {
        auto q = std::make_unique<TDbQuery>(dmgMain->dbConn.get());
        q->SetSQL(QStringLiteral("UPDATE ge_formatosimpresion SET pordefecto = 0 WHERE ide = :ide AND (tipo_documento = "
                                 ":tipo OR aplicar_a = :tipo_plural OR aplicar_a = :tipo)"));
        q->ParamByName(QStringLiteral("ide")).SetAsInteger(AEmpresaId);
        q->ParamByName(QStringLiteral("tipo")).SetAsString(tipo);
        q->ParamByName(QStringLiteral("tipo_plural")).SetAsString(plural);
        q->ExecSQL();
        // The chosen row is then flagged by id alone, whatever its company or type.
        q->SetSQL(QStringLiteral("UPDATE ge_formatosimpresion SET pordefecto = 1 WHERE id = :id"));
        q->ParamByName(QStringLiteral("id")).SetAsInteger(AIdFormato);
        q->ExecSQL();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
