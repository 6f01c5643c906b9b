#pragma once

#include "model/MessageSink.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>

class DesignRecord;
class EquipmentCatalog;
struct EquipmentItem;
class WeaponList;

// Olive marks assignable slots, blue fixed components and fitted actuators.
enum class SlotColour { Olive, Blue };

struct CriticalSlot {
    QString content;
    QString hint;
    SlotColour colour = SlotColour::Olive;

    bool operator==(const CriticalSlot &) const = default;
};

// First and last assignable slot of a location; empty (first > last) for
// locations without slots of their own (0, the rear torsos 9-11, anything else).
struct SlotSpan {
    int first = 1;
    int last = 0;
};
SlotSpan SlotRange(int location);

// One line of a location's slot table as the Criticals window draws it, top
// to bottom: a fixed component (its name), or the assignable slot it shows
// (index, 1..51, with fixed empty). The arms' lower arm and hand lines are
// slots, as they hold their actuator only when it is fitted.
struct SlotLine {
    QString fixed;
    int index = 0;

    bool operator==(const SlotLine &) const = default;
};
// Every line of a body location (1-8), in order; empty outside 1..8.
QList<SlotLine> SlotLayout(int location);

// The 51 assignable critical slots of the locations 1-8, with the four arm
// actuator slots 32, 33 (left lower arm, hand) and 42, 43 (right). A slot knows
// only the abbreviation of what fills it, not the row: two items with the same
// abbreviation in one location cannot be told apart.
class CriticalSlots : public QObject {
    Q_OBJECT

public:
    static constexpr int SlotCount = 51;
    static constexpr int LeftLowerArmSlot = 32;
    static constexpr int LeftHandSlot = 33;
    static constexpr int RightLowerArmSlot = 42;
    static constexpr int RightHandSlot = 43;
    static const QString &freeMarker();

    // Every slot free in olive with its location's name as hint, the four
    // actuator slots holding their actuators in blue.
    explicit CriticalSlots(QObject *parent = nullptr);

    // Every slot as it stands (index 0 unused), to be put back exactly later
    // (an undone step); restoring tells of each slot that changes.
    using Table = std::array<CriticalSlot, SlotCount + 1>;
    const Table &table() const { return m_slots; }
    void restore(const Table &saved);

    // 1-based; an index outside 1..51 yields an empty slot.
    const CriticalSlot &slot(int index) const;
    bool isFree(int index) const;

    // Frees every slot and sets the four actuator slots from the record's
    // LowerArmLeft, HandLeft, LowerArmRight and HandRight; hints and the colours
    // of the plain slots stay.
    void ClearCriticals(const DesignRecord &record);
    // An actuator slot holds its actuator in blue, or is free in olive.
    void setActuator(int index, bool fitted);

    int CountFreeSlots(int location) const;
    // The item has a known slot need and the location has that many free.
    bool WeaponFits(int location, const QString &code, const EquipmentCatalog &catalog) const;
    // The highest free slot of the location, 0 when it is full.
    int LastFreeSlot(int location) const;

    // Fills the item's slot need in the location (1-8), each time its highest
    // free slot, with the row's abbreviation and detail hint. The caller sets the
    // row's "Pos". Running out of room reports a message and keeps what was
    // placed.
    void PlaceWeapon(const WeaponList &weapons, int row, int location,
                     const EquipmentCatalog &catalog, const MessageSink &report);
    // The same, for a caller that has already looked the row's code up.
    void PlaceWeapon(const WeaponList &weapons, int row, int location, const EquipmentItem &item,
                     const MessageSink &report);
    // Frees up to the item's slot need of slots showing its abbreviation in the
    // location, lowest first, and marks the row "---". An unknown code or empty
    // abbreviation reports a message and changes nothing.
    void RemoveWeapon(int location, const QString &code, WeaponList &weapons, int row,
                      const EquipmentCatalog &catalog, const MessageSink &report);

signals:
    void slotChanged(int index);

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void setSlot(int index, const QString &content, SlotColour colour);
    // Asked as each change begins, and only after a connection came or went:
    // isSignalConnected takes one of Qt's global locks, which the workers of
    // a pass, placing items for every design, passed from core to core.
    // connectNotify itself cannot ask, as Qt may call it under that lock.
    void listen();
    void tellSlotChanged(int index)
    {
        if (m_heard)
            emit slotChanged(index);
    }
    static bool validIndex(int index) { return index >= 1 && index <= SlotCount; }
    // The hint of a row's item, the same text as the last time the item came
    // with the same cells: a load places every item anew, and forming its
    // cost was most of placing it.
    QString hintFor(const WeaponList &weapons, int row, const EquipmentItem &item);

    Table m_slots;
    struct KnownHint {
        QString name;
        QString heat;
        QString damage;
        QString tons;
        int cost = 0;
        QLocale locale;
        QString hint;
    };
    QHash<const EquipmentItem *, KnownHint> m_hints;
    // Whether anything listens to slotChanged: the passes' tables have no
    // window, and telling nobody of every slot of every load cost more
    // than filling the slots.
    bool m_heard = false;
    // Set by connectNotify and disconnectNotify, on whichever thread connects.
    std::atomic<bool> m_connectionsChanged = false;
};
