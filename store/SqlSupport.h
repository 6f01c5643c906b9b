#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The small pieces every SQL caller of the store needs, written once.

inline bool isSqlite(const QSqlDatabase &db)
{
    return db.driverName() == u"QSQLITE";
}

// Whether a column of this type (as the driver describes it) holds integers.
bool isIntegerType(int typeId);

// The engine's own words for an error, on one line (libpq spreads its messages
// over several lines with tab indents); the driver's when the engine said
// nothing, and a plain sentence when neither did: Qt refuses statements on a
// connection it found lost without a word, and an error box must never be blank.
QString engineMessage(const QSqlError &error);

// "Cannot store the design: the connection to the database was lost". Qt
// marks a connection closed once the server has dropped it, which is how the
// callers tell a lost connection from a refused statement.
QString connectionLostMessage(const QString &operation);

// Whether the server ended the connection (SQLSTATE class 08, or the server
// shutting down or terminating the session, 57P01 to 57P03). Qt does not
// always mark such a connection closed, and libpq's own words for it
// ("FATAL: terminating connection due to administrator command") mean little
// to a user.
bool isConnectionLost(const QSqlError &error);

// PostgreSQL's "lock_not_available": a statement waited for a row another
// session holds for longer than the session's lock_timeout.
bool isLockTimeout(const QSqlError &error);

// Closes and reopens a connection the server dropped, with the settings it was
// opened with (the driver keeps the password). Throws DatabaseError naming the
// operation when the server cannot be reached; the connection stays closed then.
void reopenConnection(QSqlDatabase &db, const QString &operation);

// One write in one transaction: rolled back unless committed, however the
// write ends, so a failed statement never leaves a transaction open.
class TransactionGuard {
public:
    enum class Begin {
        // Inside a transaction the connection is already in, the guard leaves
        // it to its owner.
        Join,
        // A transaction of the guard's own; on SQLite it takes the write lock at
        // once (BEGIN IMMEDIATE), so a row read before the write cannot change
        // before the commit.
        Write,
    };
    // Throws DatabaseError when no transaction can begin (a lost connection,
    // a database another program holds locked); Join lets a nested begin pass.
    explicit TransactionGuard(QSqlDatabase &db, Begin begin = Begin::Join);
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

// Rows with the same columns into one table through one statement, prepared
// once, so a bulk fill costs one execution per row. Table and column names are
// quoted the engine's way (PostgreSQL folds unquoted ones), values are bound,
// never spliced into the text.
class RowInserter {
public:
    // Throws DatabaseError with the engine's message when the statement cannot
    // be prepared (a table or column the database lacks).
    RowInserter(const QSqlDatabase &db, const QString &table, const QStringList &columns);

    // values: one per column, in the columns' order. Throws DatabaseError with
    // the engine's message when the row is refused.
    void insert(const QVariantList &values);

private:
    QSqlQuery m_query;
    qsizetype m_columns;
};

// One row of values (column name to value) into table, as RowInserter does.
void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values);

// How long SQLite waits for a lock another program (the simulator) holds before
// it reports "database is locked": what the window waits for its reads and posts.
inline constexpr int SqliteBusyTimeoutMs = 3000;

// What the whole-database passes (report, check) wait. A pass takes the lock
// anew for every chunk it reads, so it queues behind every writer that comes
// meanwhile, and a writer may itself wait up to SqliteBusyTimeoutMs before it
// commits; ten times that outlasts any burst of posts, so a long pass is never
// the one to give up.
inline constexpr int SqlitePassBusyTimeoutMs = 30000;

// Opens an SQLite file under the given connection name with the busy timeout,
// and proves it is a database that can be read: SQLite opens any file, and
// only the first read tells. The driver creates a missing file, so callers
// that must not create one check first. shown is the name the messages use.
// Throws DatabaseError; the connection is removed again then.
QSqlDatabase openSqliteFile(const QString &path, const QString &shown,
                            const QString &connectionName, bool readOnly = false,
                            int busyTimeoutMs = SqliteBusyTimeoutMs);

// The SQL function the text searches fold case with on SQLite, whose own
// lower() and LIKE know only ASCII: fold(text) is text with every letter
// folded as QString::toCaseFolded() folds it. Every SQLite connection the
// program opens has it (openSqliteFile, reopenConnection), so a search fails
// loudly ("no such function") rather than quietly on one it lacks.
inline constexpr char16_t sqliteFoldFunction[] = u"zentrovar_fold";
// Registers sqliteFoldFunction on an open SQLite connection. Throws
// DatabaseError when SQLite refuses it.
void registerSqliteFold(const QSqlDatabase &db);

// Whether this connection may change the rows of a table: false for an SQLite
// file opened read-only, and on PostgreSQL for a read-only session (a standby
// server, default_transaction_read_only) or a role without the right to
// update, insert and delete. Asked once when the database opens; when the
// question itself fails, the answer is yes and the writes speak for themselves.
bool canWriteTable(const QSqlDatabase &db, const QString &table);
