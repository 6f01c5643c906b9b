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

// The environment of a new user over SSH: no display, no platform chosen,
// no database named, `home` as the home folder, the user's folders in it.
// `variables` are set on top.
inline QProcessEnvironment programEnvironment(const QString &home,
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
    return environment;
}

// Runs `command` with `arguments` in programEnvironment(), `home` as the
// working folder.
inline ProgramRun runIn(const QString &home, const QString &command, const QStringList &arguments,
                        const QMap<QString, QString> &variables = {})
{
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home, variables));
    program.setWorkingDirectory(home);
    program.start(command, arguments);
    ProgramRun run;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = program.exitCode();
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// The program run as a new user over SSH would. Nothing may reach for a window.
inline ProgramRun runProgram(const QStringList &arguments, const QString &home,
                             const QMap<QString, QString> &variables = {})
{
    return runIn(home, QStringLiteral(ZENTROVAR_PROGRAM), arguments, variables);
}

// A QString argument reaches the program as UTF-8, so a name of other bytes
// goes through the shell: printf writes it as the last argument, or as
// the value of KALVORANDB. The arguments for /bin/sh that run the program so.
enum class NameGoes { LastArgument, Environment };
inline QStringList shellArgumentsWithName(const QStringList &arguments, const QByteArray &name,
                                          NameGoes where)
{
    QString format;
    for (const char byte : name)
        format += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    const QString script =
        QStringLiteral("name=$(printf '%1'); ").arg(format) +
        (where == NameGoes::LastArgument ? QStringLiteral("exec \"$0\" \"$@\" \"$name\"")
                                         : QStringLiteral("KALVORANDB=$name exec \"$0\" \"$@\""));
    return QStringList{QStringLiteral("-c"), script, QStringLiteral(ZENTROVAR_PROGRAM)} + arguments;
}

inline ProgramRun runProgramWithName(const QStringList &arguments, const QByteArray &name,
                                     NameGoes where, const QString &home)
{
    return runIn(home, QStringLiteral("/bin/sh"), shellArgumentsWithName(arguments, name, where));
}

// The same in a new home folder of its own.
inline ProgramRun runProgram(const QStringList &arguments)
{
    QTemporaryDir home;
    return runProgram(arguments, home.path());
}
