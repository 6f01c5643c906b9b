/*
 * Moves designs between a database and a design file, with one command for each direction.
 * exportCommand writes the selected designs into a SafeFileStream and commits it only after the
 * last one; importCommand reads the whole file into memory and then stores the designs under the
 * chosen conflict rule. Both check their options before they open the database or the file, and
 * both turn file and store errors into a message and ExitFailure.
 */
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/SelectionOptions.h"
#include "app/TerminalProgress.h"
#include "audit/DesignExport.h"
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/DesignFile.h"
#include "store/DesignImport.h"
#include "store/SafeFile.h"
#include "store/Schema.h"
#include "store/SearchText.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTextStream>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QCommandLineOption searchOption(u"search"_s, u"Only designs whose Name or Era contains it."_s,
                                      u"text"_s);
const QCommandLineOption outputOption(u"output"_s, u"The design file to write."_s, u"file"_s);
const QCommandLineOption summaryOption(
    u"summary"_s,
    u"Give each design the figures the window shows (the report's labels, in the system's "
    "number format), for people reading the file; an import ignores them."_s);
const QCommandLineOption conflictOption(
    u"on-conflict"_s,
    u"A design whose Name the database already has: rename (the default) stores it as "
    "\"Name (2)\", skip leaves it out, replace stores it in place of the stored one."_s,
    u"rule"_s);

// Qt's file classes would read or write another file under a name with bytes
// outside UTF-8.
bool nameIsUsable(const QString &path, const QString &what)
{
    if (!hasKeptBytes(path))
        return true;
    // The second text becomes the middle of the sentence: "designs can be exported to" reads on as
    // "only a file whose name is UTF-8". The message is printed here, so callers just return
    // ExitFailure.
    printError(u"The file name %1 is not UTF-8 (\\xNN is a byte outside it); %2 only a file "
               "whose name is UTF-8"_s.arg(shownFileName(path), what));
    return false;
}

} // namespace

QList<QCommandLineOption> exportOptions()
{
    // readSelection asks the same parser for the selection options, so they must stay in this
    // list.
    return QList<QCommandLineOption>{databaseOption(), searchOption} + selectionOptions() +
           QList<QCommandLineOption>{outputOption, summaryOption};
}

int exportCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Writes every design of the result set, in the order stored, as one design file "
        "(docs/design-format.md). The file is put in place only when it is complete."_s);
    parser.addPositionalArgument(u"export"_s, u"The command."_s);
    parser.addOptions(exportOptions());
    if (const auto exit = parseCommandLine(parser, decodedArguments(argc, argv)))
        return *exit;
    const QString command = u"export"_s;
    if (!databaseOptionIsUsable(parser, command))
        return ExitUsage;
    const QString path = parser.value(outputOption);
    if (path.isEmpty())
        return usageError(u"export needs --output FILE"_s, command);
    // Without --search the text passed here is empty; the outcome is checked in the same way as
    // for a given text.
    const SearchTextCheck search = SearchText::fromInput(parser.value(searchOption));
    if (!search.search)
        return usageError(search.problem, command);
    const SelectionCheck selection = readSelection(parser, *search.search);
    if (!selection.selection)
        return usageError(selection.problem, command);
    // Follows the usage checks because it ends with another status: the command line is well
    // formed, but the file cannot be used.
    if (!nameIsUsable(path, u"designs can be exported to"_s))
        return ExitFailure;
    warnOfPasswordIn(parser.value(databaseOption()));

    // The form with native separators is for messages only; the file itself is opened under the
    // path as given.
    const QString shown = QDir::toNativeSeparators(path);
    try {
        const DatabaseLocation location = resolveDatabaseLocation(parser.value(databaseOption()));
        SafeFileStream file(path);
        QString reason;
        // Opened before any design is read, so a folder that cannot be written to is reported
        // without a long export first.
        if (!file.open(&reason)) {
            printError(u"Cannot write %1: %2"_s.arg(shown, reason));
            return ExitFailure;
        }
        // Lives inside the try block: when the export throws, its destructor clears the line
        // before the handler prints the error.
        TerminalProgress progress(u"zentrovar export"_s);
        // An empty locale means that no summary figures are written; with --summary the system's
        // locale is passed for their number format. An exception from here skips the commit below.
        const qint64 count = writeDesignExport(
            location, *selection.selection, file.device(),
            parser.isSet(summaryOption) ? std::optional(QLocale::system()) : std::nullopt,
            [&progress](qint64 written) { progress.update(written); });
        // Writing can still fail at this last step, so the success message must come after it.
        if (!file.commit(&reason)) {
            printError(u"Cannot write %1: %2"_s.arg(shown, reason));
            return ExitFailure;
        }
        // The count is filled in first, then both texts in one call, so a per cent sign in the
        // file name is left alone. A count of 1 gives "1 design", 0 gives "0 designs".
        QTextStream(stdout) << u"Exported %1 %2 to %3"_s.arg(count).arg(
                                   count == 1 ? u"design"_s : u"designs"_s, shown)
                            << '\n';
    } catch (const DesignFileError &error) {
        printError(u"Cannot write %1: %2"_s.arg(shown, error.message()));
        return ExitFailure;
    } catch (const StoreError &error) {
        // A store error concerns the database being read, so the output file is not named, unlike
        // in the handler above.
        printError(error.message());
        return ExitFailure;
    }
    return 0;
}

QList<QCommandLineOption> importOptions()
{
    return {databaseOption(), conflictOption};
}

int importCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Stores every design of a design file as a new design, all of them or, when the file "
        "cannot be stored whole, none."_s);
    parser.addPositionalArgument(u"import"_s, u"The command."_s);
    parser.addPositionalArgument(u"FILE"_s, u"The design file to read."_s);
    parser.addOptions(importOptions());
    if (const auto exit = parseCommandLine(parser, decodedArguments(argc, argv), 1))
        return *exit;
    const QString command = u"import"_s;
    if (!databaseOptionIsUsable(parser, command))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    // The command's name is itself the first positional argument, so one FILE makes two. A
    // missing, empty or second file name is refused.
    if (positional.size() != 2 || positional.at(1).isEmpty())
        return usageError(u"import needs the design FILE to read"_s, command);
    // Without --on-conflict the rules keep the values ImportRules starts with.
    ImportRules rules;
    if (parser.isSet(conflictOption)) {
        const QString rule = parser.value(conflictOption);
        if (rule == u"rename")
            rules.otherwise = ImportConflict::Rename;
        else if (rule == u"skip")
            rules.otherwise = ImportConflict::Skip;
        else if (rule == u"replace")
            rules.otherwise = ImportConflict::Replace;
        else
            return usageError(u"The --on-conflict value must be rename, skip or replace"_s,
                              command);
    }
    const QString path = positional.at(1);
    if (!nameIsUsable(path, u"designs can be imported from"_s))
        return ExitFailure;
    warnOfPasswordIn(parser.value(databaseOption()));

    const QString shown = QDir::toNativeSeparators(path);
    try {
        DesignDatabase database(u"import"_s);
        database.open(resolveDatabaseLocation(parser.value(databaseOption())));
        // A QSqlDatabase is a handle to a shared connection. Declared after the database object,
        // it is released before that object is destroyed.
        QSqlDatabase db = database.connection();
        // Opening can succeed on a database that does not allow writing. Testing this before the
        // file is read gives the real reason instead of a failure at the first store.
        if (database.designs().isReadOnly()) {
            printError(u"Cannot import %1: the database %2 cannot be written"_s.arg(
                shown, resolveDatabaseLocation(parser.value(databaseOption())).displayName()));
            return ExitFailure;
        }
        // The columns come from the table itself, and the same set guides both the reading of the
        // file and the storing.
        const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
        // The file is read to its end before the first design is stored, so an error in its last
        // design still leaves the database untouched.
        const QVector<ReadDesign> designs = readDesignFile(path, columns);
        const ImportResult result =
            importDesigns(db, DesignTables::Mechs, designs, columns, rules, database.catalog());
        QTextStream out(stdout);
        out << result.summaryText() << '\n';
        // Codes reported as unknown add a second line but do not make the import fail; the status
        // is still 0.
        if (const QString unknown = result.unknownCodesText(); !unknown.isEmpty())
            out << unknown << '\n';
    } catch (const DesignFileError &error) {
        printError(u"Cannot import %1: %2"_s.arg(shown, error.message()));
        return ExitFailure;
    } catch (const StoreError &error) {
        // Here a store error names the file too, since it is the import of that file that failed.
        printError(u"Cannot import %1: %2"_s.arg(shown, error.message()));
        return ExitFailure;
    }
    return 0;
}
