/*
 * Mounts a size-limited tmpfs on a fresh temporary folder so tests can write until the disk is
 * full. The constructor always creates the folder but mounts only as root, recording the reason
 * otherwise; Fill uses up the remaining space with a filler file, and Entries lists everything
 * else so a test can see what a failed write left. The destructor unmounts when mounted and
 * removes the folder.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const QString FillerName = QStringLiteral("relleno");
}

SmallDisk::SmallDisk(int kilobytes)
{
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/disco-pequeno-XXXXXX";
    if (!::mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
    FFolder = QString::fromLocal8Bit(folder);
    // Without root the folder stays an ordinary directory; Mounted() is false and Why() gives the
    // reason.
    if (::geteuid() != 0) {
        FWhy = QStringLiteral("mounting a small tmpfs needs root (as the CI run has)");
        return;
    }
    // With the default of 256 this is "size=256k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        FWhy = QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    FMounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH detaches the mount even while a file there is still open; rmdir then removes the
    // empty mount point.
    if (FMounted) ::umount2(FFolder.toLocal8Bit().constData(), MNT_DETACH);
    ::rmdir(FFolder.toLocal8Bit().constData());
}

QString SmallDisk::Path(const QString& relative) const
{
    return relative.isEmpty() ? FFolder + QLatin1Char('/') : FFolder + QLatin1Char('/') + relative;
}

QString SmallDisk::Write(const QString& relative, const QByteArray& content) const
{
    QFile f(Path(relative));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() || !f.flush())
        throw std::runtime_error("cannot write the test file on the small disk");
    return f.fileName();
}

QByteArray SmallDisk::Read(const QString& relative) const
{
    QFile f(Path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SmallDisk::Fill() const
{
    const int fd = ::open(Path(FillerName).toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the filler");
    const QByteArray block(4096, 'x');
    // Whole pages first, then single bytes into whatever the last page left.
    for (qsizetype size : {block.size(), qsizetype(1)})
        while (::write(fd, block.constData(), static_cast<size_t>(size)) > 0) {
        }
    ::close(fd);
}

QStringList SmallDisk::Entries() const
{
    QStringList names = QDir(FFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(FillerName);
    return names;
}
