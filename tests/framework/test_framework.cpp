/*
 * Tests the framework's combo box, Qt's line edit signal and the scripted user interaction. The
 * combo box test checks that selections made from code stay silent, while a user selection signals
 * once. The scripted interaction is fed replies with Expect, and calls consume them in order. It
 * records each request and logs any call that found no reply waiting. Tests that install it
 * through SetUserInteraction put the previous interaction back at the end.
 */
#include "uControls.h"
#include "uExceptions.h"
#include "uUserInteraction.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(ComboBox, FilledFromCodeHasNoSelectionAndRaisesNoChange)
{
    TComboBox combo(nullptr, QStringLiteral("cbbPrueba"));
    EXPECT_EQ(combo.objectName(), QStringLiteral("cbbPrueba"));
    int changes = 0;
    QObject::connect(&combo, &QComboBox::activated, [&] { ++changes; });
    combo.AddItem(QStringLiteral("Uno"), 1);
    combo.AddItem(QStringLiteral("Dos"), 2);
    // Adding items leaves nothing selected, so Text is empty and SelectedData is invalid until an
    // index is set.
    EXPECT_EQ(combo.ItemIndex(), -1) << "Qt would have selected the first item";
    EXPECT_EQ(combo.Text(), QString());
    EXPECT_FALSE(combo.SelectedData().isValid());
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Text(), QStringLiteral("Dos"));
    EXPECT_EQ(combo.SelectedData().toInt(), 2);
    // A text that is not in the list returns -1 and also clears the current selection.
    EXPECT_EQ(combo.SelectText(QStringLiteral("Tres")), -1);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(changes, 0) << "selections from code are silent";
    // Only UserSelect emits activated. ClearItems afterwards leaves the count of changes at one.
    combo.UserSelect(0);
    EXPECT_EQ(changes, 1);
    combo.ClearItems();
    EXPECT_EQ(combo.Count(), 0);
    EXPECT_EQ(changes, 1);
}

TEST(Edit, TextSetFromCodeRaisesItsChangeOnlyWhenItChanges)
{
    QLineEdit edit;
    int changes = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });
    edit.setText(QStringLiteral("P15A0042"));
    // Setting the same text twice emits textChanged only once, since Qt signals only on a real
    // change.
    edit.setText(QStringLiteral("P15A0042"));
    EXPECT_EQ(changes, 1);
}

TEST(ScriptedInteraction, RecordsRequestsAndFlagsTheUnexpected)
{
    TScriptedUserInteraction ui;
    ui.Expect(mrYes);
    ui.Expect(mrOk, QStringLiteral("nuevo"));
    EXPECT_TRUE(ui.Confirm(QStringLiteral("¿Seguro?"), QStringLiteral("Título")));
    QString value = QStringLiteral("viejo");
    EXPECT_TRUE(ui.InputQuery(QStringLiteral("Código"), QStringLiteral("Nuevo código:"), value));
    EXPECT_EQ(value, QStringLiteral("nuevo"));
    ASSERT_EQ(ui.Requests().size(), 2);
    EXPECT_EQ(ui.Requests()[0].MessageKind, TMessageKind::Confirmation);
    EXPECT_EQ(ui.Requests()[0].Buttons, TButtons::YesNo);
    EXPECT_EQ(ui.Requests()[0].Caption, QStringLiteral("Título"));
    EXPECT_EQ(ui.Requests()[1].Value, QStringLiteral("viejo")) << "the initial value is recorded";
    EXPECT_TRUE(ui.Unexpected().isEmpty());

    // With no reply queued, Confirm answers no and is logged as unexpected. The SaveFile call
    // below is logged the same way, which makes two.
    EXPECT_FALSE(ui.Confirm(QStringLiteral("¿Otra vez?"))) << "nothing queued: not a yes";
    EXPECT_EQ(ui.SaveFile(QString(), QString(), QStringLiteral("csv"), QStringLiteral("a.csv")), QString());
    EXPECT_EQ(ui.Unexpected().size(), 2);

    // Clear empties the reply queue and both logs, so the later warning starts from no unexpected
    // calls.
    ui.Clear();
    ui.Expect(mrOk, QStringLiteral("/tmp/salida"));
    EXPECT_EQ(ui.SaveFile(QString(), QString(), QStringLiteral("csv"), QString()), QStringLiteral("/tmp/salida.csv"))
        << "the default extension is added";
    ui.AutoAcknowledgeMessages = true;
    ui.ShowWarning(QStringLiteral("aviso"));
    EXPECT_TRUE(ui.Unexpected().isEmpty());
}

TEST(ScriptedInteraction, HandlersRaisedByQtShowTheirErrorsInAnErrorBox)
{
    auto* ui = new TScriptedUserInteraction;
    // Ownership passes to the installed interaction. The raw pointer stays valid only until the
    // previous interaction is restored at the end.
    auto previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    ui->AutoAcknowledgeMessages = true;
    // RunHandler catches the exception and turns its message into exactly one error request.
    RunHandler([] { throw EDatabaseError(QStringLiteral("se perdió la conexión")); });
    ASSERT_EQ(ui->Requests().size(), 1);
    EXPECT_EQ(ui->Requests()[0].MessageKind, TMessageKind::Error);
    EXPECT_EQ(ui->Requests()[0].Text, QStringLiteral("se perdió la conexión"));
    SetUserInteraction(std::move(previous));
}

}  // namespace
