#pragma once
// The desktop program's windows on the demo data, with settings of their own: each test
// starts from a first run (no remembered window size) and leaves the application's palette
// and shared windows as it found them.

#include "ScreenFixture.h"
#include "frm_Principal.h"
#include "uEscritorio.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QTemporaryDir>

class DemoWindowsTest : public ScreenTest<TfrmPrincipal> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        Exec(ReadSourceFile(QStringLiteral("db/demo.sql")));
    }

    void TearDown() override
    {
        frm.reset();
        LiberarVentanasDeAplicacion();
        QApplication::setPalette(QPalette());
        ScreenTest::TearDown();
    }

    QTemporaryDir settings;
};
