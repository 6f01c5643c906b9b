/*
 * Tests the summary that is computed from a design record, a weapon list, the equipment catalogue
 * and a locale. The result carries finished label texts, the damage points and the turret flag, so
 * most checks compare formatted text and depend on rounding as well as on arithmetic. The first
 * tests use the standard 75-ton design with small changes; the later ones feed in weapons, records
 * full of unusable values, and items whose stored figures exceed single precision. Labels are
 * looked up by name, and an unknown name gives empty text.
 */
#include "ModelFixtures.h"
#include "model/DesignFields.h"
#include "model/EquipmentFields.h"
#include "model/Summary.h"
#include "model/WeaponList.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Stands between amount and euro sign in the German cost text, where an ordinary space would not
// compare equal.
const QString nbsp = QString(QChar(0x00A0));
}

class TestSummary : public QObject {
    Q_OBJECT

private slots:
    void newDesign_data();
    void newDesign();
    void ferroArmorLabel_data();
    void ferroArmorLabel();
    void weightClass_data();
    void weightClass();
    void combatLabelsFollowTheList();
    void turretBoxFollowsQuad();
    void everyLabelIsWrittenForAnyRecord_data();
    void everyLabelIsWrittenForAnyRecord();
    void extremeStoredItemsGiveFiniteFigures();
};

void TestSummary::newDesign_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // Adds one row per label and puts locale and label into the row name, so a failure names the
    // label that went wrong.
    const auto en = [](const char16_t *label, const QString &text) {
        QTest::addRow("en_US %s", qPrintable(QString::fromUtf16(label)))
            << u"en_US"_s << QString::fromUtf16(label) << text;
    };
    en(u"lblWeightIS", u"7.50"_s);
    en(u"lblWeightCockpit", u"3.00"_s);
    en(u"lblWeightEngine", u"19.00"_s);
    en(u"lblWeightGyro", u"3.00"_s);
    en(u"lblWeightJJ", u"0.00"_s);
    en(u"lblWeightHS", u"6.00"_s);
    // The eight location weights further down add up to this before rounding: 0.5625 + 3 + 2 x
    // 1.9375 + 2 x 1.3125 + 2 x 2 = 14.0625. Summing the printed, rounded texts gives 14.06 only
    // by way of small errors that cancel.
    en(u"lblWeightArmor", u"14.06"_s);
    en(u"lblWeightMASC", u"0.00"_s);
    en(u"lblWeightEquipment", u"0.00"_s);
    // Sums are taken on unrounded weights: 7.5 + 3 + 19 + 3 + 6 + 14.0625 = 52.5625, which leaves
    // 22.4375 of the 75 tons and prints as 22.44.
    en(u"lblWeightSum", u"52.56"_s);
    en(u"lblWeightAvailable", u"22.44"_s);
    en(u"lblAWH", u"0.56"_s);
    en(u"lblAWCT", u"3.00"_s);
    en(u"lblAWLT", u"1.94"_s);
    en(u"lblAWRT", u"1.94"_s);
    en(u"lblAWLA", u"1.31"_s);
    en(u"lblAWRA", u"1.31"_s);
    en(u"lblAWLL", u"2.00"_s);
    en(u"lblAWRL", u"2.00"_s);
    en(u"lblRunning", u"6"_s);
    en(u"lblJumping", u"0"_s);
    en(u"lblClass", u"Heavy Mech"_s);
    en(u"lblMaxHeatBuildup", u"0"_s);
    en(u"lblMinRange", u"0"_s);
    en(u"lblMaxRange", u"0"_s);
    en(u"lblMaxDamage", u"0"_s);
    en(u"lblOptRangeMin", u"0"_s);
    // With no weapons in the list the best range is still given, as 0 to 32.
    en(u"lblOptRangeMax", u"32"_s);
    en(u"lblCostSensors", u"$150,000.00"_s);
    en(u"lblCostArmsLower", u"$0.00"_s);
    en(u"lblCostEngine", u"$1,500,000.00"_s);
    en(u"lblCostGyro", u"$900,000.00"_s);
    en(u"lblCostHS", u"$12,000.00"_s);
    // 14.0625 tons at 10,000 each, so the cost also uses the unrounded weight; 14.06 tons would
    // give 140,600.
    en(u"lblCostArmor", u"$140,625.00"_s);
    // Subtotal 3,200,125; 1.75 times it is 5,600,218.75, which single precision
    // stores as 5,600,219 (the tie goes to the even neighbour).
    en(u"lblCostAssembly", u"$5,600,219.00"_s);
    // Subtotal plus the already rounded assembly cost: 3,200,125 + 5,600,219.
    en(u"lblCostTotal", u"$8,800,344.00"_s);

    const auto de = [](const char16_t *label, const QString &text) {
        QTest::addRow("de_DE %s", qPrintable(QString::fromUtf16(label)))
            << u"de_DE"_s << QString::fromUtf16(label) << text;
    };
    de(u"lblWeightArmor", u"14,06"_s);
    de(u"lblWeightAvailable", u"22,44"_s);
    de(u"lblCostTotal", u"8.800.344,00"_s + nbsp + u"€"_s);
}

void TestSummary::newDesign()
{
    QFETCH(QString, locale);
    QFETCH(QString, label);
    QFETCH(QString, text);
    // The :: picks the fixture function, since inside the class the slot of the same name hides
    // it. The weapon list is empty, so every figure comes from the record.
    const Summary summary =
        computeSummary(::newDesign(), WeaponList(), sampleCatalog(), QLocale(locale));
    QCOMPARE(summary.label(label), text);
}

void TestSummary::ferroArmorLabel_data()
{
    QTest::addColumn<QString>("era");
    QTest::addColumn<QString>("centerTorso");

    // The centre torso weighs 3.00 tons in the standard design: 3 / 1.12 is 2.679 and 3 / 1.2 is
    // 2.5.
    QTest::newRow("IS divides by 1.12") << u"IS"_s << u"2.68"_s;
    QTest::newRow("Clan divides by 1.2") << u"Clan"_s << u"2.50"_s;
}

void TestSummary::ferroArmorLabel()
{
    QFETCH(QString, era);
    QFETCH(QString, centerTorso);
    MemoryRecord record = ::newDesign({{u"Ferro", true}});
    record.setText(u"Era"_s, era);
    const Summary summary = computeSummary(record, WeaponList(), sampleCatalog(), QLocale::c());
    QCOMPARE(summary.label(u"lblAWCT"_s), centerTorso);
}

void TestSummary::weightClass_data()
{
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<QString>("text");

    // Both edges of each class are listed, so moving a limit by one ton fails: 100 is still
    // Assault but 101 is not, and 79 is Heavy where 80 is Assault. Tonnages below 10, negative
    // ones included, share the last name.
    const QList<std::pair<int, QString>> rows{
        {105, u"Munchkin"_s}, {101, u"Munchkin"_s}, {100, u"Assault"_s}, {80, u"Assault"_s},
        {79, u"Heavy"_s},     {60, u"Heavy"_s},     {59, u"Medium"_s},   {40, u"Medium"_s},
        {39, u"Light"_s},     {10, u"Light"_s},     {9, u"Cheat"_s},     {0, u"Cheat"_s},
        {-5, u"Cheat"_s},
    };
    for (const auto &[tonnage, name] : rows)
        QTest::addRow("%d", tonnage) << tonnage << name + u" Mech"_s;
}

void TestSummary::weightClass()
{
    QFETCH(int, tonnage);
    QFETCH(QString, text);
    const Summary summary = computeSummary(::newDesign({{u"MaxTonnage", tonnage}}), WeaponList(),
                                           sampleCatalog(), QLocale::c());
    QCOMPARE(summary.label(u"lblClass"_s), text);
}

void TestSummary::combatLabelsFollowTheList()
{
    const EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    for (const QString &code : {u"SLG"_s, u"AM2"_s, u"ARC"_s, u"BIG"_s})
        weapons.addEquipment(*catalog.find(code), u"___"_s);
    const Summary summary = computeSummary(::newDesign({{u"JJ", 2}, {u"Walking", 1}}), weapons,
                                           catalog, QLocale(u"en_US"_s));
    QCOMPARE(summary.label(u"lblWeightEquipment"_s), u"25.00"_s);
    // Two jets are fitted, but jumping cannot exceed the walking speed of 1.
    QCOMPARE(summary.label(u"lblJumping"_s), u"1"_s);
    QCOMPARE(summary.label(u"lblMaxHeatBuildup"_s), u"8"_s);
    QCOMPARE(summary.label(u"lblMinRange"_s), u"0"_s);
    QCOMPARE(summary.label(u"lblMaxRange"_s), u"40"_s);
    QCOMPARE(summary.label(u"lblMaxDamage"_s), u"48"_s);
    QCOMPARE(summary.label(u"lblOptRangeMin"_s), u"3"_s);
    QCOMPARE(summary.label(u"lblOptRangeMax"_s), u"15"_s);
    // Damage differs with range: the peak of 48 is already reached in the third entry, in line
    // with a best range that starts at 3, and is higher than at either end of the list.
    QCOMPARE(summary.damagePoints.front(), 28);
    QCOMPARE(summary.damagePoints[2], 48);
    QCOMPARE(summary.damagePoints.back(), 20);
    QCOMPARE(summary.label(u"lblCostEquipment"_s), u"$1,222,000.00"_s);
}

void TestSummary::turretBoxFollowsQuad()
{
    const EquipmentCatalog catalog = sampleCatalog();
    // The plain design must leave the box disabled and Quad alone must enable it, so both halves
    // are needed to show that the flag follows the field.
    QVERIFY(!computeSummary(::newDesign(), WeaponList(), catalog, QLocale::c()).turretEnabled);
    QVERIFY(computeSummary(::newDesign({{u"Quad", true}}), WeaponList(), catalog, QLocale::c())
                .turretEnabled);
}

void TestSummary::everyLabelIsWrittenForAnyRecord_data()
{
    QTest::addColumn<QVariant>("fill");

    // Nothing stored at all, the way a search that finds nothing reads.
    QTest::newRow("empty") << QVariant();
    QTest::newRow("INT_MAX everywhere") << QVariant(std::numeric_limits<int>::max());
    QTest::newRow("INT_MIN everywhere") << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("garbage text everywhere") << QVariant(u"x1"_s);
}

void TestSummary::everyLabelIsWrittenForAnyRecord()
{
    QFETCH(QVariant, fill);
    MemoryRecord record;
    for (const FieldDef &field : designFields())
        if (field.kind == FieldKind::Integer && fill.isValid())
            record.setValue(field.name, fill);
    const EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    weapons.addEquipment(*catalog.find(u"SLG"_s), u"___"_s);
    weapons.addEquipment(*catalog.find(u"AM2"_s), u"___"_s);

    const Summary summary = computeSummary(record, weapons, catalog, QLocale(u"en_US"_s));
    // Equal counts together with a text for every known name mean that no label is left out and
    // none is written under an unlisted name.
    QCOMPARE(summary.labels.size(), summaryLabelNames().size());
    for (const QString &name : summaryLabelNames())
        QVERIFY2(!summary.label(name).isEmpty(), qPrintable(name));
    QCOMPARE(summary.label(u"lblNoSuchLabel"_s), QString());
    // An empty record and unreadable text must both end in the lowest class instead of leaving the
    // label blank.
    if (!fill.isValid() || fill.typeId() == QMetaType::QString)
        QCOMPARE(summary.label(u"lblClass"_s), u"Cheat Mech"_s);
}

// Items read from a table whose Weight and CV hold 1e308 and -1e308: every
// cell and label keeps a number, however the figures add up.
void TestSummary::extremeStoredItemsGiveFiniteFigures()
{
    EquipmentCatalog catalog = sampleCatalog();
    // Clones a catalogue item under a new code, writes the figures through the field setters and
    // adds the clone to the catalogue. The capture is by reference because computeSummary and the
    // lookup of HVY below need to see the added items.
    const auto stored = [&catalog](const char16_t *code, double weight, double cv) {
        EquipmentItem item = *catalog.find(u"ARC"_s);
        item.code = QString::fromUtf16(code);
        findEquipmentField(u"Weight"_s)->set(item, weight);
        findEquipmentField(u"CV"_s)->set(item, cv);
        catalog.add(item);
        return item;
    };
    WeaponList weapons;
    // Two HVY rows would push a single-precision sum past the largest float, and NEG pulls the
    // other way. The first call must come first, since it creates the HVY item that the second
    // looks up.
    weapons.addEquipment(stored(u"HVY", 1e308, -1e308), u"___"_s);
    weapons.addEquipment(*catalog.find(u"HVY"_s), u"___"_s);
    weapons.addEquipment(stored(u"NEG", -1e308, 1e308), u"___"_s);

    const Summary summary = computeSummary(::newDesign(), weapons, catalog, QLocale(u"en_US"_s));
    // Works on the formatted text and ignores case, because the spelling of infinity and NaN can
    // vary with the formatter.
    const auto finite = [](const QString &text) {
        return !text.contains(u"inf"_s, Qt::CaseInsensitive) &&
               !text.contains(u"nan"_s, Qt::CaseInsensitive);
    };
    for (const QString &name : summaryLabelNames())
        QVERIFY2(finite(summary.label(name)), qPrintable(name + u": "_s + summary.label(name)));
    for (int row = 0; row < weapons.count(); ++row) {
        for (int column : {int(WeaponList::Tons), int(WeaponList::CV)})
            QVERIFY2(finite(weapons.cell(row, column)), qPrintable(weapons.cell(row, column)));
    }
    // Being finite is not enough: 1e308 has to be held at the largest float, not reset to 0 or
    // some other number.
    QCOMPARE(weapons.cellFloat(0, WeaponList::Tons), std::numeric_limits<float>::max());
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
