#include "ProgramRun.h"
#include "store/SimulatorConfig.h"
#include "store/StarterData.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using QStringMap = QMap<QString, QString>;

// The program as a command-line tool, run as a new user over SSH would: no
// display, no platform chosen. Nothing here may reach for a window.
class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void optionsMayComeBeforeTheCommand_data();
    void optionsMayComeBeforeTheCommand();
    void windowsWithoutADisplaySayWhy_data();
    void windowsWithoutADisplaySayWhy();
    void initDbSetsUpAnEmptyDatabaseOnce_data() { TestDatabase::addEngineRows(); }
    void initDbSetsUpAnEmptyDatabaseOnce();
    void reportReadsTheAliasesFileOfTheWindows();
    void failureIsOneLineWhateverQtSays_data();
    void failureIsOneLineWhateverQtSays();
    void droppedConnectionIsOneLine_data();
    void droppedConnectionIsOneLine();
    void passwordOnTheCommandLineIsWarnedOf_data();
    void passwordOnTheCommandLineIsWarnedOf();
    void windowWarnsOfThePasswordToo();
    void initDbCreatesExactlyTheNameGiven_data();
    void initDbCreatesExactlyTheNameGiven();
    void existingDatabaseOfAnyNameOpens_data();
    void existingDatabaseOfAnyNameOpens();
    void windowOpensADatabaseOfAnyName();
};

namespace {

const QString passwordWarning =
    u"Warning: the password in the database URL can be read by other users of this computer; "
    "keep it in ~/.pgpass instead.\n"_s;

// No server answers there, so every command fails at once.
QString serverUrl(const QString &home, const QString &secret = QString(),
                  const QString &parameter = QString())
{
    return u"postgresql://designer%1@/kalvoran?host=%2/no-server%3"_s.arg(
        secret.isEmpty() || !parameter.isEmpty() ? QString() : u':' + secret, home,
        parameter.isEmpty() ? QString() : u'&' + parameter + u'=' + secret);
}

// What the program says on standard error until it ends or has said
// `expected`; then it is ended, as the windows wait for the user.
QByteArray standardErrorUntil(QProcess &program, const QByteArray &expected)
{
    if (!program.waitForStarted())
        return "(did not start)";
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    while (!err.contains(expected) && waited.elapsed() < 30000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        err += program.readAllStandardError();
    }
    if (program.state() == QProcess::Running) {
        program.kill();
        program.waitForFinished();
    }
    return err + program.readAllStandardError();
}

} // namespace

void tst_CommandLine::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Texts the output must hold; a usage error is one line on standard
    // error and where the help is, and standard output stays empty.
    QTest::addColumn<QStringList>("says");

    const QStringList commands{u"init-db"_s, u"report"_s, u"check"_s,
                               u"sheet"_s,   u"export"_s, u"import"_s};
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
    const QString tryHelp = u"\nTry 'zentrovar --help'.\n"_s;
    QTest::newRow("unknown command")
        << QStringList{u"frobnicate"_s} << 2
        << QStringList{u"zentrovar: Unknown command 'frobnicate'"_s, tryHelp};
    QTest::newRow("a second word") << QStringList{u"--no-splash"_s, u"check-all"_s} << 2
                                   << QStringList{u"Unknown command 'check-all'"_s, tryHelp};
    QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << 2
                                    << QStringList{u"Unknown option 'frobnicate'"_s, tryHelp};
    QTest::newRow("option without its value")
        << QStringList{u"--database"_s} << 2
        << QStringList{u"Missing value after '--database'"_s, tryHelp};
    QTest::newRow("a command's unknown option")
        << QStringList{u"report"_s, u"--frobnicate"_s} << 2
        << QStringList{u"Unknown option 'frobnicate'"_s, u"\nTry 'zentrovar report --help'.\n"_s};
    QTest::newRow("another command's option")
        << QStringList{u"--format"_s, u"json"_s, u"report"_s} << 2
        << QStringList{u"Unknown option 'format'"_s, u"\nTry 'zentrovar report --help'.\n"_s};
    QTest::newRow("a command's stray argument") << QStringList{u"report"_s, u"extra"_s} << 2
                                                << QStringList{u"Unexpected argument 'extra'"_s};
    QTest::newRow("init-db without a database")
        << QStringList{u"init-db"_s} << 2
        << QStringList{u"DATABASE"_s, u"\nTry 'zentrovar init-db --help'.\n"_s};
    QTest::newRow("export without a file")
        << QStringList{u"export"_s, u"--search"_s, u"Vigil"_s} << 2
        << QStringList{u"--output FILE"_s, u"\nTry 'zentrovar export --help'.\n"_s};
    QTest::newRow("import without a file")
        << QStringList{u"import"_s} << 2
        << QStringList{u"FILE"_s, u"\nTry 'zentrovar import --help'.\n"_s};
    QTest::newRow("import with an unknown rule")
        << QStringList{u"import"_s, u"designs.json"_s, u"--on-conflict"_s, u"merge"_s} << 2
        << QStringList{u"rename, skip or replace"_s, u"\nTry 'zentrovar import --help'.\n"_s};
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
    if (exitCode == 0) {
        QCOMPARE(run.err, QString());
    } else {
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(u"zentrovar: "_s) && run.err.count(u'\n') == 2 &&
                     run.err.section(u'\n', 1).startsWith(u"Try 'zentrovar "_s),
                 qPrintable(run.err));
    }
}

void tst_CommandLine::optionsMayComeBeforeTheCommand_data()
{
    // %db is a database fresh from init-db, %out a file in the test's home.
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("commandFirst");
    const QStringList database{u"--database"_s, u"%db"_s};
    QTest::newRow("the database before check")
        << database + QStringList{u"check"_s} << QStringList{u"check"_s} + database;
    QTest::newRow("every option before check")
        << QStringList{u"--search"_s, u"a"_s, u"--format"_s, u"json"_s} + database +
               QStringList{u"check"_s}
        << QStringList{u"check"_s, u"--search"_s, u"a"_s, u"--format"_s, u"json"_s} + database;
    QTest::newRow("values attached, options on both sides")
        << QStringList{u"--database=%db"_s, u"--locale=de_DE"_s, u"report"_s, u"--search"_s,
                       u"Lantern"_s}
        << QStringList{u"report"_s, u"--database=%db"_s, u"--locale=de_DE"_s, u"--search"_s,
                       u"Lantern"_s};
    QTest::newRow("a value named like a command")
        << QStringList{u"--database"_s, u"check"_s, u"report"_s}
        << QStringList{u"report"_s, u"--database"_s, u"check"_s};
    QTest::newRow("Qt's option and its value before sheet")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"--design"_s, u"Lanternfall"_s,
                       u"sheet"_s,     u"--output"_s,  u"%out"_s} +
               database
        << QStringList{u"sheet"_s, u"--design"_s, u"Lanternfall"_s, u"--output"_s, u"%out"_s} +
               database;
    QTest::newRow("a command's help")
        << QStringList{u"--help"_s, u"sheet"_s} << QStringList{u"sheet"_s, u"--help"_s};
    QTest::newRow("a usage error") << database + QStringList{u"report"_s, u"--jobs"_s, u"0"_s}
                                   << QStringList{u"report"_s, u"--jobs"_s, u"0"_s} + database;
}

// The same work and the same words, wherever the command's name stands.
void tst_CommandLine::optionsMayComeBeforeTheCommand()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, commandFirst);
    QTemporaryDir home;
    const QString database = home.filePath(u"walkers.sqlite"_s);
    initDatabase(database);
    const QString sheet = home.filePath(u"sheet.pdf"_s);
    for (QStringList *arguments : {&given, &commandFirst}) {
        for (QString &argument : *arguments)
            argument.replace(u"%db"_s, database).replace(u"%out"_s, sheet);
    }

    const ProgramRun expected = runProgram(commandFirst, home.path());
    QVERIFY(QFile::remove(sheet) == given.contains(sheet));
    const ProgramRun run = runProgram(given, home.path());
    QCOMPARE(run.err, expected.err);
    QCOMPARE(run.out, expected.out);
    QCOMPARE(run.exitCode, expected.exitCode);
    QCOMPARE(QFileInfo(sheet).size() > 0, given.contains(sheet));
}

void tst_CommandLine::windowsWithoutADisplaySayWhy_data()
{
    // On top of no display and no platform chosen.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringMap>("environment");
    // The last line of standard error; empty when the windows start.
    QTest::addColumn<QString>("says");

    const QString noDisplay = u"zentrovar: no display found (DISPLAY and WAYLAND_DISPLAY are not "
                              "set); the commands (zentrovar --help) need none.\n"_s;
    const QString failed = u"zentrovar: the windows cannot start: Qt's platform plugin could not "
                           "be initialized (see above); the commands (zentrovar --help) need no "
                           "display.\n"_s;
    const QStringList splash{u"--no-splash"_s};
    QTest::newRow("no display") << QStringList() << QStringMap() << noDisplay;
    QTest::newRow("a database named like a command")
        << QStringList{u"--database"_s, u"check"_s} << QStringMap() << noDisplay;
    QTest::newRow("a display that does not answer")
        << splash << QStringMap{{u"DISPLAY"_s, u":4711"_s}} << failed;
    QTest::newRow("a platform that is not installed")
        << splash << QStringMap{{u"QT_QPA_PLATFORM"_s, u"nowhere"_s}} << failed;
    QTest::newRow("offscreen, by QT_QPA_PLATFORM")
        << splash << QStringMap{{u"QT_QPA_PLATFORM"_s, u"offscreen"_s}} << QString();
    QTest::newRow("offscreen, by -platform")
        << QStringList{u"--no-splash"_s, u"-platform"_s, u"offscreen"_s} << QStringMap()
        << QString();
}

// Qt would abort with advice to reinstall. A platform chosen by name is
// trusted; the windows that start say so with their warning of the password
// given with --database, after the application was made.
void tst_CommandLine::windowsWithoutADisplaySayWhy()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringMap, environment);
    QFETCH(QString, says);
    QTemporaryDir home;
    if (says.isEmpty())
        arguments += QStringList{u"--database"_s, serverUrl(home.path(), u"Wh1sper"_s)};
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home.path(), environment));
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(ZENTROVAR_PROGRAM), arguments);
    const QByteArray err = standardErrorUntil(program, passwordWarning.toUtf8());
    if (says.isEmpty()) {
        QVERIFY2(err.contains(passwordWarning.toUtf8()), err.constData());
        return;
    }
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(err.endsWith(says.toUtf8()), err.constData());
    QCOMPARE(err.count("zentrovar: "), 1);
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

void tst_CommandLine::failureIsOneLineWhateverQtSays_data()
{
    QTest::addColumn<QStringList>("arguments"); // %junk: a file that is no database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    const QString notADatabase = u"is not a design database"_s;
    const QStringList junk{u"--database"_s, u"%junk"_s};
    // The driver is loaded before each of these fails.
    QTest::newRow("init-db")
        << QStringList{u"init-db"_s, u"postgresql://designer@/kalvoran?host=%home/no-server"_s} << 1
        << u"Cannot connect to the design database"_s;
    QTest::newRow("report") << QStringList{u"report"_s} + junk << 1 << notADatabase;
    QTest::newRow("check") << QStringList{u"check"_s} + junk << 2 << notADatabase;
    QTest::newRow("sheet") << QStringList{u"sheet"_s, u"--design"_s, u"Any"_s, u"--output"_s,
                                          u"%home/sheet.pdf"_s} +
                                  junk
                           << 1 << notADatabase;
}

// Asked to talk (loading plugins, starting the platform), Qt says dozens of
// lines; a command's failure is still its own one line.
void tst_CommandLine::failureIsOneLineWhateverQtSays()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir home;
    QFile junk(home.filePath(u"junk.sqlite"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("words, not a database\n");
    junk.close();
    for (QString &argument : arguments)
        argument.replace(u"%junk"_s, junk.fileName()).replace(u"%home"_s, home.path());

    const ProgramRun run =
        runProgram(arguments, home.path(), {{u"QT_LOGGING_RULES"_s, u"qt.*.debug=true"_s}});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.startsWith(u"zentrovar: "_s) && run.err.contains(says), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));
}

void tst_CommandLine::droppedConnectionIsOneLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("report") << u"report"_s << 1;
    QTest::newRow("check") << u"check"_s << 2;
}

// The server ends the session in the middle of the read. The driver's
// warnings about the statements it can no longer free are no news to the
// user; the command says once that the connection was lost.
void tst_CommandLine::droppedConnectionIsOneLine()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    if (!TestDatabase::engines().contains(u"postgres"_s))
        QSKIP("needs a PostgreSQL server (KALVORANDB_TEST_PG)");
    auto database = TestDatabase::create(u"postgres"_s);
    QVERIFY(database);
    initDatabase(database->location());
    QSqlDatabase db = database->connection();
    QSqlQuery sql(db);
    // Far more rows than the socket and the output pipe hold: the session is
    // still sending when the program waits for its output to be read.
    QVERIFY2(sql.exec(u"SELECT string_agg(quote_ident(column_name), ',') FROM "
                      u"information_schema.columns WHERE table_name = 'Mechs' AND column_name "
                      u"<> 'MechID'"_s) &&
                 sql.next(),
             qPrintable(sql.lastError().text()));
    const QString columns = sql.value(0).toString();
    QVERIFY2(sql.exec(u"INSERT INTO \"Mechs\" (%1) SELECT %1 FROM \"Mechs\", "
                      u"generate_series(1, 3000)"_s.arg(columns)),
             qPrintable(sql.lastError().text()));

    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home.path()));
    program.start(QStringLiteral(ZENTROVAR_PROGRAM),
                  {command, u"--database"_s, database->location().displayName()});
    // Once the pass has written its first batch of designs, the program's
    // output is left unread and no event loop runs: the program stops with
    // the rows of its one read still coming, and its session waits to send
    // them. Earlier, the session may wait as well, on another statement.
    QElapsedTimer waited;
    waited.start();
    qint64 written = 0;
    while (written < 1024 && waited.elapsed() < 30000 && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(50);
        written += program.readAllStandardOutput().size();
    }
    QVERIFY2(written >= 1024, qPrintable(QString::fromUtf8(program.readAllStandardError())));
    int session = 0;
    while (session == 0 && waited.elapsed() < 30000) {
        QThread::msleep(20);
        if (sql.exec(u"SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
                     u"pid <> pg_backend_pid() AND wait_event = 'ClientWrite'"_s) &&
            sql.next())
            session = sql.value(0).toInt();
    }
    QVERIFY2(session != 0, "the program's session never waited for the program");
    QVERIFY(sql.exec(u"SELECT pg_terminate_backend(%1)"_s.arg(session)));

    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             u"zentrovar: Cannot read the designs: the connection to the database was lost\n"_s);
    QCOMPARE(program.exitCode(), exitCode);
}

void tst_CommandLine::passwordOnTheCommandLineIsWarnedOf_data()
{
    // %url is replaced with serverUrl() of the test's home and the row's
    // secret, given as `parameter` when that is set.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("warned");
    const QStringList database{u"--database"_s, u"%url"_s};
    QTest::newRow("init-db") << QStringList{u"init-db"_s, u"%url"_s} << QString() << true;
    QTest::newRow("report") << QStringList{u"report"_s} + database << QString() << true;
    QTest::newRow("check, as a parameter")
        << QStringList{u"check"_s} + database << u"password"_s << true;
    QTest::newRow("check, a key's passphrase")
        << QStringList{u"check"_s} + database << u"sslpassword"_s << true;
    QTest::newRow("sheet") << QStringList{u"sheet"_s, u"--design"_s, u"Any"_s, u"--output"_s,
                                          u"%home/sheet.pdf"_s} +
                                  database
                           << QString() << true;
    QTest::newRow("no password") << QStringList{u"report"_s} + database << QString() << false;
}

// Said once, before the work, and the failure that follows is still one
// line of its own; the password itself is never printed.
void tst_CommandLine::passwordOnTheCommandLineIsWarnedOf()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, parameter);
    QFETCH(bool, warned);
    QTemporaryDir home;
    const QString secret = warned ? u"Wh1sper"_s : QString();
    for (QString &argument : arguments)
        argument.replace(u"%url"_s, serverUrl(home.path(), secret, parameter))
            .replace(u"%home"_s, home.path());

    const ProgramRun run = runProgram(arguments, home.path());
    QVERIFY2(run.exitCode == 1 || run.exitCode == 2, qPrintable(run.err));
    QVERIFY2(run.err.contains(u"Cannot connect to the design database"_s), qPrintable(run.err));
    QCOMPARE(run.err.startsWith(passwordWarning), warned);
    QCOMPARE(run.err.count(u'\n'), warned ? 2 : 1);
    if (warned)
        QVERIFY2(!run.err.contains(secret), qPrintable(run.err));
}

// The window takes --database too. It shows the connection failure in a box
// and waits there, so the program is ended once the warning is seen.
void tst_CommandLine::windowWarnsOfThePasswordToo()
{
    QTemporaryDir home;
    const QString secret = u"Wh1sper"_s;
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home.path()));
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(ZENTROVAR_PROGRAM),
                  {u"--no-splash"_s, u"-platform"_s, u"offscreen"_s, u"--database"_s,
                   serverUrl(home.path(), secret)});
    const QByteArray err = standardErrorUntil(program, passwordWarning.toUtf8());
    QVERIFY2(err.contains(passwordWarning.toUtf8()), err.constData());
    QCOMPARE(err.count(passwordWarning.toUtf8()), 1);
    QVERIFY2(!err.contains(secret.toUtf8()), err.constData());
}

namespace {

// The names in a folder, as bytes and sorted: QDir leaves out a name it
// cannot decode.
QList<QByteArray> entries(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return {"(no folder)"};
    while (const dirent *entry = ::readdir(listing)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary folder that may come to hold names QTemporaryDir cannot
// decode, and so could not remove.
struct ByteNamedTemporaryDir : QTemporaryDir {
    ~ByteNamedTemporaryDir()
    {
        ::nftw(
            QFile::encodeName(path()).constData(),
            [](const char *entry, const struct stat *, int, FTW *) { return ::remove(entry); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
};

pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

void tst_CommandLine::initDbCreatesExactlyTheNameGiven_data()
{
    // A folder in the home folder, made first; empty for the home folder itself.
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown"); // the path below the home folder, as messages show it
    QTest::newRow("letters beyond ASCII") << QByteArray()
                                          << QByteArray("Gr\xc3\xb6\xc3\x9f"
                                                        "e.sqlite")
                                          << u"Gr\u00f6\u00dfe.sqlite"_s;
    // What a name that is not UTF-8 used to be turned into; real characters.
    QTest::newRow("replacement characters")
        << QByteArray() << QByteArray("\xef\xbf\xbd\xef\xbf\xbd.sqlite")
        << u"\ufffd\ufffd.sqlite"_s;
    // Its second half in UTF-16 looks like a byte kept apart.
    QTest::newRow("beyond the first plane")
        << QByteArray() << QByteArray("\xf0\x9f\x92\x80.sqlite") << u"\U0001F480.sqlite"_s;
    QTest::newRow("no UTF-8 at all")
        << QByteArray() << QByteArray("\xff\xfe.sqlite") << u"\\xFF\\xFE.sqlite"_s;
    QTest::newRow("Latin-1") << QByteArray() << QByteArray("M\xfcller.sqlite")
                             << u"M\\xFCller.sqlite"_s;
    QTest::newRow("a sequence cut short")
        << QByteArray() << QByteArray("ab\xc3.sqlite") << u"ab\\xC3.sqlite"_s;
    QTest::newRow("an encoded surrogate")
        << QByteArray() << QByteArray("\xed\xa0\x80.sqlite") << u"\\xED\\xA0\\x80.sqlite"_s;
    QTest::newRow("beyond the last code point")
        << QByteArray() << QByteArray("\xf4\x90\x80\x80.sqlite")
        << u"\\xF4\\x90\\x80\\x80.sqlite"_s;
    // SQLite is handed such a name as a URI, where these would mean more.
    QTest::newRow("signs of a URI") << QByteArray() << QByteArray("\xff 100%?mode=ro#a.sqlite")
                                    << u"\\xFF 100%?mode=ro#a.sqlite"_s;
    QTest::newRow("in a folder of such a name")
        << QByteArray("Entw\xfc"
                      "rfe")
        << QByteArray("\xfe.sqlite") << u"Entw\\xFCrfe/\\xFE.sqlite"_s;
}

// The new file has exactly the bytes given, whatever they are, and is the
// only thing left in its folder: the private folder it was built in, and
// that of an earlier run that was killed, are gone. A second init-db finds it.
void tst_CommandLine::initDbCreatesExactlyTheNameGiven()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    ByteNamedTemporaryDir home;
    const QByteArray homeBytes = QFile::encodeName(home.path());
    const QByteArray folderBytes = folder.isEmpty() ? homeBytes : homeBytes + '/' + folder;
    if (!folder.isEmpty())
        QVERIFY(::mkdir(folderBytes.constData(), 0700) == 0);
    const QByteArray leftover =
        folderBytes + "/." + name + ".new-" + QByteArray::number(endedProcessId()) + "-a1B2c3";
    QVERIFY(::mkdir(leftover.constData(), 0700) == 0);
    const QByteArray given = folder.isEmpty() ? name : folder + '/' + name;
    const QString shownPath = home.path() + u'/' + shown;

    const ProgramRun made =
        runProgramWithName({u"init-db"_s}, given, NameGoes::LastArgument, home.path());
    QCOMPARE(made.err, QString());
    QCOMPARE(made.out, u"Created %1\n"_s.arg(shownPath));
    QCOMPARE(made.exitCode, 0);
    QCOMPARE(entries(folderBytes), QList<QByteArray>{name});

    const ProgramRun again =
        runProgramWithName({u"init-db"_s}, given, NameGoes::LastArgument, home.path());
    QCOMPARE(again.err, u"zentrovar: %1 already exists; init-db makes a new design database and "
                        "leaves existing files as they are\n"_s.arg(shownPath));
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(entries(folderBytes), QList<QByteArray>{name});
}

void tst_CommandLine::existingDatabaseOfAnyNameOpens_data()
{
    QTest::addColumn<QString>("via"); // "argument", "environment" or "aliases file"
    QTest::addColumn<QString>("command");
    QTest::newRow("--database, check") << u"argument"_s << u"check"_s;
    QTest::newRow("--database, report") << u"argument"_s << u"report"_s;
    QTest::newRow("KALVORANDB") << u"environment"_s << u"report"_s;
    QTest::newRow("aliases file") << u"aliases file"_s << u"check"_s;
}

// A database whose name is not UTF-8 reads as the same database under a
// plain name does, however it is named, and nothing else appears beside it.
void tst_CommandLine::existingDatabaseOfAnyNameOpens()
{
    QFETCH(QString, via);
    QFETCH(QString, command);
    ByteNamedTemporaryDir home;
    const QString plain = home.filePath(u"plain.sqlite"_s);
    initDatabase(plain);
    const ProgramRun expected = runProgram({command, u"--database"_s, plain}, home.path());
    QCOMPARE(expected.err, QString());
    QVERIFY(!expected.out.isEmpty());
    const QByteArray homeBytes = QFile::encodeName(home.path());
    const QByteArray name("\xff\xfe.sqlite");
    QVERIFY(::rename(QFile::encodeName(plain).constData(), homeBytes + '/' + name) == 0);

    QList<QByteArray> before{name};
    ProgramRun run;
    if (via == u"aliases file") {
        const QString folder = home.filePath(u".config/Zentrovarer"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile aliases(folder + u"/aliases.ini"_s);
        QVERIFY(aliases.open(QIODevice::WriteOnly));
        aliases.write("KalvoranDB=../../" + name + '\n');
        aliases.close();
        before.prepend(".config");
        run = runProgram({command}, home.path());
    } else if (via == u"argument") {
        run = runProgramWithName({command, u"--database"_s}, name, NameGoes::LastArgument,
                                 home.path());
    } else {
        run = runProgramWithName({command}, name, NameGoes::Environment, home.path());
    }
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, expected.exitCode);
    QCOMPARE(run.out, expected.out);
    QCOMPARE(entries(homeBytes), before);
}

// The window opens it too: once the database is open, the program holds the
// file of exactly that name.
void tst_CommandLine::windowOpensADatabaseOfAnyName()
{
    ByteNamedTemporaryDir home;
    // The window reads its configuration from the working folder's parent;
    // with one there, no message box waits for a click before the database opens.
    const QString work = home.filePath(u"work"_s);
    QVERIFY(QDir().mkpath(work));
    CreateDefaultConfig(home.filePath(u"Kalvoran.INI"_s));
    const QByteArray name("\xff\xfe.sqlite");
    const QByteArray target = QFile::encodeName(work) + '/' + name;
    const QString plain = work + u"/plain.sqlite"_s;
    initDatabase(plain);
    QVERIFY(::rename(QFile::encodeName(plain).constData(), target.constData()) == 0);

    QProcess program;
    program.setProcessEnvironment(programEnvironment(home.path()));
    program.setWorkingDirectory(work);
    program.start(u"/bin/sh"_s, shellArgumentsWithName({u"--no-splash"_s, u"-platform"_s,
                                                        u"offscreen"_s, u"--database"_s},
                                                       name, NameGoes::LastArgument));
    QVERIFY(program.waitForStarted());
    // The shell becomes the program (exec), so the process stays the same.
    const QByteArray handles = "/proc/" + QByteArray::number(program.processId()) + "/fd";
    const auto holdsTarget = [&] {
        for (const QByteArray &handle : entries(handles)) {
            char link[4096];
            const ssize_t length =
                ::readlink((handles + '/' + handle).constData(), link, sizeof link);
            if (length > 0 && QByteArrayView(link, length) == target)
                return true;
        }
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    bool held = false;
    while (!(held = holdsTarget()) && waited.elapsed() < 30000 &&
           program.state() == QProcess::Running)
        QThread::msleep(50);
    program.kill();
    program.waitForFinished();
    QVERIFY2(held, program.readAllStandardError().constData());
    QCOMPARE(entries(QFile::encodeName(work)), QList<QByteArray>{name});
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
