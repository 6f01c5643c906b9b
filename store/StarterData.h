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

// `zentrovar init-db PATH`: the same for an SQLite file, which is created, or
// may exist already without design tables. The folder must exist. A file
// created here is removed again when the initialisation fails.
void initDatabase(const QString &sqlitePath);
