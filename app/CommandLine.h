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

// A command run headless: it builds its own QCoreApplication from argc/argv,
// in which the command's name comes first (main moves it there).
struct Command {
    const char *name;
    const char *summary;
    // The options it takes besides --help. The command line is searched for
    // the command's name with them, so they may come before it too.
    QList<QCommandLineOption> (*options)();
    int (*run)(int argc, char **argv);
};

// Every command, in the order the usage lists them.
const QList<Command> &commands();

// The windows' own options, in the order the usage lists them, each with the
// text the usage shows (lines broken by '\n').
const QList<QCommandLineOption> &windowOptions();

// Where the command's name is in `arguments` (the program's name first): the
// first argument that is neither an option nor the value of one, whichever
// command or the windows take it, so `--database check` names a database.
// Nothing when there is none; it may still be no command's name.
std::optional<qsizetype> commandPosition(const QStringList &arguments);

// The whole usage text, commands and windows' options included; ends with a
// newline.
QString usageText();
// "zentrovar VERSION", and the version the windows show.
QString versionText();

// Exit statuses shared by every command.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// The option every command that reads designs takes.
const QCommandLineOption &databaseOption();

// Every line the program says on standard error about a failure: the
// program's name, a colon and `message`.
void printError(const QString &message);

// A usage error: its one line, then where the help is ("Try 'zentrovar
// COMMAND --help'.", or the program's own help when `command` is empty).
// Returns ExitUsage.
int usageError(const QString &problem, const QString &command = {});

// Further down an empty value means "none given", which opens the default
// database: `--database ""` (a script's variable that came out empty) would
// quietly show other designs than the ones asked for. Says so as a usage
// error of `command` (empty for the windows) and returns false.
bool databaseOptionIsUsable(const QCommandLineParser &parser, const QString &command = {});

// A postgresql:// URL given on the command line can be read by every user
// of the computer (ps) while the program runs: one line on standard error
// says so when `value` holds a password, never the password itself.
void warnOfPasswordIn(const QString &value);

// The program's arguments as given, argv as the application object left it
// (it takes Qt's own options out). A file name that is not UTF-8 stays apart
// (decodeFileName), where QCoreApplication::arguments() would turn it into
// the name of another file.
QStringList decodedArguments(int argc, char **argv);

// Parses a command's own arguments (its name first after the program's,
// which the parser takes as its first positional argument). Nothing when the
// command should go on; otherwise the exit status: 0 after printing its
// --help, ExitUsage after a usage error (an unknown option, a missing value,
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

// Whether `arguments` choose Qt's platform plugin (-platform NAME).
bool choosesQtPlatform(const QStringList &arguments);
