#include "uAppTheme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QWidget>

// Screens name Windows fonts; elsewhere they map to what the machine has.
void TAppTheme::MapWindowsFonts()
{
    static bool done = false;
    if (done) return;
    done = true;
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("Segoe UI")))
        QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    if (!families.contains(QStringLiteral("Consolas")))
        QFont::insertSubstitutions(QStringLiteral("Consolas"), {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Mono")});
}

void TAppTheme::ApplyToForm(QWidget* AForm)
{
    if (!AForm) return;
    MapWindowsFonts();
    QFont font = AForm->font();
    font.setFamily(QStringLiteral("Segoe UI"));
    AForm->setFont(font);
    QPalette palette = AForm->palette();
    palette.setColor(QPalette::WindowText, QColor(51, 51, 51));
    palette.setColor(QPalette::Text, QColor(51, 51, 51));
    if (QApplication::style() && QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        palette.setColor(QPalette::Window, QColor(230, 230, 230));
    AForm->setPalette(palette);
}
