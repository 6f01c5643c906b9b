#pragma once

#include "store/DatabaseLocation.h"
#include "store/SqlSupport.h"

#include <QSqlDatabase>
#include <QString>

// How long a connection attempt to a PostgreSQL server may take, unless the URL
// sets connect_timeout; libpq would otherwise wait for as long as the network does.
inline constexpr int PostgresConnectTimeoutSeconds = 10;

// How long a PostgreSQL statement of a read-write session waits for a row
// another session holds locked (another designer's post, the simulator)
// before it gives up, so a post never freezes the window for as long as
// someone else keeps a transaction open.
inline constexpr int PostgresLockTimeoutMs = 5000;

// What a connection may do. A read-only connection is refused every write by
// the engine itself, so work that must leave the database as it found it
// (the check) cannot change it by mistake: SQLite opens the file read-only
// and never creates it, not even the default database; a PostgreSQL session
// starts every transaction read-only, also after a reconnect.
enum class DatabaseAccess { ReadWrite, ReadOnly };

// Opens the design database under the given connection name (QSQLITE or QPSQL).
// The default location is created on first use with the schema and starter
// data; any other SQLite path must exist, so a mistyped path never turns into
// a new empty database. A file the user may not write is opened read-only:
// browsing works and writes fail with the engine's error. A PostgreSQL
// password in the location is handed to the driver and nowhere else; without
// one, libpq reads the user's password file.
// sqliteBusyTimeoutMs is how long an SQLite connection waits for a lock another
// program holds; PostgreSQL readers never wait for writers.
// Throws DatabaseError (with the server's message where there is one, never a
// password); the connection is removed again then.
QSqlDatabase openDatabase(const DatabaseLocation &location, const QString &connectionName,
                          DatabaseAccess access = DatabaseAccess::ReadWrite,
                          int sqliteBusyTimeoutMs = SqliteBusyTimeoutMs);
