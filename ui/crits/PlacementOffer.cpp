/*
 * Keeps a row and its offered locations in step with the weapon list by listening to its reset,
 * insert and remove signals.
 */
#include "ui/crits/PlacementOffer.h"

#include "model/SlotPlacement.h"
#include "model/WeaponList.h"

#include <algorithm>

PlacementOffer::PlacementOffer(const WeaponList &weapons, const CriticalSlots &criticals,
                               const EquipmentCatalog &catalog, QObject *parent)
    : QObject(parent), m_weapons(weapons), m_criticals(criticals), m_catalog(catalog)
{
    // As the window's grid (GridSelection) and its FillLocationList take
    // these signals.
    connect(&weapons, &QAbstractItemModel::modelReset, this, [this] { offer(-1); });
    connect(&weapons, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int, int last) {
                if (!parent.isValid())
                    offer(last);
            });
    connect(&weapons, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
        // The row held before the removal is kept, or lowered to the new last one: row 4 in a list
        // cut to four rows becomes 3, and an emptied list gives -1.
        if (!parent.isValid() && m_row >= 0)
            offer(std::min(m_row, m_weapons.rowCount() - 1));
    });
    offer(weapons.rowCount() - 1);
}

void PlacementOffer::offer(int row)
{
    m_row = row;
    m_locations = locationsWithRoom(m_criticals, m_weapons, row, m_catalog);
}

void PlacementOffer::takeLoad(int row, const QList<int> &locations)
{
    m_row = row;
    m_locations = locations;
}
