/*
 * Checks the table of 51 critical slots, numbered from 1 and divided among eight locations: how it
 * is laid out, cleared, filled and freed, and how it reports changes. Most tests work through a
 * Bench, which clears the table for a record and then adds items to a weapon list and places them
 * in the slots. The list row and the slots are separate records of one placement, so tests often
 * check both: the row's Pos cell and the slots' contents. Problems arrive as messages through a
 * sink, not as return values, and the tests read them from the bench.
 */
#include "ModelFixtures.h"
#include "model/CriticalSlots.h"
#include "model/Locations.h"
#include "model/WeaponList.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Location numbers as SlotRange() takes them: 1 to 8 have slots, while 0 and 9 upwards have none.
constexpr int LT = 3;
constexpr int LA = 7;
constexpr int Head = 1;

QList<int> slotsHolding(const CriticalSlots &criticals, const QString &content)
{
    QList<int> found;
    // Walks from the highest slot down, so a result lists slots in the order that placement fills
    // them.
    for (int index = CriticalSlots::SlotCount; index >= 1; --index)
        if (criticals.slot(index).content == content)
            found.append(index);
    return found;
}

// A slot table, a list and a catalog, with messages collected.
struct Bench {
    EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    CriticalSlots criticals;
    QStringList messages;
    // The sink captures this, so it writes to the messages of the bench it was built in and must
    // not outlive it.
    MessageSink report = [this](const QString &m) { messages.append(m); };

    explicit Bench(const MemoryRecord &record = MemoryRecord())
    {
        // The table is cleared before any placement so that it reflects the record's actuators.
        // With the default empty record both arms have all ten slots free.
        criticals.ClearCriticals(record);
    }

    // Adds the list row first, because PlaceWeapon() works from a row number, and returns that row
    // for later removal or cell checks. It does not ask WeaponFits() beforehand, so a test can
    // overfill a location on purpose. The code must be in the catalog.
    int place(const QString &code, int location)
    {
        const int row = weapons.addEquipment(*catalog.find(code), LocationCode(location));
        criticals.PlaceWeapon(weapons, row, location, catalog, report);
        return row;
    }
};

} // namespace

class TestCriticalSlots : public QObject {
    Q_OBJECT

private slots:
    void rangesCoverEverySlotOnce();
    void layoutListsFixedComponentsAroundTheSlots_data();
    void layoutListsFixedComponentsAroundTheSlots();
    void clearedTableFollowsActuatorFields_data();
    void clearedTableFollowsActuatorFields();
    void placementFillsFromTheTop();
    void armFillsPlainSlotsBeforeActuatorSlots();
    void zeroSlotItemTakesNothing();
    void exactFitLeavesNoRoom();
    void freeingMatchesAbbreviationLowestFirst();
    void freeingWithBadParametersChangesNothing();
    void overfullPlacementReportsAndKeepsWhatFits();
    void hintDescribesTheItem();
    void listenersHearEveryChange();
};

void TestCriticalSlots::rangesCoverEverySlotOnce()
{
    // Each span must start right after the previous one ended, and the last must end at SlotCount.
    // Together these rule out gaps and overlaps.
    int next = 1;
    for (int location = 1; location <= 8; ++location) {
        const SlotSpan span = SlotRange(location);
        QCOMPARE(span.first, next);
        next = span.last + 1;
    }
    QCOMPARE(next, CriticalSlots::SlotCount + 1);
    for (int location : {0, 9, 10, 11, 12, -1}) {
        const SlotSpan span = SlotRange(location);
        // A location without slots yields a span whose first lies beyond its last, so a loop from
        // first to last runs zero times.
        QVERIFY(span.first > span.last);
    }
    QCOMPARE(SlotRange(Head).last, 1);
    QCOMPARE(SlotRange(LA).first, 32);
}

// The lines written out as the Criticals window labels them: a fixed name, or
// the number of the slot. The numbers are written out too, not derived from
// SlotRange, so a layout that drifts from the slot mapping shows here.
void TestCriticalSlots::layoutListsFixedComponentsAroundTheSlots_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("lines");
    QTest::newRow("head") << 1 << u"Life Support,Sensors,Cockpit,1,Sensors,Life Support"_s;
    QTest::newRow("centre torso")
        << 2 << u"Engine,Engine,Engine,Gyro,Gyro,Gyro,Gyro,Engine,Engine,Engine,2,3"_s;
    QTest::newRow("right torso") << 4 << u"16,17,18,19,20,21,22,23,24,25,26,27"_s;
    QTest::newRow("left leg") << 5 << u"Hip,Upper Leg,Lower Leg,Foot,28,29"_s;
    QTest::newRow("right leg") << 6 << u"Hip,Upper Leg,Lower Leg,Foot,30,31"_s;
    QTest::newRow("left arm") << 7 << u"Shoulder,Upper Arm,32,33,34,35,36,37,38,39,40,41"_s;
    QTest::newRow("right arm") << 8 << u"Shoulder,Upper Arm,42,43,44,45,46,47,48,49,50,51"_s;
    // Locations without slots have no lines, and joining an empty list gives the empty string
    // expected here.
    QTest::newRow("no location") << 0 << QString();
    QTest::newRow("a rear") << 9 << QString();
}

void TestCriticalSlots::layoutListsFixedComponentsAroundTheSlots()
{
    QFETCH(int, location);
    QFETCH(QString, lines);
    QStringList shown;
    for (const SlotLine &line : SlotLayout(location)) {
        // A line is one or the other, never both.
        QCOMPARE(line.fixed.isEmpty(), line.index != 0);
        shown.append(line.index != 0 ? QString::number(line.index) : line.fixed);
    }
    QCOMPARE(shown.join(u','), lines);
}

void TestCriticalSlots::clearedTableFollowsActuatorFields_data()
{
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<int>("freeInLeftArm");

    // An arm has ten slots, and a fitted lower arm and hand take one each, leaving 8.
    QTest::newRow("both actuators") << true << 8;
    QTest::newRow("no actuators") << false << 10;
}

void TestCriticalSlots::clearedTableFollowsActuatorFields()
{
    QFETCH(bool, fitted);
    QFETCH(int, freeInLeftArm);
    MemoryRecord record;
    for (const char16_t *field : {u"LowerArmLeft", u"HandLeft", u"LowerArmRight", u"HandRight"})
        record.setLogical(QString::fromUtf16(field), fitted);
    Bench bench(record);
    // Occupies slots before the second clearing, so the count of 12 below also proves that
    // clearing removes placed items.
    bench.place(u"ARC"_s, LT);
    bench.criticals.ClearCriticals(record);

    const CriticalSlots &c = bench.criticals;
    QCOMPARE(c.CountFreeSlots(LT), 12);
    QCOMPARE(c.CountFreeSlots(LA), freeInLeftArm);
    QCOMPARE(c.CountFreeSlots(8), freeInLeftArm);
    // The lower arm and hand sit in the first two slots of an arm: 32 and 33 on the left, 42 and
    // 43 on the right.
    QCOMPARE(c.slot(32).content, fitted ? u"Lower Arm"_s : CriticalSlots::freeMarker());
    QCOMPARE(c.slot(43).content, fitted ? u"Hand"_s : CriticalSlots::freeMarker());
    QCOMPARE(c.slot(33).colour, fitted ? SlotColour::Blue : SlotColour::Olive);
    QCOMPARE(c.slot(20).colour, SlotColour::Olive);
    QCOMPARE(c.slot(20).hint, u"Right Torso"_s);
}

void TestCriticalSlots::placementFillsFromTheTop()
{
    Bench bench;
    bench.place(u"SLG"_s, LT);
    // The left torso covers slots 4 to 15 and the item needs three, so the first copy takes 15 to
    // 13 and the second carries on at 12.
    QCOMPARE(slotsHolding(bench.criticals, u"Slugger"_s), (QList<int>{15, 14, 13}));
    bench.place(u"SLG"_s, LT);
    QCOMPARE(slotsHolding(bench.criticals, u"Slugger"_s), (QList<int>{15, 14, 13, 12, 11, 10}));
    QCOMPARE(bench.criticals.LastFreeSlot(LT), 9);
    QVERIFY(bench.messages.isEmpty());
}

void TestCriticalSlots::armFillsPlainSlotsBeforeActuatorSlots()
{
    // Only the lower arm is fitted, which leaves nine free slots for the nine one-slot items
    // below.
    MemoryRecord record;
    record.setLogical(u"LowerArmLeft"_s, true);
    Bench bench(record);
    for (int i = 0; i < 9; ++i)
        bench.place(u"FLK"_s, LA);
    // 41 down to 34, then the free hand slot; the lower arm keeps its actuator.
    QCOMPARE(slotsHolding(bench.criticals, u"Flicker"_s),
             (QList<int>{41, 40, 39, 38, 37, 36, 35, 34, 33}));
    QCOMPARE(bench.criticals.slot(32).content, u"Lower Arm"_s);
    // Slots are numbered from 1, so 0 means that none is free.
    QCOMPARE(bench.criticals.LastFreeSlot(LA), 0);
}

void TestCriticalSlots::zeroSlotItemTakesNothing()
{
    Bench bench;
    const int row = bench.place(u"TAG"_s, Head);
    QCOMPARE(bench.criticals.CountFreeSlots(Head), 1);
    QCOMPARE(bench.weapons.cell(row, WeaponList::Pos), u"H"_s);
    QVERIFY(bench.criticals.WeaponFits(Head, u"TAG"_s, bench.catalog));

    // Fills the head's only slot, so that removing the zero-slot item would show if it freed a
    // slot belonging to something else. Only its row may change, to the unplaced mark.
    bench.place(u"FLK"_s, Head);
    bench.criticals.RemoveWeapon(Head, u"TAG"_s, bench.weapons, row, bench.catalog, bench.report);
    QCOMPARE(bench.criticals.slot(1).content, u"Flicker"_s);
    QCOMPARE(bench.weapons.cell(row, WeaponList::Pos), u"---"_s);
    QVERIFY(bench.messages.isEmpty());
}

void TestCriticalSlots::exactFitLeavesNoRoom()
{
    Bench bench;
    // A leg has two slots: CLR needs exactly two and SLG three. Once CLR is in, one more slot is
    // too many, but an item that needs none still fits.
    QVERIFY(bench.criticals.WeaponFits(5, u"CLR"_s, bench.catalog));
    QVERIFY(!bench.criticals.WeaponFits(5, u"SLG"_s, bench.catalog));
    bench.place(u"CLR"_s, 5);
    QCOMPARE(bench.criticals.CountFreeSlots(5), 0);
    QVERIFY(!bench.criticals.WeaponFits(5, u"FLK"_s, bench.catalog));
    QVERIFY(bench.criticals.WeaponFits(5, u"TAG"_s, bench.catalog));
    // An unknown code is refused even though the left torso is empty.
    QVERIFY(!bench.criticals.WeaponFits(LT, u"ZZZ"_s, bench.catalog));
}

void TestCriticalSlots::freeingMatchesAbbreviationLowestFirst()
{
    Bench bench;
    // The first copy takes 15 to 13, Flicker 12 and the second copy 11 to 9.
    const int first = bench.place(u"SLG"_s, LT);
    bench.place(u"FLK"_s, LT);
    const int second = bench.place(u"SLG"_s, LT);
    QCOMPARE(slotsHolding(bench.criticals, u"Slugger"_s), (QList<int>{15, 14, 13, 11, 10, 9}));

    // Freeing the first item frees the lowest three matching slots, which the
    // second one filled.
    bench.criticals.RemoveWeapon(LT, u"SLG"_s, bench.weapons, first, bench.catalog, bench.report);
    QCOMPARE(slotsHolding(bench.criticals, u"Slugger"_s), (QList<int>{15, 14, 13}));
    QCOMPARE(bench.criticals.slot(12).content, u"Flicker"_s);
    // The row that is marked is the one passed in, whichever copy's slots were freed, so the
    // second row still reads LT.
    QCOMPARE(bench.weapons.cell(first, WeaponList::Pos), u"---"_s);
    QCOMPARE(bench.weapons.cell(second, WeaponList::Pos), u"LT"_s);

    // A location without slots frees nothing but still marks the row.
    bench.criticals.RemoveWeapon(9, u"SLG"_s, bench.weapons, second, bench.catalog, bench.report);
    QCOMPARE(slotsHolding(bench.criticals, u"Slugger"_s).size(), 3);
    QCOMPARE(bench.weapons.cell(second, WeaponList::Pos), u"---"_s);
}

void TestCriticalSlots::freeingWithBadParametersChangesNothing()
{
    Bench bench;
    // NOA is in the catalog and takes a slot, yet RemoveWeapon() rejects it just as it does the
    // unknown ZZZ. Each call reports once and leaves the row and the slots alone.
    const int row = bench.place(u"NOA"_s, LT);
    for (const QString &code : {u"ZZZ"_s, u"NOA"_s})
        bench.criticals.RemoveWeapon(LT, code, bench.weapons, row, bench.catalog, bench.report);
    QCOMPARE(bench.messages, QStringList(2, u"BUG: Wrong parameters passed to RemoveWeapon()"_s));
    QCOMPARE(bench.weapons.cell(row, WeaponList::Pos), u"LT"_s);
    QCOMPARE(bench.criticals.CountFreeSlots(LT), 11);
}

void TestCriticalSlots::overfullPlacementReportsAndKeepsWhatFits()
{
    Bench bench;
    bench.place(u"SLG"_s, 5);
    // Three slots are needed and the leg has two: both are filled, and the shortage is reported
    // once instead of undoing the placement.
    QCOMPARE(bench.messages,
             QStringList{u"BUG: Location should have enough slots left but hasn't"_s});
    QCOMPARE(slotsHolding(bench.criticals, u"Slugger"_s), (QList<int>{29, 28}));
}

void TestCriticalSlots::hintDescribesTheItem()
{
    Bench bench;
    bench.place(u"ARC"_s, 2);
    const QString hint =
        u"Arc Lance (full name)\rHeat: 8\rDamage: 8\rWeight: 5t\rCost: 200000.00"_s;
    // Both slots of the item carry the full hint, while the untouched head slot keeps its location
    // name.
    QCOMPARE(bench.criticals.slot(3).hint, hint);
    QCOMPARE(bench.criticals.slot(2).hint, hint);
    QCOMPARE(bench.criticals.slot(1).hint, u"Head"_s);

    // The same item again with a cell changed and in another notation: the
    // hint follows them, not the one made before.
    const int row = bench.weapons.addEquipment(*bench.catalog.find(u"ARC"_s), LocationCode(LT));
    // The cell has to change between adding the row and placing it, which is why place() is not
    // used here. The heat in the hint then comes from the row, not from the catalog's 8.
    bench.weapons.setCell(row, WeaponList::Heat, u"9"_s);
    bench.weapons.setLocale(QLocale(u"de_DE"_s));
    bench.criticals.PlaceWeapon(bench.weapons, row, LT, bench.catalog, bench.report);
    QCOMPARE(bench.criticals.slot(15).hint,
             u"Arc Lance (full name)\rHeat: 9\rDamage: 8\rWeight: 5t\rCost: 200000,00"_s);
}

// The table tells only while someone listens (the Criticals window): one
// that joins later, or stays after another left, must still hear each slot.
void TestCriticalSlots::listenersHearEveryChange()
{
    Bench bench;
    // Changes nobody hears first, so the table has asked and found nobody.
    bench.criticals.ClearCriticals(MemoryRecord());
    QSignalSpy spy(&bench.criticals, &CriticalSlots::slotChanged);
    bench.criticals.ClearCriticals(MemoryRecord());
    // The table was already clear, so this shows that clearing signals every slot, even one whose
    // content stays the same.
    QCOMPARE(spy.count(), CriticalSlots::SlotCount);

    int left = 0;
    // A second listener joins and leaves before the placement. Its counter must stay 0, while the
    // spy still hears all three slots, the highest first.
    const QMetaObject::Connection gone =
        connect(&bench.criticals, &CriticalSlots::slotChanged, this, [&left] { ++left; });
    disconnect(gone);
    spy.clear();
    bench.place(u"SLG"_s, LT);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.first().first().toInt(), 15);
    QCOMPARE(left, 0);
}

QTEST_GUILESS_MAIN(TestCriticalSlots)
#include "tst_criticalslots.moc"
