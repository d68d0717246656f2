#pragma once
// `trazar`: the traceability of a batch (backward) or of a supplier lot or one receipt
// (forward), with the printed report as PDF and the lines as a spreadsheet.

#include <QString>
#include <QStringList>
#include <optional>

struct TTrazarArgs {
    bool Activa = false;
    QString Lote;                    // --lote: batch code
    QString MateriaPrima;            // --materia-prima: supplier lot
    std::optional<qint64> Entrada;   // --entrada: one receipt
    QString Pdf;
    QString Xlsx;
};

// Reads `orden` and the arguments after it; false when `orden` is not `trazar`.
// Raises TUsageError for anything the interface does not allow.
bool ParseTrazarArgs(const QString& orden, const QStringList& args, TTrazarArgs& a);
