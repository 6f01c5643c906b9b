#include "app/CommandLine.h"
#include "app/Commands.h"
#include "model/DesignLoad.h"
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/SearchText.h"
#include "store/StoreError.h"
#include "ui/sheet/RecordSheet.h"

#include <QGuiApplication>

#include <optional>

namespace {

const QCommandLineOption designOption(QStringLiteral("design"),
                                      QStringLiteral("The Name of the design."),
                                      QStringLiteral("name"));
const QCommandLineOption outputOption(QStringLiteral("output"),
                                      QStringLiteral("The PDF file to write."),
                                      QStringLiteral("file"));

} // namespace

QList<QCommandLineOption> sheetOptions()
{
    return {designOption, databaseOption(), outputOption};
}

int sheetCommand(int argc, char **argv)
{
    // The page is drawn with real fonts, which takes a GUI application; over
    // SSH there is no display to give it, and none is needed to write a file.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the one-page A4 record sheet of a design as a PDF file.\n"
                       "When several designs share the name, the first stored is taken."));
    parser.addPositionalArgument(QStringLiteral("sheet"), QStringLiteral("The command."));
    parser.addOptions(sheetOptions());
    if (const auto exit = parseCommandLine(parser, withoutQtOptions(decodedArguments(argc, argv))))
        return *exit;
    const QString command = QStringLiteral("sheet");
    if (!databaseOptionIsUsable(parser, command))
        return ExitUsage;

    const QString name = parser.value(designOption);
    const QString path = parser.value(outputOption);
    if (name.isEmpty() || path.isEmpty())
        return usageError(QStringLiteral("sheet needs --design NAME and --output FILE"), command);
    // QSaveFile would write the file under another name.
    if (hasKeptBytes(path)) {
        printError(QStringLiteral("The file name %1 is not UTF-8 (\\xNN is a byte outside it); "
                                  "the record sheet can be written only under a name in UTF-8")
                       .arg(shownFileName(path)));
        return ExitFailure;
    }
    // Looked for as the search box would find it, then matched exactly.
    const SearchTextCheck search = SearchText::fromExactName(name);
    if (!search.search)
        return usageError(search.problem, command);
    warnOfPasswordIn(parser.value(databaseOption()));
    try {
        DesignDatabase database(QStringLiteral("sheet"));
        database.open(resolveDatabaseLocation(parser.value(databaseOption())));
        std::optional<StoredRow> found;
        database.forEachDesign(*search.search, [&](StoredRow &&row) {
            if (!found && row.text(Field::Name) == name)
                found = std::move(row);
        });
        if (!found) {
            printError(
                QStringLiteral("No design named '%1' in %2")
                    .arg(name,
                         resolveDatabaseLocation(parser.value(databaseOption())).displayName()));
            return ExitFailure;
        }
        // Loaded and summed as the window shows it in browse state; its
        // placement messages are the window's business, the sheet shows what
        // was placed.
        DesignLoader loader(database.catalog(), QLocale::system());
        const LoadedDesign &loaded = loader.load(*found);
        RecordSheet(*found, loaded.weapons, loaded.criticals, loaded.summary, database.catalog())
            .save(path);
    } catch (const StoreError &error) {
        printError(error.message());
        return ExitFailure;
    }
    return 0;
}
