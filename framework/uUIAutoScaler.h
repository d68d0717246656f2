#pragma once
// Registry of the open screens: each registers when created (or shown) and unregisters when
// destroyed. Registration remembers the size the screen opened with and makes a secondary
// screen open on the monitor of the main window.

#include <QHash>

class QWidget;

struct TFormScaleInfo {
    int InitialWidth = 0;
    int InitialHeight = 0;
    bool ScaledOnce = false;
};

class TUIAutoScaler {
public:
    // Nothing for no form; a form already registered keeps its stored entry.
    static void RegisterForm(QWidget* AForm);
    // Nothing for no form or a form not registered.
    static void UnregisterForm(QWidget* AForm);
    // Screens call it when shown; sizes are left to the layouts, so it changes nothing.
    static void ScaleForm(QWidget* AForm);

    // The application's main window, whose monitor secondary screens open on.
    static void SetMainForm(QWidget* AForm);
    static QWidget* MainForm();

    static bool IsRegistered(const QWidget* AForm);
    // The stored entry of a registered form; a default entry otherwise.
    static TFormScaleInfo ScaleInfo(const QWidget* AForm);
    static int RegisteredCount();
};
