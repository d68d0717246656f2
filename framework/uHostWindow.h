#pragma once
// How screens reach the host application's main window: the host publishes it here, and a
// screen that opens another one puts it in a tab of the host's work area (a QTabWidget named
// "pgcPrincipal") instead of showing it modally. Without a host, screens keep the modal path.

#include <QString>
#include <functional>

class QTabWidget;
class QWidget;

// Creates a screen owned by `AOwner`.
using TScreenFactory = std::function<QWidget*(QWidget* AOwner)>;

// The host's main window, or nullptr when the program has none (console, batch, tests).
QWidget* HostMainWindow();
void SetHostMainWindow(QWidget* AMainWindow);

// The tabbed work area of a main window, or nullptr when it has none.
QTabWidget* WorkArea(QWidget* AMainWindow);

// The tab captioned `ACaption` is activated and the screen in it returned (nullptr when the
// tab holds no window); else a new tab with that caption holds a new screen without border,
// filling it. A screen that closes itself takes its tab with it. Returns nullptr when
// `AMainWindow` has no work area.
QWidget* MostrarEnPestana(QWidget* AMainWindow, const TScreenFactory& AScreenClass, const QString& ACaption);

template <typename TScreen>
TScreen* MostrarEnPestana(QWidget* AMainWindow, const QString& ACaption)
{
    return qobject_cast<TScreen*>(
        MostrarEnPestana(AMainWindow, [](QWidget* AOwner) -> QWidget* { return new TScreen(AOwner); }, ACaption));
}

// Asks the screen of tab `AIndex` to close; when it agrees the tab goes. False when it refused.
bool CerrarPestana(QTabWidget* AWorkArea, int AIndex);
