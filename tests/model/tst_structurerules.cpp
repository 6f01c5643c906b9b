/*
 * Pins the construction tables that turn tonnage, engine rating and jump jet count into structure
 * points and tons. Expected values are written out as literals for the most part, so an edit to a
 * table entry shows up here. Rows concentrate on range edges, on values that fall between entries,
 * and on integer extremes. The MASC test alone goes through a design record, because that weight
 * also depends on stored fields. Float comparisons by QCOMPARE allow a small relative difference,
 * but an expected 0 has to be met exactly.
 */
#include "ModelFixtures.h"
#include "model/ComponentWeights.h"
#include "model/StructureRules.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// The fixed construction tables: structure rows and the component weights.
class TestStructureRules : public QObject {
    Q_OBJECT

private slots:
    void structureTable_data();
    void structureTable();
    void structureWeight_data();
    void structureWeight();
    void engineWeight_data();
    void engineWeight();
    void gyroWeight_data();
    void gyroWeight();
    void jumpJetWeight_data();
    void jumpJetWeight();
    void mascWeight_data();
    void mascWeight();
};

// The figures follow no single formula: from 65 to 70 tons the side torso stays at 15 while the
// arm goes from 10 to 11. That is why the rows with uneven steps are listed.
void TestStructureRules::structureTable_data()
{
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<int>("centerTorso");
    QTest::addColumn<int>("sideTorso");
    QTest::addColumn<int>("arm");
    QTest::addColumn<int>("leg");
    QTest::addColumn<float>("tons");

    QTest::newRow("10, first row") << 10 << true << 4 << 3 << 1 << 2 << 1.0f;
    QTest::newRow("25, torso jumps by 2") << 25 << true << 8 << 6 << 4 << 6 << 2.5f;
    QTest::newRow("40, side torso jumps by 2") << 40 << true << 12 << 10 << 6 << 10 << 4.0f;
    QTest::newRow("65, arm stays") << 65 << true << 21 << 15 << 10 << 15 << 6.5f;
    QTest::newRow("70, side torso stays") << 70 << true << 22 << 15 << 11 << 15 << 7.0f;
    QTest::newRow("75") << 75 << true << 23 << 16 << 12 << 16 << 7.5f;
    QTest::newRow("100, last row") << 100 << true << 31 << 21 << 17 << 21 << 10.0f;
    // These fall below, between and above the rows, or are negative or extreme. The lookup must
    // report no row instead of taking the nearest one. The zeros only fill the columns and are not
    // compared.
    for (int off : {5, 9, 73, 105, 120, 0, -5, std::numeric_limits<int>::max(),
                    std::numeric_limits<int>::min()})
        QTest::addRow("%d, no row", off) << off << false << 0 << 0 << 0 << 0 << 0.0f;
}

void TestStructureRules::structureTable()
{
    QFETCH(int, tonnage);
    QFETCH(bool, hasRow);
    const auto row = LookupInternalStructure(tonnage);
    // This has to come before any use of row: a failed QCOMPARE leaves the test, and a correctly
    // missing row ends it just below.
    QCOMPARE(row.has_value(), hasRow);
    if (!row)
        return;
    QFETCH(int, centerTorso);
    QFETCH(int, sideTorso);
    QFETCH(int, arm);
    QFETCH(int, leg);
    QFETCH(float, tons);
    QCOMPARE(row->centerTorso, centerTorso);
    QCOMPARE(row->sideTorso, sideTorso);
    QCOMPARE(row->arm, arm);
    QCOMPARE(row->leg, leg);
    QCOMPARE(row->tons, tons);
}

void TestStructureRules::structureWeight_data()
{
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<bool>("endo");
    QTest::addColumn<bool>("turret");
    QTest::addColumn<float>("tons");

    // Endo halves the base weight and a turret adds half of what is left: 7.5 x 0.5 x 1.5 is
    // 5.625.
    QTest::newRow("75 standard") << 75 << false << false << 7.5f;
    QTest::newRow("75 endo") << 75 << true << false << 3.75f;
    QTest::newRow("75 turret") << 75 << false << true << 11.25f;
    QTest::newRow("75 endo and turret") << 75 << true << true << 5.625f;
    QTest::newRow("10 endo and turret") << 10 << true << true << 0.75f;
    // Off the table the weight follows tonnage / 10, so the budget stays usable.
    QTest::newRow("73 off the table") << 73 << false << false << 7.3f;
    // The expected value halves the figure after it was rounded to single precision, in the same
    // order as the result it is compared with.
    QTest::newRow("73 endo") << 73 << true << false << float(double(7.3f) * 0.5);
    QTest::newRow("120 above the table") << 120 << false << false << 12.0f;
    QTest::newRow("0") << 0 << false << true << 0.0f;
    // Zero and negative tonnage both weigh nothing, so the weight budget is never credited with
    // negative structure.
    QTest::newRow("negative") << -40 << true << false << 0.0f;
    QTest::newRow("INT_MAX") << std::numeric_limits<int>::max() << false << false
                             << float(std::numeric_limits<int>::max() / 10.0);
}

void TestStructureRules::structureWeight()
{
    QFETCH(int, tonnage);
    QFETCH(bool, endo);
    QFETCH(bool, turret);
    QFETCH(float, tons);
    QCOMPARE(StructureWeight(tonnage, endo, turret), tons);
}

void TestStructureRules::engineWeight_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<bool>("xl");
    QTest::addColumn<float>("tons");

    // The figure returned for a rating that no range covers. It is an ordinary weight, not an
    // error code, so it goes through the XL halving like any other.
    const float impossible = 99.9f;
    QTest::newRow("0") << 0 << false << 0.0f;
    QTest::newRow("5, below the first range") << 5 << false << impossible;
    QTest::newRow("10") << 10 << false << 0.5f;
    // A range covers every rating between its ends, so 12 weighs the same as 10 and 25. The gaps
    // between ranges, such as 26 to 29, are not bridged to a neighbour.
    QTest::newRow("12 inside 10-25") << 12 << false << 0.5f;
    QTest::newRow("25") << 25 << false << 0.5f;
    QTest::newRow("26 between ranges") << 26 << false << impossible;
    QTest::newRow("29 between ranges") << 29 << false << impossible;
    QTest::newRow("30") << 30 << false << 1.0f;
    QTest::newRow("48 between ranges") << 48 << false << impossible;
    QTest::newRow("170") << 170 << false << 6.0f;
    // 5 rating points cost a full ton here, as they do again from 270 to 275, so these entries
    // cannot be interpolated from a half-ton step.
    QTest::newRow("175, a full ton more") << 175 << false << 7.0f;
    QTest::newRow("205") << 205 << false << 8.5f;
    QTest::newRow("270") << 270 << false << 14.5f;
    QTest::newRow("275, a full ton more") << 275 << false << 15.5f;
    QTest::newRow("300") << 300 << false << 19.0f;
    QTest::newRow("300 XL") << 300 << true << 9.5f;
    QTest::newRow("400") << 400 << false << 52.5f;
    QTest::newRow("400 XL") << 400 << true << 26.25f;
    // 99.9 halved is 49.95, so a caller looking for the marker must allow for both figures.
    QTest::newRow("26 XL halves the marker too") << 26 << true << 49.95f;
    QTest::newRow("405") << 405 << false << impossible;
    QTest::newRow("negative") << -10 << false << impossible;
    QTest::newRow("INT_MAX") << std::numeric_limits<int>::max() << false << impossible;
}

void TestStructureRules::engineWeight()
{
    QFETCH(int, rating);
    QFETCH(bool, xl);
    QFETCH(float, tons);
    QCOMPARE(EngineWeight(rating, xl), tons);
}

void TestStructureRules::gyroWeight_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<float>("tons");

    // One ton per started hundred of rating: 300 gives 3 and 305 gives 4, while a rating of 0
    // needs no gyro at all.
    QTest::newRow("0") << 0 << 0.0f;
    QTest::newRow("5") << 5 << 1.0f;
    QTest::newRow("10") << 10 << 1.0f;
    QTest::newRow("100, exact hundred") << 100 << 1.0f;
    QTest::newRow("105") << 105 << 2.0f;
    QTest::newRow("150") << 150 << 2.0f;
    QTest::newRow("250") << 250 << 3.0f;
    QTest::newRow("300") << 300 << 3.0f;
    QTest::newRow("305") << 305 << 4.0f;
    QTest::newRow("400") << 400 << 4.0f;
    // The exact result, 21474836.47 rounded up, is 21474837. Floats of this size step by 2, so the
    // literal itself is stored as 21474836. Adding 99 in int before dividing would overflow for
    // this input.
    QTest::newRow("INT_MAX") << std::numeric_limits<int>::max() << 21474837.0f;
}

void TestStructureRules::gyroWeight()
{
    QFETCH(int, rating);
    QFETCH(float, tons);
    QCOMPARE(GyroWeight(rating), tons);
}

void TestStructureRules::jumpJetWeight_data()
{
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<int>("jets");
    QTest::addColumn<float>("tons");

    // A jet weighs 0.5 tons at 55, 1 ton from 60 to 85 and 2 tons at 90, so six jets on 90 tons
    // weigh 12.
    QTest::newRow("55 light") << 55 << 1 << 0.5f;
    QTest::newRow("60 middle") << 60 << 1 << 1.0f;
    QTest::newRow("85 middle") << 85 << 1 << 1.0f;
    QTest::newRow("90 heavy") << 90 << 1 << 2.0f;
    QTest::newRow("six on 90") << 90 << 6 << 12.0f;
    QTest::newRow("none") << 90 << 0 << 0.0f;
    QTest::newRow("INT_MAX jets") << 20 << std::numeric_limits<int>::max()
                                  << float(0.5 * std::numeric_limits<int>::max());
}

void TestStructureRules::jumpJetWeight()
{
    QFETCH(int, tonnage);
    QFETCH(int, jets);
    QFETCH(float, tons);
    QCOMPARE(JumpJetWeight(tonnage, jets), tons);
}

// For the 75-ton fixture design the two results are 75 / 20 = 3.75 and 75 / 25 = 3.
void TestStructureRules::mascWeight_data()
{
    QTest::addColumn<bool>("masc");
    QTest::addColumn<QString>("era");
    QTest::addColumn<float>("tons");

    QTest::newRow("IS") << true << u"IS"_s << 3.75f;
    // The match on IS is exact: lower-case "is" gets the lighter weight, just like the other eras.
    for (const QString &era : {u"Clan"_s, u"3025"_s, u"Varnholt"_s, u"NewTech"_s, u"is"_s, u""_s})
        QTest::addRow("era '%s'", qPrintable(era)) << true << era << 3.0f;
    QTest::newRow("without MASC") << false << u"IS"_s << 0.0f;
}

void TestStructureRules::mascWeight()
{
    QFETCH(bool, masc);
    QFETCH(QString, era);
    QFETCH(float, tons);
    MemoryRecord record = newDesign({{u"MASC", masc}});
    // Era is text, so it is set after the record is made and replaces whatever the fixture put
    // there.
    record.setText(u"Era"_s, era);
    QCOMPARE(MASCWeight(record), tons);
}

QTEST_GUILESS_MAIN(TestStructureRules)
#include "tst_structurerules.moc"
