#pragma once
// Turns a failed database operation into something a user can act on: a category, the
// technical facts (SQLSTATE or error number, constraint, table, column) and a plain Spanish
// message, shown in the error dialog with a copyable technical-details pane for support.
//
// AnalyzeDbError and the details text are pure; only HandleDbError shows a window.

#include <QDateTime>
#include <QString>
#include <exception>

enum TDbErrorType {
    detDuplicateKey,
    detForeignKey,
    detNotNull,
    detDataTruncation,
    detConnectionLost,
    detDeadlock,
    detPermissionDenied,
    detStructureError,
    detOther
};

struct TDbErrorDetails {
    TDbErrorType ErrorType = detOther;
    QString SqlState;
    QString ConstraintName;
    QString TableName;
    QString FieldName;
    QString FriendlyMessage;
    QString OriginalMessage;
    QString SqlText;
    QString ModuleName;
    QString ProcedureName;
};

// Classifies E. Without a module name the active window names the module ("caption
// (class)"), or "Módulo del Sistema" when there is none.
TDbErrorDetails AnalyzeDbError(const std::exception& E, const QString& SqlText = {}, const QString& ModuleName = {},
                               const QString& ProcedureName = {});

// Classifies E and shows the error dialog; returns when the user closes it. Callers call it
// from their exception handler after a failed write and do not raise again.
void HandleDbError(const std::exception& E, const QString& SqlText = {}, const QString& ModuleName = {},
                   const QString& ProcedureName = {});

// The text of E for a message box or a label: a database error's message with the server's
// own text replaced by the translator's Spanish one ("Error al conectar con la Base de
// Datos: Access denied..." gives "Error al conectar con la Base de Datos: Acceso denegado...");
// any other error's message as it is.
QString DbErrorText(const std::exception& E);

// "Categoría: ..." line of the technical details.
QString DbErrorCategoryLine(TDbErrorType type);
// The technical details as the dialog shows and copies them, lines joined by CR LF.
QString DbErrorDetailsText(const TDbErrorDetails& details, const QDateTime& now);
