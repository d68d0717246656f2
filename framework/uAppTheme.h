#pragma once
// The application's look: the base font and colours every screen applies when created.

class QWidget;

class TAppTheme {
public:
    // Font "Segoe UI" (mapped to an installed family where it is missing) in 0x333333; the
    // light grey background only under the plain "Windows" style.
    static void ApplyToForm(QWidget* AForm);
    // Maps the Windows font names the screens and reports ask for ("Segoe UI", "Consolas") to
    // installed families where they are missing. Runs once; later calls do nothing.
    static void MapWindowsFonts();
};
