#include "ModelFixtures.h"
#include "model/NumberFormat.h"
#include "model/WeaponList.h"
#include "model/WeightBudget.h"

#include <QTest>

using namespace Qt::StringLiterals;

using FieldChanges = QList<std::pair<QString, QVariant>>;
// Structure, reactor, heat sinks, armour, MASC, equipment, total, available.
using Shown = QStringList;

namespace {

Shown shown(const WeightBudget &b)
{
    const QLocale c = QLocale::c();
    return {formatWeight(b.structure, c), formatWeight(b.engine, c),   formatWeight(b.heatSinks, c),
            formatWeight(b.armor, c),     formatWeight(b.masc, c),     formatWeight(b.equipment, c),
            formatWeight(b.total, c),     formatWeight(b.available, c)};
}

} // namespace

class TestWeightBudget : public QObject {
    Q_OBJECT

private slots:
    void budget_data();
    void budget();
    void equipmentIsLeftOutOfTheFillBudget();
};

void TestWeightBudget::budget_data()
{
    QTest::addColumn<FieldChanges>("changes");
    QTest::addColumn<int>("equipmentRows");
    QTest::addColumn<Shown>("expected");

    QTest::newRow("new design") << FieldChanges{} << 0
                                << Shown{u"7.50"_s, u"19.00"_s, u"6.00"_s,  u"14.06"_s,
                                         u"0.00"_s, u"0.00"_s,  u"52.56"_s, u"22.44"_s};
    QTest::newRow("endo steel") << FieldChanges{{u"EndoSteel"_s, true}} << 0
                                << Shown{u"3.75"_s, u"19.00"_s, u"6.00"_s,  u"14.06"_s,
                                         u"0.00"_s, u"0.00"_s,  u"48.81"_s, u"26.19"_s};
    QTest::newRow("XL reactor") << FieldChanges{{u"XLEngine"_s, true}} << 0
                                << Shown{u"7.50"_s, u"9.50"_s, u"6.00"_s,  u"14.06"_s,
                                         u"0.00"_s, u"0.00"_s, u"43.06"_s, u"31.94"_s};
    QTest::newRow("8 heat sinks weigh -2")
        << FieldChanges{{u"HS"_s, 8}} << 0 << Shown{u"7.50"_s, u"19.00"_s, u"-2.00"_s, u"14.06"_s,
                                                    u"0.00"_s, u"0.00"_s,  u"44.56"_s, u"30.44"_s};
    QTest::newRow("MASC in era IS") << FieldChanges{{u"MASC"_s, true}, {u"Era"_s, u"IS"_s}} << 0
                                    << Shown{u"7.50"_s, u"19.00"_s, u"6.00"_s,  u"14.06"_s,
                                             u"3.75"_s, u"0.00"_s,  u"56.31"_s, u"18.69"_s};
    QTest::newRow("DHS, Quad and TSM weigh nothing")
        << FieldChanges{{u"DHS"_s, true}, {u"Quad"_s, true}, {u"TSM"_s, true}} << 0
        << Shown{u"7.50"_s, u"19.00"_s, u"6.00"_s,  u"14.06"_s,
                 u"0.00"_s, u"0.00"_s,  u"52.56"_s, u"22.44"_s};
    // Four 7-ton items make the design 5.56 t too heavy.
    QTest::newRow("overweight") << FieldChanges{} << 4
                                << Shown{u"7.50"_s, u"19.00"_s, u"6.00"_s,  u"14.06"_s,
                                         u"0.00"_s, u"28.00"_s, u"80.56"_s, u"-5.56"_s};
    QTest::newRow("tonnage without structure row")
        << FieldChanges{{u"MaxTonnage"_s, 73}} << 0
        << Shown{u"7.30"_s, u"19.00"_s, u"6.00"_s,  u"14.06"_s,
                 u"0.00"_s, u"0.00"_s,  u"52.36"_s, u"20.64"_s};
}

void TestWeightBudget::budget()
{
    QFETCH(FieldChanges, changes);
    QFETCH(int, equipmentRows);
    QFETCH(Shown, expected);
    MemoryRecord record = newDesign();
    for (const auto &[field, value] : changes)
        record.setValue(field, value);
    WeaponList weapons;
    for (int i = 0; i < equipmentRows; ++i)
        weapons.AddWeaponRow(u"Slugger"_s, u"___"_s, 3, 0, 7.0f, 3, 6, 12, 18, 9.0f, 1000,
                             u"SLG"_s);

    const WeightBudget budget = computeWeightBudget(record, weapons);
    QCOMPARE(shown(budget), expected);
    QCOMPARE(budget.cockpit, 3.0f);
    QCOMPARE(budget.gyro, 3.0f);
    QCOMPARE(budget.jumpJets, 0.0f);
}

void TestWeightBudget::equipmentIsLeftOutOfTheFillBudget()
{
    MemoryRecord record = newDesign({{u"Ferro", true}, {u"JJ", 3}});
    WeaponList weapons;
    for (float tons : {0.3f, 12.3f, 0.5f})
        weapons.AddWeaponRow(u"X"_s, u"___"_s, 0, 0, tons, 0, 0, 0, 0, 0.0f, 0, u"X"_s);
    // Compared as doubles, so each figure must match to its last bit (QCOMPARE
    // on floats allows 1 part in 10^5). 0.3 + 12.3 + 0.5 = 13.1 t; each partial
    // sum is single precision, and the last lands on the float nearest 13.1.
    QCOMPARE(double(EquipmentWeight(weapons)), double(13.1f));

    // Without equipment: structure 7.5 + cockpit 3 + reactor 19 + gyroscope 3
    // + three 1-ton jets 3 + six heat sinks beyond the free ten 6 = 41.5 t, and
    // the 225 armour points at 16 a ton, 1.2 for one in ferro: 225 / 16 / 1.2 =
    // 11.71875 t. Together 53.21875 t, which leaves 75 - 53.21875 = 21.78125 t.
    QCOMPARE(double(WeightWithoutEquipment(record)), 53.21875);
    QCOMPARE(double(FreeTonnageWithoutEquipment(record)), 21.78125);
    // The budget's total counts the equipment: 53.21875 + 13.1 = 66.31875 t.
    QCOMPARE(double(computeWeightBudget(record, weapons).total), double(66.31875f));
}

QTEST_GUILESS_MAIN(TestWeightBudget)
#include "tst_weightbudget.moc"
