#include "app/CommandLine.h"
#include "app/Commands.h"
#include "model/ProgramIdentity.h"
#include "ui/main/DesignWindows.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/GuardedApplication.h"
#include "ui/widgets/Prompter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

const QList<Command> &commands()
{
    static const QList<Command> list{
        {"init-db", "Create a design database with the starter equipment and designs",
         initDbOptions, initDbCommand},
        {"report", "Print every design as the windows show it, as JSON", reportOptions,
         reportCommand},
        {"check", "List what the designs break of the construction rules", checkOptions,
         checkCommand},
        {"sheet", "Write the record sheets of designs as a PDF file, a page each", sheetOptions,
         sheetCommand},
        {"export", "Write designs to a design file", exportOptions, exportCommand},
        {"import", "Store the designs of a design file", importOptions, importCommand},
        {"suggest", "Suggest the best loadouts of items for a design's chassis", suggestOptions,
         suggestCommand},
    };
    return list;
}

namespace {

// The commands' --database says less: their help has no room for the defaults.
const QCommandLineOption windowDatabaseOption(
    QStringLiteral("database"),
    QStringLiteral("The design database: an SQLite file or a postgresql:// URL\n"
                   "(default: $KALVORANDB, the KalvoranDB alias, or the\n"
                   "program's own database)"),
    QStringLiteral("DATABASE"));
const QCommandLineOption noSplashOption(QStringLiteral("no-splash"),
                                        QStringLiteral("Start without the title window"));
const QCommandLineOption
    fromMenuOption(QStringLiteral("from-menu"),
                   QStringLiteral("Keep the simulator's file Kalvoran.INI in the program's\n"
                                  "data folder, not in the working folder's parent (how the\n"
                                  "menu entry starts the program)"));

} // namespace

const QList<QCommandLineOption> &windowOptions()
{
    static const QList<QCommandLineOption> list{windowDatabaseOption, noSplashOption,
                                                fromMenuOption};
    return list;
}

namespace {

// A start from the menu has the home folder for its working folder, and its
// parent (/home) is no user's to write in: the simulator's file goes beside
// the program's own database instead. The working folder stays as it is, so
// a relative --database or KALVORANDB means what it meant.
QString menuStartConfigPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return {};
    // Missing on a new account; when it cannot be made, the start-up says why.
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("Kalvoran.INI"));
}

// The windows' options, checked before any window exists: a mistyped option
// or an unknown command is refused, even where no display is. Nothing when
// the windows should open, otherwise the exit status.
std::optional<int> checkWindowOptions(const QStringList &arguments, QCommandLineParser &parser)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addOptions(windowOptions());
    if (!parser.parse(withoutQtOptions(arguments)))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        QTextStream(stdout) << usageText();
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << versionText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Unknown command '%1'.").arg(parser.positionalArguments().first()));
    if (!databaseOptionIsUsable(parser))
        return ExitUsage;
    return std::nullopt;
}

// Qt cannot be asked whether its platform would start: it ends the process
// when it does not. So the environment decides; a platform chosen by name is
// taken at its word (offscreen needs no display).
bool displayCanBeReached(const QStringList &arguments)
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || choosesQtPlatform(arguments) ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QtMessageHandler qtHandler = nullptr;

// When the platform plugin fails all the same (a display that does not
// answer, a plugin that is not installed), Qt's warnings have said why and
// its fatal message would add advice to reinstall and a core dump.
void endWhenThePlatformFails(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        qtHandler(type, context, text);
        return;
    }
    printError(QStringLiteral("the windows cannot start: Qt's platform plugin could not be "
                              "initialized (see above); the commands (zentrovar --help) need no "
                              "display."));
    std::fflush(stderr);
    std::_Exit(ExitFailure);
}

// The main window's start runs on one thread, and two of Qt's plugins it
// waits for need nothing of it: the image formats, which the menu bar's
// style loads to read one built-in picture, and the SQLite driver the
// database opens with. Mapped and relocated on a thread of their own while
// the window is made, Qt's own load later finds them in place. Nothing
// depends on it: a plugin not found here is loaded, or not, as before.
std::jthread loadPluginsAhead()
{
    QStringList files;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    const QDir images(plugins.filePath(QStringLiteral("imageformats")));
    for (const QString &name : images.entryList({QStringLiteral("*.so")}, QDir::Files))
        files.append(images.filePath(name));
    files.append(plugins.filePath(QStringLiteral("sqldrivers/libqsqlite.so")));
    return std::jthread([files = std::move(files)] {
        // As QPluginLoader opens a plugin, kept for the whole run as it keeps them.
        for (const QString &file : files)
            dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    });
}

int runWindows(int argc, char **argv, const QCommandLineParser &parser)
{
    // Made before the application, so the error handler's prompter outlives
    // every event the application still delivers while it shuts down.
    MessageBoxPrompter prompter;
    qtHandler = qInstallMessageHandler(endWhenThePlatformFails);
    GuardedApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    const std::jthread pluginsAhead = loadPluginsAhead();
    // Wayland matches windows to their menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENTROVAR_APP_ID));
    warnOfPasswordIn(parser.value(databaseOption()));

    app.setPrompter(&prompter);
    DesignWindows windows(
        prompter, parser.value(databaseOption()),
        {.showsTitle = !parser.isSet(noSplashOption),
         .configPath = parser.isSet(fromMenuOption) ? menuStartConfigPath() : QString(),
         .settingsPath = WindowSettings::defaultPath()});
    prompter.setParent(&windows.main());
    windows.show();
    return QApplication::exec();
}

// A command's arguments as its parser takes them: its name first, then the
// options given before it and those after it, each in its order.
std::vector<char *> withCommandFirst(int argc, char **argv, qsizetype position)
{
    std::vector<char *> arguments{argv[0], argv[position]};
    arguments.insert(arguments.end(), argv + 1, argv + position);
    arguments.insert(arguments.end(), argv + position + 1, argv + argc);
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any command: the user's folders (the aliases file, the default
    // database) are named after it, and the commands must find the windows' ones.
    QCoreApplication::setApplicationName(applicationTitle());
    const QStringList arguments = decodedArguments(argc, argv);
    if (const std::optional<qsizetype> position = commandPosition(arguments)) {
        for (const Command &command : commands()) {
            if (qstrcmp(argv[*position], command.name) == 0) {
                dropQtMessages();
                std::vector<char *> commandArguments = withCommandFirst(argc, argv, *position);
                return command.run(argc, commandArguments.data());
            }
        }
    }
    QCommandLineParser parser;
    if (const auto exit = checkWindowOptions(arguments, parser))
        return *exit;
    if (!displayCanBeReached(arguments)) {
        printError(QStringLiteral("no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                                  "the commands (zentrovar --help) need none."));
        return ExitFailure;
    }
    return runWindows(argc, argv, parser);
}
