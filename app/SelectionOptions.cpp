/*
 * Defines the options that choose designs and turns their values into a DesignSelection.
 * selectionOptions() is the list the commands add to their parsers, and readSelection reads the
 * same option objects back, filling in only what was given. The first value it cannot read ends it
 * with a message and no selection, so a caller never gets a half-read one. Small readers for whole
 * numbers, tonnage ranges and yes/no do the strict parsing. The file prints nothing itself; the
 * caller passes the message on.
 */
#include "app/SelectionOptions.h"

#include "store/DesignFilter.h"

#include <QRegularExpression>

#include <array>

namespace {

using Choice = DesignFilter::Choice;
using Feature = DesignFilter::Feature;

// Beyond any walker, and far below the engines' integers.
constexpr int MaxTonnage = 1000;
// The limit for both --walking and --jumping: 99 is taken, 100 refused.
constexpr int MaxSpeed = 99;

const QCommandLineOption
    tonnageOption(QStringLiteral("tonnage"),
                  QStringLiteral("Only designs of this tonnage or range: 60, 50-75, 50- or -75."),
                  QStringLiteral("range"));
// The names come from weightClassNames(), as in the error message in readSelection, so help and
// refusal list the same classes.
const QCommandLineOption
    classOption(QStringLiteral("class"),
                QStringLiteral("Only designs of this weight class: %1.")
                    .arg(weightClassNames().join(QStringLiteral(", ")).toLower()),
                QStringLiteral("class"));
const QCommandLineOption walkingOption(QStringLiteral("walking"),
                                       QStringLiteral("Only designs walking at least this fast."),
                                       QStringLiteral("mp"));
const QCommandLineOption jumpingOption(QStringLiteral("jumping"),
                                       QStringLiteral("Only designs jumping at least this far."),
                                       QStringLiteral("mp"));
const QCommandLineOption eraOption(QStringLiteral("era"),
                                   QStringLiteral("Only designs whose Era contains it."),
                                   QStringLiteral("text"));
const QCommandLineOption
    carriesOption(QStringLiteral("carries"),
                  QStringLiteral("Only designs carrying an item whose code or name contains it."),
                  QStringLiteral("text"));
const QCommandLineOption
    validOption(QStringLiteral("valid"),
                QStringLiteral("yes: only designs check finds nothing for; no: only those it finds "
                               "something for."),
                QStringLiteral("yes|no"));

// Ties a filter feature to its yes/no option, so that listing, testing and reading the options can
// run over one table.
struct FeatureOption {
    Feature feature;
    QCommandLineOption option;
};

const std::array<FeatureOption, DesignFilter::FeatureCount> &featureOptions()
{
    const auto make = [](Feature feature, const char *name, const char *what) {
        return FeatureOption{
            feature, QCommandLineOption(QString::fromLatin1(name),
                                        QStringLiteral("yes: only designs with %1; no: only "
                                                       "those without.")
                                            .arg(QString::fromLatin1(what)),
                                        QStringLiteral("yes|no"))};
    };
    // The table needs exactly FeatureCount entries: QCommandLineOption has no default constructor,
    // so a missing entry does not compile. Their order is also the order in the help.
    static const std::array<FeatureOption, DesignFilter::FeatureCount> options{
        make(Feature::XLEngine, "xl", "an XL engine"),
        make(Feature::EndoSteel, "endo", "an Endo Steel structure"),
        make(Feature::DoubleHeatSinks, "dhs", "double heat sinks"),
        make(Feature::Quad, "quad", "four legs"),
        make(Feature::Masc, "masc", "MASC"),
        make(Feature::Tsm, "tsm", "TSM"),
    };
    return options;
}

// Takes the two words exactly, in lower case; "Yes", "y" or an empty value gives nothing, and the
// caller words the refusal.
std::optional<Choice> readChoice(const QString &value)
{
    if (value == u"yes")
        return Choice::Yes;
    if (value == u"no")
        return Choice::No;
    return std::nullopt;
}

std::optional<int> readWhole(const QString &text, int most)
{
    // Allows digits only, where toInt() would also take a sign or blanks around the number. Four
    // digits at most cannot overflow an int; "0060" reads as 60, "12345" is refused here, and
    // "1001" by the limit of 1000 tons.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    return value <= most ? std::optional<int>(value) : std::nullopt;
}

// "60", "50-75", "50-", "-75"; a range upside down is refused rather than
// finding nothing.
std::optional<TonnageRange> readTonnage(const QString &text)
{
    // The first dash splits the text: "50-75" gives "50" and "75". In "50-60-70" the second part
    // is "60-70", which readWhole refuses.
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0) {
        const std::optional<int> tons = readWhole(text, MaxTonnage);
        // A single number is a range with equal ends: "60" gives 60 to 60.
        return tons ? std::optional<TonnageRange>({tons, tons}) : std::nullopt;
    }
    const QString from = text.left(dash);
    const QString to = text.mid(dash + 1);
    // A dash alone has no end at all and is refused, not read as every tonnage.
    if (from.isEmpty() && to.isEmpty())
        return std::nullopt;
    TonnageRange range;
    // The single "=" is meant: the end is stored and tested in one step. An empty side skips the
    // assignment and stays unset, so "50-" has a lower end of 50 and no upper one.
    if (!from.isEmpty() && !(range.from = readWhole(from, MaxTonnage)))
        return std::nullopt;
    if (!to.isEmpty() && !(range.to = readWhole(to, MaxTonnage)))
        return std::nullopt;
    // Compares only when both ends are set; "75-50" is refused, "60-60" is a valid range.
    if (range.from && range.to && *range.from > *range.to)
        return std::nullopt;
    return range;
}

QString mustBe(const QCommandLineOption &option, const QString &what)
{
    // Builds, for instance, "The --walking value must be a whole number from 0 to 99", taking the
    // name from the option itself.
    return QStringLiteral("The --%1 value must be %2").arg(option.names().constFirst(), what);
}

} // namespace

const QList<QCommandLineOption> &selectionOptions()
{
    // Built once, on the first call, and returned by reference afterwards. The features stand
    // between --era and --carries, which is also their place in the help.
    static const QList<QCommandLineOption> options = [] {
        QList<QCommandLineOption> list{tonnageOption, classOption, walkingOption, jumpingOption,
                                       eraOption};
        for (const FeatureOption &feature : featureOptions())
            list.append(feature.option);
        list << carriesOption << validOption;
        return list;
    }();
    return options;
}

bool selectionIsSet(const QCommandLineParser &parser)
{
    for (const QCommandLineOption &option : selectionOptions())
        if (parser.isSet(option))
            return true;
    return false;
}

SelectionCheck readSelection(const QCommandLineParser &parser, const SearchText &search)
{
    // Starts from the search alone; a filter whose option is not given keeps its default.
    DesignSelection selection{search};
    // A reference into selection, so what is set through it is part of the value returned at the
    // end.
    DesignFilter &filter = selection.filter;
    if (parser.isSet(tonnageOption)) {
        const std::optional<TonnageRange> range = readTonnage(parser.value(tonnageOption));
        if (!range)
            return {std::nullopt,
                    mustBe(tonnageOption, QStringLiteral("tons from 0 to %1 or a range of them "
                                                         "such as 50-75, 50- or -75")
                                              .arg(MaxTonnage))};
        filter.tonnageFrom = range->from;
        filter.tonnageTo = range->to;
    }
    if (parser.isSet(classOption)) {
        const QString name = parser.value(classOption);
        // Used only to test that the class is known; the name is stored as it was typed.
        if (!weightClassTonnage(name))
            return {std::nullopt,
                    mustBe(classOption,
                           QStringLiteral("one of %1")
                               .arg(weightClassNames().join(QStringLiteral(", ")).toLower()))};
        filter.weightClass = name;
    }
    // Returns true when there is nothing to complain of, which includes an option that is not
    // given; in that case the target is left alone.
    const auto speed = [&](const QCommandLineOption &option, std::optional<int> &into) {
        if (!parser.isSet(option))
            return true;
        into = readWhole(parser.value(option), MaxSpeed);
        return into.has_value();
    };
    if (!speed(walkingOption, filter.walkingAtLeast))
        return {std::nullopt,
                mustBe(walkingOption, QStringLiteral("a whole number from 0 to %1").arg(MaxSpeed))};
    if (!speed(jumpingOption, filter.jumpingAtLeast))
        return {std::nullopt,
                mustBe(jumpingOption, QStringLiteral("a whole number from 0 to %1").arg(MaxSpeed))};
    // An empty text would find every design: a script's variable that came
    // out empty must not widen what it asked for.
    const auto text = [&](const QCommandLineOption &option, SearchText &into) -> QString {
        // An empty result means no problem, so an option that is not given passes and leaves the
        // target as it was.
        if (!parser.isSet(option))
            return {};
        const SearchTextCheck check = SearchText::fromInput(parser.value(option));
        if (!check.search)
            return check.problem;
        if (check.search->isEmpty())
            return mustBe(option, QStringLiteral("a text that is not empty"));
        into = *check.search;
        return {};
    };
    if (const QString problem = text(eraOption, filter.era); !problem.isEmpty())
        return {std::nullopt, problem};
    if (const QString problem = text(carriesOption, filter.carries); !problem.isEmpty())
        return {std::nullopt, problem};
    for (const FeatureOption &feature : featureOptions()) {
        if (!parser.isSet(feature.option))
            continue;
        const std::optional<Choice> choice = readChoice(parser.value(feature.option));
        if (!choice)
            return {std::nullopt, mustBe(feature.option, QStringLiteral("yes or no"))};
        // Reached only for options that were given, so "no" is stored as a choice of its own,
        // distinct from leaving the option out.
        filter.feature(feature.feature) = *choice;
    }
    if (parser.isSet(validOption)) {
        const std::optional<Choice> choice = readChoice(parser.value(validOption));
        if (!choice)
            return {std::nullopt, mustBe(validOption, QStringLiteral("yes or no"))};
        // Kept beside the filter, not in it: sheet, for one, gives it to rulesTest and passes the
        // filter to storedSheets separately.
        selection.obeysRules = *choice;
    }
    return {selection, QString()};
}
