#include "store/DesignDatabase.h"

#include "model/DesignFields.h"
#include "store/DatabaseConnection.h"
#include "store/EquipmentTable.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"

#include <QSqlDriver>
#include <QSqlField>

#include <utility>

DesignDatabase::DesignDatabase(QString connectionName) : m_connectionName(std::move(connectionName))
{
}

DesignDatabase::~DesignDatabase()
{
    close();
}

void DesignDatabase::open(const DatabaseLocation &location, DatabaseAccess access,
                          int sqliteBusyTimeoutMs)
{
    close();
    m_db = openDatabase(location, m_connectionName, access, sqliteBusyTimeoutMs);
    try {
        EquipmentTable::loadCatalog(m_db, m_catalog);
        m_designs.setTable(m_db, DesignTables::Mechs, designFieldNames());
        m_designs.setFilter({});
        m_designs.setReadOnly(access == DatabaseAccess::ReadOnly);
        m_designs.open();
    } catch (...) {
        close();
        throw;
    }
}

void DesignDatabase::close()
{
    m_designs.close();
    // The dataset's prepared statements hold the connection: they go first.
    m_designs.setTable(QSqlDatabase(), QString());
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
    const TableInfo &mechs = m_designs.tableInfo();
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

void DesignDatabase::forEachDesign(const DesignFilter &filter,
                                   const std::function<void(StoredRow &&)> &visit)
{
    m_designs.forEachRow(designCondition(filter), visit);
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
