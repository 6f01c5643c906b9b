#pragma once

#include <optional>

// One row of the internal structure table: points per location (the head always
// has 3) and the structure weight in tons.
struct InternalStructure {
    int centerTorso = 0;
    int sideTorso = 0;
    int arm = 0;
    int leg = 0;
    float tons = 0.0f;
};

inline constexpr int HeadStructure = 3;
inline constexpr int MinTableTonnage = 10;
inline constexpr int MaxTableTonnage = 100;

// The row of a tonnage from 10 to 100 in steps of 5; nothing for any other
// tonnage, which only a stored design can hold.
std::optional<InternalStructure> LookupInternalStructure(int tonnage);

// Structure tons of the tonnage's row, halved for Endo Steel and then raised by
// half for a turret. A tonnage without a row weighs tonnage / 10 (the formula
// the table follows), and nothing when the tonnage is 0 or less.
float StructureWeight(int tonnage, bool endoSteel, bool turret);
