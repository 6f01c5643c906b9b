#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CriticalSlots;
class Dataset;
class DesignDatabase;
class EquipmentListModel;
class QTableView;
class WeaponList;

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
        // How a placement problem found while loading is told to the user.
        std::function<void(const QString &)> slotMessage;
    };

    explicit EquipmentPanel(Parts parts, QObject *parent = nullptr);

    // The list as it opens with the database.
    void showStartupList();
    // The list closes first: a search that fails leaves it empty, not stale.
    void searchEquipment(const QString &text);

    void loadWeapons();
    void storeWeapons();
    // Items added or removed while editing are written to the row only when
    // it is stored: true when a store would change the slot fields.
    bool weaponListDiffersFromRecord() const;

    EquipmentListModel &equipmentList() { return *m_equipmentList; }

private:
    Parts m_parts;
    EquipmentListModel *m_equipmentList;
};
