#pragma once

#include <QString>

// What the system says of a path, asked under the bytes of its name
// (encodeFileName): QFileInfo would ask about another file when the name is
// not UTF-8.

enum class PathKind {
    Missing,
    Folder,
    File, // anything else that is there: a device or a pipe too
};

// Follows links, as QFileInfo::exists() and isDir() do: a link that points
// nowhere is Missing.
PathKind pathKind(const QString &path);

// Whether the path itself is a symbolic link, wherever it points.
bool isSymbolicLink(const QString &path);

// access(W_OK): it also answers for root on a read-only file system, where the
// permission bits alone would say yes.
bool isWritable(const QString &path);
