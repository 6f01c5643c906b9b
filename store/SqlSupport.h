#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The small pieces every SQL caller of the store needs, written once.

// The engine's own words for an error, on one line (libpq spreads its messages
// over several lines with tab indents); the driver's when the engine said nothing.
QString engineMessage(const QSqlError &error);

// One write in one transaction: rolled back unless committed, however the
// write ends, so a failed statement never leaves a transaction open. Where the
// connection is already inside a transaction, the guard leaves it to its owner.
class TransactionGuard {
public:
    explicit TransactionGuard(QSqlDatabase &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Throws DatabaseError with the engine's message when the commit fails;
    // the transaction is rolled back then.
    void commit();

private:
    QSqlDatabase &m_db;
    bool m_own;
    bool m_committed = false;
};

// How long SQLite waits for a lock another program (the simulator) holds before
// it reports "database is locked".
inline constexpr int SqliteBusyTimeoutMs = 3000;

// Opens an SQLite file under the given connection name with the busy timeout,
// and proves it is a database that can be read: SQLite opens any file, and
// only the first read tells. The driver creates a missing file, so callers
// that must not create one check first. shown is the name the messages use.
// Throws DatabaseError; the connection is removed again then.
QSqlDatabase openSqliteFile(const QString &path, const QString &shown,
                            const QString &connectionName, bool readOnly = false);
