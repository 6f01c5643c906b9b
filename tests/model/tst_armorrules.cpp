/*
 * Checks the rules for a design's armour: what each location may hold, what the armour weighs, how
 * it is cut when the tonnage changes and how free tonnage is turned into points. Most tests build
 * a record, change fields directly, run one rule and compare all eleven locations as a list in
 * index order. Some start from a design already fitted to its tonnage, others from one left over
 * its cap on purpose. The torso clamp is also held against a slow reference written here.
 */
#include "ModelFixtures.h"
#include "model/ArmorRules.h"
#include "model/Locations.h"
#include "model/StructureRules.h"
#include "model/WeightBudget.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int intMax = std::numeric_limits<int>::max();

// The armour of the eleven locations in index order: H, CT, LT, RT, LL, RL, LA,
// RA, CTr, LTr, RTr.
using Armor = QList<int>;

// Locations count from 1 and the list from 0, so the list needs LocationCount entries. The values
// are stored without a clamp, which lets a test put a location over its cap.
void setArmor(DesignRecord &record, const Armor &armor)
{
    for (int index = 1; index <= LocationCount; ++index)
        record.setInteger(armorField(LocationCode(index)), armor[index - 1]);
}

Armor armorOf(const DesignRecord &record)
{
    Armor armor;
    for (int index = 1; index <= LocationCount; ++index)
        armor.append(record.integer(armorField(LocationCode(index))));
    return armor;
}

// ApplyTonnage also clamps the default armour, so a test that needs other values must set them
// afterwards. Its result is dropped here: pass a tonnage that has a structure row, or the
// structure will not match.
MemoryRecord sizedDesign(int tonnage)
{
    MemoryRecord record = newDesign({{u"MaxTonnage", tonnage}});
    ApplyTonnage(record);
    return record;
}

// The new-design armour on the structure of its 75 tons, unclamped: its center
// torso (36 / 12) is already over the 46-point cap.
MemoryRecord newDesignWithStructure()
{
    const auto row = *LookupInternalStructure(75);
    // ApplyTonnage is left out because it would clamp the armour: at a cap of 46 the center torso
    // would go from 36/12 to 35/11.
    return newDesign({{u"InternalH", 3},
                      {u"InternalCT", row.centerTorso},
                      {u"InternalT", row.sideTorso},
                      {u"InternalA", row.arm},
                      {u"InternalL", row.leg}});
}

// The torso clamp exactly as the rules state it, one point at a time.
std::pair<int, int> clampStepByStep(int front, int rear, int cap)
{
    // The front gives a point first, and the rear follows only if the sum is still too high: 5/4
    // under a cap of 6 goes 4/4, 4/3, 3/3. Values at or below zero are not lowered. The cap must
    // not be negative, or the loop could go on with nothing left to take.
    while (front + rear > cap) {
        if (front > 0)
            --front;
        if (rear > 0 && front + rear > cap)
            --rear;
    }
    return {front, rear};
}

} // namespace

// Spells out a LocationArmor in a failed comparison.
char *toString(const LocationArmor &armor)
{
    // The function stands outside the unnamed namespace so that QCOMPARE can find it by
    // argument-dependent lookup. The string is allocated on the heap, and Qt Test frees it.
    return QTest::toString(u"front %1, rear %2%3, cap %4%5"_s.arg(armor.front)
                               .arg(armor.rear)
                               .arg(armor.hasRear ? u""_s : u" (none)"_s)
                               .arg(armor.cap)
                               .arg(armor.overCap ? u", over"_s : u""_s));
}

class TestArmorRules : public QObject {
    Q_OBJECT

private slots:
    void locationArmor_data();
    void locationArmor();
    void armorWeight_data();
    void armorWeight();
    void maxTotalArmor_data();
    void maxTotalArmor();
    void tonnageChangeClamps_data();
    void tonnageChangeClamps();
    void torsoClampMatchesStepwiseRule();
    void torsoClampWithExtremeValues();
    void tonnageWithoutRowKeepsStructure();
    void fill_data();
    void fill();
    void fillRecalculatesAfterEveryPoint();
    void fillOnOverweightDesignStillAddsOnePoint();
    void fillStopsOnCorruptStructure();
};

void TestArmorRules::locationArmor_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<LocationArmor>("armor");

    // On the 75-ton structure: the head's cap is 9 whatever its structure
    // (3), a side torso's 32, an arm's 24.
    QTest::newRow("head at its cap") << 1 << QVariantMap() << LocationArmor{.front = 9, .cap = 9};
    QTest::newRow("head above its cap") << 1 << QVariantMap{{u"ArmorH"_s, 10}}
                                        << LocationArmor{.front = 10, .cap = 9, .overCap = true};
    QTest::newRow("arm above its cap") << 7 << QVariantMap{{u"ArmorLA"_s, 25}}
                                       << LocationArmor{.front = 25, .cap = 24, .overCap = true};
    // 22 + 10 is exactly 32, and only a sum above the cap counts as over.
    QTest::newRow("torso at its cap")
        << 3 << QVariantMap{{u"ArmorLT"_s, 22}, {u"ArmorLTr"_s, 10}}
        << LocationArmor{.front = 22, .rear = 10, .hasRear = true, .cap = 32};
    // Each value alone is under 32, but 20 + 13 = 33 is not.
    QTest::newRow("torso above its cap by front and rear together")
        << 3 << QVariantMap{{u"ArmorLT"_s, 20}, {u"ArmorLTr"_s, 13}}
        << LocationArmor{.front = 20, .rear = 13, .hasRear = true, .cap = 32, .overCap = true};
    QTest::newRow("a rear gives its torso")
        << 10 << QVariantMap{{u"ArmorLT"_s, 20}, {u"ArmorLTr"_s, 13}}
        << LocationArmor{.front = 20, .rear = 13, .hasRear = true, .cap = 32, .overCap = true};
    // 34 - 2 = 32, so the torso is not over although its front alone passes the cap.
    QTest::newRow("negative rear lowers the sum")
        << 4 << QVariantMap{{u"ArmorRT"_s, 34}, {u"ArmorRTr"_s, -2}}
        << LocationArmor{.front = 34, .rear = -2, .hasRear = true, .cap = 32};
    QTest::newRow("negative structure caps at 0")
        << 8 << QVariantMap{{u"InternalA"_s, -1}, {u"ArmorRA"_s, 0}} << LocationArmor{};
    // Twice the structure and the sum of front and rear both exceed an int. The cap is expected to
    // stop at the largest int, and the sum must still be seen as above it.
    QTest::newRow("sum past the largest int")
        << 2
        << QVariantMap{{u"InternalCT"_s, intMax}, {u"ArmorCT"_s, intMax}, {u"ArmorCTr"_s, intMax}}
        << LocationArmor{
               .front = intMax, .rear = intMax, .hasRear = true, .cap = intMax, .overCap = true};
    // Valid locations run from 1 to 11. Outside them the result is a default LocationArmor,
    // whatever armour the record holds.
    QTest::newRow("no location") << 0 << QVariantMap{{u"ArmorH"_s, 99}} << LocationArmor{};
    QTest::newRow("past the last") << 12 << QVariantMap{{u"ArmorH"_s, 99}} << LocationArmor{};
}

void TestArmorRules::locationArmor()
{
    QFETCH(int, location);
    QFETCH(QVariantMap, changes);
    QFETCH(LocationArmor, armor);
    MemoryRecord record = newDesignWithStructure();
    // Written straight into the record, with no clamp in between, so values over the cap reach the
    // rule under test.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        record.setValue(it.key(), it.value());
    // The leading :: is needed, since inside the class the plain name means this test slot.
    QCOMPARE(::locationArmor(record, location), armor);
}

void TestArmorRules::armorWeight_data()
{
    QTest::addColumn<bool>("ferro");
    QTest::addColumn<QString>("era");
    QTest::addColumn<float>("factor");

    QTest::newRow("standard") << false << u"IS"_s << 1.0f;
    // Only the exact text IS gets 1.12; the rows below, lower-case is among them, all expect 1.2.
    QTest::newRow("ferro IS") << true << u"IS"_s << 1.12f;
    QTest::newRow("ferro Clan") << true << u"Clan"_s << 1.2f;
    QTest::newRow("ferro 3025") << true << u"3025"_s << 1.2f;
    QTest::newRow("ferro lower-case is") << true << u"is"_s << 1.2f;
}

void TestArmorRules::armorWeight()
{
    QFETCH(bool, ferro);
    QFETCH(QString, era);
    QFETCH(float, factor);
    MemoryRecord record = newDesign({{u"Ferro", ferro}});
    record.setText(u"Era"_s, era);
    QCOMPARE(TotalArmor(record), 225);
    QCOMPARE(ArmorPointsFactor(record), factor);
    // 225 points at 0.0625 t are 14.0625 t, and dividing by 1.12 leaves about 12.56 t. The sum is
    // done in double and rounded to float once.
    QCOMPARE(ArmorWeight(record), float(225 * 0.0625 / double(factor)));
}

void TestArmorRules::maxTotalArmor_data()
{
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<int>("maximum");

    // The head gives 9, the center torso 12, the side torsos 10 each, the legs 8 each and the arms
    // 6 each, 69 together. Front and rear share one cap, so a torso counts once.
    QTest::newRow("20") << 20 << 69;
    QTest::newRow("75") << 75 << 231;
    QTest::newRow("100") << 100 << 307;
}

void TestArmorRules::maxTotalArmor()
{
    QFETCH(int, tonnage);
    QFETCH(int, maximum);
    QCOMPARE(MaxTotalArmor(sizedDesign(tonnage)), maximum);
}

void TestArmorRules::tonnageChangeClamps_data()
{
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<Armor>("after");

    // Starting from the new-design armour: 9, 36/12, 21/10, 21/10, legs 32, arms 21.
    QTest::newRow("75 to 70") << 70 << Armor{9, 34, 20, 20, 30, 30, 21, 21, 10, 10, 10};
    // The center torso's cap falls to 20, so 28 of its 48 points must go. Front and rear lose 12
    // each, which empties the rear at 24/0, and the front alone gives the last 4.
    QTest::newRow("75 to 30") << 30 << Armor{9, 20, 12, 12, 14, 14, 10, 10, 0, 2, 2};
    QTest::newRow("75 to 100 adds nothing")
        << 100 << Armor{9, 36, 21, 21, 32, 32, 21, 21, 12, 10, 10};
}

void TestArmorRules::tonnageChangeClamps()
{
    QFETCH(int, tonnage);
    QFETCH(Armor, after);
    MemoryRecord record = newDesignWithStructure();
    record.setInteger(u"MaxTonnage"_s, tonnage);
    QVERIFY(ApplyTonnage(record));
    QCOMPARE(armorOf(record), after);
    QCOMPARE(record.integer(u"InternalH"_s), 3);
    QCOMPARE(record.integer(u"InternalCT"_s), LookupInternalStructure(tonnage)->centerTorso);
}

void TestArmorRules::torsoClampMatchesStepwiseRule()
{
    // The clamp works in closed form; it must agree with the point-by-point rule
    // everywhere, negative stored values included.
    MemoryRecord record;
    // Structures 0 to 6 give caps 0 to 12, and with 24 values each for front and rear that makes
    // 4032 cases. They include torsos under the cap and ones where either side runs out before the
    // other.
    for (int structure = 0; structure <= 6; ++structure) {
        record.setInteger(u"InternalT"_s, structure);
        for (int front = -3; front <= 20; ++front) {
            for (int rear = -3; rear <= 20; ++rear) {
                record.setInteger(u"ArmorLT"_s, front);
                record.setInteger(u"ArmorLTr"_s, rear);
                ClampTorsoArmor(record, u"LT"_s);
                const auto [f, r] = clampStepByStep(front, rear, 2 * structure);
                if (record.integer(u"ArmorLT"_s) != f || record.integer(u"ArmorLTr"_s) != r)
                    QFAIL(qPrintable(
                        u"structure %1, front %2, rear %3: got %4/%5, want %6/%7"_s.arg(structure)
                            .arg(front)
                            .arg(rear)
                            .arg(record.integer(u"ArmorLT"_s))
                            .arg(record.integer(u"ArmorLTr"_s))
                            .arg(f)
                            .arg(r)));
            }
        }
    }
}

void TestArmorRules::torsoClampWithExtremeValues()
{
    MemoryRecord record;
    record.setInteger(u"InternalCT"_s, 10);
    record.setInteger(u"ArmorCT"_s, intMax);
    record.setInteger(u"ArmorCTr"_s, 10);
    ClampTorsoArmor(record, u"CT"_s);
    // The sum to be cut does not fit in an int. The rear is used up after 10 points, and the front
    // then falls alone to the cap of 2 * 10.
    QCOMPARE(record.integer(u"ArmorCT"_s), 20);
    QCOMPARE(record.integer(u"ArmorCTr"_s), 0);

    // Negative structure caps at 0 rather than driving armour below zero.
    record.setInteger(u"InternalA"_s, -5);
    record.setInteger(u"ArmorLA"_s, 4);
    ClampLimbArmor(record, u"LA"_s);
    QCOMPARE(record.integer(u"ArmorLA"_s), 0);
}

void TestArmorRules::tonnageWithoutRowKeepsStructure()
{
    MemoryRecord record = sizedDesign(30);
    // Puts the new-design armour back, because sizedDesign has already clamped it to 30 tons.
    setArmor(record, {9, 36, 21, 21, 32, 32, 21, 21, 12, 10, 10});
    // None of these tonnages has a structure row. From the second one on the armour is already
    // within its caps, so the loop also shows that clamping again changes nothing.
    for (int tonnage : {73, 5, 120, 0, -20, intMax}) {
        record.setInteger(u"MaxTonnage"_s, tonnage);
        QVERIFY(!ApplyTonnage(record));
        QCOMPARE(record.integer(u"InternalCT"_s), 10);
        QCOMPARE(record.integer(u"InternalT"_s), 7);
        // Still clamped, against the structure the design keeps.
        QCOMPARE(armorOf(record), (Armor{9, 20, 12, 12, 14, 14, 10, 10, 0, 2, 2}));
    }
}

void TestArmorRules::fill_data()
{
    QTest::addColumn<int>("heatSinks");
    QTest::addColumn<Armor>("after");

    // 20 tons: 2 structure + 3 cockpit + 3 reactor + 1 gyro = 9 t before heat
    // sinks, so 10 of them leave 11 t free and 20 leave exactly 1 t.
    QTest::newRow("ample tonnage fills every cap") << 10 << Armor{9, 6, 5, 5, 8, 8, 6, 6, 6, 5, 5};
    // One ton buys 16 points at 0.0625 t: 9 fill the head, and the other 7 go one each to the
    // fronts of the torsos, the legs and the arms. The rears get none.
    QTest::newRow("one ton buys the head and one pass of fronts")
        << 20 << Armor{9, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
}

void TestArmorRules::fill()
{
    QFETCH(int, heatSinks);
    QFETCH(Armor, after);
    MemoryRecord record = sizedDesign(20);
    record.setInteger(u"Engine"_s, 100);
    record.setInteger(u"HS"_s, heatSinks);
    // Starting from zero is what lets the count returned by the fill be compared with the total
    // armour below.
    setArmor(record, Armor(LocationCount, 0));

    const int added = FillMaxArmor(record);
    QCOMPARE(armorOf(record), after);
    QCOMPARE(added, TotalArmor(record));
}

void TestArmorRules::fillRecalculatesAfterEveryPoint()
{
    MemoryRecord record = sizedDesign(20);
    record.setInteger(u"Engine"_s, 100);
    record.setInteger(u"HS"_s, 20);
    setArmor(record, Armor(LocationCount, 0));
    QList<int> totals;
    // The callback reads the record while the fill is still running, so each point must be stored
    // before it is called. The totals then run from 1 to 16 without a gap.
    FillMaxArmor(record, [&] { totals.append(TotalArmor(record)); });
    QCOMPARE(totals.size(), 16);
    for (int i = 0; i < totals.size(); ++i)
        QCOMPARE(totals[i], i + 1);
    // A point weighs a sixteenth of a ton, which binary floating point holds exactly, so 16 of
    // them use up the free ton with no remainder.
    QCOMPARE(FreeTonnageWithoutEquipment(record), 0.0f);
}

void TestArmorRules::fillOnOverweightDesignStillAddsOnePoint()
{
    // The stop test follows each attempt, so the first one always lands; a
    // location over its cap gets nothing and keeps its points.
    MemoryRecord record = sizedDesign(20);
    record.setInteger(u"Engine"_s, 400);
    setArmor(record, {9, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0});
    // The head is already at its cap of 9, so the first point goes to the center torso, and the
    // stop test then ends the fill.
    QCOMPARE(FillMaxArmor(record), 1);
    QCOMPARE(armorOf(record), (Armor{9, 1, 0, 0, 0, 0, 50, 0, 0, 0, 0}));
}

void TestArmorRules::fillStopsOnCorruptStructure()
{
    // ApplyTonnage is not called, since this tonnage has no row; the structure is set by hand.
    // With caps this high the armour would take billions of points, so something other than a full
    // design has to end the fill.
    MemoryRecord record = newDesign({{u"MaxTonnage", intMax}});
    for (const char16_t *field : {u"InternalCT", u"InternalT", u"InternalA", u"InternalL"})
        record.setInteger(QString::fromUtf16(field), intMax);
    QCOMPARE(MaxTotalArmor(record), intMax);
    const int before = TotalArmor(record);
    const int added = FillMaxArmor(record);
    // The fill may pass FillPointLimit by up to LocationCount - 1 points, which leaves room for
    // finishing a pass over the locations before stopping.
    QVERIFY(added >= FillPointLimit && added < FillPointLimit + LocationCount);
    QCOMPARE(TotalArmor(record), before + added);
}

QTEST_GUILESS_MAIN(TestArmorRules)
#include "tst_armorrules.moc"
