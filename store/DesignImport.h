#pragma once

#include "store/DesignFile.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class EquipmentCatalog;

// Storing the designs of a checked design file (readDesignFile) into a design
// table: all of them in one transaction, or none.

// What becomes of a design whose name a design of the table already has:
// stored beside it under the next free name ("Vigil (2)"), left out, or stored
// in its place (the stored design is deleted; the new row gets a new key like
// every imported design). Designs of one file that share a name among
// themselves keep it: a file is taken as the designs it holds.
enum class ImportConflict { Rename, Skip, Replace };

// How each name met in the table is settled. byName: the answers given for
// names asked about beforehand (conflictingNames); every other name, one that
// another writer stored meanwhile included, takes otherwise.
struct ImportRules {
    QHash<QString, ImportConflict> byName;
    ImportConflict otherwise = ImportConflict::Rename;
};

struct ImportResult {
    int imported = 0; // stored, the renamed and the replacing included
    int renamed = 0;
    int replaced = 0;
    int skipped = 0;
    // The key of the first design stored, in the file's order; none when
    // every design was skipped.
    std::optional<qint64> firstKey;
    // Item codes (Weapon1…) that the catalogue does not know, each once in the
    // order met, with the names of the stored designs that carry it.
    struct UnknownCode {
        QString code;
        QStringList designs;
    };
    QList<UnknownCode> unknownCodes;
    int designsWithUnknownCodes = 0;

    // "Imported 12 designs (2 renamed, 1 skipped)"; "(… 1 replaced)" too.
    QString summaryText() const;
    // "2 designs carry items this catalogue does not know: NOPE-1 (Vigil),
    // ZZ-9 (Vigil, Iron Hull)"; empty when every code is known. Long lists
    // end in "and N more".
    QString unknownCodesText() const;
};

// The names of the file's designs that designs of the table have now, each
// once, in the file's order: what a window asks about before it imports, so
// that nobody waits on a lock while the user decides. Throws DatabaseError.
QStringList conflictingNames(const QSqlDatabase &db, const QString &table,
                             const QVector<ReadDesign> &designs, const DesignFileColumns &columns);

// Stores the designs as new rows in one transaction; on any error nothing is
// stored and DatabaseError (a refused statement) or DesignFileError (a
// design the table cannot take: a member it has no column for, a new name
// longer than the column allows) says why, naming the design. columns must
// be DesignFileColumns::fromTable(db, table), the ones the file was checked
// against.
ImportResult importDesigns(QSqlDatabase &db, const QString &table,
                           const QVector<ReadDesign> &designs, const DesignFileColumns &columns,
                           const ImportRules &rules, const EquipmentCatalog &catalog);
