#include "model/EquipmentCatalog.h"

void EquipmentCatalog::clear()
{
    m_items.clear();
    m_byCode.clear();
}

void EquipmentCatalog::add(const EquipmentItem &item)
{
    if (m_byCode.contains(item.code))
        return;
    m_byCode.insert(item.code, m_items.size());
    m_items.append(item);
}

const EquipmentItem *EquipmentCatalog::find(const QString &code) const
{
    const auto it = m_byCode.constFind(code);
    return it == m_byCode.constEnd() ? nullptr : &m_items[*it];
}

int EquipmentCatalog::FindEquipment(const QString &code) const
{
    const EquipmentItem *item = find(code);
    return item ? item->crits : -1;
}

QString EquipmentCatalog::EquipmentAbbrev(const QString &code) const
{
    const EquipmentItem *item = find(code);
    return item ? item->abbrev : QString();
}

QString EquipmentCatalog::EquipmentName(const QString &code) const
{
    const EquipmentItem *item = find(code);
    return item ? item->name : QString();
}
