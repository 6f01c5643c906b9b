/*
 * Tests the design check at two levels: by calling writeDesignCheck on a database filled here, and
 * by running the program's check command and reading its exit code and both output streams.
 * fillDatabase stores ten designs whose order fixes their keys, and expectedLines lists the
 * findings in that same order. A change to one must therefore be carried over to the other and to
 * the list of kinds in the JSON test. The last test ties check to the rules filter by splitting
 * the keys according to check's findings and comparing both halves with what the filter selects.
 */
#include "audit/DesignCheck.h"
#include "audit/DesignSelection.h"
#include "store/Schema.h"
#include "store/SearchText.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// The check over a small database holding one design of each finding and
// one clean design, on each engine: the exact lines, the JSON form, and what
// the program tells the shell.
class tst_DesignCheck : public QObject {
    Q_OBJECT

private slots:
    void findingsOfEachKind_data() { TestDatabase::addEngineRows(); }
    void findingsOfEachKind();
    void jsonNamesEachFinding_data() { TestDatabase::addEngineRows(); }
    void jsonNamesEachFinding();
    void commandLineExitStatus_data();
    void commandLineExitStatus();
    void rulesFilterAgreesWithCheck_data();
    void rulesFilterAgreesWithCheck();

private:
    // False means that a step failed and the database is only partly filled; the caller must stop
    // then, since the expected lines hold for the full set of designs.
    [[nodiscard]] bool fillDatabase(TestDatabase &database);
};

namespace {

// In key order, which is the order the designs were stored in.
const QStringList expectedLines{
    u"Heavy Hauler: over the tonnage by 1.06 t (\"Still Available\" is -1.06)"_s,
    u"Plated Wall: Center Torso armour 70 + 0 rear = 70 is above its cap of 12 (twice the "
    u"structure, 6)"_s,
    u"Plated Wall: total armour 79 is above the maximum of 69"_s,
    u"Loose Cargo: Weapon1 \"LAS\" is not placed in any location"_s,
    u"Ghost Rack: Weapon2 \"GONE\" is not in Equipment"_s,
    u"Odd Frame: no structure row for 22 t (the table has 10 to 100 t in steps of 5)"_s,
    u"Sprinter: walking 21 at 20 t needs an engine rating of 420, above the largest, 400"_s,
    u"Split Line: Weapon2 \"BIG\" does not fit in the Head: it needs 3 slots and none is free"_s,
    u"(unnamed design 9): Weapon1 \"GONE\" is not in Equipment"_s,
    u"Balanced Hull: Weapon1 \"HVY\" weighs 3.4028235e+38 t, more than the largest design, "
    u"100 t"_s,
    u"Balanced Hull: Weapon2 \"HVY\" weighs 3.4028235e+38 t, more than the largest design, "
    u"100 t"_s,
    u"Balanced Hull: Weapon3 \"NEG\" weighs -3.4028235e+38 t, less than nothing"_s,
};

// Checks every design, as the search is empty, and returns what was written. A StoreError comes
// back as text starting with "failed: ", so that a failing comparison shows the reason; counts
// then keeps its old value.
QByteArray checked(const TestDatabase &database, CheckFormat format, CheckCounts *counts = nullptr)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    try {
        const CheckCounts found =
            writeDesignCheck(database.location(), SearchText(), format, buffer);
        if (counts)
            *counts = found;
    } catch (const StoreError &error) {
        return "failed: " + error.message().toUtf8();
    }
    return out;
}

// A file that cannot be opened gives an empty array, while even a file of zero bytes gives a
// 32-byte hash. A file that was absent before the run and is there afterwards therefore shows as a
// change.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// A clean 20-ton base weighing 9.06 tons; each further design breaks one rule
// (Plated Wall two, as a total above the maximum always is). Split Line and
// the unnamed one have a name the lines cannot show as it is; the last one
// weighs what the base weighs, its items' impossible weights cancelling out.
bool tst_DesignCheck::fillDatabase(TestDatabase &database)
{
    QSqlDatabase db = database.connection();
    try {
        createSchema(db);
    } catch (const DatabaseError &error) {
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return false;
    }
    const auto item = [](const QString &code, int crits, double weight) {
        return QVariantMap{{u"Code"_s, code},   {u"Abbrev"_s, code.toLower()},
                           {u"Name"_s, code},   {u"Kind"_s, u"Equipment"_s},
                           {u"Crits"_s, crits}, {u"Weight"_s, weight},
                           {u"Cost"_s, 1000}};
    };
    // The largest weights a REAL column of either engine holds: two of them
    // weigh as much as one, and the negative one cancels that.
    constexpr double largest = std::numeric_limits<float>::max();
    // GONE is named by two designs but not stored here, which makes it an unknown item. BIG needs
    // 3 slots so that it cannot go into a head where LAS already sits.
    if (!insertTestRow(db, u"Equipment"_s, item(u"LAS"_s, 1, 1.0)) ||
        !insertTestRow(db, u"Equipment"_s, item(u"BIG"_s, 3, 0.5)) ||
        !insertTestRow(db, u"Equipment"_s, item(u"HVY"_s, 1, largest)) ||
        !insertTestRow(db, u"Equipment"_s, item(u"NEG"_s, 1, -largest)))
        return false;

    // The base agrees with itself: walking 4 at 20 t needs a rating of 80, the engine given. Its
    // armour of 9 is far below the maximum of 69, which fits 9 for the head plus twice the other
    // structure, 6 + 2 * 5 + 2 * 3 + 2 * 4 = 30.
    const QVariantMap base{{u"Era"_s, u"3025"_s}, {u"MaxTonnage"_s, 20}, {u"Engine"_s, 80},
                           {u"Walking"_s, 4},     {u"HS"_s, 10},         {u"InternalH"_s, 3},
                           {u"InternalCT"_s, 6},  {u"InternalT"_s, 5},   {u"InternalA"_s, 3},
                           {u"InternalL"_s, 4},   {u"ArmorH"_s, 9}};
    // The place in this list becomes the key, from 1 to 10. Heavy Hauler has 12 more heat sinks
    // than the base, and 9.06 + 12 = 21.06 t is 1.06 t over 20. Plated Wall's 70 passes the cap of
    // 2 * 6 = 12 and, with 9 on the head, makes the total of 79. Sprinter needs 21 * 20 = 420.
    // Position 0 is what leaves Loose Cargo's item unplaced.
    const QList<QVariantMap> changes{
        {{u"Name"_s, u"Clean Courser"_s}, {u"Weapon1"_s, u"LAS"_s}, {u"Weapon1Pos"_s, 3}},
        {{u"Name"_s, u"Heavy Hauler"_s}, {u"HS"_s, 22}},
        {{u"Name"_s, u"Plated Wall"_s}, {u"ArmorCT"_s, 70}},
        {{u"Name"_s, u"Loose Cargo"_s}, {u"Weapon1"_s, u"LAS"_s}, {u"Weapon1Pos"_s, 0}},
        {{u"Name"_s, u"Ghost Rack"_s},
         {u"Weapon1"_s, u"LAS"_s},
         {u"Weapon1Pos"_s, 8},
         {u"Weapon2"_s, u"GONE"_s},
         {u"Weapon2Pos"_s, 4}},
        {{u"Name"_s, u"Odd Frame"_s}, {u"MaxTonnage"_s, 22}},
        {{u"Name"_s, u"Sprinter"_s}, {u"Walking"_s, 21}},
        {{u"Name"_s, u"Split\nLine"_s},
         {u"Weapon1"_s, u"LAS"_s},
         {u"Weapon1Pos"_s, 1},
         {u"Weapon2"_s, u"BIG"_s},
         {u"Weapon2Pos"_s, 1}},
        {{u"Name"_s, u"  "_s}, {u"Weapon1"_s, u"GONE"_s}, {u"Weapon1Pos"_s, 2}},
        {{u"Name"_s, u"Balanced Hull"_s},
         {u"Weapon1"_s, u"HVY"_s},
         {u"Weapon1Pos"_s, 3},
         {u"Weapon2"_s, u"HVY"_s},
         {u"Weapon2Pos"_s, 3},
         {u"Weapon3"_s, u"NEG"_s},
         {u"Weapon3Pos"_s, 4}},
    };
    for (const QVariantMap &change : changes) {
        QVariantMap design = base;
        // Inserting a map overwrites the keys the base already has and adds the others, so Plated
        // Wall keeps its ArmorH of 9.
        design.insert(change);
        if (!insertTestRow(db, u"Mechs"_s, design))
            return false;
    }
    return true;
}

void tst_DesignCheck::findingsOfEachKind()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));
    CheckCounts counts;
    const QByteArray text = checked(*database, CheckFormat::Text, &counts);
    QCOMPARE(QString::fromUtf8(text), expectedLines.join(u'\n') + u'\n');
    // The clean design is counted too. The findings come to 12 because Plated Wall gives two,
    // Balanced Hull three, and the seven other faulty designs one each.
    QCOMPARE(counts.designs, 10);
    QCOMPARE(counts.findings, expectedLines.size());
}

void tst_DesignCheck::jsonNamesEachFinding()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));
    const QByteArray json = checked(*database, CheckFormat::Json);
    QJsonParseError error;
    const QJsonArray findings = QJsonDocument::fromJson(json, &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The brackets stand on lines of their own: 12 findings give 14 line feeds.
    QCOMPARE(json.count('\n'), findings.size() + 2); // one finding a line

    QStringList kinds;
    for (const QJsonValue &value : findings) {
        const QJsonObject finding = value.toObject();
        QCOMPARE(finding.keys().size(), 4);
        kinds.append(u"%1 %2"_s.arg(finding[u"key"_s].toInt()).arg(finding[u"kind"_s].toString()));
    }
    QCOMPARE(kinds, (QStringList{u"2 overweight"_s, u"3 location-armor"_s, u"3 total-armor"_s,
                                 u"4 unplaced-item"_s, u"5 unknown-item"_s, u"6 no-structure-row"_s,
                                 u"7 engine-rating"_s, u"8 unplaced-item"_s, u"9 unknown-item"_s,
                                 u"10 item-weight"_s, u"10 item-weight"_s, u"10 item-weight"_s}));
    // The name as stored, the reason as the text form has it.
    QCOMPARE(findings[7][u"name"_s].toString(), u"Split\nLine"_s);
    QCOMPARE(findings[8][u"name"_s].toString(), u"  "_s);
    // mid(13) cuts off "Plated Wall: ", 11 characters of name plus a colon and a blank, since JSON
    // carries the name in its own member.
    QCOMPARE(findings[1][u"reason"_s].toString(), expectedLines[1].mid(13));
}

// The exit code is 0 for no finding, 1 for findings, and 2 for whatever kept the check from doing
// its work, wrong arguments included. The rows with 2 expect nothing on standard output.
void tst_DesignCheck::commandLineExitStatus_data()
{
    QTest::addColumn<QString>("database"); // "fixture", "garbage", "missing", "empty", "default"
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");         // the whole standard output
    QTest::addColumn<QString>("error");          // a part of standard error, or empty for none
    QTest::addColumn<QString>("standardOutput"); // a file, or empty for a pipe

    const QString lines = expectedLines.join(u'\n') + u'\n';
    QTest::newRow("findings") << u"fixture"_s << QStringList() << 1 << lines << QString()
                              << QString();
    QTest::newRow("findings as text") << u"fixture"_s << QStringList{u"--format"_s, u"text"_s} << 1
                                      << lines << QString() << QString();
    QTest::newRow("a clean design") << u"fixture"_s << QStringList{u"--search"_s, u" Courser "_s}
                                    << 0 << QString() << QString() << QString();
    // JSON without findings is still a document, an empty array and a line feed, where the text
    // form prints nothing at all.
    QTest::newRow("nothing found, as JSON")
        << u"fixture"_s << QStringList{u"--search"_s, u"Courser"_s, u"--format"_s, u"json"_s} << 0
        << u"[]\n"_s << QString() << QString();
    QTest::newRow("not a database") << u"garbage"_s << QStringList() << 2 << QString()
                                    << u"is not a design database"_s << QString();
    QTest::newRow("missing file") << u"missing"_s << QStringList() << 2 << QString()
                                  << u"does not exist"_s << QString();
    QTest::newRow("no design tables") << u"empty"_s << QStringList() << 2 << QString()
                                      << u"Table Equipment does not exist"_s << QString();
    // The windows would create the default database; the check never writes.
    QTest::newRow("no default database yet")
        << u"default"_s << QStringList() << 2 << QString() << u"does not exist"_s << QString();
    QTest::newRow("unknown format")
        << u"fixture"_s << QStringList{u"--format"_s, u"xml"_s} << 2 << QString()
        << u"The --format value must be text or json"_s << QString();
    QTest::newRow("control character in the search")
        << u"fixture"_s << QStringList{u"--search"_s, u"a\x01"_s} << 2 << QString()
        << u"control characters"_s << QString();
    // /dev/full is a Linux device that refuses each write as a full disk would, so the row is
    // added only where it exists. The fixture has findings, yet the code must be 2 and not 1,
    // because they could not be written.
    if (QFileInfo::exists(u"/dev/full"_s))
        QTest::newRow("full disk")
            << u"fixture"_s << QStringList() << 2 << QString()
            << u"Cannot write the check: No space left on device"_s << u"/dev/full"_s;
}

// Exit 1 says "found something" only when the whole check ran; a database
// that cannot be read is a 2. Whatever happens, the file stays as it was.
void tst_DesignCheck::commandLineExitStatus()
{
    QFETCH(QString, database);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, standardOutput);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Declared out here so that the fixture, and the file that path then names, lasts until the
    // final comparison.
    std::unique_ptr<TestDatabase> fixture;
    QString path = home.filePath(u"designs.sqlite"_s);
    if (database == u"fixture") {
        fixture = TestDatabase::create(u"sqlite"_s);
        QVERIFY(fixture);
        QVERIFY(fillDatabase(*fixture));
        path = fixture->location().path;
    } else if (database == u"garbage" || database == u"empty") {
        // Opening for writing creates the file. At zero bytes it is a valid, empty database to
        // SQLite, so the "empty" row gets as far as looking for tables. For "missing" and
        // "default" no file is made.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (database == u"garbage")
            file.write(QByteArray("Not a database, just words.\n").repeated(40));
    }
    const QByteArray before = fileDigest(path);

    QProcess program;
    // The program inherits the environment except for what could lead it to the tester's own data:
    // KALVORANDB is removed, and the home, configuration and data folders point into the temporary
    // folder, where whatever it creates there can be found.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"KALVORANDB"_s);
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    program.setProcessEnvironment(environment);
    // This must be set before start. With the stream sent to a file, readAllStandardOutput gives
    // nothing, as the full disk row expects.
    if (!standardOutput.isEmpty())
        program.setStandardOutputFile(standardOutput);
    QStringList all{u"check"_s};
    if (database != u"default")
        all += QStringList{u"--database"_s, path};
    program.start(QStringLiteral(ZENTROVAR_PROGRAM), all + arguments);
    QVERIFY(program.waitForFinished(30000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString standardError = QString::fromUtf8(program.readAllStandardError());
    if (error.isEmpty())
        QCOMPARE(standardError, QString());
    else
        QVERIFY2(standardError.contains(error), qPrintable(standardError));
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), output);
    QCOMPARE(program.exitCode(), exitCode);

    QCOMPARE(fileDigest(path), before);
    // With no database to begin with, the program must not have created one, nor a config or data
    // folder, so the temporary home is still empty.
    if (database == u"default" || database == u"missing")
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
}

// Two sets for each engine: the starter designs, and the ten from fillDatabase, of which only the
// first obeys the rules.
void tst_DesignCheck::rulesFilterAgreesWithCheck_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("starter");
    for (const QString &engine : TestDatabase::engines()) {
        QTest::addRow("%s: starter designs", qPrintable(engine)) << engine << true;
        QTest::addRow("%s: one of each finding", qPrintable(engine)) << engine << false;
    }
}

// The rules filter keeps exactly the designs check is silent about (yes) or
// finds something for (no): it must agree with check's own findings, design
// by design.
void tst_DesignCheck::rulesFilterAgreesWithCheck()
{
    QFETCH(QString, engine);
    QFETCH(bool, starter);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    if (starter) {
        QSqlDatabase db = database->connection();
        initDatabase(db);
    } else {
        QVERIFY(fillDatabase(*database));
    }
    const QJsonArray findings =
        QJsonDocument::fromJson(checked(*database, CheckFormat::Json)).array();
    // A set, since one design may have several findings: for the ten designs of fillDatabase, 12
    // findings come down to 9 keys.
    QSet<qint64> flagged;
    for (const QJsonValue &finding : findings)
        flagged.insert(finding[u"key"_s].toInteger());

    DesignDatabase designs(u"selected"_s);
    designs.open(database->location(), DatabaseAccess::ReadOnly);
    const auto keysOf = [&](DesignFilter::Choice obeys) {
        DesignSelection selection;
        selection.obeysRules = obeys;
        QList<qint64> keys;
        forEachSelectedDesign(designs, selection, [&](StoredRow &&row) { keys.append(row.key()); });
        return keys;
    };
    const QList<qint64> all = keysOf(DesignFilter::Choice::Any);
    QList<qint64> obeying, breaking;
    // Splitting the full list keeps its order, so the comparisons below also fail when the filter
    // gives the right designs in another order or one of them twice.
    for (qint64 key : all)
        (flagged.contains(key) ? breaking : obeying).append(key);
    // Without a single obeying design, a filter that returned nothing would pass the comparison
    // for Yes.
    QVERIFY(!obeying.isEmpty());
    QCOMPARE(keysOf(DesignFilter::Choice::Yes), obeying);
    QCOMPARE(keysOf(DesignFilter::Choice::No), breaking);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because a class with Q_OBJECT is defined in this .cpp itself.
QTEST_GUILESS_MAIN(tst_DesignCheck)
#include "tst_designcheck.moc"
