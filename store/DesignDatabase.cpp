#include "store/DesignDatabase.h"

#include "model/DesignFields.h"
#include "store/DatabaseConnection.h"
#include "store/EquipmentTable.h"
#include "store/PassReader.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <limits>
#include <utility>
#include <vector>

DesignDatabase::DesignDatabase(QString connectionName) : m_connectionName(std::move(connectionName))
{
}

DesignDatabase::~DesignDatabase()
{
    close();
}

void DesignDatabase::open(const DatabaseLocation &location, DatabaseAccess access,
                          int sqliteBusyTimeoutMs, OpenFor purpose)
{
    close();
    m_db = openDatabase(location, m_connectionName, access, sqliteBusyTimeoutMs);
    try {
        EquipmentTable::loadCatalog(m_db, m_catalog);
        m_designs.setTable(m_db, DesignTables::Mechs, designFieldNames());
        m_designs.setFilter({});
        m_designs.setReadOnly(access == DatabaseAccess::ReadOnly);
        if (purpose == OpenFor::Browsing)
            m_designs.open();
        else
            passTable();
    } catch (...) {
        close();
        throw;
    }
}

void DesignDatabase::close()
{
    m_designs.close();
    // The dataset's prepared statements and the table descriptions hold the
    // connection: they go first.
    m_designs.setTable(QSqlDatabase(), QString());
    m_passTable.reset();
    m_catalog.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

namespace {

// The white space QString::trimmed() takes off a stored item code, which is
// how the design's load reads it (a padded CHAR column, a stray space).
const QString codeBlanks = QStringLiteral(" \t\n\v\f\r");

class ConditionBuilder {
public:
    explicit ConditionBuilder(const TableInfo &mechs) : m_mechs(mechs) {}

    void add(const QString &term, const QVariantList &values = {})
    {
        m_terms.append(term);
        m_values.append(values);
    }
    void addSearch(const QStringList &fields, const SearchText &text)
    {
        if (text.isEmpty())
            return;
        QVariantList patterns;
        for (qsizetype i = 0; i < fields.size(); ++i)
            patterns.append(containsPattern(text.text()));
        add(m_mechs.likeCondition(fields, text.text()), patterns);
    }
    // NULL reads as 0 in the design, so it is compared as 0 here.
    void addAtLeast(const QString &field, std::optional<int> bound)
    {
        if (bound)
            add(QStringLiteral("COALESCE(%1, 0) >= ?").arg(m_mechs.quotedColumn(field)), {*bound});
    }
    void addAtMost(const QString &field, std::optional<int> bound)
    {
        if (bound)
            add(QStringLiteral("COALESCE(%1, 0) <= ?").arg(m_mechs.quotedColumn(field)), {*bound});
    }
    // Logical fields hold 0/1, and any other number counts as yes, as
    // fieldToLogical() reads them.
    void addChoice(const QString &field, DesignFilter::Choice choice)
    {
        if (choice == DesignFilter::Choice::Any)
            return;
        add(QStringLiteral("COALESCE(%1, 0) %2 0")
                .arg(m_mechs.quotedColumn(field), choice == DesignFilter::Choice::Yes
                                                      ? QStringLiteral("<>")
                                                      : QStringLiteral("=")));
    }

    Dataset::Filter filter() const
    {
        if (m_terms.isEmpty())
            return {};
        return {{}, {}, m_terms.join(QStringLiteral(" AND ")), m_values};
    }

private:
    const TableInfo &m_mechs;
    QStringList m_terms;
    QVariantList m_values;
};

QString featureField(DesignFilter::Feature feature)
{
    using F = DesignFilter::Feature;
    switch (feature) {
    case F::XLEngine:
        return Field::XLEngine;
    case F::EndoSteel:
        return Field::EndoSteel;
    case F::DoubleHeatSinks:
        return Field::DHS;
    case F::Quad:
        return Field::Quad;
    case F::Masc:
        return Field::MASC;
    case F::Tsm:
        return Field::TSM;
    }
    return QString();
}

} // namespace

Dataset::Filter DesignDatabase::designCondition(const DesignFilter &filter) const
{
    const TableInfo &mechs = this->mechs();
    ConditionBuilder condition(mechs);
    condition.addSearch({Field::Name, Field::Era}, filter.name);
    condition.addAtLeast(Field::MaxTonnage, filter.tonnageFrom);
    condition.addAtMost(Field::MaxTonnage, filter.tonnageTo);
    if (filter.weightClass) {
        const std::optional<TonnageRange> range = weightClassTonnage(*filter.weightClass);
        if (!range)
            throw DatabaseError(
                QStringLiteral("There is no weight class %1").arg(*filter.weightClass));
        condition.addAtLeast(Field::MaxTonnage, range->from);
        condition.addAtMost(Field::MaxTonnage, range->to);
    }
    condition.addAtLeast(Field::Walking, filter.walkingAtLeast);
    condition.addAtLeast(Field::JJ, filter.jumpingAtLeast);
    condition.addSearch({Field::Era}, filter.era);
    for (std::size_t f = 0; f < DesignFilter::FeatureCount; ++f)
        condition.addChoice(featureField(DesignFilter::Feature(f)), filter.features[f]);

    if (!filter.carries.isEmpty()) {
        // The codes are found by the engine, once per statement (an IN over
        // a subquery without outer references is worked out once), so no
        // list of codes, however long the text makes it, is bound by value.
        const TableInfo items = TableInfo::resolve(
            m_db, DesignTables::Equipment, {QStringLiteral("Code"), QStringLiteral("Name")});
        QSqlField blanks{QString(), QMetaType(QMetaType::QString)};
        blanks.setValue(codeBlanks);
        const QString blankLiteral = m_db.driver()->formatValue(blanks);
        const QString trim =
            isSqlite(m_db) ? QStringLiteral("trim(%1, %2)") : QStringLiteral("btrim(%1, %2)");
        const QString alias = QStringLiteral("zentrovar_item");
        const QString codes =
            QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE %4")
                .arg(trim.arg(alias + QLatin1Char('.') + items.quotedColumn(QStringLiteral("Code")),
                              blankLiteral),
                     items.quotedTable(), alias,
                     items.likeCondition({QStringLiteral("Code"), QStringLiteral("Name")},
                                         filter.carries.text(), alias));
        QStringList inSlots;
        QVariantList values;
        const QString pattern = containsPattern(filter.carries.text());
        for (int n = 1; n <= WeaponSlotCount; ++n) {
            inSlots.append(
                QStringLiteral("%1 IN (%2)")
                    .arg(trim.arg(mechs.quotedColumn(weaponField(n)), blankLiteral), codes));
            values << pattern << pattern;
        }
        condition.add(QLatin1Char('(') + inSlots.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                      values);
    }
    return condition.filter();
}

void DesignDatabase::searchDesigns(const DesignFilter &filter)
{
    const Dataset::Filter condition = designCondition(filter);
    m_designs.close();
    m_designs.setFilter(condition);
    m_designs.open();
}

namespace {

const QString readOperation = passReadOperation();

constexpr qint64 lowestKey = std::numeric_limits<qint64>::min();
constexpr qint64 highestKey = std::numeric_limits<qint64>::max();

} // namespace

const DesignDatabase::PassTable &DesignDatabase::passTable() const
{
    if (m_passTable)
        return *m_passTable;
    PassTable table{TableInfo::resolve(m_db, DesignTables::Mechs, designFieldNames()), {}, false};
    // The key the window's result set orders by, found the same way.
    const TableInfo::RowKey key = table.info.rowKey(DesignTables::Mechs);
    table.key = key.quoted;
    table.keyIsRowId = key.isRowId;
    return m_passTable.emplace(std::move(table));
}

const TableInfo &DesignDatabase::mechs() const
{
    return m_designs.isOpen() ? m_designs.tableInfo() : passTable().info;
}

void DesignDatabase::failRead(const QSqlError &error)
{
    if (isConnectionLost(error) || !m_db.isOpen()) {
        m_db.close();
        throw DatabaseError(connectionLostMessage(readOperation));
    }
    if (isLockTimeout(error))
        throw DatabaseError(QStringLiteral("The design is locked by another user; try again"));
    throw DatabaseError(engineMessage(error));
}

void DesignDatabase::forEachDesign(const DesignFilter &filter,
                                   const std::function<void(StoredRow &&)> &visit)
{
    PackedRows rows;
    readDesigns(filter, rows, [&visit](PackedRows &read) {
        for (qsizetype row = 0; row < read.size(); ++row)
            visit(read.row(row));
        read.clear();
    });
}

void DesignDatabase::readDesigns(const DesignFilter &filter, PackedRows &rows,
                                 const std::function<void(PackedRows &rows)> &take)
{
    if (!m_db.isOpen())
        throw DatabaseError(connectionLostMessage(readOperation));
    rows.clear();
    const PassTable &table = passTable();
    const Dataset::Filter condition = designCondition(filter);
    const QString quotedTable = table.info.quotedTable();
    const QStringList &columnNames = table.info.columns();
    QStringList select;
    select.reserve(columnNames.size() + 1);
    for (const QString &column : columnNames)
        select.append(table.info.quotedColumn(column));
    // A row id is no column of the table: it is read after the columns.
    const int columns = int(columnNames.size());
    const int keyIndex = table.keyIsRowId ? columns : int(select.indexOf(table.key));
    if (table.keyIsRowId)
        select.append(table.key);
    const QString where = condition.condition.isEmpty()
                              ? QString()
                              : QStringLiteral(" AND (%1)").arg(condition.condition);
    // The bounds go through BIGINT: the lowest lies below every key, which
    // a PostgreSQL parameter typed after an INTEGER key could not hold.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN CAST(? AS BIGINT) AND "
                                       "CAST(? AS BIGINT)%4 ORDER BY %3")
                            .arg(select.join(QStringLiteral(", ")), quotedTable, table.key, where);
    const auto handOver = [&] {
        if (rows.isEmpty())
            return;
        take(rows);
        rows.clear();
    };

    // PostgreSQL readers never hold up a writer, so one statement reads the
    // whole table as of one moment, and the server sends rows while the
    // caller works on the last ones.
    if (!isSqlite(m_db)) {
        QVariantList values{lowestKey, highestKey};
        values.append(condition.values);
        // Qt's own reading, for a table with a column whose values the
        // reader leaves to Qt.
        const auto readThroughQt = [&] {
            QSqlQuery read(m_db);
            read.setForwardOnly(true);
            if (!read.prepare(sql))
                failRead(read.lastError());
            for (const QVariant &value : values)
                read.addBindValue(value);
            if (!read.exec())
                failRead(read.lastError());
            while (read.next()) {
                // By index: a record per row would describe every column again.
                rows.beginRow(table.info, read.value(keyIndex).toLongLong());
                for (int i = 0; i < columns; ++i)
                    rows.add(read.value(i));
                if (rows.size() == PassBatchRows)
                    handOver();
            }
            // A forward-only read that stops early reports it only here.
            if (read.lastError().isValid())
                failRead(read.lastError());
        };
        readPostgresRows(
            m_db, {sql, values, &table.info, columns, keyIndex, PassBatchRows}, rows, handOver,
            [this](const QSqlError &error) { failRead(error); }, readThroughQt);
        handOver();
        return;
    }

    // A chunk ends after so many stored rows, not found ones, so a search
    // that finds few designs holds the lock no longer than one that finds
    // them all. Its rows are handed over once its statements are done.
    SqliteStatement chunkEnd(
        m_db, QStringLiteral("SELECT max(k) FROM (SELECT %1 AS k FROM %2 WHERE %1 >= "
                             "CAST(? AS BIGINT) ORDER BY %1 LIMIT %3) AS chunk")
                  .arg(table.key, quotedTable)
                  .arg(PassBatchRows));
    SqliteStatement read(m_db, sql);
    for (qint64 from = lowestKey;;) {
        chunkEnd.reset();
        chunkEnd.bind(1, from);
        if (!chunkEnd.next() || chunkEnd.isNull(0))
            return;
        const qint64 last = chunkEnd.integer(0);
        chunkEnd.reset();
        read.reset();
        read.bind(1, from);
        read.bind(2, last);
        for (int i = 0; i < int(condition.values.size()); ++i)
            read.bind(i + 3, condition.values[i]);
        while (read.next()) {
            rows.beginRow(table.info, read.integer(keyIndex));
            for (int i = 0; i < columns; ++i)
                read.pack(i, rows);
        }
        handOver();
        if (last == highestKey)
            return;
        from = last + 1;
    }
}

QList<EquipmentItem> DesignDatabase::searchEquipment(const SearchText &text)
{
    const QString operation = QStringLiteral("Cannot search the equipment");
    // The connection is the dataset's too: it reconnects, so that its
    // statements are prepared again on the new connection.
    m_designs.reconnectIfLost(operation);
    try {
        return EquipmentTable::search(m_db, text);
    } catch (const DatabaseError &) {
        if (!m_db.isOpen())
            throw DatabaseError(connectionLostMessage(operation));
        throw;
    }
}

QList<EquipmentItem> DesignDatabase::equipmentList() const
{
    return EquipmentTable::startupList(m_db);
}
