#pragma once

#include "model/CombatRules.h"
#include "model/Summary.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class DesignRecord;
class EquipmentCatalog;

// What a loadout is to make as large as possible, read off the damage profile
// exactly as the Details chart and "Max. Damage per Turn" show it.
struct LoadoutGoal {
    enum class Kind {
        // The area under the staircase: the damage at the ranges 1-32 added up.
        Area,
        // The damage at the ranges rangeFrom..rangeTo added up (one range when
        // both are the same).
        Range,
        // The largest damage at any one range, "Max. Damage per Turn".
        Turn,
    };
    Kind kind = Kind::Area;
    int rangeFrom = 1;
    int rangeTo = ProfileRanges;

    bool operator==(const LoadoutGoal &) const = default;
};

// The goal a command line names: "area", "turn", "range:R" or "range:R1-R2"
// with 1 <= R1 <= R2 <= 32; nothing for any other text.
std::optional<LoadoutGoal> loadoutGoalFromText(const QString &text);
// The goal's figure of a profile.
int goalValue(const LoadoutGoal &goal, const DamageProfile &profile);

// How far a running search has got: the loadout it is looking for (1 for the
// best), the best figure found so far for it and the most any loadout could
// still reach, as the solver bounds it.
struct LoadoutProgress {
    int loadout = 1;
    std::optional<int> found;
    std::optional<int> bound;
    double seconds = 0.0;
};

struct LoadoutProblem {
    // The chassis as it stands; its items are kept with keepItems and
    // otherwise left out. Both must outlive the search.
    const DesignRecord *design = nullptr;
    const EquipmentCatalog *catalog = nullptr;
    LoadoutGoal goal;
    // "Max. Heat per Turn" at most this (0: the design never heats up).
    std::optional<int> maxHeat;
    // Tons "Still Available" must keep.
    double reserve = 0.0;
    bool keepItems = false;
    // For the whole search, the five loadouts together.
    double timeLimitSeconds = 5.0;
    int loadouts = 5;
    // The notation of the summaries' texts.
    QLocale locale = QLocale::c();
    // Set from another thread to stop the search; what was found stays.
    const std::atomic_bool *cancel = nullptr;
    // Called on the searching thread, a few times a second at most.
    std::function<void(const LoadoutProgress &)> progress;
};

// One item the loadout adds, with the body location (1-8) it goes into.
struct LoadoutItem {
    QString code;
    int location = 0;

    bool operator==(const LoadoutItem &) const = default;
};

struct Loadout {
    // In the order they are to be added, after the kept items.
    QList<LoadoutItem> items;
    // The goal's figure the design shows with these items.
    int objective = 0;
    // No loadout (that is not one listed before it) reaches more.
    bool proven = false;
    // When not proven: the most the best possible loadout could reach, and how
    // far below it this one may be, relative (0.03 for 3 %).
    int bound = 0;
    double gap = 0.0;
    // The design with the items added, loaded and summarised as check and
    // report load it: every figure the window shows.
    Summary summary;
};

struct LoadoutResult {
    // Set when nothing could be suggested, in words for the user; the list is
    // empty then.
    QString error;
    // Best first, each a different multiset of items, none an earlier one with
    // items added.
    QList<Loadout> loadouts;
    bool cancelled = false;
    bool timedOut = false;
};

// Chooses items of the catalogue, with counts and locations, so that the
// design obeys the construction rules (weight with the reserve, the slots of
// each location, at most 32 items, the heat limit) and the goal is as large as
// it can be, as a mixed-integer programme. Every loadout is applied and
// checked with the model's own rules before it is returned. Blocks; the
// problem's cancel flag stops it from another thread. GLPK's memory of the
// calling thread is released when it returns.
LoadoutResult searchLoadouts(const LoadoutProblem &problem);

// "proven best", or "within 3 % of the best possible".
QString loadoutQuality(const Loadout &loadout);
// The goal's figure as the results name it: "Area", "Damage per turn",
// "Damage at range 5", "Damage at ranges 3-9".
QString loadoutGoalName(const LoadoutGoal &goal);
// The loadout's items with equal neighbours counted once, in their order:
// what "2 x Laser M" reads from.
struct LoadoutItemRun {
    LoadoutItem item;
    qsizetype count = 0;
};
QList<LoadoutItemRun> loadoutItemRuns(const Loadout &loadout);
