#pragma once

#include "store/DatabaseLocation.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTemporaryDir;

// A fresh, empty database for one test, on one engine. Storage tests make one
// `_data()` row per entry of engines() (addEngineRows() when the engine is the
// only column) and create their database in the test:
//
//     QFETCH(QString, engine);
//     m_database = TestDatabase::create(engine);
//     QVERIFY(m_database); // the row ends here, not the program on a null pointer
//
// SQLite lives in a temporary folder. PostgreSQL gets a database of its own on
// the server named by KALVORANDB_TEST_PG (a postgresql:// URL of a server where
// we may create databases), dropped again by the destructor; the names carry
// the process id, so test programs may run in parallel.
class TestDatabase {
public:
    // "sqlite" always; "postgres" when KALVORANDB_TEST_PG is set. Without it the
    // PostgreSQL rows are left out with one line of notice, except on CI
    // (CI=true), where the row stays and fails: a CI run must not pass by
    // quietly testing one engine.
    static QStringList engines();
    // The column "engine" and one row per entry of engines(), named after the engine.
    static void addEngineRows();
    // The server for the "postgres" engine, empty when none was given.
    static QString postgresUrl();

    // Records a test failure and returns nullptr when the database cannot be made.
    static std::unique_ptr<TestDatabase> create(const QString &engine);
    ~TestDatabase();

    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString engine() const { return m_engine; }
    const DatabaseLocation &location() const { return m_location; }
    // Open, and removed by the destructor: copies (and queries) must be gone by then.
    QSqlDatabase connection() const { return m_connection; }

private:
    TestDatabase() = default;
    void createSqlite();
    void createPostgres();

    QString m_engine;
    DatabaseLocation m_location;
    QSqlDatabase m_connection;
    QString m_connectionName;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_adminConnectionName;
    QString m_postgresDatabase;
};

// insertRow (store/SqlSupport.h) for a test: a refused row is recorded as the
// running test's failure with the engine's message, and returns false.
[[nodiscard]] bool insertTestRow(QSqlDatabase &db, const QString &table, const QVariantMap &values);

// Appends `copies` copies of every design in db's Mechs, in the order of the
// copies, so a long table is made in one statement. A field named in varied
// takes that SQL expression instead of its stored value; it may use n, the
// copy's number from 1. False, with the engine's words as a warning.
[[nodiscard]] bool appendDesignCopies(QSqlDatabase db, int copies,
                                      const QHash<QString, QString> &varied = {});
