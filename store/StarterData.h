#pragma once

#include "store/DatabaseLocation.h"

#include <QSqlDatabase>
#include <QString>

// Fills freshly created Mechs and Equipment tables with the starter equipment
// catalogue and the sample designs, in one transaction, every value a bound
// parameter. Throws DatabaseError with the engine's message.
void insertStarterData(QSqlDatabase &db);

// Schema plus starter data in an open database, in one transaction. Refuses
// (DatabaseError) a database that already holds Mechs or Equipment, so no
// designs are ever overwritten; a failure leaves the database as it was.
void initDatabase(QSqlDatabase &db);

// What a new SQLite database does when, once it is built, a file of its name
// is there (another copy of the program made it at the same moment).
enum class WhenTaken { UseTheOther, Refuse };

// Builds a new SQLite design database (schema and starter data) in a private
// folder beside path (BuildFolder), and moves it to path only when it is
// complete: whenever the program stops, path holds nothing or a whole
// database, and whatever others put in a shared folder, nothing but the new
// file is ever written. The move never replaces a file. shown names the
// database in messages; connectionName is used while it is built. Throws
// DatabaseError, with the private folder removed again; one left by a killed
// program (".<name>.new-<process id>-XXXXXX") is removed by the next build in
// that folder.
void createSqliteDatabase(const QString &path, const QString &shown, const QString &connectionName,
                          WhenTaken whenTaken);

// `zentrovar init-db PATH`: a new SQLite design database at PATH, made by
// createSqliteDatabase(). The folder must exist, and PATH must not: an
// existing file is refused whatever it holds (another program's database, an
// empty file), so nothing is ever written into it.
void initDatabase(const QString &sqlitePath);

// `zentrovar init-db DATABASE`, for the values --database takes: an SQLite
// path as above, or a PostgreSQL server's existing database, which gets the
// tables and the starter data in one transaction and is refused when it
// already holds a Mechs or Equipment table.
void initDatabase(const DatabaseLocation &location);
