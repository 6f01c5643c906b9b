#include "ModelFixtures.h"
#include "model/DesignAudit.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// The audit's reasons carry the window's own figures. Each row is a design
// with the new-design defaults under a few changed fields, and every finding
// it must give, as "kind: reason".
class tst_DesignAudit : public QObject {
    Q_OBJECT

private slots:
    void findingsAndReasons_data();
    void findingsAndReasons();
    void auditorForgetsThePreviousDesign();
};

namespace {

// The defaults hold 48 points on a center torso capped at 46; with two
// rear points fewer the design breaks no rule: 52.44 of 75 tons.
QVariantMap clean(QVariantMap changes = {})
{
    changes.insert(u"ArmorCTr"_s, 10);
    return changes;
}

// The defaults with the structure of their 75 tons.
MemoryRecord designOf(const QVariantMap &changes)
{
    MemoryRecord design = newDesign({{u"InternalH", 3},
                                     {u"InternalCT", 23},
                                     {u"InternalT", 16},
                                     {u"InternalA", 12},
                                     {u"InternalL", 16}});
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        design.setValue(it.key(), it.value());
    return design;
}

EquipmentCatalog auditCatalog()
{
    EquipmentCatalog catalog = sampleCatalog();
    // Four kilograms more than a Flicker.
    catalog.add(makeItem(u"WAD", u"Wadding", u"Equipment", 1, 0.504f));
    // Weights another program stored: ±1e308 read as the largest floats.
    constexpr float largest = std::numeric_limits<float>::max();
    catalog.add(makeItem(u"HVY", u"Hull Block", u"Equipment", 1, largest));
    catalog.add(makeItem(u"NEG", u"Balloon", u"Equipment", 1, -largest));
    catalog.add(makeItem(u"TOP", u"Fortress", u"Equipment", 1, 100.0f));
    catalog.add(makeItem(u"OVR", u"Citadel", u"Equipment", 1, 100.5f));
    catalog.add(
        makeItem(u"NAN", u"Mirage", u"Equipment", 1, std::numeric_limits<float>::quiet_NaN()));
    return catalog;
}

QStringList described(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines.append(findingKindName(finding.kind) + u": "_s + finding.reason);
    return lines;
}

} // namespace

void tst_DesignAudit::findingsAndReasons_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QStringList>("findings");

    QTest::newRow("the new-design armour")
        << QVariantMap()
        << QStringList{u"location-armor: Center Torso armour 36 + 12 rear = 48 is above its cap "
                       u"of 46 (twice the structure, 23)"_s};
    QTest::newRow("clean") << clean() << QStringList();
    // 28 t of heat sinks, 224 armour points and a half-ton item: 75.00 of 75.
    const QVariantMap atTheTonnage =
        clean({{u"HS"_s, 38}, {u"ArmorLA"_s, 22}, {u"Weapon1"_s, u"FLK"_s}, {u"Weapon1Pos"_s, 7}});
    QTest::newRow("exactly at the tonnage") << atTheTonnage << QStringList();
    QVariantMap kilograms = atTheTonnage;
    kilograms.insert(u"Weapon1"_s, u"WAD"_s);
    QTest::newRow("over by kilograms")
        << kilograms
        << QStringList{
               u"overweight: over the tonnage by less than 0.01 t (\"Still Available\" is 0.00)"_s};
    QTest::newRow("over by heat sinks")
        << clean({{u"HS"_s, 40}})
        << QStringList{u"overweight: over the tonnage by 1.44 t (\"Still Available\" is -1.44)"_s};

    // The stored structure stays and still sets the caps.
    QTest::newRow("tonnage off the table")
        << clean({{u"MaxTonnage"_s, 73}})
        << QStringList{u"no-structure-row: no structure row for 73 t (the table has 10 to 100 t "
                       u"in steps of 5)"_s};
    QTest::newRow("walking too fast")
        << clean({{u"Walking"_s, 6}})
        << QStringList{u"engine-rating: walking 6 at 75 t needs an engine rating of 450, above "
                       u"the largest, 400"_s};
    QTest::newRow("walking at the largest rating")
        << clean({{u"MaxTonnage"_s, 80}, {u"Walking"_s, 5}}) << QStringList();

    QTest::newRow("head and arm over their caps")
        << clean({{u"ArmorH"_s, 12}, {u"ArmorLA"_s, 30}})
        << QStringList{
               u"location-armor: Head armour 12 is above its cap of 9"_s,
               u"location-armor: Left Arm armour 30 is above its cap of 24 (twice the structure, "
               u"12)"_s,
               u"total-armor: total armour 235 is above the maximum of 231"_s};
    QTest::newRow("negative structure")
        << clean({{u"InternalA"_s, -2}})
        << QStringList{
               u"location-armor: Left Arm armour 21 is above its cap of 0 (the structure is -2)"_s,
               u"location-armor: Right Arm armour 21 is above its cap of 0 (the structure is -2)"_s,
               u"total-armor: total armour 223 is above the maximum of 183"_s};

    // Blank slots are skipped and codes trimmed, as the load does; an item
    // without slots left unplaced is still unplaced.
    QTest::newRow("items stored nowhere")
        << clean({{u"Weapon1"_s, u"GONE"_s},
                  {u"Weapon1Pos"_s, 3},
                  {u"Weapon2"_s, u" FLK "_s},
                  {u"Weapon2Pos"_s, 0},
                  {u"Weapon3"_s, u"   "_s},
                  {u"Weapon3Pos"_s, 0},
                  {u"Weapon4"_s, u"FLK"_s},
                  {u"Weapon4Pos"_s, 10},
                  {u"Weapon5"_s, u"FLK"_s},
                  {u"Weapon5Pos"_s, 12},
                  {u"Weapon6"_s, u"TAG"_s},
                  {u"Weapon6Pos"_s, 0},
                  {u"Weapon7"_s, u"FLK"_s},
                  {u"Weapon7Pos"_s, 3},
                  {u"Weapon8"_s, u"FLK"_s},
                  {u"Weapon8Pos"_s, std::numeric_limits<int>::min()}})
        << QStringList{
               u"unknown-item: Weapon1 \"GONE\" is not in Equipment"_s,
               u"unplaced-item: Weapon2 \"FLK\" is not placed in any location"_s,
               u"unplaced-item: Weapon4 \"FLK\" is stored in the Left Torso (rear), which has no "
               u"slots"_s,
               u"unplaced-item: Weapon5 \"FLK\" is stored at location 12, which does not exist"_s,
               u"unplaced-item: Weapon6 \"TAG\" is not placed in any location"_s,
               u"unplaced-item: Weapon8 \"FLK\" is stored at location -2147483648, which does "
               u"not exist"_s};
    // Sums saturate: the two largest weights weigh the largest, and the most
    // negative one cancels them, so only the items themselves tell.
    QTest::newRow("largest weights cancel")
        << clean({{u"Weapon1"_s, u"HVY"_s},
                  {u"Weapon1Pos"_s, 3},
                  {u"Weapon2"_s, u"HVY"_s},
                  {u"Weapon2Pos"_s, 3},
                  {u"Weapon3"_s, u"NEG"_s},
                  {u"Weapon3Pos"_s, 4}})
        << QStringList{u"item-weight: Weapon1 \"HVY\" weighs 3.4028235e+38 t, more than the "
                       u"largest design, 100 t"_s,
                       u"item-weight: Weapon2 \"HVY\" weighs 3.4028235e+38 t, more than the "
                       u"largest design, 100 t"_s,
                       u"item-weight: Weapon3 \"NEG\" weighs -3.4028235e+38 t, less than "
                       u"nothing"_s};
    QTest::newRow("as heavy as the largest design")
        << clean({{u"Weapon1"_s, u"TOP"_s}, {u"Weapon1Pos"_s, 3}})
        << QStringList{u"overweight: over the tonnage by 77.44 t (\"Still Available\" is "
                       u"-77.44)"_s};
    QTest::newRow("heavier than the largest design, unplaced")
        << clean({{u"Weapon1"_s, u"OVR"_s}, {u"Weapon1Pos"_s, 0}})
        << QStringList{u"overweight: over the tonnage by 77.94 t (\"Still Available\" is "
                       u"-77.94)"_s,
                       u"item-weight: Weapon1 \"OVR\" weighs 100.5 t, more than the largest "
                       u"design, 100 t"_s,
                       u"unplaced-item: Weapon1 \"OVR\" is not placed in any location"_s};
    QTest::newRow("weight not a number")
        << clean({{u"Weapon1"_s, u"NAN"_s}, {u"Weapon1Pos"_s, 3}})
        << QStringList{u"item-weight: Weapon1 \"NAN\" has a weight that is not a number"_s};

    // The head has one slot, the center torso two; the left arm ten without
    // its actuators, eight with them, here taken by a seven-slot item first.
    // The heat sinks go, so that 26.5 t of items fit the tonnage.
    QTest::newRow("locations overfilled")
        << clean({{u"HS"_s, 10},
                  {u"Weapon1"_s, u"FLK"_s},
                  {u"Weapon1Pos"_s, 1},
                  {u"Weapon2"_s, u"ARC"_s},
                  {u"Weapon2Pos"_s, 1},
                  {u"Weapon3"_s, u"SLG"_s},
                  {u"Weapon3Pos"_s, 2},
                  {u"Weapon4"_s, u"BIG"_s},
                  {u"Weapon4Pos"_s, 7},
                  {u"Weapon5"_s, u"CLR"_s},
                  {u"Weapon5Pos"_s, 7},
                  {u"Weapon6"_s, u"FLK"_s},
                  {u"Weapon6Pos"_s, 7},
                  {u"LowerArmLeft"_s, true},
                  {u"HandLeft"_s, true}})
        << QStringList{
               u"unplaced-item: Weapon2 \"ARC\" does not fit in the Head: it needs 2 slots and "
               u"none is free"_s,
               u"unplaced-item: Weapon3 \"SLG\" does not fit in the Center Torso: it needs 3 "
               u"slots and only 2 are free"_s,
               u"unplaced-item: Weapon5 \"CLR\" does not fit in the Left Arm: it needs 2 slots "
               u"and only 1 is free"_s,
               u"unplaced-item: Weapon6 \"FLK\" does not fit in the Left Arm: it needs 1 slot "
               u"and none is free"_s};
    // The same items with the locations taking turns: each location's room
    // is what the items before it in that location left, whatever came
    // between them elsewhere.
    QTest::newRow("locations overfilled in turn")
        << clean({{u"HS"_s, 10},
                  {u"Weapon1"_s, u"BIG"_s},
                  {u"Weapon1Pos"_s, 7},
                  {u"Weapon2"_s, u"FLK"_s},
                  {u"Weapon2Pos"_s, 1},
                  {u"Weapon3"_s, u"CLR"_s},
                  {u"Weapon3Pos"_s, 7},
                  {u"Weapon4"_s, u"ARC"_s},
                  {u"Weapon4Pos"_s, 1},
                  {u"Weapon5"_s, u"SLG"_s},
                  {u"Weapon5Pos"_s, 2},
                  {u"Weapon6"_s, u"FLK"_s},
                  {u"Weapon6Pos"_s, 7},
                  {u"LowerArmLeft"_s, true},
                  {u"HandLeft"_s, true}})
        << QStringList{
               u"unplaced-item: Weapon3 \"CLR\" does not fit in the Left Arm: it needs 2 slots "
               u"and only 1 is free"_s,
               u"unplaced-item: Weapon4 \"ARC\" does not fit in the Head: it needs 2 slots and "
               u"none is free"_s,
               u"unplaced-item: Weapon5 \"SLG\" does not fit in the Center Torso: it needs 3 "
               u"slots and only 2 are free"_s,
               u"unplaced-item: Weapon6 \"FLK\" does not fit in the Left Arm: it needs 1 slot "
               u"and none is free"_s};
}

void tst_DesignAudit::findingsAndReasons()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, findings);
    const EquipmentCatalog catalog = auditCatalog();
    QCOMPARE(described(auditDesign(designOf(changes), catalog)), findings);
}

// One auditor serves a whole database: what one design's load left in the
// list and the slots must not leak into the next one's findings.
void tst_DesignAudit::auditorForgetsThePreviousDesign()
{
    const EquipmentCatalog catalog = auditCatalog();
    DesignAuditor auditor(catalog);
    const MemoryRecord crowded = designOf(clean({{u"Weapon1"_s, u"FLK"_s},
                                                 {u"Weapon1Pos"_s, 1},
                                                 {u"Weapon2"_s, u"FLK"_s},
                                                 {u"Weapon2Pos"_s, 1}}));
    const MemoryRecord single = designOf(clean({{u"Weapon1"_s, u"FLK"_s}, {u"Weapon1Pos"_s, 1}}));
    QCOMPARE(auditor.audit(crowded).size(), 1);
    QCOMPARE(auditor.audit(single), QList<Finding>());
    QCOMPARE(auditor.audit(crowded), auditDesign(crowded, catalog));
}

QTEST_GUILESS_MAIN(tst_DesignAudit)
#include "tst_designaudit.moc"
