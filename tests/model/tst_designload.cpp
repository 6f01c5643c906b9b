#include "ModelFixtures.h"
#include "model/DesignLoad.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stored slots by number: code and location index.
MemoryRecord designWith(const QList<std::tuple<int, QString, int>> &stored)
{
    MemoryRecord record = newDesign();
    for (const auto &[n, code, pos] : stored) {
        record.setText(weaponField(n), code);
        record.setInteger(weaponPosField(n), pos);
    }
    return record;
}

// The head holds one slot, the center torso two.
MemoryRecord overfilledDesign()
{
    return designWith({{1, u"FLK"_s, 1},
                       {2, u"FLK"_s, 1},
                       {3, u"GONE"_s, 2},
                       {4, u"ARC"_s, 5},
                       {5, u"SLG"_s, 2},
                       {6, u"FLK"_s, 1}});
}

QList<QStringList> cells(const WeaponList &weapons)
{
    QList<QStringList> rows;
    for (int row = 0; row < weapons.count(); ++row) {
        QStringList line;
        for (int column = 0; column < WeaponList::ColumnCount; ++column)
            line.append(weapons.cell(row, column));
        rows.append(line);
    }
    return rows;
}

// A freed slot keeps the hint of what filled it last, so only what the slots
// hold is compared.
QStringList slotTexts(const CriticalSlots &criticals)
{
    QStringList texts;
    for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
        texts.append(criticals.slot(index).content +
                     (criticals.slot(index).colour == SlotColour::Blue ? u" (blue)"_s : QString()));
    return texts;
}

} // namespace

class TestDesignLoad : public QObject {
    Q_OBJECT

private slots:
    void messagesNameTheListRowsThatDidNotFit();
    void aLoadKeepsNothingOfTheDesignBefore();
    void figuresAndCellsAreInTheLoadersNotation();
};

void TestDesignLoad::messagesNameTheListRowsThatDidNotFit()
{
    // The unknown code is not listed, so the rows after it are not the slot
    // numbers less one.
    const EquipmentCatalog catalog = sampleCatalog();
    DesignLoader loader(catalog);
    const LoadedDesign &loaded = loader.load(overfilledDesign());
    QCOMPARE(loaded.weapons.count(), 5);
    QCOMPARE(loaded.messages.overfilledRows, (QList<int>{1, 3, 4}));
    QCOMPARE(loaded.messages.texts,
             QStringList(3, u"BUG: Location should have enough slots left but hasn't"_s));
}

void TestDesignLoad::aLoadKeepsNothingOfTheDesignBefore()
{
    // A report worker and the window load design after design into the same
    // objects; each must come out as a fresh load would make it.
    const EquipmentCatalog catalog = sampleCatalog();
    const MemoryRecord plain =
        designWith({{1, u"CLR"_s, 3}, {2, u"FLK"_s, 5}, {3, u"AM1"_s, 9}, {4, u"TAG"_s, 0}});

    DesignLoader reused(catalog);
    reused.load(overfilledDesign());
    const LoadedDesign &again = reused.load(plain);
    DesignLoader fresh(catalog);
    const LoadedDesign &expected = fresh.load(plain);
    QCOMPARE(cells(again.weapons), cells(expected.weapons));
    QCOMPARE(slotTexts(again.criticals), slotTexts(expected.criticals));
    QCOMPARE(again.summary.labels, expected.summary.labels);
    QCOMPARE(again.summary.damagePoints, expected.summary.damagePoints);
    QVERIFY(again.messages.texts.isEmpty());
    QVERIFY(again.messages.overfilledRows.isEmpty());

    WeaponList weapons;
    CriticalSlots criticals;
    LoadMessages messages;
    loadDesignItems(overfilledDesign(), catalog, weapons, criticals, messages);
    loadDesignItems(plain, catalog, weapons, criticals, messages);
    QCOMPARE(cells(weapons), cells(expected.weapons));
    QCOMPARE(slotTexts(criticals), slotTexts(expected.criticals));
    QVERIFY(messages.texts.isEmpty());
    QVERIFY(messages.overfilledRows.isEmpty());
}

void TestDesignLoad::figuresAndCellsAreInTheLoadersNotation()
{
    const EquipmentCatalog catalog = sampleCatalog();
    DesignLoader loader(catalog, QLocale(u"de_DE"_s));
    const LoadedDesign &loaded = loader.load(designWith({{1, u"ARC"_s, 3}, {2, u"FLK"_s, 4}}));
    QCOMPARE(loaded.weapons.cell(0, WeaponList::CV), u"12,3"_s);
    QCOMPARE(loaded.weapons.cell(1, WeaponList::Tons), u"0,5"_s);
    QCOMPARE(loaded.summary.label(u"lblWeightEquipment"_s), u"5,50"_s);
}

QTEST_GUILESS_MAIN(TestDesignLoad)
#include "tst_designload.moc"
