#pragma once
// Shown windows in tests: letting the display server and Qt finish what a step started, and
// saving what a window shows to the test output folder (PASTELERIAS_TEST_OUTPUT_DIR).

#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

// Runs pending events, deferred deletes included, a few rounds.
inline void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Saves `window` as name.png in the test output folder.
inline void Screenshot(QWidget* window, const QString& name)
{
    const QString folder = QStringLiteral(PASTELERIAS_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}
