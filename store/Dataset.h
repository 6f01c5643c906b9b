#pragma once

#include "model/DesignRecord.h"
#include "store/ResultKeys.h"
#include "store/TableInfo.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>
#include <span>

// One row as read, on its own: it stays as it was while the dataset moves on,
// so whole-table work can hand rows to other threads while it reads the next.
// Valid as long as the dataset it came from keeps its table. Writing changes
// this copy only.
class StoredRow : public DesignRecord {
public:
    StoredRow(const TableInfo &info, QVector<QVariant> values, qint64 key = 0);
    QVariant value(const QString &field) const override;
    void setValue(const QString &field, const QVariant &value) override;
    // The row's key (the integer key column, or SQLite's row id), which names
    // the design where its name may be blank or shared.
    qint64 key() const { return m_key; }
    // Every column, in the table's own order (TableInfo::columns()).
    const QVector<QVariant> &values() const { return m_values; }

private:
    const TableInfo *m_info;
    QVector<QVariant> m_values;
    qint64 m_key = 0;
};

// A live result set on one table, with the states and events the windows rely
// on. It keeps only the (integer) keys of the result and fetches rows on
// demand, so a million designs cost megabytes. The current row is read and
// written by field name; a write outside Edit/Insert throws
// DatabaseError("Dataset not in edit or insert mode") -- the dataset never
// starts editing by itself.
//
// Every change of the current row reaches the windows as dataChanged, and
// each recalculates all they show. A gesture that writes several fields opens
// a WriteBatch, so its writes reach them as one change. Opening, a move, an
// insertion and a post are batches of their own: leaving an edit writes the
// items into the slot fields, stores the row and loads the next, and the
// insertion's defaults are written in its state change; each is one change.
//
// The table is shared with the simulator and with other designers. A post
// first checks, under the write lock, that the stored row still holds what was
// read when the edit began, and asks the conflict question when it does not.
// When the server drops the connection, the next post, delete, move or
// refresh connects again once.
class Dataset : public QObject, public DesignRecord {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // The answers to "changed elsewhere": store the fields this edit changed
    // (the other writer's changes to the rest stay), drop the edit and show the
    // row as stored now, or keep editing with nothing written.
    enum class Conflict { Overwrite, Reload, Cancel };
    Q_ENUM(Conflict)
    // Asked with the text of the question, outside any transaction, so no
    // other program waits on a lock while the user decides.
    using ConflictQuestion = std::function<Conflict(const QString &text)>;
    // The answers to "deleted elsewhere": store the edit as a new row, or drop
    // it (the row leaves the result); Keep goes on editing with nothing written.
    enum class Deleted { StoreAsNew, Discard, Keep };
    Q_ENUM(Deleted)
    using DeletedQuestion = std::function<Deleted(const QString &text)>;

    // Which rows the result holds: those where one of `columns` contains
    // `pattern` (TableInfo::likeCondition, case ignored), and `condition`
    // holds: SQL with one '?' per entry of `values`, bound in order, never
    // pasted into the text. The condition is built by the owner of the table
    // (DesignDatabase for the designs) from the program's own field names,
    // quoted by TableInfo. Both empty: every row.
    struct Filter {
        QStringList columns;
        QString pattern;
        QString condition;
        QVariantList values;
        bool isEmpty() const { return columns.isEmpty() && condition.isEmpty(); }
    };

    // The order of the rows: by one column, descending or not, the key
    // breaking ties the same way, so the order reversed is the order read
    // backwards; NULL comes first in the ascending order on both engines. A
    // text column with foldCase ignores case as the searches do. No column:
    // the keys' own order.
    struct Order {
        QString column;
        bool descending = false;
        bool foldCase = false;
        bool operator==(const Order &) const = default;
    };

    // Writes made while a batch is open reach the windows as one dataChanged
    // (and one rowUpdated), sent when the outermost batch ends and naming
    // every field written; a change of the whole row among them makes it one
    // change of the whole row. So a click whose rule writes several fields,
    // "Max Armor" point by point or the slot fields written at a post cost
    // one recalculation. Each write itself is as without a batch: the buffer
    // and the modified flag change at once, and a write outside Edit/Insert
    // throws at once. A batch left by an exception still sends its change,
    // so the windows show the buffer as it was left.
    class WriteBatch {
    public:
        explicit WriteBatch(Dataset &dataset);
        ~WriteBatch();
        WriteBatch(const WriteBatch &) = delete;
        WriteBatch &operator=(const WriteBatch &) = delete;

    private:
        QPointer<Dataset> m_dataset;
    };

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // Binds the dataset to a table of an open connection. requiredFields are
    // checked when the dataset opens: a table without them cannot be edited
    // safely, so opening fails with a clear message instead.
    void setTable(const QSqlDatabase &db, const QString &table,
                  const QStringList &requiredFields = {});
    void setFilter(const Filter &filter);
    // An open result takes the new order at once, keeping its current row
    // and any edit going on (the edit stays the current row's, wherever the
    // row now stands); the filter and the order are kept apart, so a search
    // keeps the order.
    void setOrder(const Order &order);
    const Order &order() const { return m_order; }
    // Without a question, a post that meets a changed row is refused with an
    // error and the edit kept: nobody's change is overwritten unasked.
    void setConflictQuestion(ConflictQuestion question)
    {
        m_conflictQuestion = std::move(question);
    }
    // Without it, a post that finds its row deleted is refused with an error
    // and the edit kept.
    void setDeletedQuestion(DeletedQuestion question) { m_deletedQuestion = std::move(question); }
    // A database the engine will not let us write (a read-only file, a role
    // without the right, a read-only session; asked at every open, or set
    // here): edit, insert and delete are refused before anything changes,
    // instead of failing at the post.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly || !m_writable; }

    // Opens with the first keys of the result read, so the first row shows at
    // once however large the table; in the keys' own order the rest follow
    // in batches from the event loop, each announced by rowsAppended. What
    // needs every key (the last row, a key not yet read, an insertion, a new
    // order) reads the rest first.
    void open();
    void close();
    void refresh();
    // Whether keys of the result are still to be read.
    bool hasKeysPending() const { return m_keysPending; }
    // Reads every key still to come now. Throws DatabaseError as a move does.
    void readAllKeys();
    // How many keys the open reads before the first row shows, and how many
    // each later batch reads: a batch costs the window about as long as the
    // engine takes for it.
    void setKeyBatches(int first, int later);

    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Inactive; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }
    // Why the current row could not be read (a lock held too long, a dropped
    // connection), empty when it was. Such a row shows as an empty design and
    // cannot be edited until a load succeeds: the next move or reload().
    QString loadError() const { return m_loadError; }
    bool canEdit() const { return isOpen() && !isReadOnly() && m_loadError.isEmpty(); }

    // Rows of the result; during an insertion the new row is counted last.
    int rowCount() const;
    int currentRow() const { return m_current; }
    bool isEmpty() const { return rowCount() == 0; }
    bool atFirst() const;
    bool atLast() const;

    void first();
    void prior();
    void next();
    void last();
    void moveBy(int rows);
    void moveTo(int row);

    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Reads the current row again; while browsing only.
    void reload();

    // Bookmarks are key values, so they survive reopening and deletions of other rows.
    std::optional<qint64> bookmark() const;
    void gotoBookmark(qint64 key);
    // Whether the result holds the row of that key: a search may leave out
    // a row that exists.
    // Reads the keys still to come when the key may be among them.
    bool containsKey(qint64 key);
    // The row of that key as stored now, past the edit buffer and the list's
    // cache (one keyed fetch); nothing when the result lacks the key or the
    // row is gone. Throws DatabaseError as a move does.
    std::optional<StoredRow> storedRow(qint64 key);
    // The rows of these keys as stored now, in the order given, a page of
    // keys per statement: for work that reads many rows of the result by key
    // (the rules filter) without a statement per row. Keys the result lacks
    // or whose rows are gone are left out.
    QList<StoredRow> storedRows(std::span<const qint64> keys);
    // The key of a row of the result (the design list's rows to bookmarks);
    // nothing for the new row of an insertion or a row out of range.
    std::optional<qint64> keyAt(int row) const;

    // Narrows the open result to the rows of these keys, for a question no SQL
    // can ask (whether a design obeys the construction rules): the keys are
    // kept in memory, so a set of any size costs no statement. Leaves an edit
    // as a move does; the current row stays current when it is kept, the
    // first row shows otherwise. The next open or refresh asks the filter
    // again and brings every row it finds back.
    void keepOnlyKeys(const QSet<qint64> &keys);

    // DesignRecord: the current row (the edit buffer while editing).
    QVariant value(const QString &field) const override;
    void setValue(const QString &field, const QVariant &value) override;

    // What an edit has made of the row so far: the buffer, which fields it
    // wrote and whether it counts as a change. Going back to an earlier point
    // (undo) must give the post exactly what that point would have written,
    // so the flags travel with the values.
    struct EditPoint {
        std::optional<qint64> key;
        State state = State::Inactive;
        QVector<QVariant> buffer;
        QBitArray changed;
        bool modified = false;
    };
    EditPoint editPoint() const;
    // The fields whose values differ between two points of one edit. NULL
    // differs from the empty text and from 0, which QVariant's own
    // comparison would call equal.
    QStringList differingFields(const EditPoint &a, const EditPoint &b) const;
    // Puts the buffer and its flags back as the point holds them, telling of
    // every field that changes as a write does. Only within the edit the
    // point was taken in: another row or state throws DatabaseError.
    void restoreEditPoint(const EditPoint &point);

    // Something the windows derive from the current row changed outside its
    // fields (the installed items, which reach the slot fields only at a
    // post): they hear it as a change of what, joined to an open batch like
    // a write. Nothing of the row, its state or its modified flag changes.
    void noteChange(const QString &what);

    bool hasField(const QString &field) const;
    std::optional<qint64> currentKey() const;
    QString tableName() const { return m_info.name(); }
    const TableInfo &tableInfo() const { return m_info; }
    // Every column of the current row in the table's order, the edit buffer
    // while editing; empty when there is no current row. The item slots hold
    // what was stored: the installed items reach them only at a post.
    QVector<QVariant> currentValues() const;
    QString keyColumn() const { return m_keyColumn; }

    // Values of any row of the result, for the design list. Rows are fetched
    // in pages and cached; the current row shows its edit buffer.
    QVariant rowValue(int row, const QString &field) const;

    // Connects again, once, when the server has dropped the connection, and
    // prepares the statements again. Throws DatabaseError naming the operation
    // ("Cannot search the equipment") when the server cannot be reached.
    void reconnectIfLost(const QString &operation);

signals:
    void stateChanged(Dataset::State state);
    // The fields of the current row that were written (and the changes noted
    // by noteChange), or none when the whole row may differ: another row
    // became current, the set opened, a row was stored or a change cancelled.
    // One per write, or one per batch.
    void dataChanged(const QStringList &fields);
    // Just before the current row is written.
    void updateData();
    // A row was written to the table: a post, the store before a move or an
    // edit kept as a new design. The current row is the stored design, as
    // read back. An edit that changed nothing writes nothing and says nothing.
    void stored();
    // The set of rows changed (open, close, insert, delete): views reset.
    void rowsReset();
    // The values shown for one row changed.
    void rowUpdated(int row);
    // Rows first..last were added at the end: keys read after the open.
    void rowsAppended(int first, int last);

private:
    enum class Settled { NotEditing, Left, Stopped };

    // Told at once, or when the outermost batch ends: the whole current row
    // may differ, or one field (a write: the design list shows its row again)
    // or one noted change.
    void rowChanged();
    void fieldChanged(const QString &field, bool written);
    void endBatch();

    void requireOpen() const;
    void requireEditing() const;
    // Leaves Edit/Insert the way a move does: stores a changed row, drops an
    // unchanged one. Stopped when the user kept the edit or took the stored row
    // instead of overwriting it: the move stops there.
    Settled checkBrowseMode();
    void settleOn(int row, bool leftEditing);
    // False when the row was not written (the conflict question said Reload or Cancel).
    bool postRow();
    void insertRow();
    bool updateRow();
    // The current row as stored now, locked for this transaction. The queries
    // are the caller's, made before its transaction: PostgreSQL frees a
    // statement only outside a failed transaction.
    // Empty when the row is gone.
    std::optional<QVector<QVariant>> lockedRow(QSqlQuery &query) const;
    void writeChanges(QSqlQuery &query);
    qint64 insertBuffer();
    Conflict askConflict() const;
    // The row was deleted by someone else during the edit: false when the
    // edit was not stored (dropped, or kept at the user's word).
    bool settleDeletedRow();
    void dropCurrentKey();
    void requireWritable() const;
    bool sameDesign(const QVector<QVariant> &a, const QVector<QVariant> &b) const;
    // After a write or a reload: the stored row becomes the current row.
    void showStoredRow();
    void cancelRow();
    void loadCurrent();
    // Every column of the row with that key through the prepared statement,
    // connecting again once if the server dropped the connection; nothing
    // when no row has the key (any more).
    std::optional<QVector<QVariant>> fetchRow(qint64 key);
    void prepareStatements();
    QString filterCondition() const;
    QString filterCondition(const Filter &filter) const;
    // The keys the filter finds, in the order set; in the keys' own order at
    // most `limit` of them (0: all) above `after`. The caller handles errors.
    QVector<qint64> readKeys(int limit = 0, std::optional<qint64> after = std::nullopt);
    // One later batch of keys, announced; `limit` 0 reads all that are left.
    void readMoreKeys(int limit);
    void scheduleMoreKeys();
    // Reads the rest when a key asked for may lie among the keys not read.
    void readKeysUpTo(qint64 key);
    // Runs body after reconnecting if needed; an error that leaves the
    // connection lost becomes "operation: the connection ... was lost", since
    // Qt's own words for it are empty or libpq's guess about the server.
    template <typename Body> auto onConnection(const QString &operation, Body &&body);
    void setCurrent(int row);
    void resolveTable();
    QString quotedKey() const;
    int columnIndex(const QString &field) const { return m_info.columnIndex(field); }
    QVariant storageValue(const QString &field, const QVariant &value) const;
    QString selectList() const;
    void bindFilter(QSqlQuery &query) const;
    static void bindFilter(QSqlQuery &query, const Filter &filter);
    const QVector<QVariant> *cachedRow(int row) const;
    // Reads the rows of up to PageSize keys through the page statement and
    // hands each found one to take with its index among the keys; false when
    // the statement failed.
    bool readPage(std::span<const qint64> keys,
                  const std::function<void(int, QVector<QVariant> &&)> &take) const;
    void dropPageOf(int row);
    [[noreturn]] void fail(const QSqlError &error) const;

    QSqlDatabase m_db;
    QString m_requestedTable;
    QStringList m_requiredFields;
    TableInfo m_info;
    QString m_keyColumn;
    bool m_keyIsRowId = false;
    Filter m_filter;
    Order m_order;
    ConflictQuestion m_conflictQuestion;
    DeletedQuestion m_deletedQuestion;
    bool m_readOnly = false;
    bool m_writable = true;
    // The columns another writer may not change unasked: the fields the
    // program reads. A change to any other column (the simulator's own) is
    // merged silently, since the post never writes it.
    QBitArray m_compared;

    State m_state = State::Inactive;
    ResultKeys m_keys;
    // Keys after the last read are still to come (the keys' own order only).
    bool m_keysPending = false;
    // The largest key read while keys are pending: the next batch starts
    // above it.
    qint64 m_keysReadUpTo = 0;
    int m_firstKeys = 2000;
    int m_laterKeys = 100000;
    QTimer *m_keyReader;
    int m_current = -1;
    int m_rowBeforeInsert = -1;
    QVector<QVariant> m_stored;
    QVector<QVariant> m_buffer;
    QBitArray m_changed;
    bool m_modified = false;
    QString m_loadError;
    // The key m_stored and m_buffer were read for: a post writes its buffer
    // into that row only.
    std::optional<qint64> m_bufferKey;

    static constexpr int PageSize = 64;
    static constexpr int MaxCachedPages = 32;
    mutable QHash<int, QVector<QVector<QVariant>>> m_pages;
    // Prepared once per open: moving to another row is one keyed fetch.
    mutable std::optional<QSqlQuery> m_fetchRow;
    mutable std::optional<QSqlQuery> m_fetchPage;

    // What the open batches have changed, told when the outermost ends.
    int m_batchDepth = 0;
    QStringList m_batchFields;
    bool m_batchWholeRow = false;
    int m_batchRow = -1;
};
