#include "store/EquipmentListModel.h"

#include "model/NumberFormat.h"

#include <QLocale>

namespace {

enum Column {
    Abbrev,
    Weight,
    Crits,
    Heat,
    Damage,
    RangeMin,
    RangeS,
    RangeM,
    RangeL,
    Ammo,
    CV,
    Description1,
    Description2,
    Cost,
    Era,
    ColumnCount
};

} // namespace

void EquipmentListModel::setItems(const QList<EquipmentItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

const EquipmentItem *EquipmentListModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

int EquipmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int EquipmentListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EquipmentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const EquipmentItem &item = m_items[index.row()];
    switch (index.column()) {
    case Abbrev:
        return item.abbrev;
    case Weight:
        return formatGeneral(item.weight, QLocale());
    case Crits:
        return item.crits;
    case Heat:
        return item.heatToUser;
    case Damage:
        return item.damageToTarget;
    case RangeMin:
        return item.rangeMin;
    case RangeS:
        return item.rangeS;
    case RangeM:
        return item.rangeM;
    case RangeL:
        return item.rangeL;
    case Ammo:
        return item.ammo;
    case CV:
        return formatGeneral(item.cv, QLocale());
    case Description1:
        return item.description1;
    case Description2:
        return item.description2;
    case Cost:
        return item.cost;
    case Era:
        return item.era;
    }
    return QVariant();
}

QVariant EquipmentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    static const char *const titles[ColumnCount] = {
        "Abbrev", "Tons", "Crits", "Heat",         "Damage",       "Min",  "S",  "M",
        "L",      "Ammo", "CV",    "Description1", "Description2", "Cost", "Era"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}
