#include "../model/ModelFixtures.h"
#include "loadout/LoadoutDesign.h"
#include "loadout/LoadoutSearch.h"
#include "model/CriticalSlots.h"
#include "model/DesignAudit.h"
#include "model/DesignLoad.h"
#include "model/Locations.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

EquipmentItem item(const char16_t *code, const char16_t *kind, float tons, int crits, int damage,
                   bool beam, int ammo, int heat, int rangeMin, int rangeL)
{
    EquipmentItem made = makeItem(code, code, kind, crits, tons, damage, beam, ammo);
    made.heatToUser = heat;
    made.rangeMin = rangeMin;
    made.rangeS = rangeL / 3;
    made.rangeM = 2 * rangeL / 3;
    made.rangeL = rangeL;
    made.cost = 1000;
    return made;
}

// Invented items: two beams with different bands, a long-range beam with a
// minimum range, a light beam so bulky that only the torsos take it (the
// slots bind before the weight does), a fed weapon and two kinds of its
// ammunition, and a coolant that takes heat away.
EquipmentCatalog smallCatalog(bool withCoolant = true)
{
    EquipmentCatalog catalog;
    catalog.add(item(u"BLZ", u"Weapon", 2.0f, 1, 5, true, 0, 4, 0, 6));
    catalog.add(item(u"LNG", u"Weapon", 3.0f, 7, 7, true, 0, 6, 4, 20));
    catalog.add(item(u"SPK", u"Weapon", 0.5f, 1, 1, true, 0, 1, 1, 2));
    catalog.add(item(u"WID", u"Weapon", 0.5f, 11, 2, true, 0, 1, 0, 12));
    catalog.add(item(u"HMR", u"Weapon", 2.0f, 2, 0, false, 4, 1, 0, 9));
    catalog.add(item(u"AMA", u"Ammo", 1.0f, 1, 1, false, 20, 0, 0, 0));
    catalog.add(item(u"AMB", u"Ammo", 1.0f, 1, 2, false, 10, 0, 0, 0));
    if (withCoolant)
        catalog.add(item(u"ICE", u"Equipment", 1.0f, 1, 0, false, 0, -3, 0, 0));
    return catalog;
}

// A light chassis with no armour and five or six tons left for items: the
// fewer heat sinks (each below ten gives a ton back), the heavier the reactor.
MemoryRecord lightChassis(int heatSinks = 10)
{
    const QHash<int, int> engineBySinks{{0, 285}, {4, 250}, {6, 230}, {8, 210}, {10, 175}};
    Q_ASSERT(engineBySinks.contains(heatSinks));
    MemoryRecord record = newDesign({{u"MaxTonnage", 20},
                                     {u"Engine", engineBySinks.value(heatSinks)},
                                     {u"Walking", 3},
                                     {u"HS", heatSinks},
                                     {u"JJ", 0}});
    for (int location = 1; location <= LocationCount; ++location)
        record.setInteger(u"Armor"_s + LocationCode(location), 0);
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        record.setText(weaponField(n), QString());
        record.setInteger(weaponPosField(n), 0);
    }
    return record;
}

// Every way to place the items (one location each, with room) or none.
bool placeable(std::vector<int> needs, std::array<int, LastSlotLocation + 1> free,
               QList<LoadoutItem> &placed, const QStringList &codes)
{
    std::vector<std::size_t> order(needs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&needs](std::size_t a, std::size_t b) { return needs[a] > needs[b]; });
    std::vector<int> where(needs.size());
    std::function<bool(std::size_t)> fit = [&](std::size_t k) {
        if (k == order.size())
            return true;
        const std::size_t i = order[k];
        for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
            if (free[std::size_t(location)] < needs[i])
                continue;
            free[std::size_t(location)] -= needs[i];
            where[i] = location;
            if (fit(k + 1))
                return true;
            free[std::size_t(location)] += needs[i];
        }
        return false;
    };
    if (!fit(0))
        return false;
    placed.clear();
    for (std::size_t i = 0; i < needs.size(); ++i)
        placed.append({codes[qsizetype(i)], where[i]});
    return true;
}

// One multiset of catalogue items the chassis can carry, with what the
// rules make of it.
struct Carried {
    std::vector<int> counts; // per catalogue item
    DamageProfile profile;
    int maxHeat = 0;
    float available = 0.0f;
};

// Every multiset of catalogue items the rules let the chassis carry, found
// without the search's model: placed by trial, then checked and summed by the
// model's own rules as check and the window do. The limits of a search are
// the caller's to apply.
std::vector<Carried> enumerate(const MemoryRecord &design, const EquipmentCatalog &catalog)
{
    WeaponList none;
    CriticalSlots table;
    table.ClearCriticals(design);
    std::array<int, LastSlotLocation + 1> free{};
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location)
        free[std::size_t(location)] = table.CountFreeSlots(location);
    const float budget = computeWeightBudget(design, none).available;

    std::vector<Carried> carried;
    const QList<EquipmentItem> &items = catalog.items();
    std::vector<int> counts(std::size_t(items.size()));
    DesignLoader loader(catalog);
    std::function<void(qsizetype, double)> walk = [&](qsizetype i, double tons) {
        if (i == items.size()) {
            std::vector<int> needs;
            QStringList codes;
            for (qsizetype k = 0; k < items.size(); ++k) {
                for (int n = 0; n < counts[std::size_t(k)]; ++n) {
                    needs.push_back(std::max(items[k].crits, 0));
                    codes.append(items[k].code);
                }
            }
            QList<LoadoutItem> placed;
            if (!placeable(needs, free, placed, codes))
                return;
            const MemoryRecord applied = designWithLoadout(design, catalog, placed, false);
            if (!auditDesign(applied, catalog).isEmpty())
                return;
            const Summary &summary = loader.load(applied).summary;
            carried.push_back(
                {counts, summary.profile, summary.maxHeat, summary.weights.available});
            return;
        }
        for (int n = 0; tons + n * double(items[i].weight) <= double(budget) + 1e-9; ++n) {
            counts[std::size_t(i)] = n;
            walk(i + 1, tons + n * double(items[i].weight));
        }
        counts[std::size_t(i)] = 0;
    };
    walk(0, 0.0);
    return carried;
}

// What the light chassis with so many heat sinks can carry of the small
// catalogue, enumerated once for all the rows that share it.
const std::vector<Carried> &carriedBy(int heatSinks)
{
    static std::map<int, std::vector<Carried>> cache;
    const auto found = cache.find(heatSinks);
    if (found != cache.end())
        return found->second;
    return cache[heatSinks] = enumerate(lightChassis(heatSinks), smallCatalog());
}

struct Feasible {
    std::vector<int> counts;
    int value = 0;
};

// The multisets within the search's limits, with the goal's figure of each.
std::vector<Feasible> feasibleFor(int heatSinks, const LoadoutProblem &problem)
{
    std::vector<Feasible> feasible;
    for (const Carried &c : carriedBy(heatSinks)) {
        if (double(c.available) < problem.reserve)
            continue;
        if (problem.maxHeat && c.maxHeat > *problem.maxHeat)
            continue;
        feasible.push_back({c.counts, goalValue(problem.goal, c.profile)});
    }
    return feasible;
}

std::vector<int> countsOf(const Loadout &loadout, const EquipmentCatalog &catalog)
{
    std::vector<int> counts(std::size_t(catalog.size()));
    for (const LoadoutItem &added : loadout.items) {
        for (qsizetype k = 0; k < catalog.size(); ++k) {
            if (catalog.items()[k].code == added.code)
                ++counts[std::size_t(k)];
        }
    }
    return counts;
}

bool includes(const std::vector<int> &whole, const std::vector<int> &part)
{
    for (std::size_t k = 0; k < whole.size(); ++k) {
        if (whole[k] < part[k])
            return false;
    }
    return true;
}

} // namespace

class TestLoadoutSearch : public QObject {
    Q_OBJECT

private slots:
    void goalsReadFromText_data();
    void goalsReadFromText();
    void noLoadoutBeatsTheSuggestions_data();
    void noLoadoutBeatsTheSuggestions();
    void keptItemsStayAndCount();
    void badInputIsRefusedInWords_data();
    void badInputIsRefusedInWords();
    void aCancelledSearchSuggestsNothing();
};

void TestLoadoutSearch::goalsReadFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const int area = int(LoadoutGoal::Kind::Area);
    const int range = int(LoadoutGoal::Kind::Range);
    const int turn = int(LoadoutGoal::Kind::Turn);
    QTest::newRow("area") << u"area"_s << true << area << 1 << 32;
    QTest::newRow("turn") << u"turn"_s << true << turn << 1 << 32;
    QTest::newRow("one range") << u"range:7"_s << true << range << 7 << 7;
    QTest::newRow("band") << u"range:3-12"_s << true << range << 3 << 12;
    QTest::newRow("whole span") << u"range:1-32"_s << true << range << 1 << 32;
    QTest::newRow("range 0") << u"range:0"_s << false << 0 << 0 << 0;
    QTest::newRow("past 32") << u"range:5-33"_s << false << 0 << 0 << 0;
    QTest::newRow("backwards") << u"range:9-3"_s << false << 0 << 0 << 0;
    QTest::newRow("no number") << u"range:"_s << false << 0 << 0 << 0;
    QTest::newRow("capitals") << u"Area"_s << false << 0 << 0 << 0;
}

void TestLoadoutSearch::goalsReadFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<LoadoutGoal> goal = loadoutGoalFromText(text);
    QCOMPARE(goal.has_value(), valid);
    if (!valid)
        return;
    QFETCH(int, kind);
    QFETCH(int, from);
    QFETCH(int, to);
    QCOMPARE(int(goal->kind), kind);
    QCOMPARE(goal->rangeFrom, from);
    QCOMPARE(goal->rangeTo, to);
}

void TestLoadoutSearch::noLoadoutBeatsTheSuggestions_data()
{
    QTest::addColumn<QString>("goal");
    QTest::addColumn<int>("maxHeat"); // -1: no limit
    QTest::addColumn<int>("heatSinks");
    QTest::addColumn<double>("reserve");
    QTest::newRow("area") << u"area"_s << -1 << 10 << 0.0;
    QTest::newRow("area, cool") << u"area"_s << 0 << 10 << 0.0;
    QTest::newRow("area, coolant needed") << u"area"_s << 0 << 0 << 0.0;
    QTest::newRow("one range") << u"range:5"_s << -1 << 10 << 0.0;
    QTest::newRow("one range, cool") << u"range:5"_s << 2 << 4 << 0.0;
    QTest::newRow("band past the short beams") << u"range:7-14"_s << -1 << 10 << 0.0;
    QTest::newRow("band, cool") << u"range:1-6"_s << 0 << 6 << 0.0;
    QTest::newRow("turn") << u"turn"_s << -1 << 10 << 0.0;
    QTest::newRow("turn, cool") << u"turn"_s << 0 << 8 << 0.0;
    QTest::newRow("turn, reserve") << u"turn"_s << -1 << 10 << 2.5;
}

// The search against every multiset the chassis can carry: the first
// suggestion is the best of them all, and each later one the best of those
// that are neither an earlier suggestion nor one with items added.
void TestLoadoutSearch::noLoadoutBeatsTheSuggestions()
{
    QFETCH(QString, goal);
    QFETCH(int, maxHeat);
    QFETCH(int, heatSinks);
    QFETCH(double, reserve);
    const EquipmentCatalog catalog = smallCatalog();
    const MemoryRecord design = lightChassis(heatSinks);
    LoadoutProblem problem;
    problem.design = &design;
    problem.catalog = &catalog;
    problem.goal = *loadoutGoalFromText(goal);
    if (maxHeat >= 0)
        problem.maxHeat = maxHeat;
    problem.reserve = reserve;
    problem.timeLimitSeconds = 30.0;

    const LoadoutResult result = searchLoadouts(problem);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QVERIFY(!result.loadouts.isEmpty());
    const std::vector<Feasible> feasible = feasibleFor(heatSinks, problem);

    std::vector<std::vector<int>> listed;
    DesignLoader loader(catalog);
    for (const Loadout &loadout : result.loadouts) {
        QVERIFY(loadout.proven);
        int best = 0;
        for (const Feasible &f : feasible) {
            const bool excluded = std::any_of(listed.cbegin(), listed.cend(), [&f](const auto &l) {
                return includes(f.counts, l);
            });
            if (!excluded)
                best = std::max(best, f.value);
        }
        QCOMPARE(loadout.objective, best);
        const std::vector<int> counts = countsOf(loadout, catalog);
        QVERIFY(std::none_of(listed.cbegin(), listed.cend(),
                             [&counts](const auto &l) { return includes(counts, l); }));
        listed.push_back(counts);

        // Applied, the design shows what the suggestion says it shows.
        const MemoryRecord applied = designWithLoadout(design, catalog, loadout.items, false);
        QCOMPARE(auditDesign(applied, catalog), QList<Finding>());
        const Summary &shown = loader.load(applied).summary;
        QCOMPARE(goalValue(problem.goal, shown.profile), loadout.objective);
        QCOMPARE(shown.labels, loadout.summary.labels);
    }
    // Fewer than five only when nothing else deals damage.
    if (result.loadouts.size() < problem.loadouts) {
        for (const Feasible &f : feasible) {
            const bool excluded = std::any_of(listed.cbegin(), listed.cend(), [&f](const auto &l) {
                return includes(f.counts, l);
            });
            QVERIFY(excluded || f.value == 0);
        }
    }
}

// Kept items stay where they are and count: the kept ton of the better
// ammunition already rates both kept fed weapons (one figure each, however
// many weapons share it), so the ton left goes into beams and no
// ammunition; and the kept items leave neither torso room for the bulky
// beam, the best use of that ton by weight.
void TestLoadoutSearch::keptItemsStayAndCount()
{
    const EquipmentCatalog catalog = smallCatalog();
    MemoryRecord design = lightChassis();
    const QList<LoadoutItem> kept{{u"AMB"_s, LocationFromCode(u"LT"_s)},
                                  {u"HMR"_s, LocationFromCode(u"LT"_s)},
                                  {u"HMR"_s, LocationFromCode(u"RT"_s)}};
    for (qsizetype n = 0; n < kept.size(); ++n) {
        design.setText(weaponField(int(n) + 1), kept[n].code);
        design.setInteger(weaponPosField(int(n) + 1), kept[n].location);
    }
    LoadoutProblem problem;
    problem.design = &design;
    problem.catalog = &catalog;
    problem.goal = *loadoutGoalFromText(u"range:1-9"_s);
    problem.keepItems = true;

    const LoadoutResult result = searchLoadouts(problem);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    const Loadout &best = result.loadouts.first();
    QStringList codes;
    for (const LoadoutItem &added : best.items)
        codes.append(added.code);
    QCOMPARE(codes, (QStringList{u"SPK"_s, u"SPK"_s}));
    // Two fed weapons, 4 shots of damage 2, at nine ranges; two beams of 1 at two.
    QCOMPARE(best.objective, 2 * 4 * 2 * 9 + 2 * 1 * 2);

    const MemoryRecord applied = designWithLoadout(design, catalog, best.items, true);
    for (qsizetype n = 0; n < kept.size(); ++n) {
        QCOMPARE(applied.text(weaponField(int(n) + 1)), kept[n].code);
        QCOMPARE(applied.integer(weaponPosField(int(n) + 1)), kept[n].location);
    }
    QCOMPARE(auditDesign(applied, catalog), QList<Finding>());
}

void TestLoadoutSearch::badInputIsRefusedInWords_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("words");
    QTest::newRow("over its weight") << u"heavy"_s << u"over the tonnage"_s;
    QTest::newRow("reserve above what is left") << u"reserve"_s << u"less than the reserve"_s;
    QTest::newRow("no weapon") << u"weaponless"_s << u"holds no weapon"_s;
    QTest::newRow("heat no loadout meets") << u"hot"_s << u"no item of the catalogue takes heat"_s;
    QTest::newRow("nothing reaches the range") << u"far"_s << u"deals any damage at range 30"_s;
}

void TestLoadoutSearch::badInputIsRefusedInWords()
{
    QFETCH(QString, problem);
    QFETCH(QString, words);
    EquipmentCatalog catalog = smallCatalog(problem != u"hot");
    MemoryRecord design = lightChassis();
    LoadoutProblem asked;
    asked.catalog = &catalog;
    asked.design = &design;
    if (problem == u"heavy") {
        design.setInteger(u"Engine"_s, 300);
    } else if (problem == u"reserve") {
        asked.reserve = 50.0;
    } else if (problem == u"weaponless") {
        EquipmentCatalog weaponless;
        for (const EquipmentItem &known : catalog.items()) {
            if (known.kind != u"Weapon")
                weaponless.add(known);
        }
        catalog = weaponless;
    } else if (problem == u"hot") {
        design.setInteger(u"HS"_s, 0);
        asked.maxHeat = 0;
    } else if (problem == u"far") {
        asked.goal = *loadoutGoalFromText(u"range:30"_s);
    }
    const QHash<QString, QVariant> before = design.values();
    const LoadoutResult result = searchLoadouts(asked);
    QVERIFY2(result.error.contains(words), qPrintable(result.error));
    QVERIFY(result.loadouts.isEmpty());
    QCOMPARE(design.values(), before);
}

void TestLoadoutSearch::aCancelledSearchSuggestsNothing()
{
    const EquipmentCatalog catalog = smallCatalog();
    const MemoryRecord design = lightChassis();
    std::atomic_bool cancel = true;
    LoadoutProblem problem;
    problem.design = &design;
    problem.catalog = &catalog;
    problem.cancel = &cancel;
    const LoadoutResult result = searchLoadouts(problem);
    QVERIFY(result.cancelled);
    QVERIFY(result.loadouts.isEmpty());
    QVERIFY(result.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestLoadoutSearch)
#include "tst_loadoutsearch.moc"
