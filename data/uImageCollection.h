#pragma once
// The application's glyphs by name (icon_guardar, icon_salir, ...): icons of the desktop's
// icon theme, with the freedesktop theme shipped by Debian's adwaita-icon-theme behind it and
// Qt's standard icons as the last resort.

#include <QIcon>
#include <QString>
#include <QStringList>

class TImageCollection {
public:
    // The icon of a glyph name; a null icon for an unknown name.
    QIcon Icon(const QString& name) const;
    bool Contains(const QString& name) const;
    QStringList Names() const;
};
