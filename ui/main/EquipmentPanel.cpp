#include "ui/main/EquipmentPanel.h"

#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"
#include "store/DesignDatabase.h"
#include "store/EquipmentListModel.h"
#include "ui/widgets/WaitCursor.h"

#include <QHeaderView>
#include <QTableView>

EquipmentPanel::EquipmentPanel(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_equipmentList(new EquipmentListModel(this))
{
    QTableView *list = m_parts.equipmentGrid;
    list->setModel(m_equipmentList);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->setDefaultSectionSize(18);
    list->verticalHeader()->setFixedWidth(14);
    list->horizontalHeader()->setDefaultSectionSize(48);

    m_parts.weapons.setLocale(m_parts.weaponGrid->locale());
    QTableView *grid = m_parts.weaponGrid;
    grid->setModel(&m_parts.weapons);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < WeaponList::ColumnCount; ++column)
        grid->setColumnWidth(column, WeaponList::columnWidth(column));
}

void EquipmentPanel::showStartupList()
{
    m_equipmentList->setItems(m_parts.database.equipmentList());
}

void EquipmentPanel::searchEquipment(const QString &text)
{
    WaitCursor wait;
    m_equipmentList->setItems({});
    m_equipmentList->setItems(m_parts.database.searchEquipment(text));
}

void EquipmentPanel::loadWeapons()
{
    WaitCursor wait;
    ::LoadWeapons(m_parts.database.designs(), m_parts.database.catalog(), m_parts.weapons,
                  m_parts.criticals, m_parts.slotMessage);
}

void EquipmentPanel::storeWeapons()
{
    WaitCursor wait;
    ::StoreWeapons(m_parts.weapons, m_parts.database.designs());
}

bool EquipmentPanel::weaponListDiffersFromRecord() const
{
    const Dataset &design = m_parts.database.designs();
    MemoryRecord stored;
    ::StoreWeapons(m_parts.weapons, stored);
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        if (stored.text(WeaponField(n)) != design.text(WeaponField(n)).trimmed() ||
            stored.integer(WeaponPosField(n)) != design.integer(WeaponPosField(n)))
            return true;
    }
    return false;
}
