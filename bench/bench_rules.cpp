// The hot paths of a recalculation-driven window: one summary, one weapon-list
// load with placement, both as a report worker runs them, and the armour fill
// that recalculates after every point.
#include "model/ArmorRules.h"
#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/DesignLoad.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/NumberFormat.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"

#include <benchmark/benchmark.h>

#include <QLocale>

namespace {

// Times the summary, the weapon load and the armour fill on one synthetic design, so runs can be
// compared without a database. Each benchmark builds its own Design, whose constructor fills a
// catalogue through item() and then a record that refers to those items by code. The summary and
// armour benchmarks load the weapon list once before timing starts, because computeSummary takes
// that list along with the record and the catalogue.
EquipmentItem item(const QString &code, const QString &kind, bool beam, int ammo, int damage)
{
    EquipmentItem e;
    e.code = code;
    e.abbrev = code + QStringLiteral(" abbrev");
    e.name = code + QStringLiteral(" name");
    e.kind = kind;
    e.beamWeapon = beam;
    e.ammo = ammo;
    e.damageToTarget = damage;
    e.heatToUser = damage / 2;
    // Steps through seven weights from 0.5 to 2.0: damage 11 gives 11 % 7 = 4, so 0.5 + 4 * 0.25 =
    // 1.5.
    e.weight = 0.5f + float(damage % 7) * 0.25f;
    e.crits = 1;
    e.rangeMin = damage % 4;
    e.rangeS = 4;
    e.rangeM = 9;
    e.rangeL = 10 + damage;
    e.cv = 1.5f;
    // The added 1 keeps the cost above zero for the GEAR items, whose damage is 0.
    e.cost = 10000 * damage + 1;
    return e;
}

// 32 one-slot items: 16 ammunition-fed weapons, 8 beam weapons, 4 kinds of
// ammunition and 4 pieces of equipment, stored across all eight locations.
struct Design {
    EquipmentCatalog catalog;
    MemoryRecord record;

    Design()
    {
        QStringList codes;
        for (int i = 0; i < 16; ++i)
            codes.append(QStringLiteral("FED%1").arg(i));
        for (int i = 0; i < 8; ++i)
            codes.append(QStringLiteral("BEAM%1").arg(i));
        for (int i = 0; i < 4; ++i)
            codes.append(QStringLiteral("AMMO%1").arg(i));
        for (int i = 0; i < 4; ++i)
            codes.append(QStringLiteral("GEAR%1").arg(i));
        // The index runs on across the four groups, so BEAM0 has i = 16 and gets damage 3 + 16 % 6
        // = 7.
        for (int i = 0; i < codes.size(); ++i) {
            const QString &code = codes[i];
            if (code.startsWith(u"FED"))
                catalog.add(item(code, QStringLiteral("Weapon"), false, 5 + i % 5, 4 + i % 9));
            else if (code.startsWith(u"BEAM"))
                catalog.add(item(code, QStringLiteral("Weapon"), true, 0, 3 + i % 6));
            else if (code.startsWith(u"AMMO"))
                catalog.add(item(code, QStringLiteral("Ammo"), false, 0, 1 + i % 3));
            else
                catalog.add(item(code, QStringLiteral("Equipment"), false, 0, 0));
        }

        for (const auto &[field, value] : newDesignDefaults())
            record.setValue(field, value);
        // These values go in after the defaults, which would otherwise overwrite them, and before
        // ApplyTonnage, which works on the record as it then stands.
        record.setInteger(QStringLiteral("MaxTonnage"), 100);
        record.setInteger(QStringLiteral("Engine"), 400);
        record.setInteger(QStringLiteral("Walking"), 4);
        record.setInteger(QStringLiteral("JJ"), 4);
        ApplyTonnage(record);
        // Slots per location minus a margin, so that every item finds room.
        const int capacity[] = {0, 1, 2, 12, 12, 2, 2, 10, 10};
        int location = 1;
        int used = 0;
        // Items fill the locations in order: slot 1 goes to location 1, slots 2 and 3 to location
        // 2, slots 4 to 15 to location 3. The codes list has 32 entries, so WeaponSlotCount must
        // not exceed that.
        for (int n = 1; n <= WeaponSlotCount; ++n) {
            while (used >= capacity[location]) {
                ++location;
                used = 0;
            }
            record.setText(weaponField(n), codes[n - 1]);
            record.setInteger(weaponPosField(n), location);
            ++used;
        }
    }
};

// Drops whatever messages LoadWeapons reports, so no output is timed.
void noMessages(const QString &) {}

void BM_Summary(benchmark::State &state)
{
    Design design;
    WeaponList weapons;
    CriticalSlots criticals;
    LoadWeapons(design.record, design.catalog, weapons, criticals, noMessages);
    // Built once, as the window and each report worker do.
    const NumberFormat format(QLocale(QStringLiteral("en_US")));
    for (auto _ : state)
        benchmark::DoNotOptimize(computeSummary(design.record, weapons, design.catalog, format));
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMicrosecond);

void BM_LoadWeapons(benchmark::State &state)
{
    Design design;
    WeaponList weapons;
    CriticalSlots criticals;
    for (auto _ : state) {
        // The list and slot table live outside the loop, so from the second iteration on the load
        // starts from objects already filled by the previous one.
        LoadWeapons(design.record, design.catalog, weapons, criticals, noMessages);
        benchmark::DoNotOptimize(criticals.CountFreeSlots(3));
    }
    state.counters["items"] = weapons.count();
}
BENCHMARK(BM_LoadWeapons)->Unit(benchmark::kMicrosecond);

// One design of a report worker: the load and the summary through the loader
// it keeps, which reuses its list, slot table and notation.
void BM_LoadDesign(benchmark::State &state)
{
    Design design;
    DesignLoader loader(design.catalog, QLocale(QStringLiteral("en_US")));
    for (auto _ : state)
        benchmark::DoNotOptimize(loader.load(design.record).summary.maxHeat);
}
BENCHMARK(BM_LoadDesign)->Unit(benchmark::kMicrosecond);

void BM_FillMaxArmorWithSummaries(benchmark::State &state)
{
    Design design;
    WeaponList weapons;
    CriticalSlots criticals;
    LoadWeapons(design.record, design.catalog, weapons, criticals, noMessages);
    const NumberFormat format(QLocale(QStringLiteral("en_US")));
    int points = 0;
    for (auto _ : state) {
        // Clears the armour in every location first; otherwise later iterations would start from
        // the armour the previous fill left. The clearing is part of the measured time.
        for (int index = 1; index <= LocationCount; ++index)
            design.record.setInteger(armorField(LocationCode(index)), 0);
        // The callback captures by reference, so each summary sees the record as the fill has
        // changed it so far.
        points = FillMaxArmor(design.record, [&] {
            benchmark::DoNotOptimize(
                computeSummary(design.record, weapons, design.catalog, format));
        });
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_FillMaxArmorWithSummaries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
