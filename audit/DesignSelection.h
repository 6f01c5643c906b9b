#pragma once

#include "store/DesignDatabase.h"
#include "store/DesignFilter.h"

#include <functional>
#include <utility>

class EquipmentCatalog;

// The designs a whole-database command works on: what the database is asked
// (DesignFilter) and whether a design obeys the construction rules, which
// only the check can tell. A design obeys them when the check finds nothing
// for it (the findings `check` writes).
struct DesignSelection {
    DesignFilter filter;
    DesignFilter::Choice obeysRules = DesignFilter::Choice::Any;

    // Implicit, so that a command given only a search or a filter takes it.
    DesignSelection() = default;
    DesignSelection(DesignFilter designs) : filter(std::move(designs)) {}
    DesignSelection(SearchText search) : filter(std::move(search)) {}
};

// Whether a design passes the rules choice: always for Any, otherwise an
// audit with the catalogue decides. Not for concurrent use: each thread
// takes its own.
std::function<bool(const DesignRecord &design)> rulesTest(const EquipmentCatalog &catalog,
                                                          DesignFilter::Choice obeysRules);

// database.forEachDesign(selection.filter, visit) for the designs that also
// pass the rules choice, audited on the calling thread as they are read.
void forEachSelectedDesign(DesignDatabase &database, const DesignSelection &selection,
                           const std::function<void(StoredRow &&)> &visit);
