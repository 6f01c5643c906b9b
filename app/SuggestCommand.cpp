/*
 * Searches for the best item loadouts for the chassis of one stored design and prints them as text
 * or JSON. suggestCommand first checks the options and collects them in a LoadoutProblem, then
 * opens the database read-only, copies the named design out of it and hands the problem to the
 * search of the late parts. The result goes through jsonOf or textOf to standard output. Bad
 * options end with a usage error before the database is opened, while a missing design, a failed
 * search or a store error ends with ExitFailure.
 */
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "loadout/LoadoutSearch.h"
#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/JsonWriter.h"
#include "store/SearchText.h"
#include "store/StoreError.h"
#include "ui/late/LateParts.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// The option objects hold names and help text only. No default value is given to the parser, so
// value() of an unset option is empty; suggestCommand tests isSet before it converts a number, and
// checks the ranges there.
const QCommandLineOption designOption(QStringLiteral("design"),
                                      QStringLiteral("The Name of the design whose chassis is "
                                                     "armed (the first stored of that name)."),
                                      QStringLiteral("name"));
const QCommandLineOption objectiveOption(
    QStringLiteral("objective"),
    QStringLiteral("area (the default: the damage at the ranges 1-32 added up), range:R, "
                   "range:R1-R2 or turn (the most damage per turn)."),
    QStringLiteral("goal"));
const QCommandLineOption maxHeatOption(QStringLiteral("max-heat"),
                                       QStringLiteral("Max. Heat per Turn at most H (0: the "
                                                      "design never heats up)."),
                                       QStringLiteral("H"));
const QCommandLineOption reserveOption(QStringLiteral("reserve"),
                                       QStringLiteral("Tons Still Available must keep "
                                                      "(default 0)."),
                                       QStringLiteral("tons"));
// A switch without a value name: it takes no argument, and only isSet is asked.
const QCommandLineOption keepItemsOption(QStringLiteral("keep-items"),
                                         QStringLiteral("Keep the items the design carries and "
                                                        "add to them (default: start bare)."));
const QCommandLineOption timeLimitOption(QStringLiteral("time-limit"),
                                         QStringLiteral("Seconds the search may take for all "
                                                        "five loadouts (default 5)."),
                                         QStringLiteral("seconds"));
const QCommandLineOption formatOption(
    QStringLiteral("format"),
    QStringLiteral("text (the default), or json: an array of {\"objective\", \"proven\", "
                   "\"items\", \"summary\"} objects, best first."),
    QStringLiteral("format"));

// The labels report writes, by name, as its JSON has them.
QStringList sortedLabelNames()
{
    QStringList names = summaryLabelNames();
    // QString's operator< compares code units, so the order is the same under every locale and
    // capitals sort before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

// Builds one array with an object for each loadout, in the order given. Each key must be followed
// at once by its value, array or object, and each begin needs its matching end, so a new member
// goes in as a pair between them.
QByteArray jsonOf(const QList<Loadout> &loadouts)
{
    QByteArray text;
    JsonWriter json(text);
    json.beginArray();
    for (const Loadout &loadout : loadouts) {
        json.beginObject();
        json.key(u"objective");
        json.value(qint64(loadout.objective));
        json.key(u"proven");
        json.boolean(loadout.proven);
        json.key(u"items");
        json.beginArray();
        for (const LoadoutItem &item : loadout.items) {
            json.beginObject();
            json.key(u"code");
            json.value(item.code);
            json.key(u"location");
            json.value(LocationCode(item.location));
            json.endObject();
        }
        json.endArray();
        json.key(u"summary");
        json.beginObject();
        // The summary is written under the labels' own names, with the label's text as the value,
        // so numbers in it are JSON strings, unlike the objective.
        for (const QString &name : sortedLabelNames()) {
            json.key(name);
            json.value(loadout.summary.label(name));
        }
        json.endObject();
        json.endObject();
    }
    json.endArray();
    // The newline closes the last line of output; it lies outside the JSON value, where white
    // space is allowed.
    text += '\n';
    return text;
}

// "2 x Laser M (LSR-M) in LT": equal neighbours counted once.
QStringList itemLines(const Loadout &loadout, const EquipmentCatalog &catalog)
{
    QStringList lines;
    for (const LoadoutItemRun &run : loadoutItemRuns(loadout)) {
        // A run of one gets no prefix: a count of 2 gives "2 x Laser M (LSR-M) in LT", a count of
        // 1 gives "Laser M (LSR-M) in LT".
        const QString count = run.count > 1 ? QStringLiteral("%1 x ").arg(run.count) : QString();
        // All four texts go into one arg call, which fills the places in a single pass, so a per
        // cent sign inside a name is not taken for another place.
        lines.append(QStringLiteral("%1%2 (%3) in %4")
                         .arg(count, catalog.EquipmentAbbrev(run.item.code), run.item.code,
                              LocationCode(run.item.location)));
    }
    return lines;
}

QString textOf(const QList<Loadout> &loadouts, const LoadoutGoal &goal,
               const EquipmentCatalog &catalog)
{
    QString text;
    for (qsizetype n = 0; n < loadouts.size(); ++n) {
        const Loadout &loadout = loadouts[n];
        const Summary &s = loadout.summary;
        // The index starts at 0 and the printed number at 1, so loadouts[0] is shown as "Loadout
        // 1". The order of the search result is kept.
        text += QStringLiteral("Loadout %1: %2 %3, %4\n")
                    .arg(n + 1)
                    .arg(loadoutGoalName(goal))
                    .arg(loadout.objective)
                    .arg(loadoutQuality(loadout));
        for (const QString &line : itemLines(loadout, catalog))
            text += QStringLiteral("  %1\n").arg(line);
        // The figures are label texts that the summary already holds; nothing is computed or
        // rounded here. The texts are matched to %1 to %8 by position, so a new figure must be
        // added to the format and to the arguments at the same place.
        text +=
            QStringLiteral("  Still Available %1 t, Max. Heat per Turn %2, Max. Damage per "
                           "Turn %3, Weapon Range %4 - %5, Optimal Range %6 - %7, Cost %8\n")
                .arg(s.label(QStringLiteral("lblWeightAvailable")),
                     s.label(QStringLiteral("lblMaxHeatBuildup")),
                     s.label(QStringLiteral("lblMaxDamage")),
                     s.label(QStringLiteral("lblMinRange")), s.label(QStringLiteral("lblMaxRange")),
                     s.label(QStringLiteral("lblOptRangeMin")),
                     s.label(QStringLiteral("lblOptRangeMax")),
                     s.label(QStringLiteral("lblCostTotal")));
    }
    return text;
}

} // namespace

// The command table and suggestCommand's parser both use this list, so an option added here
// reaches both. It copies constants of this source file and must not be called while globals of
// other files are still being initialised.
QList<QCommandLineOption> suggestOptions()
{
    return {designOption,  databaseOption(), objectiveOption, maxHeatOption,
            reserveOption, keepItemsOption,  timeLimitOption, formatOption};
}

// Expects the arguments as main reorders them, with the command's name at index 1 and the options
// after it. Each check returns at once, so only the first problem found is reported.
int suggestCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Suggests the five best loadouts for the chassis of the design --design names: the\n"
        "items, with counts and a location each, that make the objective as large as the\n"
        "construction rules let it be. The design itself is not changed. Exit status: 0\n"
        "with suggestions, 1 when there are none (the reason is said), 2 for a usage error."));
    parser.addPositionalArgument(QStringLiteral("suggest"), QStringLiteral("The command."));
    parser.addOptions(suggestOptions());
    // A filled result is the exit status to end with; an empty one means the command goes on.
    if (const auto exit = parseCommandLine(parser, decodedArguments(argc, argv)))
        return *exit;
    const QString command = QStringLiteral("suggest");
    if (!databaseOptionIsUsable(parser, command))
        return ExitUsage;
    const QString name = parser.value(designOption);
    // An option left out and one given with an empty value both leave the name empty, and both are
    // refused.
    if (!parser.isSet(designOption) || name.isEmpty())
        return usageError(QStringLiteral("suggest needs --design NAME"), command);

    // Each block below writes its field only when the option was given, so the initial values of
    // LoadoutProblem act as the defaults.
    LoadoutProblem problem;
    if (parser.isSet(objectiveOption)) {
        const std::optional<LoadoutGoal> goal = loadoutGoalFromText(parser.value(objectiveOption));
        if (!goal)
            return usageError(QStringLiteral("The --objective value must be area, turn, range:R "
                                             "or range:R1-R2 with ranges from 1 to 32"),
                              command);
        problem.goal = *goal;
    }
    if (parser.isSet(maxHeatOption)) {
        bool ok = false;
        const int heat = parser.value(maxHeatOption).toInt(&ok);
        // toInt clears ok for text such as "2.5" and for numbers too large for an int. 0 passes,
        // since it is a limit of its own and not the same as no limit given.
        if (!ok || heat < 0)
            return usageError(QStringLiteral("The --max-heat value must be a whole number, 0 or "
                                             "more"),
                              command);
        problem.maxHeat = heat;
    }
    if (parser.isSet(reserveOption)) {
        bool ok = false;
        const double reserve = parser.value(reserveOption).toDouble(&ok);
        if (!ok || !std::isfinite(reserve) || reserve < 0.0)
            return usageError(QStringLiteral("The --reserve value must be a number of tons, 0 or "
                                             "more"),
                              command);
        problem.reserve = reserve;
    }
    if (parser.isSet(timeLimitOption)) {
        bool ok = false;
        const double seconds = parser.value(timeLimitOption).toDouble(&ok);
        // Written as a negation so that nan is refused too; the upper bound takes care of
        // infinity. 0.5 and 3600 pass, 0 and 3601 do not.
        if (!ok || !(seconds > 0.0) || seconds > 3600.0)
            return usageError(QStringLiteral("The --time-limit value must be a number of seconds "
                                             "above 0, at most 3600"),
                              command);
        problem.timeLimitSeconds = seconds;
    }
    const QString formatName = parser.value(formatOption);
    // Without the option the name is empty, passes here and means text below. An empty value given
    // explicitly is refused, because isSet is then true.
    if (parser.isSet(formatOption) && formatName != u"text" && formatName != u"json")
        return usageError(QStringLiteral("The --format value must be text or json"), command);
    const bool asJson = formatName == u"json";
    problem.keepItems = parser.isSet(keepItemsOption);
    problem.locale = QLocale::system();
    const SearchTextCheck search = SearchText::fromExactName(name);
    if (!search.search)
        return usageError(search.problem, command);
    // Comes after the last usage check, so a command refused for its options does not print this
    // warning.
    warnOfPasswordIn(parser.value(databaseOption()));

    try {
        const DatabaseLocation location = resolveDatabaseLocation(parser.value(databaseOption()));
        DesignDatabase database(QStringLiteral("suggest"));
        database.open(location, DatabaseAccess::ReadOnly);
        std::optional<MemoryRecord> design;
        database.forEachDesign(DesignFilter(*search.search), [&](StoredRow &&row) {
            // The callback returns nothing and so cannot stop the walk; once a design is held,
            // later rows are skipped. The comparison is exact: for --design Fox, rows named "fox"
            // or "Foxhound" are passed over, and so is a second "Fox".
            if (design || row.text(Field::Name) != name)
                return;
            // The search runs after the walk is over, so the fields are copied into a record that
            // does not depend on the row.
            MemoryRecord copy;
            for (const QString &field : designFieldNames())
                copy.setValue(field, row.value(field));
            design = std::move(copy);
        });
        if (!design) {
            printError(
                QStringLiteral("No design named '%1' in %2").arg(name, location.displayName()));
            return ExitFailure;
        }
        // The problem only points at the design and at the database's catalogue. Both are declared
        // outside the search call and must stay unchanged and alive until it returns.
        problem.design = &*design;
        problem.catalog = &database.catalog();
        // GLPK comes with the late parts, opened here.
        const LoadoutResult result = lateParts().searchLoadouts(problem);
        // Checked before anything is written, so a failed search leaves standard output empty and
        // a reader of the JSON gets no half answer.
        if (!result.error.isEmpty()) {
            printError(result.error);
            return ExitFailure;
        }
        QTextStream out(stdout);
        if (asJson)
            out << QString::fromUtf8(jsonOf(result.loadouts));
        else
            out << textOf(result.loadouts, problem.goal, database.catalog());
        // Running out of time is not a failure: the loadouts in the result are printed and the
        // status stays 0. The note is kept out of JSON output, where it would follow the array and
        // break the document.
        if (result.timedOut && !asJson)
            out << QStringLiteral("The time limit of %1 s ended the search.\n")
                       .arg(problem.timeLimitSeconds);
    } catch (const StoreError &error) {
        printError(error.message());
        return ExitFailure;
    } catch (const std::runtime_error &error) {
        // The late parts' library missing or from another build.
        printError(QString::fromStdString(error.what()));
        return ExitFailure;
    }
    return 0;
}
