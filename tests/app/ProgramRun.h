#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What one run of the program gave back. An exit code of -1: it did not
// finish in time, or it crashed.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program run as a new user over SSH would: no display, no platform
// chosen, no database named in the environment, and `home` as the home and
// working folder, the user's folders in it. Nothing may reach for a window.
// `variables` are set on top.
inline ProgramRun runProgram(const QStringList &arguments, const QString &home,
                             const QMap<QString, QString> &variables = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "KALVORANDB", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), QString());
    environment.insert(QStringLiteral("HOME"), home);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home);
    program.start(QStringLiteral(ZENTROVAR_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = program.exitCode();
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// The same in a new home folder of its own.
inline ProgramRun runProgram(const QStringList &arguments)
{
    QTemporaryDir home;
    return runProgram(arguments, home.path());
}
