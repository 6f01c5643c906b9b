/*
 * Puts suggested items on a design through the list and slot table that loading and storing also
 * use. The design's fields go into a fresh record, list and slots are filled together item by
 * item, and the finished list is written back into that record. The design passed in is only read.
 */
#include "loadout/LoadoutDesign.h"

#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/EquipmentCatalog.h"
#include "model/SlotPlacement.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"

bool addLoadoutItems(const QList<LoadoutItem> &items, const EquipmentCatalog &catalog,
                     WeaponList &weapons, CriticalSlots &criticals, const MessageSink &report)
{
    for (const LoadoutItem &item : items) {
        const EquipmentItem *known = catalog.find(item.code);
        if (!known || weapons.count() >= WeaponSlotCount)
            return false;
        const int row = weapons.addEquipment(*known, QStringLiteral("___"));
        if (!placeItem(criticals, weapons, row, item.location, catalog, report))
            return false;
    }
    return true;
}

MemoryRecord designWithLoadout(const DesignRecord &design, const EquipmentCatalog &catalog,
                               const QList<LoadoutItem> &items, bool keepItems)
{
    MemoryRecord copy;
    for (const QString &name : designFieldNames())
        copy.setValue(name, design.value(name));
    WeaponList weapons;
    CriticalSlots criticals;
    if (keepItems)
        LoadWeapons(copy, catalog, weapons, criticals, {});
    else
        criticals.ClearCriticals(copy);
    // The result is dropped here; the search notices a shortfall later, when faultOf() compares
    // the number of items loaded with the number expected.
    addLoadoutItems(items, catalog, weapons, criticals);
    StoreWeapons(weapons, copy);
    return copy;
}
