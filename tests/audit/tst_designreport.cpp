#include "audit/DesignReport.h"
#include "store/Schema.h"
#include "store/SearchText.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

// The report loads each design the way the window does. Its whole output for a
// small database, on each engine, is compared byte for byte with a checked-in
// file: weapon rows, slot placement, the placement error of an overfilled
// location, the summary texts and the chart, and the same bytes from either
// engine.
//
// After a deliberate change of the report, regenerate the file by running this
// test with ZENTROVAR_UPDATE_GOLDEN=1: the first engine's output is written,
// the other engines are still compared with it. Review the diff before
// committing it; the figures noted at fillDatabase() were worked out by hand.
class tst_DesignReport : public QObject {
    Q_OBJECT

private slots:
    void reportMatchesGoldenFile_data() { TestDatabase::addEngineRows(); }
    void reportMatchesGoldenFile();
    void searchAndLocaleShapeTheReport_data() { TestDatabase::addEngineRows(); }
    void searchAndLocaleShapeTheReport();
    void searchMeansTheSameOnEachEngine_data();
    void searchMeansTheSameOnEachEngine();
    void parallelRunWritesTheSameBytes_data() { TestDatabase::addEngineRows(); }
    void parallelRunWritesTheSameBytes();
    void shortWriteStopsTheReport_data();
    void shortWriteStopsTheReport();
    void commandLineExitsWithTheFailure_data();
    void commandLineExitsWithTheFailure();
    void localeOptionFormatsTheNumbers_data();
    void localeOptionFormatsTheNumbers();

private:
    [[nodiscard]] bool fillDatabase(TestDatabase &database);
    [[nodiscard]] bool report(const TestDatabase &database, const QString &search,
                              const QLocale &locale, QByteArray &out);
    [[nodiscard]] QStringList reportedNames(const TestDatabase &database, const QString &search);
};

namespace {

// A disk with room for so many bytes: writes fail once it is full.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (size > m_room) {
            setErrorString(u"No space left on device"_s);
            return -1;
        }
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
};

} // namespace

// Four items and four designs. Striker's figures, by hand: 2 structure + 3
// cockpit + 2.5 reactor + 1 gyro + 9/16 armour + 8 equipment = 17.06 tons of
// 20; its autocannon takes the best ammunition installed (10 x 2), so 25
// damage at range 9 and 20 at range 10; the unknown code GONE is dropped from
// the weapon rows. Crammed's three-slot item overfills the head. Bare has no
// items at all; Palisade carries items in both arms and both side torsos, and
// one more unplaced.
bool tst_DesignReport::fillDatabase(TestDatabase &database)
{
    QSqlDatabase db = database.connection();
    try {
        createSchema(db);
    } catch (const DatabaseError &error) {
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return false;
    }

    auto item = [](const char *code, const char *kind, bool beam, int ammo, int damage, int heat,
                   double weight, int crits, int rmin, int rl, double cv) {
        return QVariantMap{{u"Code"_s, QString::fromLatin1(code)},
                           {u"Abbrev"_s, QString::fromLatin1(code).toLower()},
                           {u"Name"_s, QString::fromLatin1(code) + u" long name"_s},
                           {u"Kind"_s, QString::fromLatin1(kind)},
                           {u"BeamWeapon"_s, beam ? 1 : 0},
                           {u"Ammo"_s, ammo},
                           {u"DamageToTarget"_s, damage},
                           {u"HeatToUser"_s, heat},
                           {u"Weight"_s, weight},
                           {u"Crits"_s, crits},
                           {u"RangeMin"_s, rmin},
                           {u"RangeS"_s, rmin},
                           {u"RangeM"_s, rl},
                           {u"RangeL"_s, rl},
                           {u"CV"_s, cv},
                           {u"Cost"_s, 1000}};
    };
    // CV 1.2 has no exact binary form: both engines must still print it alike.
    const QVariantMap items[] = {
        item("LAS", "Weapon", true, 0, 5, 3, 1.0, 1, 0, 9, 1.5),
        item("AC", "Weapon", false, 10, 0, 1, 6.0, 4, 2, 18, 1.2),
        item("AMMO", "Ammo", false, 0, 2, 0, 1.0, 1, 0, 0, 1.5),
        item("BIG", "Equipment", false, 0, 0, 0, 0.5, 3, 0, 0, 1.5),
    };
    for (const QVariantMap &values : items) {
        if (!insertTestRow(db, u"Equipment"_s, values))
            return false;
    }

    const QVariantMap base{{u"MaxTonnage"_s, 20}, {u"Engine"_s, 80}, {u"Walking"_s, 4},
                           {u"HS"_s, 10},         {u"ArmorH"_s, 9},  {u"Era"_s, u"3025"_s}};
    QVariantMap striker = base;
    striker.insert({{u"Name"_s, u"Striker"_s},
                    {u"Weapon1"_s, u"LAS"_s},
                    {u"Weapon1Pos"_s, 3},
                    {u"Weapon2"_s, u" AC "_s},
                    {u"Weapon2Pos"_s, 3},
                    {u"Weapon4"_s, u"AMMO"_s},
                    {u"Weapon4Pos"_s, 0},
                    {u"Weapon5"_s, u"GONE"_s},
                    {u"Weapon5Pos"_s, 4}});
    QVariantMap crammed = base;
    crammed.insert({{u"Name"_s, u"Crammed"_s}, {u"Weapon1"_s, u"BIG"_s}, {u"Weapon1Pos"_s, 1}});
    const QVariantMap bare{{u"Name"_s, u"Bare"_s}, {u"Era"_s, u"Varnholt"_s}, {u"MaxTonnage"_s, 35},
                           {u"Engine"_s, 175},     {u"Walking"_s, 5},         {u"HS"_s, 10}};
    QVariantMap palisade{
        {u"Name"_s, u"Palisade"_s}, {u"Era"_s, u"IS"_s}, {u"MaxTonnage"_s, 60},  {u"Engine"_s, 240},
        {u"Walking"_s, 4},          {u"JJ"_s, 2},        {u"HS"_s, 12},          {u"DHS"_s, 1},
        {u"LowerArmLeft"_s, 1},     {u"HandLeft"_s, 1},  {u"LowerArmRight"_s, 1}};
    const std::pair<const char *, int> palisadeArmor[] = {{"H", 9},   {"CT", 20}, {"CTr", 8},
                                                          {"LT", 14}, {"RT", 14}, {"LA", 10},
                                                          {"RA", 10}, {"LL", 14}, {"RL", 14}};
    for (const auto &[location, points] : palisadeArmor)
        palisade.insert(u"Armor"_s + QString::fromLatin1(location), points);
    const std::pair<const char *, int> palisadeItems[] = {
        {"LAS", 7}, {"LAS", 8}, {"AC", 4}, {"AMMO", 4}, {"AMMO", 0}, {"BIG", 8}, {"LAS", 3}};
    for (int n = 1; const auto &[code, position] : palisadeItems) {
        palisade.insert(u"Weapon%1"_s.arg(n), QString::fromLatin1(code));
        palisade.insert(u"Weapon%1Pos"_s.arg(n), position);
        ++n;
    }
    for (const QVariantMap &design : {striker, crammed, bare, palisade}) {
        if (!insertTestRow(db, u"Mechs"_s, design))
            return false;
    }
    return true;
}

bool tst_DesignReport::report(const TestDatabase &database, const QString &search,
                              const QLocale &locale, QByteArray &out)
{
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    try {
        const SearchTextCheck check = SearchText::fromInput(search);
        if (!check.search) {
            QTest::qFail(qPrintable(check.problem), __FILE__, __LINE__);
            return false;
        }
        writeDesignReport(database.location(), *check.search, locale, buffer);
    } catch (const DatabaseError &error) {
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void tst_DesignReport::reportMatchesGoldenFile()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));
    QByteArray actual;
    QVERIFY(report(*database, QString(), QLocale(QLocale::English, QLocale::UnitedStates), actual));

    QFile golden(QStringLiteral(REPORT_GOLDEN_FILE));
    // Written once per run, so the engines after the first are still compared.
    static bool written = false;
    if (qEnvironmentVariableIntValue("ZENTROVAR_UPDATE_GOLDEN") == 1 && !written) {
        QVERIFY2(golden.open(QIODevice::WriteOnly), qPrintable(golden.errorString()));
        QCOMPARE(golden.write(actual), actual.size());
        written = true;
        qInfo("Wrote %s", qPrintable(golden.fileName()));
        return;
    }
    QVERIFY2(golden.open(QIODevice::ReadOnly),
             qPrintable(golden.fileName() + u": "_s + golden.errorString()));
    const QByteArray expected = golden.readAll();

    // Line by line first, so a difference is reported where it is.
    const QList<QByteArray> actualLines = actual.split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    for (qsizetype i = 0; i < std::min(actualLines.size(), expectedLines.size()); ++i) {
        if (actualLines[i] == expectedLines[i])
            continue;
        qsizetype column = 0;
        while (column < actualLines[i].size() && column < expectedLines[i].size() &&
               actualLines[i][column] == expectedLines[i][column])
            ++column;
        const auto around = [column](const QByteArray &line) {
            return QString::fromUtf8(line.mid(std::max<qsizetype>(column - 40, 0), 120));
        };
        QFAIL(qPrintable(u"line %1 differs at column %2:\n   actual: %3\n expected: %4"_s.arg(i + 1)
                             .arg(column + 1)
                             .arg(around(actualLines[i]), around(expectedLines[i]))));
    }
    QCOMPARE(actualLines.size(), expectedLines.size());
    QCOMPARE(actual, expected);
}

// What the golden file cannot show: a search narrows the report to the
// matching designs (trimmed as the search box trims it), and the locale
// decides the decimal separator.
void tst_DesignReport::searchAndLocaleShapeTheReport()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));
    QByteArray german;
    QVERIFY(report(*database, u" Strik "_s, QLocale(QLocale::German, QLocale::Germany), german));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(german, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray found = document.object().value(u"designs"_s).toArray();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].toObject().value(u"Name"_s).toString(), u"Striker"_s);
    QCOMPARE(found[0].toObject().value(u"labels"_s).toObject().value(u"lblWeightSum"_s).toString(),
             u"17,06"_s);
}

QStringList tst_DesignReport::reportedNames(const TestDatabase &database, const QString &search)
{
    QByteArray out;
    if (!report(database, search, QLocale::c(), out))
        return {u"(failed)"_s};
    QStringList names;
    const QJsonArray designs = QJsonDocument::fromJson(out).object().value(u"designs"_s).toArray();
    for (const QJsonValue &design : designs)
        names.append(design.toObject().value(u"Name"_s).toString());
    return names;
}

void tst_DesignReport::searchMeansTheSameOnEachEngine_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("names");
    for (const QString &engine : TestDatabase::engines()) {
        auto row = [&](const char *tag, const QString &search, const QStringList &names) {
            QTest::addRow("%s: %s", qPrintable(engine), tag) << engine << search << names;
        };
        row("backslash", u"\\"_s, {u"Back\\Slash"_s});
        row("backslash inside", u"k\\S"_s, {u"Back\\Slash"_s});
        // Read as an escape, "\%" would look for a percent sign.
        row("backslash, then a wildcard", u"\\%"_s, {u"Back\\Slash"_s});
        row("percent stays a wildcard", u"n%f"_s, {u"Ten%Off"_s});
        row("underscore stays a wildcard", u"r_k"_s, {u"Striker"_s});
    }
}

// The design search binds the same pattern as the equipment search, so a text
// finds the same designs on either engine.
void tst_DesignReport::searchMeansTheSameOnEachEngine()
{
    QFETCH(QString, engine);
    QFETCH(QString, search);
    QFETCH(QStringList, names);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));
    QSqlDatabase db = database->connection();
    for (const QString &name : {u"Back\\Slash"_s, u"Ten%Off"_s})
        QVERIFY(insertTestRow(db, u"Mechs"_s, {{u"Name"_s, name}, {u"MaxTonnage"_s, 20}}));
    QCOMPARE(reportedNames(*database, search), names);
}

// A few hundred designs, more than one batch of work: however the designs fall
// to the workers, the bytes are those of a run on one thread.
void tst_DesignReport::parallelRunWritesTheSameBytes()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));
    QSqlDatabase db = database->connection();
    QVERIFY(db.transaction());
    const char *codes[] = {"LAS", "AC", "AMMO", "BIG", "GONE", ""};
    for (int n = 0; n < 300; ++n) {
        QVariantMap design{{u"Name"_s, u"Copy %1 \"%2\""_s.arg(n).arg(QChar(0xC4 + n % 7))},
                           {u"Era"_s, u"IS"_s},
                           {u"MaxTonnage"_s, 20 + n % 17 * 5},
                           {u"Engine"_s, (20 + n % 17 * 5) * (1 + n % 5)},
                           {u"Walking"_s, 1 + n % 5},
                           {u"HS"_s, n % 13},
                           {u"ArmorCT"_s, n % 41}};
        for (int k = 1; k <= n % 9; ++k) {
            design.insert(u"Weapon%1"_s.arg(k), QString::fromLatin1(codes[(n + k) % 6]));
            design.insert(u"Weapon%1Pos"_s.arg(k), (n * k) % 9);
        }
        QVERIFY(insertTestRow(db, u"Mechs"_s, design));
    }
    QVERIFY(db.commit());

    const QLocale locale(QLocale::German, QLocale::Germany);
    QByteArray serial;
    QBuffer serialOut(&serial);
    serialOut.open(QIODevice::WriteOnly);
    writeDesignReport(database->location(), SearchText(), locale, serialOut, 1);
    QByteArray parallel;
    QBuffer parallelOut(&parallel);
    parallelOut.open(QIODevice::WriteOnly);
    writeDesignReport(database->location(), SearchText(), locale, parallelOut, 4);
    QCOMPARE(QJsonDocument::fromJson(serial)[u"designs"_s].toArray().size(), 304);
    QCOMPARE(parallel, serial);
}

void tst_DesignReport::shortWriteStopsTheReport_data()
{
    QTest::addColumn<QString>("full"); // where the disk fills up
    QTest::newRow("at the first write") << u"first write"_s;
    QTest::newRow("inside the first design") << u"first design"_s;
    QTest::newRow("at the closing bracket") << u"last write"_s;
    // A file device buffers every byte of this small report: only its flush
    // meets the full disk.
    QTest::newRow("at the flush of a file") << u"flush"_s;
}

// A report cut short never passes for a whole one.
void tst_DesignReport::shortWriteStopsTheReport()
{
    QFETCH(QString, full);
    if (full == u"flush" && !QFileInfo::exists(u"/dev/full"_s))
        QSKIP("this system has no /dev/full");
    auto database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));
    QByteArray whole;
    QVERIFY(report(*database, QString(), QLocale::c(), whole));

    std::unique_ptr<QIODevice> device;
    if (full == u"flush") {
        auto file = std::make_unique<QFile>(u"/dev/full"_s);
        QVERIFY(file->open(QIODevice::WriteOnly));
        device = std::move(file);
    } else {
        const qint64 room = full == u"first write"    ? 0
                            : full == u"first design" ? whole.indexOf('\n') + 40
                                                      : whole.size() - 1;
        device = std::make_unique<FullDevice>(room);
    }
    try {
        writeDesignReport(database->location(), SearchText(), QLocale::c(), *device);
        QFAIL("the report claimed to be complete");
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(error.message()));
    } catch (const StoreError &error) {
        QCOMPARE(error.message(), u"Cannot write the report: No space left on device"_s);
    }
}

void tst_DesignReport::commandLineExitsWithTheFailure_data()
{
    QTest::addColumn<QStringList>("arguments");  // after "report --database PATH"
    QTest::addColumn<QString>("standardOutput"); // a file, or empty for a pipe
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // the whole standard error
    // A usage error is its line and where the command's help is.
    const auto usage = [](const QString &problem) {
        return u"zentrovar: "_s + problem + u"\nTry 'zentrovar report --help'.\n"_s;
    };

    if (QFileInfo::exists(u"/dev/full"_s))
        QTest::newRow("full disk")
            << QStringList() << u"/dev/full"_s << 1
            << u"zentrovar: Cannot write the report: No space left on device\n"_s;
    const QString controls = usage(u"The search text may not contain control characters"_s);
    QTest::newRow("control character")
        << QStringList{u"--search"_s, u"Str\x01"_s} << QString() << 2 << controls;
    QTest::newRow("line break inside")
        << QStringList{u"--search"_s, u"Str\nike"_s} << QString() << 2 << controls;
    QTest::newRow("too long") << QStringList{u"--search"_s, QString(201, u'a')} << QString() << 2
                              << usage(u"The search text may be at most 200 characters long"_s);
    QTest::newRow("at the longest")
        << QStringList{u"--search"_s, QString(200, u'a')} << QString() << 0 << QString();
    // Each takes two UTF-16 units and is one character.
    const QString emoji = u"\U0001F6E1"_s;
    QTest::newRow("200 emoji") << QStringList{u"--search"_s, emoji.repeated(200)} << QString() << 0
                               << QString();
    QTest::newRow("201 emoji") << QStringList{u"--search"_s, emoji.repeated(201)} << QString() << 2
                               << usage(u"The search text may be at most 200 characters long"_s);

    QTest::newRow("no jobs") << QStringList{u"--jobs"_s, u"0"_s} << QString() << 2
                             << usage(u"The --jobs value must be a whole number from 1 to 256"_s);
    // QLocale makes C of a name it does not know; formatting as C would pass
    // for what was asked.
    const QString unknownLocale =
        usage(u"The --locale value must be a locale name such as en_US, de_DE or C"_s);
    for (const char *name : {"klingon", "xx_YY", "c", ""})
        QTest::addRow("locale \"%s\"", name)
            << QStringList{u"--locale"_s, QString::fromLatin1(name)} << QString() << 2
            << unknownLocale;
}

// What the program itself tells the shell: an exit code that is not 0 and one
// line on standard error whenever the report is not what was asked for.
void tst_DesignReport::commandLineExitsWithTheFailure()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, standardOutput);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    auto database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"KALVORANDB"_s);
    program.setProcessEnvironment(environment);
    if (!standardOutput.isEmpty())
        program.setStandardOutputFile(standardOutput);
    program.start(QStringLiteral(ZENTROVAR_PROGRAM),
                  QStringList{u"report"_s, u"--database"_s, database->location().path} + arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), error);
    QCOMPARE(program.exitCode(), exitCode);
    if (standardOutput.isEmpty()) {
        const QByteArray out = program.readAllStandardOutput();
        QCOMPARE(out.isEmpty(), exitCode != 0);
        if (exitCode == 0)
            QVERIFY(QJsonDocument::fromJson(out).isObject());
    }
}

void tst_DesignReport::localeOptionFormatsTheNumbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("total"); // Striker's total cost

    // C-Bills 1 696 841.80 in each locale's grouping and currency.
    QTest::newRow("C") << u"C"_s << u"1696841.80"_s;
    QTest::newRow("POSIX") << u"POSIX"_s << u"1696841.80"_s;
    QTest::newRow("C with a codeset, as LANG has it") << u"C.UTF-8"_s << u"1696841.80"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"$1,696,841.80"_s;
    QTest::newRow("de_DE") << u"de_DE"_s << u"1.696.841,80\u00a0\u20ac"_s;
    // Lakh grouping: the last three digits, then pairs.
    QTest::newRow("hi_IN") << u"hi_IN"_s << u"\u20b916,96,841.80"_s;
}

void tst_DesignReport::localeOptionFormatsTheNumbers()
{
    QFETCH(QString, locale);
    QFETCH(QString, total);
    auto database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(database);
    QVERIFY(fillDatabase(*database));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"KALVORANDB"_s);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZENTROVAR_PROGRAM),
                  {u"report"_s, u"--database"_s, database->location().path, u"--search"_s,
                   u"Striker"_s, u"--locale"_s, locale});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
    QCOMPARE(program.exitCode(), 0);
    const QJsonArray designs =
        QJsonDocument::fromJson(program.readAllStandardOutput())[u"designs"_s].toArray();
    QCOMPARE(designs.size(), 1);
    QCOMPARE(designs[0][u"labels"_s][u"lblCostTotal"_s].toString(), total);
}

QTEST_GUILESS_MAIN(tst_DesignReport)
#include "tst_designreport.moc"
