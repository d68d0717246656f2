/*
 * TButton keeps one replaceable click handler. A real click goes through RunHandler to Click,
 * which calls a copy of that handler, and NewGlyphButton builds the flat toolbar style with the
 * icon above the caption.
 */
#include "uButton.h"
#include "dmg_Main.h"
#include "uUserInteraction.h"

TButton::TButton(QWidget* parent, const QString& name, const QString& caption) : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    // A person's click: errors end in the error box, as with any handler.
    connect(this, &QToolButton::clicked, this, [this] { RunHandler([this] { Click(); }); });
}

void TButton::SetOnClick(TNotifyEvent handler, const QString& handlerName)
{
    OnClick = std::move(handler);
    // The name is cleared along with an empty handler.
    OnClickName = OnClick ? handlerName : QString();
}

void TButton::Click()
{
    // A copy: the handler may replace itself.
    const TNotifyEvent handler = OnClick;
    if (handler) handler(this);
}

QIcon Glyph(const QString& name)
{
    return dmgMain ? dmgMain->imgCollection.Icon(name) : TImageCollection().Icon(name);
}

TButton* NewGlyphButton(QWidget* parent, const QString& name, const QString& caption, const QString& glyph)
{
    auto* b = new TButton(parent, name, caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setIcon(Glyph(glyph));
    return b;
}
