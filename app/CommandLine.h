#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// The program's command line, shaped like a Unix tool's: `--help` and
// `--version` answer without a display, an unknown command or option exits 2
// with the usage on standard error, a command's failure exits 1 (or as the
// command documents).

// A command run headless: it builds its own QCoreApplication from argc/argv.
struct Command {
    const char *name;
    const char *summary;
    int (*run)(int argc, char **argv);
};

// Every command, in the order the usage lists them.
const QList<Command> &commands();

// The whole usage text, commands included; ends with a newline.
QString usageText();
// "zentrovar VERSION", and the version the windows show.
QString versionText();

// Exit statuses shared by every command.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// The option every command that reads designs takes.
const QCommandLineOption &databaseOption();

// Further down an empty value means "none given", which opens the default
// database: `--database ""` (a script's variable that came out empty) would
// quietly show other designs than the ones asked for. Says so on standard
// error and returns false.
bool databaseOptionIsUsable(const QCommandLineParser &parser);

// A postgresql:// URL given on the command line can be read by every user
// of the computer (ps) while the program runs: one line on standard error
// says so when `value` holds a password, never the password itself.
void warnOfPasswordIn(const QString &value);

// The program's arguments as given, argv as the application object left it
// (it takes Qt's own options out). A file name that is not UTF-8 stays apart
// (decodeFileName), where QCoreApplication::arguments() would turn it into
// the name of another file.
QStringList decodedArguments(int argc, char **argv);

// Parses a command's own arguments (argv without the program name's
// successor, the command, which the parser takes as its first positional
// argument). Nothing when the command should go on; otherwise the exit
// status: 0 after printing its --help, ExitUsage after printing the error and
// the command's usage on standard error (an unknown option, a missing value,
// more positional arguments than maxPositional after the command).
std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &arguments,
                                    int maxPositional = 0);

// Keeps Qt's own messages (a driver's warnings after a dropped connection,
// the platform's start-up notes, debug output asked for by QT_LOGGING_RULES)
// off standard error for the rest of the process: a command's failure is
// the one line it prints itself. A fatal message still gets through, so a
// crash says why. The program writes its own lines to the streams directly.
void dropQtMessages();

// Qt's own options (-platform, -style, …), which QApplication takes out of
// argv itself: left out before the program's options are checked, so they are
// never "unknown".
QStringList withoutQtOptions(const QStringList &arguments);
