/*
 * Tests for the output-file writer. EscribirArchivo and TArchivoSalida must leave the target
 * unchanged until Confirmar, then replace it whole, keeping its mode or forcing owner-only access,
 * and writing through symlinks. They must refuse special files and bad folders with the same
 * message ComprobarRutaSalida gives, and keep the old content when the disk fills. The helpers
 * read a path's own mode, list every entry of a folder, and capture an EArchivoSalida message so
 * each test can compare exact text.
 */
#include "SmallDisk.h"
#include "TempDir.h"
#include "uArchivoSalida.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Uses lstat rather than stat, so a symlink reports its own type instead of its target's. A
// missing path gives 0, which makes every S_IS* check fail instead of erroring.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode : 0;
}

QStringList EntriesOf(const QString& folder)
{
    // Hidden and System are included so a leftover dot-named file, FIFO or device still shows up
    // in the listing.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Only EArchivoSalida is caught; any other exception propagates and fails the test.
QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EArchivoSalida& e) {
        return e.Message();
    }
    // A fixed sentinel text makes the EXPECT_EQ failure readable when the action threw nothing.
    return QStringLiteral("(sin error)");
}

TEST(ArchivoSalida, ReplacesTheFileWholeKeepingItsModeAndLeavesNothingBehind)
{
    TempDir dir;
    const QString ruta = dir.Path(QStringLiteral("hoja.txt"));
    EscribirArchivo(ruta, "primera");
    // umask can only be read by setting it, so it is set to 0 and restored on the next line. With
    // a mask of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(ruta) & 07777, 0666 & ~mask) << "a new file gets the usual mode";

    // 0640 differs from what a fresh file gets, so a kept mode can be told apart from a new one.
    ASSERT_EQ(::chmod(ruta.toLocal8Bit().constData(), 0640), 0);
    {
        TArchivoSalida salida(ruta);
        salida.Escribir("segunda ");
        // A 200 KiB body, so a writer that wrote straight into the target would leave visible
        // content at the check below.
        salida.Escribir(QByteArray(200 * 1024, 'z'));
        EXPECT_EQ(dir.Read(QStringLiteral("hoja.txt")), "primera") << "nothing shows before the commit";
        salida.Confirmar();
    }
    EXPECT_EQ(dir.Read(QStringLiteral("hoja.txt")), "segunda " + QByteArray(200 * 1024, 'z'));
    EXPECT_EQ(ModeOf(ruta) & 07777, 0640u) << "the replaced file's mode is kept";
    EXPECT_EQ(EntriesOf(dir.Path()), QStringList{QStringLiteral("hoja.txt")}) << "no temporary file left";

    {
        // Destroyed without Confirmar; the old content and the single entry must survive.
        TArchivoSalida abandonada(ruta);
        abandonada.Escribir("a medias");
    }   // an exception on the way: never committed
    EXPECT_EQ(dir.Read(QStringLiteral("hoja.txt")), "segunda " + QByteArray(200 * 1024, 'z'));
    EXPECT_EQ(EntriesOf(dir.Path()), QStringList{QStringLiteral("hoja.txt")});
}

TEST(ArchivoSalida, ALinkIsFollowedAndStaysALink)
{
    TempDir dir;
    const QString real = dir.Write(QStringLiteral("real.ini"), "viejo");
    const QString enlace = dir.Path(QStringLiteral("enlace.ini"));
    ASSERT_EQ(::symlink(real.toLocal8Bit().constData(), enlace.toLocal8Bit().constData()), 0);
    EscribirArchivo(enlace, "nuevo");
    // ModeOf uses lstat, so this checks that the link itself was not replaced by a regular file.
    EXPECT_TRUE(S_ISLNK(ModeOf(enlace)));
    EXPECT_EQ(dir.Read(QStringLiteral("real.ini")), "nuevo");
}

TEST(ArchivoSalida, OwnerOnlyFilesAreNeverReadableByOthers)
{
    TempDir dir;
    const QString nuevo = dir.Path(QStringLiteral("nuevo.ini"));
    EscribirArchivo(nuevo, "clave", TArchivoSalida::TAcceso::SoloPropietario);
    // 0600 comes out whatever the umask is.
    EXPECT_EQ(ModeOf(nuevo) & 07777, 0600u);
    const QString abierto = dir.Write(QStringLiteral("abierto.ini"), "clave");
    ASSERT_EQ(::chmod(abierto.toLocal8Bit().constData(), 0644), 0);
    // An existing file opened to others at 0644 is narrowed to 0600 by the rewrite.
    EscribirArchivo(abierto, "clave", TArchivoSalida::TAcceso::SoloPropietario);
    EXPECT_EQ(ModeOf(abierto) & 07777, 0600u);
}

// Special files and bad folders are refused by the checker and the writer alike, at once (the
// target is never opened: a FIFO without a reader would block), and stay as they were.
TEST(ArchivoSalida, OnlyARegularFileOrANewOneIsWritten)
{
    TempDir dir;
    const QString fifo = dir.Path(QStringLiteral("tuberia"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString carpeta = dir.Path(QStringLiteral("carpeta"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString roto = dir.Path(QStringLiteral("roto"));
    ASSERT_EQ(::symlink("no-existe", roto.toLocal8Bit().constData()), 0);
    const QString dispositivo = dir.Path(QStringLiteral("nulo"));
    // Creating a device node normally needs root, so the case is optional and hayDispositivo
    // records whether it exists.
    const bool hayDispositivo = ::mknod(dispositivo.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    struct Case { QString ruta; QString motivo; };
    std::vector<Case> cases = {
        {fifo, QStringLiteral("no es un archivo normal, es una tubería (FIFO)")},
        {carpeta, QStringLiteral("es una carpeta")},
        {roto, QStringLiteral("es un enlace simbólico a un archivo que no existe")},
        {dir.Path(QStringLiteral("falta/hoja.txt")),
         QStringLiteral("la carpeta '%1' no existe").arg(dir.Path(QStringLiteral("falta")))},
        {QString(), QStringLiteral("no se ha indicado el nombre del archivo")},
    };
    if (hayDispositivo) cases.push_back({dispositivo, QStringLiteral("no es un archivo normal, es un dispositivo")});
    else std::cout << "[ INFO ] no device node without root: that case is not run\n";

    for (const Case& c : cases) {
        // For the empty path, %1 becomes empty text, giving "''" in the message.
        const QString esperado = QStringLiteral("No se puede escribir el archivo '%1': %2").arg(c.ruta, c.motivo);
        EXPECT_EQ(MessageOf([&] { ComprobarRutaSalida(c.ruta); }), esperado);
        // The writer must fail with exactly the checker's text, before touching the target.
        EXPECT_EQ(MessageOf([&] { EscribirArchivo(c.ruta, "x"); }), esperado);
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    if (hayDispositivo) {
        EXPECT_TRUE(S_ISCHR(ModeOf(dispositivo)));
    }
    EXPECT_TRUE(S_ISDIR(ModeOf(carpeta)));
    QStringList quedan = EntriesOf(dir.Path());
    // "nulo" exists only when mknod worked, so it is dropped to keep the expectation the same
    // either way. "falta" is absent: the writer never creates the missing folder.
    quedan.removeAll(QStringLiteral("nulo"));
    EXPECT_EQ(quedan, (QStringList{QStringLiteral("carpeta"), QStringLiteral("roto"), QStringLiteral("tuberia")}));

    EXPECT_NO_THROW(ComprobarRutaSalida(dir.Path(QStringLiteral("nueva.txt"))));
    EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("nueva.txt")))) << "the check creates nothing";
}

TEST(ArchivoSalida, AFullDiskKeepsThePreviousFileAndSaysSo)
{
    SmallDisk disk;
    // SmallDisk may not be mountable (for example without privileges); the test is skipped with
    // its reason instead of failing.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString ruta = disk.Write(QStringLiteral("hoja.txt"), "la hoja de ayer");
    // Fill takes up the free space, so a 64 KiB write cannot fit.
    disk.Fill();
    const QString esperado = QStringLiteral("No se puede escribir el archivo '%1': no queda espacio en el disco").arg(ruta);

    EXPECT_EQ(MessageOf([&] { EscribirArchivo(ruta, QByteArray(64 * 1024, 'n')); }), esperado);
    // A writer that only reports through the device (a PDF writer) fails at the commit.
    EXPECT_EQ(MessageOf([&] {
                  TArchivoSalida salida(ruta);
                  // The return values of the device writes are ignored, so the failure can only
                  // surface from Confirmar.
                  salida.Dispositivo().write(QByteArray(64 * 1024, 'n'));
                  salida.Dispositivo().write("fin");
                  salida.Confirmar();
              }),
              esperado);
    // On either failure path the earlier content stays intact.
    EXPECT_EQ(disk.Read(QStringLiteral("hoja.txt")), "la hoja de ayer");
    EXPECT_EQ(disk.Entries(), QStringList{QStringLiteral("hoja.txt")}) << "no temporary file left";
}

}  // namespace
