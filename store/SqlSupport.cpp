#include "store/SqlSupport.h"

#include "store/DatabaseLocation.h"
#include "store/StoreError.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

namespace {

// SQLite's LIKE already ignores the case of ASCII letters, so a text of
// ASCII bytes only (nearly every name and code) is handed back as it is: the
// search over every design then costs one scan of its bytes per row, not a
// conversion to UTF-16 and back.
void foldText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    if (bytes == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = (static_cast<unsigned char>(bytes[i]) & 0x80) == 0;
    if (ascii) {
        sqlite3_result_text(context, bytes, size, SQLITE_TRANSIENT);
        return;
    }
    const QByteArray folded = QString::fromUtf8(bytes, size).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// SQLite's primary result codes, as Qt reports them in nativeErrorCode().
constexpr int SqliteBusy = 5;
constexpr int SqliteNotADatabase = 26;

QString describeSqliteFailure(const QSqlError &error, const QString &shown)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString message = engineMessage(error);
    if (code == SqliteNotADatabase)
        return QStringLiteral("%1 is not a design database (%2)").arg(shown, message);
    if (code == SqliteBusy)
        return QStringLiteral("The design database %1 is in use by another program (%2)")
            .arg(shown, message);
    return QStringLiteral("Cannot read the design database %1: %2").arg(shown, message);
}

} // namespace

QString engineMessage(const QSqlError &error)
{
    const QString text = error.databaseText().simplified();
    if (!text.isEmpty())
        return text;
    const QString driver = error.driverText().simplified();
    return driver.isEmpty() ? QStringLiteral("the database gave no reason") : driver;
}

bool isConnectionLost(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    return state.size() == 5 && (state.startsWith(QStringLiteral("08")) || state == u"57P01" ||
                                 state == u"57P02" || state == u"57P03");
}

bool isLockTimeout(const QSqlError &error)
{
    return error.nativeErrorCode() == u"55P03";
}

QString connectionLostMessage(const QString &operation)
{
    return operation + QStringLiteral(": the connection to the database was lost");
}

void registerSqliteFold(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    auto *sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                       ? *static_cast<sqlite3 *const *>(handle.data())
                       : nullptr;
    if (sqlite == nullptr)
        throw DatabaseError(QStringLiteral("Cannot prepare the text search: no SQLite connection"));
    const QByteArray name = QString::fromUtf16(sqliteFoldFunction).toUtf8();
    const int code = sqlite3_create_function_v2(
        sqlite, name.constData(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        foldText, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Cannot prepare the text search: %1")
                                .arg(QString::fromUtf8(sqlite3_errstr(code))));
}

void reopenConnection(QSqlDatabase &db, const QString &operation)
{
    db.close();
    if (db.open()) {
        // A new handle has none of the old one's functions.
        if (isSqlite(db))
            registerSqliteFold(db);
        return;
    }
    QString reason = engineMessage(db.lastError());
    // libpq does not repeat the password; hiding it anyway is the second line
    // of defence, as it is where the connection is first made.
    if (db.password().size() >= 4)
        reason.replace(db.password(), QStringLiteral("********"));
    db.close();
    throw DatabaseError(connectionLostMessage(operation) +
                        QStringLiteral(", and connecting again failed (%1)").arg(reason));
}

namespace {

// The connections (of this thread: Qt SQL connections never leave theirs) in
// a transaction a guard began. PostgreSQL answers a BEGIN inside a
// transaction with a warning and success, so the inner guard would commit the
// outer guard's work halfway; the guards keep the count themselves.
QSet<QString> &guardedConnections()
{
    thread_local QSet<QString> names;
    return names;
}

} // namespace

TransactionGuard::TransactionGuard(QSqlDatabase &db, Begin begin) : m_db(db), m_own(true)
{
    if (guardedConnections().contains(db.connectionName())) {
        m_own = false;
        return;
    }
    if (begin == Begin::Write && db.driverName() == u"QSQLITE") {
        // The driver's own begin is deferred: the lock would come with the first
        // write, after the reads that decided it.
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw DatabaseError(engineMessage(query.lastError()));
        guardedConnections().insert(db.connectionName());
        return;
    }
    if (db.transaction()) {
        guardedConnections().insert(db.connectionName());
        return;
    }
    if (!db.isOpen())
        throw DatabaseError(connectionLostMessage(QStringLiteral("Cannot begin a transaction")));
    if (begin == Begin::Write)
        throw DatabaseError(engineMessage(db.lastError()));
    m_own = false;
}

TransactionGuard::~TransactionGuard()
{
    if (!m_own || m_committed)
        return;
    // A dropped connection took its transaction with it.
    if (m_db.isOpen())
        m_db.rollback();
    guardedConnections().remove(m_db.connectionName());
}

void TransactionGuard::commit()
{
    if (m_own) {
        if (!m_db.commit())
            throw DatabaseError(engineMessage(m_db.lastError()));
        guardedConnections().remove(m_db.connectionName());
    }
    m_committed = true;
}

QSqlDatabase openSqliteFile(const QString &path, const QString &shown,
                            const QString &connectionName, bool readOnly, int busyTimeoutMs)
{
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs)};
    if (readOnly)
        options.append(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // The driver hands a plain path to SQLite in UTF-8; a name that is not
    // UTF-8 reaches it under its own bytes only as a URI.
    const bool asUri = hasKeptBytes(path);
    if (asUri)
        options.append(QStringLiteral("QSQLITE_OPEN_URI"));

    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(asUri ? sqliteFileUri(path) : path);
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            failure = QStringLiteral("Cannot open the design database %1: %2")
                          .arg(shown, engineMessage(db.lastError()));
        } else {
            QSqlQuery probe(db);
            if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                try {
                    registerSqliteFold(db);
                    return db;
                } catch (const DatabaseError &error) {
                    failure = error.message();
                }
            } else {
                failure = describeSqliteFailure(probe.lastError(), shown);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    throw DatabaseError(failure);
}

bool canWriteTable(const QSqlDatabase &db, const QString &table)
{
    if (db.driverName() == u"QSQLITE")
        return !db.connectOptions().contains(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral(
            "SELECT current_setting('transaction_read_only') = 'off' "
            "AND has_table_privilege(?, 'UPDATE') AND has_table_privilege(?, 'INSERT') "
            "AND has_table_privilege(?, 'DELETE')")))
        return true;
    const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    for (int i = 0; i < 3; ++i)
        query.addBindValue(quoted);
    if (!query.exec() || !query.next())
        return true;
    return query.value(0).toBool();
}

RowInserter::RowInserter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_query(db), m_columns(columns.size())
{
    const QSqlDriver *driver = db.driver();
    const QString quotedTable = driver->escapeIdentifier(table, QSqlDriver::TableName);
    QString sql;
    if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable);
    } else {
        QStringList quoted;
        for (const QString &column : columns)
            quoted.append(driver->escapeIdentifier(column, QSqlDriver::FieldName));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quotedTable, quoted.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }
    if (!m_query.prepare(sql))
        throw DatabaseError(engineMessage(m_query.lastError()));
}

void RowInserter::insert(const QVariantList &values)
{
    if (values.size() != m_columns)
        throw DatabaseError(
            QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(m_columns));
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values[i]);
    if (!m_query.exec())
        throw DatabaseError(engineMessage(m_query.lastError()));
}

void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    RowInserter(db, table, values.keys()).insert(values.values());
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
