#pragma once

#include <QSqlDatabase>
#include <QString>

// Fills freshly created Mechs and Equipment tables with the starter equipment
// catalogue and the sample designs, in one transaction, every value a bound
// parameter. Throws DatabaseError with the engine's message.
void insertStarterData(QSqlDatabase &db);

// Schema plus starter data in an open database. Refuses (DatabaseError) a
// database that already holds Mechs or Equipment, so no designs are ever
// overwritten; on a failure the tables it made are removed again.
void initDatabase(QSqlDatabase &db);

// Opens the SQLite file under the connection name (SQLite makes a missing
// file), creates the schema and the starter data unless the file already holds
// design tables, and closes it again. shown names the file in messages.
// Throws DatabaseError; the file is left as the engine left it.
void initSqliteFile(const QString &path, const QString &shown, const QString &connectionName);

// `zentrovar init-db PATH`: the same for an SQLite file, which is created, or
// may exist already without design tables. The folder must exist. A file
// created here is removed again when the initialisation fails.
void initDatabase(const QString &sqlitePath);
