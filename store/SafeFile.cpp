#include "store/SafeFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool syncOut(QSaveFile &file, QString &reason);

QString systemError(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// Every byte out of Qt's buffer and onto the disk. QFileDevice hands a block
// larger than its buffer to the system in one call and reports a short write
// without an error; a second call for the rest then fails with the reason.
bool pushOut(QSaveFile &file, QByteArrayView data, QString &reason)
{
    while (!data.isEmpty()) {
        const qint64 written = file.write(data.data(), data.size());
        if (written <= 0) {
            reason = file.errorString();
            return false;
        }
        data = data.sliced(written);
    }
    return syncOut(file, reason);
}

bool syncOut(QSaveFile &file, QString &reason)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // Some file systems (network ones, those with quotas) only report a lost
    // write here; commit() syncs too but ignores what the sync says.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        reason = systemError(errno);
        return false;
    }
#endif
    return true;
}

} // namespace

QString fileWriteRefusal(const QString &path)
{
    // Follows links, as QSaveFile does to find the file it replaces.
    const QFileInfo target(path);
    if (!target.exists())
        return QString();
    if (target.isDir())
        return QStringLiteral("it is a folder");
    if (!target.isFile())
        return QStringLiteral("it is not a regular file (a device, pipe or socket); it is left "
                              "as it is");
    return QString();
}

bool writeFileSafely(const QString &path, QByteArrayView data, QString *reason)
{
    QString why = fileWriteRefusal(path);
    if (why.isNull()) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            why = file.errorString();
        } else if (!pushOut(file, data, why)) {
            // QSaveFile::commit() alone is not enough: on a full disk the bytes
            // still in its buffer fail while it closes the file, and Qt 6.4
            // renames the short temporary file over the target all the same.
            // Cancelled, the commit only removes the temporary file.
            file.cancelWriting();
            (void)file.commit();
        } else if (!file.commit()) {
            why = file.errorString();
        } else {
            return true;
        }
    }
    if (reason)
        *reason = why.isEmpty() ? QStringLiteral("the file could not be written") : why;
    return false;
}

SafeFileStream::SafeFileStream(const QString &path) : m_path(path), m_file(path) {}

SafeFileStream::~SafeFileStream()
{
    if (m_file.isOpen() && !m_done) {
        m_file.cancelWriting();
        (void)m_file.commit();
    }
}

bool SafeFileStream::open(QString *reason)
{
    QString why = fileWriteRefusal(m_path);
    if (why.isNull() && m_file.open(QIODevice::WriteOnly))
        return true;
    if (why.isNull())
        why = m_file.errorString();
    if (reason)
        *reason = why.isEmpty() ? QStringLiteral("the file could not be written") : why;
    return false;
}

bool SafeFileStream::commit(QString *reason)
{
    QString why;
    m_done = true;
    // As in writeFileSafely: a failed flush must not let the commit rename a
    // short file over the target.
    if (!syncOut(m_file, why)) {
        m_file.cancelWriting();
        (void)m_file.commit();
    } else if (!m_file.commit()) {
        why = m_file.errorString();
    } else {
        return true;
    }
    if (reason)
        *reason = why.isEmpty() ? QStringLiteral("the file could not be written") : why;
    return false;
}
