/*
 * Reads equipment rows from the database into items. The public functions share select(), which
 * builds the query from the field table, adds a condition when there is search text and fills the
 * items field by field; they differ in the text and order they pass. A query that cannot be
 * prepared or run throws DatabaseError.
 */
#include "store/EquipmentTable.h"

#include "model/EquipmentFields.h"
#include "store/NaturalOrder.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

enum class Order { TableOrder, ByAbbrev };

// A word the user searches for may name the item, its abbreviation or its kind
// ("Ammo", "Weapon").
const QStringList searchedColumns{QStringLiteral("Name"), QStringLiteral("Abbrev"),
                                  QStringLiteral("Kind")};

QList<EquipmentItem> select(const QSqlDatabase &db, const QString &text, Order order)
{
    const QList<EquipmentField> &fields = equipmentFields();
    const TableInfo info = TableInfo::resolve(db, DesignTables::Equipment, equipmentFieldNames());
    QStringList columns;
    // Selected in the order of fields, so result column c belongs to fields[c] when the rows are
    // read.
    for (const EquipmentField &field : fields)
        columns.append(info.quotedColumn(field.name));

    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.join(QStringLiteral(", ")), info.quotedTable());
    if (!text.isEmpty())
        sql += QStringLiteral(" WHERE ") + info.likeCondition(searchedColumns, text);

    QSqlQuery query(db);
    // Rows are visited once with next(), so the driver need not cache them; Qt wants this set
    // before prepare().
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(engineMessage(query.lastError()));
    // Values are bound by position: the same pattern once for each searched column, and only when
    // the WHERE clause was added.
    if (!text.isEmpty()) {
        for (qsizetype column = 0; column < searchedColumns.size(); ++column)
            query.addBindValue(containsPattern(text));
    }
    if (!query.exec())
        throw DatabaseError(engineMessage(query.lastError()));

    QList<EquipmentItem> items;
    while (query.next()) {
        EquipmentItem item;
        for (int c = 0; c < fields.size(); ++c)
            fields[c].set(item, query.value(c));
        items.append(item);
    }
    // Sorted here, not by ORDER BY: an engine puts "Rack 10" before "Rack 5"
    // and orders by whatever collation its server has.
    if (order == Order::ByAbbrev)
        std::stable_sort(items.begin(), items.end(),
                         [](const EquipmentItem &left, const EquipmentItem &right) {
                             // Items with equal abbreviations keep the order of the query, because
                             // the sort is stable.
                             return naturalLess(left.abbrev, right.abbrev);
                         });
    return items;
}

} // namespace

void EquipmentTable::loadCatalog(const QSqlDatabase &db, EquipmentCatalog &catalog)
{
    // Read in full before the clear, so a query that throws leaves the catalogue as it was.
    const QList<EquipmentItem> items = select(db, QString(), Order::TableOrder);
    catalog.clear();
    for (const EquipmentItem &item : items)
        catalog.add(item);
}

QList<EquipmentItem> EquipmentTable::search(const QSqlDatabase &db, const SearchText &text)
{
    return select(db, text.text(), text.isEmpty() ? Order::TableOrder : Order::ByAbbrev);
}

QList<EquipmentItem> EquipmentTable::startupList(const QSqlDatabase &db)
{
    return select(db, QString(), Order::ByAbbrev);
}
