/*
 * Checks how weapons travel between a design record's numbered slots, the weapon list and the
 * critical slots. LoadWeapons turns stored codes and location indexes into rows and places the
 * items; StoreWeapons writes the rows back without gaps; DeleteWeaponRow takes an item out of both
 * the list and its critical slots. Row order matters throughout, as it becomes the stored order
 * and so decides where items land on the next load.
 */
#include "ModelFixtures.h"
#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stored slots by number: code and location index.
using Stored = QList<std::tuple<int, QString, int>>;

// Sets just the slots named, so a record can have gaps between them as well as blank or unknown
// codes.
MemoryRecord recordWith(const Stored &stored)
{
    MemoryRecord record;
    for (const auto &[n, code, pos] : stored) {
        record.setText(weaponField(n), code);
        record.setInteger(weaponPosField(n), pos);
    }
    return record;
}

QStringList column(const WeaponList &weapons, int column)
{
    QStringList cells;
    for (int row = 0; row < weapons.count(); ++row)
        cells.append(weapons.cell(row, column));
    return cells;
}

// The members are set up in the order declared and before the constructor's body, so the catalogue
// and both targets are ready when LoadWeapons fills them.
struct Loaded {
    EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    CriticalSlots criticals;
    QStringList messages;

    explicit Loaded(const DesignRecord &record)
    {
        LoadWeapons(record, catalog, weapons, criticals,
                    [this](const QString &m) { messages.append(m); });
    }
    QList<int> freeCounts() const
    {
        QList<int> counts;
        for (int location = 1; location <= 8; ++location)
            counts.append(criticals.CountFreeSlots(location));
        return counts;
    }
};

} // namespace

class TestWeaponStorage : public QObject {
    Q_OBJECT

private slots:
    void loadScansEverySlot();
    void loadPlacesInStoredOrderAndClosesGaps();
    void overfullLoadReportsAndGoesOn();
    void storePacksAndSkipsFreedRows();
    void storeNeverWritesPastThirtyTwo();
    void deleteFreesSlotsAndClosesUp();
};

void TestWeaponStorage::loadScansEverySlot()
{
    // Seven slots give five rows: the blank code in 5 and the unknown GONE in 7 are passed over
    // without a message. Spaces around ARC are trimmed.
    const MemoryRecord record = recordWith({
        {2, u"  ARC "_s, 3},
        {5, u"   "_s, 3},
        {7, u"GONE"_s, 4},
        {9, u"FLK"_s, 0},
        {12, u"AM1"_s, 9},
        {20, u"AM2"_s, 12},
        {32, u"CLR"_s, 8},
    });
    const Loaded loaded(record);
    QCOMPARE(column(loaded.weapons, WeaponList::Code),
             (QStringList{u"ARC"_s, u"FLK"_s, u"AM1"_s, u"AM2"_s, u"CLR"_s}));
    // A rear torso has no slots of its own: listed under its code, placed nowhere.
    QCOMPARE(column(loaded.weapons, WeaponList::Pos),
             (QStringList{u"LT"_s, u"???"_s, u"CTr"_s, u"???"_s, u"RA"_s}));
    // The first entry is location 1. ARC takes two of the twelve slots in location 3 and leaves
    // 10; location 4 keeps 12, as GONE was not placed.
    QCOMPARE(loaded.freeCounts(), (QList<int>{1, 2, 10, 12, 2, 2, 10, 8}));
    QVERIFY(loaded.messages.isEmpty());
}

void TestWeaponStorage::loadPlacesInStoredOrderAndClosesGaps()
{
    MemoryRecord record = recordWith({{1, u"SLG"_s, 3}, {2, u"FLK"_s, 3}, {3, u"SLG"_s, 3}});
    Loaded first(record);
    // Freeing the middle item leaves a gap at slot 12...
    DeleteWeaponRow(1, first.catalog, first.weapons, first.criticals, {});
    QVERIFY(first.criticals.isFree(12));
    StoreWeapons(first.weapons, record);

    // ...which the reload closes: items pack from the top in stored order.
    const Loaded again(record);
    // At first the items held 15 to 13, 12 and 11 to 9. Without the Flicker, the second Slugger
    // moves up to 12 to 10.
    for (int index = 15; index >= 10; --index)
        QCOMPARE(again.criticals.slot(index).content, u"Slugger"_s);
    QCOMPARE(again.freeCounts(), first.freeCounts());
}

void TestWeaponStorage::overfullLoadReportsAndGoesOn()
{
    const MemoryRecord record = recordWith({{1, u"SLG"_s, 5}, {2, u"FLK"_s, 1}, {3, u"FLK"_s, 1}});
    const Loaded loaded(record);
    // Location 5 has two free slots for a Slugger that needs three, and location 1 has one for two
    // Flickers. That makes two messages, yet the three rows stay listed and the slots that were
    // there are filled.
    QCOMPARE(loaded.messages,
             QStringList(2, u"BUG: Location should have enough slots left but hasn't"_s));
    QCOMPARE(loaded.weapons.count(), 3);
    QCOMPARE(loaded.criticals.slot(28).content, u"Slugger"_s);
    QCOMPARE(loaded.criticals.slot(1).content, u"Flicker"_s);
}

void TestWeaponStorage::storePacksAndSkipsFreedRows()
{
    MemoryRecord record = recordWith({{30, u"OLD"_s, 4}});
    WeaponList weapons;
    const EquipmentCatalog catalog = sampleCatalog();
    for (const auto &[code, pos] : QList<std::pair<QString, QString>>{{u"ARC"_s, u"LT"_s},
                                                                      {u"FLK"_s, u"---"_s},
                                                                      {u"SLG"_s, u"___"_s},
                                                                      {u"AM1"_s, u"???"_s},
                                                                      {u"AM2"_s, u"RTr"_s},
                                                                      {u"CLR"_s, u"RA"_s}})
        weapons.addEquipment(*catalog.find(code), pos);

    QCOMPARE(StoreWeapons(weapons, record), 5);
    const Stored expected{
        {1, u"ARC"_s, 3}, {2, u"SLG"_s, 0}, {3, u"AM1"_s, 0}, {4, u"AM2"_s, 11}, {5, u"CLR"_s, 8}};
    for (const auto &[n, code, pos] : expected) {
        QCOMPARE(record.text(weaponField(n)), code);
        QCOMPARE(record.integer(weaponPosField(n)), pos);
    }
    // Slots after the last stored row must be cleared, which removes the OLD left in 30.
    for (int n = 6; n <= WeaponSlotCount; ++n) {
        QCOMPARE(record.value(weaponField(n)), QVariant(u""_s));
        QCOMPARE(record.value(weaponPosField(n)), QVariant(0));
    }
}

void TestWeaponStorage::storeNeverWritesPastThirtyTwo()
{
    MemoryRecord record;
    WeaponList weapons;
    // Row 0 is freed and must not use up a slot, so FLK1 lands in slot 1 and FLK32 in slot 32,
    // while FLK33 to FLK39 are left out.
    for (int i = 0; i < 40; ++i)
        weapons.AddWeaponRow(u"F"_s, i == 0 ? u"---"_s : u"H"_s, 0, 0, 0.5f, 0, 0, 0, 0, 0.0f, 0,
                             u"FLK%1"_s.arg(i));
    QCOMPARE(StoreWeapons(weapons, record), WeaponSlotCount);
    QCOMPARE(record.text(weaponField(1)), u"FLK1"_s);
    QCOMPARE(record.text(weaponField(32)), u"FLK32"_s);
    QVERIFY(!record.values().contains(weaponField(33)));
}

void TestWeaponStorage::deleteFreesSlotsAndClosesUp()
{
    // GONE gets no row on loading, so CLR is row 0 and ARC row 1.
    const MemoryRecord record = recordWith({{1, u"CLR"_s, 3}, {2, u"GONE"_s, 0}, {3, u"ARC"_s, 2}});
    Loaded loaded(record);
    QStringList messages;
    const MessageSink sink = [&](const QString &m) { messages.append(m); };
    DeleteWeaponRow(0, loaded.catalog, loaded.weapons, loaded.criticals, sink);
    QCOMPARE(loaded.criticals.CountFreeSlots(3), 12);
    QCOMPARE(column(loaded.weapons, WeaponList::Code), QStringList{u"ARC"_s});

    // A row whose code the catalog lost still goes, after the message.
    loaded.weapons.AddWeaponRow(u"?"_s, u"LT"_s, 0, 0, 1.0f, 0, 0, 0, 0, 0.0f, 0, u"GONE"_s);
    DeleteWeaponRow(1, loaded.catalog, loaded.weapons, loaded.criticals, sink);
    // A single message in total also shows that the first deletion reported nothing.
    QCOMPARE(messages, QStringList{u"BUG: Wrong parameters passed to RemoveWeapon()"_s});
    QCOMPARE(loaded.weapons.count(), 1);
}

QTEST_GUILESS_MAIN(TestWeaponStorage)
#include "tst_weaponstorage.moc"
