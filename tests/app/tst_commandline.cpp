#include "ProgramRun.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The program as a command-line tool, run as a new user over SSH would: no
// display, no platform chosen. Nothing here may reach for a window.
class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void initDbSetsUpAnEmptyDatabaseOnce_data() { TestDatabase::addEngineRows(); }
    void initDbSetsUpAnEmptyDatabaseOnce();
    void reportReadsTheAliasesFileOfTheWindows();
};

namespace {

} // namespace

void tst_CommandLine::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Texts the output must hold; on a usage error it goes to standard error
    // and standard output stays empty.
    QTest::addColumn<QStringList>("says");

    const QStringList commands{u"init-db"_s, u"report"_s, u"check"_s, u"sheet"_s};
    QTest::newRow("--help lists the commands")
        << QStringList{u"--help"_s} << 0 << commands + QStringList{u"--database"_s};
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << commands;
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0
                               << QStringList{u"zentrovar " ZENTROVAR_VERSION " (Zentrovarer v2"_s};
    QTest::newRow("-v") << QStringList{u"-v"_s} << 0 << QStringList{u"zentrovar "_s};
    QTest::newRow("help after an option")
        << QStringList{u"--database"_s, u"x.sqlite"_s, u"--help"_s} << 0 << commands;
    QTest::newRow("a command's help")
        << QStringList{u"report"_s, u"--help"_s} << 0 << QStringList{u"--search"_s, u"--jobs"_s};
    QTest::newRow("unknown command")
        << QStringList{u"frobnicate"_s} << 2
        << QStringList{u"Unknown command 'frobnicate'"_s, u"Usage: zentrovar"_s} + commands;
    QTest::newRow("unknown option")
        << QStringList{u"--frobnicate"_s} << 2
        << QStringList{u"Unknown option 'frobnicate'"_s, u"Usage: zentrovar"_s};
    QTest::newRow("option without its value")
        << QStringList{u"--database"_s} << 2 << QStringList{u"Missing value after '--database'"_s};
    QTest::newRow("a command's unknown option")
        << QStringList{u"report"_s, u"--frobnicate"_s} << 2
        << QStringList{u"Unknown option 'frobnicate'"_s, u"--search"_s};
    QTest::newRow("a command's stray argument") << QStringList{u"report"_s, u"extra"_s} << 2
                                                << QStringList{u"Unexpected argument 'extra'"_s};
    QTest::newRow("init-db without a database")
        << QStringList{u"init-db"_s} << 2 << QStringList{u"DATABASE"_s};
}

void tst_CommandLine::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, says);
    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.exitCode, exitCode);
    const QString &text = exitCode == 0 ? run.out : run.err;
    for (const QString &part : says)
        QVERIFY2(text.contains(part), qPrintable(part + u" not in:\n"_s + text));
    if (exitCode == 0)
        QCOMPARE(run.err, QString());
    else
        QCOMPARE(run.out, QString());
}

void tst_CommandLine::initDbSetsUpAnEmptyDatabaseOnce()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    // SQLite: a new file beside the test's own; PostgreSQL: the test's own,
    // empty database on the server, named as a user would name it.
    QTemporaryDir folder;
    const QString value = engine == u"sqlite"_s ? folder.filePath(u"new.sqlite"_s)
                                                : database->location().displayName();

    const ProgramRun first = runProgram({u"init-db"_s, value});
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.startsWith(u"Created "_s), qPrintable(first.out + first.err));

    const auto count = [&](const char *table) {
        QSqlDatabase db = engine == u"sqlite"_s
                              ? QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s)
                              : database->connection();
        if (engine == u"sqlite"_s) {
            db.setDatabaseName(value);
            db.open();
        }
        int rows = -1;
        {
            QSqlQuery query(db);
            if (query.exec(u"SELECT COUNT(*) FROM "_s +
                           db.driver()->escapeIdentifier(QString::fromLatin1(table),
                                                         QSqlDriver::TableName)) &&
                query.next())
                rows = query.value(0).toInt();
        }
        if (engine == u"sqlite"_s) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"check"_s);
        }
        return rows;
    };
    const int designs = count("Mechs");
    const int items = count("Equipment");
    QVERIFY(designs > 0);
    QVERIFY(items > 0);

    const ProgramRun second = runProgram({u"init-db"_s, value});
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(engine == u"sqlite"_s ? u"already exists"_s
                                                       : u"already holds design tables"_s),
             qPrintable(second.err));
    QCOMPARE(count("Mechs"), designs);
    QCOMPARE(count("Equipment"), items);
}

void tst_CommandLine::reportReadsTheAliasesFileOfTheWindows()
{
    // The user's folders are named after the application; a command that went
    // by the program's file name would miss the alias and open a default
    // database of its own instead.
    QTemporaryDir home;
    const QString folder = home.filePath(u".config/Zentrovarer"_s);
    QVERIFY(QDir().mkpath(folder));
    QFile aliases(folder + u"/aliases.ini"_s);
    QVERIFY(aliases.open(QIODevice::WriteOnly));
    aliases.write("KalvoranDB=missing.sqlite\n");
    aliases.close();

    const ProgramRun run = runProgram({u"report"_s}, home.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(folder + u"/missing.sqlite"_s), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
