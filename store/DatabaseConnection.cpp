#include "store/DatabaseConnection.h"

#include "store/PathStatus.h"
#include "store/StarterData.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

const QString sqliteDriver = QStringLiteral("QSQLITE");
const QString postgresDriver = QStringLiteral("QPSQL");

// libpq does not repeat the password in its messages; this is the second line
// of defence. Very short passwords are left alone: replacing every "ab" would
// wreck the message and hide nothing.
QString withoutPassword(QString message, const QString &password)
{
    if (password.size() >= 4)
        message.replace(password, QStringLiteral("********"));
    return message;
}

// A value of a libpq connection string; the driver turns ';' into blanks.
QString connectionValue(const QString &value)
{
    const bool plain = !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) {
        return c.isSpace() || c == u'\'' || c == u'\\';
    });
    if (plain)
        return value;
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

// The default database is made on first use the way init-db makes one, so
// neither a crash nor a second copy of the program starting at the same
// moment can leave a half-made database behind.
void createDefaultDatabase(const QString &path, const QString &shown, const QString &connectionName)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder %1 for the design database")
                                .arg(QDir::toNativeSeparators(folder)));
    createSqliteDatabase(path, shown, connectionName + QStringLiteral("-create"),
                         WhenTaken::UseTheOther);
}

QSqlDatabase openSqlite(const DatabaseLocation &location, const QString &connectionName,
                        DatabaseAccess access, int busyTimeoutMs)
{
    const QString shown = location.displayName();
    const bool readOnly = access == DatabaseAccess::ReadOnly;
    PathKind kind = pathKind(location.path);
    if (kind == PathKind::Missing && location.isDefault() && !readOnly) {
        createDefaultDatabase(location.path, shown, connectionName);
        kind = pathKind(location.path);
    }
    // The driver would create a missing file, and a mistyped path would then
    // show an empty database instead of an error.
    if (kind == PathKind::Missing)
        throw DatabaseError(QStringLiteral("The design database %1 does not exist").arg(shown));
    if (kind == PathKind::Folder)
        throw DatabaseError(QStringLiteral("%1 is a folder, not a database file").arg(shown));
    if (!QSqlDatabase::isDriverAvailable(sqliteDriver))
        throw DatabaseError(QStringLiteral("The SQLite driver of Qt is not installed"));

    // SQLite writes its journal beside the file: a file in a folder we may not
    // write takes no change either.
    return openSqliteFile(location.path, shown, connectionName,
                          readOnly || !isWritable(location.path) ||
                              !isWritable(QFileInfo(location.path).absolutePath()),
                          busyTimeoutMs);
}

QSqlDatabase openPostgres(const DatabaseLocation &location, const QString &connectionName,
                          DatabaseAccess access)
{
    const QString shown = location.displayName();
    if (!QSqlDatabase::isDriverAvailable(postgresDriver))
        throw DatabaseError(QStringLiteral("The PostgreSQL driver of Qt is not installed; it is "
                                           "needed for %1")
                                .arg(shown));

    // The session settings travel in the connection string rather than a SET
    // after connecting, so a connection the server dropped comes back with
    // them. libpq takes the last of repeated keys: options the URL gives are
    // kept by adding to them. Literals are read the standard way whatever the
    // server's default: the LIKE escape is written for that, and a server
    // reading backslashes as escapes warns on every statement that has one.
    const bool readOnly = access == DatabaseAccess::ReadOnly;
    const QString session =
        QStringLiteral("-c standard_conforming_strings=on ") +
        (readOnly ? QStringLiteral("-c default_transaction_read_only=on")
                  : QStringLiteral("-c lock_timeout=%1").arg(PostgresLockTimeoutMs));
    QStringList options;
    bool hasTimeout = false;
    bool hasOptions = false;
    for (const auto &[key, value] : location.options) {
        const bool isOptions = key == u"options";
        options.append(key + u'=' + connectionValue(isOptions ? value + u' ' + session : value));
        hasTimeout = hasTimeout || key == u"connect_timeout";
        hasOptions = hasOptions || isOptions;
    }
    if (!hasOptions)
        options.append(QStringLiteral("options=") + connectionValue(session));
    if (!hasTimeout)
        options.append(QStringLiteral("connect_timeout=%1").arg(PostgresConnectTimeoutSeconds));

    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(postgresDriver, connectionName);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.databaseName);
        db.setUserName(location.userName);
        // Without a password libpq looks in ~/.pgpass, which is where it belongs.
        if (!location.password.isEmpty())
            db.setPassword(location.password);
        db.setConnectOptions(options.join(u';'));
        if (db.open())
            return db;
        failure =
            QStringLiteral("Cannot connect to the design database %1: %2")
                .arg(shown, withoutPassword(engineMessage(db.lastError()), location.password));
    }
    QSqlDatabase::removeDatabase(connectionName);
    throw DatabaseError(failure);
}

} // namespace

QSqlDatabase openDatabase(const DatabaseLocation &location, const QString &connectionName,
                          DatabaseAccess access, int sqliteBusyTimeoutMs)
{
    return location.kind == DatabaseLocation::Kind::PostgreSQL
               ? openPostgres(location, connectionName, access)
               : openSqlite(location, connectionName, access, sqliteBusyTimeoutMs);
}
