/*
 * Asks the system about a path with one call per question and keeps no state between them.
 */
#include "store/PathStatus.h"

#include "store/DatabaseLocation.h"

#include <sys/stat.h>
#include <unistd.h>

PathKind pathKind(const QString &path)
{
    struct stat status {};
    // Any failure counts, so a path behind a folder that may not be searched is Missing too.
    if (::stat(encodeFileName(path).constData(), &status) != 0)
        return PathKind::Missing;
    return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::File;
}

bool isSymbolicLink(const QString &path)
{
    struct stat status {};
    return ::lstat(encodeFileName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool isWritable(const QString &path)
{
    return ::access(encodeFileName(path).constData(), W_OK) == 0;
}
