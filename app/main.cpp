#include "store/DatabaseLocation.h"
#include "store/DesignReport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/GuardedApplication.h"
#include "ui/widgets/Prompter.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

int initDb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(applicationTitle());
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        err << "usage: zentrovar init-db PATH\n";
        return 2;
    }
    try {
        initDatabase(args.at(2));
    } catch (const StoreError &error) {
        err << error.message() << '\n';
        return 1;
    }
    QTextStream(stdout) << "Created " << args.at(2) << '\n';
    return 0;
}

const QCommandLineOption databaseOption(QStringLiteral("database"),
                                        QStringLiteral("Design database: an SQLite file or a "
                                                       "postgresql:// URL."),
                                        QStringLiteral("value"));

// Further down an empty value means "none given", which opens the default
// database: `--database ""` (a script's variable that came out empty) would
// quietly show other designs than the ones asked for.
bool databaseOptionIsUsable(const QCommandLineParser &parser)
{
    if (!parser.isSet(databaseOption) || !parser.value(databaseOption).trimmed().isEmpty())
        return true;
    QTextStream(stderr) << "The --database value is empty; it must name an SQLite file or a "
                           "postgresql:// URL, or be left out for the default design database\n";
    return false;
}

int report(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(applicationTitle());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints every design of the result set as the window shows it, as JSON."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("report"), QStringLiteral("The command."));
    parser.addOption(databaseOption);
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("Only designs whose Name or Era contains it."),
                                    QStringLiteral("text"));
    const QCommandLineOption localeName(QStringLiteral("locale"),
                                        QStringLiteral("Number formats of this locale "
                                                       "(default: the system's)."),
                                        QStringLiteral("name"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"),
                                        QStringLiteral("Designs computed at once (default: one "
                                                       "per core); the output is the same."),
                                        QStringLiteral("count"));
    parser.addOption(search);
    parser.addOption(localeName);
    parser.addOption(jobsOption);
    parser.process(app);
    if (!databaseOptionIsUsable(parser))
        return 2;
    int jobs = 0;
    if (parser.isSet(jobsOption)) {
        bool ok = false;
        jobs = parser.value(jobsOption).toInt(&ok);
        if (!ok || jobs < 1 || jobs > 256) {
            QTextStream(stderr) << "The --jobs value must be a whole number from 1 to 256\n";
            return 2;
        }
    }

    QTextStream err(stderr);
    // The report trims the text as the search box does; what is searched is checked.
    if (const QString problem = searchTextProblem(parser.value(search).trimmed());
        !problem.isEmpty()) {
        err << problem << '\n';
        return 2;
    }
    const QLocale locale =
        parser.isSet(localeName) ? QLocale(parser.value(localeName)) : QLocale::system();
    // The descriptor rather than the C stream: with no stdio buffer in between,
    // the report's own flush is the last write, and its failure is seen.
    QFile out;
    if (!out.open(fileno(stdout), QIODevice::WriteOnly)) {
        err << "Cannot write to the standard output\n";
        return 1;
    }
    try {
        writeDesignReport(resolveDatabaseLocation(parser.value(databaseOption)),
                          parser.value(search), locale, out, jobs);
    } catch (const StoreError &error) {
        out.flush();
        err << error.message() << '\n';
        return 1;
    }
    return 0;
}

int runWindows(int argc, char **argv)
{
    // Made before the application, so the error handler's prompter outlives
    // every event the application still delivers while it shuts down.
    MessageBoxPrompter prompter;
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(applicationTitle());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Design tool for combat walkers."));
    parser.addHelpOption();
    parser.addOption(databaseOption);
    const QCommandLineOption noSplash(QStringLiteral("no-splash"),
                                      QStringLiteral("Start without the title window, for "
                                                     "scripted use."));
    parser.addOption(noSplash);
    parser.process(app);
    if (!databaseOptionIsUsable(parser))
        return 2;

    app.setPrompter(&prompter);
    // The Details and Criticals windows exist before the main window opens the
    // database, so that they are there when the first design loads.
    TfrmMain frmMain(prompter, parser.value(databaseOption));
    frmMain.setShowsTitle(!parser.isSet(noSplash));
    prompter.setParent(&frmMain);
    TfrmDetail frmDetail(&frmMain);
    TfrmCrits frmCrits(&frmMain);
    frmMain.setDetailWindow(&frmDetail);
    frmMain.setCritsWindow(&frmCrits);
    frmMain.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "init-db") == 0)
        return initDb(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "report") == 0)
        return report(argc, argv);
    return runWindows(argc, argv);
}
