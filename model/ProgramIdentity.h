#pragma once

#include <QByteArray>
#include <QString>

// The program's name and version, for every layer: the windows show them, the
// commands print them, and the simulator's configuration file records the
// version. packaging/CMakeLists.txt reads the name from this file, so the menu
// entry matches the windows.

// The application's name: the caption of every message box and question, the
// name of the user's folders (the application name Qt gives QStandardPaths),
// and the windows' X11 class.
inline QString applicationTitle()
{
    return QStringLiteral("Zentrovarer");
}

// The version text "v2ß", shown by the title and About windows and by
// --version. In the configuration file it must be these three bytes, the last
// one the sharp s of the Windows Latin-1 code page, whatever encoding the
// source is in.
inline QByteArray programVersionBytes()
{
    return QByteArrayLiteral("v2\xDF");
}
inline QString programVersionText()
{
    return QString::fromLatin1(programVersionBytes());
}
