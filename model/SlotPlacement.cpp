/*
 * Finds where an installed item can go and moves it there, keeping two records in step: the slot
 * contents in CriticalSlots and the row's "Pos" cell in WeaponList. placeItem makes its checks
 * before its first change, so a refusal leaves both records as they were. After that it frees the
 * old slots, fills the new ones and writes the new code last.
 */
#include "model/SlotPlacement.h"

#include "model/CriticalSlots.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/WeaponList.h"

#include <algorithm>

namespace {

bool validRow(const WeaponList &weapons, int row)
{
    return row >= 0 && row < weapons.count();
}

// How many slots of the location freeing the row's item would give back: its
// own slots, when its "Pos" names this location.
int ownSlots(const CriticalSlots &criticals, const WeaponList &weapons, int row, int location,
             int need)
{
    if (LocationFromCode(weapons.cell(row, WeaponList::Pos)) != location)
        return 0;
    const QString abbreviation = weapons.cell(row, WeaponList::Name);
    const SlotSpan span = SlotRange(location);
    int own = 0;
    for (int index = span.first; index <= span.last; ++index) {
        if (criticals.slot(index).content == abbreviation)
            ++own;
    }
    // Slots are matched by their text, so those of a second item with the same name count too: two
    // 2-slot items here give 4, capped to the 2 this row can free.
    return std::min(own, need);
}

} // namespace

QList<int> locationsWithRoom(const CriticalSlots &criticals, const WeaponList &weapons, int row,
                             const EquipmentCatalog &catalog)
{
    QList<int> locations;
    if (!validRow(weapons, row))
        return locations;
    const QString code = weapons.cell(row, WeaponList::Code);
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        if (criticals.WeaponFits(location, code, catalog))
            locations.append(location);
    }
    return locations;
}

bool placeItem(CriticalSlots &criticals, WeaponList &weapons, int row, int location,
               const EquipmentCatalog &catalog, const MessageSink &report)
{
    if (!validRow(weapons, row) || location < FirstSlotLocation || location > LastSlotLocation)
        return false;
    const QString code = weapons.cell(row, WeaponList::Code);
    const int need = catalog.FindEquipment(code);
    if (need == -1)
        return false;
    if (criticals.CountFreeSlots(location) + ownSlots(criticals, weapons, row, location, need) <
        need)
        return false;
    // The old location is read from "Pos", so the removal must come before that cell is
    // overwritten, and before the placing so that the freed slots can be filled again.
    criticals.RemoveWeapon(LocationFromCode(weapons.cell(row, WeaponList::Pos)), code, weapons, row,
                           catalog, report);
    criticals.PlaceWeapon(weapons, row, location, catalog, report);
    weapons.setCell(row, WeaponList::Pos, LocationCode(location));
    return true;
}
