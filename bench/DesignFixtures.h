#pragma once

#include "store/DatabaseLocation.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// SQLite design databases for the benchmarks, each made once per run in a
// temporary folder that goes with the program.
//
// The designs are varied the way a shared database is: every tonnage of the
// structure table, their own walking, heat sinks and jump jets, armour up to
// the caps or short of them, the option boxes in all combinations, and up to
// 32 installed items of the starter catalogue in every location, a few in a
// rear torso or with a code the catalogue lacks. They are drawn from a fixed
// seed, so every run reads the same rows and two runs compare.
class DesignFile {
public:
    // The starter database filled up with varied designs to `designs` rows.
    explicit DesignFile(int designs);
    // The rows of base repeated until there are `designs` (a multiple of
    // base's count); the copies differ from their originals by name only.
    DesignFile(const DesignFile &base, int designs);
    ~DesignFile();
    DesignFile(const DesignFile &) = delete;
    DesignFile &operator=(const DesignFile &) = delete;

    QString path() const { return m_path; }
    DatabaseLocation location() const { return parseDatabaseValue(m_path); }
    // A connection of the fixture's own, for the yardsticks that read the
    // file directly through Qt SQL.
    QSqlDatabase connection() const { return QSqlDatabase::database(m_connection); }

private:
    void openConnection();

    QTemporaryDir m_folder;
    QString m_path;
    QString m_connection;
};

// 10,000 varied designs.
const DesignFile &tenThousandDesigns();
// The 10,000 ten times over, made the same way as the million.
const DesignFile &hundredThousandDesigns();
// The 10,000 a hundred times over: a million designs, made from the first
// fixture with one INSERT ... SELECT, so it costs seconds rather than minutes.
const DesignFile &millionDesigns();
