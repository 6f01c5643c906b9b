#pragma once

#include "loadout/LoadoutSearch.h"
#include "model/DesignRecord.h"
#include "model/MessageSink.h"

#include <QList>

class CriticalSlots;
class EquipmentCatalog;
class WeaponList;

// Appends the items to the list and places each into its location, as "Add"
// and "Place in" do one after another. Returns false when an item is unknown
// or its location has no room; the items before it stay.
bool addLoadoutItems(const QList<LoadoutItem> &items, const EquipmentCatalog &catalog,
                     WeaponList &weapons, CriticalSlots &criticals, const MessageSink &report = {});

// A copy of the design's fields with its items (kept, or none) and the
// loadout's written into Weapon1..32 / Weapon1Pos..32Pos, as a post stores it.
MemoryRecord designWithLoadout(const DesignRecord &design, const EquipmentCatalog &catalog,
                               const QList<LoadoutItem> &items, bool keepItems);
