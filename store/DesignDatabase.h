#pragma once

#include "model/EquipmentCatalog.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseLocation.h"
#include "store/Dataset.h"
#include "store/DesignFilter.h"
#include "store/PackedRows.h"
#include "store/SearchText.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// One open design database: the connection, the equipment catalogue read from
// it, and the live result set on Mechs. The main window, the headless report
// and the benchmarks open and search through this one object, so the report
// loads designs exactly as the window does.
class DesignDatabase {
public:
    // connectionName: the name of the Qt SQL connection this object owns.
    explicit DesignDatabase(QString connectionName);
    ~DesignDatabase();
    DesignDatabase(const DesignDatabase &) = delete;
    DesignDatabase &operator=(const DesignDatabase &) = delete;

    // What open() makes ready besides the catalogue: the live result set the
    // window browses, or only what forEachDesign() needs, which a
    // whole-database pass takes without reading every key first.
    enum class OpenFor { Browsing, Passes };

    // Opens the location, reads the catalogue and, for browsing, opens every
    // design. Whatever was open is closed first. Throws DatabaseError;
    // nothing stays open then. A read-only database refuses every write with
    // the engine's error. sqliteBusyTimeoutMs: as openDatabase() takes it.
    void open(const DatabaseLocation &location, DatabaseAccess access = DatabaseAccess::ReadWrite,
              int sqliteBusyTimeoutMs = SqliteBusyTimeoutMs, OpenFor purpose = OpenFor::Browsing);
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    // The dataset lives as long as this object, open or not, so signal
    // connections made once stay valid across reopening.
    Dataset &designs() { return m_designs; }
    const Dataset &designs() const { return m_designs; }
    const EquipmentCatalog &catalog() const { return m_catalog; }
    QSqlDatabase connection() const { return m_db; }

    // Reopens the designs the filter finds (all of them for an empty
    // filter); every value is bound, never pasted into the SQL. A text
    // converts to a filter that searches Name and Era for it.
    void searchDesigns(const DesignFilter &filter);
    // The designs searchDesigns(filter) would open, read once in key order,
    // without the result set: it need not be open, and an open one stays as
    // it is. The rows are valid until the database closes. On PostgreSQL
    // one forward-only statement reads the table as of the start of the
    // pass. SQLite lets no writer commit while a statement reads, so there
    // the rows come in short chunks of consecutive keys, each finished
    // before its rows are handed out: a writer waits for a chunk at most,
    // never for what visit does, and a row changed meanwhile is read as
    // stored when its chunk was read. Throws DatabaseError with the engine's
    // words, or "Cannot read the designs: the connection ... was lost".
    void forEachDesign(const DesignFilter &filter, const std::function<void(StoredRow &&)> &visit);
    // The same designs for a pass, packed: take runs whenever the reader may
    // pause, with the rows read since (at most PassBatchRows, never none), and
    // empties or exchanges them; on SQLite no lock is held while it runs. The
    // rows are valid until the database closes.
    //
    // On SQLite PassBatchRows is also the stored rows a chunk reads under one
    // lock: a few milliseconds, which is all a post waits for. The fixed cost
    // of a chunk's statements does not show against reading so many rows;
    // longer chunks would only keep writers waiting longer.
    static constexpr qsizetype PassBatchRows = 512;
    void readDesigns(const DesignFilter &filter, PackedRows &rows,
                     const std::function<void(PackedRows &rows)> &take);
    // The condition and bound values searchDesigns(filter) runs on the open
    // Mechs table. Throws DatabaseError for a weight class that is no class.
    Dataset::Filter designCondition(const DesignFilter &filter) const;
    // The equipment list: an empty text lists every item in the table's order,
    // otherwise the items whose Name or Abbrev contains it, ordered by Abbrev.
    // Connects again first when the server dropped the connection, as the
    // designs do.
    QList<EquipmentItem> searchEquipment(const SearchText &text);
    // The equipment list as it opens: every item ordered by Abbrev.
    QList<EquipmentItem> equipmentList() const;

private:
    // The table as a pass reads it: its columns and its key.
    struct PassTable {
        TableInfo info;
        QString key;
        bool keyIsRowId = false;
    };
    const PassTable &passTable() const;
    const TableInfo &mechs() const;
    [[noreturn]] void failRead(const QSqlError &error);

    QString m_connectionName;
    QSqlDatabase m_db;
    EquipmentCatalog m_catalog;
    Dataset m_designs;
    // Resolved once per open, when first wanted.
    mutable std::optional<PassTable> m_passTable;
};
