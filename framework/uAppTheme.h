#pragma once
// The application's look: the base font and colours every screen applies when created.

class QWidget;

class TAppTheme {
public:
    // Font "Segoe UI" (mapped to an installed family where it is missing) in 0x333333; the
    // light grey background only under the plain "Windows" style.
    static void ApplyToForm(QWidget* AForm);
};
