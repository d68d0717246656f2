#pragma once
// Database tests that drive a screen: a scripted user-interaction service per test, and no
// request left unanswered or unexpected at the end.

#include "DbFixture.h"
#include "uUserInteraction.h"

#include <memory>

// TBase is the database fixture the screen needs (DbTest or one built on it).
template <typename TScreen, typename TBase = DbTest>
class ScreenTest : public TBase {
protected:
    void SetUp() override
    {
        TBase::SetUp();
        ui = new TScriptedUserInteraction;
        previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    }

    void TearDown() override
    {
        EXPECT_TRUE(ui->Unexpected().isEmpty()) << ui->Unexpected().join(QStringLiteral("\n")).toStdString();
        frm.reset();
        SetUserInteraction(std::move(previous));
        TBase::TearDown();
    }

    TScriptedUserInteraction* ui = nullptr;
    std::unique_ptr<TUserInteraction> previous;
    std::unique_ptr<TScreen> frm;
};
