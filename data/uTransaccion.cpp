/*
 * Runs a unit of work inside a database transaction and retries it when the server reports a
 * deadlock or lock wait timeout.
 */
#include "uTransaccion.h"
#include "uDbConnection.h"
#include "uExceptions.h"

bool EsConflictoDeConcurrencia(const std::exception& AError)
{
    const auto* engine = dynamic_cast<const EDbEngineError*>(&AError);
    // Any other exception type or error code is not treated as a conflict.
    return engine && (engine->ErrorCode() == ErDeadlock || engine->ErrorCode() == ErLockWaitTimeout);
}

bool EnTransaccion(TDbConnection& AConn, const std::function<bool()>& AWork, int AIntentos)
{
    // Each attempt reruns AWork from the start in a fresh transaction, so the work must be
    // repeatable. A conflict raised by Commit is retried too.
    for (int intento = 1;; ++intento) {
        try {
            TDbTransaction tx(AConn);
            if (!AWork()) return false;   // the guard rolls back
            tx.Commit();
            return true;
        } catch (const std::exception& e) {
            if (!EsConflictoDeConcurrencia(e)) throw;
            // For example, with AIntentos 3, conflicts on attempts 1 and 2 are retried, and a
            // conflict on attempt 3 throws.
            if (intento >= AIntentos)
                throw Exception(QStringLiteral("Otro usuario estaba guardando lotes u órdenes al mismo tiempo y la operación no se "
                                               "ha podido completar tras %1 intentos; no se ha guardado nada. Vuelva a intentarlo.")
                                    .arg(AIntentos));
        }
    }
}
