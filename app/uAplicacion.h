#pragma once
// The desktop program's application object. Its default error display: an error that no
// handler caught is shown in an error box and the program goes on.

#include <QApplication>
#include <exception>

class TAplicacion : public QApplication {
    Q_OBJECT
public:
    TAplicacion(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an uncaught error the way the default error display does.
void MostrarErrorNoCapturado(std::exception_ptr AError);
