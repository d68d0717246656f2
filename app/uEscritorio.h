#pragma once
// What the desktop program sets up before its main window exists: the application's names
// (they place the QSettings file where the window state and the user's choices are kept),
// version and icon, and the services the screens reach through framework hooks.
void PrepararAplicacionEscritorio();
// Qt's own dialogs and buttons (Sí/No, Guardar como, Buscar en...) in Spanish, from the Qt
// translations installed with the system; false when they are not installed.
bool CargarTraduccionesQt();
// Frees the application-wide windows (sending dialog and editor) before the data module and
// the application object go.
void LiberarVentanasDeAplicacion();
