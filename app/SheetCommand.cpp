#include "app/CommandLine.h"
#include "app/Commands.h"
#include "model/DesignLoad.h"
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/SearchText.h"
#include "store/StoreError.h"
#include "ui/sheet/RecordSheet.h"

#include <QGuiApplication>
#include <QTextStream>

#include <optional>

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
    const QCommandLineOption design(QStringLiteral("design"),
                                    QStringLiteral("The Name of the design."),
                                    QStringLiteral("name"));
    const QCommandLineOption output(
        QStringLiteral("output"), QStringLiteral("The PDF file to write."), QStringLiteral("file"));
    parser.addOption(design);
    parser.addOption(databaseOption());
    parser.addOption(output);
    if (const auto exit = parseCommandLine(parser, withoutQtOptions(decodedArguments(argc, argv))))
        return *exit;
    if (!databaseOptionIsUsable(parser))
        return ExitUsage;

    QTextStream err(stderr);
    const QString name = parser.value(design);
    const QString path = parser.value(output);
    if (name.isEmpty() || path.isEmpty()) {
        err << "sheet needs --design NAME and --output FILE\n\n" << parser.helpText();
        return ExitUsage;
    }
    // QSaveFile would write the file under another name.
    if (hasKeptBytes(path)) {
        err << "The file name " << shownFileName(path)
            << " is not UTF-8 (\\xNN is a byte outside it); the record sheet can be written "
               "only under a name in UTF-8\n";
        return ExitFailure;
    }
    // Looked for as the search box would find it, then matched exactly.
    const SearchTextCheck search = SearchText::fromExactName(name);
    if (!search.search) {
        err << search.problem << '\n';
        return ExitUsage;
    }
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
            err << "No design named '" << name << "' in "
                << resolveDatabaseLocation(parser.value(databaseOption())).displayName() << '\n';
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
        err << error.message() << '\n';
        return ExitFailure;
    }
    return 0;
}
