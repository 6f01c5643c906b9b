#pragma once

#include "model/MessageSink.h"

#include <QList>

class CriticalSlots;
class EquipmentCatalog;
class WeaponList;

// Placing an installed item into a body location, as the Criticals window does.

// The locations 1-8, in order, that can take the row's item besides what they
// hold now; a location the item already sits in counts its own slots as taken.
// Empty for a row out of range or a code the catalogue lacks.
QList<int> locationsWithRoom(const CriticalSlots &criticals, const WeaponList &weapons, int row,
                             const EquipmentCatalog &catalog);

// Moves the row's item into the location: frees the slots it holds now, fills
// the location's highest free slots and writes the location's code into the
// row's "Pos". Returns false, changing nothing, when the row has no known
// item, the location is not 1-8 or lacks room for it (counting the slots the
// item itself would free there).
bool placeItem(CriticalSlots &criticals, WeaponList &weapons, int row, int location,
               const EquipmentCatalog &catalog, const MessageSink &report);
