#pragma once
// A button with one assignable click handler, as the forms expect of their toolbar buttons: a
// handler can be read, replaced or moved elsewhere, and is known by the name it was given.

#include <QIcon>
#include <QString>
#include <QToolButton>
#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* Sender)>;

class TButton : public QToolButton {
    Q_OBJECT
public:
    TButton(QWidget* parent, const QString& name, const QString& caption = {});

    TNotifyEvent OnClick;
    QString OnClickName;   // name of the handler, empty for an anonymous one

    void SetOnClick(TNotifyEvent handler, const QString& handlerName = {});
    bool HasOnClick() const { return static_cast<bool>(OnClick); }
    // Runs the handler the way a click does; errors reach the caller.
    void Click();
};

// The glyph of that name from the data module's image collection.
QIcon Glyph(const QString& name);
// A flat toolbar button with its glyph above its caption.
TButton* NewGlyphButton(QWidget* parent, const QString& name, const QString& caption, const QString& glyph);
