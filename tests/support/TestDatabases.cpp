/*
 * Gives each test a database of its own on SQLite or PostgreSQL and removes it afterwards. create
 * picks the engine, and any DatabaseError on the way becomes a recorded test failure and a null
 * result. The names of connections and databases are stored in members before they are used,
 * because the destructor relies on them to undo a setup that stopped halfway. The free functions
 * at the end put rows into such a database.
 */
#include "support/TestDatabases.h"

#include "model/DesignFields.h"
#include "store/DatabaseConnection.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

const QString sqliteEngine = QStringLiteral("sqlite");
const QString postgresEngine = QStringLiteral("postgres");

// Both engines draw from this counter, so connection names do not collide within the process: a
// SQLite database may get test-db-1 and the PostgreSQL one after it test-admin-2 and test-db-2.
int nextNumber()
{
    static std::atomic<int> counter{0};
    return ++counter;
}

QString quotedDatabase(const QSqlDatabase &db, const QString &name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// Puts the statement before the engine's message, so the failure shown by create tells which step
// went wrong.
void exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + query.lastError().text());
}

} // namespace

QString TestDatabase::postgresUrl()
{
    return qEnvironmentVariable("KALVORANDB_TEST_PG").trimmed();
}

QStringList TestDatabase::engines()
{
    // On CI the PostgreSQL row is listed even without a URL, so that createPostgres fails visibly
    // instead of the tests being left out unnoticed.
    if (!postgresUrl().isEmpty() || qEnvironmentVariable("CI") == u"true")
        return {sqliteEngine, postgresEngine};
    // engines() runs for each data-driven test, so the static flag limits the hint to once per
    // process.
    static bool told = false;
    if (!told) {
        told = true;
        qInfo("PostgreSQL tests skipped: set KALVORANDB_TEST_PG=postgresql://USER@HOST/DB "
              "(a server where the tests may create databases)");
    }
    return {sqliteEngine};
}

// Meant for the _data function of a test: the test then runs once per engine and fetches the name
// from the column "engine".
void TestDatabase::addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &engine : engines())
        QTest::newRow(qPrintable(engine)) << engine;
}

std::unique_ptr<TestDatabase> TestDatabase::create(const QString &engine)
{
    std::unique_ptr<TestDatabase> database(new TestDatabase);
    database->m_engine = engine;
    try {
        if (engine == sqliteEngine)
            database->createSqlite();
        else if (engine == postgresEngine)
            database->createPostgres();
        else
            throw DatabaseError(QStringLiteral("Unknown test engine ") + engine);
    } catch (const DatabaseError &error) {
        // Returning here also destroys the half-built object, so the destructor has to cope with a
        // setup that stopped at any step.
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return nullptr;
    }
    return database;
}

void TestDatabase::createSqlite()
{
    // The folder belongs to the object and is deleted with it. Members are destroyed after the
    // destructor's body, so the connection to the file is closed by then.
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid())
        throw DatabaseError(QStringLiteral("Cannot make a temporary folder: ") +
                            m_folder->errorString());
    // openDatabase opens only files that exist; an empty file is an empty database.
    const QString path = m_folder->filePath(QStringLiteral("designs.sqlite"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DatabaseError(QStringLiteral("Cannot create ") + path + QStringLiteral(": ") +
                            file.errorString());
    file.close();

    m_location = parseDatabaseValue(path);
    m_connectionName = QStringLiteral("test-db-%1").arg(nextNumber());
    m_connection = openDatabase(m_location, m_connectionName);
}

void TestDatabase::createPostgres()
{
    const QString url = postgresUrl();
    if (url.isEmpty())
        throw DatabaseError(QStringLiteral("KALVORANDB_TEST_PG is not set, but on CI the "
                                           "PostgreSQL tests must run"));
    const DatabaseLocation server = parseDatabaseValue(url);
    if (server.kind != DatabaseLocation::Kind::PostgreSQL)
        throw DatabaseError(QStringLiteral("KALVORANDB_TEST_PG must hold a postgresql:// URL"));

    const int number = nextNumber();
    m_adminConnectionName = QStringLiteral("test-admin-%1").arg(number);
    // The handle is local, but the connection stays registered under its name. The destructor
    // needs it again, since PostgreSQL does not let a session drop the database it is connected
    // to.
    const QSqlDatabase admin = openDatabase(server, m_adminConnectionName);
    // With process id 4711 and number 3 the name is zentrovar_t_4711_3, which keeps test programs
    // running at the same time on one server apart.
    m_postgresDatabase =
        QStringLiteral("zentrovar_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(number);
    // Only this process uses its id, so a database of that name can only be
    // the leftover of a crashed run whose id came round again.
    QSqlQuery leftover(admin);
    leftover.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    leftover.addBindValue(m_postgresDatabase);
    if (leftover.exec() && leftover.next())
        exec(admin, QStringLiteral("DROP DATABASE ") + quotedDatabase(admin, m_postgresDatabase));
    exec(admin, QStringLiteral("CREATE DATABASE ") + quotedDatabase(admin, m_postgresDatabase));

    // Host and login stay those of the server URL; only the database name changes.
    m_location = server;
    m_location.databaseName = m_postgresDatabase;
    m_connectionName = QStringLiteral("test-db-%1").arg(number);
    m_connection = openDatabase(m_location, m_connectionName);
}

TestDatabase::~TestDatabase()
{
    // The database can only be dropped once nobody is connected to it.
    if (!m_connectionName.isEmpty()) {
        m_connection.close();
        // removeDatabase warns while a QSqlDatabase still refers to the connection, so the member
        // is emptied first.
        m_connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (m_adminConnectionName.isEmpty())
        return;
    {
        // The inner block ends the life of admin and query before removeDatabase below. The false
        // keeps database() from opening a connection that is not open.
        QSqlDatabase admin = QSqlDatabase::database(m_adminConnectionName, false);
        if (!m_postgresDatabase.isEmpty()) {
            const QString drop = QStringLiteral("DROP DATABASE IF EXISTS ") +
                                 quotedDatabase(admin, m_postgresDatabase);
            // A server that does not know the FORCE form gets the plain DROP. If both fail, the
            // error of the second is logged as a warning only, as a destructor must not throw.
            QSqlQuery query(admin);
            // FORCE (PostgreSQL 13 on) also ends connections a failed test left open.
            if (!query.exec(drop + QStringLiteral(" WITH (FORCE)")) && !query.exec(drop))
                qWarning("Cannot drop the test database %s: %s", qPrintable(m_postgresDatabase),
                         qPrintable(query.lastError().text()));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(m_adminConnectionName);
}

// Turns the exception into a recorded failure and false, so that it does not escape into the test
// function.
bool insertTestRow(QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    try {
        insertRow(db, table, values);
        return true;
    } catch (const DatabaseError &error) {
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return false;
    }
}

// Joins each row present in Mechs with the numbers 1 to copies: 8 rows and copies = 3 add 24 rows,
// making 32. copies must be at least 1, because the recursion starts with the row 1 in any case.
// An error is only logged here, so the caller has to check the result.
bool appendDesignCopies(QSqlDatabase db, int copies, const QHash<QString, QString> &varied)
{
    QStringList columns;
    QStringList copied;
    for (const QString &field : designFieldNames()) {
        const QString quoted = QLatin1Char('"') + field + QLatin1Char('"');
        columns.append(quoted);
        // varied maps a field to an SQL expression, which may use n: "Name" || n turns Brindle
        // into Brindle2 in the second copy. Fields without an entry are copied unchanged.
        copied.append(varied.value(field, quoted));
    }
    QSqlQuery sql(db);
    // The two lists are filled in by one arg call, so a percent sign with a digit inside an
    // expression is not taken for a placeholder. ORDER BY n inserts one whole copy after the
    // other.
    if (sql.exec(QStringLiteral("WITH RECURSIVE copy(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM "
                                "copy WHERE n < %1) INSERT INTO \"Mechs\" (%2) SELECT %3 FROM "
                                "\"Mechs\", copy ORDER BY n")
                     .arg(copies)
                     .arg(columns.join(QStringLiteral(", ")), copied.join(QStringLiteral(", ")))))
        return true;
    qWarning("%s", qPrintable(sql.lastError().text()));
    return false;
}
