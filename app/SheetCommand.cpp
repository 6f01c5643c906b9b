/*
 * Writes record sheets as a PDF, either for one design picked by its exact name or for all that a
 * search and its filters find. The command line is checked completely before the database is
 * opened, and the number of designs found is checked before the PDF is saved. Both ways of
 * choosing go through storedSheets, which gets a test to apply to the stored rows. Usage errors
 * return 2; a file name that cannot be used, a failing store, no design or too many return 1.
 */
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/SelectionOptions.h"
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/SearchText.h"
#include "store/StoreError.h"
#include "ui/main/StoredSheets.h"
#include "ui/sheet/RecordSheet.h"

#include <QGuiApplication>

#include <optional>

namespace {

const QCommandLineOption designOption(QStringLiteral("design"),
                                      QStringLiteral("The Name of the design."),
                                      QStringLiteral("name"));
const QCommandLineOption searchOption(QStringLiteral("search"),
                                      QStringLiteral("Every design whose Name or Era contains it "
                                                     "(all for an empty text)."),
                                      QStringLiteral("text"));
const QCommandLineOption pageSizeOption(QStringLiteral("page-size"),
                                        QStringLiteral("a4 or letter (default: as the locale "
                                                       "measures, letter for the US system)."),
                                        QStringLiteral("paper"));
const QCommandLineOption outputOption(QStringLiteral("output"),
                                      QStringLiteral("The PDF file to write."),
                                      QStringLiteral("file"));

} // namespace

QList<QCommandLineOption> sheetOptions()
{
    // The parser takes its options from this list, so one read in sheetCommand must appear here or
    // it is refused as unknown.
    return QList<QCommandLineOption>{designOption, searchOption} + selectionOptions() +
           QList<QCommandLineOption>{databaseOption(), outputOption, pageSizeOption};
}

namespace {

// The paper a --page-size value names; nothing for a name of no paper.
std::optional<SheetPaper> namedPaper(const QString &name)
{
    // Case does not matter, so "A4" and "Letter" work as well as the lower-case names in the help.
    if (name.compare(u"a4", Qt::CaseInsensitive) == 0)
        return SheetPaper::A4;
    if (name.compare(u"letter", Qt::CaseInsensitive) == 0)
        return SheetPaper::Letter;
    return std::nullopt;
}

} // namespace

int sheetCommand(int argc, char **argv)
{
    // The page is drawn with real fonts, which takes a GUI application; over
    // SSH there is no display to give it, and none is needed to write a file.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to come after the environment is set, because the constructor picks the platform plugin.
    // It also has to come before argv is decoded, since it takes options out of argv.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes record sheets as a PDF file, one page per design: the design\n"
                       "--design names (when several share the name, the first stored), or\n"
                       "every design --search finds, in the order report lists them (an empty\n"
                       "text finds all; at most %1 designs).")
            .arg(MaxSheetsInOneFile));
    parser.addPositionalArgument(QStringLiteral("sheet"), QStringLiteral("The command."));
    parser.addOptions(sheetOptions());
    // QGuiApplication leaves the options that only QApplication knows, such as -style, in argv;
    // without this step the parser would refuse them as unknown.
    if (const auto exit = parseCommandLine(parser, withoutQtOptions(decodedArguments(argc, argv))))
        return *exit;
    const QString command = QStringLiteral("sheet");
    if (!databaseOptionIsUsable(parser, command))
        return ExitUsage;

    const bool byName = parser.isSet(designOption);
    // Equal means both options or neither, and byName then tells which: true is both, false is
    // none.
    if (byName == parser.isSet(searchOption))
        return usageError(byName ? QStringLiteral("sheet takes --design NAME or --search TEXT, "
                                                  "not both")
                                 : QStringLiteral("sheet needs --design NAME or --search TEXT"),
                          command);
    // A name names one design: a filter beside it would only hide it.
    if (byName && selectionIsSet(parser))
        return usageError(QStringLiteral("sheet takes the filters only with --search TEXT"),
                          command);
    const QString name = parser.value(designOption);
    const QString path = parser.value(outputOption);
    // Tested apart from isSet, since --design "" is given and still names nothing.
    if (byName && name.isEmpty())
        return usageError(QStringLiteral("sheet needs a name after --design"), command);
    if (path.isEmpty())
        return usageError(QStringLiteral("sheet needs --output FILE"), command);
    // The default holds unless --page-size is given; a wrong paper name is refused, not replaced
    // by this default.
    SheetPaper paper = defaultSheetPaper(QLocale::system());
    if (parser.isSet(pageSizeOption)) {
        const std::optional<SheetPaper> named = namedPaper(parser.value(pageSizeOption));
        if (!named)
            return usageError(QStringLiteral("--page-size takes a4 or letter, not '%1'")
                                  .arg(parser.value(pageSizeOption)),
                              command);
        paper = *named;
    }
    // QSaveFile would write the file under another name.
    if (hasKeptBytes(path)) {
        printError(QStringLiteral("The file name %1 is not UTF-8 (\\xNN is a byte outside it); "
                                  "the record sheet can be written only under a name in UTF-8")
                       .arg(shownFileName(path)));
        // A plain failure and not a usage error: the command line is well formed, but this name
        // cannot be written to.
        return ExitFailure;
    }
    // A name is looked for as the search box would find it, then matched
    // exactly; a search text is taken as report takes it.
    const SearchTextCheck search = byName ? SearchText::fromExactName(name)
                                          : SearchText::fromInput(parser.value(searchOption));
    if (!search.search)
        return usageError(search.problem, command);
    // With --design no filter option can be set at this point, so the selection then holds just
    // the search.
    const SelectionCheck selection = readSelection(parser, *search.search);
    if (!selection.selection)
        return usageError(selection.problem, command);
    warnOfPasswordIn(parser.value(databaseOption()));
    try {
        // Resolved once and kept, so the messages below name the same database that is opened
        // here.
        const DatabaseLocation location = resolveDatabaseLocation(parser.value(databaseOption()));
        DesignDatabase database(QStringLiteral("sheet"));
        database.open(location);
        StoredSheets found;
        if (byName) {
            bool seen = false;
            found = storedSheets(database, *search.search, QLocale::system(), 1,
                                 [&](const StoredRow &row) {
                                     // The search may also bring up names that merely resemble the
                                     // wanted one, so the stored name has to be equal. Once one
                                     // row is accepted, seen turns away later designs of the same
                                     // name.
                                     if (seen || row.text(Field::Name) != name)
                                         return false;
                                     seen = true;
                                     return true;
                                 });
        } else {
            // The lambda below holds this by reference, so it has to outlive the storedSheets
            // call. It carries the --valid choice, which is not part of the filter passed beside
            // it.
            const auto obeys = rulesTest(database.catalog(), selection.selection->obeysRules);
            found = storedSheets(database, selection.selection->filter, QLocale::system(),
                                 MaxSheetsInOneFile,
                                 [&obeys](const StoredRow &row) { return obeys(row); });
        }
        // The order of the cases matters: with filters set, an empty search text does not mean an
        // empty database, so the filters are asked about before "No designs in" is said.
        if (found.taken == 0) {
            if (byName)
                printError(
                    QStringLiteral("No design named '%1' in %2").arg(name, location.displayName()));
            else if (selectionIsSet(parser))
                printError(QStringLiteral("No design passes the search and the filters in %1")
                               .arg(location.displayName()));
            else if (search.search->isEmpty())
                printError(QStringLiteral("No designs in %1").arg(location.displayName()));
            else
                printError(QStringLiteral("No design matches '%1' in %2")
                               .arg(search.search->text(), location.displayName()));
            return ExitFailure;
        }
        // The count can go past the limit, and one design too many refuses the whole run instead
        // of cutting the list short. Exactly MaxSheetsInOneFile designs still pass.
        if (found.taken > MaxSheetsInOneFile) {
            printError(QStringLiteral("The search finds %1 designs and one PDF holds at most %2 "
                                      "record sheets; narrow it with --search")
                           .arg(found.taken)
                           .arg(MaxSheetsInOneFile));
            return ExitFailure;
        }
        // Reached only with at least one design and no more than the limit, so none of the
        // refusals above starts a PDF. It stands inside the try block, so a StoreError from saving
        // is reported like one from reading.
        RecordSheet::save(path, found.sheets, paper);
    } catch (const StoreError &error) {
        printError(error.message());
        return ExitFailure;
    }
    return 0;
}
