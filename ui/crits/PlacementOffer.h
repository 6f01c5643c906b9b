#pragma once

#include <QList>
#include <QObject>

class CriticalSlots;
class EquipmentCatalog;
class WeaponList;

// What the Criticals window would offer, followed while the window is not
// made yet, so the window made on its first opening offers what it would
// have offered had it been there from the start. It offers the locations
// computed when its selected row last changed, not those the slots leave
// now: an appended item is offered locations before it is placed, and a load
// brings the offer its last item had as it was appended (takeLoad), so a
// loaded item in the Head is offered the Head. Its grid selects every
// appended row, a load's last row, and after a removal the row nearest the
// one removed; nothing else moves its selection while it is not made.
class PlacementOffer : public QObject {
public:
    PlacementOffer(const WeaponList &weapons, const CriticalSlots &criticals,
                   const EquipmentCatalog &catalog, QObject *parent = nullptr);

    // The grid's selected row, -1 for none.
    int row() const { return m_row; }
    const QList<int> &locations() const { return m_locations; }
    // A load handed over whole (EquipmentPanel::loaded): its row and what was
    // offered for it as it was appended.
    void takeLoad(int row, const QList<int> &locations);

private:
    void offer(int row);

    const WeaponList &m_weapons;
    const CriticalSlots &m_criticals;
    const EquipmentCatalog &m_catalog;
    int m_row = -1;
    QList<int> m_locations;
};
