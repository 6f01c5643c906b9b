#include "store/EquipmentTable.h"

#include "model/DesignRecord.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString table = QStringLiteral("Equipment");

enum class Order { TableOrder, ByAbbrev };

QList<EquipmentItem> select(const QSqlDatabase &db, const QString &text, Order order)
{
    const TableInfo info = TableInfo::resolve(db, table, EquipmentTable::fields());
    QStringList columns;
    for (const QString &field : EquipmentTable::fields())
        columns.append(info.quotedColumn(field));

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
        throw DatabaseError(query.lastError().text().trimmed());
    if (!text.isEmpty()) {
        query.addBindValue(containsPattern(text));
        query.addBindValue(containsPattern(text));
    }
    if (!query.exec())
        throw DatabaseError(query.lastError().text().trimmed());

    QList<EquipmentItem> items;
    while (query.next()) {
        EquipmentItem item;
        int c = 0;
        // Codes are compared exactly, but a padded CHAR column must not hide a match.
        item.code = fieldToText(query.value(c++)).trimmed();
        item.abbrev = fieldToText(query.value(c++));
        item.name = fieldToText(query.value(c++));
        item.kind = fieldToText(query.value(c++));
        item.beamWeapon = fieldToLogical(query.value(c++));
        item.ammo = fieldToInteger(query.value(c++));
        item.damageToTarget = fieldToInteger(query.value(c++));
        item.heatToUser = fieldToInteger(query.value(c++));
        item.weight = float(fieldToNumber(query.value(c++)));
        item.crits = fieldToInteger(query.value(c++));
        item.rangeMin = fieldToInteger(query.value(c++));
        item.rangeS = fieldToInteger(query.value(c++));
        item.rangeM = fieldToInteger(query.value(c++));
        item.rangeL = fieldToInteger(query.value(c++));
        item.cv = float(fieldToNumber(query.value(c++)));
        item.cost = fieldToInteger(query.value(c++));
        item.era = fieldToText(query.value(c++));
        item.description1 = fieldToText(query.value(c++));
        item.description2 = fieldToText(query.value(c++));
        items.append(item);
    }
    return items;
}

} // namespace

const QStringList &EquipmentTable::fields()
{
    static const QStringList list{
        QStringLiteral("Code"),
        QStringLiteral("Abbrev"),
        QStringLiteral("Name"),
        QStringLiteral("Kind"),
        QStringLiteral("BeamWeapon"),
        QStringLiteral("Ammo"),
        QStringLiteral("DamageToTarget"),
        QStringLiteral("HeatToUser"),
        QStringLiteral("Weight"),
        QStringLiteral("Crits"),
        QStringLiteral("RangeMin"),
        QStringLiteral("RangeS"),
        QStringLiteral("RangeM"),
        QStringLiteral("RangeL"),
        QStringLiteral("CV"),
        QStringLiteral("Cost"),
        QStringLiteral("Era"),
        QStringLiteral("Description1"),
        QStringLiteral("Description2"),
    };
    return list;
}

void EquipmentTable::loadCatalog(const QSqlDatabase &db, EquipmentCatalog &catalog)
{
    const QList<EquipmentItem> items = select(db, QString(), Order::TableOrder);
    catalog.clear();
    for (const EquipmentItem &item : items)
        catalog.add(item);
}

QList<EquipmentItem> EquipmentTable::search(const QSqlDatabase &db, const QString &text)
{
    return select(db, text, text.isEmpty() ? Order::TableOrder : Order::ByAbbrev);
}

QList<EquipmentItem> EquipmentTable::startupList(const QSqlDatabase &db)
{
    return select(db, QString(), Order::ByAbbrev);
}
