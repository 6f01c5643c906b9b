/*
 * Translates between a search's data and the words shown for it: goal text is parsed into a
 * LoadoutGoal, and goals, quality and item lists are prepared for display. The functions keep no
 * results between calls and may be called in any order.
 */
#include "loadout/LoadoutSearch.h"

#include "model/CombatRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// The words for a search's answers, apart from the search: the program shows
// them without loading the solver (zentrovar-late.so holds it).

std::optional<LoadoutGoal> loadoutGoalFromText(const QString &text)
{
    if (text == u"area")
        return LoadoutGoal{};
    if (text == u"turn")
        return LoadoutGoal{LoadoutGoal::Kind::Turn, 1, ProfileRanges};
    static const QRegularExpression range(u"^range:(\\d{1,2})(?:-(\\d{1,2}))?$"_s);
    const QRegularExpressionMatch match = range.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int from = match.captured(1).toInt();
    const int to = match.hasCaptured(2) ? match.captured(2).toInt() : from;
    // "range:7" has no second number and becomes 7 to 7; "range:0" and "range:9-4" match the
    // pattern but are refused here.
    if (from < 1 || to > ProfileRanges || from > to)
        return std::nullopt;
    return LoadoutGoal{LoadoutGoal::Kind::Range, from, to};
}

QString loadoutQuality(const Loadout &loadout)
{
    if (loadout.proven)
        return u"proven best"_s;
    // Rounds up so the gap is never understated: 0.031 gives 4 %. The 1e-9 keeps 0.07, which
    // multiplies to just over 7, from showing as 8, and an unproven loadout shows at least 1 %.
    const int percent = std::max(1, int(std::ceil(loadout.gap * 100.0 - 1e-9)));
    return u"within %1 % of the best possible"_s.arg(percent);
}

QString loadoutGoalName(const LoadoutGoal &goal)
{
    switch (goal.kind) {
    case LoadoutGoal::Kind::Area:
        return u"Area"_s;
    case LoadoutGoal::Kind::Turn:
        return u"Damage per turn"_s;
    case LoadoutGoal::Kind::Range:
        return goal.rangeFrom == goal.rangeTo
                   ? u"Damage at range %1"_s.arg(goal.rangeFrom)
                   : u"Damage at ranges %1-%2"_s.arg(goal.rangeFrom).arg(goal.rangeTo);
    }
    return QString();
}

QList<LoadoutItemRun> loadoutItemRuns(const Loadout &loadout)
{
    QList<LoadoutItemRun> runs;
    for (const LoadoutItem &item : loadout.items) {
        // Merges neighbours only: A, A, B, A gives runs of 2, 1 and 1, keeping the order.
        if (!runs.isEmpty() && runs.last().item == item)
            ++runs.last().count;
        else
            runs.append({item, 1});
    }
    return runs;
}
