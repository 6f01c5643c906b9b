#pragma once

#include "store/SearchText.h"

#include <array>
#include <optional>
#include <utility>

// What the user asks of the designs when finding one: the name search and the
// filters, all of which a design must pass (AND). Everything here is asked of
// the database in SQL with the values bound; an empty filter finds every
// design. The window's filter bar and the commands' options both fill one.
// Whether a design obeys the construction rules is not here: only the check
// can tell (audit's DesignSelection).
struct DesignFilter {
    // Any, or the field read as a logical value must be yes / no (a stored 2
    // counts as yes, as the design's load reads it).
    enum class Choice { Any, Yes, No };
    // The logical fields a design can be filtered on, for a loop over them.
    enum class Feature { XLEngine, EndoSteel, DoubleHeatSinks, Quad, Masc, Tsm };
    static constexpr std::size_t FeatureCount = 6;

    // Name or Era contains it (case ignored for every letter, '%' and '_'
    // wildcards), as the search box always did.
    SearchText name;
    // Inclusive bounds of MaxTonnage; a design without a tonnage counts as 0.
    std::optional<int> tonnageFrom;
    std::optional<int> tonnageTo;
    // A weight class by its name ("Light", "Heavy", …, weightClassTonnage()),
    // on top of the tonnage bounds.
    std::optional<QString> weightClass;
    std::optional<int> walkingAtLeast;
    std::optional<int> jumpingAtLeast;
    // Era contains it, as the name search matches: eras are written freely
    // ("3050", "Late Succession Wars"), so an exact match would miss most.
    SearchText era;
    std::array<Choice, FeatureCount> features{};
    // An item of the catalogue whose Code or Name contains this text is in
    // one of Weapon1..Weapon32.
    SearchText carries;

    // Implicit: every search that took a text takes a filter.
    DesignFilter() = default;
    DesignFilter(SearchText search) : name(std::move(search)) {}

    Choice &feature(Feature f) { return features[std::size_t(f)]; }
    Choice feature(Feature f) const { return features[std::size_t(f)]; }
    bool isEmpty() const;
};

// The inclusive tonnage range of a weight class, as WeightClassName() names
// the classes: "Light" 10-39, "Medium" 40-59, "Heavy" 60-79, "Assault" 80-100,
// "Cheat" below 10, "Munchkin" above 100. The name is matched without regard
// to case; nothing for a name that is no class.
struct TonnageRange {
    std::optional<int> from;
    std::optional<int> to;
};
std::optional<TonnageRange> weightClassTonnage(const QString &name);
// The class names in order of weight, for a choice list and the usage text.
const QStringList &weightClassNames();
