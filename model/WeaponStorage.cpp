/*
 * Carries installed items between a design record's numbered code and position fields and the
 * weapon list with its critical slots. Loading empties both, then adds a row for each code the
 * catalogue knows; storing writes the rows back from field 1 upwards. Gaps close on the way: codes
 * in fields 1 and 3 load as rows 0 and 1 and are stored in fields 1 and 2.
 */
#include "model/WeaponStorage.h"

#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/WeaponList.h"

#include <array>

namespace {

struct SlotFieldNames {
    QString code;
    QString position;
};

// The names of Weapon1..32 and Weapon1Pos..32Pos, built once: every load and
// every store goes through all 64 fields, and building each name anew cost
// more than reading the field.
const SlotFieldNames &slotFields(int n)
{
    // Entry 0 stays blank so that n, which must be 1 to WeaponSlotCount, indexes directly.
    static const std::array<SlotFieldNames, WeaponSlotCount + 1> names = [] {
        std::array<SlotFieldNames, WeaponSlotCount + 1> built;
        for (int i = 1; i <= WeaponSlotCount; ++i)
            built[std::size_t(i)] = {weaponField(i), weaponPosField(i)};
        return built;
    }();
    return names[std::size_t(n)];
}

} // namespace

void LoadWeapons(const DesignRecord &record, const EquipmentCatalog &catalog, WeaponList &weapons,
                 CriticalSlots &criticals, const MessageSink &report)
{
    weapons.ResetWeaponGrids();
    criticals.ClearCriticals(record);
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        const SlotFieldNames &fields = slotFields(n);
        const QString code = record.text(fields.code).trimmed();
        if (code.isEmpty())
            continue;
        const int location = record.integer(fields.position);
        const EquipmentItem *item = catalog.find(code);
        if (!item)
            continue;
        const int row = weapons.addEquipment(*item, LocationCode(location));
        // An item located elsewhere keeps its row but takes no critical slots.
        if (location >= FirstSlotLocation && location <= LastSlotLocation)
            criticals.PlaceWeapon(weapons, row, location, *item, report);
    }
}

int StoreWeapons(const WeaponList &weapons, DesignRecord &record)
{
    int stored = 0;
    for (int row = 0; row < weapons.count() && stored < WeaponSlotCount; ++row) {
        const QString pos = weapons.cell(row, WeaponList::Pos);
        // A skipped row uses up no field number, so the next stored row follows without a gap.
        if (pos == u"---")
            continue;
        ++stored;
        record.setText(slotFields(stored).code, weapons.cell(row, WeaponList::Code));
        record.setInteger(slotFields(stored).position, LocationFromCode(pos));
    }
    // Blanks what a longer list left behind, which the next load would otherwise bring back.
    for (int n = stored + 1; n <= WeaponSlotCount; ++n) {
        record.setText(slotFields(n).code, QStringLiteral(""));
        record.setInteger(slotFields(n).position, 0);
    }
    return stored;
}

void DeleteWeaponRow(int row, const EquipmentCatalog &catalog, WeaponList &weapons,
                     CriticalSlots &criticals, const MessageSink &report)
{
    if (row < 0 || row >= weapons.count())
        return;
    // Must come before removeItem: the position, code and row index all refer to the row while it
    // is still listed.
    criticals.RemoveWeapon(LocationFromCode(weapons.cell(row, WeaponList::Pos)),
                           weapons.cell(row, WeaponList::Code), weapons, row, catalog, report);
    weapons.removeItem(row);
}

QString installedItemsChange()
{
    // No design field has this name, so no control takes it for its own.
    return QStringLiteral("InstalledItems");
}
