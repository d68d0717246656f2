#pragma once
// Database tests that drive a screen: a scripted user-interaction service per test, and no
// request left unanswered or unexpected at the end.

#include "DbFixture.h"
#include "uUserInteraction.h"

#include <memory>

template <typename TScreen>
class ScreenTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ui = new TScriptedUserInteraction;
        previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
    }

    void TearDown() override
    {
        EXPECT_TRUE(ui->Unexpected().isEmpty()) << ui->Unexpected().join(QStringLiteral("\n")).toStdString();
        frm.reset();
        SetUserInteraction(std::move(previous));
        DbTest::TearDown();
    }

    TScriptedUserInteraction* ui = nullptr;
    std::unique_ptr<TUserInteraction> previous;
    std::unique_ptr<TScreen> frm;
};
