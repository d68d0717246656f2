/*
 * Turns an exception from a database operation into a TDbErrorDetails: a category, a Spanish
 * message for the user, and the SQLSTATE, constraint, table and column names found in the server's
 * text. Only EDbEngineError carries an engine entry, and only its first entry is analysed; any
 * other exception can only be recognised as a lost connection by its words. Classification tries
 * the state and code lists first and falls back to keywords, then each category picks its message.
 * HandleDbError shows the result in the error dialog, DbErrorText gives just the user's message,
 * and DbErrorDetailsText builds the technical report.
 */
#include "uDbErrorHandler.h"
#include "frm_DbErrorDialog.h"
#include "uExceptions.h"
#include "uTextMatch.h"

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <initializer_list>

namespace {

// Multi-line messages and the report join their lines with CR LF.
const QString CrLf = QStringLiteral("\r\n");

// Exact, case-sensitive comparison against each candidate.
bool OneOf(const QString& value, std::initializer_list<const char*> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(), [&](const char* c) { return value == QLatin1String(c); });
}

bool OneOf(int value, std::initializer_list<int> candidates)
{
    return std::find(candidates.begin(), candidates.end(), value) != candidates.end();
}

// Lower case one character at a time, so that positions found in the copy are positions in
// the original text too.
QString LowerSameLength(const QString& text)
{
    QString low = text;
    for (QChar& c : low) c = c.toLower();
    return low;
}

QString MessageOf(const std::exception& E)
{
    // The program's own Exception gives Message(); any other std::exception gives what() read as
    // UTF-8.
    if (const auto* e = dynamic_cast<const Exception*>(&E)) return e->Message();
    return QString::fromUtf8(E.what());
}

QString ActiveModuleName()
{
    const QWidget* active = QApplication::activeWindow();
    // With no active window a fixed label is used. A window without a caption gives its class
    // name; otherwise the result is "caption (class)".
    if (!active) return QStringLiteral("Módulo del Sistema");
    const QString className = QString::fromLatin1(active->metaObject()->className());
    const QString caption = active->windowTitle();
    return caption.isEmpty() ? className : QStringLiteral("%1 (%2)").arg(caption, className);
}

// The text between a marker such as `table "` and the next double quote, cut from the
// original message; empty when the marker is absent or the quote is not closed within 200
// characters.
bool QuotedName(const QString& low, const QString& original, const char* marker, QString* name)
{
    const QString m = QString::fromLatin1(marker);
    const qsizetype at = low.indexOf(m);
    if (at < 0) return false;
    const qsizetype start = at + m.size();
    const qsizetype close = low.indexOf(QLatin1Char('"'), start);
    // The match is found in the lowered text but cut from the original, so the name keeps its
    // case. Example: in `... table "Lotes" ...` the name is "Lotes". If no quote closes within 200
    // characters of the start, the result is false and name is left as it was.
    if (close < 0 || close >= start + 200) return false;
    *name = original.mid(start, close - start);
    return true;
}

// Five characters after the word "sqlstate", skipping what is neither a digit nor a letter.
QString SqlStateFromText(const QString& low, const QString& original)
{
    const qsizetype at = low.indexOf(QLatin1String("sqlstate"));
    if (at < 0) return {};
    // 8 is the length of "sqlstate", so the scan starts just after the word.
    qsizetype p = at + 8;
    const auto isCodeChar = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); };
    while (p < low.size() && !isCodeChar(low[p])) ++p;
    // Once the first digit or letter is found, the next five characters are taken as they are.
    // Example: "SQLSTATE[40p01]" gives "40P01"; upper case matches PrimaryType's literals.
    if (p + 5 > low.size()) return {};
    return original.mid(p, 5).toUpper();
}

TDbErrorType PrimaryType(const QString& state, int code, const QString& low)
{
    // Order decides: the first category that matches wins, so a text saying both "deadlock" and
    // "connection" is a deadlock. state holds either the SQLSTATE found in the text or the engine
    // code as digits, so a code like 23505 matches through either test.
    if (state == QLatin1String("23505") || OneOf(code, {23505, 1062, 1169})) return detDuplicateKey;
    if (state == QLatin1String("23503") || OneOf(code, {23503, 1215, 1216, 1217, 1451, 1452})) return detForeignKey;
    if (state == QLatin1String("23502") || OneOf(code, {23502, 1048, 1364})) return detNotNull;
    if (state == QLatin1String("22001") || OneOf(code, {22001, 1265, 1406})) return detDataTruncation;
    if (OneOf(state, {"40001", "40P01"}) || code == ErDeadlock || ContainsAny(low, {"deadlock", "bloqueo"})) return detDeadlock;
    if (state == QLatin1String("42501") || OneOf(code, {1044, 1045, 1142, 1143}) ||
        ContainsAny(low, {"permission", "privilege", "acceso denegado"}))
        return detPermissionDenied;
    if (OneOf(state, {"42703", "42P01"}) || OneOf(code, {1054, 1146, 1072}) || ContainsAny(low, {"columna", "tabla"}))
        return detStructureError;
    if (OneOf(state, {"08001", "08004", "08006"}) || OneOf(code, {2002, 2003, 2005, 2006, 2013, 2055, 1053, 1927}) ||
        ContainsAny(low, {"connection", "lost connection", "no se pudo conectar"}))
        return detConnectionLost;
    return detOther;
}

// Used only when PrimaryType gives detOther; again the first keyword group that matches decides.
TDbErrorType KeywordType(const QString& low)
{
    if (ContainsAny(low, {"unique", "duplicado", "duplicate key"})) return detDuplicateKey;
    if (ContainsAny(low, {"foreign key", "integridad", "referencia"})) return detForeignKey;
    if (ContainsAny(low, {"not null", "no puede ser nulo", "violates not-null"})) return detNotNull;
    if (ContainsAny(low, {"too long", "truncation", "demasiado largo"})) return detDataTruncation;
    if (ContainsAny(low, {"deadlock", "bloqueo", "concurrencia"})) return detDeadlock;
    if (ContainsAny(low, {"permiso", "privilege", "acceso denegado"})) return detPermissionDenied;
    if (ContainsAny(low, {"no existe la columna", "columna", "no existe la relación"})) return detStructureError;
    return detOther;
}

QString DuplicateKeyMessage(const QString& constraint)
{
    struct TRule {
        const char* Equals;
        const char* Contains;
        const char* Message;
    };
    // A rule matches by the whole constraint name (ignoring case) or by its Contains part
    // appearing in the lowered name; the first matching rule wins. Example: "UK_ARTICULOS_CODIGO"
    // matches the first rule by name.
    static const TRule rules[] = {
        {"uk_articulos_codigo", "articulos_codigo",
         "El código del artículo introducido ya está registrado para otro artículo. Por favor, introduzca un código diferente."},
        {"lotes_codigo_key", "lotes_codigo", "El código de lote generado o introducido ya existe en el sistema. Debe ser único."},
        {"albaranes_empresa_id_serie_numero_key", "albaranes_numero",
         "Ya existe un albarán con la misma Serie y Número para esta empresa."},
        {"empresas_cif_nif_key", "empresas_cif",
         "El CIF/NIF introducido ya pertenece a otra empresa registrada en la base de datos."},
        {"clientes_cif_nif_key", "clientes_cif", "El CIF/NIF introducido ya pertenece a otro cliente registrado."},
    };
    const QString generic = QStringLiteral("Ya existe un registro con los mismos datos en el sistema (Clave Duplicada).");
    if (constraint.isEmpty()) return generic;
    const QString low = constraint.toLower();
    for (const TRule& r : rules)
        if (constraint.compare(QLatin1String(r.Equals), Qt::CaseInsensitive) == 0 || low.contains(QLatin1String(r.Contains)))
            return QString::fromUtf8(r.Message);
    return generic;
}

QString ForeignKeyMessage(const QString& low, const QString& sqlText, const QString& constraint)
{
    // Counts as a deletion when the server text says "still referenced" or the SQL contains
    // "delete" in any case. Otherwise the message says the record points at something that does
    // not exist.
    const bool deletion = low.contains(QLatin1String("still referenced")) || sqlText.toLower().contains(QLatin1String("delete"));
    if (!deletion)
        return QStringLiteral(
            "No se puede guardar el registro porque hace referencia a un elemento (artículo, cliente, empresa, etc.) que no "
            "existe en el sistema.");
    const QString name = constraint.toLower();
    if (!name.isEmpty()) {
        if (name.contains(QLatin1String("fk_lotes_articulos")))
            return QStringLiteral("No se puede eliminar este artículo porque existen lotes registrados que hacen referencia a él.");
        if (name.contains(QLatin1String("fk_lineas_albaranes")))
            return QStringLiteral("No se puede eliminar este albarán o artículo porque contiene líneas de detalle registradas.");
        if (name.contains(QLatin1String("fk_albaranes_clientes")))
            return QStringLiteral("No se puede eliminar este cliente porque ya tiene albaranes o facturas creadas.");
    }
    return QStringLiteral(
        "No se puede eliminar el registro porque tiene información relacionada vinculada en el sistema (ej. albaranes, "
        "líneas, lotes o movimientos asociados).");
}

// " «name»" from the client library's "Unknown server host 'name' (-2)", else empty.
QString QuotedHost(const QString& message)
{
    // Example: "Unknown server host 'srv1' (-2)" gives " «srv1»". An empty pair of quotes or a
    // missing closing quote gives an empty string, so the message just has no name.
    const qsizetype open = message.indexOf(QLatin1Char('\''));
    const qsizetype close = open < 0 ? -1 : message.indexOf(QLatin1Char('\''), open + 1);
    return close > open + 1 ? QStringLiteral(" «%1»").arg(message.mid(open + 1, close - open - 1)) : QString();
}

const QString ConnectionLostGeneric = QStringLiteral(
    "No se ha podido establecer conexión con el servidor de base de datos. Por favor, compruebe su conexión de red o la "
    "disponibilidad del servidor.");

}  // namespace

TDbErrorDetails AnalyzeDbError(const std::exception& E, const QString& SqlText, const QString& ModuleName,
                               const QString& ProcedureName)
{
    const QString message = MessageOf(E);
    TDbErrorDetails d;
    d.OriginalMessage = message;
    d.SqlText = SqlText;
    // The raw text stays as the user's message for a non-engine error that is not about the
    // connection, and for an engine error with no entries.
    d.FriendlyMessage = message;
    // A blank module name falls back to the active window.
    d.ModuleName = ModuleName.trimmed().isEmpty() ? ActiveModuleName() : ModuleName.trimmed();
    if (!ProcedureName.trimmed().isEmpty()) d.ProcedureName = ProcedureName.trimmed();

    const auto* engine = dynamic_cast<const EDbEngineError*>(&E);
    if (!engine) {
        // Without an engine entry, only these words (including "timeout" and "socket") change the
        // category.
        if (ContainsAny(LowerSameLength(message), {"timeout", "socket", "connection", "lost connection", "no se pudo conectar"})) {
            d.ErrorType = detConnectionLost;
            d.FriendlyMessage = ConnectionLostGeneric;
        }
        return d;
    }
    if (engine->ErrorCount() == 0) return d;

    const TDbErrorEntry& entry = engine->Errors(0);
    const int code = entry.ErrorCode;
    // Starts as the engine code in digits, so PrimaryType's state comparisons can match codes too;
    // a SQLSTATE found in the text replaces it.
    d.SqlState = QString::number(code);
    d.ConstraintName = entry.ObjName;
    // The entry's own message, without whatever the program wrote before it in the exception text.
    d.OriginalMessage = entry.Message;
    const QString low = LowerSameLength(entry.Message);
    if (const QString state = SqlStateFromText(low, entry.Message); !state.isEmpty()) d.SqlState = state;

    d.ErrorType = PrimaryType(d.SqlState, code, low);
    if (d.ErrorType == detOther) d.ErrorType = KeywordType(low);

    QString quoted;
    if (QuotedName(low, entry.Message, "table \"", &quoted)) d.TableName = quoted;
    // A constraint named by the engine entry takes priority over one quoted in the text.
    if (d.ConstraintName.isEmpty() && QuotedName(low, entry.Message, "constraint \"", &quoted)) d.ConstraintName = quoted;

    switch (d.ErrorType) {
    case detDuplicateKey: d.FriendlyMessage = DuplicateKeyMessage(d.ConstraintName); break;
    case detForeignKey: d.FriendlyMessage = ForeignKeyMessage(low, SqlText, d.ConstraintName); break;
    case detNotNull:
        d.FriendlyMessage = QStringLiteral("Hay datos obligatorios requeridos por la base de datos que no se han introducido.");
        // A quoted column name, when present, is shown to the user and stored as the field.
        if (QuotedName(low, entry.Message, "column \"", &quoted)) {
            d.FieldName = quoted;
            d.FriendlyMessage =
                QStringLiteral("El campo obligatorio \"%1\" no puede dejarse en blanco. Por favor, introduzca un valor válido.").arg(quoted);
        }
        break;
    case detDataTruncation:
        d.FriendlyMessage = QStringLiteral(
            "Ha introducido un texto demasiado largo. Supera el límite de caracteres permitido para ese campo en la base de datos.");
        break;
    case detConnectionLost:
        d.FriendlyMessage =
            QStringLiteral("Se ha perdido o no se ha podido establecer la conexión con el servidor central de la base de datos.") + CrLf +
            QStringLiteral("Por favor, verifique que tiene acceso a Internet o a la red local y vuelva a intentarlo.");
        // A misspelt server name is not a network fault: say what to correct.
        if (code == 2005)
            d.FriendlyMessage = QStringLiteral("No se encuentra el servidor de base de datos%1.").arg(QuotedHost(entry.Message)) + CrLf +
                                QStringLiteral("Por favor, compruebe el nombre del servidor en la configuración de la conexión.");
        break;
    case detDeadlock:
        d.FriendlyMessage =
            QStringLiteral("Conflicto de concurrencia: El registro que intenta modificar está bloqueado temporalmente por otro usuario.") +
            CrLf + QStringLiteral("Por favor, espere unos segundos e intente guardar de nuevo.");
        break;
    case detPermissionDenied:
        d.FriendlyMessage = QStringLiteral(
            "Acceso denegado: Su usuario no tiene los privilegios necesarios en la base de datos para realizar esta acción.");
        // A refused login is a wrong user or password, not a missing privilege.
        if (code == 1045)
            d.FriendlyMessage = QStringLiteral("Acceso denegado: el servidor de base de datos no ha aceptado el usuario o la contraseña.") +
                                CrLf + QStringLiteral("Por favor, compruebe los datos de acceso en la configuración de la conexión.");
        break;
    case detStructureError:
        d.FriendlyMessage = QStringLiteral("Error técnico de estructura: Se ha detectado una discrepancia entre la aplicación y la "
                                           "estructura actual de la base de datos.") +
                            CrLf +
                            QStringLiteral("Por favor, contacte con el servicio de asistencia técnica para actualizar el software.");
        break;
    case detOther:
        // The generic line is followed by the full exception message, including any text the
        // program put before the server's words.
        d.FriendlyMessage =
            QStringLiteral("Ha ocurrido un error inesperado al procesar la operación en la base de datos.") + CrLf + message;
        break;
    }
    return d;
}

void HandleDbError(const std::exception& E, const QString& SqlText, const QString& ModuleName, const QString& ProcedureName)
{
    // The analysed details are passed to the dialog's ShowError.
    TfrmDbErrorDialog::ShowError(AnalyzeDbError(E, SqlText, ModuleName, ProcedureName));
}

QString DbErrorText(const std::exception& E)
{
    const QString message = MessageOf(E);
    const auto* engine = dynamic_cast<const EDbEngineError*>(&E);
    // Without an engine entry the exception message is returned unchanged.
    if (!engine || engine->ErrorCount() == 0) return message;
    const QString raw = engine->Errors(0).Message;
    // A non-blank module name is passed so the active window is never consulted for text that is
    // thrown away.
    const QString friendly = AnalyzeDbError(E, {}, QStringLiteral("-")).FriendlyMessage;
    // What the program put before the server's text (the operation that failed) stays.
    const QString prefix = !raw.isEmpty() && message.endsWith(raw) ? message.left(message.size() - raw.size()) : QString();
    return prefix + friendly;
}

QString DbErrorCategoryLine(TDbErrorType type)
{
    switch (type) {
    case detDuplicateKey: return QStringLiteral("Categoría: Clave Duplicada (Unique Violation)");
    case detForeignKey: return QStringLiteral("Categoría: Integridad Referencial (Foreign Key)");
    case detNotNull: return QStringLiteral("Categoría: Campo Obligatorio Vacío (Not Null Violation)");
    case detDataTruncation: return QStringLiteral("Categoría: Truncado de Datos (String/Data Too Long)");
    case detConnectionLost: return QStringLiteral("Categoría: Conexión de Red Perdida (Connection Failure)");
    case detDeadlock: return QStringLiteral("Categoría: Conflicto de Bloqueo (Deadlock/Serialization)");
    case detPermissionDenied: return QStringLiteral("Categoría: Permiso Denegado (Insufficient Privilege)");
    case detStructureError: return QStringLiteral("Categoría: Incompatibilidad de Estructura (Db Schema Mismatch)");
    case detOther: break;
    }
    // detOther, and any value outside the enum, ends here.
    return QStringLiteral("Categoría: Otro Error de Base de Datos / Sistema");
}

QString DbErrorDetailsText(const TDbErrorDetails& details, const QDateTime& now)
{
    QStringList lines;
    // Lines with an empty value are left out. Patterns are read as UTF-8 because they contain
    // accented letters.
    const auto optional = [&lines](const char* pattern, const QString& value) {
        if (!value.isEmpty()) lines << QString::fromUtf8(pattern).arg(value);
    };
    lines << QStringLiteral("=== DETALLES TÉCNICOS DE ERROR DE BASE DE DATOS ===");
    // Date and time appear in the current locale's short format.
    lines << QStringLiteral("Fecha/Hora: %1").arg(QLocale().toString(now, QLocale::ShortFormat));
    optional("Módulo / Formulario Origen: %1", details.ModuleName);
    optional("Procedimiento / Evento: %1", details.ProcedureName);
    lines << DbErrorCategoryLine(details.ErrorType);
    optional("SQLSTATE: %1", details.SqlState);
    optional("Restricción (Constraint): %1", details.ConstraintName);
    optional("Tabla Afectada: %1", details.TableName);
    optional("Columna Afectada: %1", details.FieldName);
    // A blank line sets off the engine's text, and the SQL when there is one.
    lines << QString() << QStringLiteral("Mensaje original del motor:") << details.OriginalMessage;
    if (!details.SqlText.isEmpty()) lines << QString() << QStringLiteral("Sentencia SQL ejecutada:") << details.SqlText;
    return lines.join(CrLf);
}
