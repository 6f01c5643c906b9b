// The loadout search on the starter catalogue (a light, a medium and an
// assault chassis, each to be proven best within a second) and on a generated
// catalogue of 300 items, which the time limit of 5 s ends with the gap
// reached. Each run reports whether the best loadout was proven, the figure
// and the gap as counters.
#include "loadout/LoadoutSearch.h"
#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "store/DesignDatabase.h"
#include "store/StarterData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace {

const EquipmentCatalog &starterCatalogue()
{
    static const std::unique_ptr<EquipmentCatalog> catalogue = [] {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("starter.sqlite"));
        initDatabase(path);
        auto copy = std::make_unique<EquipmentCatalog>();
        {
            DesignDatabase database(QStringLiteral("bench_loadout"));
            database.open(parseDatabaseValue(path), DatabaseAccess::ReadOnly);
            for (const EquipmentItem &item : database.catalog().items())
                copy->add(item);
        }
        return copy;
    }();
    return *catalogue;
}

// Invented items drawn from a fixed seed: beams, fed weapons, their
// ammunition and coolant, with every slot need and band the rules tell apart.
const EquipmentCatalog &generatedCatalogue()
{
    static const std::unique_ptr<EquipmentCatalog> catalogue = [] {
        auto made = std::make_unique<EquipmentCatalog>();
        QRandomGenerator random(25);
        for (int i = 0; i < 300; ++i) {
            EquipmentItem item;
            item.code = QStringLiteral("G%1").arg(i);
            item.abbrev = item.code;
            item.name = QStringLiteral("Generated %1").arg(i);
            const int kind = i % 10;
            item.kind = kind < 5   ? QStringLiteral("Weapon")
                        : kind < 8 ? (kind == 7 ? QStringLiteral("Ammo") : QStringLiteral("Weapon"))
                                   : QStringLiteral("Equipment");
            item.beamWeapon = kind < 5;
            item.weight = float(random.bounded(1, 30)) * 0.5f;
            item.crits = random.bounded(1, 11);
            item.rangeMin = random.bounded(0, 5);
            item.rangeL = item.rangeMin + random.bounded(2, 30);
            item.rangeS = item.rangeL / 3;
            item.rangeM = 2 * item.rangeL / 3;
            if (item.beamWeapon) {
                item.damageToTarget = random.bounded(2, 16);
                item.heatToUser = random.bounded(0, 15);
            } else if (item.kind == u"Weapon") {
                item.ammo = random.bounded(2, 21);
                item.heatToUser = random.bounded(0, 8);
            } else if (item.kind == u"Ammo") {
                item.damageToTarget = random.bounded(1, 4);
                item.weight = 1.0f;
                item.crits = 1;
            } else {
                item.heatToUser = -random.bounded(0, 4);
                item.crits = random.bounded(1, 3);
            }
            item.cost = 1000 * (i + 1);
            made->add(item);
        }
        return made;
    }();
    return *catalogue;
}

// A chassis with ten heat sinks, no items and no armour but the head's, so
// the items may take every ton the frame and reactor leave: the hardest case
// of its tonnage.
MemoryRecord chassis(int tonnage)
{
    MemoryRecord record;
    for (const auto &[field, value] : newDesignDefaults())
        record.setValue(field, value);
    const int walking = tonnage >= 80 ? 3 : 4;
    record.setInteger(Field::MaxTonnage, tonnage);
    record.setInteger(Field::Walking, walking);
    record.setInteger(Field::Engine, walking * tonnage);
    record.setInteger(Field::HS, 10);
    record.setInteger(Field::JJ, 0);
    for (int location = 1; location <= LocationCount; ++location)
        record.setInteger(QStringLiteral("Armor") + LocationCode(location), 0);
    record.setInteger(Field::ArmorH, 9);
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        record.setText(weaponField(n), QString());
        record.setInteger(weaponPosField(n), 0);
    }
    return record;
}

void runSearch(benchmark::State &state, const EquipmentCatalog &catalogue, int tonnage,
               LoadoutGoal goal, std::optional<int> maxHeat, int loadouts, double timeLimit = 5.0)
{
    const MemoryRecord design = chassis(tonnage);
    LoadoutProblem problem;
    problem.design = &design;
    problem.catalog = &catalogue;
    problem.goal = goal;
    problem.maxHeat = maxHeat;
    problem.loadouts = loadouts;
    problem.timeLimitSeconds = timeLimit;
    LoadoutResult result;
    for (auto _ : state) {
        result = searchLoadouts(problem);
        benchmark::DoNotOptimize(result);
    }
    if (!result.error.isEmpty()) {
        state.SkipWithError(result.error.toStdString().c_str());
        return;
    }
    const Loadout &best = result.loadouts.first();
    state.counters["proven"] = best.proven ? 1 : 0;
    state.counters["figure"] = best.objective;
    state.counters["bound"] = best.bound;
    state.counters["gap_percent"] = best.gap * 100.0;
    state.counters["loadouts"] = double(result.loadouts.size());
}

void BM_StarterBest(benchmark::State &state)
{
    runSearch(state, starterCatalogue(), int(state.range(0)), LoadoutGoal{}, std::nullopt, 1);
}
BENCHMARK(BM_StarterBest)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_StarterBestCool(benchmark::State &state)
{
    runSearch(state, starterCatalogue(), int(state.range(0)), LoadoutGoal{}, 0, 1);
}
BENCHMARK(BM_StarterBestCool)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_StarterTurn(benchmark::State &state)
{
    runSearch(state, starterCatalogue(), int(state.range(0)),
              LoadoutGoal{LoadoutGoal::Kind::Turn, 1, ProfileRanges}, std::nullopt, 1);
}
BENCHMARK(BM_StarterTurn)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_StarterFive(benchmark::State &state)
{
    runSearch(state, starterCatalogue(), int(state.range(0)), LoadoutGoal{}, std::nullopt, 5);
}
BENCHMARK(BM_StarterFive)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Generated300(benchmark::State &state)
{
    runSearch(state, generatedCatalogue(), 100, LoadoutGoal{}, std::nullopt, 1);
}
BENCHMARK(BM_Generated300)->Unit(benchmark::kMillisecond)->Iterations(1);

// The harder questions on the same items: the damage per turn under a heat
// limit that coolant must meet, and the five best.
void BM_Generated300Cool(benchmark::State &state)
{
    runSearch(state, generatedCatalogue(), 100, LoadoutGoal{}, 0, 5);
}
BENCHMARK(BM_Generated300Cool)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Generated300Turn(benchmark::State &state)
{
    runSearch(state, generatedCatalogue(), 100,
              LoadoutGoal{LoadoutGoal::Kind::Turn, 1, ProfileRanges}, 0, 5);
}
BENCHMARK(BM_Generated300Turn)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Generated300Range(benchmark::State &state)
{
    runSearch(state, generatedCatalogue(), 100,
              LoadoutGoal{LoadoutGoal::Kind::Range, int(state.range(0)), int(state.range(0))}, 0,
              1);
}
BENCHMARK(BM_Generated300Range)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with a second to spend: the best found by then and its gap.
void BM_Generated300TurnOneSecond(benchmark::State &state)
{
    runSearch(state, generatedCatalogue(), 100,
              LoadoutGoal{LoadoutGoal::Kind::Turn, 1, ProfileRanges}, 0, 1, 1.0);
}
BENCHMARK(BM_Generated300TurnOneSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
