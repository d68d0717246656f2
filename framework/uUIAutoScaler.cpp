/*
 * Keeps all registration state in one function-local static. RegisterForm stores each form's
 * opening size and watches its destroyed signal, so the entry goes even without UnregisterForm.
 * The main form is a QPointer and becomes null once that window is deleted.
 */
#include "uUIAutoScaler.h"

#include <QPointer>
#include <QWidget>

namespace {

struct TRegistry {
    QHash<const QWidget*, TFormScaleInfo> Forms;
    QHash<const QWidget*, QMetaObject::Connection> Watches;
    QPointer<QWidget> MainForm;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

void Forget(const QWidget* form)
{
    TRegistry& r = Registry();
    r.Forms.remove(form);
    if (auto it = r.Watches.find(form); it != r.Watches.end()) {
        QObject::disconnect(*it);
        r.Watches.erase(it);
    }
}

}  // namespace

void TUIAutoScaler::RegisterForm(QWidget* AForm)
{
    if (!AForm) return;
    TRegistry& r = Registry();
    // Placing the form on the main window's screen runs before the duplicate check, so registering
    // again places a form again.
    if (r.MainForm && r.MainForm != AForm && r.MainForm->screen()) AForm->setScreen(r.MainForm->screen());
    if (r.Forms.contains(AForm)) return;
    r.Forms.insert(AForm, TFormScaleInfo{AForm->width(), AForm->height(), false});
    // A screen destroyed without unregistering must not leave its address behind for the
    // next window that happens to get it.
    r.Watches.insert(AForm, QObject::connect(AForm, &QObject::destroyed, [AForm] { Forget(AForm); }));
}

void TUIAutoScaler::UnregisterForm(QWidget* AForm)
{
    if (AForm) Forget(AForm);
}

void TUIAutoScaler::ScaleForm(QWidget*) {}

void TUIAutoScaler::SetMainForm(QWidget* AForm) { Registry().MainForm = AForm; }

QWidget* TUIAutoScaler::MainForm() { return Registry().MainForm; }

bool TUIAutoScaler::IsRegistered(const QWidget* AForm) { return AForm && Registry().Forms.contains(AForm); }

TFormScaleInfo TUIAutoScaler::ScaleInfo(const QWidget* AForm) { return Registry().Forms.value(AForm); }

int TUIAutoScaler::RegisteredCount() { return static_cast<int>(Registry().Forms.size()); }
