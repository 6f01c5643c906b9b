#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// The one way the program puts a whole file on disk (the record sheet, the
// simulator's configuration file). The bytes go into a temporary file beside
// the target; every write, the flush of the last buffered bytes and the sync
// to the disk are checked, and only a temporary file that took every byte
// replaces the target. Whatever fails, a full disk included, the target keeps
// its old bytes (or stays missing) and no temporary file is left behind.
//
// A target that exists but is not a regular file (a folder, a device node such
// as /dev/null, a pipe, a socket) is refused and left in place: the rename would
// put a plain file where the node was. A symbolic link is followed: the file it
// points to is replaced and the link stays a link.

// Why path cannot be written, in words that follow "Cannot write X: ", or a
// null string when it can be tried.
QString fileWriteRefusal(const QString &path);

// Writes data to path as described above. On failure returns false and, when
// reason is given, sets it to why (the system's words, e.g. "No space left on
// device").
[[nodiscard]] bool writeFileSafely(const QString &path, QByteArrayView data,
                                   QString *reason = nullptr);

// The same promises for a file written as it goes (an export of a million
// designs): write to device(), then commit(). Until a commit succeeds the
// target keeps its old bytes; an object that ends uncommitted (an error
// thrown halfway) leaves no temporary file behind.
class SafeFileStream {
public:
    explicit SafeFileStream(const QString &path);
    ~SafeFileStream();
    SafeFileStream(const SafeFileStream &) = delete;
    SafeFileStream &operator=(const SafeFileStream &) = delete;

    // False, with why in reason, when the target is refused or no temporary
    // file can be made.
    [[nodiscard]] bool open(QString *reason = nullptr);
    QIODevice &device() { return m_file; }
    // Flushes and syncs every byte, then puts the file in place.
    [[nodiscard]] bool commit(QString *reason = nullptr);

private:
    QString m_path;
    QSaveFile m_file;
    bool m_done = false;
};
