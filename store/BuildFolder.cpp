#include "store/BuildFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QLatin1StringView NewMarker(".new-");

QString systemError(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// Empties and removes the folder `name` of the folder open as `parent`, when it
// is a folder of this user's. Everything goes through handles and no link is
// followed, so however the names change meanwhile, nothing outside that
// folder is touched.
void removeOwnFolder(int parent, const QByteArray &name)
{
    const int handle =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return;
    struct stat status {};
    DIR *entries = nullptr;
    if (::fstat(handle, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        !(entries = ::fdopendir(handle))) {
        ::close(handle);
        return;
    }
    // Only files are ever built in it: the database and SQLite's journal.
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ::unlinkat(handle, entry->d_name, 0);
    }
    ::closedir(entries);
    ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

} // namespace

BuildFolder::BuildFolder(const QString &target) : m_target(target)
{
    const QFileInfo info(target);
    QByteArray name = QFile::encodeName(info.absolutePath() + u"/."_s + info.fileName() +
                                        NewMarker + QString::number(::getpid()) + u"-XXXXXX"_s);
    if (::mkdtemp(name.data()))
        m_folder = QFile::decodeName(name);
    else
        m_error = systemError(errno);
}

BuildFolder::~BuildFolder()
{
    if (m_folder.isEmpty())
        return;
    const QFileInfo folder(m_folder);
    const int parent = ::open(QFile::encodeName(folder.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    removeOwnFolder(parent, QFile::encodeName(folder.fileName()));
    ::close(parent);
}

QString BuildFolder::filePath() const
{
    return m_folder + u'/' + QFileInfo(m_target).fileName();
}

BuildFolder::Move BuildFolder::moveIntoPlace()
{
    const QByteArray from = QFile::encodeName(filePath());
    const QByteArray to = QFile::encodeName(m_target);
    // rename() would replace a file that appeared meanwhile, and
    // QFile::rename() checks first, leaving a moment in which one can appear
    // and be overwritten; the system's refusal to replace leaves none.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Move::Moved;
    if (errno == EEXIST)
        return Move::Taken;
    // A file system without that refusal: a hard link is refused on an
    // existing name just the same.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Move::Moved;
    }
    if (errno == EEXIST)
        return Move::Taken;
    // Nor hard links: Qt's rename, which checks first.
    if (QFile::rename(filePath(), m_target))
        return Move::Moved;
    return QFileInfo::exists(m_target) || QFileInfo(m_target).isSymLink() ? Move::Taken
                                                                          : Move::Failed;
}
