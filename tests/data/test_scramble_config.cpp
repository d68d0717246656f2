/*
 * Tests the scrambling of stored setting values and how the data module loads, overrides, saves
 * and mirrors its configuration. ScrambleText writes "ENC:" and then four upper-case hex digits
 * per UTF-16 code unit, each unit XORed with a 16-bit key; UnscrambleText reverses this and
 * returns text without the prefix unchanged. ConfigTest builds a TdmgMain whose executable folder
 * is a temporary folder holding the installed settings, with the PASTELERIAS_DB_* variables held
 * by EnvGuard, so each test sees only the files it writes. Values come from the stored parameters
 * at creation, then from db_config.ini through LoadConfig, and environment variables win over
 * both.
 */
#include "TempDir.h"
#include "dmg_Main.h"
#include "uExceptions.h"
#include "uMariaDbApi.h"
#include "uScramble.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Must equal the key in the installed settings file: tests scramble values with it and expect the
// data module to read them back.
constexpr quint16 Key = 0x5A3C;   // the key of the installed settings file

TEST(Scramble, RoundTripsAnyText)
{
    // Covers empty text, accented letters, a character outside the basic plane that takes two
    // UTF-16 units, and a NUL with control characters.
    const QString texts[] = {QString(), QStringLiteral("Vencejo5"), QStringLiteral("contraseña ÁÉÍ €"),
                             QStringLiteral("中文 🥐 croissant"), QString(QChar(0)) + QStringLiteral("\r\n\t")};
    for (const QString& plain : texts) {
        const QString scrambled = ScrambleText(plain, Key);
        EXPECT_TRUE(scrambled.startsWith(QStringLiteral("ENC:")));
        // The length counts UTF-16 units, so "🥐", two units long, takes eight digits.
        EXPECT_EQ(scrambled.size(), 4 + 4 * plain.size()) << "four digits per UTF-16 code unit";
        EXPECT_EQ(scrambled.mid(4), scrambled.mid(4).toUpper());
        EXPECT_EQ(UnscrambleText(scrambled, Key), plain);
    }
    EXPECT_EQ(ScrambleText(QString(), Key), QStringLiteral("ENC:"));
    // 'A' is 0x0041, and 0x0041 ^ 0x5A3C is 0x5A7D, written as four upper-case digits.
    EXPECT_EQ(ScrambleText(QStringLiteral("A"), Key), QStringLiteral("ENC:5A7D")) << "0x41 ^ 0x5A3C";
}

TEST(Scramble, ReadingRules)
{
    // "A" scrambled, without its prefix, as one group of four digits.
    const QString a = ScrambleText(QStringLiteral("A"), Key).mid(4);   // "5A7D"
    struct Case { QString value; QString expected; const char* why; };
    // The prefix is matched in any case; digits are read in groups of four; a final single digit
    // is dropped, but a final two or three digits are read as a shorter hex number; a non-hex
    // group is skipped; text without the prefix comes back unchanged.
    const Case cases[] = {
        {QStringLiteral("Vencejo5"), QStringLiteral("Vencejo5"), "plain text is used as written"},
        {QStringLiteral("enc:") + a, QStringLiteral("A"), "the prefix in lower case counts"},
        {QStringLiteral("Enc:") + a + a, QStringLiteral("AA"), "mixed case too"},
        {QStringLiteral("ENC:") + a + QStringLiteral("5"), QStringLiteral("A"), "a trailing single digit is ignored"},
        {QStringLiteral("ENC:") + a + QStringLiteral("5A"), QStringLiteral("A") + QChar(0x5A ^ Key), "a pair is a short number"},
        {QStringLiteral("ENC:") + a + QStringLiteral("5A7"), QStringLiteral("A") + QChar(0x5A7 ^ Key), "so is a triple"},
        {QStringLiteral("ENC:ZZZZ") + a, QStringLiteral("A"), "a group that is not hexadecimal is skipped"},
        {QStringLiteral("ENC:"), QString(), "nothing after the prefix"},
        {QStringLiteral("EN"), QStringLiteral("EN"), "shorter than the prefix"},
    };
    for (const Case& c : cases) EXPECT_EQ(UnscrambleText(c.value, Key), c.expected) << c.why;
}

// A data module whose executable folder is a fresh temporary folder with the installed
// settings, and no PASTELERIAS_DB_* variables in the way.
class ConfigTest : public ::testing::Test {
protected:
    // Each EnvGuard given nullptr keeps its PASTELERIAS_DB_* variable unset for the fixture, so
    // only the files and stored values count.
    ConfigTest()
        : host("PASTELERIAS_DB_HOST", nullptr), port("PASTELERIAS_DB_PORT", nullptr),
          name("PASTELERIAS_DB_NAME", nullptr), user("PASTELERIAS_DB_USER", nullptr),
          password("PASTELERIAS_DB_PASSWORD", nullptr), compress("PASTELERIAS_DB_COMPRESS", nullptr)
    {
        // The installed settings are copied in before any data module is made, since creation
        // reads them.
        dir.CopyInstalledSettings();
    }
    // Reads a connection parameter by name; dm must already exist, so Create comes first.
    QString P(const char* param) const { return dm->dbConn->Param(QString::fromLatin1(param)); }
    // Replaces any earlier data module, so a test can see creation run again after changing the
    // folder.
    void Create() { dm = std::make_unique<TdmgMain>(nullptr, dir.Path()); }

    TempDir dir;
    EnvGuard host, port, name, user, password, compress;
    // Null until Create is called.
    std::unique_ptr<TdmgMain> dm;
};

TEST_F(ConfigTest, StoredParametersAndOptionsAtCreation)
{
    Create();
    EXPECT_EQ(P("Database"), QStringLiteral("pastelerias"));
    EXPECT_EQ(P("User_Name"), QStringLiteral("trevano"));
    EXPECT_EQ(P("Password"), QStringLiteral("Vencejo5"));
    EXPECT_EQ(P("DriverID"), QStringLiteral("MySQL"));
    EXPECT_EQ(P("CharacterSet"), QStringLiteral("utf8mb4"));
    EXPECT_EQ(P("TinyIntFormat"), QStringLiteral("Int"));
    EXPECT_EQ(P("Compress"), QStringLiteral("True"));
    // Creation reads the settings but opens no connection.
    EXPECT_FALSE(dm->dbConn->Connected()) << "creation does not connect";
    // No db_config.ini exists yet, so HasConfig is false.
    EXPECT_FALSE(dm->HasConfig());
}

TEST_F(ConfigTest, EnvironmentOverridesStoredAndFileParameters)
{
    // PASTELERIAS_DB_COMPRESS is not set here; the fixture's guard keeps it unset.
    const QByteArray h("db.example.test"), p("3399"), d("otra"), u("ana"), w("s3creto");
    // These guards are made before Create, so creation already sees the variables, and they last
    // to the end of the test.
    EnvGuard eh("PASTELERIAS_DB_HOST", &h), ep("PASTELERIAS_DB_PORT", &p), ed("PASTELERIAS_DB_NAME", &d),
        eu("PASTELERIAS_DB_USER", &u), ew("PASTELERIAS_DB_PASSWORD", &w);
    Create();
    EXPECT_EQ(P("Server"), QStringLiteral("db.example.test"));
    EXPECT_EQ(P("Port"), QStringLiteral("3399"));
    EXPECT_EQ(P("Database"), QStringLiteral("otra"));
    EXPECT_EQ(P("User_Name"), QStringLiteral("ana"));
    EXPECT_EQ(P("Password"), QStringLiteral("s3creto"));
    // A later db_config.ini with other Server and Database values still loses to the environment
    // when LoadConfig runs.
    dir.Write(QStringLiteral("db_config.ini"), "[Database]\r\nServer=fichero\r\nDatabase=fichero\r\n");
    dm->LoadConfig();
    EXPECT_EQ(P("Server"), QStringLiteral("db.example.test"));
    EXPECT_EQ(P("Database"), QStringLiteral("otra"));
}

TEST_F(ConfigTest, LoadConfigDefaultsForMissingKeysButKeepsEmptyValues)
{
    Create();
    // With no db_config.ini, LoadConfig uses its default for every key.
    dm->LoadConfig();   // no file at all: every default
    EXPECT_EQ(P("Port"), QStringLiteral("3306"));
    EXPECT_EQ(P("User_Name"), QStringLiteral("trevano"));

    const QString scrambledUser = ScrambleText(QStringLiteral("josé"), Key);
    // The user name is scrambled with the upper-case prefix, the database with a lower-case prefix
    // and lower-case digits, the password is present but empty, and Port is left out.
    dir.Write(QStringLiteral("db_config.ini"),
              QStringLiteral("[Database]\r\nServer=servidor.local\r\nPassword=\r\nUser_Name=%1\r\nDatabase=enc:%2\r\n")
                  .arg(scrambledUser, ScrambleText(QStringLiteral("prod"), Key).mid(4).toLower())
                  .toUtf8());
    dm->LoadConfig();
    EXPECT_EQ(P("Server"), QStringLiteral("servidor.local")) << "plain value as written";
    // A key that is present with an empty value stays empty and does not take the default.
    EXPECT_EQ(P("Password"), QString()) << "present but empty stays empty";
    EXPECT_EQ(P("User_Name"), QStringLiteral("josé"));
    EXPECT_EQ(P("Database"), QStringLiteral("prod")) << "lower-case prefix and digits";
    EXPECT_EQ(P("Port"), QStringLiteral("3306")) << "missing key: default";
    EXPECT_EQ(P("DriverID"), QStringLiteral("MySQL"));
    EXPECT_EQ(P("CharacterSet"), QStringLiteral("utf8mb4"));
}

TEST_F(ConfigTest, CompressionIsASettingOnByDefault)
{
    Create();
    dm->LoadConfig();
    EXPECT_EQ(P("Compress"), QStringLiteral("True")) << "no file";
    // Compress is read like the other keys: missing gives True, and a scrambled value is
    // unscrambled first.
    const struct {
        QByteArray file;
        const char* expected;
    } cases[] = {
        {"[Database]\r\nServer=s\r\n", "True"},
        {"[Database]\r\nCompress=False\r\n", "False"},
        {"[Database]\r\nCompress=" + ScrambleText(QStringLiteral("False"), Key).toUtf8() + "\r\n", "False"},
    };
    for (const auto& c : cases) {
        dir.Write(QStringLiteral("db_config.ini"), c.file);
        dm->LoadConfig();
        EXPECT_EQ(P("Compress"), QString::fromLatin1(c.expected)) << c.file.toStdString();
    }
    // SaveConfig takes no compression argument, yet the False loaded last stays in place.
    dm->SaveConfig(QStringLiteral("s"), QStringLiteral("3306"), QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("p"),
                   QStringLiteral("MySQL"));
    EXPECT_EQ(P("Compress"), QStringLiteral("False")) << "saving the connection keeps the setting";
    const QByteArray on("True");
    // Set only now, so the earlier loads ran without it.
    EnvGuard env("PASTELERIAS_DB_COMPRESS", &on);
    dm->LoadConfig();
    EXPECT_EQ(P("Compress"), QStringLiteral("True")) << "the environment wins";
}

TEST_F(ConfigTest, SaveConfigWritesScrambledValuesAndLoadsThem)
{
    Create();
    dm->SaveConfig(QStringLiteral("10.0.0.5"), QStringLiteral("3307"), QStringLiteral("pastelerias_prod"),
                   QStringLiteral("jefa"), QStringLiteral("Contraseña€"), QStringLiteral("MySQL"));
    const QString text = QString::fromUtf8(dir.Read(QStringLiteral("db_config.ini")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Database]")));
    // The plain password must not be in the file; its scrambled form with the prefix follows
    // Password=.
    EXPECT_FALSE(text.contains(QStringLiteral("Contraseña"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Password=") + ScrambleText(QStringLiteral("Contraseña€"), Key)));
    // SaveConfig applies the saved values to the connection at once, without LoadConfig.
    EXPECT_EQ(P("Server"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(P("Password"), QStringLiteral("Contraseña€"));
    // EncryptStr and DecryptStr use the key from the settings file and undo each other.
    EXPECT_EQ(dm->DecryptStr(dm->EncryptStr(QStringLiteral("x"))), QStringLiteral("x"));
    EXPECT_TRUE(dm->HasConfig());
}

TEST_F(ConfigTest, ScramblingWithoutAConfiguredKeyIsAClearError)
{
    // The settings file is replaced by one with only a [dbConn] section, so no scrambling key is
    // configured.
    dir.Write(TdmgMain::SettingsFileName(), "[dbConn]\r\nUser_Name=u\r\n");
    Create();
    // Scrambling without a key throws, but unscrambling text without the prefix returns it
    // unchanged.
    EXPECT_THROW(dm->EncryptStr(QStringLiteral("x")), Exception);
    EXPECT_EQ(dm->DecryptStr(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST_F(ConfigTest, HelpFilesAreMirroredByLastWriteTime)
{
    TempDir network;
    // An hour back, so a copy stamped with the time of copying would not match now.
    const QDateTime now = QDateTime::currentDateTime().addSecs(-3600);
    // The network folder holds .txt files, one with an upper-case extension, and a .md file that
    // must not be copied.
    network.Write(QStringLiteral("nuevo.txt"), "nuevo", now);
    network.Write(QStringLiteral("viejo.txt"), "red", now);
    network.Write(QStringLiteral("reciente.txt"), "red", now);
    network.Write(QStringLiteral("igual.txt"), "red", now);
    network.Write(QStringLiteral("MAYUS.TXT"), "mayus", now);
    network.Write(QStringLiteral("otro.md"), "no", now);
    // Local copies: one older, one newer and one as new as the network copy.
    dir.Write(QStringLiteral("help/viejo.txt"), "local", now.addSecs(-60));
    dir.Write(QStringLiteral("help/reciente.txt"), "local", now.addSecs(60));
    dir.Write(QStringLiteral("help/igual.txt"), "local", now);

    Create();
    dm->SynchronizeHelpFiles();   // no db_config.ini: nothing happens
    EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("help/nuevo.txt"))));

    dir.Write(QStringLiteral("db_config.ini"), "[Help]\r\nNetworkPath=\r\n");
    dm->SynchronizeHelpFiles();   // empty path: nothing happens
    EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("help/nuevo.txt"))));

    // chopped(1) drops the last character of network.Path() before it is written as NetworkPath.
    dir.Write(QStringLiteral("db_config.ini"), QStringLiteral("[Help]\r\nNetworkPath=%1\r\n").arg(network.Path().chopped(1)).toUtf8());
    dm->LoadConfig();   // mirrors as its last step
    EXPECT_EQ(dir.Read(QStringLiteral("help/nuevo.txt")), QByteArray("nuevo"));
    // Only a local copy older than the network one is replaced; equal times keep the local copy.
    EXPECT_EQ(dir.Read(QStringLiteral("help/viejo.txt")), QByteArray("red")) << "older local copy replaced";
    EXPECT_EQ(dir.Read(QStringLiteral("help/reciente.txt")), QByteArray("local")) << "newer local copy kept";
    EXPECT_EQ(dir.Read(QStringLiteral("help/igual.txt")), QByteArray("local")) << "equally new local copy kept";
    // The upper-case .TXT file is copied too.
    EXPECT_EQ(dir.Read(QStringLiteral("help/MAYUS.TXT")), QByteArray("mayus"));
    EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("help/otro.md"))));
    // The copy takes the network file's modification time.
    EXPECT_EQ(QFileInfo(dir.Path(QStringLiteral("help/nuevo.txt"))).lastModified(), now) << "copy keeps the time";
}

TEST_F(ConfigTest, HelpMirroringToleratesAMissingNetworkFolder)
{
    dir.Write(QStringLiteral("db_config.ini"), "[Help]\r\nNetworkPath=/no/existe/ayuda\r\n");
    Create();
    EXPECT_NO_THROW(dm->SynchronizeHelpFiles());
    // A missing network folder raises nothing and no help folder is created.
    EXPECT_FALSE(QDir(dir.Path(QStringLiteral("help"))).exists());
}

TEST_F(ConfigTest, ClientLibraryIsLookedUpInLibreriasThenBesideTheExecutable)
{
    // The client library file name used by the lookup.
    const QString name = ClientLibraryFileName();
    Create();
    // With no librerias folder and no file beside the executable, VendorLib stays empty.
    EXPECT_EQ(dm->PhysMySQLDriverLink.VendorLib, QString()) << "nothing found: the system's search";

    dir.Write(name, "x");
    Create();
    // A library file beside the executable is used by its full path.
    EXPECT_EQ(dm->PhysMySQLDriverLink.VendorLib, dir.Path(name));

    // Once a librerias folder exists it becomes the search folder and VendorLib is left empty,
    // even with the file still beside the executable.
    QDir().mkpath(dir.Path(QStringLiteral("librerias")));
    Create();
    EXPECT_EQ(dm->PhysMySQLDriverLink.SearchFolder, dir.Path(QStringLiteral("librerias")));
    EXPECT_EQ(dm->PhysMySQLDriverLink.VendorLib, QString()) << "a library folder without the file wins over the file beside";

    dir.Write(QStringLiteral("librerias/") + name, "x");
    Create();
    // A file inside librerias is used by its full path.
    EXPECT_EQ(dm->PhysMySQLDriverLink.VendorLib, dir.Path(QStringLiteral("librerias/") + name));
}

}  // namespace
