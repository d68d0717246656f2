/*
 * Applies the application's look and the upper-case entry rule. ApplyToForm maps missing Windows
 * font names to installed families once, sets the form font and darkens text only where the
 * palette role is light. SetTextColor passes accent colours through LegibleOn so they keep a
 * lightness gap of 90 from their background. ApplyUpperCaseToEdits wraps the validator of each
 * standalone line edit in a TUpperCaseValidator, unless the form's class or the edit's name is
 * excluded; the wrapper upper-cases the text, then defers to the wrapped validator. SwitchTheme
 * replaces the application style, or reports an unknown name.
 */
#include "uAppTheme.h"
#include "uTextMatch.h"
#include "uUserInteraction.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

// The line edit inside an editable combo box or a spin box belongs to that control, not to
// the form.
bool IsStandaloneEdit(const QLineEdit* edit)
{
    // Qt creates those inner line edits as direct children of their combo or spin box, so checking
    // the immediate parent is enough to find them.
    const QObject* parent = edit->parent();
    return !qobject_cast<const QComboBox*>(parent) && !qobject_cast<const QAbstractSpinBox*>(parent);
}

// HSL lightness runs 0–255. QColor(230,230,230) has lightness 230 and counts as light; (51,51,51)
// has 51 and counts as dark.
bool EsClaro(const QColor& fondo) { return fondo.lightness() >= 128; }

}  // namespace

void TAppTheme::MapWindowsFonts()
{
    // Font substitutions are global to the process, so the static flag lets only the first call
    // insert them. A family installed after that first call is not reconsidered.
    static bool done = false;
    if (done) return;
    done = true;
    const QStringList families = QFontDatabase::families();
    const QStringList sans{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")};
    // Only names missing from the font database get a substitution list, which is tried in order:
    // DejaVu Sans, then Noto Sans.
    for (const QString& name : {QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Semibold")})
        if (!families.contains(name)) QFont::insertSubstitutions(name, sans);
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
    // The dark grey text goes only on light backgrounds: under a dark desktop palette the
    // palette's own light text stays, so nothing reads dark on dark.
    const QColor texto(51, 51, 51);
    QPalette palette = AForm->palette();
    // The light grey window background applies only when the current style's name is "windows",
    // compared without case.
    const bool windows =
        QApplication::style() && QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    if (windows) palette.setColor(QPalette::Window, QColor(230, 230, 230));
    // The text check runs after Window may have turned grey, so it judges the background the form
    // will actually show.
    if (EsClaro(palette.color(QPalette::Window))) palette.setColor(QPalette::WindowText, texto);
    if (EsClaro(palette.color(QPalette::Base))) palette.setColor(QPalette::Text, texto);
    AForm->setPalette(palette);
}

QColor TAppTheme::LegibleOn(const QColor& AColor, const QColor& ABackground)
{
    // Lightness apart by this much reads well enough for the short texts these accents mark.
    constexpr int Contraste = 90;
    // Example: navy (0,0,128) has lightness 64, and a dark background (53,53,53) has 53. The gap
    // of 11 is under 90, and the background is dark, so l = max(255 - 64, 53 + 90) = 191. The
    // result is navy's hue and saturation at lightness 191.
    if (std::abs(AColor.lightness() - ABackground.lightness()) >= Contraste) return AColor;
    const int l = EsClaro(ABackground) ? std::min(255 - AColor.lightness(), ABackground.lightness() - Contraste)
                                       : std::max(255 - AColor.lightness(), ABackground.lightness() + Contraste);
    return QColor::fromHsl(AColor.hslHue(), AColor.hslSaturation(), std::clamp(l, 0, 255));
}

void TAppTheme::SetTextColor(QWidget* AControl, const QColor& AColor)
{
    if (!AControl) return;
    QPalette p = AControl->palette();
    // WindowText is judged against the control's own background role and ButtonText against the
    // Button colour, so labels and push buttons each get a shade legible on what they are drawn
    // over.
    p.setColor(QPalette::WindowText, LegibleOn(AColor, p.color(AControl->backgroundRole())));
    p.setColor(QPalette::ButtonText, LegibleOn(AColor, p.color(QPalette::Button)));
    AControl->setPalette(p);
}

bool TAppTheme::IsUpperCaseExcludedForm(const QString& className)
{
    // The sending editor holds profile names, sender names and subjects that go out in mail
    // exactly as typed; the list's "TfrmEnviosConfig" names no screen of this system.
    for (const char* excluded : {"TfrmEnviosConfig", "TfrmConfigEnvioEditor", "TfrmFichaTecnicaEditor", "TfrmUsuariosEditor",
                                 "TfrmUsuarios", "TfrmLogin"})
        if (className.compare(QLatin1String(excluded), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TAppTheme::KeepsMixedCase(const QString& componentName)
{
    // The match is by substring on the lower-cased name. An edit named "edtEmailCliente" contains
    // "email" and keeps mixed case, as does any name merely containing a listed fragment.
    return ContainsAny(componentName.toLower(),
                       {"email", "correo", "web", "url", "pass", "pwd", "clave", "contrase", "user", "usuario", "login", "token",
                        "host", "apikey", "iamodelo", "modelo", "obs", "alergeno", "ingrediente"});
}

bool TAppTheme::IsUpperCaseEdit(const QLineEdit* edit)
{
    // Recognises an already wrapped edit by its validator's type, which keeps a repeated
    // ApplyUpperCaseToEdits from stacking a second wrapper.
    return edit && qobject_cast<const TUpperCaseValidator*>(edit->validator());
}

void TAppTheme::ApplyUpperCaseToEdits(QWidget* AForm)
{
    // The form's most-derived Q_OBJECT class name is compared without case against the excluded
    // list.
    if (!AForm || IsUpperCaseExcludedForm(QString::fromLatin1(AForm->metaObject()->className()))) return;
    for (QLineEdit* edit : AForm->findChildren<QLineEdit*>()) {
        if (!IsStandaloneEdit(edit) || KeepsMixedCase(edit->objectName()) || IsUpperCaseEdit(edit)) continue;
        // The edit's previous validator is kept inside the wrapper, which the edit owns as parent.
        // Because it is held through a QPointer, the wrapper stops consulting it once it is
        // destroyed.
        edit->setValidator(new TUpperCaseValidator(edit->validator(), edit));
    }
}

bool TAppTheme::SwitchTheme(const QString& AStyleName)
{
    // The name is trimmed first. QStyleFactory::create matches keys without case and returns null
    // for an unknown one. On success, QApplication::setStyle takes ownership of the style.
    QStyle* style = QStyleFactory::create(AStyleName.trimmed());
    if (!style) {
        UI().ShowError(QStringLiteral("No se encuentra el estilo visual \"%1\". Estilos disponibles: %2.")
                           .arg(AStyleName, QStyleFactory::keys().join(QStringLiteral(", "))));
        return false;
    }
    QApplication::setStyle(style);
    return true;
}

TUpperCaseValidator::TUpperCaseValidator(const QValidator* inner, QObject* parent) : QValidator(parent), FInner(inner) {}

QValidator::State TUpperCaseValidator::validate(QString& input, int& pos) const
{
    // Upper-casing can lengthen the text ("ß" becomes "SS"). The cursor is clamped only when it
    // would pass the new end.
    input = input.toUpper();
    if (pos > input.size()) pos = static_cast<int>(input.size());
    // Without an inner validator, every input is Acceptable.
    return FInner ? FInner->validate(input, pos) : Acceptable;
}

void TUpperCaseValidator::fixup(QString& input) const
{
    input = input.toUpper();
    if (FInner) FInner->fixup(input);
}
