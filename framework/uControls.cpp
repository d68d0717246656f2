/*
 * Adapts Qt widgets to the screens: a combo box whose changes from code raise no signal, tag and
 * memo accessors, caption fonts, and two sizing helpers. FitTextWidth widens controls for the
 * installed font; FitWindowToScreen keeps windows inside their screen's work area.
 */
#include "uControls.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>

#include <algorithm>

TComboBox::TComboBox(QWidget* parent, const QString& name) : QComboBox(parent)
{
    setObjectName(name);
    setEditable(false);
}

void TComboBox::AddItem(const QString& text, const QVariant& data)
{
    const QSignalBlocker block(this);
    const int before = currentIndex();
    addItem(text, data);
    if (before < 0) setCurrentIndex(-1);   // Qt selects the first item of an empty list
}

void TComboBox::ClearItems()
{
    const QSignalBlocker block(this);
    clear();
}

void TComboBox::SetItemIndex(int index)
{
    const QSignalBlocker block(this);
    // An index out of range, such as 5 in a three-item list, clears the selection rather than
    // being ignored.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

int TComboBox::SelectText(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly);
    SetItemIndex(index);
    return index;
}

// The selection is set silently, then activated is emitted once with the resulting index, so an
// out-of-range choice emits activated(-1).
void TComboBox::UserSelect(int index)
{
    SetItemIndex(index);
    emit activated(currentIndex());
}

int TotalNodeCount(const QTreeWidget* tree)
{
    int count = 0;
    // The iterator needs a non-const tree; the tree is only read.
    QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree));
    while (*it) {
        ++count;
        ++it;
    }
    return count;
}

int Tag(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }

void SetTag(QObject* control, int tag)
{
    if (control) control->setProperty("Tag", tag);
}

void SetCaptionFont(QWidget* button, int points, bool bold)
{
    QFont f = button->font();
    f.setBold(bold);
    // Uses QFontInfo, so what counts is the font actually resolved, not the one requested. A
    // request for 8 points gives 7 points in any other family.
    f.setPointSize(QFontInfo(f).family() == QLatin1String("Segoe UI") ? points : points - 1);
    button->setFont(f);
}

QString MemoText(const QPlainTextEdit* memo)
{
    // "a\nb" becomes "a\r\nb".
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

int FitTextWidth(QWidget* control, const QStringList& otherTexts)
{
    if (!control) return 0;
    // The width the screen gave it first is the floor, however often this runs.
    const bool inLayout = control->parentWidget() && control->parentWidget()->layout() &&
                          control->parentWidget()->layout()->indexOf(control) >= 0;
    // Stored on the first call only. Inside a layout the current width is left out, because the
    // layout sets it; only the minimum width counts there.
    if (!control->property("DefinedWidth").isValid())
        control->setProperty("DefinedWidth", std::max(control->minimumWidth(), inLayout ? 0 : control->width()));
    const int defined = control->property("DefinedWidth").toInt();
    int needed = control->sizeHint().width();
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->wordWrap()) return control->width();
        shown = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        shown = button->text();
    }
    // The captions it switches to need what the shown one needs besides its text.
    const QFontMetrics metrics = control->fontMetrics();
    for (const QString& text : otherTexts)
        needed = std::max(needed, needed - metrics.horizontalAdvance(shown) + metrics.horizontalAdvance(text));
    const int width = std::max(defined, needed);
    // Equal minimum and maximum mean a fixed width, which stays fixed at the new value; otherwise
    // only the minimum is raised.
    if (control->minimumWidth() == control->maximumWidth()) control->setFixedWidth(width);
    else control->setMinimumWidth(width);
    if (!inLayout && control->width() < width) control->resize(width, control->height());
    return width;
}

void FitWindowToScreen(QWidget* window)
{
    if (!window) return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds (title bar, borders) comes out of the same area.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // The room is the work area less the frame, but never below the window's minimum size. A
    // 1280-wide area with a 16 px frame leaves 1264.
    const QSize room = (area.size() - frame).expandedTo(window->minimumSize());
    const QSize size = window->size().boundedTo(room);
    if (size != window->size()) window->resize(size);
    QRect placed = window->frameGeometry();
    if (area.contains(placed)) return;
    // Clamps the left edge into the range where the frame fits. std::max keeps the upper bound at
    // or above the lower one, so a frame wider than the area is pinned to the area's left edge.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height() + 1)));
    window->move(placed.topLeft());
}

QScrollArea* ScrollingArea(QWidget* parent, const QString& name, QWidget* content)
{
    auto* area = Named<QScrollArea>(parent, name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}
