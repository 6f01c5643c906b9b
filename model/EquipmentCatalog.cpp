/*
 * Keeps equipment rows in a list in the order they were added, with a hash from code to list index
 * for lookups.
 */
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
    // The size before the append is the index the item is about to get.
    m_byCode.insert(item.code, m_items.size());
    m_items.append(item);
}

const EquipmentItem *EquipmentCatalog::find(const QString &code) const
{
    const auto it = m_byCode.constFind(code);
    // Points into the list, so a later add or clear may leave the pointer dangling.
    return it == m_byCode.constEnd() ? nullptr : &m_items[*it];
}

int EquipmentCatalog::FindEquipment(const QString &code) const
{
    const EquipmentItem *item = find(code);
    // The -1 keeps an unknown code apart from an item with 0 crits.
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

QString unsharedText(const QString &text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

EquipmentCatalog EquipmentCatalog::ownCopy() const
{
    EquipmentCatalog copy;
    copy.m_items.reserve(m_items.size());
    for (const EquipmentItem &item : m_items) {
        EquipmentItem own = item;
        // Names every QString member of EquipmentItem; one left out would stay shared with the
        // source.
        for (QString *text : {&own.code, &own.abbrev, &own.name, &own.kind, &own.era,
                              &own.description1, &own.description2})
            *text = unsharedText(*text);
        copy.add(own);
    }
    return copy;
}
