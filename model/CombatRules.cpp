/*
 * Derives the combat figures of a design from its list of installed items: the damage of one item,
 * the heat left after cooling, the span of ranges and the damage at each range. Numbers typed into
 * the list supply heat and ranges, while damage comes from the catalogue row found through the
 * item's code. Nothing is stored between calls.
 */
#include "model/CombatRules.h"

#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/RuleMath.h"
#include "model/WeaponList.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// The catalogue row of each listed item, or null for a code it lacks.
using ListedItems = QVarLengthArray<const EquipmentItem *, 32>;

// Entry n belongs to list row n. A null is appended rather than skipped, because
// computeDamageProfile indexes the result by row.
ListedItems listedItems(const WeaponList &weapons, const EquipmentCatalog &catalog)
{
    ListedItems items;
    for (int row = 0; row < weapons.count(); ++row)
        items.append(catalog.find(weapons.cell(row, WeaponList::Code)));
    return items;
}

int bestAmmunitionDamage(const ListedItems &items)
{
    int best = 0;
    for (const EquipmentItem *item : items) {
        if (item && item->kind == u"Ammo")
            best = std::max(best, item->damageToTarget);
    }
    return best;
}

// The damage with the ammunition figure already known, so the profile scans
// the list for ammunition once instead of once per item and range.
int damageWithAmmunition(const EquipmentItem *item, int bestAmmunition)
{
    if (!item || item->kind != u"Weapon")
        return 0;
    if (item->beamWeapon)
        return item->damageToTarget;
    if (item->ammo == 0)
        return 0;
    return saturateToInt(qint64(item->ammo) * bestAmmunition);
}

} // namespace

int ItemDamage(const QString &code, const WeaponList &weapons, const EquipmentCatalog &catalog)
{
    const EquipmentItem *item = catalog.find(code);
    if (!item || item->kind != u"Weapon")
        return 0;
    // The list is scanned for ammunition only if the item's damage depends on it.
    const bool needsAmmunition = !item->beamWeapon && item->ammo != 0;
    return damageWithAmmunition(
        item, needsAmmunition ? bestAmmunitionDamage(listedItems(weapons, catalog)) : 0);
}

int maxHeatBuildup(const DesignRecord &record, const WeaponList &weapons)
{
    const int jumpJets = record.integer(Field::JJ);
    // One or two jets count as 3. With 5 jets, 20 heat from items and 12 double sinks the result
    // is 5 + 20 - 24 = 1.
    qint64 heat = jumpJets <= 0 ? 2 : std::max(jumpJets, 3);
    for (int row = 0; row < weapons.count(); ++row)
        heat += weapons.cellInteger(row, WeaponList::Heat);
    const qint64 sinks = record.integer(Field::HS);
    heat -= record.logical(Field::DHS) ? 2 * sinks : sinks;
    return saturateToInt(std::max<qint64>(heat, 0));
}

WeaponRange computeWeaponRange(const WeaponList &weapons)
{
    // Marks that no item has lowered the minimum yet; it is turned into 0 on return.
    constexpr int none = 999;
    int low = none;
    int high = 0;
    for (int row = 0; row < weapons.count(); ++row) {
        high = std::max(high, weapons.cellInteger(row, WeaponList::L));
        low = std::min(low, weapons.cellInteger(row, WeaponList::Mn));
    }
    return {low == none ? 0 : low, high};
}

DamageProfile computeDamageProfile(const WeaponList &weapons, const EquipmentCatalog &catalog)
{
    // Looked up once: the ammunition figure and the profile both need them.
    const ListedItems items = listedItems(weapons, catalog);
    const int bestAmmunition = bestAmmunitionDamage(items);
    std::array<qint64, ProfileRanges + 1> sums{};
    for (int row = 0; row < weapons.count(); ++row) {
        const int lo = std::clamp(weapons.cellInteger(row, WeaponList::Mn), 0, ProfileRanges);
        const int hi = std::clamp(weapons.cellInteger(row, WeaponList::L), 0, ProfileRanges);
        // A band whose end lies before its start adds nothing. Clamping comes first, so a band of
        // 3 to 40 counts as 3 to 32.
        if (hi < lo)
            continue;
        const qint64 damage = damageWithAmmunition(items[row], bestAmmunition);
        for (int r = lo; r <= hi; ++r)
            sums[std::size_t(r)] += damage;
    }

    DamageProfile profile;
    for (int r = 0; r <= ProfileRanges; ++r)
        profile.entries[std::size_t(r)] = saturateToInt(sums[std::size_t(r)]);
    // Range 0 takes no part in the maximum and is not raised to 0, though the searches below do
    // look at it.
    for (int r = 1; r <= ProfileRanges; ++r) {
        int &entry = profile.entries[std::size_t(r)];
        entry = std::max(entry, 0);
        profile.maxDamage = std::max(profile.maxDamage, entry);
    }
    // Both searches need no bounds check: maxDamage is either one of the entries 1..32 or 0 when
    // they are all 0. Without any damage the optimal range is 0 to 32; with 5 points at 0..9 and
    // 10 at 3..18 it is 3 to 9.
    int first = 0;
    while (profile.entries[std::size_t(first)] != profile.maxDamage)
        ++first;
    int last = ProfileRanges;
    while (profile.entries[std::size_t(last)] != profile.maxDamage)
        --last;
    profile.optimalMin = first;
    profile.optimalMax = last;
    return profile;
}
