#pragma once
// Which report template prints a document of a given type for a company and customer: the
// templates registered in ge_formatosimpresion, the default among them, a fixed file name
// per type when nothing is registered, and where a stored file name lies on disk.
// The service keeps no state, never shows a message and lets no database error escape.

#include <QList>
#include <QMetaType>
#include <QString>

class QComboBox;

struct TFormatoInfo {
    int Id = 0;
    int EmpresaId = 0;
    QString TipoDocumento;
    QString Descripcion;
    QString Archivo;
    QString AplicarA;
    int ClienteId = 0;
    bool PorDefecto = false;
    bool Activo = false;
    QString RutaCompleta;
};

using TFormatoInfoArray = QList<TFormatoInfo>;

// One template carried by a combo box entry (as the entry's data). Whoever clears or destroys
// the combo box frees these (LiberarFormatosCombo).
class TFormatoItemObject {
public:
    explicit TFormatoItemObject(const TFormatoInfo& AInfo) : FInfo(AInfo) {}
    const TFormatoInfo& Info() const { return FInfo; }

private:
    TFormatoInfo FInfo;
};
Q_DECLARE_METATYPE(TFormatoItemObject*)

// The template object of a combo box entry, or nullptr.
TFormatoItemObject* FormatoItemAt(const QComboBox* AComboBox, int AIndex);
// Frees the template objects of every entry and clears the combo box.
void LiberarFormatosCombo(QComboBox* AComboBox);

class TFormatosImpresionService {
public:
    static QString ResolverRutaArchivo(const QString& ANombreArchivo);
    // The same search from given folders (each with or without a trailing separator).
    static QString ResolverRutaArchivo(const QString& ANombreArchivo, const QString& AExeDir, const QString& ACurrentDir);
    static QString GetRutaPlantillaDefecto(const QString& ATipoDoc, int AEmpresaId, int AClienteId);
    static QString GetRutaPlantillaPorId(int AIdFormato);
    static TFormatoInfoArray GetPlantillasDisponibles(const QString& ATipoDoc, int AEmpresaId, int AClienteId);
    static void CargarComboFormatos(QComboBox* AComboBox, const QString& ATipoDoc, int AEmpresaId, int AClienteId,
                                    int ASelectedId);
    static bool MarcarPorDefecto(int AIdFormato, const QString& ATipoDoc, int AEmpresaId);
    static QString GetFallbackTemplate(const QString& ATipoDoc);
    static QString NormalizeTipoDoc(const QString& AValue);
    static QString PluralTipoDoc(const QString& AValue);
};
