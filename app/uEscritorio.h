#pragma once
// What the desktop program sets up before its main window exists: the application's names
// (they place the QSettings file), version and icon.

// The names under which QSettings keeps the window state and the user's choices.
void PrepararAplicacionEscritorio();
