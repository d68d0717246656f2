#include "uControls.h"

#include <QFontInfo>
#include <QSignalBlocker>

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
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

int TComboBox::SelectText(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly);
    SetItemIndex(index);
    return index;
}

void TComboBox::UserSelect(int index)
{
    SetItemIndex(index);
    emit activated(currentIndex());
}

int TotalNodeCount(const QTreeWidget* tree)
{
    int count = 0;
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
    f.setPointSize(QFontInfo(f).family() == QLatin1String("Segoe UI") ? points : points - 1);
    button->setFont(f);
}

QString MemoText(const QPlainTextEdit* memo)
{
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
