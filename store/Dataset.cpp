/*
 * Holds a table's rows as a list of 64-bit keys and reads their values when they are needed: the
 * current row into an edit buffer, the other rows page by page into a cache. open() resolves the
 * table, reads the first keys and prepares the row and page statements; while keys are left to
 * read, a timer appends them in batches. Statements run inside onConnection(), which reconnects
 * first and words a lost connection, except for the pages cachedRow() fetches for display. A move
 * settles the edit under way through checkBrowseMode() before the current row changes. Writes
 * compare the locked row with what the edit started from, and WriteBatch gathers the resulting
 * signals so that listeners hear of them once.
 */
#include "store/Dataset.h"

#include "model/DesignFields.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The type is tested before the value, so a text is not converted to a number just to be compared.
bool isNaN(const QVariant &value)
{
    const int type = value.typeId();
    return (type == QMetaType::Double || type == QMetaType::Float) && std::isnan(value.toDouble());
}

// NULL and an empty text (or 0) are different stored values, which QVariant's
// == takes for equal. A NaN the engine keeps (PostgreSQL's REAL) reads back as
// NaN every time: the same stored value, though it equals nothing.
bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    // Example: NULL against an empty text gives true on one side and false on the other, so they
    // differ; two NULLs are the same.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (isNaN(a) || isNaN(b))
        return isNaN(a) && isNaN(b);
    return a == b;
}

const QString readDesigns = QStringLiteral("Cannot read the designs");
const QString readDesign = QStringLiteral("Cannot read the design");
const QString storeDesign = QStringLiteral("Cannot store the design");
const QString deleteDesign = QStringLiteral("Cannot delete the design");
const QString changedElsewhere =
    QStringLiteral("The design was changed elsewhere since you started editing it");
const QString deletedElsewhere = QStringLiteral("The design was deleted elsewhere");

} // namespace

// The zero interval hands control back to the event loop between two batches. The timer is
// single-shot and armed again only after a batch succeeded, so a lost server is not asked over and
// over in the background.
Dataset::Dataset(QObject *parent) : QObject(parent), m_keyReader(new QTimer(this))
{
    m_keyReader->setSingleShot(true);
    m_keyReader->setInterval(0);
    connect(m_keyReader, &QTimer::timeout, this, [this] {
        try {
            // Batches grow from a few times the first keys up to their full
            // size: the first runs before the window's first paint, which
            // should not wait for a full batch and the list's growth by it.
            readMoreKeys(int(std::min<qsizetype>(
                m_laterKeys, 4 * std::max<qsizetype>(m_firstKeys, m_keys.size()))));
        } catch (const DatabaseError &) {
            // The keys read so far stay; the next step that needs the rest
            // reads them again, and its error reaches the user there.
            return;
        }
        scheduleMoreKeys();
    });
}

// Batches nest: a method that opens one may call others that do the same, and the signals wait
// until the outermost batch ends.
Dataset::WriteBatch::WriteBatch(Dataset &dataset) : m_dataset(&dataset)
{
    ++dataset.m_batchDepth;
}

// Being a destructor, this also runs when an exception leaves the method, so changes gathered
// before the failure are still told.
Dataset::WriteBatch::~WriteBatch()
{
    if (m_dataset)
        m_dataset->endBatch();
}

void Dataset::endBatch()
{
    if (--m_batchDepth > 0)
        return;
    // Taken first: what the windows do on hearing of the change is no part
    // of the batch, and a write of theirs is told on its own.
    const bool wholeRow = std::exchange(m_batchWholeRow, false);
    // Example: a batch that wrote two fields of row 7 ends with one rowUpdated(7) and one
    // dataChanged naming both. If the whole row changed as well, the empty list is sent instead
    // and the names are dropped.
    const QStringList fields = std::exchange(m_batchFields, {});
    const int row = std::exchange(m_batchRow, -1);
    if (row >= 0)
        emit rowUpdated(row);
    if (wholeRow)
        emit dataChanged({});
    else if (!fields.isEmpty())
        emit dataChanged(fields);
}

// An empty field list in dataChanged means that any value of the current row may differ, as after
// a move or a reload.
void Dataset::rowChanged()
{
    if (m_batchDepth > 0)
        m_batchWholeRow = true;
    else
        emit dataChanged({});
}

// `written` tells a value put into the buffer, for which the row shown in a list must be drawn
// again, from a mere notice about `field`. A batch remembers one row number, the one current at
// the last write.
void Dataset::fieldChanged(const QString &field, bool written)
{
    if (m_batchDepth == 0) {
        if (written)
            emit rowUpdated(m_current);
        emit dataChanged({field});
        return;
    }
    if (written)
        m_batchRow = m_current;
    // Names are compared without regard to case, so two spellings of one column are told once, in
    // the spelling that came first.
    if (!m_batchFields.contains(field, Qt::CaseInsensitive))
        m_batchFields.append(field);
}

void Dataset::noteChange(const QString &what)
{
    fieldChanged(what, false);
}

Dataset::~Dataset() = default;

// Stores what to open and reads nothing; open() does the resolving. The old table is closed first,
// which drops an edit under way without asking.
void Dataset::setTable(const QSqlDatabase &db, const QString &table,
                       const QStringList &requiredFields)
{
    close();
    // The table description holds the connection too: it must go with it.
    m_info = TableInfo();
    m_db = db;
    m_requestedTable = table;
    m_requiredFields = requiredFields;
}

// The rows shown stay until the keys are read again, as open() and refresh() do.
void Dataset::setFilter(const Filter &filter)
{
    m_filter = filter;
}

// Each path throws, so callers need no return after it. A lost connection is looked at first
// because onConnection() recognises it by the closed database.
void Dataset::fail(const QSqlError &error) const
{
    if (isConnectionLost(error)) {
        // Closed, so that the caller reports it in words and the next
        // operation connects again.
        QSqlDatabase db = m_db;
        // The copy is needed because this method is const; copies of a QSqlDatabase share one
        // connection, so closing the copy closes m_db too.
        db.close();
    }
    if (isLockTimeout(error))
        throw DatabaseError(QStringLiteral("The design is locked by another user; try again"));
    throw DatabaseError(engineMessage(error));
}

// Runs `body` once and returns its result. A body that fails is not repeated, since it may be a
// write; the next call finds the connection closed and opens it again.
template <typename Body> auto Dataset::onConnection(const QString &operation, Body &&body)
{
    reconnectIfLost(operation);
    try {
        return body();
    } catch (const DatabaseError &) {
        // Valid but closed means that the connection went away during the body, so the engine's
        // own message gives way to one that names the operation.
        if (m_db.isValid() && !m_db.isOpen())
            throw DatabaseError(connectionLostMessage(operation));
        throw;
    }
}

// At least 1, because a limit of 0 means "no limit" to readKeys().
void Dataset::setKeyBatches(int first, int later)
{
    m_firstKeys = std::max(first, 1);
    m_laterKeys = std::max(later, 1);
}

void Dataset::scheduleMoreKeys()
{
    if (m_keysPending)
        m_keyReader->start();
}

// A limit of 0 reads all that is left. Example: asked for 500, a batch of 500 leaves m_keysPending
// set, since more may follow; the next one finds 0 and ends the reading.
void Dataset::readMoreKeys(int limit)
{
    if (!m_keysPending)
        return;
    // If this throws, neither the list nor the marks have changed, so the same batch can be asked
    // for again.
    QVector<qint64> more =
        onConnection(readDesigns, [&] { return readKeys(limit, m_keysReadUpTo); });
    if (limit == 0 || more.size() < limit)
        m_keysPending = false;
    if (more.isEmpty())
        return;
    // Kept apart from the list's last entry, which a deletion can remove while later keys are
    // still unread.
    m_keysReadUpTo = more.last();
    const int first = int(m_keys.size());
    m_keys.append(more);
    emit rowsAppended(first, int(m_keys.size()) - 1);
}

void Dataset::readAllKeys()
{
    m_keyReader->stop();
    readMoreKeys(0);
}

// Keys are left pending only in key order, so a key up to m_keysReadUpTo is already in the list or
// not in the result. With 500 as the last key read, 300 needs no reading, while 900 brings in the
// rest.
void Dataset::readKeysUpTo(qint64 key)
{
    if (m_keysPending && key > m_keysReadUpTo)
        readAllKeys();
}

void Dataset::reconnectIfLost(const QString &operation)
{
    if (!m_db.isValid())
        return;
    if (!m_db.isOpen()) {
        // Statements prepared on the old connection do not exist on the new
        // one, and pages that failed to load are worth another try.
        m_fetchRow.reset();
        m_fetchPage.reset();
        m_pages.clear();
        reopenConnection(m_db, operation);
    }
    // While the state is Inactive nothing is prepared here; open() does that itself once it has
    // read the keys.
    if (m_state != State::Inactive && !m_fetchRow)
        prepareStatements();
}

// m_compared marks the columns whose change by another program counts as a conflict: the required
// fields, or every column when none are named. The statements and buffers built later depend on
// this column order and key.
void Dataset::resolveTable()
{
    m_info = TableInfo::resolve(m_db, m_requestedTable, m_requiredFields);
    m_compared = QBitArray(m_info.columns().size(), m_requiredFields.isEmpty());
    for (const QString &field : std::as_const(m_requiredFields))
        m_compared.setBit(columnIndex(field));
    const TableInfo::RowKey key = m_info.rowKey(m_requestedTable);
    m_keyColumn = key.column;
    m_keyIsRowId = key.isRowId;
}

// A row id is not looked up among the table's columns, so its name goes into the SQL as it stands;
// a real key column is quoted by the table description.
QString Dataset::quotedKey() const
{
    return m_keyIsRowId ? m_keyColumn : m_info.quotedColumn(m_keyColumn);
}

bool Dataset::hasField(const QString &field) const
{
    return columnIndex(field) >= 0;
}

// The columns come in the order of m_info.columns(), which lets the readers assign result values
// by index. A change of order here would put values under the wrong fields.
QString Dataset::selectList() const
{
    QStringList list;
    list.reserve(m_info.columns().size());
    for (const QString &column : m_info.columns())
        list.append(m_info.quotedColumn(column));
    return list.join(QStringLiteral(", "));
}

void Dataset::bindFilter(QSqlQuery &query) const
{
    bindFilter(query, m_filter);
}

// Values are bound by position, so this must follow the order of filterCondition(): the pattern
// once for each searched column, then the values of the free condition. Further values, such as
// the key in readKeys(), come after these.
void Dataset::bindFilter(QSqlQuery &query, const Filter &filter)
{
    if (!filter.columns.isEmpty()) {
        const QString pattern = containsPattern(filter.pattern);
        for (qsizetype i = 0; i < filter.columns.size(); ++i)
            query.addBindValue(pattern);
    }
    for (const QVariant &value : filter.values)
        query.addBindValue(value);
}

void Dataset::requireOpen() const
{
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Columns without their bit in m_compared are skipped: a value another program changed there does
// not stop the post.
bool Dataset::sameDesign(const QVector<QVariant> &a, const QVector<QVariant> &b) const
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (m_compared.testBit(i) && !sameStoredValue(a[i], b[i]))
            return false;
    }
    return true;
}

void Dataset::requireWritable() const
{
    if (isReadOnly())
        throw DatabaseError(QStringLiteral(
            "The design database is read-only: designs can be browsed, not changed"));
}

void Dataset::requireEditing() const
{
    if (!isEditing())
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

QString Dataset::filterCondition() const
{
    return filterCondition(m_filter);
}

QString Dataset::filterCondition(const Filter &filter) const
{
    QStringList terms;
    if (!filter.columns.isEmpty())
        terms.append(m_info.likeCondition(filter.columns, filter.pattern));
    // The parentheses keep an OR inside the condition together. Without them "p AND a = ? OR b =
    // ?" would let rows through that miss the pattern.
    if (!filter.condition.isEmpty())
        terms.append(QLatin1Char('(') + filter.condition + QLatin1Char(')'));
    return terms.join(QStringLiteral(" AND "));
}

// Holds a pointer to the table description, not a copy, so the description must outlive the row
// and still describe the same table.
StoredRow::StoredRow(const TableInfo &info, QVector<QVariant> values, qint64 key)
    : m_info(&info), m_values(std::move(values)), m_key(key)
{
}

// An unknown field gives an invalid QVariant, as a row with fewer values does; no error is raised.
QVariant StoredRow::value(const QString &field) const
{
    const int index = m_info->columnIndex(field);
    return index >= 0 && index < m_values.size() ? m_values[index] : QVariant();
}

// Changes this copy alone: neither the dataset's buffer nor the database sees it. An unknown field
// is ignored.
void StoredRow::setValue(const QString &field, const QVariant &value)
{
    const int index = m_info->columnIndex(field);
    if (index >= 0 && index < m_values.size())
        m_values[index] = value;
}

// Ends on the first row in Browse state. An edit still under way is lost in close(), so refresh()
// settles it before coming here.
void Dataset::open()
{
    const WriteBatch batch(*this);
    // The keys are read before anything is closed, so a refresh that fails
    // (the server went away) leaves the rows it had, and the next one connects again.
    QVector<qint64> found = onConnection(readDesigns, [this] {
        resolveTable();
        m_writable = canWriteTable(m_db, m_info.name());
        return readKeys(m_order.column.isEmpty() ? m_firstKeys : 0);
    });
    // A full first batch is taken as a sign that more keys exist: 100 found of 100 asked leaves
    // the rest pending, 99 does not. Any other order reads all keys at once, because batches
    // continue from the last key.
    const bool keysPending = m_order.column.isEmpty() && found.size() == m_firstKeys;
    const qint64 readUpTo = found.isEmpty() ? 0 : found.last();

    close();
    try {
        onConnection(readDesigns, [&] {
            prepareStatements();
            // The second argument tells the list whether its keys ascend, which holds when no
            // order column is set.
            m_keys.assign(std::move(found), m_order.column.isEmpty());
            m_keysPending = keysPending;
            m_keysReadUpTo = readUpTo;
            m_current = m_keys.isEmpty() ? -1 : 0;
            loadCurrent();
        });
    } catch (const DatabaseError &) {
        // close() has already set the state to Inactive and would return at once if called again,
        // so what was filled since then is cleared by hand.
        m_keys.clear();
        m_keysPending = false;
        m_current = -1;
        m_fetchRow.reset();
        m_fetchPage.reset();
        throw;
    }
    // Set after the first row has loaded, so a failure above leaves the dataset closed.
    m_state = State::Browse;
    emit stateChanged(m_state);
    emit rowsReset();
    rowChanged();
    scheduleMoreKeys();
}

// Returns the keys in the order asked for. `limit` and `after` count only in key order; with
// another order set the whole result is read.
QVector<qint64> Dataset::readKeys(int limit, std::optional<qint64> after)
{
    QString condition = filterCondition();
    const bool keyOrder = m_order.column.isEmpty();
    // Later batches start above the last key read: each is a statement of
    // its own, finished before the window goes on, so no reader holds a
    // writer up between batches.
    if (keyOrder && after) {
        const QString above = quotedKey() + QStringLiteral(" > CAST(? AS BIGINT)");
        condition = condition.isEmpty() ? above : condition + QStringLiteral(" AND ") + above;
    }
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    // Scanning the table is nearly all an open costs, so the keys take the
    // one pass and nothing more: forward-only (SQLite keeps one row, the
    // PostgreSQL driver receives rows one by one instead of holding the
    // whole result), one value read per row. A COUNT(*) to reserve with
    // would scan the table again for a saving the growing vector never
    // needed, and an aggregate of all keys in one value gained little and
    // meets the engines' limit on the length of a value.
    QString order = quotedKey();
    // An order column the table does not have falls back to the order of the keys.
    if (!m_order.column.isEmpty() && m_info.columnIndex(m_order.column) >= 0) {
        const QString direction =
            m_order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        // NULLs and the key follow the direction as well, so descending is the exact reverse of
        // ascending. The key settles ties: rows with equal values would otherwise be free to
        // change places between two readings.
        order = m_info.orderTerm(m_order.column, m_order.foldCase) + direction +
                (m_order.descending ? QStringLiteral(" NULLS LAST, ")
                                    : QStringLiteral(" NULLS FIRST, ")) +
                quotedKey() + direction;
    }
    QSqlQuery keys(m_db);
    keys.setForwardOnly(true);
    const QString limited =
        keyOrder && limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString();
    // One arg() call fills all the places together, so a "%1" that is part of the filter's text is
    // left alone.
    if (!keys.prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4%5")
                          .arg(quotedKey(), m_info.quotedTable(), where, order, limited)))
        fail(keys.lastError());
    // The filter's marks stand before the key's in the WHERE text, so its values must be bound
    // first.
    bindFilter(keys);
    if (keyOrder && after)
        keys.addBindValue(*after);
    if (!keys.exec())
        fail(keys.lastError());
    QVector<qint64> read;
    while (keys.next())
        read.append(keys.value(0).toLongLong());
    return read;
}

// Needs the table resolved and the connection open. Both statements name columns and key as text,
// so they must be made again after the table is resolved anew or the connection is replaced.
void Dataset::prepareStatements()
{
    const QString table = m_info.quotedTable();
    const QString key = quotedKey();
    m_fetchRow.emplace(m_db);
    if (!m_fetchRow->prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(selectList(), table, key)))
        fail(m_fetchRow->lastError());
    // A page is named by its keys, not by a range of them: a result narrowed
    // in memory or put in another order has rows whose keys lie far apart,
    // and a range would read every row between them. The keys are the
    // result's, so the filter is not asked again.
    m_fetchPage.emplace(m_db);
    // The number of marks is fixed, so one prepared statement serves pages of any length;
    // readPage() fills the places left over. The key is selected first, ahead of the columns.
    const QString marks = QStringList(PageSize, QStringLiteral("?")).join(u',');
    if (!m_fetchPage->prepare(QStringLiteral("SELECT %3, %1 FROM %2 WHERE %3 IN (%4)")
                                  .arg(selectList(), table, key, marks)))
        fail(m_fetchPage->lastError());
    m_fetchRow->setForwardOnly(true);
    m_fetchPage->setForwardOnly(true);
}

// Asks nothing and posts nothing: an edit under way is dropped. The state and the data are cleared
// before the signals, so a listener that reads back finds a closed dataset.
void Dataset::close()
{
    if (m_state == State::Inactive)
        return;
    m_state = State::Inactive;
    m_keys.clear();
    m_keysPending = false;
    m_keyReader->stop();
    m_current = -1;
    m_stored.clear();
    m_buffer.clear();
    m_modified = false;
    m_pages.clear();
    m_fetchRow.reset();
    m_fetchPage.reset();
    emit stateChanged(m_state);
    emit rowsReset();
    rowChanged();
}

// open() goes to the first row, so the key is remembered and looked up afterwards. If that design
// is gone, the first row stays current.
void Dataset::refresh()
{
    const WriteBatch batch(*this);
    requireOpen();
    if (checkBrowseMode() == Settled::Stopped)
        return;
    const std::optional<qint64> key = currentKey();
    open();
    if (key) {
        readKeysUpTo(*key);
        if (const std::optional<int> row = m_keys.rowOf(*key))
            setCurrent(*row);
    }
}

void Dataset::setOrder(const Order &order)
{
    if (order == m_order)
        return;
    const Order before = m_order;
    m_order = order;
    if (!isOpen())
        return;
    // Only the rows move: the current row, its edit buffer and the state
    // stay as they are, so nothing is asked and no edit is left.
    const std::optional<qint64> current = m_bufferKey ? m_bufferKey : currentKey();
    QVector<qint64> keys;
    try {
        // All keys are read, also in key order, so nothing is pending afterwards. The list is
        // replaced only once this has succeeded.
        keys = onConnection(readDesigns, [this] { return readKeys(); });
    } catch (const DatabaseError &) {
        // The old order is put back, so that m_order still describes the rows shown.
        m_order = before;
        throw;
    }
    m_keyReader->stop();
    m_keysPending = false;
    m_keys.assign(std::move(keys), m_order.column.isEmpty());
    m_pages.clear();
    // A row being inserted has no key to look for; it stays one past the last key, where insert()
    // put it.
    if (m_state == State::Insert) {
        m_current = int(m_keys.size());
    } else if (current) {
        // A design another writer deleted a moment ago stays where it was,
        // as the row shown: its edit meets the deletion at the post, as it
        // would have without the new order.
        const std::optional<int> row = m_keys.rowOf(*current);
        m_current = row ? *row : m_keys.add(*current, m_current);
    }
    emit rowsReset();
}

// Narrows the result in memory, without a new query. The next open() or setOrder() reads the keys
// by the filter again.
void Dataset::keepOnlyKeys(const QSet<qint64> &keys)
{
    const WriteBatch batch(*this);
    requireOpen();
    if (checkBrowseMode() == Settled::Stopped)
        return;
    // All keys must be there first: a batch arriving later would append keys that are not in the
    // set.
    readAllKeys();
    const std::optional<qint64> current = currentKey();
    // The pages are cached by row: the rows move, so they are read again.
    m_pages.clear();
    m_keys.keepOnly(keys);
    // The current design stays current if it was kept. Otherwise the first row takes over, or -1
    // when nothing is left.
    int row = m_keys.isEmpty() ? -1 : 0;
    if (current)
        row = m_keys.rowOf(*current).value_or(row);
    emit rowsReset();
    setCurrent(row);
}

// Counts the keys read so far, so it grows while batches arrive. A row being inserted counts as
// one more.
int Dataset::rowCount() const
{
    return int(m_keys.size()) + (m_state == State::Insert ? 1 : 0);
}

bool Dataset::atFirst() const
{
    return m_current <= 0;
}

// While keys are pending, the last known row is not yet the last of the result.
bool Dataset::atLast() const
{
    return m_current < 0 || (!m_keysPending && m_current >= rowCount() - 1);
}

// Fills the buffers from the row at m_current and drops whatever edit they held, so the edit must
// be settled before. With no such row the buffers stay empty, with one null for each column.
void Dataset::loadCurrent()
{
    // Whatever happens below, nothing of the row shown before survives: a
    // row that fails to load must never carry another design's values.
    m_stored = QVector<QVariant>(m_info.columns().size());
    m_buffer = m_stored;
    m_changed = QBitArray(m_info.columns().size());
    m_modified = false;
    m_loadError.clear();
    m_bufferKey.reset();
    if (m_current < 0 || m_current >= m_keys.size())
        return;
    const qint64 key = m_keys[m_current];
    QVector<QVariant> stored(m_info.columns().size());
    try {
        // A row deleted by another program meanwhile reads as an empty design.
        if (std::optional<QVector<QVariant>> values = fetchRow(key))
            stored = std::move(*values);
    } catch (const DatabaseError &error) {
        // The message may already begin with these words, as one for a lost connection can; they
        // are not put in front twice. The text is kept because edit() refuses a row that failed to
        // load.
        m_loadError = error.message().startsWith(readDesign)
                          ? error.message()
                          : readDesign + QStringLiteral(": ") + error.message();
        throw DatabaseError(m_loadError);
    }
    m_stored = std::move(stored);
    m_buffer = m_stored;
    // Set last and only after a successful read: updateRow() writes only when this key matches the
    // current row.
    m_bufferKey = key;
}

void Dataset::setCurrent(int row)
{
    m_current = row;
    try {
        loadCurrent();
    } catch (const DatabaseError &) {
        // The windows show the empty design, not the one before.
        rowChanged();
        throw;
    }
    rowChanged();
}

// Does nothing during an edit, which would lose its buffer. The cached page goes as well, or the
// list would keep showing the old values once another row is current.
void Dataset::reload()
{
    requireOpen();
    if (isEditing())
        return;
    dropPageOf(m_current);
    setCurrent(m_current);
    emit rowUpdated(m_current);
}

// Settles the edit before the current row may change. Left means that it was posted or, if nothing
// was modified, cancelled. Stopped means that the caller must not move on: the user chose to stay,
// or the question was settled in another way.
Dataset::Settled Dataset::checkBrowseMode()
{
    if (!isEditing())
        return Settled::NotEditing;
    // Listeners write input not yet handed over through setValue() here, so m_modified must not be
    // looked at before.
    emit updateData();
    if (!m_modified) {
        cancelRow();
        return Settled::Left;
    }
    if (postRow())
        return Settled::Left;
    // The user took the stored row: the windows show it.
    if (!isEditing())
        rowChanged();
    return Settled::Stopped;
}

// The row is clamped to the keys there are. Landing on the current row reads nothing, but the end
// of an edit still has to be told.
void Dataset::settleOn(int row, bool leftEditing)
{
    if (!m_keys.isEmpty())
        row = std::clamp(row, 0, int(m_keys.size()) - 1);
    if (m_keys.isEmpty() || row == m_current) {
        // Leaving the edit still reloads what was stored.
        if (leftEditing)
            rowChanged();
        return;
    }
    setCurrent(row);
}

void Dataset::moveTo(int row)
{
    const WriteBatch batch(*this);
    requireOpen();
    // Reads batch by batch until the row is known. A row past the end stops the loop when nothing
    // is pending, and settleOn() takes the last row instead.
    while (m_keysPending && row >= m_keys.size())
        readMoreKeys(m_laterKeys);
    const Settled settled = checkBrowseMode();
    if (settled != Settled::Stopped)
        settleOn(row, settled == Settled::Left);
}

void Dataset::first()
{
    moveTo(0);
}

void Dataset::last()
{
    const WriteBatch batch(*this);
    requireOpen();
    readAllKeys();
    const Settled settled = checkBrowseMode();
    if (settled != Settled::Stopped)
        settleOn(int(m_keys.size()) - 1, settled == Settled::Left);
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

// The edit is settled before the target is computed, because posting a new row can move it to
// another place in the list.
void Dataset::moveBy(int rows)
{
    const WriteBatch batch(*this);
    requireOpen();
    const Settled settled = checkBrowseMode();
    if (settled == Settled::Stopped)
        return;
    // Computed in 64 bits, so a large step cannot overflow. Example: from row 1 of 3, a step of 5
    // gives 6 and is clamped to 2; with no current row (-1) the count starts at 0.
    const qint64 target = qint64(std::max(m_current, 0)) + rows;
    while (m_keysPending && target >= m_keys.size())
        readMoreKeys(m_laterKeys);
    settleOn(int(std::clamp<qint64>(target, 0, std::max<qint64>(m_keys.size() - 1, 0))),
             settled == Settled::Left);
}

void Dataset::edit()
{
    requireOpen();
    if (isEditing())
        return;
    requireWritable();
    // After a failed read the buffer is empty. Editing it would start from nulls that are not the
    // stored values.
    if (!m_loadError.isEmpty())
        throw DatabaseError(
            QStringLiteral("The design could not be read, so it cannot be edited (%1); try again")
                .arg(m_loadError));
    // With no row to edit, the call starts a new one.
    if (m_keys.isEmpty()) {
        insert();
        return;
    }
    m_state = State::Edit;
    emit stateChanged(m_state);
    rowChanged();
}

void Dataset::insert()
{
    const WriteBatch batch(*this);
    requireOpen();
    requireWritable();
    // The new row is counted last, after every key.
    readAllKeys();
    if (checkBrowseMode() == Settled::Stopped)
        return;
    // Taken after the edit before it was settled, since that may have moved the current row;
    // cancelRow() returns here.
    m_rowBeforeInsert = m_current;
    m_state = State::Insert;
    m_current = int(m_keys.size());
    m_loadError.clear();
    m_bufferKey.reset();
    m_stored = QVector<QVariant>(m_info.columns().size());
    m_buffer = m_stored;
    m_changed = QBitArray(m_info.columns().size());
    // The state is already Insert and the buffer is empty when these signals go out, so a listener
    // may write defaults with setValue().
    emit rowsReset();
    emit stateChanged(m_state);
    // Defaults written by the state handler do not make the row a change of its own.
    m_modified = false;
    rowChanged();
}

void Dataset::post()
{
    const WriteBatch batch(*this);
    requireOpen();
    if (!isEditing())
        return;
    emit updateData();
    postRow();
    // Told whatever postRow() returned, since a post that wrote nothing may still have replaced
    // the row shown.
    rowChanged();
}

// True means that the edit is over as asked, false that a conflict or a deletion was answered in
// another way. An unmodified edit ends without touching the database; a new row is stored even
// when nothing was entered.
bool Dataset::postRow()
{
    if (m_state == State::Edit && !m_modified) {
        m_state = State::Browse;
        emit stateChanged(m_state);
        return true;
    }
    if (m_state == State::Insert) {
        insertRow();
        return true;
    }
    return updateRow();
}

// Writes the buffer as a new row and returns the key the engine gave it; the dataset's own state
// is left alone. Null fields are left out, so the table's defaults apply. Example: (null, "A", 5)
// in columns a, b, c names b and c with two marks.
qint64 Dataset::insertBuffer()
{
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_info.columns().size(); ++i) {
        if (m_buffer[i].isValid() && !m_buffer[i].isNull()) {
            columns.append(m_info.quotedColumn(m_info.columns()[i]));
            values.append(m_buffer[i]);
        }
    }
    const QString table = m_info.quotedTable();
    QStringList marks(columns.size(), QStringLiteral("?"));
    // With no value at all, an empty column list would not be valid SQL, so the row is made from
    // the defaults.
    QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(table, columns.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", ")));
    // SQLite reports the new row id through lastInsertId(); for PostgreSQL the statement itself
    // returns the key column.
    if (!isSqlite(m_db))
        sql += QStringLiteral(" RETURNING ") + quotedKey();

    return onConnection(storeDesign, [&] {
        // The statement outlives the transaction: PostgreSQL frees it only
        // outside a failed one.
        QSqlQuery query(m_db);
        TransactionGuard transaction(m_db, TransactionGuard::Begin::Write);
        if (!query.prepare(sql))
            fail(query.lastError());
        for (const QVariant &value : std::as_const(values))
            query.addBindValue(value);
        if (!query.exec())
            fail(query.lastError());
        qint64 key = 0;
        if (isSqlite(m_db))
            key = query.lastInsertId().toLongLong();
        else if (query.next())
            key = query.value(0).toLongLong();
        query.finish();
        transaction.commit();
        return key;
    });
}

void Dataset::insertRow()
{
    // If this throws, nothing has changed yet: the state is still Insert and the buffer keeps what
    // was entered.
    const qint64 newKey = insertBuffer();
    // The new row was counted last; in the keys' order it moves to its key.
    const int row = m_keys.add(newKey, m_current);
    m_pages.clear();
    m_state = State::Browse;
    m_current = row;
    // Read back from the database, so defaults filled in by the engine are shown.
    loadCurrent();
    emit stateChanged(m_state);
    emit rowsReset();
    emit stored();
}

bool Dataset::updateRow()
{
    // The buffer was read for one row; written anywhere else it would replace
    // another design with this one.
    if (!m_bufferKey || m_current < 0 || m_current >= m_keys.size() ||
        *m_bufferKey != m_keys[m_current])
        throw DatabaseError(
            QStringLiteral("%1: the edit does not belong to the design shown; nothing was written")
                .arg(storeDesign));
    // What the edit started from; after "Overwrite", the row the user agreed to replace.
    QVector<QVariant> expected = m_stored;
    // Each round compares under a fresh lock. Example: the edit began at 5 and the row now holds
    // 7, so the user is asked; on Overwrite 7 is expected, and the write goes through unless the
    // row has changed again, say to 9, which asks once more.
    for (;;) {
        enum class Found { Written, Changed, Deleted };
        QVector<QVariant> changed;
        const Found found = onConnection(storeDesign, [&] {
            QSqlQuery read(m_db);
            QSqlQuery write(m_db);
            TransactionGuard transaction(m_db, TransactionGuard::Begin::Write);
            std::optional<QVector<QVariant>> stored = lockedRow(read);
            if (!stored)
                return Found::Deleted;
            if (!sameDesign(*stored, expected)) {
                changed = std::move(*stored);
                return Found::Changed;
            }
            // Writes the edited columns only, so another program's changes to the other columns
            // survive, also after Overwrite.
            writeChanges(write);
            transaction.commit();
            return Found::Written;
        });
        if (found == Found::Written)
            break;
        // The transaction is over: nobody waits on the lock while the user decides.
        if (found == Found::Deleted)
            return settleDeletedRow();
        switch (askConflict()) {
        case Conflict::Overwrite:
            expected = std::move(changed);
            continue;
        // Reload gives up the edit and shows the stored row, whereas Cancel keeps the edit open
        // with its values. Both return false, so a move that led here stops.
        case Conflict::Reload:
            showStoredRow();
            return false;
        case Conflict::Cancel:
            return false;
        }
    }
    showStoredRow();
    emit stored();
    return true;
}

// Returns false for each answer, so the move or post that met the deletion goes no further.
// Without a question to ask it throws, and the edit stays open.
bool Dataset::settleDeletedRow()
{
    if (!m_deletedQuestion)
        throw DatabaseError(QStringLiteral("Record not found: another program deleted it"));
    switch (m_deletedQuestion(deletedElsewhere + u'.')) {
    case Deleted::StoreAsNew: {
        // Every value of the edit goes into the new row, the simulator's
        // columns included; only the key is the engine's to choose.
        const int keyIndex = m_keyIsRowId ? -1 : columnIndex(m_keyColumn);
        // The old key is cleared in the buffer so that insertBuffer() leaves the column out and
        // the engine assigns a new one. It is put back if the insert fails, because the edit then
        // goes on.
        const QVariant oldKey = keyIndex >= 0 ? m_buffer[keyIndex] : QVariant();
        if (keyIndex >= 0)
            m_buffer[keyIndex] = QVariant();
        qint64 newKey = 0;
        try {
            newKey = insertBuffer();
        } catch (const DatabaseError &) {
            if (keyIndex >= 0)
                m_buffer[keyIndex] = oldKey;
            throw;
        }
        dropCurrentKey();
        readAllKeys();
        m_current = m_keys.add(newKey, m_current);
        m_state = State::Browse;
        loadCurrent();
        emit stateChanged(m_state);
        emit rowsReset();
        emit stored();
        return false;
    }
    case Deleted::Discard:
        dropCurrentKey();
        m_state = State::Browse;
        // The row after the deleted one has taken its place. If there is none, the new last row
        // becomes current, or -1 when the list is empty.
        if (m_current >= m_keys.size())
            m_current = int(m_keys.size()) - 1;
        loadCurrent();
        emit stateChanged(m_state);
        emit rowsReset();
        return false;
    // The state and buffer stay as they are, so the user can go on with the edit.
    case Deleted::Keep:
        return false;
    }
    return false;
}

// m_current is left alone and may now be one past the end; the caller must set it right before
// loading. The pages are cached by row number, and the rows behind this one have moved.
void Dataset::dropCurrentKey()
{
    m_keys.removeAt(m_current);
    m_pages.clear();
}

// Reads the current row inside the caller's transaction, so that nobody can change it between the
// comparison and the write. The query belongs to the caller and must outlive the transaction. No
// row means that the design was deleted.
std::optional<QVector<QVariant>> Dataset::lockedRow(QSqlQuery &query) const
{
    // SQLite's write transaction already locks the whole database.
    const QString lock = isSqlite(m_db) ? QString() : QStringLiteral(" FOR UPDATE");
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                           .arg(selectList(), m_info.quotedTable(), quotedKey(), lock)))
        fail(query.lastError());
    query.addBindValue(m_keys[m_current]);
    if (!query.exec())
        fail(query.lastError());
    if (!query.next())
        return std::nullopt;
    QVector<QVariant> stored(m_info.columns().size());
    for (int i = 0; i < m_info.columns().size(); ++i)
        stored[i] = query.value(i);
    query.finish();
    return stored;
}

// Example: with bits set for a and c of the columns a, b, c, the text is "a = ?, c = ?", and the
// bound values are those two followed by the key.
void Dataset::writeChanges(QSqlQuery &query)
{
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < m_info.columns().size(); ++i) {
        if (m_changed.testBit(i)) {
            assignments.append(m_info.quotedColumn(m_info.columns()[i]) + QStringLiteral(" = ?"));
            values.append(m_buffer[i]);
        }
    }
    // An UPDATE with nothing to set would not be valid SQL.
    if (assignments.isEmpty())
        return;
    values.append(m_keys[m_current]);
    if (!query.prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                .arg(m_info.quotedTable(), assignments.join(QStringLiteral(", ")), quotedKey())))
        fail(query.lastError());
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError());
}

// Asked after the transaction has ended. With no question set the conflict becomes an error, and
// the edit stays open because the state has not changed.
Dataset::Conflict Dataset::askConflict() const
{
    if (!m_conflictQuestion)
        throw DatabaseError(changedElsewhere);
    return m_conflictQuestion(changedElsewhere + u'.');
}

// Leaves the edit and reads the row again, so the values shown are those the engine holds and not
// those that were typed. The state changes first: the edit is over even if the reading fails.
void Dataset::showStoredRow()
{
    m_state = State::Browse;
    dropPageOf(m_current);
    loadCurrent();
    emit stateChanged(m_state);
    emit rowUpdated(m_current);
}

void Dataset::cancel()
{
    requireOpen();
    if (!isEditing())
        return;
    cancelRow();
    rowChanged();
}

// Sends no dataChanged; the caller does. A new row is dropped and the row before it is loaded
// again, while an edit goes back to m_stored without a query.
void Dataset::cancelRow()
{
    if (m_state == State::Insert) {
        m_state = State::Browse;
        m_current =
            m_keys.isEmpty() ? -1 : std::clamp(m_rowBeforeInsert, 0, int(m_keys.size()) - 1);
        loadCurrent();
        emit stateChanged(m_state);
        emit rowsReset();
        return;
    }
    m_state = State::Browse;
    m_buffer = m_stored;
    m_changed = QBitArray(m_info.columns().size());
    m_modified = false;
    emit stateChanged(m_state);
    emit rowUpdated(m_current);
}

void Dataset::remove()
{
    requireOpen();
    // A new row is not in the database yet, so removing it is the same as cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    requireWritable();
    if (m_keys.isEmpty() || m_current < 0)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));

    onConnection(deleteDesign, [this] {
        QSqlQuery query(m_db);
        TransactionGuard transaction(m_db, TransactionGuard::Begin::Write);
        if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                               .arg(m_info.quotedTable(), quotedKey())))
            fail(query.lastError());
        query.addBindValue(m_keys[m_current]);
        // Deleting a row that is no longer there is no error in SQL, so a design already deleted
        // elsewhere simply leaves the list.
        if (!query.exec())
            fail(query.lastError());
        query.finish();
        transaction.commit();
    });

    const bool wasEditing = isEditing();
    m_keys.removeAt(m_current);
    m_pages.clear();
    m_state = State::Browse;
    // The next row moves up into the place. Deleting row 2 of 0 to 2 makes row 1 current, and
    // deleting the only row gives -1.
    if (m_current >= m_keys.size())
        m_current = int(m_keys.size()) - 1;
    loadCurrent();
    if (wasEditing)
        emit stateChanged(m_state);
    emit rowsReset();
    rowChanged();
}

// A row being inserted has no key: m_current then stands one past the last one.
std::optional<qint64> Dataset::currentKey() const
{
    if (m_state == State::Inactive || m_current < 0 || m_current >= m_keys.size())
        return std::nullopt;
    return m_keys[m_current];
}

std::optional<qint64> Dataset::bookmark() const
{
    if (m_state == State::Insert)
        return std::nullopt;
    return currentKey();
}

void Dataset::gotoBookmark(qint64 key)
{
    const WriteBatch batch(*this);
    requireOpen();
    const Settled settled = checkBrowseMode();
    if (settled == Settled::Stopped)
        return;
    const bool left = settled == Settled::Left;
    readKeysUpTo(key);
    const std::optional<int> row = m_keys.rowOf(key);
    // The edit may already be over at this point, so the windows are told before the error leaves.
    if (!row) {
        if (left)
            rowChanged();
        throw DatabaseError(QStringLiteral("Record not found"));
    }
    settleOn(*row, left);
}

// Tells whether the key is in the result as listed, not whether the row still exists in the table.
// It may read all the remaining keys to find out.
bool Dataset::containsKey(qint64 key)
{
    readKeysUpTo(key);
    return m_keys.contains(key);
}

std::optional<qint64> Dataset::keyAt(int row) const
{
    if (m_state == State::Inactive || row < 0 || row >= m_keys.size())
        return std::nullopt;
    return m_keys[row];
}

// Reads straight from the database, past the edit buffer and the page cache, so unsaved input is
// not in it. Empty when the key is not in the result or the row was deleted meanwhile.
std::optional<StoredRow> Dataset::storedRow(qint64 key)
{
    requireOpen();
    std::optional<StoredRow> row;
    if (!containsKey(key))
        return row;
    if (std::optional<QVector<QVariant>> values = fetchRow(key))
        row.emplace(m_info, std::move(*values), key);
    return row;
}

// Rows come in the order of `keys`, whatever order the engine returns. Keys that are deleted or
// outside the result are left out, and a key named twice within one page comes back once.
QList<StoredRow> Dataset::storedRows(std::span<const qint64> keys)
{
    requireOpen();
    QList<StoredRow> rows;
    rows.reserve(qsizetype(keys.size()));
    for (std::size_t first = 0; first < keys.size(); first += PageSize) {
        // If PageSize were 100, 250 keys would be read as 100, 100 and 50.
        const std::span<const qint64> page =
            keys.subspan(first, std::min<std::size_t>(PageSize, keys.size() - first));
        std::vector<std::optional<StoredRow>> found(page.size());
        onConnection(readDesigns, [&] {
            if (!readPage(page, [&](int index, QVector<QVariant> &&values) {
                    found[index].emplace(m_info, std::move(values), page[index]);
                }))
                fail(m_fetchPage->lastError());
        });
        for (std::size_t i = 0; i < page.size(); ++i) {
            if (found[i] && containsKey(page[i]))
                rows.append(std::move(*found[i]));
        }
    }
    return rows;
}

std::optional<QVector<QVariant>> Dataset::fetchRow(qint64 key)
{
    return onConnection(readDesign, [&]() -> std::optional<QVector<QVariant>> {
        m_fetchRow->addBindValue(key);
        if (!m_fetchRow->exec()) {
            // Copied before finish() resets the statement, so that fail() still has the reason.
            const QSqlError error = m_fetchRow->lastError();
            m_fetchRow->finish();
            fail(error);
        }
        std::optional<QVector<QVariant>> values;
        if (m_fetchRow->next()) {
            values.emplace(m_info.columns().size());
            for (int i = 0; i < values->size(); ++i)
                (*values)[i] = m_fetchRow->value(i);
        }
        // Ends the read at once: a statement left open could hold up a writer in SQLite.
        m_fetchRow->finish();
        return values;
    });
}

QVariant Dataset::value(const QString &field) const
{
    const int index = columnIndex(field);
    if (index < 0 || index >= m_buffer.size())
        return QVariant();
    return isEditing() ? m_buffer[index] : m_stored[index];
}

QVector<QVariant> Dataset::currentValues() const
{
    return isEditing() ? m_buffer : m_stored;
}

// Brings a value into the form its column stores. A blank text in a number field becomes no value
// instead of 0, a logical value becomes 1 or 0, and null stays null. Fields without a definition
// pass unchanged.
QVariant Dataset::storageValue(const QString &field, const QVariant &value) const
{
    const FieldDef *def = findDesignField(field);
    if (!def || !value.isValid() || value.isNull())
        return value.isValid() ? value : QVariant();
    switch (def->kind) {
    case FieldKind::Integer:
    case FieldKind::Modifier:
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        return fieldToInteger(value);
    case FieldKind::Logical:
        return fieldToLogical(value) ? 1 : 0;
    case FieldKind::Text:
        return fieldToText(value);
    }
    return value;
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    requireEditing();
    const int index = columnIndex(field);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    m_buffer[index] = storageValue(field, value);
    // Marked even when the new value equals the old one: the column is then written at the post.
    m_changed.setBit(index);
    m_modified = true;
    fieldChanged(field, true);
}

namespace {

// Stricter than sameStoredValue(): an integer 1 and a double 1.0 differ here, though QVariant's ==
// takes them for equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

// A snapshot of the edit for restoreEditPoint(). The key and state go with it to tell one edit
// from another.
Dataset::EditPoint Dataset::editPoint() const
{
    return {m_bufferKey, m_state, m_buffer, m_changed, m_modified};
}

QStringList Dataset::differingFields(const EditPoint &a, const EditPoint &b) const
{
    QStringList fields;
    const QStringList &columns = m_info.columns();
    const qsizetype count = std::min({a.buffer.size(), b.buffer.size(), columns.size()});
    for (qsizetype i = 0; i < count; ++i) {
        if (!sameValue(a.buffer[i], b.buffer[i]))
            fields.append(columns[i]);
    }
    return fields;
}

void Dataset::restoreEditPoint(const EditPoint &point)
{
    requireEditing();
    // A step taken in another edit would put one design's values into another, so state, key and
    // column count must all match.
    if (point.state != m_state || point.key != m_bufferKey ||
        point.buffer.size() != m_buffer.size() || point.changed.size() != m_changed.size())
        throw DatabaseError(QStringLiteral("This step belongs to another edit"));
    const WriteBatch batch(*this);
    // Compared before the buffer is replaced; afterwards nothing would differ and no field would
    // be told.
    const QStringList fields = differingFields(editPoint(), point);
    m_buffer = point.buffer;
    // The marks go back with the values, so a column whose change was undone is not written at the
    // post.
    m_changed = point.changed;
    m_modified = point.modified;
    for (const QString &field : fields)
        fieldChanged(field, true);
}

void Dataset::dropPageOf(int row)
{
    m_pages.remove(row / PageSize);
}

// Example, if PageSize were 50: row 120 lies in page 2, which starts at row 100; with 130 keys
// that page holds 30 rows and the row is entry 20. The pointer is good until the cache changes. A
// failed page is not kept, so the next call tries it again.
const QVector<QVariant> *Dataset::cachedRow(int row) const
{
    const int page = row / PageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        // Without a connection (the server went away and is not back yet) the
        // rows read as empty, and are fetched again once it is.
        if (!m_fetchPage)
            return nullptr;
        // A full cache is emptied as a whole; the pages still in view are fetched again when asked
        // for.
        if (m_pages.size() >= MaxCachedPages)
            m_pages.clear();
        const int first = page * PageSize;
        const int count = std::min<int>(PageSize, int(m_keys.size()) - first);
        QVector<QVector<QVariant>> rows(count);
        if (!readPage(m_keys.rows(first, count), [&](int index, QVector<QVariant> &&values) {
                rows[index] = std::move(values);
            }))
            return nullptr;
        it = m_pages.insert(page, rows);
    }
    const QVector<QVariant> &values = (*it)[row - page * PageSize];
    // A row that was deleted meanwhile got no values from the page and counts as missing.
    return values.isEmpty() ? nullptr : &values;
}

// Hands each row found to `take` with its position in `keys`; keys without a row are passed over.
// On failure it returns false and leaves the error to the caller.
bool Dataset::readPage(std::span<const qint64> keys,
                       const std::function<void(int, QVector<QVariant> &&)> &take) const
{
    // At least one key is needed, because the last one fills the spare places.
    Q_ASSERT(!keys.empty() && keys.size() <= PageSize);
    QSqlQuery &query = *m_fetchPage;
    // A short page repeats its last key: the statement has a fixed number of
    // places, and a key named twice is still one row.
    for (int i = 0; i < PageSize; ++i)
        query.bindValue(i, keys[std::min<qsizetype>(i, keys.size() - 1)]);
    if (!query.exec()) {
        query.finish();
        return false;
    }
    const int columns = int(m_info.columns().size());
    while (query.next()) {
        const qint64 key = query.value(0).toLongLong();
        // The engine may return the rows in any order, so the position is found by key.
        const auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end())
            continue;
        QVector<QVariant> values(columns);
        for (int i = 0; i < columns; ++i)
            values[i] = query.value(i + 1);
        take(int(at - keys.begin()), std::move(values));
    }
    query.finish();
    return true;
}

QVariant Dataset::rowValue(int row, const QString &field) const
{
    if (m_state == State::Inactive || row < 0 || row >= rowCount())
        return QVariant();
    // The current row is answered from the buffer, so a list shows input that is not yet stored,
    // and a new row as well.
    if (row == m_current)
        return value(field);
    if (row >= m_keys.size())
        return QVariant();
    const int index = columnIndex(field);
    // An unknown field returns before a page is fetched for it.
    if (index < 0)
        return QVariant();
    const QVector<QVariant> *values = cachedRow(row);
    return values ? values->value(index) : QVariant();
}
