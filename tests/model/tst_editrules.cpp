/*
 * Drives the edit rules one click at a time on a record held in memory. Spin clicks are written as
 * text: a row gives the starting fields, the click, the fields expected afterwards and the
 * outcome, and helpers turn that text into a record and a rule call. A refused spin must leave the
 * record as it was, while a refused actuator switch also has to take back the flag its caller set.
 * The actuator test ties the record to the critical slots and the weapon list, which must stay in
 * step.
 */
#include "ModelFixtures.h"

#include "model/CriticalSlots.h"
#include "model/EditRules.h"
#include "model/Locations.h"
#include "model/WeaponList.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "Field=value Field=value" on top of a new design with the structure of its
// 75 tons (a new design itself leaves the structure empty).
MemoryRecord designWith(const QString &fields)
{
    // Pairs are written in order, so a row that names a structure field itself replaces the
    // default from the front of the string.
    MemoryRecord record = newDesign();
    const QString structure =
        u"InternalH=3 InternalCT=23 InternalT=16 InternalA=12 InternalL=16 "_s;
    for (const QString &pair : (structure + fields).split(u' ', Qt::SkipEmptyParts))
        record.setInteger(pair.section(u'=', 0, 0), pair.section(u'=', 1).toInt());
    return record;
}

// Runs one click: "tonnage+", "walking-", "jj+", "jumping+", "hs-", "armor+ CTr", ...
EditOutcome click(DesignRecord &record, const QString &what)
{
    // "armor+ CTr" splits into the rule "armor+" and the location CTr; the last character of the
    // rule gives the direction, and chopping it leaves the name.
    const QString rule = what.section(u' ', 0, 0);
    const int step = rule.endsWith(u'+') ? 1 : -1;
    const QString name = rule.chopped(1);
    if (name == u"tonnage")
        return spinTonnage(record, step);
    if (name == u"walking")
        return spinWalking(record, step);
    if (name == u"jj")
        return spinJumpJets(record, step);
    if (name == u"jumping")
        return spinJumpingUp(record);
    if (name == u"hs")
        return spinHeatSinks(record, step);
    // An unknown name also ends up here as an armour click, so a misspelt action isn't reported as
    // such.
    return spinArmor(record, what.section(u' ', 1, 1), step);
}

} // namespace

class tst_EditRules : public QObject {
    Q_OBJECT
private slots:
    void spinClick_data();
    void spinClick();
    void refusedClickWritesNothing();
    void mascAndTsmExcludeEachOther();
    void actuatorSwitchClaimsOrRefusesItsSlot();
};

void tst_EditRules::spinClick_data()
{
    // The expected column lists only the fields of interest; others may change without failing the
    // row.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");

    const QString noArmor = u"ArmorH=0 ArmorCT=0 ArmorCTr=0 ArmorLT=0 ArmorLTr=0 ArmorRT=0 "
                            u"ArmorRTr=0 ArmorLA=0 ArmorRA=0 ArmorLL=0 ArmorRL=0"_s;
    // Tonnage, with the structure, armour clamps and reactor that follow it.
    QTest::newRow("tonnage 100 up") << u"MaxTonnage=100"_s << u"tonnage+"_s << u"MaxTonnage=100"_s
                                    << false << u"Maximum Mech weight is 100 tons!"_s;
    QTest::newRow("tonnage 10 down") << u"MaxTonnage=10"_s << u"tonnage-"_s << u"MaxTonnage=10"_s
                                     << false << u"Minimum Mech weight is 10 tons!"_s;
    // 85 tons at walking 5 would need an engine of 425, so walking falls to 4 and the engine
    // becomes 85 x 4 = 340. The click is still accepted, and the message tells of the change.
    // Structure grows with the tonnage, so the armour isn't cut.
    QTest::newRow("tonnage 80 up, walking 5")
        << u"MaxTonnage=80 Walking=5 Engine=400"_s << u"tonnage+"_s
        << u"MaxTonnage=85 InternalCT=27 InternalT=18 InternalA=14 InternalL=18 Walking=4 "
           u"Engine=340 ArmorCT=36 ArmorCTr=12 ArmorLL=32"_s
        << true << u"Engine size adjusted"_s;
    QTest::newRow("tonnage 75 down")
        << u"Walking=4"_s << u"tonnage-"_s << u"MaxTonnage=70 Engine=280 Walking=4"_s << true
        << QString();
    // Armour is cut down to the caps of the lighter structure, and front and rear of a torso share
    // one cap: the centre torso ends at 34 + 10 = 44, the left torso at 20 + 10 = 30.
    QTest::newRow("tonnage 75 to 70 clamps armour")
        << QString() << u"tonnage-"_s
        << u"ArmorCT=34 ArmorCTr=10 ArmorLT=20 ArmorLTr=10 ArmorLL=30 ArmorLA=21 ArmorH=9"_s << true
        << QString();
    // A stored tonnage off the 5-ton grid never leaves 10 to 100: the limits
    // are ranges, so 98 cannot go up and 12 cannot go down.
    QTest::newRow("stored 98 up") << u"MaxTonnage=98"_s << u"tonnage+"_s << u"MaxTonnage=98"_s
                                  << false << u"Maximum Mech weight is 100 tons!"_s;
    QTest::newRow("stored 12 down") << u"MaxTonnage=12"_s << u"tonnage-"_s << u"MaxTonnage=12"_s
                                    << false << u"Minimum Mech weight is 10 tons!"_s;
    // 150 less 5 would still be outside the range, so the result is the limit of 100 and not 145.
    QTest::newRow("stored 150 down") << u"MaxTonnage=150 Walking=1"_s << u"tonnage-"_s
                                     << u"MaxTonnage=100"_s << true << QString();
    // 98 isn't on the 5-ton grid, so the centre torso structure stays at the 23 it had.
    QTest::newRow("stored 93 up keeps structure")
        << u"MaxTonnage=93 Walking=1"_s << u"tonnage+"_s << u"MaxTonnage=98 InternalCT=23"_s << true
        << QString();

    // 100 tons x 5 needs an engine of 500, which is refused, whereas 75 x 5 = 375 in the next row
    // is allowed.
    QTest::newRow("walking up too heavy")
        << u"MaxTonnage=100 Walking=4"_s << u"walking+"_s << u"Walking=4"_s << false
        << u"Speed not attainable - Mech is too heavy."_s;
    QTest::newRow("walking up") << u"Walking=4"_s << u"walking+"_s << u"Walking=5 Engine=375"_s
                                << true << QString();
    QTest::newRow("walking down") << u"Walking=4"_s << u"walking-"_s << u"Walking=3 Engine=225"_s
                                  << true << QString();
    QTest::newRow("walking 0 down") << u"Walking=0"_s << u"walking-"_s << u"Walking=0"_s << false
                                    << u"Walking speed can't be lowered below zero!"_s;

    QTest::newRow("jets 0 down") << u"JJ=0"_s << u"jj-"_s << u"JJ=0"_s << false
                                 << u"No Jumps Jets to delete!"_s;
    QTest::newRow("jets -3 down") << u"JJ=-3"_s << u"jj-"_s << u"JJ=-3"_s << false
                                  << u"No Jumps Jets to delete!"_s;
    QTest::newRow("jets down") << u"JJ=2"_s << u"jj-"_s << u"JJ=1"_s << true << QString();
    // The jets spin doesn't look at the walking speed, so 5 jets pass with walking 4. The jumping
    // spin below refuses the same step.
    QTest::newRow("jets up past walking")
        << u"JJ=4 Walking=4"_s << u"jj+"_s << u"JJ=5"_s << true << QString();
    QTest::newRow("jumping up at walking")
        << u"JJ=4 Walking=4"_s << u"jumping+"_s << u"JJ=4"_s << false
        << u"Jump capacity can't exceed walking speed!"_s;
    QTest::newRow("jumping up") << u"JJ=3 Walking=4"_s << u"jumping+"_s << u"JJ=4"_s << true
                                << QString();

    // Ten sinks are a stop without a message, but not a minimum: a stored 7 still goes down to 6,
    // and 0 stops again.
    QTest::newRow("sinks 10 down silent")
        << u"HS=10"_s << u"hs-"_s << u"HS=10"_s << false << QString();
    QTest::newRow("sinks 7 down") << u"HS=7"_s << u"hs-"_s << u"HS=6"_s << true << QString();
    QTest::newRow("sinks 0 down silent")
        << u"HS=0"_s << u"hs-"_s << u"HS=0"_s << false << QString();
    QTest::newRow("sinks up") << u"HS=10"_s << u"hs+"_s << u"HS=11"_s << true << QString();

    // The head has a fixed cap of 9, not twice its structure, which would give 6.
    QTest::newRow("head 9 up") << u"ArmorH=9"_s << u"armor+ H"_s << u"ArmorH=9"_s << false
                               << u"Maximum Head Armor is 9 points!"_s;
    // The arm's cap is twice its 12 points of structure.
    QTest::newRow("arm at cap up") << u"ArmorLA=24"_s << u"armor+ LA"_s << u"ArmorLA=24"_s << false
                                   << u"Can't add more Armor!"_s;
    // A refused click doesn't cut a value that is already over the cap: 32 stays, although the cap
    // is 24.
    QTest::newRow("arm over cap up") << u"ArmorLA=32"_s << u"armor+ LA"_s << u"ArmorLA=32"_s
                                     << false << u"Can't add more Armor!"_s;
    QTest::newRow("leg up") << u"ArmorRL=31"_s << u"armor+ RL"_s << u"ArmorRL=32"_s << true
                            << QString();
    QTest::newRow("armour down") << u"ArmorRTr=3"_s << u"armor- RTr"_s << u"ArmorRTr=2"_s << true
                                 << QString();
    QTest::newRow("armour 0 down") << noArmor << u"armor- RTr"_s << u"ArmorRTr=0"_s << false
                                   << u"Can't have less than 0 Armor!"_s;
    QTest::newRow("armour negative down") << u"ArmorLA=-2"_s << u"armor- LA"_s << u"ArmorLA=-2"_s
                                          << false << u"Can't have less than 0 Armor!"_s;
    // The torso transfer: at the shared cap a point moves over from the other side.
    QTest::newRow("torso front below cap") << u"ArmorCT=30 ArmorCTr=12"_s << u"armor+ CT"_s
                                           << u"ArmorCT=31 ArmorCTr=12"_s << true << QString();
    // Twice the 23 points of structure is 46, and 34 + 12 fills it. One point moves from rear to
    // front, so the sum stays 46.
    QTest::newRow("torso transfer") << u"ArmorCT=34 ArmorCTr=12"_s << u"armor+ CT"_s
                                    << u"ArmorCT=35 ArmorCTr=11"_s << true << QString();
    QTest::newRow("torso full front")
        << u"ArmorCT=46 ArmorCTr=0"_s << u"armor+ CT"_s << u"ArmorCT=46 ArmorCTr=0"_s << false
        << u"Can't add more Armor!"_s;
    QTest::newRow("torso rear takes from front") << u"ArmorCT=46 ArmorCTr=0"_s << u"armor+ CTr"_s
                                                 << u"ArmorCT=45 ArmorCTr=1"_s << true << QString();
    // 33 - 1 = 32 meets the cap of 2 x 16, but the rear has no point to give; a transfer would
    // push it to -2.
    QTest::newRow("torso never takes from a negative side")
        << u"ArmorLT=33 ArmorLTr=-1"_s << u"armor+ LT"_s << u"ArmorLT=33 ArmorLTr=-1"_s << false
        << u"Can't add more Armor!"_s;
    QTest::newRow("torso side over the cap alone")
        << u"ArmorRT=40 ArmorRTr=3"_s << u"armor+ RT"_s << u"ArmorRT=40 ArmorRTr=3"_s << false
        << u"Can't add more Armor!"_s;
}

void tst_EditRules::spinClick()
{
    QFETCH(QString, start);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    QFETCH(bool, accepted);
    QFETCH(QString, message);

    MemoryRecord record = designWith(start);
    const EditOutcome outcome = click(record, action);
    QCOMPARE(outcome.accepted, accepted);
    QCOMPARE(outcome.message, message);
    for (const QString &pair : expected.split(u' ', Qt::SkipEmptyParts)) {
        const QString field = pair.section(u'=', 0, 0);
        QVERIFY2(record.integer(field) == pair.section(u'=', 1).toInt(),
                 qPrintable(field + u" is "_s + QString::number(record.integer(field))));
    }
}

void tst_EditRules::refusedClickWritesNothing()
{
    // Every refusal tests before it writes, so a click on a browsed design
    // shows its own message instead of the database's refusal.
    MemoryRecord record = designWith(u"MaxTonnage=100 ArmorH=9 JJ=0 HS=10"_s);
    // The whole record is compared, so a write to a field that no click names is caught as well.
    const auto before = record.values();
    for (const QString &action : {u"tonnage+"_s, u"armor+ H"_s, u"jj-"_s, u"hs-"_s})
        QVERIFY(!click(record, action).accepted);
    QCOMPARE(record.values(), before);
}

void tst_EditRules::mascAndTsmExcludeEachOther()
{
    // Both are set, as just after a click on one while the other was on; the rule that is called
    // decides which one wins.
    MemoryRecord record = newDesign({{u"MASC", true}, {u"TSM", true}});
    applyMascChoice(record);
    QVERIFY(record.logical(u"MASC"_s));
    QVERIFY(!record.logical(u"TSM"_s));

    // Switching MASC off must not switch TSM on: the two exclude each other, but neither is
    // required.
    record.setLogical(u"MASC"_s, false);
    applyMascChoice(record);
    QVERIFY(!record.logical(u"TSM"_s));

    record.setLogical(u"MASC"_s, true);
    record.setLogical(u"TSM"_s, true);
    applyTsmChoice(record);
    QVERIFY(!record.logical(u"MASC"_s));
    QVERIFY(record.logical(u"TSM"_s));
}

void tst_EditRules::actuatorSwitchClaimsOrRefusesItsSlot()
{
    MemoryRecord record = newDesign({{u"LowerArmLeft", false}, {u"HandRight", true}});
    CriticalSlots criticals;
    // Lays out the slots from the record, so it must come after the flags are set; the absent
    // lower arm leaves its slot free.
    criticals.ClearCriticals(record);
    QVERIFY(criticals.isFree(CriticalSlots::LeftLowerArmSlot));

    // The caller changes the flag first, and the switch then brings the slot into line with it, so
    // the order matters here and below.
    record.setLogical(u"LowerArmLeft"_s, true);
    QVERIFY(switchActuator(record, criticals, Actuator::LeftLowerArm).accepted);
    QCOMPARE(criticals.slot(CriticalSlots::LeftLowerArmSlot).content, u"Lower Arm"_s);
    QCOMPARE(criticals.slot(CriticalSlots::LeftLowerArmSlot).colour, SlotColour::Blue);

    record.setLogical(u"HandRight"_s, false);
    QVERIFY(switchActuator(record, criticals, Actuator::RightHand).accepted);
    QCOMPARE(criticals.slot(CriticalSlots::RightHandSlot).content, CriticalSlots::freeMarker());
    QCOMPARE(criticals.slot(CriticalSlots::RightHandSlot).colour, SlotColour::Olive);

    // An item in the freed slot: fitting the hand again is refused and undone.
    // The right lower arm is absent too, so its slot stays free below the items.
    WeaponList weapons;
    const EquipmentCatalog catalog = sampleCatalog();
    // Items go into the highest free slots: the ninth reaches the hand's slot.
    for (int n = 0; n < 9; ++n) {
        const int row = weapons.addEquipment(*catalog.find(u"FLK"_s), u"RA"_s);
        criticals.PlaceWeapon(weapons, row, LocationFromCode(u"RA"_s), catalog, {});
    }
    QVERIFY(!criticals.isFree(CriticalSlots::RightHandSlot));
    record.setLogical(u"HandRight"_s, true);
    const EditOutcome refused = switchActuator(record, criticals, Actuator::RightHand);
    QVERIFY(!refused.accepted);
    QCOMPARE(refused.message, u"No space for Right Hand!"_s);
    QCOMPARE(refused.icon, EditOutcome::Icon::Warning);
    QVERIFY(!refused.onlyWithManyMessages);
    // The rule takes the caller's flag back, so record and slots agree again, and the item keeps
    // its slot.
    QVERIFY(!record.logical(u"HandRight"_s));
    QCOMPARE(criticals.slot(CriticalSlots::RightHandSlot).content, u"Flicker"_s);
}

QTEST_GUILESS_MAIN(tst_EditRules)
#include "tst_editrules.moc"
