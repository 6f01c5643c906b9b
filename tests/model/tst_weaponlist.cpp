/*
 * Checks a table model of weapons from both sides: the texts its cells show and the figures it
 * gives for the same cells. Rows come from a catalogue item through addEquipment or from bare
 * values through AddWeaponRow, and the list's locale at that moment decides how fractions are
 * written. A figure has to agree with its text as read in the current locale, so both setCell and
 * setLocale can change it. The later tests repeat figures and reuse an item's address, where
 * remembered texts must not come back out of date.
 */
#include "ModelFixtures.h"
#include "model/NumberFormat.h"
#include "model/WeaponList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <bit>
#include <limits>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test. A slot ending in _data fills a table for the slot it
// is named after, which then runs once per row, so the two must be renamed together.
class TestWeaponList : public QObject {
    Q_OBJECT

private slots:
    void headersAndWidths();
    void rowCellsUseTheirFormats_data();
    void rowCellsUseTheirFormats();
    void integerCellsAreDecimalTexts_data();
    void integerCellsAreDecimalTexts();
    void cellsFollowTheListsLocale();
    void figuresAreWhatTheTextReadsAs_data();
    void figuresAreWhatTheTextReadsAs();
    void rewrittenCellsAreReadAgain();
    void figuresWrittenAgainFollowANewLocale();
    void modelStaysConsistentThroughEdits();
    void itemChangedInPlaceGivesItsNewTexts();
};

void TestWeaponList::headersAndWidths()
{
    WeaponList weapons;
    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < weapons.columnCount(); ++column) {
        headers.append(weapons.headerData(column, Qt::Horizontal).toString());
        widths.append(WeaponList::columnWidth(column));
    }
    QCOMPARE(headers, (QStringList{u"Name"_s, u"Pos"_s, u"Heat"_s, u"Damage"_s, u"Tons"_s, u"Mn"_s,
                                   u"S"_s, u"M"_s, u"L"_s, u"CV"_s, u"Cost"_s, u"Code"_s}));
    QCOMPARE(widths, (QList<int>{40, 30, 30, 50, 30, 20, 20, 20, 20, 20, 40, 30}));
}

void TestWeaponList::rowCellsUseTheirFormats_data()
{
    // QFETCH looks these columns up by name and type while the test runs, so a change here must be
    // made there too.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("beam weapon") << u"ARC"_s
                                 << QStringList{u"Arc Lance"_s, u"___"_s,  u"8"_s,      u"8"_s,
                                                u"5"_s,         u"0"_s,    u"5"_s,      u"10"_s,
                                                u"15"_s,        u"12.3"_s, u"200000"_s, u"ARC"_s};
    // Tons and CV are single precision; they show the shortest text that reads
    // back as the same value, not its 15-digit expansion.
    QTest::newRow("fractional tons and combat value")
        << u"FLK"_s << QStringList{u"Flicker"_s, u"___"_s, u"1"_s, u"3"_s,   u"0.5"_s,   u"0"_s,
                                   u"1"_s,       u"2"_s,   u"3"_s, u"0.3"_s, u"40000"_s, u"FLK"_s};
}

void TestWeaponList::rowCellsUseTheirFormats()
{
    QFETCH(QString, code);
    QFETCH(QStringList, cells);
    const EquipmentCatalog catalog = sampleCatalog();
    WeaponList weapons;
    const int row = weapons.addEquipment(*catalog.find(code), u"___"_s);
    QStringList shown;
    for (int column = 0; column < WeaponList::ColumnCount; ++column)
        shown.append(weapons.data(weapons.index(row, column)).toString());
    QCOMPARE(shown, cells);
    // The figure is compared with the catalogue's own float, so writing 12.3 as text and reading
    // it back must not lose the value.
    QCOMPARE(weapons.cellFloat(row, WeaponList::CV), catalog.find(code)->cv);
}

// Small integers take their text from a shared table, larger and negative
// ones are written out; both must give what QString::number gives.
void TestWeaponList::integerCellsAreDecimalTexts_data()
{
    QTest::addColumn<int>("value");

    // The values sit on both sides of each change in length up to 1000 (9 and 10, 99 and 100, 999
    // and 1000). The smallest int has no positive counterpart, so code that drops the sign by
    // negating would overflow on it.
    for (const int value : {0, 7, 9, 10, 42, 99, 100, 999, 1000, 200000, -1, -15,
                            std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        QTest::addRow("%d", value) << value;
}

void TestWeaponList::integerCellsAreDecimalTexts()
{
    QFETCH(int, value);
    WeaponList weapons;
    // The arguments follow the column order, so the one value lands in seven integer columns,
    // while Tons and CV stay at 0.
    weapons.AddWeaponRow(u"X"_s, u"___"_s, value, value, 0.0f, value, value, value, value, 0.0f,
                         value, u"X"_s);
    for (const int column : {WeaponList::Heat, WeaponList::Damage, WeaponList::Mn, WeaponList::S,
                             WeaponList::M, WeaponList::L, WeaponList::Cost}) {
        QCOMPARE(weapons.cell(0, column), QString::number(value));
        QCOMPARE(weapons.cellInteger(0, column), value);
    }
}

void TestWeaponList::cellsFollowTheListsLocale()
{
    WeaponList weapons;
    // The locale has to be set before the row is added, because texts are written on adding and a
    // later change leaves them as they are.
    weapons.setLocale(QLocale(u"de_DE"_s));
    weapons.AddWeaponRow(u"X"_s, u"___"_s, 0, 0, 12.3f, 0, 0, 0, 0, 0.5f, 0, u"X"_s);
    QCOMPARE(weapons.cell(0, WeaponList::Tons), u"12,3"_s);
    QCOMPARE(weapons.cellFloat(0, WeaponList::Tons), 12.3f);
    QCOMPARE(weapons.cellFloat(0, WeaponList::CV), 0.5f);
    // Row 5 does not exist and gives an empty text; a name that is no number reads as 0.
    QCOMPARE(weapons.cell(5, WeaponList::Tons), QString());
    QCOMPARE(weapons.cellInteger(0, WeaponList::Name), 0);
}

// The list keeps each cell's figure beside its text; the figure must be what
// reading the text gives, even where that is not the value the row was given.
void TestWeaponList::figuresAreWhatTheTextReadsAs_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<float>("value");

    QTest::newRow("plain") << u"de_DE"_s << 12.3f;
    QTest::newRow("largest") << u"C"_s << std::numeric_limits<float>::max();
    QTest::newRow("exponent") << u"en_US"_s << 1e10f;
    // Its shortest text reads back as the neighbouring float.
    QTest::newRow("double rounding") << u"C"_s << std::bit_cast<float>(0x15ae43fdU);
    // This locale refuses its own minus sign, so the cell reads as 0.
    QTest::newRow("refused sign") << u"ar_EG"_s << -1.5f;
    QTest::newRow("negative zero") << u"C"_s << -0.0f;
    QTest::newRow("not a number") << u"C"_s << std::numeric_limits<float>::quiet_NaN();
}

void TestWeaponList::figuresAreWhatTheTextReadsAs()
{
    QFETCH(QString, locale);
    QFETCH(float, value);
    WeaponList weapons;
    weapons.setLocale(QLocale(locale));
    weapons.AddWeaponRow(u"X"_s, u"___"_s, 0, 0, value, 0, 0, 0, 0, value, 0, u"X"_s);
    for (const int column : {WeaponList::Tons, WeaponList::CV}) {
        const float read = parseGeneral(weapons.cell(0, column), weapons.locale());
        // Bits are compared because == finds -0.0 equal to 0.0 and a NaN unequal to itself, and
        // QCOMPARE on floats lets small differences pass, such as the neighbouring float above.
        QCOMPARE(std::bit_cast<quint32>(weapons.cellFloat(0, column)),
                 std::bit_cast<quint32>(read));
    }
}

void TestWeaponList::rewrittenCellsAreReadAgain()
{
    WeaponList weapons;
    weapons.AddWeaponRow(u"X"_s, u"___"_s, 4, 0, 12.5f, 0, 0, 0, 0, 0.5f, 1000, u"X"_s);
    // Spaces around a number are ignored when it is read, and a text that is no number gives 0
    // rather than the 1000 that stood there before.
    weapons.setCell(0, WeaponList::Heat, u" 7 "_s);
    weapons.setCell(0, WeaponList::Cost, u"many"_s);
    weapons.setCell(0, WeaponList::CV, u"2.25"_s);
    QCOMPARE(weapons.cellInteger(0, WeaponList::Heat), 7);
    QCOMPARE(weapons.cellInteger(0, WeaponList::Cost), 0);
    QCOMPARE(weapons.cellFloat(0, WeaponList::CV), 2.25f);
    QCOMPARE(weapons.cellFloat(0, WeaponList::Heat), 7.0f);

    // The texts stay in the old notation and are read in the new one.
    weapons.setLocale(QLocale(u"de_DE"_s));
    QCOMPARE(weapons.cell(0, WeaponList::Tons), u"12.5"_s);
    // In German notation the point is a grouping sign, not the decimal one, so the expected figure
    // comes from parseGeneral instead of being fixed at 12.5.
    QCOMPARE(weapons.cellFloat(0, WeaponList::Tons), parseGeneral(u"12.5"_s, weapons.locale()));
    QCOMPARE(weapons.cellFloat(0, WeaponList::CV), parseGeneral(u"2.25"_s, weapons.locale()));
}

// The list remembers the figure texts it has written; the same figures
// written after a change of notation must be in the new one, and read in it.
void TestWeaponList::figuresWrittenAgainFollowANewLocale()
{
    WeaponList weapons;
    // This row makes the list write 12.5 and -1.5 in its starting locale, so that remembered texts
    // exist before the notation changes.
    weapons.AddWeaponRow(u"X"_s, u"___"_s, 0, 0, 12.5f, 0, 0, 0, 0, -1.5f, 0, u"X"_s);
    for (const QString &name : {u"de_DE"_s, u"ar_EG"_s}) {
        const QLocale locale(name);
        weapons.setLocale(locale);
        const int row =
            weapons.AddWeaponRow(u"X"_s, u"___"_s, 0, 0, 12.5f, 0, 0, 0, 0, -1.5f, 0, u"X"_s);
        for (const int column : {WeaponList::Tons, WeaponList::CV}) {
            const float value = column == WeaponList::Tons ? 12.5f : -1.5f;
            QCOMPARE(weapons.cell(row, column), formatGeneral(value, locale));
            // The expected figure is read from the text, not taken from value: in ar_EG the text
            // of -1.5 reads as 0.
            QCOMPARE(weapons.cellFloat(row, column),
                     parseGeneral(weapons.cell(row, column), locale));
        }
    }
}

void TestWeaponList::modelStaysConsistentThroughEdits()
{
    WeaponList weapons;
    // The tester follows the model's signals and checks the model at each change, so it must exist
    // before the first row is added. A broken rule then fails this test.
    QAbstractItemModelTester tester(&weapons,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const EquipmentCatalog catalog = sampleCatalog();
    for (const QString &code : {u"ARC"_s, u"SLG"_s, u"AM1"_s})
        weapons.addEquipment(*catalog.find(code), u"___"_s);

    // Created after the three rows are in, so the count covers setCell alone.
    QSignalSpy changed(&weapons, &QAbstractItemModel::dataChanged);
    weapons.setCell(1, WeaponList::Pos, u"LT"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex(), weapons.index(1, WeaponList::Pos));

    // The rows below move up with their cells: SLG goes from row 1 to row 0 and keeps its LT.
    weapons.removeItem(0);
    QCOMPARE(weapons.count(), 2);
    QCOMPARE(weapons.cell(0, WeaponList::Code), u"SLG"_s);
    QCOMPARE(weapons.cell(0, WeaponList::Pos), u"LT"_s);
    // With two rows left, 7 is out of range and must change nothing.
    weapons.removeItem(7);
    QCOMPARE(weapons.count(), 2);

    weapons.ResetWeaponGrids();
    QCOMPARE(weapons.rowCount(), 0);
}

// The list keeps its own copies of an item's texts by the item's address; a
// catalogue read again may put another item there (a null text apart from an
// empty one, too).
void TestWeaponList::itemChangedInPlaceGivesItsNewTexts()
{
    EquipmentCatalog catalog = sampleCatalog();
    // A local copy keeps one address while its fields change below, which is how a catalogue read
    // again looks to the list.
    EquipmentItem item = *catalog.find(u"SLG"_s);
    WeaponList weapons;
    weapons.addEquipment(item, u"LA"_s);
    weapons.addEquipment(item, u"LA"_s);
    item.abbrev = QString();
    item.code = u"SLG2"_s;
    item.cost = 1234567;
    weapons.addEquipment(item, u"LA"_s);
    QCOMPARE(weapons.cell(1, WeaponList::Name), u"Slugger"_s);
    QCOMPARE(weapons.cell(1, WeaponList::Cost), u"120000"_s);
    // QCOMPARE would take a null text and an empty one as equal, so the null is asked for
    // directly.
    QVERIFY(weapons.cell(2, WeaponList::Name).isNull());
    QCOMPARE(weapons.cell(2, WeaponList::Code), u"SLG2"_s);
    QCOMPARE(weapons.cell(2, WeaponList::Cost), u"1234567"_s);
    QCOMPARE(weapons.cellInteger(2, WeaponList::Cost), 1234567);
}

QTEST_GUILESS_MAIN(TestWeaponList)
#include "tst_weaponlist.moc"
