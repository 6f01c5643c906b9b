#include "model/WeaponStorage.h"

#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/WeaponList.h"

void LoadWeapons(const DesignRecord &record, const EquipmentCatalog &catalog, WeaponList &weapons,
                 CriticalSlots &criticals, const MessageSink &report)
{
    weapons.ResetWeaponGrids();
    criticals.ClearCriticals(record);
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        const QString code = record.text(WeaponField(n)).trimmed();
        if (code.isEmpty())
            continue;
        const int location = record.integer(WeaponPosField(n));
        const EquipmentItem *item = catalog.find(code);
        if (!item)
            continue;
        const int row = weapons.addEquipment(*item, LocationCode(location));
        if (location >= FirstSlotLocation && location <= LastSlotLocation)
            criticals.PlaceWeapon(weapons, row, location, catalog, report);
    }
}

int StoreWeapons(const WeaponList &weapons, DesignRecord &record)
{
    int stored = 0;
    for (int row = 0; row < weapons.count() && stored < WeaponSlotCount; ++row) {
        const QString pos = weapons.cell(row, WeaponList::Pos);
        if (pos == u"---")
            continue;
        ++stored;
        record.setText(WeaponField(stored), weapons.cell(row, WeaponList::Code));
        record.setInteger(WeaponPosField(stored), LocationFromCode(pos));
    }
    for (int n = stored + 1; n <= WeaponSlotCount; ++n) {
        record.setText(WeaponField(n), QStringLiteral(""));
        record.setInteger(WeaponPosField(n), 0);
    }
    return stored;
}

void DeleteWeaponRow(int row, const EquipmentCatalog &catalog, WeaponList &weapons,
                     CriticalSlots &criticals, const MessageSink &report)
{
    if (row < 0 || row >= weapons.count())
        return;
    criticals.RemoveWeapon(LocationFromCode(weapons.cell(row, WeaponList::Pos)),
                           weapons.cell(row, WeaponList::Code), weapons, row, catalog, report);
    weapons.removeItem(row);
}
