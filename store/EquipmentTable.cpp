#include "store/EquipmentTable.h"

#include "model/EquipmentFields.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"

#include <QSqlQuery>

namespace {

enum class Order { TableOrder, ByAbbrev };

QList<EquipmentItem> select(const QSqlDatabase &db, const QString &text, Order order)
{
    const QList<EquipmentField> &fields = equipmentFields();
    const TableInfo info = TableInfo::resolve(db, DesignTables::Equipment, equipmentFieldNames());
    QStringList columns;
    for (const EquipmentField &field : fields)
        columns.append(info.quotedColumn(field.name));

    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.join(QStringLiteral(", ")), info.quotedTable());
    if (!text.isEmpty())
        sql += QStringLiteral(" WHERE ") +
               info.likeCondition({QStringLiteral("Name"), QStringLiteral("Abbrev")});
    if (order == Order::ByAbbrev)
        sql += QStringLiteral(" ORDER BY ") + info.quotedColumn(QStringLiteral("Abbrev"));

    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(engineMessage(query.lastError()));
    if (!text.isEmpty()) {
        query.addBindValue(containsPattern(text));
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
    return items;
}

} // namespace

void EquipmentTable::loadCatalog(const QSqlDatabase &db, EquipmentCatalog &catalog)
{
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
