/*
 * Checks the movement arithmetic against fixed tables: engine rating from walking speed and
 * tonnage, running speed, jump limit, and the pass that lowers walking speed until the engine
 * fits. Qt Test calls each _data slot first, then its partner once per row. The free functions
 * take plain numbers, while FitEngineToTonnage edits a record in place, so its test reads the
 * results back from there.
 */
#include "ModelFixtures.h"
#include "model/MovementRules.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
constexpr int intMax = std::numeric_limits<int>::max();
}

class TestMovementRules : public QObject {
    Q_OBJECT

private slots:
    void engineRating_data();
    void engineRating();
    void runningSpeed_data();
    void runningSpeed();
    void jumpingCapacity();
    void fitEngineToTonnage_data();
    void fitEngineToTonnage();
};

void TestMovementRules::engineRating_data()
{
    QTest::addColumn<int>("walking");
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<int>("rating");

    // The rating is walking times tonnage, rounded up to a multiple of 5 and at least 10: 1 x 73
    // gives 75, 1 x 7 gives 10.
    QTest::newRow("75 t walking 4") << 4 << 75 << 300;
    QTest::newRow("80 t walking 4") << 4 << 80 << 320;
    QTest::newRow("standing still is 10") << 0 << 10 << 10;
    QTest::newRow("10 t walking 40") << 40 << 10 << 400;
    QTest::newRow("10 t walking 41") << 41 << 10 << 410;
    QTest::newRow("off-grid tonnage rounds up to 5") << 1 << 73 << 75;
    QTest::newRow("off-grid below 10") << 1 << 7 << 10;
    QTest::newRow("negative product") << -3 << 50 << 10;
    // Saturation must also land on a multiple of 5, hence 2147483645 and not INT_MAX.
    QTest::newRow("huge product saturates") << intMax << intMax << intMax - intMax % 5;
}

void TestMovementRules::engineRating()
{
    QFETCH(int, walking);
    QFETCH(int, tonnage);
    QFETCH(int, rating);
    QCOMPARE(EngineRating(walking, tonnage), rating);
}

void TestMovementRules::runningSpeed_data()
{
    QTest::addColumn<int>("walking");
    QTest::addColumn<int>("running");

    // Not a plain ceiling of 1.5 times walking: halves go up through 11 (16.5 to 17), but from 13
    // on they go to the odd neighbour, 19.5 to 19 and 22.5 to 23.
    const int table[41] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 15, 17, 18, 19,
                           21, 23, 24, 25, 27, 29, 30, 31, 33, 35, 36, 37, 39, 41,
                           42, 43, 45, 47, 48, 49, 51, 53, 54, 55, 57, 59, 60};
    for (int w = 0; w <= 40; ++w)
        QTest::addRow("walking %d", w) << w << table[w];
    QTest::newRow("INT_MAX saturates") << intMax << intMax;
}

void TestMovementRules::runningSpeed()
{
    QFETCH(int, walking);
    QFETCH(int, running);
    QCOMPARE(RunningSpeed(walking), running);
}

void TestMovementRules::jumpingCapacity()
{
    // The leading :: is needed because the slot of the same name hides the free function.
    QCOMPARE(::jumpingCapacity(4, 6), 4);
    QCOMPARE(::jumpingCapacity(4, 3), 3);
    QCOMPARE(::jumpingCapacity(4, 0), 0);
}

void TestMovementRules::fitEngineToTonnage_data()
{
    QTest::addColumn<int>("tonnage");
    QTest::addColumn<int>("walking");
    QTest::addColumn<int>("walkingAfter");
    QTest::addColumn<int>("engineAfter");
    QTest::addColumn<bool>("lowered");

    // 85 x 5 is 425, above the limit of 400, so walking drops to 4 and the rating becomes 340.
    QTest::newRow("80 to 85 at walking 5") << 85 << 5 << 4 << 340 << true;
    QTest::newRow("95 to 100 at walking 4") << 100 << 4 << 4 << 400 << false;
    QTest::newRow("75 to 80 at walking 5") << 80 << 5 << 5 << 400 << false;
    QTest::newRow("stored rating is rewritten") << 75 << 4 << 4 << 300 << false;
    QTest::newRow("huge walking speed") << 10 << intMax << 40 << 400 << true;
    QTest::newRow("tonnage above 400") << 1000 << 3 << 0 << 10 << true;
    QTest::newRow("tonnage 0") << 0 << 5 << 5 << 10 << false;
    // A lower speed would only raise the product, so the speed drops to 0.
    QTest::newRow("negative tonnage and speed") << -5 << -100 << 0 << 10 << true;
}

void TestMovementRules::fitEngineToTonnage()
{
    QFETCH(int, tonnage);
    QFETCH(int, walking);
    QFETCH(int, walkingAfter);
    QFETCH(int, engineAfter);
    QFETCH(bool, lowered);
    MemoryRecord record = newDesign({{u"MaxTonnage", tonnage}, {u"Walking", walking}});
    // 250 matches no expected rating, so a call that left Engine alone would fail in every row.
    record.setInteger(u"Engine"_s, 250);
    QCOMPARE(FitEngineToTonnage(record), lowered);
    QCOMPARE(record.integer(u"Walking"_s), walkingAfter);
    QCOMPARE(record.integer(u"Engine"_s), engineAfter);
}

QTEST_GUILESS_MAIN(TestMovementRules)
#include "tst_movementrules.moc"
