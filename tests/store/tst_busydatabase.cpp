// Readers and a writer on one design database at once, as on a shared
// installation: eight loops run `zentrovar report` and `zentrovar check` (the
// program itself, each run a process of its own) while a writer posts designs
// through a Dataset, the window's way, as fast as it can. No reader run and
// no post may fail.
//
// ZENTROVAR_READER_RUNS sets the number of reader runs (24 by default, a few
// seconds), ZENTROVAR_READER_DESIGNS the number of designs (2,000 by
// default); the figures of a run are printed at its end.
#include "model/DesignFields.h"
#include "store/DesignDatabase.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

int environmentCount(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// What the runs and the posts came to. Failures keep their first few messages.
struct Tally {
    QMutex mutex;
    int runs = 0;
    int failedRuns = 0;
    qint64 runMs = 0;
    qint64 longestRunMs = 0;
    int posts = 0;
    int failedPosts = 0;
    qint64 longestPostMs = 0;
    QStringList messages;

    void failure(int &count, const QString &message)
    {
        ++count;
        if (messages.size() < 5)
            messages.append(message);
    }
};

// The database the readers name on their command line.
QString databaseValue(const TestDatabase &database)
{
    if (database.engine() == u"sqlite")
        return database.location().path;
    QUrl url(TestDatabase::postgresUrl());
    url.setPath(u'/' + database.location().databaseName);
    return url.toString();
}

// The starter designs, copied until there are `designs`.
bool growDesigns(QSqlDatabase &db, int designs)
{
    QStringList columns;
    for (const QString &field : designFieldNames())
        columns.append(db.driver()->escapeIdentifier(field, QSqlDriver::FieldName));
    const QString list = columns.join(u", "_s);
    const QString table = db.driver()->escapeIdentifier(u"Mechs"_s, QSqlDriver::TableName);
    for (;;) {
        QSqlQuery count(db);
        if (!count.exec(u"SELECT COUNT(*) FROM "_s + table) || !count.next()) {
            QTest::qFail(qPrintable(count.lastError().text()), __FILE__, __LINE__);
            return false;
        }
        const qint64 have = count.value(0).toLongLong();
        if (have >= designs)
            return true;
        QSqlQuery copy(db);
        if (!copy.exec(u"INSERT INTO %1 (%2) SELECT %2 FROM %1 LIMIT %3"_s.arg(table, list)
                           .arg(std::min<qint64>(have, designs - have)))) {
            QTest::qFail(qPrintable(copy.lastError().text()), __FILE__, __LINE__);
            return false;
        }
    }
}

// The window storing designs: another design each time, one field changed.
void postDesigns(const DatabaseLocation &location, const std::atomic<bool> &stop,
                 std::atomic<bool> &started, Tally &tally)
{
    DesignDatabase database(u"writer"_s);
    try {
        database.open(location);
    } catch (const DatabaseError &error) {
        const QMutexLocker lock(&tally.mutex);
        tally.failure(tally.failedPosts, u"opening: "_s + error.message());
        started = true;
        return;
    }
    Dataset &designs = database.designs();
    QRandomGenerator random(20240611);
    for (int version = 0; !stop; ++version) {
        QElapsedTimer timer;
        timer.start();
        QString failed;
        try {
            designs.moveTo(int(random.bounded(designs.rowCount())));
            designs.edit();
            designs.setValue(u"Era"_s, u"v%1"_s.arg(version));
            designs.post();
        } catch (const DatabaseError &error) {
            failed = error.message();
            try {
                designs.cancel();
            } catch (const DatabaseError &) {
            }
        }
        const QMutexLocker lock(&tally.mutex);
        if (failed.isEmpty())
            ++tally.posts;
        else
            tally.failure(tally.failedPosts, u"post: "_s + failed);
        tally.longestPostMs = std::max(tally.longestPostMs, timer.elapsed());
        started = true;
    }
}

// One report or check, as a user would start it; check's exit status 1 only
// says it found something.
void runReader(const QString &command, const QString &database, Tally &tally)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"KALVORANDB"_s);
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(ZENTROVAR_PROGRAM), {command, u"--database"_s, database});
    const bool finished = program.waitForFinished(-1);
    const int code = program.exitCode();
    const bool passed = finished && program.exitStatus() == QProcess::NormalExit &&
                        (code == 0 || (command == u"check" && code == 1));
    const QMutexLocker lock(&tally.mutex);
    ++tally.runs;
    tally.runMs += timer.elapsed();
    tally.longestRunMs = std::max(tally.longestRunMs, timer.elapsed());
    if (!passed)
        tally.failure(tally.failedRuns,
                      u"%1 (exit %2): %3"_s.arg(command).arg(code).arg(
                          QString::fromUtf8(program.readAllStandardError()).trimmed()));
}

} // namespace

class tst_BusyDatabase : public QObject {
    Q_OBJECT
private slots:
    void readersBesideAWriter_data() { TestDatabase::addEngineRows(); }
    void readersBesideAWriter();
};

void tst_BusyDatabase::readersBesideAWriter()
{
    QFETCH(QString, engine);
    const int runs = environmentCount("ZENTROVAR_READER_RUNS", 24);
    const int designs = environmentCount("ZENTROVAR_READER_DESIGNS", 2000);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    {
        QSqlDatabase db = database->connection();
        try {
            initDatabase(db);
        } catch (const DatabaseError &error) {
            QFAIL(qPrintable(error.message()));
        }
        QVERIFY(growDesigns(db, designs));
    }

    Tally tally;
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::thread writer(postDesigns, database->location(), std::cref(stop), std::ref(started),
                       std::ref(tally));
    while (!started)
        QThread::msleep(10);

    const QString value = databaseValue(*database);
    std::atomic<int> next{0};
    std::vector<std::thread> loops;
    for (int loop = 0; loop < std::min(8, runs); ++loop) {
        loops.emplace_back([&] {
            for (int run; (run = next++) < runs;)
                runReader(run % 2 == 0 ? u"report"_s : u"check"_s, value, tally);
        });
    }
    for (std::thread &loop : loops)
        loop.join();
    stop = true;
    writer.join();

    qInfo("%s, %d designs: %d reader runs, %d failed, %lld ms on average, longest %lld ms; "
          "%d posts, %d failed, longest %lld ms",
          qPrintable(engine), designs, tally.runs, tally.failedRuns,
          tally.runMs / std::max(tally.runs, 1), tally.longestRunMs, tally.posts, tally.failedPosts,
          tally.longestPostMs);
    QVERIFY2(tally.failedRuns == 0 && tally.failedPosts == 0,
             qPrintable(tally.messages.join(u"\n"_s)));
    QCOMPARE(tally.runs, runs);
    QVERIFY(tally.posts > 0);
}

QTEST_GUILESS_MAIN(tst_BusyDatabase)
#include "tst_busydatabase.moc"
