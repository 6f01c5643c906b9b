/*
 * Runs the headless commands init-db, report and check. Each builds its application object, fills
 * a parser from its own option list, has the command line checked in full, and then calls into the
 * store or audit code. report and check share checkDatabaseCommandLine for the database value, the
 * search and the filters, and write through a QFile on standard output while a progress callback
 * counts designs. A StoreError ends a command with one line on standard error. The exit statuses
 * differ: check uses 1 for findings, so its failures give 2.
 */
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/SelectionOptions.h"
#include "app/TerminalProgress.h"
#include "audit/DesignCheck.h"
#include "audit/DesignReport.h"
#include "store/DatabaseLocation.h"
#include "store/SearchText.h"
#include "store/StarterData.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

// The search both whole-database commands take.
const QCommandLineOption searchOption(QStringLiteral("search"),
                                      QStringLiteral("Only designs whose Name or Era contains it."),
                                      QStringLiteral("text"));
const QCommandLineOption localeOption(QStringLiteral("locale"),
                                      QStringLiteral("Number formats of this locale "
                                                     "(default: the system's)."),
                                      QStringLiteral("name"));
const QCommandLineOption jobsOption(QStringLiteral("jobs"),
                                    QStringLiteral("Designs computed at once (default: one "
                                                   "per core but one); the output is the "
                                                   "same."),
                                    QStringLiteral("count"));
const QCommandLineOption
    formatOption(QStringLiteral("format"),
                 QStringLiteral("text (the default), or json: an array of {\"key\", \"name\", "
                                "\"kind\", \"reason\"} objects."),
                 QStringLiteral("format"));

// The --jobs value of a pass, 0 when it is not given; nothing, once the
// refusal is said, for a value that is no count of workers.
std::optional<int> readJobs(const QCommandLineParser &parser, const QString &command)
{
    // 0 lies outside the accepted range, so the caller can pass it on as "not given" without
    // confusing it with a count the user typed.
    if (!parser.isSet(jobsOption))
        return 0;
    bool ok = false;
    const int jobs = parser.value(jobsOption).toInt(&ok);
    // The ok flag catches text and numbers too large for an int; the range then refuses 0,
    // negative numbers and 257.
    if (!ok || jobs < 1 || jobs > 256) {
        usageError(QStringLiteral("The --jobs value must be a whole number from 1 to 256"),
                   command);
        return std::nullopt;
    }
    return jobs;
}

// The command line of a whole-database command, checked before anything is read.
struct DatabaseCommandLine {
    // Set when the command is to stop with this status.
    std::optional<int> exit;
    // Meaningful only while exit is empty; on the stopping paths it is just a default one.
    DesignSelection selection;
};

// What the whole-database commands check before they read: the options, the
// database value and the search text, which they take as the search box
// does; a refused one is said on standard error.
DatabaseCommandLine checkDatabaseCommandLine(QCommandLineParser &parser,
                                             const QStringList &arguments)
{
    // A status of 0, after --help was printed, stops the command in the same way as a usage error
    // does.
    if (const auto exit = parseCommandLine(parser, arguments))
        return {exit, {}};
    // The program's name is at 0 and the command's at 1. value() gives an empty string if there is
    // no such entry, where at() would assert.
    const QString command = arguments.value(1);
    if (!databaseOptionIsUsable(parser, command))
        return {ExitUsage, {}};
    // Without --search the parser gives an empty string, so both cases go through the same check.
    const SearchTextCheck search = SearchText::fromInput(parser.value(searchOption));
    if (!search.search)
        return {usageError(search.problem, command), {}};
    // Has to follow the test above, because it dereferences the checked search.
    const SelectionCheck selection = readSelection(parser, *search.search);
    if (!selection.selection)
        return {usageError(selection.problem, command), {}};
    return {std::nullopt, *selection.selection};
}

// The locale a --locale value names. QLocale takes any name and turns one it
// does not know into C, so a misspelt name would quietly format as C: only C
// and POSIX themselves, with or without a codeset or modifier ("C.UTF-8", as
// LANG has it), may end there.
std::optional<QLocale> namedLocale(const QString &name)
{
    const QLocale locale(name);
    if (locale != QLocale::c())
        return locale;
    // Anchored at both ends: "POSIX" and "C.UTF-8" pass, while "Cx" does not and is refused as
    // misspelt.
    static const QRegularExpression neutral(QStringLiteral("^(C|POSIX)([.@].*)?$"));
    if (neutral.match(name).hasMatch())
        return locale;
    return std::nullopt;
}

// The descriptor rather than the C stream: with no stdio buffer in between,
// the command's own flush is the last write, and its failure is seen.
bool openStandardOutput(QFile &out)
{
    // QFile does not close a descriptor opened this way unless told to, so standard output stays
    // open after the QFile is gone.
    if (out.open(fileno(stdout), QIODevice::WriteOnly))
        return true;
    printError(QStringLiteral("Cannot write to the standard output"));
    return false;
}

} // namespace

QList<QCommandLineOption> initDbOptions()
{
    return {};
}

int initDbCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates a design database with the starter equipment and designs.\n"
                       "DATABASE is a new SQLite file, or a postgresql:// URL of an existing "
                       "database without design tables."));
    parser.addPositionalArgument(QStringLiteral("init-db"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("The database to create."));
    parser.addOptions(initDbOptions());
    // The 1 allows DATABASE after the command's name; a further argument is refused there already.
    if (const auto exit = parseCommandLine(parser, decodedArguments(argc, argv), 1))
        return *exit;
    const QStringList positional = parser.positionalArguments();
    // Too many arguments are ruled out by now, so the size test catches a missing DATABASE. A name
    // of nothing but blanks counts as missing too.
    if (positional.size() != 2 || positional.at(1).trimmed().isEmpty())
        return usageError(QStringLiteral("init-db needs the DATABASE to create"),
                          QStringLiteral("init-db"));
    // Says nothing about a URL that does not parse; the parse in the try block below reports that
    // one.
    warnOfPasswordIn(positional.at(1));
    try {
        const DatabaseLocation location = parseDatabaseValue(positional.at(1));
        initDatabase(location);
        // Reached only when initDatabase has not thrown, so the line is printed for a finished
        // database alone.
        QTextStream(stdout) << "Created " << location.displayName() << '\n';
    } catch (const StoreError &error) {
        printError(error.message());
        return ExitFailure;
    }
    return 0;
}

QList<QCommandLineOption> reportOptions()
{
    // The parser is filled from this list, so an option read in reportCommand but left out here
    // would be refused as unknown.
    return QList<QCommandLineOption>{databaseOption(), searchOption} + selectionOptions() +
           QList<QCommandLineOption>{localeOption, jobsOption};
}

int reportCommand(int argc, char **argv)
{
    // Built before argv is decoded, because the application object takes Qt's own options out of
    // argc and argv.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints every design of the result set as the window shows it, as JSON."));
    parser.addPositionalArgument(QStringLiteral("report"), QStringLiteral("The command."));
    parser.addOptions(reportOptions());
    const DatabaseCommandLine commandLine =
        checkDatabaseCommandLine(parser, decodedArguments(argc, argv));
    if (commandLine.exit)
        return *commandLine.exit;
    const QString command = QStringLiteral("report");
    const std::optional<int> jobs = readJobs(parser, command);
    // readJobs has already printed the refusal; a second message here would repeat it.
    if (!jobs)
        return ExitUsage;
    QLocale locale = QLocale::system();
    if (parser.isSet(localeOption)) {
        const std::optional<QLocale> named = namedLocale(parser.value(localeOption));
        if (!named)
            return usageError(QStringLiteral("The --locale value must be a locale name such as "
                                             "en_US, de_DE or C"),
                              command);
        locale = *named;
    }
    // Comes after the option checks, so a refused command line gets its own error and not this
    // warning as well.
    warnOfPasswordIn(parser.value(databaseOption()));
    QFile out;
    if (!openStandardOutput(out))
        return ExitFailure;
    try {
        // Lives inside the try block, so it is destroyed before the handler below prints its error
        // line.
        TerminalProgress progress(QStringLiteral("zentrovar report"));
        writeDesignReport(resolveDatabaseLocation(parser.value(databaseOption())),
                          commandLine.selection, locale, out, *jobs,
                          [&progress](qint64 written) { progress.update(written); });
    } catch (const StoreError &error) {
        // Sends out what the report has written so far before the error line appears. Left to the
        // end of the function, the buffered rest would follow the error.
        out.flush();
        printError(error.message());
        return ExitFailure;
    }
    return 0;
}

QList<QCommandLineOption> checkOptions()
{
    return QList<QCommandLineOption>{databaseOption(), searchOption} + selectionOptions() +
           QList<QCommandLineOption>{formatOption, jobsOption};
}

int checkCommand(int argc, char **argv)
{
    // Exit 1 means "something was found", so a check that could not be
    // finished must not say so.
    constexpr int ExitFound = 1;
    // The shared ExitFailure is 1 and would read as a finding here, so failures in this command
    // return this instead. It equals ExitUsage, which the option checks return.
    constexpr int ExitUnchecked = 2;

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists what the designs of the result set break of the construction rules, "
                       "one line per finding: \"NAME: REASON\".\n"
                       "The database is opened read-only. Exit status: 0 when nothing is found, "
                       "1 when something is, 2 when the database cannot be read or for a usage "
                       "error."));
    parser.addPositionalArgument(QStringLiteral("check"), QStringLiteral("The command."));
    parser.addOptions(checkOptions());
    const DatabaseCommandLine commandLine =
        checkDatabaseCommandLine(parser, decodedArguments(argc, argv));
    if (commandLine.exit)
        return *commandLine.exit;
    const QString formatName = parser.value(formatOption);
    // Needs isSet, because an option not given also yields an empty string: that one means text,
    // while --format "" is refused. The comparison is exact, so "JSON" is refused too.
    if (parser.isSet(formatOption) && formatName != u"text" && formatName != u"json")
        return usageError(QStringLiteral("The --format value must be text or json"),
                          QStringLiteral("check"));
    const CheckFormat format = formatName == u"json" ? CheckFormat::Json : CheckFormat::Text;
    const std::optional<int> jobs = readJobs(parser, QStringLiteral("check"));
    if (!jobs)
        return ExitUsage;
    warnOfPasswordIn(parser.value(databaseOption()));
    QFile out;
    if (!openStandardOutput(out))
        return ExitUnchecked;
    // Declared outside the try block to be read after it; the failing path returns before that, so
    // the counts come from a check that ran to its end.
    CheckCounts counts;
    try {
        TerminalProgress progress(QStringLiteral("zentrovar check"));
        counts = writeDesignCheck(resolveDatabaseLocation(parser.value(databaseOption())),
                                  commandLine.selection, format, out, *jobs,
                                  [&progress](qint64 checked) { progress.update(checked); });
    } catch (const StoreError &error) {
        out.flush();
        printError(error.message());
        return ExitUnchecked;
    }
    // The status says whether something was found, not how much: three findings give 1, not 3.
    return counts.findings > 0 ? ExitFound : 0;
}
