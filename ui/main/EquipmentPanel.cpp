#include "ui/main/EquipmentPanel.h"

#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/DesignLoad.h"
#include "model/SlotPlacement.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"
#include "store/DesignDatabase.h"
#include "store/EquipmentListModel.h"
#include "ui/widgets/GridKeys.h"
#include "ui/widgets/GridSelection.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/TextCellDelegate.h"
#include "ui/widgets/WaitCursor.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// Each distinct message once, in the order they came, with how often it came.
QString summarised(const QStringList &messages)
{
    QStringList distinct;
    for (const QString &message : messages) {
        if (!distinct.contains(message))
            distinct.append(message);
    }
    QStringList lines;
    for (const QString &message : distinct) {
        const qsizetype times = messages.count(message);
        lines.append(times == 1 ? message
                                : QStringLiteral("%1 (%2 times)").arg(message).arg(times));
    }
    return lines.join(u'\n');
}

} // namespace

EquipmentPanel::EquipmentPanel(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_equipmentList(new EquipmentListModel(this))
{
    QTableView *list = m_parts.equipmentGrid;
    list->setModel(m_equipmentList);
    list->setItemDelegate(new TextCellDelegate(list));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    letTabLeaveGrid(list, GridRowKeys::Grid);
    list->verticalHeader()->setDefaultSectionSize(18);
    list->verticalHeader()->setFixedWidth(14);
    list->horizontalHeader()->setDefaultSectionSize(48);
    // At the list's first or last row the wheel would go on to scroll the
    // window's scroll box, and the list would slide away under the pointer.
    list->setAttribute(Qt::WA_NoMousePropagation);
    // The selection stays visible when the list loses the focus.
    QPalette palette = list->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(palette);

    m_parts.weapons.setLocale(m_parts.weaponGrid->locale());
    QTableView *grid = m_parts.weaponGrid;
    m_weaponSelection = new GridSelection(grid, &m_parts.weapons);
    grid->setItemDelegate(new TextCellDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    letTabLeaveGrid(grid, GridRowKeys::Grid);
    // The narrow range columns are 20 pixels wide; the style's minimum section
    // size would widen them.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    for (int column = 0; column < WeaponList::ColumnCount; ++column)
        grid->setColumnWidth(column, WeaponList::columnWidth(column));
}

void EquipmentPanel::addEquipment()
{
    // The row the user sees selected, brought into view first so that what
    // joins the design is never a row scrolled out of sight.
    QTableView *list = m_parts.equipmentGrid;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    const EquipmentItem *item =
        selected.isEmpty() ? nullptr : m_equipmentList->itemAt(selected.first().row());
    if (!item)
        return;
    list->scrollTo(selected.first());
    // Storing writes at most Weapon32; a 33rd item would be lost at the post.
    if (m_parts.weapons.count() >= WeaponSlotCount) {
        m_parts.prompter.message(
            Prompter::Icon::Warning, applicationTitle(),
            QStringLiteral("A design carries at most %1 items; remove one first.")
                .arg(WeaponSlotCount));
        return;
    }
    // The grid's selection follows the appended row by itself; only the
    // scroll is this gesture's.
    const int row = m_parts.weapons.addEquipment(*item, QStringLiteral("___"));
    m_parts.weaponGrid->scrollTo(m_parts.weapons.index(row, 0));
    m_parts.database.designs().noteChange(installedItemsChange());
}

void EquipmentPanel::removeEquipment()
{
    const QModelIndexList selected = m_parts.weaponGrid->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    ::DeleteWeaponRow(selected.first().row(), m_parts.database.catalog(), m_parts.weapons,
                      m_parts.criticals, m_parts.slotMessage);
    m_parts.database.designs().noteChange(installedItemsChange());
}

void EquipmentPanel::showStartupList()
{
    showItems(m_parts.database.equipmentList());
}

void EquipmentPanel::searchEquipment(const SearchText &text)
{
    WaitCursor wait;
    m_equipmentList->setItems({});
    showItems(m_parts.database.searchEquipment(text));
}

void EquipmentPanel::showItems(const QList<EquipmentItem> &items)
{
    m_equipmentList->setItems(items);
    // Like a freshly opened query, the list stands on its first row.
    if (!items.isEmpty())
        m_parts.equipmentGrid->selectionModel()->setCurrentIndex(
            m_equipmentList->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void EquipmentPanel::resetForNewDesign()
{
    m_parts.weapons.ResetWeaponGrids();
    m_parts.criticals.ClearCriticals(m_parts.database.designs());
    m_loadedRows.clear();
}

void EquipmentPanel::loadWeapons()
{
    WaitCursor wait;
    // A stored design may overfill a location many times over; its problems
    // are told in one box rather than one box per item.
    LoadMessages messages;
    // Loaded aside, then handed over: a move between designs with the same
    // items and slots (copies told apart by a figure) leaves both item grids
    // untouched, where they were drawn whole for nothing. The slots start as
    // they stand, since a load keeps the hints and colours of the plain ones.
    if (m_loading.locale() != m_parts.weapons.locale())
        m_loading.setLocale(m_parts.weapons.locale());
    m_loadingSlots.restore(m_parts.criticals.table());
    // What a placement offers after a load is what it offered the last item
    // when that item was appended, before it was placed: an item loaded into
    // the Head is offered the Head.
    int offeredRow = -1;
    QList<int> offered;
    const auto offer = [&](int row) {
        offeredRow = row;
        offered = locationsWithRoom(m_loadingSlots, m_loading, row, m_parts.database.catalog());
    };
    const QMetaObject::Connection reset =
        connect(&m_loading, &QAbstractItemModel::modelReset, this, [&] { offer(-1); });
    const QMetaObject::Connection appended =
        connect(&m_loading, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &parent, int, int last) {
                    if (!parent.isValid())
                        offer(last);
                });
    loadDesignItems(m_parts.database.designs(), m_parts.database.catalog(), m_loading,
                    m_loadingSlots, messages);
    disconnect(reset);
    disconnect(appended);
    if (!sameItems(m_loading) || m_loadingSlots.table() != m_parts.criticals.table()) {
        // Handed over in one step: a shown grid appending and selecting item
        // by item laid itself out and scrolled for each, and every slot was
        // written twice over.
        m_parts.weapons.restore(m_loading.contents());
        m_parts.criticals.restore(m_loadingSlots.table());
        emit loaded(offeredRow, offered);
    }
    // Where a load leaves the grid: scrolled from the top to the last item,
    // which is selected.
    m_parts.weaponGrid->scrollToTop();
    m_weaponSelection->selectLastRow();
    m_loadedRows = rows();
    if (!messages.texts.isEmpty())
        m_parts.slotMessage(summarised(messages.texts));
}

bool EquipmentPanel::sameItems(const WeaponList &other) const
{
    const WeaponList &shown = m_parts.weapons;
    if (other.count() != shown.count())
        return false;
    // The figures too: the rules read them, not the texts.
    for (int row = 0; row < shown.count(); ++row) {
        for (int column = 0; column < WeaponList::ColumnCount; ++column) {
            if (shown.cell(row, column) != other.cell(row, column))
                return false;
        }
        for (const int column : {WeaponList::Tons, WeaponList::CV}) {
            if (shown.cellFloat(row, column) != other.cellFloat(row, column))
                return false;
        }
    }
    return true;
}

void EquipmentPanel::storeWeapons()
{
    WaitCursor wait;
    ::StoreWeapons(m_parts.weapons, m_parts.database.designs());
}

QList<QStringList> EquipmentPanel::rows() const
{
    QList<QStringList> rows;
    for (int row = 0; row < m_parts.weapons.count(); ++row) {
        QStringList cells;
        for (int column = 0; column < WeaponList::ColumnCount; ++column)
            cells.append(m_parts.weapons.cell(row, column));
        rows.append(cells);
    }
    return rows;
}

bool EquipmentPanel::weaponListChanged() const
{
    return rows() != m_loadedRows;
}
