#include "app/CommandLine.h"
#include "app/Commands.h"
#include "model/ProgramIdentity.h"
#include "ui/main/DesignWindows.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/GuardedApplication.h"
#include "ui/widgets/Prompter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

const QList<Command> &commands()
{
    static const QList<Command> list{
        {"init-db", "Create a design database with the starter equipment and designs",
         initDbCommand},
        {"report", "Print every design as the windows show it, as JSON", reportCommand},
        {"check", "List what the designs break of the construction rules", checkCommand},
        {"sheet", "Write the record sheet of a design as a PDF file", sheetCommand},
    };
    return list;
}

namespace {

const QCommandLineOption noSplashOption(QStringLiteral("no-splash"),
                                        QStringLiteral("Start without the title window, for "
                                                       "scripted use."));
const QCommandLineOption fromMenuOption(QStringLiteral("from-menu"),
                                        QStringLiteral("Keep the simulator's file in the "
                                                       "program's data folder."));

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
// or an unknown command is refused with the usage, even where no display is.
// Nothing when the windows should open, otherwise the exit status.
std::optional<int> checkWindowOptions(int argc, char **argv, QCommandLineParser &parser)
{
    const QStringList arguments = decodedArguments(argc, argv);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(databaseOption());
    parser.addOption(noSplashOption);
    parser.addOption(fromMenuOption);
    QString problem;
    if (!parser.parse(withoutQtOptions(arguments)))
        problem = parser.errorText();
    else if (parser.isSet(help)) {
        QTextStream(stdout) << usageText();
        return 0;
    } else if (parser.isSet(version)) {
        QTextStream(stdout) << versionText();
        return 0;
    } else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("Unknown command '%1'.").arg(parser.positionalArguments().first());
    if (problem.isEmpty())
        return std::nullopt;
    QTextStream(stderr) << "zentrovar: " << problem << "\n\n" << usageText();
    return ExitUsage;
}

int runWindows(int argc, char **argv, const QCommandLineParser &parser)
{
    // Made before the application, so the error handler's prompter outlives
    // every event the application still delivers while it shuts down.
    MessageBoxPrompter prompter;
    GuardedApplication app(argc, argv);
    // Wayland matches windows to their menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENTROVAR_APP_ID));
    if (!databaseOptionIsUsable(parser))
        return ExitUsage;
    warnOfPasswordIn(parser.value(databaseOption()));

    app.setPrompter(&prompter);
    DesignWindows windows(
        prompter, parser.value(databaseOption()),
        {.showsTitle = !parser.isSet(noSplashOption),
         .configPath = parser.isSet(fromMenuOption) ? menuStartConfigPath() : QString()});
    prompter.setParent(&windows.main());
    windows.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Before any command: the user's folders (the aliases file, the default
    // database) are named after it, and the commands must find the windows' ones.
    QCoreApplication::setApplicationName(applicationTitle());
    if (argc > 1) {
        for (const Command &command : commands()) {
            if (qstrcmp(argv[1], command.name) == 0) {
                dropQtMessages();
                return command.run(argc, argv);
            }
        }
    }
    QCommandLineParser parser;
    if (const auto exit = checkWindowOptions(argc, argv, parser))
        return *exit;
    return runWindows(argc, argv, parser);
}
