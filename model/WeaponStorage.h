#pragma once

#include "model/MessageSink.h"

#include <QString>

class CriticalSlots;
class DesignRecord;
class EquipmentCatalog;
class WeaponList;

// Rebuilds the list and the slot table from Weapon1..32 / Weapon1Pos..32Pos:
// every slot is scanned, blank and unknown codes are skipped, and each item is
// placed again in stored order, so a location's items end up packed from its
// highest slot down. A stored rear torso (9-11) is listed with its code and
// placed nowhere: it has no slots of its own. Placement messages go to report
// and the load goes on.
void LoadWeapons(const DesignRecord &record, const EquipmentCatalog &catalog, WeaponList &weapons,
                 CriticalSlots &criticals, const MessageSink &report);

// Writes the list into the record packed from Weapon1, leaving out rows marked
// "---", and empties the rest. Never writes past Weapon32: later rows are
// dropped. Returns the number of items written.
int StoreWeapons(const WeaponList &weapons, DesignRecord &record);

// What a change of the list is called among the fields of a change of the
// design. "Add", "Remove" and a placement change the list alone (it reaches
// the slot fields only when the design is stored), yet the figures read it.
QString installedItemsChange();

// Frees the row's slots in the location its "Pos" names and deletes the row.
void DeleteWeaponRow(int row, const EquipmentCatalog &catalog, WeaponList &weapons,
                     CriticalSlots &criticals, const MessageSink &report);
