// A writer killed at any moment leaves a sound database: this program starts
// itself as a writer (edits, inserts and deletes through Dataset, the path the
// window takes) on a copy of a design database, kills it with SIGKILL after a
// random delay, again and again, and checks each time that the file passes
// SQLite's integrity check and that every design is wholly one version: the
// old one or the new one, never a mix.
//
// ZENTROVAR_CRASH_KILLS sets the number of kills (50 by default, well under a
// minute); ZENTROVAR_CRASH_SEED repeats a run.
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/StarterData.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Every field the writer touches carries the design's version, so a torn row
// shows as fields of two versions.
void writeVersion(Dataset &design, int version)
{
    design.setText(u"Era"_s, u"v%1"_s.arg(version));
    design.setInteger(u"HS"_s, version);
    design.setInteger(u"JJ"_s, version % 7);
    design.setInteger(u"ArmorH"_s, version % 10);
    design.setInteger(u"ArmorCT"_s, version % 40);
    design.setText(u"Weapon1"_s, u"LSR-M"_s);
    design.setInteger(u"Weapon1Pos"_s, version % 9);
}

// The writer: forever, change a design, add one, and now and then delete one.
int runWriter(const QString &path)
{
    DesignDatabase database(u"writer"_s);
    database.open(parseDatabaseValue(path));
    Dataset &designs = database.designs();
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    int version = int(random.bounded(1000, 1000000));
    // The test waits for this before it picks the moment to kill: a sanitizer
    // build takes longer to start than to write.
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    for (;;) {
        ++version;
        designs.moveTo(int(random.bounded(designs.rowCount())));
        designs.edit();
        writeVersion(designs, version);
        designs.post();

        designs.insert();
        designs.setText(u"Name"_s, u"Writer %1"_s.arg(version));
        writeVersion(designs, version);
        designs.post();

        if (designs.rowCount() > 40) {
            designs.moveTo(int(random.bounded(designs.rowCount())));
            designs.remove();
        }
    }
}

} // namespace

class tst_CrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesWholeDesigns();
};

void tst_CrashSafety::killedWriterLeavesWholeDesigns()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"designs.sqlite"_s);
    initDatabase(path);
    {
        // The starter designs get a version too, so that every row can be checked.
        DesignDatabase database(u"prepare"_s);
        database.open(parseDatabaseValue(path));
        Dataset &designs = database.designs();
        for (int row = 0; row < designs.rowCount(); ++row) {
            designs.moveTo(row);
            designs.edit();
            writeVersion(designs, 1);
            designs.post();
        }
    }

    const int kills = qEnvironmentVariableIsSet("ZENTROVAR_CRASH_KILLS")
                          ? qEnvironmentVariableIntValue("ZENTROVAR_CRASH_KILLS")
                          : 50;
    const quint32 seed = qEnvironmentVariableIsSet("ZENTROVAR_CRASH_SEED")
                             ? quint32(qEnvironmentVariableIntValue("ZENTROVAR_CRASH_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo("%d kills, seed %u", kills, seed);
    QRandomGenerator random(seed);

    int newest = 1;
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {u"--writer"_s, path});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        while (!writer.canReadLine())
            QVERIFY2(writer.waitForReadyRead(60000), "the writer did not start writing");
        // Anywhere from the first post to a few hundred into the run.
        QTest::qSleep(int(random.bounded(1, 250)));
        QVERIFY2(writer.state() == QProcess::Running, "the writer stopped by itself");
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());

        const QString connection = u"check%1"_s.arg(kill);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"PRAGMA integrity_check"_s) && query.next());
            QCOMPARE(query.value(0).toString(), u"ok"_s);
            QVERIFY(query.exec(u"SELECT Name, Era, HS, JJ, ArmorH, ArmorCT, Weapon1, Weapon1Pos "
                               u"FROM Mechs"_s));
            int rows = 0;
            while (query.next()) {
                ++rows;
                const int version = query.value(2).toInt();
                newest = std::max(newest, version);
                const QString name = query.value(0).toString();
                QVERIFY2(query.value(1).toString() == u"v%1"_s.arg(version) &&
                             query.value(3).toInt() == version % 7 &&
                             query.value(4).toInt() == version % 10 &&
                             query.value(5).toInt() == version % 40 &&
                             query.value(6).toString() == u"LSR-M"_s &&
                             query.value(7).toInt() == version % 9,
                         qPrintable(u"kill %1: design %2 mixes versions"_s.arg(kill).arg(name)));
            }
            QVERIFY(rows > 0);
        }
        QSqlDatabase::removeDatabase(connection);
    }
    // The writer got to write: the kills did interrupt real work.
    QVERIFY(newest > 1);
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_CrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
