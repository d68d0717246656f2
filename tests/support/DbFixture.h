#pragma once
// Every database test gets a database of its own on the private server that scripts/test
// starts (PASTELERIAS_DB_* variables), built from db/schema.sql, and a data module
// connected to it as the global dmgMain.

#include "dmg_Main.h"

#include <QString>
#include <gtest/gtest.h>

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements on the data module's connection.
    void Exec(const QString& sql);
    // First column of the first row of a query, as a variant (null when no row).
    QVariant Scalar(const QString& sql);

    TdmgMain* dm = nullptr;
    QString DatabaseName;
};

// A loopback port where nobody listens.
quint16 ClosedLoopbackPort();

// Reads a file of the source tree.
QString ReadSourceFile(const QString& relative);
