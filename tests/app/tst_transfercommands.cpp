/*
 * Runs export and import over databases that TestDatabase makes and compares what they leave
 * behind. filledDatabase gives the source side and emptyDatabase the target; both return null when
 * the setup fails, and the tests check for that before going on. What has to stay the same differs
 * from test to test: the exported file over a round trip or a change of engine, the database when
 * the file is bad, and the old file when the database is bad.
 */
#include "ProgramRun.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "support/TestDatabases.h"
#include "support/TravellingDesigns.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// `export` and `import` as a user runs them: what leaves a database comes
// back into another exactly, on either engine and across them, and a file
// that cannot come back whole changes nothing.
class tst_TransferCommands : public QObject {
    Q_OBJECT

private slots:
    void roundTripIsExact_data() { TestDatabase::addEngineRows(); }
    void roundTripIsExact();
    void crossesEngines();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void exportReplacesAFileOnlyWhenComplete();

private:
    QTemporaryDir m_home;
};

namespace {

// The text to give after --database: the file's path for SQLite, the location's display name
// otherwise.
QString databaseValue(const TestDatabase &database)
{
    return database.location().kind == DatabaseLocation::Kind::SQLite
               ? database.location().path
               : database.location().displayName();
}

// A database as a designer's group has it: the starter catalogue and
// designs, the simulator's columns, and the designs that travel badly.
std::unique_ptr<TestDatabase> filledDatabase(const QString &engine)
{
    // The order matters: the tables must be there before columns are added to them and designs go
    // in. When a step fails, the caller gets null and the unique_ptr disposes of the half-filled
    // database.
    auto database = TestDatabase::create(engine);
    if (!database)
        return nullptr;
    QSqlDatabase db = database->connection();
    initDatabase(db);
    if (!addSimulatorColumns(db))
        return nullptr;
    for (const QVariantMap &design : travellingDesigns())
        if (!insertTestRow(db, DesignTables::Mechs, design))
            return nullptr;
    return database;
}

// The same tables with no design in them.
std::unique_ptr<TestDatabase> emptyDatabase(const QString &engine)
{
    auto database = TestDatabase::create(engine);
    if (!database)
        return nullptr;
    QSqlDatabase db = database->connection();
    initDatabase(db);
    QSqlQuery query(db);
    // initDatabase brings starter designs with it. They are deleted while the catalogue stays, as
    // an import would otherwise meet names that are already taken.
    if (!query.exec(uR"(DELETE FROM "Mechs")"_s) || !addSimulatorColumns(db)) {
        QTest::qFail(qPrintable(engineMessage(query.lastError())), __FILE__, __LINE__);
        return nullptr;
    }
    return database;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a PostgreSQL database holds, for "unchanged": every row as text.
QByteArray tableDigest(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Without ORDER BY the engine may return the same rows in another order, and the digest would
    // change although the data did not.
    if (!query.exec(uR"(SELECT * FROM "Mechs" ORDER BY 1)"_s))
        return "unreadable: " + engineMessage(query.lastError()).toUtf8();
    // The byte 0x1f after each value keeps "ab", "c" from hashing like "a", "bc", and a null is
    // written as NULL to tell it from an empty text.
    while (query.next())
        for (int i = 0; i < query.record().count(); ++i)
            hash.addData(
                (query.value(i).isNull() ? u"NULL"_s : query.value(i).toString()).toUtf8() +
                '\x1f');
    return hash.result().toHex();
}

} // namespace

void tst_TransferCommands::roundTripIsExact()
{
    QFETCH(QString, engine);
    const auto source = filledDatabase(engine);
    QVERIFY(source);
    const auto target = emptyDatabase(engine);
    QVERIFY(target);
    const QString first = m_home.filePath(engine + u"-first.json"_s);
    const QString second = m_home.filePath(engine + u"-second.json"_s);

    ProgramRun run =
        runProgram({u"export"_s, u"--database"_s, databaseValue(*source), u"--output"_s, first},
                   m_home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"Exported 13 designs to %1\n"_s.arg(first));

    run = runProgram({u"import"_s, first, u"--database"_s, databaseValue(*target)}, m_home.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // Items the catalogue does not know are reported but do not stop the import: it still exits
    // with 0 and counts all 13 designs.
    QCOMPARE(run.out, u"Imported 13 designs\n1 design carries items this catalogue does not know: "
                      "NOPE-1 (Vigil), ML (Vigil), ZZ-404 (Vigil)\n"_s);

    run = runProgram({u"export"_s, u"--database"_s, databaseValue(*target), u"--output"_s, second},
                     m_home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(contents(second), contents(first));

    // And as the windows show them: the same designs, figure for figure.
    const ProgramRun before =
        runProgram({u"report"_s, u"--database"_s, databaseValue(*source)}, m_home.path());
    const ProgramRun after =
        runProgram({u"report"_s, u"--database"_s, databaseValue(*target)}, m_home.path());
    QCOMPARE(before.exitCode, 0);
    // Two empty reports would be equal as well, so the first must have some length before the
    // comparison means anything.
    QVERIFY(before.out.size() > 1000);
    QCOMPARE(after.out, before.out);

    // A second import of the same file meets every name but the missing one.
    run = runProgram({u"import"_s, first, u"--database"_s, databaseValue(*target),
                      u"--on-conflict"_s, u"skip"_s},
                     m_home.path());
    QCOMPARE(run.exitCode, 0);
    // 12 and 1 make the 13 designs of the file. The design without a name clashes with none, so
    // skip does not apply to it and it comes in a second time.
    QVERIFY2(run.out.startsWith(u"Imported 1 design (12 skipped)\n"_s), qPrintable(run.out));
}

void tst_TransferCommands::crossesEngines()
{
    if (!TestDatabase::engines().contains(u"postgres"_s))
        QSKIP("needs the PostgreSQL server (KALVORANDB_TEST_PG)");
    const auto sqlite = filledDatabase(u"sqlite"_s);
    QVERIFY(sqlite);
    const auto postgres = emptyDatabase(u"postgres"_s);
    QVERIFY(postgres);
    const auto back = emptyDatabase(u"sqlite"_s);
    QVERIFY(back);

    const QString fromSqlite = m_home.filePath(u"from-sqlite.json"_s);
    QCOMPARE(runProgram(
                 {u"export"_s, u"--database"_s, databaseValue(*sqlite), u"--output"_s, fromSqlite},
                 m_home.path())
                 .exitCode,
             0);
    // Both hops import the file made from SQLite, not the one written by the hop before. The way
    // from PostgreSQL back to SQLite is still covered, since a hop's export must equal that file
    // byte for byte before the next hop begins.
    const TestDatabase *hops[] = {postgres.get(), back.get()};
    for (const TestDatabase *hop : hops) {
        const QString value = databaseValue(*hop);
        QCOMPARE(
            runProgram({u"import"_s, fromSqlite, u"--database"_s, value}, m_home.path()).exitCode,
            0);
        const QString out = m_home.filePath(hop->engine() + u"-hop.json"_s);
        QCOMPARE(
            runProgram({u"export"_s, u"--database"_s, value, u"--output"_s, out}, m_home.path())
                .exitCode,
            0);
        QCOMPARE(contents(out), contents(fromSqlite));
    }
}

void tst_TransferCommands::badFileChangesNothing_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("file"); // "65 MB": a valid start, padded beyond the limit
    QTest::addColumn<QString>("says");

    const QByteArray head = R"({"format":"zentrovar-designs","version":1,"designs":[)";
    struct Row {
        const char *name;
        QByteArray file;
        QString says;
    };
    // Messages count designs from 1: in the third row Kite and Iron are good and Vigil is at
    // fault, hence "design 3". The two good ones must not be stored either.
    const QList<Row> rows{
        {"truncated", head + R"({"Name":"Kite","MaxTonnage":2)", u"cut short"_s},
        {"a later version", R"({"format":"zentrovar-designs","version":2,"designs":[]})",
         u"version 2"_s},
        {"a text for a number",
         head + R"({"Name":"Kite"},{"Name":"Iron"},{"Name":"Vigil","MaxTonnage":"fifty"}]})",
         u"design 3 \"Vigil\": MaxTonnage must be a whole number, not \"fifty\""_s},
        {"a member twice", head + R"({"Name":"Kite","MaxTonnage":20,"MaxTonnage":25}]})",
         u"MaxTonnage"_s},
        {"65 MB", "65 MB", u"64 MB"_s},
    };
    for (const QString &engine : TestDatabase::engines())
        for (const Row &row : rows)
            QTest::addRow("%s, %s", qPrintable(engine), row.name) << engine << row.file << row.says;
}

void tst_TransferCommands::badFileChangesNothing()
{
    QFETCH(QString, engine);
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const auto database = filledDatabase(engine);
    QVERIFY(database);
    const QString path = m_home.filePath(u"bad.json"_s);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 65 * 1024 * 1024 blanks are 68157440 bytes, more than the 67108864 of 64 MB. Blanks between
    // the brackets are valid JSON, so the size is the one thing wrong with this file.
    if (file == "65 MB") {
        out.write(R"({"format":"zentrovar-designs","version":1,"designs":[)");
        out.write(QByteArray(65 * 1024 * 1024, ' '));
        out.write("]}");
    } else {
        out.write(file);
    }
    out.close();

    const bool sqlite = engine == u"sqlite";
    // For SQLite the bytes of the whole file are compared, so a change to another table or to the
    // schema shows too; for PostgreSQL it is the rows of Mechs.
    const QByteArray before =
        sqlite ? contents(database->location().path) : tableDigest(database->connection());
    const ProgramRun run =
        runProgram({u"import"_s, path, u"--database"_s, databaseValue(*database)}, m_home.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // Exactly one line feed is allowed, so the reason may not spread over several lines.
    QVERIFY2(run.err.startsWith(u"zentrovar: Cannot import %1: "_s.arg(path)) &&
                 run.err.count(u'\n') == 1 && run.err.contains(says),
             qPrintable(run.err));
    QCOMPARE(sqlite ? contents(database->location().path) : tableDigest(database->connection()),
             before);
}

void tst_TransferCommands::exportReplacesAFileOnlyWhenComplete()
{
    // A database that cannot be read leaves the old file as it was, and no
    // half-written one beside it.
    const QString path = m_home.filePath(u"kept/designs.json"_s);
    // A subfolder for this file alone, so the listing at the end shows what export left there and
    // nothing from the other tests.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the designs of last week\n");
    old.close();
    QFile junk(m_home.filePath(u"junk.sqlite"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // These bytes do not begin with the header of an SQLite file, so the file can be opened but
    // not read as a database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    const ProgramRun run = runProgram(
        {u"export"_s, u"--database"_s, junk.fileName(), u"--output"_s, path}, m_home.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.count(u'\n') == 1, qPrintable(run.err));
    QCOMPARE(contents(path), "the designs of last week\n"_ba);
    // QDir::Hidden makes a temporary file with a leading dot count as well.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"designs.json"_s});
}

QTEST_GUILESS_MAIN(tst_TransferCommands)
#include "tst_transfercommands.moc"
