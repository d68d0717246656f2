#pragma once
// A small file system for one test: a tmpfs of a few pages mounted on a fresh folder and
// unmounted (and removed) when the object goes. Mounting needs root, as the CI run has; a
// test without it skips with the reason:
//     SmallDisk disk;
//     if (!disk.Mounted()) GTEST_SKIP() << disk.Why();

#include <QByteArray>
#include <QString>

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 256);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    const QString& Why() const { return FWhy; }
    QString Path(const QString& relative = {}) const;   // with a trailing "/" for the folder itself
    QString Write(const QString& relative, const QByteArray& content) const;
    QByteArray Read(const QString& relative) const;
    // Takes every free block left with a filler file, so that the next write runs out of space.
    void Fill() const;
    // Names in the folder other than the filler: what a failed write may have left behind.
    QStringList Entries() const;

private:
    QString FFolder;
    bool FMounted = false;
    QString FWhy;
};
