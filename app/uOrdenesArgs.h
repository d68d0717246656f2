#pragma once
// The orders of the command line around the plan: the manufacturing orders list, one order,
// its cancellation, the production monitor, and sending documents by e-mail.

#include <QString>
#include <QStringList>
#include <optional>

struct TOrdenesArgs {
    enum class TOrden { Ninguna, Ordenes, Orden, AnularOrden, Monitor, Enviar, ProbarSmtp, Etiquetas } Orden = TOrden::Ninguna;

    // ordenes, monitor
    QString Buscar;
    std::optional<int> Obrador;
    QString Xlsx;
    // orden, anular-orden
    int Id = 0;
    // enviar, probar-smtp
    int Perfil = 0;
    QString Para, Cc, Asunto, Cuerpo, CuerpoArchivo;
    QStringList Archivos;
    // etiquetas (the order in Id)
    QString Formato = QStringLiteral("a4"), Pdf;
};

// Reads `orden` and the arguments after it; false when `orden` is none of these orders.
// Raises TUsageError for anything the interface does not allow.
bool ParseOrdenesArgs(const QString& orden, const QStringList& args, TOrdenesArgs& a);
