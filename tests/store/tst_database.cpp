#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/EquipmentFields.h"
#include "model/Locations.h"
#include "model/StructureRules.h"
#include "model/WeightBudget.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseLocation.h"
#include "store/EquipmentTable.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using Source = DatabaseLocation::Source;

Q_DECLARE_METATYPE(DatabaseLocation::Source)

namespace {

// The message of the DatabaseError that fn throws, or a null string when it throws none.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const DatabaseError &error) {
        return error.message().isNull() ? u""_s : error.message();
    }
    return QString();
}

// A DatabaseError in a step that must work fails the test row instead of
// ending the whole program.
#define VERIFY_NO_ERROR(statement)                                                                 \
    do {                                                                                           \
        const QString error_ = errorOf([&] { statement; });                                        \
        QVERIFY2(error_.isNull(), qPrintable(error_));                                             \
    } while (false)

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write(bytes);
}

// A loopback port nobody listens on: bound by us a moment ago and released.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// "Mechs 10, Equipment 45": the rows of a design database file, or why they
// cannot be read.
QString rowCounts(const QString &path)
{
    const QString connection = u"counted"_s;
    QStringList counts;
    QString error = errorOf([&] {
        QSqlDatabase db = openDatabase(parseDatabaseValue(path), connection);
        for (const QString &table : {u"Mechs"_s, u"Equipment"_s}) {
            QSqlQuery count(db);
            counts.append(table + u' ' +
                          (count.exec(u"SELECT COUNT(*) FROM "_s + table) && count.next()
                               ? count.value(0).toString()
                               : count.lastError().text()));
        }
    });
    QSqlDatabase::removeDatabase(connection);
    return error.isNull() ? counts.join(u", "_s) : error;
}

// A null text stands for an input that is not there at all.
std::optional<QString> given(const QString &value)
{
    return value.isNull() ? std::nullopt : std::optional(value);
}

// The program under test keeps away from the user's own folders and database.
QProcessEnvironment isolatedEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(DatabaseEnvironmentVariable));
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return environment;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of a process that has ended: no process has it, for a while.
pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Waits up to a minute for a child of ours to end, and kills it after that.
// Its exit code, or -1 when it did not exit by itself.
int exitCodeOf(pid_t child)
{
    int status = 0;
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited > 60000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QThread::msleep(10);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> stdStrings(const QStringList &texts)
{
    std::vector<std::string> result;
    for (const QString &text : texts)
        result.push_back(QFile::encodeName(text).toStdString());
    return result;
}

std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (std::string &string : strings)
        result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

QString weightClass(int tonnage)
{
    return tonnage < 40   ? u"Light"_s
           : tonnage < 60 ? u"Medium"_s
           : tonnage < 80 ? u"Heavy"_s
                          : u"Assault"_s;
}

} // namespace

class tst_Database : public QObject {
    Q_OBJECT

private slots:
    void resolutionOrder_data();
    void resolutionOrder();
    void blankInputIsAnError_data();
    void blankInputIsAnError();
    void emptyDatabaseOptionIsRefused_data();
    void emptyDatabaseOptionIsRefused();
    void postgresUrl_data();
    void postgresUrl();
    void malformedValueKeepsPasswordSecret_data();
    void malformedValueKeepsPasswordSecret();
    void fileNameKeepsItsBytes_data();
    void fileNameKeepsItsBytes();

    void initDbWritesSchemaAndStarterData_data() { TestDatabase::addEngineRows(); }
    void initDbWritesSchemaAndStarterData();
    void initDbNeverOverwrites_data();
    void initDbNeverOverwrites();
    void rowInsertQuotesNamesAndBindsValues_data() { TestDatabase::addEngineRows(); }
    void rowInsertQuotesNamesAndBindsValues();
    void initDbFailureLeavesNothing();
    void initDbKilledLeavesNoHalfDatabase();
    void initDbRemovesOnlyLeftoversOfEndedRuns();
    void initDbIgnoresLinksPlantedByAnotherUser();
    void defaultDatabaseIsCreatedOnFirstUseOnly();
    void defaultDatabaseOfCopiesStartedTogether();

    void openFailsClearly_data();
    void openFailsClearly();
    void readOnlyFileOpensForBrowsing();
    void fileNamedOutsideUtf8TakesWrites();
    void readOnlyAccessRefusesWrites_data() { TestDatabase::addEngineRows(); }
    void readOnlyAccessRefusesWrites();
    void readOnlyAccessNeverCreatesTheDefault();
    void lockHeldByAnotherProgramIsReported();

    void cleanup();

private:
    QSqlDatabase initDb(TestDatabase &database);
    int designCount(const QSqlDatabase &db);

    QStringList m_initialised; // connections initDb() opened
};

// init-db for SQLite makes a new file beside the test's own, which exists and
// would be refused; PostgreSQL has no file, so the open database is
// initialised the same way. Returns the connection to the result.
QSqlDatabase tst_Database::initDb(TestDatabase &database)
{
    if (database.engine() != u"sqlite") {
        QSqlDatabase db = database.connection();
        initDatabase(db);
        return db;
    }
    const QString path =
        QFileInfo(database.location().path).absolutePath() + u"/initialised.sqlite"_s;
    initDatabase(path);
    m_initialised.append(u"initialised-%1"_s.arg(m_initialised.size()));
    return openDatabase(parseDatabaseValue(path), m_initialised.last());
}

void tst_Database::cleanup()
{
    for (const QString &name : std::as_const(m_initialised))
        QSqlDatabase::removeDatabase(name);
    m_initialised.clear();
}

int tst_Database::designCount(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    const QString table = db.driver()->escapeIdentifier(u"Mechs"_s, QSqlDriver::TableName);
    if (!query.exec(u"SELECT COUNT(*) FROM "_s + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

void tst_Database::resolutionOrder_data()
{
    // TMP stands for the folder of the aliases file, which is also the
    // working folder of the relative command-line row.
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QByteArray>("aliasesFile"); // null: no file
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("expected"); // displayName

    const QByteArray aliases = "KalvoranDB=/srv/alias.sqlite\n";
    QTest::newRow("command line first") << u"/srv/cli.sqlite"_s << u"/srv/env.sqlite"_s << aliases
                                        << Source::CommandLine << u"/srv/cli.sqlite"_s;
    QTest::newRow("environment before aliases file") << QString() << u"/srv/env.sqlite"_s << aliases
                                                     << Source::Environment << u"/srv/env.sqlite"_s;
    QTest::newRow("blank command line is not given")
        << u"  "_s << QString() << aliases << Source::AliasesFile << u"/srv/alias.sqlite"_s;
    QTest::newRow("relative command-line path: working folder")
        << u"designs/mine.sqlite"_s << QString() << QByteArray() << Source::CommandLine
        << u"TMP/designs/mine.sqlite"_s;
    QTest::newRow("URL from the environment")
        << QString() << u"postgresql://ann:Env-Secret@db.example.org/designs"_s << aliases
        << Source::Environment << u"postgresql://ann@db.example.org/designs"_s;

    QTest::newRow("aliases file: comments, sections, case, blanks, quotes, first line wins")
        << QString() << QString()
        << QByteArray(
               "# designs\n; shared with the simulator\n[Aliases]\nOtherDB=/srv/other.sqlite\n"
               "  kalvorandb = \"/srv/with space.sqlite\"  \nKalvoranDB=/srv/second.sqlite\n")
        << Source::AliasesFile << u"/srv/with space.sqlite"_s;
    QTest::newRow("aliases file: byte order mark and CRLF")
        << QString() << QString() << QByteArray("\xEF\xBB\xBFKalvoranDB=/srv/crlf.sqlite\r\n")
        << Source::AliasesFile << u"/srv/crlf.sqlite"_s;
    QTest::newRow("aliases file: relative path is relative to the file")
        << QString() << QString() << QByteArray("KalvoranDB=shared/designs.sqlite\n")
        << Source::AliasesFile << u"TMP/shared/designs.sqlite"_s;
    QTest::newRow("aliases file: name without '=' is no alias")
        << QString() << QString() << QByteArray("KalvoranDB\nKalvoranDBX=/srv/x.sqlite\n")
        << Source::Default << u"TMP/data/kalvoran.sqlite"_s;
    QTest::newRow("no aliases file") << QString() << QString() << QByteArray() << Source::Default
                                     << u"TMP/data/kalvoran.sqlite"_s;
}

void tst_Database::resolutionOrder()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(QByteArray, aliasesFile);
    QFETCH(Source, source);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString aliasesPath = folder.filePath(u"aliases.ini"_s);
    if (!aliasesFile.isNull())
        writeFile(aliasesPath, aliasesFile);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());

    DatabaseLocation location;
    const QString error = errorOf([&] {
        location = resolveDatabaseLocation(commandLine, given(environment), aliasesPath,
                                           folder.filePath(u"data/kalvoran.sqlite"_s));
    });
    QDir::setCurrent(previous);
    QVERIFY2(error.isNull(), qPrintable(error));

    QCOMPARE(location.source, source);
    QCOMPARE(location.isDefault(), source == Source::Default);
    QCOMPARE(location.displayName(), QString(expected).replace(u"TMP"_s, folder.path()));
}

void tst_Database::blankInputIsAnError_data()
{
    QTest::addColumn<QString>("environment"); // null: not set
    QTest::addColumn<QByteArray>("aliasesFile");
    QTest::addColumn<QString>("expected");

    const QByteArray aliases = "KalvoranDB=/srv/alias.sqlite\n";
    QTest::newRow("environment set but empty")
        << u""_s << aliases << u"The environment variable KALVORANDB is empty"_s;
    QTest::newRow("environment of blanks") << u"  "_s << aliases << u"KALVORANDB is empty"_s;
    QTest::newRow("aliases line without value")
        << QString() << QByteArray("KalvoranDB=\nKalvoranDB=/srv/second.sqlite\n")
        << u"The alias KalvoranDB in TMP/aliases.ini is empty"_s;
    QTest::newRow("aliases line with empty quotes")
        << QString() << QByteArray("kalvorandb = \" \"\n") << u"KalvoranDB in TMP"_s;
}

// Only an input that is left out means the default database; one that is
// there but blank must not quietly open it.
void tst_Database::blankInputIsAnError()
{
    QFETCH(QString, environment);
    QFETCH(QByteArray, aliasesFile);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString aliasesPath = folder.filePath(u"aliases.ini"_s);
    writeFile(aliasesPath, aliasesFile);
    const QString defaultPath = folder.filePath(u"data/kalvoran.sqlite"_s);

    const QString message = errorOf(
        [&] { resolveDatabaseLocation(QString(), given(environment), aliasesPath, defaultPath); });
    QVERIFY2(!message.isNull(), "resolved");
    QVERIFY2(message.contains(QString(expected).replace(u"TMP"_s, folder.path())),
             qPrintable(message));
    QVERIFY2(message.contains(u"left out for the default design database"_s), qPrintable(message));
    QVERIFY(!QFileInfo::exists(defaultPath));
}

void tst_Database::emptyDatabaseOptionIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("window") << QStringList{u"--no-splash"_s, u"--database"_s, u""_s};
    QTest::newRow("window, blanks") << QStringList{u"--no-splash"_s, u"--database=  "_s};
    QTest::newRow("report") << QStringList{u"report"_s, u"--database"_s, u""_s};
}

// The window and the report take an empty value for "none given" and would
// open the default database; the command line refuses it first.
void tst_Database::emptyDatabaseOptionIsRefused()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    program.setProcessEnvironment(isolatedEnvironment(home.path()));
    program.start(QStringLiteral(ZENTROVAR_PROGRAM), arguments);
    QVERIFY2(program.waitForFinished(20000), "still running: the default database was opened");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(error.contains(u"The --database value is empty"_s), qPrintable(error));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_Database::postgresUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("every part")
        << u"postgresql://ann:S3cret-pw@db.example.org:5433/designs?sslmode=require"_s
        << u"db.example.org"_s << 5433 << u"designs"_s << u"ann"_s << u"S3cret-pw"_s
        << QStringList{u"sslmode=require"_s}
        << u"postgresql://ann@db.example.org:5433/designs?sslmode=require"_s;
    QTest::newRow("postgres:// and libpq defaults")
        << u"postgres://localhost/kalvoran"_s << u"localhost"_s << -1 << u"kalvoran"_s << QString()
        << QString() << QStringList() << u"postgresql://localhost/kalvoran"_s;
    QTest::newRow("socket folder as host parameter")
        << u"postgresql://postgres@/postgres?host=/run/pg%20sockets"_s << u"/run/pg sockets"_s << -1
        << u"postgres"_s << u"postgres"_s << QString() << QStringList()
        << u"postgresql://postgres@/postgres?host=/run/pg%20sockets"_s;
    QTest::newRow("percent-encoded parts")
        << u"postgresql://a%40b:p%3Aw%40rd@h/my%20designs"_s << u"h"_s << -1 << u"my designs"_s
        << u"a@b"_s << u"p:w@rd"_s << QStringList() << u"postgresql://a%40b@h/my%20designs"_s;
    QTest::newRow("parameters override the URL; password parameter hidden")
        << u"postgresql://x@h/db?user=carl&password=Hidden-1&port=6000&dbname=other&application_name=zv"_s
        << u"h"_s << 6000 << u"other"_s << u"carl"_s << u"Hidden-1"_s
        << QStringList{u"application_name=zv"_s}
        << u"postgresql://carl@h:6000/other?application_name=zv"_s;
    QTest::newRow("key passphrase passed on, never shown")
        << u"postgresql://h/db?sslpassword=Key-Pass-7&sslmode=verify-full"_s << u"h"_s << -1
        << u"db"_s << QString() << QString()
        << QStringList{u"sslpassword=Key-Pass-7"_s, u"sslmode=verify-full"_s}
        << u"postgresql://h/db?sslmode=verify-full"_s;
    QTest::newRow("IPv6 address") << u"postgresql://[::1]:5432/db"_s << u"::1"_s << 5432 << u"db"_s
                                  << QString() << QString() << QStringList()
                                  << u"postgresql://[::1]:5432/db"_s;
}

void tst_Database::postgresUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, databaseName);
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QStringList, options);
    QFETCH(QString, displayName);

    const DatabaseLocation location = parseDatabaseValue(url);
    QCOMPARE(location.kind, DatabaseLocation::Kind::PostgreSQL);
    QCOMPARE(location.host, host);
    QCOMPARE(location.port, port);
    QCOMPARE(location.databaseName, databaseName);
    QCOMPARE(location.userName, userName);
    QCOMPARE(location.password, password);
    QStringList parsedOptions;
    for (const auto &[key, value] : location.options)
        parsedOptions.append(key + u'=' + value);
    QCOMPARE(parsedOptions, options);
    QCOMPARE(location.displayName(), displayName);
}

void tst_Database::malformedValueKeepsPasswordSecret_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("secret");

    QTest::newRow("port not a number") << u"postgresql://ann:Secret-9@h:abc/db"_s
                                       << u"postgresql://ann@h:abc/db"_s << u"Secret-9"_s;
    QTest::newRow("unencoded @ in the password") << u"postgresql://ann:Se@cret-9@h:abc/db"_s
                                                 << u"postgresql://ann@h:abc/db"_s << u"cret-9"_s;
    QTest::newRow("password parameter of a broken URL")
        << u"postgresql://h:x/db?password=Secret-9&sslmode=require"_s << u"?sslmode=require"_s
        << u"Secret-9"_s;
    QTest::newRow("port parameter out of range")
        << u"postgresql://ann:Secret-9@h/db?port=70000"_s << u"port 70000"_s << u"Secret-9"_s;
    QTest::newRow("semicolon would split the connection string")
        << u"postgresql://ann:Secret-9@h/db?options=a;b"_s << u"semicolon"_s << u"Secret-9"_s;
    QTest::newRow("other engine") << u"mysql://ann:Secret-9@h/db"_s << u"postgresql:// URLs"_s
                                  << u"Secret-9"_s;
}

void tst_Database::malformedValueKeepsPasswordSecret()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(QString, secret);

    const QString message = errorOf([&] { parseDatabaseValue(value); });
    QVERIFY2(!message.isNull(), "accepted");
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(!message.contains(secret), qPrintable(message));
}

void tst_Database::fileNameKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown"); // as messages show the name
    QTest::addColumn<bool>("kept");     // whether bytes were kept apart

    QTest::newRow("ASCII") << "/home/ida/designs.sqlite"_ba << u"/home/ida/designs.sqlite"_s
                           << false;
    QTest::newRow("letters beyond ASCII") << "Gr\xc3\xb6\xc3\x9f"
                                             "e.sqlite"_ba
                                          << u"Gr\u00f6\u00dfe.sqlite"_s << false;
    // What a name that is not UTF-8 turns into elsewhere; these are real
    // characters and stay so.
    QTest::newRow("replacement characters")
        << "\xef\xbf\xbd\xef\xbf\xbd.sqlite"_ba << u"\ufffd\ufffd.sqlite"_s << false;
    // U+1F480 is the pair D83D DC80, whose second half looks like a kept 0x80.
    QTest::newRow("beyond the first plane")
        << "\xf0\x9f\x92\x80.sqlite"_ba << u"\U0001F480.sqlite"_s << false;
    QTest::newRow("a byte after a character beyond the first plane")
        << "\xf0\x9f\x92\x80\x80"_ba << u"\U0001F480\\x80"_s << true;
    QTest::newRow("Latin-1") << "M\xfcller.sqlite"_ba << u"M\\xFCller.sqlite"_s << true;
    QTest::newRow("a lone continuation byte") << "a\x80"
                                                 "b"_ba
                                              << u"a\\x80b"_s << true;
    QTest::newRow("a sequence cut short before a whole one")
        << "\xe2\x82\xc3\xa9"_ba << u"\\xE2\\x82\u00e9"_s << true;
    QTest::newRow("an overlong slash") << "a\xc0\xaf"
                                          "b"_ba
                                       << u"a\\xC0\\xAFb"_s << true;
    QTest::newRow("an encoded surrogate")
        << "\xed\xb2\x80.sqlite"_ba << u"\\xED\\xB2\\x80.sqlite"_s << true;
    QTest::newRow("beyond the last code point")
        << "\xf4\x90\x80\x80"_ba << u"\\xF4\\x90\\x80\\x80"_s << true;
    // In this order no two of them make a character.
    QByteArray everyByte;
    QString everyByteShown;
    for (int byte = 0x80; byte <= 0xff; ++byte) {
        everyByte += char(byte);
        everyByteShown += u"\\x"_s + QString::number(byte, 16).toUpper();
    }
    QTest::newRow("every byte above ASCII") << everyByte << everyByteShown << true;
}

// The name goes to the system as the bytes it came as, and messages show
// them; text that is UTF-8 is left exactly as it is.
void tst_Database::fileNameKeepsItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, kept);
    const QString name = decodeFileName(bytes);
    QCOMPARE(encodeFileName(name), bytes);
    QCOMPARE(hasKeptBytes(name), kept);
    QCOMPARE(shownFileName(name), shown);
    if (!kept)
        QCOMPARE(name, QString::fromUtf8(bytes));
}

void tst_Database::initDbWritesSchemaAndStarterData()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db;
    VERIFY_NO_ERROR(db = initDb(*database));
    const QSqlDriver *driver = db.driver();
    const auto quoted = [driver](const QString &name) {
        return driver->escapeIdentifier(name, QSqlDriver::FieldName);
    };

    // The names keep their case (PostgreSQL folds unquoted ones), and every
    // column the program reads is there.
    const QSqlRecord mechsColumns = db.record(quoted(u"Mechs"_s));
    QVERIFY(mechsColumns.contains(u"MechID"_s));
    for (const FieldDef &field : designFields())
        QVERIFY2(mechsColumns.contains(field.name), qPrintable(field.name));
    QCOMPARE(mechsColumns.count(), designFields().size() + 1);
    const QSqlRecord equipmentColumns = db.record(quoted(u"Equipment"_s));
    QStringList equipmentNames;
    for (int i = 0; i < equipmentColumns.count(); ++i)
        equipmentNames.append(equipmentColumns.fieldName(i));
    QCOMPARE(equipmentNames, equipmentFieldNames());

    // The catalogue, read the way the program reads it.
    EquipmentCatalog catalog;
    VERIFY_NO_ERROR(EquipmentTable::loadCatalog(db, catalog));
    QVERIFY2(catalog.size() >= 40, qPrintable(QString::number(catalog.size())));
    QSet<QString> kinds;
    QSet<int> crits;
    QSet<QString> ammoFedCodes;
    bool beyondProfile = false;
    const QSet<QString> eras{u"3025"_s, u"IS"_s, u"Clan"_s, u"Varnholt"_s, u"NewTech"_s};
    for (const EquipmentItem &item : catalog.items()) {
        const QByteArray tag = item.code.toUtf8();
        kinds.insert(item.kind);
        crits.insert(item.crits);
        QVERIFY2(eras.contains(item.era), tag);
        QVERIFY2(!item.abbrev.isEmpty() && !item.name.isEmpty(), tag);
        QVERIFY2(item.rangeMin <= item.rangeS && item.rangeS <= item.rangeM &&
                     item.rangeM <= item.rangeL,
                 tag);
        beyondProfile = beyondProfile || item.rangeL > 32;
        if (item.kind == u"Weapon") {
            // A beam weapon's damage is its own; any other weapon multiplies
            // the damage of the ammunition on board.
            if (item.beamWeapon)
                QVERIFY2(item.ammo == 0 && item.damageToTarget > 0, tag);
            else
                QVERIFY2(item.ammo > 0, tag);
            if (!item.beamWeapon)
                ammoFedCodes.insert(item.code);
        } else if (item.kind == u"Ammo") {
            QVERIFY2(!item.beamWeapon && item.crits == 1 && item.weight == 1.0f, tag);
            QVERIFY2(item.damageToTarget >= 1 && item.damageToTarget <= 3, tag);
        }
    }
    QCOMPARE(kinds, (QSet<QString>{u"Weapon"_s, u"Ammo"_s, u"Equipment"_s}));
    for (int n = 0; n <= 10; ++n)
        QVERIFY2(crits.contains(n), qPrintable(u"no item with %1 slots"_s.arg(n)));
    QVERIFY(beyondProfile);
    QVERIFY(!ammoFedCodes.isEmpty());

    // The sample designs obey the construction rules.
    QSqlQuery query(db);
    QVERIFY2(query.exec(u"SELECT * FROM "_s + quoted(u"Mechs"_s)),
             qPrintable(query.lastError().text()));
    QSet<QString> classes;
    int designs = 0;
    int unplaced = 0;
    while (query.next()) {
        ++designs;
        MemoryRecord design;
        for (const FieldDef &field : designFields())
            design.setValue(field.name, query.record().value(field.name));
        const QString name = design.text(u"Name"_s);
        const QByteArray tag = name.toUtf8();
        const int tonnage = design.integer(u"MaxTonnage"_s);
        QVERIFY2(tonnage >= 20 && tonnage <= 100 && tonnage % 5 == 0, tag);
        classes.insert(weightClass(tonnage));

        const int engine = design.integer(u"Engine"_s);
        QCOMPARE(engine, design.integer(u"Walking"_s) * tonnage);
        QVERIFY2(engine <= 400, tag);
        QVERIFY2(design.integer(u"HS"_s) >= 10, tag);
        for (const FieldDef &field : designFields()) {
            if (field.kind == FieldKind::Logical)
                QVERIFY2(QSet<int>({0, 1}).contains(design.integer(field.name)),
                         qPrintable(name + u' ' + field.name));
        }

        const auto structure = LookupInternalStructure(tonnage);
        QVERIFY(structure);
        QCOMPARE(design.integer(u"InternalH"_s), 3);
        QCOMPARE(design.integer(u"InternalCT"_s), structure->centerTorso);
        QCOMPARE(design.integer(u"InternalT"_s), structure->sideTorso);
        QCOMPARE(design.integer(u"InternalA"_s), structure->arm);
        QCOMPARE(design.integer(u"InternalL"_s), structure->leg);
        const auto armor = [&design](const QString &code) {
            return design.integer(u"Armor"_s + code);
        };
        QVERIFY2(armor(u"H"_s) <= 9, tag);
        QVERIFY2(armor(u"CT"_s) + armor(u"CTr"_s) <= 2 * structure->centerTorso, tag);
        for (const QString &side : {u"LT"_s, u"RT"_s})
            QVERIFY2(armor(side) + armor(side + u'r') <= 2 * structure->sideTorso, tag);
        for (const QString &arm : {u"LA"_s, u"RA"_s})
            QVERIFY2(armor(arm) <= 2 * structure->arm, tag);
        for (const QString &leg : {u"LL"_s, u"RL"_s})
            QVERIFY2(armor(leg) <= 2 * structure->leg, tag);

        // Slots: packed from Weapon1, every code in the catalogue, and each
        // location's items within its assignable slots (the arm actuators
        // take two of an arm's ten).
        std::array<int, LastSlotLocation + 1> capacity{0, 1, 2, 12, 12, 2, 2, 10, 10};
        capacity[7] -= int(design.logical(u"LowerArmLeft"_s)) + int(design.logical(u"HandLeft"_s));
        capacity[8] -=
            int(design.logical(u"LowerArmRight"_s)) + int(design.logical(u"HandRight"_s));
        std::array<int, LastSlotLocation + 1> used{};
        float equipmentWeight = 0.0f;
        bool ended = false;
        for (int n = 1; n <= WeaponSlotCount; ++n) {
            const QString code = design.text(weaponField(n)).trimmed();
            const int position = design.integer(weaponPosField(n));
            const QByteArray slotTag = name.toUtf8() + ' ' + weaponField(n).toUtf8();
            if (code.isEmpty()) {
                ended = true;
                QVERIFY2(position == 0, slotTag);
                continue;
            }
            QVERIFY2(!ended, slotTag);
            const EquipmentItem *item = catalog.find(code);
            QVERIFY2(item, qPrintable(slotTag + " holds unknown code " + code.toUtf8()));
            QVERIFY2(position >= 0 && position <= LastSlotLocation, slotTag);
            used.at(position) += item->crits;
            equipmentWeight += item->weight;
            unplaced += position == 0 ? 1 : 0;
        }
        for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location)
            QVERIFY2(used[location] <= capacity[location],
                     qPrintable(name + u' ' + LocationCode(location)));
        QVERIFY2(WeightWithoutEquipment(design) + equipmentWeight <= float(tonnage),
                 qPrintable(name + u" weighs "_s +
                            QString::number(WeightWithoutEquipment(design) + equipmentWeight)));
    }
    QVERIFY2(designs >= 8, qPrintable(QString::number(designs)));
    QCOMPARE(classes, (QSet<QString>{u"Light"_s, u"Medium"_s, u"Heavy"_s, u"Assault"_s}));
    QVERIFY(unplaced > 0);
}

// Mixed-case names that PostgreSQL would fold unquoted, a value that would
// end an SQL literal, NULL kept apart from 0, and a refused row that leaves
// the prepared statement usable for the next.
void tst_Database::rowInsertQuotesNamesAndBindsValues()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    QSqlQuery sql(db);
    QVERIFY2(
        sql.exec(u"CREATE TABLE \"Row Test\" (\"Name\" TEXT NOT NULL, \"MaxTonnage\" INTEGER)"_s),
        qPrintable(sql.lastError().text()));

    const QString awkward = u"O'Hara\"); DROP TABLE \"Row Test\"; --"_s;
    VERIFY_NO_ERROR(insertRow(db, u"Row Test"_s, {{u"Name"_s, awkward}, {u"MaxTonnage"_s, 40}}));
    {
        RowInserter insert(db, u"Row Test"_s, {u"Name"_s, u"MaxTonnage"_s});
        QVERIFY(!errorOf([&] {
                     insert.insert({QVariant(QMetaType::fromType<QString>()), 20});
                 }).isNull());
        QVERIFY(!errorOf([&] { insert.insert({u"Short"_s}); }).isNull());
        VERIFY_NO_ERROR(insert.insert({u"Unarmed"_s, QVariant(QMetaType::fromType<int>())}));
    }
    QVERIFY(!errorOf([&] { RowInserter(db, u"Row Test"_s, {u"Crew"_s}); }).isNull());

    QVERIFY(sql.exec(u"SELECT \"Name\", \"MaxTonnage\" FROM \"Row Test\" ORDER BY \"Name\""_s));
    QVERIFY(sql.next());
    QCOMPARE(sql.value(0).toString(), awkward);
    QCOMPARE(sql.value(1).toInt(), 40);
    QVERIFY(sql.next());
    QCOMPARE(sql.value(0).toString(), u"Unarmed"_s);
    QVERIFY(sql.value(1).isNull());
    QVERIFY(!sql.next());
}

void tst_Database::initDbNeverOverwrites_data()
{
    QTest::addColumn<QString>("engine");
    // "designs", "foreign database", "empty file", "text file", "dangling link",
    // "folder", "missing folder"
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    for (const QString &engine : TestDatabase::engines())
        QTest::addRow("%s: existing designs", qPrintable(engine))
            << engine << u"designs"_s
            << (engine == u"sqlite" ? u"already exists"_s : u"already holds"_s);
    QTest::newRow("sqlite: another program's database")
        << u"sqlite"_s << u"foreign database"_s << u"already exists"_s;
    QTest::newRow("sqlite: an empty file") << u"sqlite"_s << u"empty file"_s << u"already exists"_s;
    QTest::newRow("sqlite: a text file") << u"sqlite"_s << u"text file"_s << u"already exists"_s;
    QTest::newRow("sqlite: a link to nowhere")
        << u"sqlite"_s << u"dangling link"_s << u"already exists"_s;
    QTest::newRow("sqlite: a folder") << u"sqlite"_s << u"folder"_s << u"is a folder"_s;
    QTest::newRow("sqlite: missing folder")
        << u"sqlite"_s << u"missing folder"_s << u"does not exist"_s;
}

void tst_Database::initDbNeverOverwrites()
{
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);

    if (target == u"designs") {
        QSqlDatabase db;
        VERIFY_NO_ERROR(db = initDb(*database));
        const int before = designCount(db);
        QSqlQuery remove(db);
        QVERIFY(remove.exec(
            u"DELETE FROM "_s + db.driver()->escapeIdentifier(u"Mechs"_s, QSqlDriver::TableName) +
            u" WHERE "_s + db.driver()->escapeIdentifier(u"Name"_s, QSqlDriver::FieldName) +
            u" = 'Harrow'"_s));
        const QString message = errorOf([&] { initDb(*database); });
        QVERIFY2(message.contains(expected), qPrintable(message));
        // Neither re-seeded nor emptied.
        QCOMPARE(designCount(db), before - 1);
        return;
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath(u"designs.sqlite"_s);
    if (target == u"foreign database") {
        // Another program's file, with a table of its own and no design tables.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery notes(other);
            QVERIFY(notes.exec(u"CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT)"_s));
            QVERIFY(notes.exec(u"INSERT INTO Notes (Text) VALUES ('border patrol at dawn')"_s));
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other"_s);
    } else if (target == u"empty file") {
        writeFile(path, QByteArray());
    } else if (target == u"text file") {
        writeFile(path, QByteArray("Notes on the border patrol, not a database.\n").repeated(40));
    } else if (target == u"dangling link") {
        QVERIFY(QFile::link(folder.filePath(u"gone.sqlite"_s), path));
    } else if (target == u"folder") {
        path = folder.path();
    } else {
        path = folder.filePath(u"no/such/folder/designs.sqlite"_s);
    }
    const auto contents = [&folder] {
        QStringList entries;
        for (const QFileInfo &entry : QDir(folder.path())
                                          .entryInfoList(QDir::AllEntries | QDir::System |
                                                         QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(entry.filePath());
            entries.append(entry.fileName() + u' ' +
                           (entry.isSymLink() ? entry.symLinkTarget()
                            : file.open(QIODevice::ReadOnly)
                                ? QString::fromLatin1(file.readAll().toHex())
                                : u"?"_s));
        }
        return entries;
    };
    const QStringList before = contents();

    const QString message = errorOf([&] { initDatabase(path); });
    QVERIFY2(message.contains(expected), qPrintable(message));
    // Byte for byte as it was, and nothing left beside it.
    QCOMPARE(contents(), before);
}

// A build that fails half-way (the file size limit stands in for a full disk)
// leaves neither the database nor the file it was built in.
void tst_Database::initDbFailureLeavesNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess program;
    program.setProcessEnvironment(isolatedEnvironment(folder.path()));
    program.setWorkingDirectory(folder.path());
    // Writes past 8 KiB fail with EFBIG once the signal they raise is ignored.
    program.start(u"/bin/sh"_s, {u"-c"_s,
                                 u"ulimit -f 8 && trap '' XFSZ && exec \"$0\" init-db "
                                 "designs.sqlite"_s,
                                 QStringLiteral(ZENTROVAR_PROGRAM)});
    QVERIFY(program.waitForFinished(30000));
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(error.startsWith(u"zentrovar: Cannot create the design database "_s),
             qPrintable(error));
    QCOMPARE(error.count(u'\n'), 1);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// init-db stopped at any moment leaves no database or a whole one, so a rerun
// never meets tables without rows, and the next run removes what the killed
// ones left. Each run is killed a random time after its first file appears,
// over a little more than the time a whole build takes; a failure names the
// run, its delay and the seed of the delays. ZENTROVAR_INIT_KILLS sets the
// number of kills (12 by default).
void tst_Database::initDbKilledLeavesNoHalfDatabase()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QProcessEnvironment environment = isolatedEnvironment(folder.path());
    const auto everything = [&folder] {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // The build's first file: its folder, or the file itself.
    const auto firstFileOf = [&folder](const QString &name, QProcess &program) {
        QElapsedTimer waited;
        waited.start();
        while (QDir(folder.path())
                   .entryList({u'*' + name + u'*'},
                              QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                   .isEmpty()) {
            if (program.waitForFinished(0) || program.state() == QProcess::NotRunning ||
                waited.elapsed() > 20000)
                return false;
            QThread::usleep(100);
        }
        return true;
    };

    // One whole run: how long the build takes, and what a whole database holds.
    QProcess whole;
    whole.setProcessEnvironment(environment);
    whole.start(QStringLiteral(ZENTROVAR_PROGRAM),
                {u"init-db"_s, folder.filePath(u"whole.sqlite"_s)});
    QVERIFY(firstFileOf(u"whole.sqlite"_s, whole));
    QElapsedTimer building;
    building.start();
    QVERIFY(whole.waitForFinished(30000));
    const qint64 buildMicroseconds = std::max<qint64>(building.nsecsElapsed() / 1000, 1000);
    QCOMPARE(whole.exitCode(), 0);
    const QString wholeRows = rowCounts(folder.filePath(u"whole.sqlite"_s));
    QVERIFY2(wholeRows.startsWith(u"Mechs "_s), qPrintable(wholeRows));

    const int kills = qEnvironmentVariableIsSet("ZENTROVAR_INIT_KILLS")
                          ? qEnvironmentVariableIntValue("ZENTROVAR_INIT_KILLS")
                          : 12;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QStringList databases{u"whole.sqlite"_s};
    int killedEarly = 0;
    int leftovers = 0;
    for (int run = 0; run < kills; ++run) {
        const QString name = u"killed-%1.sqlite"_s.arg(run);
        const QString path = folder.filePath(name);
        const qint64 delay = qint64(random.bounded(quint32(buildMicroseconds * 5 / 4)));
        const QByteArray where = "seed " + QByteArray::number(seed) + ", run " +
                                 QByteArray::number(run) + ", killed after " +
                                 QByteArray::number(delay) + " us";
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZENTROVAR_PROGRAM), {u"init-db"_s, path});
        QVERIFY2(firstFileOf(name, program), where);
        QThread::usleep(delay);
        program.kill();
        QVERIFY2(program.waitForFinished(10000), where);
        // Whatever an earlier run left, this one removed before it began.
        const QStringList builds =
            QDir(folder.path())
                .entryList({u".*.new-*"_s}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(builds.isEmpty() ||
                     (builds.size() == 1 && builds.first().startsWith(u'.' + name + u".new-"_s)),
                 where + ": " + builds.join(u' ').toUtf8());
        leftovers += int(builds.size());

        if (!QFileInfo::exists(path)) {
            ++killedEarly;
            continue;
        }
        databases.append(name);
        const QString rows = rowCounts(path);
        QVERIFY2(rows == wholeRows, where + ": " + rows.toUtf8());
    }
    // The next run in the folder clears up after the killed ones.
    QProcess next;
    next.setProcessEnvironment(environment);
    next.start(QStringLiteral(ZENTROVAR_PROGRAM),
               {u"init-db"_s, folder.filePath(u"after-the-kills.sqlite"_s)});
    QVERIFY(next.waitForFinished(30000));
    QCOMPARE(next.exitCode(), 0);
    databases.append(u"after-the-kills.sqlite"_s);
    databases.sort();
    QCOMPARE(everything(), databases);
    qInfo("%d of %d runs stopped before the database was in place; %d left a build folder, "
          "each removed by the next run",
          killedEarly, kills, leftovers);
}

// A run killed while it builds leaves its build folder; the next build in the
// folder removes it. Only such leftovers go: nothing that merely looks like
// one, no link, nothing of a run still going and nothing of another user's.
void tst_Database::initDbRemovesOnlyLeftoversOfEndedRuns()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    const QString ended = QString::number(endedProcessId());
    const QString running = QString::number(QCoreApplication::applicationPid());
    const auto build = [&dir](const QString &name) {
        QVERIFY(dir.mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeFile(dir.filePath(name + u"/designs.sqlite"_s), "half a database");
        writeFile(dir.filePath(name + u"/designs.sqlite-journal"_s), "its journal");
    };
    const QStringList leftovers{u".designs.sqlite.new-%1-a1B2c3"_s.arg(ended),
                                u".notes.sqlite.new-%1-Zz9Yy8"_s.arg(ended)};
    for (const QString &name : leftovers)
        build(name);

    build(u".designs.sqlite.new-%1-going1"_s.arg(running));
    build(u".designs.sqlite.new-x%1-abcdef"_s.arg(ended));
    build(u".designs.sqlite.new-%1-abc"_s.arg(ended));
    build(u"designs.sqlite.new-%1-abcdef"_s.arg(ended));
    writeFile(dir.filePath(u".designs.sqlite.new-%1-file01"_s.arg(ended)), "a file");
    writeFile(dir.filePath(u"designs.sqlite.new-%1-1"_s.arg(ended)), "an older way's file");
    build(u"kept"_s);
    QVERIFY(QFile::link(dir.filePath(u"kept"_s),
                        dir.filePath(u".designs.sqlite.new-%1-link01"_s.arg(ended))));
    if (::geteuid() == 0) {
        const QString foreign = u".designs.sqlite.new-%1-other1"_s.arg(ended);
        build(foreign);
        const passwd *nobody = ::getpwnam("nobody");
        const uid_t other = nobody ? nobody->pw_uid : 65534;
        for (const QString &path :
             {foreign, foreign + u"/designs.sqlite"_s, foreign + u"/designs.sqlite-journal"_s})
            QVERIFY(::lchown(QFile::encodeName(dir.filePath(path)).constData(), other, other) == 0);
    } else {
        qInfo("not root: no folder of another user is among the entries");
    }
    const auto contents = [&dir] {
        QStringList entries;
        QDirIterator it(dir.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            entries.append(dir.relativeFilePath(entry.filePath()) + u' ' +
                           (entry.isSymLink() ? u"-> "_s + entry.symLinkTarget()
                                              : QString::fromLatin1(readFile(entry.filePath()))));
        }
        entries.sort();
        return entries;
    };
    QStringList expected = contents();
    expected.removeIf([&leftovers](const QString &entry) {
        return std::any_of(leftovers.begin(), leftovers.end(),
                           [&entry](const QString &name) { return entry.startsWith(name); });
    });
    expected.append(u"new.sqlite "_s);

    QProcess program;
    program.setProcessEnvironment(isolatedEnvironment(folder.path()));
    program.start(QStringLiteral(ZENTROVAR_PROGRAM), {u"init-db"_s, dir.filePath(u"new.sqlite"_s)});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);

    QStringList after = contents();
    for (QString &entry : after) {
        if (entry.startsWith(u"new.sqlite "_s))
            entry = u"new.sqlite "_s;
    }
    expected.sort();
    QCOMPARE(after, expected);
}

// In a folder everyone may write to (sticky, as /tmp), another user plants
// links at every name of the build that can be known beforehand: the older
// "PATH.new-<process id>-<n>" for the very process and its neighbours, and the
// new build folder's name with the process id and many guessed endings. The
// links point at another database of the user who runs init-db. SQLite
// resolves links itself, so the kernel's protection of links in sticky
// folders would not stop it; the user is not root, so the links cannot be
// removed either. The other database must stay byte for byte as it was, and
// the new one must be whole.
void tst_Database::initDbIgnoresLinksPlantedByAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("running as two other users needs root");
    const passwd *nobody = ::getpwnam("nobody");
    const uid_t attacker = nobody ? nobody->pw_uid : 65534;
    // A user of its own, neither root nor the attacker.
    const uid_t user = attacker - 1;

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    for (const QString &name : {u"shared"_s, u"home"_s, u"attacker"_s})
        QVERIFY(dir.mkdir(name));
    const QString shared = dir.filePath(u"shared"_s);
    const QString home = dir.filePath(u"home"_s);
    const QString attackerFolder = dir.filePath(u"attacker"_s);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    QVERIFY(::chown(QFile::encodeName(home).constData(), user, user) == 0);
    QVERIFY(::chown(QFile::encodeName(attackerFolder).constData(), attacker, attacker) == 0);

    // The user's other database, with a table of its own.
    const QString other = dir.filePath(u"home/other.sqlite"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
        db.setDatabaseName(other);
        QVERIFY(db.open());
        QSqlQuery notes(db);
        QVERIFY(notes.exec(u"CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT)"_s));
        QVERIFY(notes.exec(u"INSERT INTO Notes (Text) VALUES ('ledger of the northern depot')"_s));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"other"_s);
    QVERIFY(::chown(QFile::encodeName(other).constData(), user, user) == 0);
    const QByteArray otherBefore = readFile(other);
    QVERIFY(!otherBefore.isEmpty());

    const QString target = dir.filePath(u"shared/designs.sqlite"_s);
    const QString reference = dir.filePath(u"reference.sqlite"_s);
    VERIFY_NO_ERROR(initDatabase(reference));
    const QString wholeRows = rowCounts(reference);

    // init-db as the user, held stopped until the links are in place, so
    // they can name its process id.
    const QString log = dir.filePath(u"init-db.log"_s);
    const int logHandle =
        ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(logHandle >= 0);
    std::vector<std::string> arguments =
        stdStrings({QStringLiteral(ZENTROVAR_PROGRAM), u"init-db"_s, target});
    std::vector<std::string> environment = stdStrings(isolatedEnvironment(home).toStringList());
    const std::string homeName = QFile::encodeName(home).toStdString();
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(environment);
    const pid_t runner = ::fork();
    if (runner == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
            ::setresuid(user, user, user) != 0 || ::chdir(homeName.c_str()) != 0 ||
            ::dup2(logHandle, 1) < 0 || ::dup2(logHandle, 2) < 0)
            ::_exit(126);
        ::raise(SIGSTOP);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(logHandle);
    QVERIFY(runner > 0);
    // A step that fails must not leave the stopped program behind.
    bool ended = false;
    const auto endRunner = qScopeGuard([&] {
        if (!ended) {
            ::kill(runner, SIGKILL);
            ::waitpid(runner, nullptr, 0);
        }
    });
    int status = 0;
    QVERIFY(::waitpid(runner, &status, WUNTRACED) == runner && WIFSTOPPED(status));

    QStringList planted;
    std::vector<std::pair<std::string, std::string>> links;
    const auto plant = [&](const QString &name, const QString &pointsTo) {
        planted.append(name);
        links.emplace_back(QFile::encodeName(pointsTo).toStdString(),
                           QFile::encodeName(shared + u'/' + name).toStdString());
    };
    for (pid_t pid = runner - 16; pid <= runner + 16; ++pid) {
        for (int count = 1; count <= 4; ++count) {
            const QString name = u"designs.sqlite.new-%1-%2"_s.arg(pid).arg(count);
            plant(name, other);
            plant(name + u"-journal"_s, other + u"-journal"_s);
        }
    }
    // A folder link would lead SQLite to this link, and through it to the
    // other database.
    links.emplace_back(QFile::encodeName(other).toStdString(),
                       QFile::encodeName(attackerFolder + u"/designs.sqlite"_s).toStdString());
    const QString letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;
    for (int guess = 0; guess < 256; ++guess) {
        QString ending;
        for (int i = 0; i < 6; ++i)
            ending += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
        plant(u".designs.sqlite.new-%1-%2"_s.arg(runner).arg(ending), attackerFolder);
    }
    const pid_t planter = ::fork();
    if (planter == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(attacker, attacker, attacker) != 0 ||
            ::setresuid(attacker, attacker, attacker) != 0)
            ::_exit(126);
        for (const auto &[pointsTo, name] : links) {
            if (::symlink(pointsTo.c_str(), name.c_str()) != 0)
                ::_exit(1);
        }
        ::_exit(0);
    }
    const int plantingExit = exitCodeOf(planter);
    ::kill(runner, SIGCONT);
    const int exitCode = exitCodeOf(runner);
    ended = true;
    QCOMPARE(plantingExit, 0);

    QVERIFY2(readFile(other) == otherBefore, "the other database was written to");
    QVERIFY2(exitCode == 0, readFile(log).constData());
    QCOMPARE(rowCounts(target), wholeRows);
    QCOMPARE(QFileInfo(target).ownerId(), user);
    // Nothing of the build is left, and every planted link is still there.
    planted.append(u"designs.sqlite"_s);
    planted.sort();
    QStringList entries = QDir(shared).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    entries.sort();
    QCOMPARE(entries, planted);
    qInfo("%d links planted; the other database is unchanged", int(planted.size() - 1));
}

void tst_Database::defaultDatabaseIsCreatedOnFirstUseOnly()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString dataFolder = home.filePath(u"data/zentrovar"_s);
    const DatabaseLocation location =
        resolveDatabaseLocation(QString(), std::nullopt, home.filePath(u"aliases.ini"_s),
                                dataFolder + u"/kalvoran.sqlite"_s);
    QVERIFY(location.isDefault());

    int seeded = 0;
    {
        QSqlDatabase db;
        VERIFY_NO_ERROR(db = openDatabase(location, u"first"_s));
        seeded = designCount(db);
        QSqlQuery add(db);
        QVERIFY(add.exec(u"INSERT INTO \"Mechs\" (\"Name\") VALUES ('Mine')"_s));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"first"_s);
    QVERIFY2(seeded >= 8, qPrintable(QString::number(seeded)));
    // Nothing but the database: the file it was built in is gone.
    QCOMPARE(QDir(dataFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"kalvoran.sqlite"_s});

    {
        QSqlDatabase db;
        VERIFY_NO_ERROR(db = openDatabase(location, u"second"_s));
        QCOMPARE(designCount(db), seeded + 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"second"_s);
}

// Copies of the program started at the same moment on a new account each
// find no default database and build one; the first finished is moved into
// place, the others use it, and no build is left behind.
void tst_Database::defaultDatabaseOfCopiesStartedTogether()
{
    constexpr int Copies = 4;
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        std::array<QProcess, Copies> copies;
        for (QProcess &copy : copies) {
            copy.setProcessEnvironment(isolatedEnvironment(home.path()));
            copy.start(QStringLiteral(ZENTROVAR_PROGRAM),
                       {u"report"_s, u"--search"_s, u"Harrow"_s, u"--jobs"_s, u"1"_s});
        }
        QList<QByteArray> reports;
        for (QProcess &copy : copies) {
            QVERIFY(copy.waitForFinished(60000));
            QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
            reports.append(copy.readAllStandardOutput());
        }
        QVERIFY(reports.first().contains("Harrow"));
        QCOMPARE(reports, QList<QByteArray>(Copies, reports.first()));

        QDirIterator found(home.path(), {u"kalvoran.sqlite"_s}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        QVERIFY(found.hasNext());
        const QFileInfo database = found.nextFileInfo();
        QCOMPARE(database.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"kalvoran.sqlite"_s});
    }
}

void tst_Database::openFailsClearly_data()
{
    // TMP stands for a temporary folder, PORT for a loopback port nobody listens on.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("fileContent"); // written to the value's path when not null
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("secret");

    QTest::newRow("missing file") << u"TMP/nowhere.sqlite"_s << QByteArray()
                                  << QStringList{u"does not exist"_s, u"nowhere.sqlite"_s}
                                  << QString();
    QTest::newRow("not a database")
        << u"TMP/notes.sqlite"_s << QByteArray("Patrol notes, not a database.\n").repeated(50)
        << QStringList{u"is not a design database"_s, u"notes.sqlite"_s,
                       u"file is not a database"_s}
        << QString();
    QTest::newRow("a folder") << u"TMP"_s << QByteArray() << QStringList{u"is a folder"_s}
                              << QString();
    QTest::newRow("PostgreSQL server not listening")
        << u"postgresql://ann:Closed-Port-1@127.0.0.1:PORT/designs"_s << QByteArray()
        << QStringList{u"Cannot connect"_s, u"postgresql://ann@127.0.0.1:"_s,
                       u"Connection refused"_s}
        << u"Closed-Port-1"_s;
    if (TestDatabase::engines().contains(u"postgres"_s)) {
        // The test server with a login it does not know.
        DatabaseLocation server = parseDatabaseValue(TestDatabase::postgresUrl());
        server.userName = u"no_such_role_zv"_s;
        server.password = u"Wrong-Pass-2"_s;
        QString url = server.displayName();
        url.replace(u"no_such_role_zv@"_s, u"no_such_role_zv:Wrong-Pass-2@"_s);
        QTest::newRow("PostgreSQL login refused")
            << url << QByteArray() << QStringList{u"Cannot connect"_s, u"no_such_role_zv"_s}
            << u"Wrong-Pass-2"_s;
    }
}

void tst_Database::openFailsClearly()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, fileContent);
    QFETCH(QStringList, expected);
    QFETCH(QString, secret);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    value.replace(u"TMP"_s, folder.path()).replace(u"PORT"_s, QString::number(closedPort()));
    const DatabaseLocation location = parseDatabaseValue(value);
    if (location.kind == DatabaseLocation::Kind::PostgreSQL &&
        !QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
        QSKIP("Qt's PostgreSQL driver is not installed");
    if (!fileContent.isNull())
        writeFile(location.path, fileContent);

    const QString message = errorOf([&] { openDatabase(location, u"failing"_s); });
    QVERIFY2(!message.isNull(), "opened");
    for (const QString &part : expected)
        QVERIFY2(message.contains(part), qPrintable(message));
    if (!secret.isEmpty())
        QVERIFY2(!message.contains(secret), qPrintable(message));
    // A failed open leaves no connection behind, and no new database either.
    QVERIFY(!QSqlDatabase::contains(u"failing"_s));
    if (location.kind == DatabaseLocation::Kind::SQLite && fileContent.isNull())
        QCOMPARE(QFileInfo(location.path).isFile(), false);
}

void tst_Database::readOnlyFileOpensForBrowsing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"designs.sqlite"_s);
    VERIFY_NO_ERROR(initDatabase(path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (QFileInfo(path).isWritable())
        QSKIP("the file stays writable for this user (root)");

    {
        QSqlDatabase db;
        VERIFY_NO_ERROR(db = openDatabase(parseDatabaseValue(path), u"readonly"_s));
        QVERIFY(designCount(db) >= 8);
        QSqlQuery write(db);
        QVERIFY(!write.exec(u"UPDATE \"Mechs\" SET \"Name\" = 'Renamed'"_s));
        QVERIFY2(write.lastError().text().contains(u"readonly"_s),
                 qPrintable(write.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"readonly"_s);
}

// Opened under its own bytes, such a file is also asked under them whether it
// may be written, and the write lands in it rather than in a file of the name
// Qt would make of it.
void tst_Database::fileNamedOutsideUtf8TakesWrites()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString plain = folder.filePath(u"designs.sqlite"_s);
    VERIFY_NO_ERROR(initDatabase(plain));
    const QByteArray named = QFile::encodeName(folder.path()) + "/\xff\xfe.sqlite";
    QVERIFY(::rename(QFile::encodeName(plain).constData(), named.constData()) == 0);
    {
        QSqlDatabase db;
        VERIFY_NO_ERROR(db = openDatabase(parseDatabaseValue(decodeFileName(named)), u"named"_s));
        QSqlQuery write(db);
        QVERIFY2(write.exec(u"UPDATE \"Mechs\" SET \"Name\" = 'Renamed'"_s),
                 qPrintable(write.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"named"_s);
    QVERIFY(::rename(named.constData(), QFile::encodeName(plain).constData()) == 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"designs.sqlite"_s});
    {
        QSqlDatabase db;
        VERIFY_NO_ERROR(db = openDatabase(parseDatabaseValue(plain), u"plain"_s));
        QSqlQuery renamed(db);
        QVERIFY(renamed.exec(u"SELECT COUNT(*) FROM \"Mechs\" WHERE \"Name\" <> 'Renamed'"_s) &&
                renamed.next());
        QCOMPARE(renamed.value(0).toInt(), 0);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"plain"_s);
}

// Work that must not change the database asks the engine to refuse writes,
// so no mistake of its own can: a reconnect (what the dataset does after the
// server dropped the connection) keeps the refusal.
void tst_Database::readOnlyAccessRefusesWrites()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    VERIFY_NO_ERROR(initDatabase(db));
    const int designs = designCount(db);
    QVERIFY(designs > 0);

    {
        QSqlDatabase readOnly;
        VERIFY_NO_ERROR(
            readOnly = openDatabase(database->location(), u"readonly"_s, DatabaseAccess::ReadOnly));
        QCOMPARE(designCount(readOnly), designs);
        for (const bool reconnected : {false, true}) {
            if (reconnected) {
                readOnly.close();
                QVERIFY(readOnly.open());
            }
            QSqlQuery write(readOnly);
            QVERIFY(!write.exec(u"DELETE FROM \"Mechs\""_s));
            const QString error = write.lastError().text();
            QVERIFY2(error.contains(u"readonly"_s) || error.contains(u"read-only"_s),
                     qPrintable(error));
        }
        readOnly.close();
    }
    QSqlDatabase::removeDatabase(u"readonly"_s);
    QCOMPARE(designCount(db), designs);
}

void tst_Database::readOnlyAccessNeverCreatesTheDefault()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString path = home.filePath(u"data/zentrovar/kalvoran.sqlite"_s);
    const DatabaseLocation location =
        resolveDatabaseLocation(QString(), std::nullopt, home.filePath(u"aliases.ini"_s), path);
    QVERIFY(location.isDefault());
    const QString message =
        errorOf([&] { openDatabase(location, u"readonly-default"_s, DatabaseAccess::ReadOnly); });
    QVERIFY2(message.contains(u"does not exist"_s), qPrintable(message));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QSqlDatabase::contains(u"readonly-default"_s));
}

void tst_Database::lockHeldByAnotherProgramIsReported()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"designs.sqlite"_s);
    VERIFY_NO_ERROR(initDatabase(path));

    // The simulator holds the database in a write transaction.
    {
        QSqlDatabase simulator = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"simulator"_s);
        simulator.setDatabaseName(path);
        QVERIFY(simulator.open());
        QSqlQuery lock(simulator);
        QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_s));

        QElapsedTimer waited;
        waited.start();
        const QString message =
            errorOf([&] { openDatabase(parseDatabaseValue(path), u"designer"_s); });
        // The busy timeout makes it wait for the lock rather than fail at once.
        QVERIFY2(waited.elapsed() >= SqliteBusyTimeoutMs - 500,
                 qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(message.contains(u"in use by another program"_s) &&
                     message.contains(u"database is locked"_s),
                 qPrintable(message));
        QVERIFY(!QSqlDatabase::contains(u"designer"_s));

        QVERIFY(lock.exec(u"ROLLBACK"_s));
        simulator.close();
    }
    QSqlDatabase::removeDatabase(u"simulator"_s);
}

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
