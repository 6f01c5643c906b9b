/*
 * Checks four model calculations: the damage of one installed item, the heat a design builds up,
 * its overall weapon range, and its damage at each range from 0 to 32. Each test fills a
 * WeaponList, from catalog items through install() or from bare cells through installRaw(), passes
 * it to the function under test and compares the result with figures worked out by hand. The
 * table-driven tests take their cases from the matching _data slot, while the profile tests build
 * their designs in place. Every test makes its own list and catalog, so none depends on another
 * having run.
 */
#include "ModelFixtures.h"
#include "model/CombatRules.h"
#include "model/WeaponList.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every code must be in the catalog, because the result of find() is dereferenced unchecked. Codes
// are added in the order given, which lets a damage row put ammunition both before and after its
// weapon.
void install(WeaponList &weapons, const EquipmentCatalog &catalog, const QStringList &codes)
{
    for (const QString &code : codes)
        weapons.addEquipment(*catalog.find(code), u"___"_s);
}

// An item whose cells are given directly: range band, heat and code.
void installRaw(WeaponList &weapons, const QString &code, int heat, int rangeMin, int rangeL)
{
    weapons.AddWeaponRow(code, u"___"_s, heat, 0, 1.0f, rangeMin, 0, 0, rangeL, 0.0f, 0, code);
}

} // namespace

// Qt Test runs the private slots in the order declared, and runs a test once for each row of the
// slot that has its name plus _data, so the two names of a pair must change together.
class TestCombatRules : public QObject {
    Q_OBJECT

private slots:
    void itemDamage_data();
    void itemDamage();
    void maxHeat_data();
    void maxHeat();
    void weaponRange_data();
    void weaponRange();
    void emptyDesignProfile();
    void profileSumsBandsAndClampsRanges();
    void optimalRangeIncludesRangeZero();
    void negativeDamageIsFlooredInThePlot();
};

void TestCombatRules::itemDamage_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("damage");

    QTest::newRow("beam weapon") << QStringList{u"ARC"_s} << u"ARC"_s << 8;
    // AM1 gives 10 × 1 and AM2 gives 10 × 2. The better one comes last, so a search that stopped
    // at the first ammunition would return 10 instead of 20.
    QTest::newRow("fed weapon takes the best of two ammunitions")
        << QStringList{u"AM1"_s, u"SLG"_s, u"AM2"_s} << u"SLG"_s << 20;
    QTest::newRow("fed weapon with one ammunition")
        << QStringList{u"SLG"_s, u"AM1"_s} << u"SLG"_s << 10;
    QTest::newRow("fed weapon without ammunition") << QStringList{u"SLG"_s} << u"SLG"_s << 0;
    QTest::newRow("Ammo multiplier 0") << QStringList{u"NAM"_s, u"AM2"_s} << u"NAM"_s << 0;
    QTest::newRow("ammunition itself") << QStringList{u"AM2"_s} << u"AM2"_s << 0;
    QTest::newRow("equipment") << QStringList{u"CLR"_s} << u"CLR"_s << 0;
    // Nothing is installed here because install() needs a code the catalog holds; ItemDamage()
    // itself has to answer 0 for one it lacks.
    QTest::newRow("unknown code") << QStringList{} << u"ZZZ"_s << 0;
    QTest::newRow("code compared exactly") << QStringList{u"ARC"_s} << u"arc"_s << 0;
}

void TestCombatRules::itemDamage()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, code);
    QFETCH(int, damage);
    const EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    install(weapons, catalog, installed);
    QCOMPARE(ItemDamage(code, weapons, catalog), damage);
}

void TestCombatRules::maxHeat_data()
{
    QTest::addColumn<int>("jumpJets");
    QTest::addColumn<int>("heatSinks");
    QTest::addColumn<bool>("doubleSinks");
    QTest::addColumn<QList<int>>("itemHeat");
    QTest::addColumn<int>("heat");

    // Heat is the items' sum plus a share for movement, less what the sinks take, and not below 0.
    // Here 0 + 2 - 10 = -8 becomes 0; five jets with items of 8 and 3 give 11 + 5 - 10 = 6.
    QTest::newRow("nothing installed floors at 0") << 0 << 10 << false << QList<int>{} << 0;
    QTest::newRow("no jets add 2") << 0 << 10 << false << QList<int>{8, 3} << 3;
    QTest::newRow("one jet adds 3") << 1 << 10 << false << QList<int>{8, 3} << 4;
    QTest::newRow("two jets add 3") << 2 << 10 << false << QList<int>{8, 3} << 4;
    QTest::newRow("five jets add 5") << 5 << 10 << false << QList<int>{8, 3} << 6;
    QTest::newRow("12 double sinks take 24") << 0 << 12 << true << QList<int>{10, 10, 10} << 8;
    // With no sinks the sum is 1 - 1 + 4 + 2 = 6. Skipping the item with negative heat would give
    // 7.
    QTest::newRow("every item counts") << 0 << 0 << false << QList<int>{1, -1, 4} << 6;
}

void TestCombatRules::maxHeat()
{
    QFETCH(int, jumpJets);
    QFETCH(int, heatSinks);
    QFETCH(bool, doubleSinks);
    QFETCH(QList<int>, itemHeat);
    QFETCH(int, heat);
    const MemoryRecord record =
        newDesign({{u"JJ", jumpJets}, {u"HS", heatSinks}, {u"DHS", doubleSinks}});
    WeaponList weapons;
    for (int h : itemHeat)
        installRaw(weapons, u"X"_s, h, 0, 0);
    QCOMPARE(maxHeatBuildup(record, weapons), heat);
}

void TestCombatRules::weaponRange_data()
{
    // Bands are a flat list of pairs, minimum then long range: {3, 18, 1, 9} means two items, 3-18
    // and 1-9.
    QTest::addColumn<QList<int>>("bands");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    QTest::newRow("nothing installed") << QList<int>{} << 0 << 0;
    QTest::newRow("smallest minimum, largest long") << QList<int>{3, 18, 1, 9} << 1 << 18;
    QTest::newRow("long range beyond 32 is kept") << QList<int>{0, 40} << 0 << 40;
    QTest::newRow("minimum 999 alone shows 0") << QList<int>{999, 5} << 0 << 5;
    // Minimum and maximum are gathered separately, so a band that covers no range at all still
    // supplies both figures.
    QTest::newRow("minimum beyond long still counts") << QList<int>{12, 4} << 12 << 4;
}

void TestCombatRules::weaponRange()
{
    QFETCH(QList<int>, bands);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    WeaponList weapons;
    // Testing i + 1 keeps the second read of a pair inside the list, and an empty list skips the
    // loop.
    for (int i = 0; i + 1 < bands.size(); i += 2)
        installRaw(weapons, u"X"_s, 0, bands[i], bands[i + 1]);
    const WeaponRange range = computeWeaponRange(weapons);
    QCOMPARE(range.minimum, minimum);
    QCOMPARE(range.maximum, maximum);
}

void TestCombatRules::emptyDesignProfile()
{
    const DamageProfile profile = computeDamageProfile(WeaponList(), sampleCatalog());
    QCOMPARE(profile.maxDamage, 0);
    QCOMPARE(profile.optimalMin, 0);
    // All 33 ranges tie at the maximum of 0, so the best band is the whole plot.
    QCOMPARE(profile.optimalMax, 32);
    for (int entry : profile.entries)
        QCOMPARE(entry, 0);
}

void TestCombatRules::profileSumsBandsAndClampsRanges()
{
    const EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    // Slugger 3-18 at 10 × 2 with two ammunitions installed, Arc Lance 0-15 at
    // 8, Siege Ram 0-40 at 20 (clamped to 32), a Flicker whose band is turned
    // around by its cells, so it adds nothing.
    install(weapons, catalog, {u"SLG"_s, u"AM1"_s, u"AM2"_s, u"ARC"_s, u"BIG"_s});
    weapons.AddWeaponRow(u"Flicker"_s, u"___"_s, 1, 3, 0.5f, 9, 0, 0, 2, 0.3f, 0, u"FLK"_s);

    const DamageProfile profile = computeDamageProfile(weapons, catalog);
    for (int r = 0; r <= 32; ++r) {
        int expected = 20;
        if (r <= 15)
            expected += 8;
        if (r >= 3 && r <= 18)
            expected += 20;
        QCOMPARE(profile.entries[std::size_t(r)], expected);
    }
    // The three bands overlap only from 3 to 15, where 20 + 8 + 20 = 48.
    QCOMPARE(profile.maxDamage, 48);
    QCOMPARE(profile.optimalMin, 3);
    QCOMPARE(profile.optimalMax, 15);
}

void TestCombatRules::optimalRangeIncludesRangeZero()
{
    const EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    install(weapons, catalog, {u"FLK"_s, u"ARC"_s});
    const DamageProfile profile = computeDamageProfile(weapons, catalog);
    QCOMPARE(profile.entries[0], profile.entries[1]);
    QCOMPARE(profile.maxDamage, 11);
    // Flicker's 3 and Arc Lance's 8 add up to 11 through range 3. A search for the best band that
    // began at range 1 would report 1 here.
    QCOMPARE(profile.optimalMin, 0);
    QCOMPARE(profile.optimalMax, 3);
}

void TestCombatRules::negativeDamageIsFlooredInThePlot()
{
    EquipmentCatalog catalog = sampleCatalog();
    EquipmentItem drain = makeItem(u"NEG", u"Drain", u"Weapon", 1, 1.0f, -5, true);
    drain.rangeL = 10;
    catalog.add(drain);
    WeaponList weapons;
    weapons.addEquipment(drain, u"___"_s);
    install(weapons, catalog, {u"FLK"_s});

    const DamageProfile profile = computeDamageProfile(weapons, catalog);
    // Drain's -5 and Flicker's 3 make -2. Range 0 keeps that sum, whereas range 1, reached by the
    // same two items, is floored to 0; at 11 neither item reaches.
    QCOMPARE(profile.entries[0], -2);
    QCOMPARE(profile.entries[1], 0);
    QCOMPARE(profile.entries[11], 0);
    QCOMPARE(profile.maxDamage, 0);
    // Range 0 holds -2, so the best band starts where the floored entries do.
    QCOMPARE(profile.optimalMin, 1);
    QCOMPARE(profile.optimalMax, 32);
}

QTEST_GUILESS_MAIN(TestCombatRules)
#include "tst_combatrules.moc"
