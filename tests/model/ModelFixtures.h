/*
 * Builds in-memory designs and invented equipment for the model tests. A design starts from the
 * new-design defaults and takes the caller's changes on top; a catalogue is put together from
 * items whose basic fields come from one helper and whose heat, ranges and cost are filled in
 * afterwards. Each call returns a fresh value, so tests can alter what they get without affecting
 * one another.
 */
#pragma once

#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

// A design as "New record" leaves it, with the fields given on top.
inline MemoryRecord
newDesign(std::initializer_list<std::pair<const char16_t *, QVariant>> changes = {})
{
    MemoryRecord record;
    for (const auto &[field, value] : newDesignDefaults())
        record.setValue(field, value);
    // Runs after the defaults so that the caller's values win. Changing MaxTonnage here does not
    // fit the structure to it; that takes a call of ApplyTonnage afterwards.
    for (const auto &[field, value] : changes)
        record.setValue(QString::fromUtf16(field), value);
    return record;
}

// Heat, ranges, cost and cv are left at the defaults of EquipmentItem. Mind the order of crits and
// weight: int and float convert silently, so swapped arguments still compile.
inline EquipmentItem makeItem(const char16_t *code, const char16_t *abbrev, const char16_t *kind,
                              int crits, float weight, int damage = 0, bool beam = false,
                              int ammo = 0)
{
    EquipmentItem item;
    item.code = QString::fromUtf16(code);
    item.abbrev = QString::fromUtf16(abbrev);
    item.name = item.abbrev + QStringLiteral(" (full name)");
    item.kind = QString::fromUtf16(kind);
    item.crits = crits;
    item.weight = weight;
    item.damageToTarget = damage;
    item.beamWeapon = beam;
    item.ammo = ammo;
    return item;
}

// Invented items covering each kind the rules tell apart.
inline EquipmentCatalog sampleCatalog()
{
    EquipmentCatalog catalog;
    auto add = [&catalog](EquipmentItem item, int heat, int rangeMin, int rangeL, int cost,
                          float cv) {
        item.heatToUser = heat;
        item.rangeMin = rangeMin;
        // Integer division rounds the bands down: a long range of 40 gives 13 and 26, and 0 gives
        // 0 for both.
        item.rangeS = rangeL / 3;
        item.rangeM = 2 * rangeL / 3;
        item.rangeL = rangeL;
        item.cost = cost;
        item.cv = cv;
        catalog.add(item);
    };
    add(makeItem(u"ARC", u"Arc Lance", u"Weapon", 2, 5.0f, 8, true), 8, 0, 15, 200000, 12.3f);
    add(makeItem(u"FLK", u"Flicker", u"Weapon", 1, 0.5f, 3, true), 1, 0, 3, 40000, 0.3f);
    add(makeItem(u"SLG", u"Slugger", u"Weapon", 3, 7.0f, 0, false, 10), 3, 3, 18, 120000, 9.0f);
    // Neither a beam nor fed with ammunition, unlike the weapon above, which has an ammo count of
    // 10.
    add(makeItem(u"NAM", u"Dry Tube", u"Weapon", 1, 1.0f, 0, false, 0), 1, 0, 9, 9000, 1.0f);
    add(makeItem(u"AM1", u"Slug Box", u"Ammo", 1, 1.0f, 1), 0, 0, 0, 1000, 0.0f);
    add(makeItem(u"AM2", u"Heavy Slug Box", u"Ammo", 1, 1.0f, 2), 0, 0, 0, 2000, 0.0f);
    add(makeItem(u"CLR", u"Coolant Rack", u"Equipment", 2, 1.5f, 0), 0, 0, 0, 30000, 0.5f);
    add(makeItem(u"TAG", u"Tag Beacon", u"Equipment", 0, 0.0f, 0), 0, 0, 0, 500, 0.0f);
    add(makeItem(u"BIG", u"Siege Ram", u"Weapon", 7, 12.0f, 20, true), 10, 0, 40, 900000, 30.0f);
    // With an empty abbreviation the name is just the suffix makeItem adds.
    add(makeItem(u"NOA", u"", u"Equipment", 1, 1.0f, 0), 0, 0, 0, 0, 0.0f);
    return catalog;
}
