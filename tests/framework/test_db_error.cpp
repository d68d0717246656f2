/*
 * Tests the translation of database errors into a category, a SQLSTATE, an affected object and a
 * Spanish message, using synthetic engine errors and real failures from the server. AnalyzeDbError
 * produces the details record. DbErrorDetailsText and DbErrorCategoryLine turn it into the
 * technical text, and TfrmDbErrorDialog shows both texts with a collapsible details pane.
 * HandleDbError ties analysis and dialog together and shows the dialog modally through the
 * installed user interaction, so the dialog tests replace that interaction with a scripted one and
 * put the previous one back afterwards.
 */
#include "DbFixture.h"
#include "frm_DbErrorDialog.h"
#include "uDbErrorHandler.h"
#include "uDbQuery.h"
#include "uExceptions.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

// The screen a user was on when the error happened.
class TfrmOrdenesFabricacion : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// Builds an engine error with a single entry. The exception's own message defaults to the entry's
// message. Passing "outer" lets a test tell the two apart, because OriginalMessage comes from the
// entry while unclassified errors show the outer text.
EDbEngineError Engine(int code, const QString& message, const QString& objName = {}, const QString& outer = {})
{
    TDbErrorEntry e;
    e.ErrorCode = code;
    e.ObjName = objName;
    e.Message = message;
    return EDbEngineError(outer.isEmpty() ? message : outer, {e});
}

// The shared texts below are expected by more than one case in the table.
const QString GenericDuplicate = QStringLiteral("Ya existe un registro con los mismos datos en el sistema (Clave Duplicada).");
const QString DeletionText = QStringLiteral(
    "No se puede eliminar el registro porque tiene información relacionada vinculada en el sistema (ej. albaranes, líneas, "
    "lotes o movimientos asociados).");
const QString MissingReferenceText = QStringLiteral(
    "No se puede guardar el registro porque hace referencia a un elemento (artículo, cliente, empresa, etc.) que no existe en "
    "el sistema.");
const QString StructureText =
    QStringLiteral("Error técnico de estructura: Se ha detectado una discrepancia entre la aplicación y la estructura actual "
                   "de la base de datos.\r\nPor favor, contacte con el servicio de asistencia técnica para actualizar el software.");

// One row of the analysis table. Sql is what was executed, and it can decide the message for
// foreign keys. Empty fields mean the analysis must leave them empty. An empty Friendly skips only
// the message check.
struct TCase {
    const char* Name;
    EDbEngineError Error;
    QString Sql;
    TDbErrorType Type;
    QString SqlState;
    QString Constraint;
    QString Table;
    QString Field;
    QString Friendly;
};

// Each case runs through AnalyzeDbError with module "Pruebas". Some points the table pins down:
// with no SQLSTATE in the text, the error number becomes the SqlState ("1062"). A SQLSTATE token
// shorter than five characters ("400") also falls back to the number. SQLSTATE letters are
// upper-cased ("40p01" gives "40P01"). A quoted table name is taken only when its closing quote
// lies within 200 characters: 199 characters are accepted, 200 are not.
TEST(AnalyzeDbError, EngineErrorTable)
{
    const std::vector<TCase> cases = {
        {"1062 without sqlstate in the text", Engine(1062, QStringLiteral("Duplicate entry 'X1' for key 'codigo_barras'"), QStringLiteral("codigo_barras")), {},
         detDuplicateKey, QStringLiteral("1062"), QStringLiteral("codigo_barras"), {}, {}, GenericDuplicate},
        {"sqlstate after a colon, error number 0",
         Engine(0, QStringLiteral("ERROR: duplicate key value violates unique constraint \"lotes_codigo_key\" SQLSTATE: 23505")), {},
         detDuplicateKey, QStringLiteral("23505"), QStringLiteral("lotes_codigo_key"), {}, {},
         QStringLiteral("El código de lote generado o introducido ya existe en el sistema. Debe ser único.")},
        {"message ends too soon after sqlstate", Engine(1213, QStringLiteral("Lock wait; SQLSTATE: 400")), {}, detDeadlock,
         QStringLiteral("1213"), {}, {}, {},
         QStringLiteral("Conflicto de concurrencia: El registro que intenta modificar está bloqueado temporalmente por otro "
                        "usuario.\r\nPor favor, espere unos segundos e intente guardar de nuevo.")},
        {"lower-case sqlstate letters are kept upper", Engine(0, QStringLiteral("deadlock detected sqlstate=40p01")), {}, detDeadlock,
         QStringLiteral("40P01"), {}, {}, {}, QString()},
        {"1451 with DELETE", Engine(1451, QStringLiteral("Cannot delete or update a parent row: a foreign key constraint fails")),
         QStringLiteral("DELETE FROM ge_articulos WHERE id = :id"), detForeignKey, QStringLiteral("1451"), {}, {}, {}, DeletionText},
        {"1451 with DELETE and a known constraint",
         Engine(1451, QStringLiteral("... CONSTRAINT `fk_lotes_articulos` ..."), QStringLiteral("fk_lotes_articulos")),
         QStringLiteral("delete from ge_articulos"), detForeignKey, QStringLiteral("1451"), QStringLiteral("fk_lotes_articulos"), {}, {},
         QStringLiteral("No se puede eliminar este artículo porque existen lotes registrados que hacen referencia a él.")},
        {"1451 with INSERT", Engine(1451, QStringLiteral("Cannot add or update a child row")),
         QStringLiteral("INSERT INTO ge_lotes (articulo_id) VALUES (:a)"), detForeignKey, QStringLiteral("1451"), {}, {}, {},
         MissingReferenceText},
        {"still referenced counts as a deletion",
         Engine(0, QStringLiteral("update or delete on table \"clientes\" violates foreign key constraint \"fk_albaranes_clientes\" "
                                  "on table \"albaranes\" DETAIL: Key is still referenced SQLSTATE 23503")),
         QStringLiteral("UPDATE clientes SET id = 2"), detForeignKey, QStringLiteral("23503"), QStringLiteral("fk_albaranes_clientes"),
         QStringLiteral("clientes"), {}, QStringLiteral("No se puede eliminar este cliente porque ya tiene albaranes o facturas creadas.")},
        {"constraint name in capitals", Engine(1062, QStringLiteral("Duplicate entry 'A' for key 'UK_ARTICULOS_CODIGO'"),
                                               QStringLiteral("UK_ARTICULOS_CODIGO")),
         {}, detDuplicateKey, QStringLiteral("1062"), QStringLiteral("UK_ARTICULOS_CODIGO"), {}, {},
         QStringLiteral("El código del artículo introducido ya está registrado para otro artículo. Por favor, introduzca un "
                        "código diferente.")},
        {"constraint containing a known part", Engine(1062, QStringLiteral("dup"), QStringLiteral("idx_clientes_cif_2")), {},
         detDuplicateKey, QStringLiteral("1062"), QStringLiteral("idx_clientes_cif_2"), {}, {},
         QStringLiteral("El CIF/NIF introducido ya pertenece a otro cliente registrado.")},
        {"tabla and duplicado with an unlisted number", Engine(9999, QStringLiteral("Valor duplicado en la tabla de precios")), {},
         detStructureError, QStringLiteral("9999"), {}, {}, {}, StructureText},
        {"keyword fallback", Engine(9999, QStringLiteral("Valor duplicado")), {}, detDuplicateKey, QStringLiteral("9999"), {}, {}, {},
         GenericDuplicate},
        {"not null with the column marker",
         Engine(0, QStringLiteral("null value in column \"Nombre\" of relation \"clientes\" violates not-null constraint SQLSTATE "
                                  "23502")),
         {}, detNotNull, QStringLiteral("23502"), {}, {}, QStringLiteral("Nombre"),
         QStringLiteral("El campo obligatorio \"Nombre\" no puede dejarse en blanco. Por favor, introduzca un valor válido.")},
        {"not null without a closing quote", Engine(1048, QStringLiteral("null value in column \"Nombre") + QString(250, u'x')), {},
         detNotNull, QStringLiteral("1048"), {}, {}, {},
         QStringLiteral("Hay datos obligatorios requeridos por la base de datos que no se han introducido.")},
        {"mysql not null", Engine(1048, QStringLiteral("Column 'nombre' cannot be null")), {}, detNotNull, QStringLiteral("1048"), {},
         {}, {}, QStringLiteral("Hay datos obligatorios requeridos por la base de datos que no se han introducido.")},
        {"quote beyond 200 characters leaves the table empty",
         Engine(1146, QStringLiteral("table \"") + QString(200, u'a') + QStringLiteral("\" missing")), {}, detStructureError,
         QStringLiteral("1146"), {}, {}, {}, StructureText},
        {"quote just within 200 characters",
         Engine(1146, QStringLiteral("Table \"") + QString(199, u'A') + QStringLiteral("\" missing")), {}, detStructureError,
         QStringLiteral("1146"), {}, QString(199, u'A'), {}, StructureText},
        {"truncation", Engine(1406, QStringLiteral("Data too long for column 'nombre' at row 1")), {}, detDataTruncation,
         QStringLiteral("1406"), {}, {}, {},
         QStringLiteral("Ha introducido un texto demasiado largo. Supera el límite de caracteres permitido para ese campo en la "
                        "base de datos.")},
        {"permission", Engine(1142, QStringLiteral("INSERT command denied to user")), {}, detPermissionDenied, QStringLiteral("1142"), {},
         {}, {},
         QStringLiteral("Acceso denegado: Su usuario no tiene los privilegios necesarios en la base de datos para realizar esta "
                        "acción.")},
        {"server gone", Engine(2006, QStringLiteral("MySQL server has gone away")), {}, detConnectionLost, QStringLiteral("2006"), {},
         {}, {},
         QStringLiteral("Se ha perdido o no se ha podido establecer la conexión con el servidor central de la base de datos.\r\nPor "
                        "favor, verifique que tiene acceso a Internet o a la red local y vuelva a intentarlo.")},
        {"unclassified shows the generic text and the exception's own message",
         Engine(1205, QStringLiteral("Lock wait timeout exceeded"), {}, QStringLiteral("[dbConn] Lock wait timeout exceeded")), {},
         detOther, QStringLiteral("1205"), {}, {}, {},
         QStringLiteral("Ha ocurrido un error inesperado al procesar la operación en la base de datos.\r\n[dbConn] Lock wait timeout "
                        "exceeded")},
    };
    // For every case the original message must equal the first entry's message, not the
    // exception's outer message. The friendly message must never be empty.
    for (const TCase& c : cases) {
        const TDbErrorDetails d = AnalyzeDbError(c.Error, c.Sql, QStringLiteral("Pruebas"));
        // Labels any failure below with the case name.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(d.ErrorType, c.Type);
        EXPECT_EQ(d.SqlState, c.SqlState);
        EXPECT_EQ(d.ConstraintName, c.Constraint);
        EXPECT_EQ(d.TableName, c.Table);
        EXPECT_EQ(d.FieldName, c.Field);
        // A case with no expected text still goes through the non-empty check below.
        if (!c.Friendly.isEmpty()) {
            EXPECT_EQ(d.FriendlyMessage, c.Friendly);
        }
        EXPECT_EQ(d.OriginalMessage, c.Error.Errors(0).Message);
        EXPECT_EQ(d.SqlText, c.Sql);
        EXPECT_FALSE(d.FriendlyMessage.isEmpty());
    }
}

// Exceptions that carry no engine entries, or that are not database errors at all, keep their own
// message as the friendly one. Module and procedure names are trimmed.
TEST(AnalyzeDbError, ExceptionsWithoutEntriesKeepTheirOwnMessage)
{
    const EDbEngineError empty(QStringLiteral("Error interno del motor"), {});
    TDbErrorDetails d = AnalyzeDbError(empty, QStringLiteral("SELECT 1"), QStringLiteral("  frmPruebas  "), QStringLiteral(" btnGuardarClick "));
    EXPECT_EQ(d.ErrorType, detOther);
    EXPECT_EQ(d.FriendlyMessage, QStringLiteral("Error interno del motor"));
    EXPECT_EQ(d.OriginalMessage, QStringLiteral("Error interno del motor"));
    EXPECT_EQ(d.SqlState, QString());
    EXPECT_EQ(d.ModuleName, QStringLiteral("frmPruebas"));
    EXPECT_EQ(d.ProcedureName, QStringLiteral("btnGuardarClick"));
    EXPECT_EQ(DbErrorHeaderCaption(d.ErrorType), QStringLiteral("❌ Error del Sistema de Base de Datos"));

    // A conversion error comes with no SQL, module or procedure, so the procedure name stays
    // empty.
    d = AnalyzeDbError(EConvertError(QStringLiteral("'abc' no es un número válido")));
    EXPECT_EQ(d.ErrorType, detOther);
    EXPECT_EQ(d.FriendlyMessage, QStringLiteral("'abc' no es un número válido"));
    EXPECT_EQ(d.ProcedureName, QString());

    // Plain exceptions whose text mentions a socket, a timeout (in any case) or a failed
    // connection are classed as lost connections and get their own Spanish text.
    for (const char* text : {"Socket error", "read TIMEOUT", "No se pudo conectar al servidor"}) {
        d = AnalyzeDbError(std::runtime_error(text));
        EXPECT_EQ(d.ErrorType, detConnectionLost) << text;
        EXPECT_EQ(d.FriendlyMessage, QStringLiteral("No se ha podido establecer conexión con el servidor de base de datos. Por favor, "
                                                    "compruebe su conexión de red o la disponibilidad del servidor."));
        EXPECT_EQ(d.OriginalMessage, QString::fromUtf8(text));
    }
}

// A module name that is blank after trimming is derived from the active window. It becomes "title
// (class name)", or just the class name when the title is empty, or "Módulo del Sistema" when no
// window is active.
TEST(AnalyzeDbError, ModuleNameComesFromTheActiveWindow)
{
    // Closes any window left active by earlier tests so the no-window fallback can be checked.
    if (QApplication::activeWindow()) QApplication::activeWindow()->close();
    EXPECT_EQ(AnalyzeDbError(std::runtime_error("x"), {}, QStringLiteral("   ")).ModuleName, QStringLiteral("Módulo del Sistema"));

    TfrmOrdenesFabricacion screen;
    screen.setWindowTitle(QStringLiteral("Órdenes de Fabricación y Elaboración"));
    screen.show();
    screen.activateWindow();
    // Lets the window system deliver activation before the assertion reads activeWindow.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &screen);
    EXPECT_EQ(AnalyzeDbError(std::runtime_error("x"), {}, QStringLiteral("   ")).ModuleName,
              QStringLiteral("Órdenes de Fabricación y Elaboración (TfrmOrdenesFabricacion)"));
    screen.setWindowTitle(QString());
    EXPECT_EQ(AnalyzeDbError(std::runtime_error("x")).ModuleName, QStringLiteral("TfrmOrdenesFabricacion"));
    // A module name passed explicitly wins over the active window.
    EXPECT_EQ(AnalyzeDbError(std::runtime_error("x"), {}, QStringLiteral("Editor")).ModuleName, QStringLiteral("Editor"));
    screen.close();
}

// The details text is built line by line and joined with CRLF. Module, procedure, constraint,
// table, column and SQL lines appear only when their fields are set. Blank lines separate the
// header block, the original message and the SQL.
TEST(DbErrorDetailsText, LineByLine)
{
    TDbErrorDetails d;
    d.ErrorType = detDuplicateKey;
    d.SqlState = QStringLiteral("1062");
    d.OriginalMessage = QStringLiteral("Duplicate entry 'A' for key 'uk_articulos_codigo'");
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7));
    // The timestamp is formatted with the current locale's short format, so the expected line is
    // built the same way.
    const QString stamp = QLocale().toString(now, QLocale::ShortFormat);
    EXPECT_EQ(DbErrorDetailsText(d, now).split(QStringLiteral("\r\n")),
              QStringList({QStringLiteral("=== DETALLES TÉCNICOS DE ERROR DE BASE DE DATOS ==="), QStringLiteral("Fecha/Hora: ") + stamp,
                           QStringLiteral("Categoría: Clave Duplicada (Unique Violation)"), QStringLiteral("SQLSTATE: 1062"), QString(),
                           QStringLiteral("Mensaje original del motor:"), d.OriginalMessage}))
        << "optional lines only for fields that are set";

    d.ModuleName = QStringLiteral("Editor de artículos (TfrmArticulosEditor)");
    d.ProcedureName = QStringLiteral("btnGuardarClick");
    d.ConstraintName = QStringLiteral("uk_articulos_codigo");
    d.TableName = QStringLiteral("ge_articulos");
    d.FieldName = QStringLiteral("codigo");
    d.SqlText = QStringLiteral("INSERT INTO ge_articulos (codigo) VALUES (:codigo)");
    EXPECT_EQ(DbErrorDetailsText(d, now).split(QStringLiteral("\r\n")),
              QStringList({QStringLiteral("=== DETALLES TÉCNICOS DE ERROR DE BASE DE DATOS ==="), QStringLiteral("Fecha/Hora: ") + stamp,
                           QStringLiteral("Módulo / Formulario Origen: Editor de artículos (TfrmArticulosEditor)"),
                           QStringLiteral("Procedimiento / Evento: btnGuardarClick"),
                           QStringLiteral("Categoría: Clave Duplicada (Unique Violation)"), QStringLiteral("SQLSTATE: 1062"),
                           QStringLiteral("Restricción (Constraint): uk_articulos_codigo"),
                           QStringLiteral("Tabla Afectada: ge_articulos"), QStringLiteral("Columna Afectada: codigo"), QString(),
                           QStringLiteral("Mensaje original del motor:"), d.OriginalMessage, QString(),
                           QStringLiteral("Sentencia SQL ejecutada:"), d.SqlText}));

    // One category line for each error type not checked above. Truncation, structure and other
    // errors each have a line of their own.
    const std::vector<std::pair<TDbErrorType, const char*>> categories = {
        {detForeignKey, "Categoría: Integridad Referencial (Foreign Key)"},
        {detNotNull, "Categoría: Campo Obligatorio Vacío (Not Null Violation)"},
        {detDataTruncation, "Categoría: Truncado de Datos (String/Data Too Long)"},
        {detConnectionLost, "Categoría: Conexión de Red Perdida (Connection Failure)"},
        {detDeadlock, "Categoría: Conflicto de Bloqueo (Deadlock/Serialization)"},
        {detPermissionDenied, "Categoría: Permiso Denegado (Insufficient Privilege)"},
        {detStructureError, "Categoría: Incompatibilidad de Estructura (Db Schema Mismatch)"},
        {detOther, "Categoría: Otro Error de Base de Datos / Sistema"}};
    for (const auto& [type, line] : categories) EXPECT_EQ(DbErrorCategoryLine(type), QString::fromUtf8(line));
}

// ---- the dialog ---------------------------------------------------------------------------

class DbErrorDialog : public ::testing::Test {
protected:
    // The scripted interaction is kept as a raw pointer for inspection while SetUserInteraction
    // takes ownership. The interaction it replaces is saved for TearDown.
    void SetUp() override
    {
        ui = new TScriptedUserInteraction;
        ui->AutoAcknowledgeMessages = true;
        previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    }
    // Putting the previous interaction back hands ownership of the scripted one back to the
    // returned pointer, which frees it.
    void TearDown() override { SetUserInteraction(std::move(previous)); }

    TScriptedUserInteraction* ui = nullptr;
    std::unique_ptr<TUserInteraction> previous;
};

// The header caption, header colour and fonts depend on the error type. Truncation, structure and
// other errors all share the generic red caption.
TEST_F(DbErrorDialog, HeaderCaptionAndColourPerCategory)
{
    struct TStyle {
        TDbErrorType Type;
        const char* Caption;
        QColor Colour;
    };
    // Expected header colours as RGB values. Foreign key and not-null share orange, while
    // connection and permission errors share dark red.
    const QColor red(161, 43, 45), orange(255, 128, 0), darkRed(179, 21, 21), olive(122, 122, 31);
    const std::vector<TStyle> styles = {
        {detDuplicateKey, "📝 Registro Duplicado / Ya Existente", red},
        {detForeignKey, "🔗 Conflicto de Relación de Datos", orange},
        {detNotNull, "⚠️ Campo Obligatorio Requerido", orange},
        {detConnectionLost, "🔌 Error de Conexión a Base de Datos", darkRed},
        {detDeadlock, "⏳ Conflicto de Concurrencia (Bloqueo)", olive},
        {detPermissionDenied, "🚫 Permisos Insuficientes", darkRed},
        {detDataTruncation, "❌ Error del Sistema de Base de Datos", red},
        {detStructureError, "❌ Error del Sistema de Base de Datos", red},
        {detOther, "❌ Error del Sistema de Base de Datos", red},
    };
    for (const TStyle& s : styles) {
        TfrmDbErrorDialog dialog;
        TDbErrorDetails d;
        d.ErrorType = s.Type;
        d.FriendlyMessage = QStringLiteral("Mensaje");
        // LoadDetails only stores the data. The caption stays at its default until show() applies
        // the style for the type.
        TDbErrorDialogAccess::LoadDetails(dialog, d);
        EXPECT_EQ(dialog.lblErrorTitle->text(), QStringLiteral("Error de Base de Datos")) << "styled when shown";
        dialog.show();
        EXPECT_EQ(dialog.lblErrorTitle->text(), QString::fromUtf8(s.Caption));
        EXPECT_EQ(dialog.pnlHeader->palette().color(QPalette::Window), s.Colour) << s.Caption;
        EXPECT_EQ(dialog.lblErrorTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(dialog.lblErrorTitle->font().pointSize(), 13);
        EXPECT_TRUE(dialog.lblErrorTitle->font().bold());
        EXPECT_EQ(dialog.lblFriendlyMessage->font().pointSize(), 10);
        EXPECT_EQ(dialog.lblFriendlyMessage->palette().color(QPalette::WindowText), QColor(51, 51, 51));
        dialog.close();
    }
}

// The dialog opens collapsed at 530x195. The details button expands it to 380 high, showing the
// technical text and a copy button, and a second click collapses it again. Copy puts the text on
// the clipboard and confirms with an information message.
TEST_F(DbErrorDialog, DetailsPaneTogglesAndCopies)
{
    TfrmDbErrorDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Error del Sistema"));
    EXPECT_TRUE(dialog.btnAccept->isDefault());
    // Analysed from a real engine error so the details pane holds the constraint line and ends
    // with the SQL text.
    TDbErrorDetails d = AnalyzeDbError(Engine(1062, QStringLiteral("Duplicate entry 'A' for key 'uk_articulos_codigo'"),
                                              QStringLiteral("uk_articulos_codigo")),
                                       QStringLiteral("INSERT INTO ge_articulos (codigo) VALUES (:codigo)"), QStringLiteral("Editor"));
    TDbErrorDialogAccess::LoadDetails(dialog, d);
    dialog.show();
    EXPECT_EQ(dialog.lblFriendlyMessage->text(), d.FriendlyMessage);
    EXPECT_EQ(dialog.height(), 195);
    EXPECT_EQ(dialog.width(), 530);
    EXPECT_FALSE(dialog.pnlDetails->isVisible());
    EXPECT_FALSE(dialog.btnCopy->isVisible());
    dialog.grab().save(QStringLiteral("/tmp/db_error_dialog_collapsed.png"));

    dialog.btnDetails->click();
    EXPECT_TRUE(dialog.IsExpanded());
    EXPECT_EQ(dialog.height(), 380);
    EXPECT_TRUE(dialog.pnlDetails->isVisible());
    EXPECT_TRUE(dialog.btnCopy->isVisible());
    EXPECT_EQ(dialog.btnDetails->text(), QStringLiteral("<< Ocultar detalles técnicos"));
    // The first line, the constraint line and the last line (the SQL) are enough to show the full
    // details text was loaded.
    const QStringList lines = dialog.memDetails->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("=== DETALLES TÉCNICOS DE ERROR DE BASE DE DATOS ==="));
    EXPECT_TRUE(lines.contains(QStringLiteral("Restricción (Constraint): uk_articulos_codigo")));
    EXPECT_EQ(lines.last(), QStringLiteral("INSERT INTO ge_articulos (codigo) VALUES (:codigo)"));
    dialog.grab().save(QStringLiteral("/tmp/db_error_dialog_expanded.png"));

    // Clearing the clipboard first ensures the text found afterwards came from the copy button.
    QApplication::clipboard()->clear();
    dialog.btnCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.memDetails->toPlainText());
    // The confirmation is the only interaction request, because message boxes are acknowledged
    // automatically.
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Information);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("Los detalles técnicos se han copiado al portapapeles. Puede pegarlos en un correo "
                                                     "o chat de soporte."));

    dialog.btnDetails->click();
    EXPECT_EQ(dialog.height(), 195);
    EXPECT_FALSE(dialog.btnCopy->isVisible());
    EXPECT_FALSE(dialog.pnlDetails->isVisible());
    EXPECT_EQ(dialog.btnDetails->text(), QStringLiteral("Ver detalles técnicos >>"));

    // Minimising and restoring must leave the dialog usable. Accept then closes it with
    // QDialog::Accepted.
    dialog.showMinimized();
    dialog.showNormal();
    dialog.btnAccept->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A dialog with an owner must keep the position the user moved it to when it is restored after
// minimising.
TEST_F(DbErrorDialog, RestoringAfterMinimisingKeepsWhereTheUserPutIt)
{
    QWidget owner;
    owner.setGeometry(100, 100, 900, 700);
    owner.show();
    TfrmDbErrorDialog dialog(&owner);
    dialog.show();
    // Events are processed after each step so the window system applies the show, move, minimise
    // and restore before the next one.
    QApplication::processEvents();
    dialog.move(20, 30);
    QApplication::processEvents();
    const QPoint placed = dialog.pos();
    dialog.showMinimized();
    QApplication::processEvents();
    dialog.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(dialog.pos(), placed);
}

// HandleDbError analyses the error, shows the dialog through ShowModal and deletes it afterwards.
// It also deletes it when showing throws.
TEST_F(DbErrorDialog, HandleDbErrorShowsTheDialogModallyAndFreesIt)
{
    QPointer<QWidget> shown;
    QString title;
    // The callback stands in for the modal loop: it records the dialog and shows it so the styled
    // caption can be read.
    ui->OnShowModal = [&](QWidget* window) {
        shown = window;
        window->show();
        title = window->findChild<QLabel*>(QStringLiteral("lblErrorTitle"))->text();
    };
    // Scripts the modal result. Unexpected() stays empty only if exactly this answer was consumed.
    ui->Expect(mrOk);
    HandleDbError(Engine(1213, QStringLiteral("Deadlock found when trying to get lock")), QStringLiteral("UPDATE x"),
                  QStringLiteral("Editor"), QStringLiteral("btnGuardarClick"));
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].Kind, TRequestKind::ShowModal);
    // The request caption is the dialog's window title.
    EXPECT_EQ(ui->Requests()[0].Caption, QStringLiteral("Error del Sistema"));
    EXPECT_TRUE(ui->Unexpected().isEmpty());
    EXPECT_EQ(title, QStringLiteral("⏳ Conflicto de Concurrencia (Bloqueo)"));
    EXPECT_TRUE(shown.isNull()) << "the dialog is freed when it closes";

    // The second callback throws from inside ShowModal. HandleDbError must let the exception
    // through and still free the dialog.
    ui->OnShowModal = [&](QWidget* window) {
        shown = window;
        throw Exception(QStringLiteral("no se pudo mostrar"));
    };
    EXPECT_THROW(HandleDbError(std::runtime_error("x")), Exception);
    EXPECT_TRUE(shown.isNull()) << "freed also when showing fails";
}

// A real duplicate key raised by the server, from the failed write to the dialog.
using DbErrorEndToEnd = DbTest;

// A real unique violation: the same article code is inserted twice, and the second insert's
// exception is analysed and handed to HandleDbError. The checks cover the details record, the
// dialog's text and the table content.
TEST_F(DbErrorEndToEnd, DuplicateArticleCodeFromTheServer)
{
    // Ownership passes to SetUserInteraction. The raw pointer is used only to script and read the
    // dialog.
    auto* ui = new TScriptedUserInteraction;
    auto previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    QString friendly;
    ui->OnShowModal = [&](QWidget* window) {
        friendly = window->findChild<QLabel*>(QStringLiteral("lblFriendlyMessage"))->text();
    };
    ui->Expect(mrOk);

    const QString sql = QStringLiteral("INSERT INTO ge_articulos (codigo, descripcion) VALUES (:codigo, :descripcion)");
    TDbQuery q(dm->dbConn.get());
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("codigo")).SetValue(QStringLiteral("PAN-01"));
    q.ParamByName(QStringLiteral("descripcion")).SetValue(QStringLiteral("Pan de pueblo"));
    // The first insert succeeds and leaves one row with code PAN-01.
    q.ExecSQL();
    TDbErrorDetails d;
    try {
        q.ExecSQL();
        FAIL() << "the second insert must fail";
    } catch (const Exception& e) {
        // The same exception is analysed directly for the checks below and then passed to
        // HandleDbError, which shows the dialog.
        d = AnalyzeDbError(e, sql, QStringLiteral("Artículos"));
        HandleDbError(e, sql, QStringLiteral("Artículos"));
    }
    // The previous interaction is restored before the checks.
    SetUserInteraction(std::move(previous));
    EXPECT_EQ(d.ErrorType, detDuplicateKey);
    EXPECT_EQ(d.SqlState, QStringLiteral("1062"));
    EXPECT_EQ(d.ConstraintName, QStringLiteral("uk_articulos_codigo"));
    EXPECT_TRUE(d.OriginalMessage.contains(QStringLiteral("PAN-01")));
    const QString expected = QStringLiteral(
        "El código del artículo introducido ya está registrado para otro artículo. Por favor, introduzca un código diferente.");
    EXPECT_EQ(d.FriendlyMessage, expected);
    EXPECT_EQ(friendly, expected);
    // The failed insert added no row, so only the first one remains.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_articulos")).toInt(), 1);
}

}  // namespace

#include "test_db_error.moc"

// Connection errors as the client library and the server really give them: a refused login,
// a server name that does not resolve, a connection the server dropped. Each reaches the user
// in Spanish (a message box or the dialog), with the server's text only in the details.
TEST_F(DbErrorEndToEnd, ConnectionErrorsReachTheUserInSpanish)
{
    // One failure scenario: the action that must throw, the expected category, the start of the
    // Spanish message and a piece of the server's text expected in the original message.
    struct Case {
        const char* why;
        std::function<void()> fail;
        TDbErrorType type;
        const char* friendlyStart;
        const char* raw;
    };
    // Returns an action that builds a fresh data module, overrides one connection parameter and
    // connects. The parameter name and value are copied into the lambda so each case gets its own.
    const auto connect = [](const char* param, const QString& value) {
        return [param, value] {
            TdmgMain m(nullptr);
            m.dbConn->SetParam(QString::fromLatin1(param), value);
            m.Connect();
        };
    };
    // Login, host and port failures come from connecting. The fourth case drops an existing
    // connection. Its raw text is empty, so the "stays in the details" check always passes for it.
    const Case cases[] = {
        {"refused login", connect("Password", QStringLiteral("no-es-la-clave")), detPermissionDenied,
         "Acceso denegado: el servidor de base de datos no ha aceptado el usuario o la contraseña.", "Access denied"},
        {"unknown host", connect("Server", QStringLiteral("servidor-que-no-existe.invalid")), detConnectionLost,
         "No se encuentra el servidor de base de datos «servidor-que-no-existe.invalid».", "Unknown server host"},
        {"nobody listening", connect("Port", QString::number(ClosedLoopbackPort())), detConnectionLost,
         "Se ha perdido o no se ha podido establecer la conexión con el servidor central de la base de datos.", "Can't connect"},
        {"connection lost",
         [this] {
             // The test's own connection id, so that a second connection can kill it.
             const qint64 id = Scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
             TdmgMain admin(nullptr);
             admin.Connect();
             admin.dbConn->ExecSQL(QStringLiteral("KILL %1").arg(id));
             // The first statement on the killed connection is what fails.
             Scalar(QStringLiteral("SELECT 1"));
         },
         detConnectionLost, "Se ha perdido o no se ha podido establecer la conexión con el servidor central de la base de datos.",
         ""},
    };
    // The scripted interaction replaces the installed one for the whole loop and is restored at
    // the end.
    auto* ui = new TScriptedUserInteraction;
    auto previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    for (const Case& c : cases) {
        try {
            c.fail();
            ADD_FAILURE() << c.why << ": no error";
            // When no error was raised, the handler half of the case is skipped as well.
            continue;
        } catch (const Exception& e) {
            // The message shown to the user must be the Spanish friendly text. The server's
            // English text may appear only in OriginalMessage, which the details pane shows.
            const TDbErrorDetails d = AnalyzeDbError(e);
            EXPECT_EQ(d.ErrorType, c.type) << c.why << ": " << d.OriginalMessage.toStdString();
            EXPECT_TRUE(d.FriendlyMessage.startsWith(QString::fromUtf8(c.friendlyStart))) << c.why << ": " << d.FriendlyMessage.toStdString();
            EXPECT_TRUE(d.OriginalMessage.contains(QLatin1String(c.raw))) << c.why << ": the server's text stays in the details";
            // DbErrorText must end with the friendly message and contain none of the listed
            // English fragments.
            const QString text = DbErrorText(e);
            EXPECT_TRUE(text.endsWith(d.FriendlyMessage)) << c.why << ": " << text.toStdString();
            for (const char* english : {"Access denied", "Unknown server host", "Can't connect", "Lost connection", "gone away"})
                EXPECT_FALSE(text.contains(QLatin1String(english))) << c.why << ": " << text.toStdString();
        }
        // From a handler, through the dialog, whose message is the Spanish one.
        QString friendly;
        ui->OnShowModal = [&](QWidget* window) {
            friendly = window->findChild<QLabel*>(QStringLiteral("lblFriendlyMessage"))->text();
        };
        ui->Expect(mrOk);
        // RunHandler runs the failing action as an event handler would, so the error reaches the
        // dialog. The callback reads the friendly label, and the scripted mrOk closes the dialog.
        RunHandler(c.fail);
        EXPECT_TRUE(friendly.startsWith(QString::fromUtf8(c.friendlyStart))) << c.why << ": " << friendly.toStdString();
    }
    // Every scripted answer was consumed and no unexpected request occurred in any case.
    EXPECT_TRUE(ui->Unexpected().isEmpty()) << ui->Unexpected().join(QLatin1Char('\n')).toStdString();
    SetUserInteraction(std::move(previous));
}
