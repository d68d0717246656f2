#pragma once
// Thin adaptations of Qt widgets to the change-event rules the screens rely on:
// - a combo box filled or selected from code raises no change handler and has no selection
//   until code or the user makes one (Qt would select the first item by itself);
// - the handlers of combo boxes listen to user selections only (`activated`);
// - an edit's text set from code does raise its handler (`textChanged`).

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVariant>

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent, const QString& name);

    void AddItem(const QString& text, const QVariant& data = {});
    void ClearItems();
    int Count() const { return count(); }
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);   // silent; -1 clears the selection
    QString Text() const { return currentIndex() >= 0 ? currentText() : QString(); }
    QVariant SelectedData() const { return currentIndex() >= 0 ? currentData() : QVariant(); }
    // Selects the entry whose text is `text`, or none; returns the index.
    int SelectText(const QString& text);
    // Stands for a user choosing entry `index`: selects it and raises the change handler.
    void UserSelect(int index);
};

// A memo's whole text as the screens store and send it: lines joined by CR LF.
QString MemoText(const QPlainTextEdit* memo);

// Number of nodes of a tree, all levels.
int TotalNodeCount(const QTreeWidget* tree);

// Creates a child widget named `name` (also its object name).
template <typename T, typename... Args>
T* Named(QWidget* parent, const QString& name, Args&&... args)
{
    T* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// The platform's Tag of a control, kept as the dynamic property "Tag" (0 when unset). Screens
// mark controls that change tracking must ignore with 999.
inline constexpr int UntrackedTag = 999;
int Tag(const QObject* control);
void SetTag(QObject* control, int tag);

// Gives a toolbar button its caption font: `points` in Segoe UI, a point less in the wider
// family that stands in for it where Segoe UI is missing.
void SetCaptionFont(QWidget* button, int points, bool bold);

// Widths fixed for the original fonts are minimums: a label, button, date picker or panel
// grows to what the installed font needs for its text (and for each of `otherTexts`, the
// captions it switches to), never below the width it was given. Fixed widths stay fixed at
// the larger value. Returns the width set.
int FitTextWidth(QWidget* control, const QStringList& otherTexts = {});

// Shrinks a window that is larger than the work area of its screen (a laptop at 150 % scale)
// to that area, frame included, and moves it inside; a window that fits keeps its size.
void FitWindowToScreen(QWidget* window);

class QScrollArea;
// A frameless scroll area named `name` around `content`: the content scrolls inside when the
// window is smaller than it needs, so the panels around the area stay in view.
QScrollArea* ScrollingArea(QWidget* parent, const QString& name, QWidget* content);
