#pragma once

#include "model/CriticalSlots.h"
#include "model/WeaponList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

struct EquipmentItem;
class Dataset;
class DesignDatabase;
class EquipmentListModel;
class GridSelection;
class Prompter;
class QTableView;
class SearchText;

// The equipment list and the weapon grid of the main window: the search of the
// list, and the design's installed items, loaded from and stored into the 32
// slot fields of the current design.
class EquipmentPanel : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QTableView *equipmentGrid;
        QTableView *weaponGrid;
        DesignDatabase &database;
        WeaponList &weapons;
        CriticalSlots &criticals;
        Prompter &prompter;
        // How a problem of the slot rules is told to the user.
        std::function<void(const QString &)> slotMessage;
    };

    explicit EquipmentPanel(Parts parts, QObject *parent = nullptr);

    // The list as it opens with the database.
    void showStartupList();
    // The list closes first: a search that fails leaves it empty, not stale.
    void searchEquipment(const SearchText &text);

    // "Add": the equipment list's current item joins the design unplaced
    // ("___"), up to the 32 items a design stores; with no item, nothing.
    // "Remove": the weapon grid's selected item goes and frees its slots.
    // Either tells the dataset of the change of the items, which is what
    // recalculates the figures.
    void addEquipment();
    void removeEquipment();

    // A new design starts with no items and an empty slot table.
    void resetForNewDesign();
    void loadWeapons();
    void storeWeapons();
    // Items added, removed or placed since the design was loaded: they reach
    // the row only when it is stored. A stored list that a store would write
    // differently (blank slots, unknown codes) is not a change of the user's.
    bool weaponListChanged() const;

    EquipmentListModel &equipmentList() { return *m_equipmentList; }

signals:
    // A load changed the items or slots; its last row (-1 for none) is
    // selected, and locations are what a placement offers for it. The list
    // arrives whole, so a view working the offer out from the slots would
    // find that item already placed.
    void loaded(int row, const QList<int> &locations);

private:
    void showItems(const QList<EquipmentItem> &items);
    QList<QStringList> rows() const;
    bool sameItems(const WeaponList &other) const;

    Parts m_parts;
    // The list as the last load or reset left it.
    QList<QStringList> m_loadedRows;
    EquipmentListModel *m_equipmentList;
    GridSelection *m_weaponSelection = nullptr;
    // A design's items as a load would list and place them, worked out
    // before the grids are touched.
    WeaponList m_loading;
    CriticalSlots m_loadingSlots;
};
