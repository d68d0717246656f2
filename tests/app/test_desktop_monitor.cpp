// The production monitor in a real window: an error from "Actualizar" holds the timer, so no
// second error box stacks behind the first.

#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "frm_MonitorFabricacion.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Records, for every message, whether the monitor's timer was running while it was shown.
struct TimerWatchingInteraction : TScriptedUserInteraction {
    QTimer* Timer = nullptr;
    QList<bool> ActiveWhileShown;
    int Message(TMessageKind kind, const QString& caption, const QString& text, TButtons buttons) override
    {
        ActiveWhileShown << (Timer && Timer->isActive());
        return TScriptedUserInteraction::Message(kind, caption, text, buttons);
    }
    // A database error comes in the error translator's dialog.
    int ShowModal(QWidget* window) override
    {
        ActiveWhileShown << (Timer && Timer->isActive());
        return TScriptedUserInteraction::ShowModal(window);
    }
};

}  // namespace

class MonitorWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        watching = new TimerWatchingInteraction;
        watching->AutoAcknowledgeMessages = true;
        previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(watching));
    }

    void TearDown() override
    {
        monitor.reset();
        SetUserInteraction(std::move(previous));
        DbTest::TearDown();
    }

    TimerWatchingInteraction* watching = nullptr;
    std::unique_ptr<TUserInteraction> previous;
    std::unique_ptr<TfrmMonitorFabricacion> monitor;
};

TEST_F(MonitorWindowTest, AnErrorFromActualizarHoldsTheTimerUntilItIsClosed)
{
    monitor = std::make_unique<TfrmMonitorFabricacion>(nullptr);
    monitor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(monitor.get()));
    watching->Timer = monitor->tmrAutoRefresh;
    ASSERT_TRUE(monitor->chkAutoRefresh->isChecked());
    ASSERT_TRUE(monitor->tmrAutoRefresh->isActive());

    // The orders table out of reach: the refresh fails.
    Exec(QStringLiteral("RENAME TABLE ob_elaboraciones TO ob_elaboraciones_fuera"));
    QTest::mouseClick(monitor->btnRefrescar, Qt::LeftButton);
    EXPECT_EQ(watching->ActiveWhileShown, (QList<bool>{false})) << "one error box, shown with the timer held";
    ASSERT_EQ(watching->Requests().size(), 1);
    EXPECT_EQ(watching->Requests().first().Kind, TRequestKind::ShowModal) << "the database error dialog";
    EXPECT_TRUE(monitor->tmrAutoRefresh->isActive()) << "running again once the box is closed";
    EXPECT_EQ(monitor->tmrAutoRefresh->interval(), 10000);

    // With the box unticked the button leaves the timer off.
    monitor->chkAutoRefresh->click();
    ASSERT_FALSE(monitor->tmrAutoRefresh->isActive());
    QTest::mouseClick(monitor->btnRefrescar, Qt::LeftButton);
    EXPECT_FALSE(monitor->tmrAutoRefresh->isActive());
    Exec(QStringLiteral("RENAME TABLE ob_elaboraciones_fuera TO ob_elaboraciones"));
    QTest::mouseClick(monitor->btnRefrescar, Qt::LeftButton);
    EXPECT_EQ(watching->Requests().size(), 2) << "a good refresh shows nothing";
    monitor->close();
}
