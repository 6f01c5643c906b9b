#include "store/BuildFolder.h"

#include "store/DatabaseLocation.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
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

// The process that made a build folder of this name, or 0 when the name is no
// build folder's: ".<name>.new-<process id>-" and six letters or digits.
pid_t builderOf(const QString &name)
{
    constexpr qsizetype SuffixLength = 6;
    const qsizetype marker = name.lastIndexOf(NewMarker);
    if (!name.startsWith(u'.') || marker < 2)
        return 0;
    const QStringView rest = QStringView(name).sliced(marker + NewMarker.size());
    const qsizetype dash = rest.indexOf(u'-');
    if (dash < 1 || rest.size() - dash - 1 != SuffixLength)
        return 0;
    for (const QChar c : rest.sliced(dash + 1)) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return 0;
    }
    const QStringView digits = rest.first(dash);
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    bool ok = false;
    const long long pid = digits.toLongLong(&ok);
    return ok && pid > 0 && pid == pid_t(pid) ? pid_t(pid) : 0;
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

// Build folders of this user's in folder whose process is gone: a process of
// another user still counts as alive (kill() says EPERM), and so does one
// that merely reuses the number.
void removeLeftovers(const QString &folder)
{
    const int parent =
        ::open(encodeFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const int listing = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        ::close(parent);
        return;
    }
    QList<QByteArray> leftovers;
    while (const dirent *entry = ::readdir(entries)) {
        const pid_t builder = builderOf(decodeFileName(entry->d_name));
        struct stat status {};
        if (builder == 0 || ::fstatat(parent, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        if (::kill(builder, 0) == -1 && errno == ESRCH)
            leftovers.append(QByteArray(entry->d_name));
    }
    ::closedir(entries);
    for (const QByteArray &name : std::as_const(leftovers))
        removeOwnFolder(parent, name);
    ::close(parent);
}

} // namespace

BuildFolder::BuildFolder(const QString &target) : m_target(target)
{
    const QFileInfo info(target);
    removeLeftovers(info.absolutePath());
    QByteArray name = encodeFileName(info.absolutePath() + u"/."_s + info.fileName() + NewMarker +
                                     QString::number(::getpid()) + u"-XXXXXX"_s);
    if (::mkdtemp(name.data()))
        m_folder = decodeFileName(name);
    else
        m_error = systemError(errno);
}

BuildFolder::~BuildFolder()
{
    if (m_folder.isEmpty())
        return;
    const QFileInfo folder(m_folder);
    const int parent = ::open(encodeFileName(folder.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    removeOwnFolder(parent, encodeFileName(folder.fileName()));
    ::close(parent);
}

QString BuildFolder::filePath() const
{
    return m_folder + u'/' + QFileInfo(m_target).fileName();
}

BuildFolder::Move BuildFolder::moveIntoPlace()
{
    const QByteArray from = encodeFileName(filePath());
    const QByteArray to = encodeFileName(m_target);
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
    // Nor hard links: look first, then rename, as Qt's rename does, but under
    // the names' own bytes.
    struct stat status {};
    if (::lstat(to.constData(), &status) == 0)
        return Move::Taken;
    if (::rename(from.constData(), to.constData()) == 0)
        return Move::Moved;
    return ::lstat(to.constData(), &status) == 0 ? Move::Taken : Move::Failed;
}
