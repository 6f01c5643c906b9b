/*
 * Mounts a size-limited tmpfs in the constructor, detaches it in the destructor and fills it on
 * demand, so a test can meet a full disk. A failed step of the setup leaves a skip reason, and
 * that text doubles as the mounted flag: the other calls mean something once mounted() is true.
 */
#include "support/TmpfsDisk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

TmpfsDisk::TmpfsDisk(const QString &folder, qint64 size) : m_folder(folder)
{
    if (::geteuid() != 0) {
        m_skipReason = "mounting a small tmpfs needs root";
        return;
    }
    if (!QDir().mkpath(folder)) {
        m_skipReason = "cannot make the folder to mount a tmpfs on";
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(size);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) !=
        0)
        m_skipReason = QByteArray("mounting a small tmpfs failed: ") + std::strerror(errno);
}

TmpfsDisk::~TmpfsDisk()
{
    // MNT_DETACH takes the mount out of the folder tree even while a file on it is open, where a
    // plain unmount would fail as busy.
    if (mounted())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

qint64 TmpfsDisk::freeBytes() const
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

bool TmpfsDisk::leaveFree(qint64 room) const
{
    // Written, not allocated or truncated: tmpfs keeps holes for free.
    QFile::remove(filePath(QStringLiteral("filler")));
    QFile filler(filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // With 10000 bytes too many free, the writes are 4096, 4096 and 1808 bytes.
    for (qint64 left = freeBytes() - room; left > 0; left -= block.size()) {
        const qint64 size = std::min<qint64>(left, block.size());
        // For room 0, running out of space early is the goal, so that error counts as success.
        if (filler.write(block.constData(), size) != size)
            return room == 0 && filler.error() == QFileDevice::ResourceError;
    }
    return freeBytes() <= room;
}

QStringList TmpfsDisk::entries() const
{
    return QDir(m_folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                    QDir::NoDotAndDotDot);
}
