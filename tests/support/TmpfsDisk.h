#pragma once

#include <QString>
#include <QStringList>

// A small tmpfs mounted over a new folder: a disk that fills up the way a real
// one does, where a write fails only once its bytes reach the file system, not
// while they wait in a buffer. Mounting needs root; a test that cannot have
// one skips with skipReason().
class TmpfsDisk {
public:
    TmpfsDisk(const QString &folder, qint64 size);
    ~TmpfsDisk();
    TmpfsDisk(const TmpfsDisk &) = delete;
    TmpfsDisk &operator=(const TmpfsDisk &) = delete;

    bool mounted() const { return m_skipReason.isEmpty(); }
    // Why there is no disk, for QSKIP.
    QByteArray skipReason() const { return m_skipReason; }
    QString filePath(const QString &name) const { return m_folder + u'/' + name; }

    // The free bytes; the file system counts in pages.
    qint64 freeBytes() const;
    // Grows or shrinks the file "filler" until at most room bytes are free
    // (room rounded down to whole pages). leaveFree(0) fills the disk.
    bool leaveFree(qint64 room) const;
    // Every entry of the disk's top folder, hidden ones included.
    QStringList entries() const;

private:
    QString m_folder;
    QByteArray m_skipReason;
};
