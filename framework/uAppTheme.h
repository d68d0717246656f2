#pragma once
// The application's look: the base font and colours every screen applies when created, the
// upper-case entry of ordinary edit boxes and the choice of visual style.

#include <QString>
#include <QPointer>
#include <QValidator>

class QColor;
class QLineEdit;
class QWidget;

class TAppTheme {
public:
    // Font "Segoe UI" (mapped to an installed family where it is missing) in 0x333333 where
    // the background is light (a dark palette keeps its light text); the light grey
    // background only under the plain "Windows" style.
    static void ApplyToForm(QWidget* AForm);
    // Every single-line edit of the form turns what is typed into upper case, except those
    // whose names say they hold mail addresses, passwords, notes and the like, and except on
    // the screens where mixed case matters (login, users, sending configuration...).
    static void ApplyUpperCaseToEdits(QWidget* AForm);
    // Switches the application's visual style; an unknown name changes nothing and is
    // reported to the user. Returns whether the style was switched.
    static bool SwitchTheme(const QString& AStyleName);

    // The pure parts of the upper-case rule.
    static bool IsUpperCaseExcludedForm(const QString& className);
    static bool KeepsMixedCase(const QString& componentName);
    // Whether an edit turns typed text into upper case.
    static bool IsUpperCaseEdit(const QLineEdit* edit);
    // Maps the Windows font names the screens ask for to installed families.
    static void MapWindowsFonts();
    // Gives a control an accent text colour (navy, grey, green, red...) that reads on the
    // background it stands on: under a dark palette a dark accent turns into its light shade.
    static void SetTextColor(QWidget* AControl, const QColor& AColor);
    // The accent colour as it reads on the given background.
    static QColor LegibleOn(const QColor& AColor, const QColor& ABackground);
};

// Turns typed text into upper case as it is typed, then lets the edit's own validator (if it
// had one) judge the result. It never rejects input by itself.
class TUpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    TUpperCaseValidator(const QValidator* inner, QObject* parent);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    QPointer<const QValidator> FInner;
};
