/*
 * Runs the finished program against a small SQLite database and checks which designs its filter
 * options pick. initTestCase stores one equipment row and four designs once, and the later tests
 * only read them through the path kept in m_path. One table pairs options with the names report
 * must print, another pairs bad arguments with the exact error text. Between them, a test compares
 * check's output with and without --valid. The expected names depend on the stored values and on
 * their order, so a change to a design can alter several rows.
 */
#include "ProgramRun.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The filter options through the real program: what report finds with them,
// that check's --valid splits the designs as check's own findings do, and
// the usage errors of each command that takes them.
class tst_SelectionOptions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots; if it fails, they are not run. A slot whose name
    // ends in _data feeds rows to the slot of the same name without that ending.
    void initTestCase();
    void reportFindsWhatTheFiltersAsk_data();
    void reportFindsWhatTheFiltersAsk();
    void validSplitsAsCheckFinds();
    void badValuesAreUsageErrors_data();
    void badValuesAreUsageErrors();

private:
    // A member, not a local, because the program opens this database by its path in each later
    // test.
    std::unique_ptr<TestDatabase> m_database;
    QTemporaryDir m_home;
    QString m_path;
};

void tst_SelectionOptions::initTestCase()
{
    m_database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(m_database);
    m_path = m_database->location().path;
    // A QSqlDatabase is a handle, so this is the same connection that m_database gives out, not a
    // second one.
    QSqlDatabase db = m_database->connection();
    // An exception must not leave a test slot, so it becomes a failure that shows the store's own
    // message.
    try {
        createSchema(db);
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(error.message()));
    }
    // The code here is LAS without a blank, while Scout carries it as " LAS". The --carries row
    // needs this difference.
    QVERIFY(insertTestRow(db, u"Equipment"_s,
                          {{u"Code"_s, u"LAS"_s},
                           {u"Abbrev"_s, u"las"_s},
                           {u"Name"_s, u"Laser M"_s},
                           {u"Kind"_s, u"Weapon"_s},
                           {u"Crits"_s, 1},
                           {u"Weight"_s, 1.0}}));
    // A 20-ton base the check finds nothing for; Odd has no structure row.
    const QVariantMap base{{u"Era"_s, u"3025"_s}, {u"MaxTonnage"_s, 20}, {u"Engine"_s, 80},
                           {u"Walking"_s, 4},     {u"HS"_s, 10},         {u"InternalH"_s, 3},
                           {u"InternalCT"_s, 6},  {u"InternalT"_s, 5},   {u"InternalA"_s, 3},
                           {u"InternalL"_s, 4},   {u"ArmorH"_s, 9}};
    const QList<QVariantMap> changes{
        {{u"Name"_s, u"Scout"_s}, {u"JJ"_s, 4}, {u"Weapon1"_s, u" LAS"_s}, {u"Weapon1Pos"_s, 3}},
        {{u"Name"_s, u"Brawler"_s},
         {u"MaxTonnage"_s, 55},
         {u"Walking"_s, 5},
         {u"XLEngine"_s, 1},
         {u"DHS"_s, 1},
         {u"Era"_s, u"Clan Invasion"_s}},
        {{u"Name"_s, u"Wall"_s}, {u"MaxTonnage"_s, 85}, {u"Walking"_s, 3}},
        {{u"Name"_s, u"Odd"_s}, {u"MaxTonnage"_s, 22}},
    };
    for (const QVariantMap &change : changes) {
        QVariantMap design = base;
        // Values of the change replace those of the base and the rest stays: Brawler gets 55 tons
        // for 20, while Odd keeps the base's Walking of 4.
        design.insert(change);
        QVERIFY(insertTestRow(db, u"Mechs"_s, design));
    }
}

void tst_SelectionOptions::reportFindsWhatTheFiltersAsk_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("range") << QStringList{u"--tonnage"_s, u"50-75"_s} << QStringList{u"Brawler"_s};
    QTest::newRow("one tonnage") << QStringList{u"--tonnage"_s, u"22"_s} << QStringList{u"Odd"_s};
    QTest::newRow("from, open") << QStringList{u"--tonnage"_s, u"80-"_s} << QStringList{u"Wall"_s};
    // Scout with 20 tons and Odd with 22 both walk 4. They are expected in the order they were
    // stored.
    QTest::newRow("up to, with walking")
        << QStringList{u"--tonnage"_s, u"-25"_s, u"--walking"_s, u"4"_s}
        << QStringList{u"Scout"_s, u"Odd"_s};
    // Scout has 4 jump jets and is found by 3, so the option asks for at least that many. Odd is
    // light too, but has none.
    QTest::newRow("class and jumping")
        << QStringList{u"--class"_s, u"light"_s, u"--jumping"_s, u"3"_s} << QStringList{u"Scout"_s};
    QTest::newRow("features") << QStringList{u"--xl"_s, u"yes"_s, u"--dhs"_s, u"yes"_s}
                              << QStringList{u"Brawler"_s};
    // The word laser is only in the equipment's Name, so the filter has to get from the design's
    // padded code to the equipment row. The search for sc narrows the result as well.
    QTest::newRow("carries, padded code, with search")
        << QStringList{u"--carries"_s, u"laser"_s, u"--xl"_s, u"no"_s, u"--search"_s, u"sc"_s}
        << QStringList{u"Scout"_s};
    // Part of the era is enough and case does not count: clan finds Clan Invasion.
    QTest::newRow("era") << QStringList{u"--era"_s, u"clan"_s} << QStringList{u"Brawler"_s};
    QTest::newRow("valid no") << QStringList{u"--valid"_s, u"no"_s} << QStringList{u"Odd"_s};
}

void tst_SelectionOptions::reportFindsWhatTheFiltersAsk()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, names);
    const ProgramRun run =
        runProgram(QStringList{u"report"_s, u"--database"_s, m_path} + options, m_home.path());
    // Compared before the exit code, so that a run that fails shows its message and not just a
    // number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QStringList found;
    // Output that is no JSON gives an empty array here, and the comparison of the names then
    // fails.
    const QJsonArray designs = QJsonDocument::fromJson(run.out.toUtf8())[u"designs"_s].toArray();
    for (const QJsonValue &design : designs)
        found.append(design[u"Name"_s].toString());
    // Compares the order as well as the names.
    QCOMPARE(found, names);
}

void tst_SelectionOptions::validSplitsAsCheckFinds()
{
    // With no options this is a plain check of the whole database, which the last comparison uses
    // as its measure.
    const auto check = [&](const QStringList &options) {
        return runProgram(QStringList{u"check"_s, u"--database"_s, m_path} + options,
                          m_home.path());
    };
    // Scout, Brawler and Wall break no rule, so there is nothing to print and the exit code is 0.
    const ProgramRun obeying = check({u"--valid"_s, u"yes"_s});
    QCOMPARE(obeying.exitCode, 0);
    QCOMPARE(obeying.out, QString());
    const ProgramRun breaking = check({u"--valid"_s, u"no"_s});
    QCOMPARE(breaking.exitCode, 1);
    // Designs without findings print nothing, so leaving them out must not change the text: check
    // on Odd alone prints what check on all four does.
    QCOMPARE(breaking.out, check({}).out);
}

void tst_SelectionOptions::badValuesAreUsageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    // Shared by the three rows with a bad tonnage, since report, check and export must word the
    // error alike.
    const QString tonnage = u"The --tonnage value must be tons from 0 to 1000 or a range of them "
                            u"such as 50-75, 50- or -75"_s;
    // Both ends are valid numbers; it is their order that is refused.
    QTest::newRow("report, range upside down")
        << QStringList{u"report"_s, u"--tonnage"_s, u"75-50"_s} << tonnage;
    QTest::newRow("check, dash alone")
        << QStringList{u"check"_s, u"--tonnage"_s, u"-"_s} << tonnage;
    QTest::newRow("export, words")
        << QStringList{u"export"_s, u"--output"_s, u"x.json"_s, u"--tonnage"_s, u"heavy"_s}
        << tonnage;
    QTest::newRow("report, class") << QStringList{u"report"_s, u"--class"_s, u"feather"_s}
                                   << u"The --class value must be one of cheat, light, medium, "
                                      u"heavy, assault, munchkin"_s;
    QTest::newRow("check, walking negative")
        << QStringList{u"check"_s, u"--walking"_s, u"-1"_s}
        << u"The --walking value must be a whole number from 0 to 99"_s;
    QTest::newRow("report, jumping fraction")
        << QStringList{u"report"_s, u"--jumping"_s, u"2.5"_s}
        << u"The --jumping value must be a whole number from 0 to 99"_s;
    QTest::newRow("export, feature")
        << QStringList{u"export"_s, u"--output"_s, u"x.json"_s, u"--masc"_s, u"maybe"_s}
        << u"The --masc value must be yes or no"_s;
    QTest::newRow("check, valid") << QStringList{u"check"_s, u"--valid"_s, u"true"_s}
                                  << u"The --valid value must be yes or no"_s;
    // A single blank counts as empty.
    QTest::newRow("report, empty era") << QStringList{u"report"_s, u"--era"_s, u" "_s}
                                       << u"The --era value must be a text that is not empty"_s;
    QTest::newRow("sheet, carries empty")
        << QStringList{u"sheet"_s, u"--search"_s,  u"a"_s, u"--output"_s,
                       u"x.pdf"_s, u"--carries"_s, u""_s}
        << u"The --carries value must be a text that is not empty"_s;
    // The value no is valid for --xl. The error is the filter standing beside --design, which
    // already names its design.
    QTest::newRow("sheet, filter beside a name")
        << QStringList{u"sheet"_s, u"--design"_s, u"Scout"_s, u"--output"_s,
                       u"x.pdf"_s, u"--xl"_s,     u"no"_s}
        << u"sheet takes the filters only with --search TEXT"_s;
}

void tst_SelectionOptions::badValuesAreUsageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    // The database goes last so that the command stays the first argument, which the expected help
    // line below takes its name from.
    const ProgramRun run =
        runProgram(arguments + QStringList{u"--database"_s, m_path}, m_home.path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    // Both texts go into one arg call, which fills the places in a single pass, so a percent sign
    // in the problem could not be taken for a place.
    QCOMPARE(run.err,
             u"zentrovar: %1\nTry 'zentrovar %2 --help'.\n"_s.arg(problem, arguments.first()));
}

// Needs no display, as the tests only start another process. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_SelectionOptions)
#include "tst_selectionoptions.moc"
