#pragma once

#include <QSqlDatabase>
#include <QString>

// The two tables of a design database, named once: the simulator reads the same names.
namespace DesignTables {
inline const QString Mechs = QStringLiteral("Mechs");
inline const QString Equipment = QStringLiteral("Equipment");
} // namespace DesignTables

// Creates Mechs (the key MechID plus a column for every design field, typed by
// its kind) and Equipment (key Code) in one transaction. Identifiers are
// quoted, so PostgreSQL keeps their mixed case. Throws DatabaseError with the
// engine's message; nothing is left behind then.
void createSchema(QSqlDatabase &db);

// True when the database already holds a table Mechs or Equipment, in any
// letter case (PostgreSQL folds the names of tables created without quotes).
bool hasDesignTables(const QSqlDatabase &db);
