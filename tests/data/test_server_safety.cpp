// Several planners on one server, settings that would be misread, and a server that stops
// answering.

#include "DbFixture.h"
#include "SmallDisk.h"
#include "TempDir.h"
#include "uExceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Gives two data modules on the same database, to see how batch numbering behaves with several
// planners.
class NumberingTest : public DbTest {
protected:
    // A second planner: another data module with its own connection to the same database.
    std::unique_ptr<TdmgMain> OtherPlanner()
    {
        // The Database parameter is set to the test database before Connect, so both planners
        // share it.
        auto other = std::make_unique<TdmgMain>(nullptr);
        other->dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
        other->Connect();
        return other;
    }

    // Whether the batch numbering of this database is free, as another connection sees it:
    // its row can be locked at once.
    static bool NumberingFree(TdmgMain& from)
    {
        // NumberingFree runs its probe in its own transaction; tx ends when it goes out of scope
        // without Commit.
        TDbTransaction tx(*from.dbConn);
        try {
            TDbQuery q(from.dbConn.get());
            // NOWAIT turns a lock held elsewhere into an immediate error instead of a wait.
            q.Open(QStringLiteral("SELECT usos FROM ge_lotes_numeracion WHERE id = 1 FOR UPDATE NOWAIT"));
            return true;
        } catch (const EDbEngineError&) {
            return false;
        }
    }
};

TEST_F(NumberingTest, InsideATransactionTheNumberingIsHeldUntilItEnds)
{
    auto other = OtherPlanner();
    // On an empty ge_lotes the first code is 1.
    EXPECT_EQ(dm->GetNextCodigoLote(), 1);
    EXPECT_TRUE(NumberingFree(*other)) << "outside a transaction nothing is held";

    // The first pass commits, the second rolls back, so only the first batch stays.
    for (const bool commit : {true, false}) {
        TDbTransaction tx(*dm->dbConn);
        const int codigo = dm->GetNextCodigoLote();
        dm->GuardarLote(codigo, 0, 0, QDateTime::currentDateTime(), QString());
        // A second call in the same transaction sees the batch saved in it and returns the next
        // code.
        EXPECT_EQ(dm->GetNextCodigoLote(), codigo + 1) << "taken again in the same transaction";
        EXPECT_FALSE(NumberingFree(*other)) << "held while the transaction is open";
        if (commit) tx.Commit();
        else dm->dbConn->Rollback();
        EXPECT_TRUE(NumberingFree(*other)) << (commit ? "released by the commit" : "released by the rollback");
    }
    // Only the committed batch remains; the rolled-back one is gone.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 1);
}

TEST_F(NumberingTest, ACodeCommittedByAnotherPlannerIsSeenDespiteTheSnapshot)
{
    auto other = OtherPlanner();
    TDbTransaction tx(*dm->dbConn);
    // The first read of the transaction fixes its snapshot, before the other planner commits.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 0);
    {
        TDbTransaction otherTx(*other->dbConn);
        // The other planner takes code 1 and commits it while this transaction is still open.
        other->GuardarLote(other->GetNextCodigoLote(), 0, 0, QDateTime::currentDateTime(), QString());
        otherTx.Commit();
    }
    // Although this transaction's snapshot showed no batch, the next code is 2, so the code is not
    // taken from that snapshot.
    EXPECT_EQ(dm->GetNextCodigoLote(), 2) << "never the code the other planner took";
    tx.Commit();
}

TEST_F(NumberingTest, TheLastPossibleCodeIsAClearError)
{
    // With 2147483646 stored, the next code is the largest accepted, 2147483647.
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo) VALUES (2147483646)"));
    EXPECT_EQ(dm->GetNextCodigoLote(), 2147483647);
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo) VALUES (2147483647)"));
    try {
        dm->GetNextCodigoLote();
        FAIL() << "no error";
    } catch (const Exception& e) {
        // Once the largest is used, the message gives both the code that would follow and the
        // limit.
        EXPECT_EQ(e.Message(), QStringLiteral("No quedan códigos de lote: el siguiente (2147483648) pasa del mayor admitido (2147483647)."));
    }
}

TEST(ConnectionSettings, APortOrTimeOutThatIsNoValidNumberIsRefusedByItsValue)
{
    struct Case { const char* param; const char* value; const char* message; };
    // Values above range, zero, with a letter, negative, and 4294970602, which is 2^32 + 3306.
    const Case cases[] = {
        {"Port", "70000", "dbConn: puerto no válido '70000' (debe ser un número entre 1 y 65535)"},
        {"Port", "0", "dbConn: puerto no válido '0' (debe ser un número entre 1 y 65535)"},
        {"Port", "33o6", "dbConn: puerto no válido '33o6' (debe ser un número entre 1 y 65535)"},
        {"Port", "-3306", "dbConn: puerto no válido '-3306' (debe ser un número entre 1 y 65535)"},
        {"Port", "4294970602", "dbConn: puerto no válido '4294970602' (debe ser un número entre 1 y 65535)"},
        {"ReadTimeout", "nunca", "dbConn: ReadTimeout no válido 'nunca' (segundos, de 1 a 86400)"},
        {"WriteTimeout", "0", "dbConn: WriteTimeout no válido '0' (segundos, de 1 a 86400)"},
    };
    for (const Case& c : cases) {
        // A new data module per case, so each error comes from that value alone.
        TdmgMain dm(nullptr);
        dm.dbConn->SetParam(QString::fromLatin1(c.param), QString::fromLatin1(c.value));
        try {
            dm.Connect();
            ADD_FAILURE() << c.value << ": connected";
        } catch (const Exception& e) {
            // The connection error prefix is followed by the message naming the parameter and its
            // value.
            EXPECT_EQ(e.Message(), QStringLiteral("Error al conectar con la Base de Datos: ") + QString::fromUtf8(c.message));
        }
        // A refused setting leaves the module unconnected.
        EXPECT_FALSE(dm.dbConn->Connected());
    }
}

TEST(ConnectionSettings, TimeOutsComeFromTheStoredSettingsWithAGenerousDefault)
{
    TempDir dir;
    dir.CopyInstalledSettings();
    TdmgMain installed(nullptr, dir.Path());
    // The installed settings store 600 for both timeouts.
    EXPECT_EQ(installed.dbConn->Param(QStringLiteral("ReadTimeout")), QStringLiteral("600"));
    EXPECT_EQ(installed.dbConn->Param(QStringLiteral("WriteTimeout")), QStringLiteral("600"));
    // DefaultIoTimeout must be at least 300.
    EXPECT_GE(TDbConnection::DefaultIoTimeout, 300u) << "long enough for the longest statement";
}

class SavedConfigTest : public ::testing::Test {
protected:
    SavedConfigTest() { dir.CopyInstalledSettings(); }
    void Save()
    {
        // A fresh data module in the temporary folder writes db_config.ini there.
        TdmgMain dm(nullptr, dir.Path());
        dm.SaveConfig(QStringLiteral("10.0.0.5"), QStringLiteral("3307"), QStringLiteral("p"), QStringLiteral("u"),
                      QStringLiteral("secreto"), QStringLiteral("MySQL"));
    }
    // The file's mode bits (the "User" flags tell what the running user may do, not the mode).
    QFileDevice::Permissions Mode() const
    {
        // These User flags are masked out so that comparisons see only the owner, group and others
        // bits.
        const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        return QFileInfo(dir.Path(QStringLiteral("db_config.ini"))).permissions() & ~user;
    }

    TempDir dir;
};

constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

TEST_F(SavedConfigTest, ANewConfigurationFileIsReadableByItsOwnerOnly)
{
    Save();
    // A new file gets owner read and write only.
    EXPECT_EQ(Mode(), OwnerReadWrite);
}

TEST_F(SavedConfigTest, AnExistingFileLosesAccessByOthersAndKeepsAStricterMode)
{
    const QString path = dir.Write(QStringLiteral("db_config.ini"), "[Help]\r\nNetworkPath=\r\n");
    // The existing file starts readable by group and others.
    QFile::setPermissions(path, OwnerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    Save();
    // Group and others lose access, and the [Help] section already in the file is kept.
    EXPECT_EQ(Mode(), OwnerReadWrite);
    EXPECT_TRUE(QString::fromUtf8(dir.Read(QStringLiteral("db_config.ini"))).contains(QStringLiteral("[Help]")));

    // With write-only for the owner, saving keeps that mode and adds no read bit.
    QFile::setPermissions(path, QFileDevice::WriteOwner);   // write-only: stricter still
    Save();
    EXPECT_EQ(Mode(), QFileDevice::WriteOwner);
}

TEST(ConnectionSettings, TheShippedSettingsAreNotReadableByOthers)
{
    // They hold the scrambled default password.
    const QFileInfo shipped(QCoreApplication::applicationDirPath() + QLatin1Char('/') + TdmgMain::SettingsFileName());
    // ASSERT ends the test at once if the settings file is missing.
    ASSERT_TRUE(shipped.isFile());
    // Others get no access at all; the group may at most read.
    EXPECT_EQ(shipped.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther), 0);
    EXPECT_EQ(shipped.permissions() & (QFileDevice::WriteGroup | QFileDevice::ExeGroup), 0);
}

TEST(ConnectionSettings, AFullDiskKeepsTheSavedConnectionSettings)
{
    SmallDisk disk;
    // The test is skipped, with the disk's reason, when the small disk is not mounted.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    TempDir installed;
    // The installed settings are copied onto the small disk, so the data module made there finds
    // them.
    disk.Write(TdmgMain::SettingsFileName(), installed.Read(QFileInfo(installed.CopyInstalledSettings()).fileName()));
    const QByteArray previous = "[Database]\r\nServer=servidor.local\r\n";
    disk.Write(QStringLiteral("db_config.ini"), previous);
    // The disk is filled before saving, so the write must fail.
    disk.Fill();
    TdmgMain dm(nullptr, disk.Path());
    try {
        dm.SaveConfig(QStringLiteral("10.0.0.5"), QStringLiteral("3307"), QStringLiteral("p"), QStringLiteral("u"),
                      QStringLiteral("secreto"), QStringLiteral("MySQL"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The message names the full path of db_config.ini and the full disk.
        EXPECT_EQ(e.Message(), QStringLiteral("No se puede escribir el archivo '%1': no queda espacio en el disco")
                                   .arg(disk.Path(QStringLiteral("db_config.ini"))));
    }
    // The previous file is left as it was.
    EXPECT_EQ(disk.Read(QStringLiteral("db_config.ini")), previous) << "the settings in use are not lost";
    // Only these two entries remain on the disk, so the failed save leaves no other file behind.
    EXPECT_EQ(disk.Entries(), (QStringList{QStringLiteral("db_config.ini"), TdmgMain::SettingsFileName()}));
}

}  // namespace
