#pragma once

#include <QString>

#include <array>

class DesignRecord;
class EquipmentCatalog;
class WeaponList;

inline constexpr int ProfileRanges = 32;

// Damage per turn of one item: a beam weapon's own damage; a fed weapon's Ammo
// multiplier times the most damaging ammunition installed anywhere in the
// design (not matched to the weapon); 0 for anything else or an unknown code.
int ItemDamage(const QString &code, const WeaponList &weapons, const EquipmentCatalog &catalog);

// Movement heat (2 without jump jets, else the jets but at least 3) plus the
// "Heat" cells, less the heat sinks (doubled with DHS); never below 0.
int maxHeatBuildup(const DesignRecord &record, const WeaponList &weapons);

struct WeaponRange {
    int minimum = 0;
    int maximum = 0;
};
// The smallest "Mn" and the largest "L" cell of every item, weapon or not;
// 0 - 0 without items. Not clamped to the profile's ranges.
WeaponRange computeWeaponRange(const WeaponList &weapons);

struct DamageProfile {
    // Indexed by range 0..32; entries 1..32 are plotted and never negative.
    std::array<int, ProfileRanges + 1> entries{};
    int maxDamage = 0;
    int optimalMin = 0;
    int optimalMax = 0;
};
// Every item adds its damage over its clamped range band "Mn".."L"; the optimal
// range is the first and the last range (0 included) holding the maximum.
DamageProfile computeDamageProfile(const WeaponList &weapons, const EquipmentCatalog &catalog);
