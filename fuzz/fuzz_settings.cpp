// The settings reader over any file content, with every value unscrambled as the data
// module does, and written back and read again.

#include "FuzzInput.h"
#include "uExceptions.h"
#include "uIniFile.h"
#include "uScramble.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

// Each process gets its own scratch path, so parallel processes never share files; for example,
// process 4321 and "in" give fuzz_settings_4321_in.ini in the temp directory.
QString Scratch(const char* what)
{
    return QDir::tempPath() + QStringLiteral("/fuzz_settings_%1_%2.ini").arg(getpid()).arg(QLatin1String(what));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The paths are static and built once, while each run truncates and rewrites the input file;
    // QFile closes it at the block's end, before TIniFile reads it.
    static const QString input = Scratch("in"), output = Scratch("out");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const TIniFile ini(input);
    TIniFile copy(output);
    for (const char* key : {"Server", "Port", "Database", "User_Name", "Password", "DriverID"}) {
        const QString name = QString::fromLatin1(key);
        const QString value = ini.ReadString(QStringLiteral("Database"), name, QStringLiteral("defecto"));
        // The unscrambled result is dropped: the call only exercises unscrambling, and the copy
        // gets the raw value.
        UnscrambleText(value, 0x5A3C);
        copy.WriteString(QStringLiteral("Database"), name, value);
    }
    ini.ReadString(QStringLiteral("Help"), QStringLiteral("NetworkPath"), QString());
    // A refused write raises Exception, which is ignored so that the output file is still removed.
    try {
        copy.UpdateFile(TIniFile::OwnerOnly);
    } catch (const Exception&) {
    }
    QFile::remove(output);
    return 0;
}
