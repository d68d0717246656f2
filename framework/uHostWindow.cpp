#include "uHostWindow.h"

#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPointer<QWidget>& Host()
{
    static QPointer<QWidget> host;
    return host;
}

const char* const WorkAreaName = "pgcPrincipal";

// The screen embedded in a tab page: its first child window.
QWidget* ScreenOf(QWidget* page)
{
    if (!page) return nullptr;
    for (QObject* child : page->children())
        if (auto* w = qobject_cast<QWidget*>(child)) return w;
    return nullptr;
}

// Removes the tab holding `page`; the page (and the screen it owns) goes once the event that
// closed the screen has finished, since that event's handler is still running on it.
void RemovePage(QTabWidget* area, QWidget* page)
{
    const int index = area->indexOf(page);
    if (index < 0) return;
    area->removeTab(index);
    page->hide();
    page->deleteLater();
}

}  // namespace

QWidget* HostMainWindow() { return Host().data(); }
void SetHostMainWindow(QWidget* AMainWindow) { Host() = AMainWindow; }

QTabWidget* WorkArea(QWidget* AMainWindow)
{
    if (!AMainWindow) return nullptr;
    return AMainWindow->findChild<QTabWidget*>(QString::fromLatin1(WorkAreaName));
}

QWidget* MostrarEnPestana(QWidget* AMainWindow, const TScreenFactory& AScreenClass, const QString& ACaption)
{
    QTabWidget* area = WorkArea(AMainWindow);
    if (!area) return nullptr;
    for (int i = 0; i < area->count(); ++i) {
        if (area->tabText(i) != ACaption) continue;
        area->setCurrentIndex(i);
        return ScreenOf(area->widget(i));
    }
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* screen = AScreenClass(page);
    // A dialog is a window of its own until told otherwise: embedded, it is a plain child.
    screen->setWindowFlags(Qt::Widget);
    layout->addWidget(screen);
    const QPointer<QTabWidget> guardedArea(area);
    if (auto* dialog = qobject_cast<QDialog*>(screen))
        QObject::connect(dialog, &QDialog::finished, page, [guardedArea, page] {
            if (guardedArea) RemovePage(guardedArea, page);
        });
    area->setCurrentIndex(area->addTab(page, ACaption));
    screen->setVisible(true);
    return screen;
}

bool CerrarPestana(QTabWidget* AWorkArea, int AIndex)
{
    QWidget* page = AWorkArea ? AWorkArea->widget(AIndex) : nullptr;
    if (!page) return false;
    QWidget* screen = ScreenOf(page);
    if (screen && !screen->close()) return false;
    RemovePage(AWorkArea, page);   // a dialog has already taken its tab away
    return true;
}
