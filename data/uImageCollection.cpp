/*
 * Maps the application's glyph names to icons. A fixed table pairs each name with a freedesktop
 * icon theme name and a Qt standard pixmap. Icon looks the name up, tries the icon theme, then
 * falls back to the application style's standard icon. Contains and Names read the same table, so
 * a name is known to all three exactly when it is in the table.
 */
#include "uImageCollection.h"

#include <QApplication>
#include <QStyle>
#include <map>

namespace {

// One table row: the theme icon name tried first, and the style pixmap used when the theme lacks
// it.
struct TGlyph {
    const char* ThemeName;
    QStyle::StandardPixmap Fallback;
};

const std::map<QString, TGlyph>& Glyphs()
{
    // Built once on first use, as a function-local static. Several names share a theme name; for
    // example, icon_anadir and icon_nueva_linea both map to list-add.
    static const std::map<QString, TGlyph> glyphs{
        {QStringLiteral("icon_anadir"), {"list-add", QStyle::SP_FileDialogNewFolder}},
        {QStringLiteral("icon_editar"), {"document-properties", QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("icon_guardar"), {"document-save", QStyle::SP_DialogSaveButton}},
        {QStringLiteral("icon_cancelar"), {"edit-undo", QStyle::SP_DialogCancelButton}},
        {QStringLiteral("icon_eliminar"), {"edit-delete", QStyle::SP_TrashIcon}},
        {QStringLiteral("icon_primero"), {"go-first", QStyle::SP_MediaSkipBackward}},
        {QStringLiteral("icon_anterior"), {"go-previous", QStyle::SP_ArrowBack}},
        {QStringLiteral("icon_siguiente"), {"go-next", QStyle::SP_ArrowForward}},
        {QStringLiteral("icon_ultimo"), {"go-last", QStyle::SP_MediaSkipForward}},
        {QStringLiteral("icon_buscar"), {"edit-find", QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("icon_duplicar"), {"edit-copy", QStyle::SP_FileDialogNewFolder}},
        {QStringLiteral("icon_ia"), {"system-run", QStyle::SP_ComputerIcon}},
        {QStringLiteral("icon_imprimir"), {"document-print", QStyle::SP_FileIcon}},
        {QStringLiteral("icon_rectificativa"), {"document-revert", QStyle::SP_BrowserReload}},
        {QStringLiteral("icon_ayuda"), {"help-browser", QStyle::SP_DialogHelpButton}},
        {QStringLiteral("icon_salir"), {"application-exit", QStyle::SP_DialogCloseButton}},
        {QStringLiteral("icon_nueva_linea"), {"list-add", QStyle::SP_FileDialogNewFolder}},
        {QStringLiteral("icon_eliminar_linea"), {"list-remove", QStyle::SP_DialogDiscardButton}},
        {QStringLiteral("icon_buscar_linea"), {"edit-find", QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("icon_excel"), {"x-office-spreadsheet", QStyle::SP_FileIcon}},
        {QStringLiteral("icon_filtrar_azul"), {"edit-find", QStyle::SP_FileDialogContentsView}},
    };
    return glyphs;
}

}  // namespace

QIcon TImageCollection::Icon(const QString& name) const
{
    const auto it = Glyphs().find(name);
    if (it == Glyphs().end()) return {};
    // The desktop's own theme first; Adwaita fills in where it has no such icon.
    if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QString themeName = QString::fromLatin1(it->second.ThemeName);
    // For example, icon_guardar tries document-save and, when no theme has it, takes
    // SP_DialogSaveButton.
    if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    // Only a QApplication has a widget style. Under a plain QCoreApplication or QGuiApplication,
    // or before any application object exists, the result is a null icon.
    QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    return style ? style->standardIcon(it->second.Fallback) : QIcon();
}

bool TImageCollection::Contains(const QString& name) const { return Glyphs().count(name) > 0; }

QStringList TImageCollection::Names() const
{
    QStringList names;
    // std::map iterates in key order, so the names come sorted by QString comparison, not in table
    // order.
    for (const auto& [name, glyph] : Glyphs()) names << name;
    return names;
}
