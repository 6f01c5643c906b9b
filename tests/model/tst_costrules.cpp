#include "ModelFixtures.h"
#include "model/CostRules.h"
#include "model/WeaponList.h"

#include <QTest>

using namespace Qt::StringLiterals;

using FieldChanges = QList<std::pair<QString, QVariant>>;
// A line of the breakdown named by its member, so a row naming a line that
// does not exist fails to compile instead of reading some default.
using CostLine = float CostBreakdown::*;

namespace {

// A 50-ton biped: standard structure, a 200-rated standard reactor, no jump
// jets, 10 standard heat sinks, 8 t (128 points) of standard armour, both lower
// arms and hands fitted, no equipment.
MemoryRecord fiftyTonBiped()
{
    MemoryRecord record;
    record.setInteger(u"MaxTonnage"_s, 50);
    record.setInteger(u"Engine"_s, 200);
    record.setInteger(u"Walking"_s, 4);
    record.setInteger(u"HS"_s, 10);
    record.setText(u"Era"_s, u"3025"_s);
    record.setInteger(u"ArmorH"_s, 9);
    record.setInteger(u"ArmorCT"_s, 119);
    for (const char16_t *actuator : {u"LowerArmLeft", u"LowerArmRight", u"HandLeft", u"HandRight"})
        record.setLogical(QString::fromUtf16(actuator), true);
    return record;
}

} // namespace

class TestCostRules : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void subtotalAssemblyAndTotal();
};

void TestCostRules::lines_data()
{
    QTest::addColumn<FieldChanges>("changes");
    QTest::addColumn<CostLine>("line");
    QTest::addColumn<float>("expected");

    const FieldChanges base;
    const auto row = [](const char *name, const FieldChanges &changes, CostLine line,
                        float expected) { QTest::newRow(name) << changes << line << expected; };
    row("50 t: cockpit", base, &CostBreakdown::cockpit, 200000.0f);
    row("50 t: life support", base, &CostBreakdown::lifeSupport, 50000.0f);
    row("50 t: sensors", base, &CostBreakdown::sensors, 2000.0f * 50);
    row("50 t: structure", base, &CostBreakdown::internalStructure, 400.0f * 50);
    row("50 t: arms upper", base, &CostBreakdown::armsUpper, 200.0f * 50);
    row("50 t: arms lower", base, &CostBreakdown::armsLower, 2.0f * 50 * 50);
    row("50 t: hands", base, &CostBreakdown::hands, 2.0f * 80 * 50);
    row("50 t: legs upper", base, &CostBreakdown::legsUpper, 300.0f * 50);
    row("50 t: legs lower", base, &CostBreakdown::legsLower, 160.0f * 50);
    row("50 t: feet", base, &CostBreakdown::feet, 120.0f * 50 * 2);
    // 200 × 5000 × 50 / 75 = 666 666.67, which single precision keeps as
    // 666 666.6875 (a step of 1/16 at that size).
    row("50 t: reactor", base, &CostBreakdown::engine, 666666.6875f);
    row("50 t: gyroscope", base, &CostBreakdown::gyro, 2.0f * 300000);
    row("50 t: jump jets", base, &CostBreakdown::jumpJets, 0.0f);
    row("50 t: heat sinks", base, &CostBreakdown::heatSinks, 0.0f);
    row("50 t: armour", base, &CostBreakdown::armor, 8.0f * 10000);
    row("50 t: musculature", base, &CostBreakdown::musculature, 2000.0f * 50);
    row("50 t: equipment", base, &CostBreakdown::equipment, 0.0f);

    const FieldChanges quad{{u"Quad"_s, true}};
    row("quad: arms upper", quad, &CostBreakdown::armsUpper, 300.0f * 50);
    row("quad: lower arms at 80", quad, &CostBreakdown::armsLower, 2.0f * 80 * 50);
    row("quad: no hands", quad, &CostBreakdown::hands, 0.0f);
    row("quad: four feet", quad, &CostBreakdown::feet, 4.0f * 120 * 50);

    row("turret", {{u"HasTurret"_s, true}}, &CostBreakdown::internalStructure, 400.0f * 50 * 1.5f);
    row("endo steel and turret", {{u"HasTurret"_s, true}, {u"EndoSteel"_s, true}},
        &CostBreakdown::internalStructure, 1600.0f * 50 * 1.5f);
    // 200 × 20 000 × 50 / 75 = 2 666 666.67, kept as 2 666 666.75 (steps of 1/4).
    row("XL reactor", {{u"XLEngine"_s, true}}, &CostBreakdown::engine, 2666666.75f);
    row("gyroscope of rating 205", {{u"Engine"_s, 205}}, &CostBreakdown::gyro, 3.0f * 300000);
    row("4 jump jets", {{u"JJ"_s, 4}}, &CostBreakdown::jumpJets, 16.0f * 50 * 200);
    row("12 double heat sinks", {{u"HS"_s, 12}, {u"DHS"_s, true}}, &CostBreakdown::heatSinks,
        72000.0f);
    row("16 standard heat sinks", {{u"HS"_s, 16}}, &CostBreakdown::heatSinks, 12000.0f);
    row("8 standard heat sinks", {{u"HS"_s, 8}}, &CostBreakdown::heatSinks, -4000.0f);
    row("TSM", {{u"TSM"_s, true}}, &CostBreakdown::musculature, 16000.0f * 50);
    row("TSM and MASC", {{u"TSM"_s, true}, {u"MASC"_s, true}}, &CostBreakdown::musculature,
        16000.0f * 50);
    // 128 points are 8 t of standard armour; ferro takes 1.2 points for one, so
    // 8 / 1.2 = 6.667 t, a single-precision weight of 6.6666665 t. At 20 000 a
    // ton that is 133 333.330, kept as 133 333.328125; pricing the exact 20/3 t
    // would give 133 333.3359375 instead.
    row("ferro doubles the price per ton", {{u"Ferro"_s, true}}, &CostBreakdown::armor,
        133333.328125f);
    row("empty actuator fields count as not ticked",
        {{u"LowerArmLeft"_s, QVariant()}, {u"HandRight"_s, QVariant()}}, &CostBreakdown::armsLower,
        1.0f * 50 * 50);
    row("empty hand field", {{u"HandRight"_s, QVariant()}}, &CostBreakdown::hands, 1.0f * 80 * 50);
}

void TestCostRules::lines()
{
    QFETCH(FieldChanges, changes);
    QFETCH(CostLine, line);
    QFETCH(float, expected);
    MemoryRecord record = fiftyTonBiped();
    for (const auto &[field, value] : changes)
        record.setValue(field, value);
    // Compared as doubles, which QCOMPARE holds to about 1 part in 10^12, so the
    // single-precision figure must match to its last bit; as floats it would
    // pass anything within 1 part in 10^5.
    QCOMPARE(double(computeCost(record, WeaponList()).*line), double(expected));
}

void TestCostRules::subtotalAssemblyAndTotal()
{
    WeaponList weapons;
    weapons.AddWeaponRow(u"A"_s, u"___"_s, 0, 0, 1.0f, 0, 0, 0, 0, 0.0f, 1000, u"A"_s);
    weapons.AddWeaponRow(u"B"_s, u"___"_s, 0, 0, 1.0f, 0, 0, 0, 0, 0.0f, 2500, u"B"_s);
    const CostBreakdown c = computeCost(fiftyTonBiped(), weapons);
    QCOMPARE(c.equipment, 3500.0f);

    // Compared as doubles, to the last bit, as in lines(). The line items of
    // the 50-ton example come to 1 874 666.6875, plus the equipment
    // 1 878 166.6875, summed once in double. Single precision steps by
    // 1/8 there, and the tie goes to the even neighbour: 1 878 166.75.
    QCOMPARE(double(c.subtotal), 1878166.75);
    // Assembly is (1 + 50 × 0.01) = 1.5 times that: 2 817 250.125, a tie between
    // steps of 1/4 that goes to 2 817 250.
    QCOMPARE(double(c.assembly), 2817250.0);
    // 1 878 166.75 + 2 817 250 = 4 695 416.75, a tie between steps of 1/2 that
    // goes to 4 695 417.
    QCOMPARE(double(c.total), 4695417.0);
}

QTEST_GUILESS_MAIN(TestCostRules)
#include "tst_costrules.moc"
