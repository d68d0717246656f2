/*
 * Wraps every event dispatch in notify so that an exception escaping an event handler is shown
 * instead of ending the program; returning false marks that event as not handled.
 * MostrarErrorNoCapturado rethrows the stored exception to sort it by type. Database engine errors
 * go to HandleDbError. Any other error becomes its message in an error box. If either way of
 * showing it throws, that error is dropped.
 */
#include "uAplicacion.h"
#include "uDbErrorHandler.h"
#include "uExceptions.h"
#include "uUserInteraction.h"

TAplicacion::TAplicacion(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacion::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        MostrarErrorNoCapturado(std::current_exception());
        return false;
    }
}

void MostrarErrorNoCapturado(std::exception_ptr AError)
{
    QString text;
    try {
        std::rethrow_exception(AError);
    } catch (const EDbEngineError& e) {
        try {
            HandleDbError(e);
        } catch (...) {
        }
        return;
    } catch (const Exception& e) {
        text = e.Message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Error desconocido");
    }
    try {
        UI().ShowError(text);
    } catch (...) {
        // Nothing more can be done from here; the program goes on.
    }
}
