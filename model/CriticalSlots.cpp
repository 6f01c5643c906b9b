/*
 * Keeps the table of critical slots, fills and frees them for items and actuators, and describes
 * how each location is laid out. The slots of all locations share one run of indexes starting at
 * 1, which SlotRange divides, and 0 means no slot. A slot does not refer to its item: its text
 * alone tells whether it is free and what occupies it. The public methods that change slots call
 * listen() first to refresh m_heard, then pass each written slot to tellSlotChanged.
 */
#include "model/CriticalSlots.h"

#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/NumberFormat.h"
#include "model/WeaponList.h"

#include <QMetaMethod>
#include <QStringBuilder>

namespace {

// Indexed by location. Entry 0 ends before it starts, so loops over it do not run; the others
// adjoin without gaps and cover slots 1 to 51.
constexpr std::array<SlotSpan, LastSlotLocation + 1> spans{{
    {1, 0},
    {1, 1},
    {2, 3},
    {4, 15},
    {16, 27},
    {28, 29},
    {30, 31},
    {32, 41},
    {42, 51},
}};

// At namespace scope rather than in freeMarker(): a load asks whether a slot
// is free a few hundred times, and a function's static is guarded on every call.
const QString freeSlotText = QStringLiteral("---------------");

bool isLowerArmSlot(int index)
{
    return index == CriticalSlots::LeftLowerArmSlot || index == CriticalSlots::RightLowerArmSlot;
}

bool isActuatorSlot(int index)
{
    return isLowerArmSlot(index) || index == CriticalSlots::LeftHandSlot ||
           index == CriticalSlots::RightHandSlot;
}

// Built with QStringBuilder: one allocation for the whole text, where a chain
// of QString + allocates anew for every piece, once per placed item.
QString detailHint(const WeaponList &weapons, int row, const EquipmentItem &item)
{
    const QChar lineEnd(u'\r');
    const float cost = float(weapons.cellInteger(row, WeaponList::Cost));
    return item.name % lineEnd % u"Heat: " % weapons.cell(row, WeaponList::Heat) % lineEnd %
           u"Damage: " % weapons.cell(row, WeaponList::Damage) % lineEnd % u"Weight: " %
           weapons.cell(row, WeaponList::Tons) % u't' % lineEnd % u"Cost: " %
           weapons.numberFormat().fixed(cost, 7, 2);
}

} // namespace

SlotSpan SlotRange(int location)
{
    if (location < FirstSlotLocation || location > LastSlotLocation)
        return SlotSpan{};
    return spans[std::size_t(location)];
}

// A line with index 0 is a fixed component with its name, while an assignable line has no text and
// carries its index into the slot table. Together they come to 6 lines for the head and each leg,
// and 12 for each torso and arm.
QList<SlotLine> SlotLayout(int location)
{
    const SlotSpan span = SlotRange(location);
    QList<SlotLine> lines;
    const auto fixed = [&lines](std::initializer_list<const char16_t *> names) {
        for (const char16_t *name : names)
            lines.append({QString::fromUtf16(name), 0});
    };
    const auto assignable = [&lines](int first, int last) {
        for (int index = first; index <= last; ++index)
            lines.append({QString(), index});
    };
    switch (location) {
    case 1: // the head's one slot sits between the cockpit and the second sensors
        fixed({u"Life Support", u"Sensors", u"Cockpit"});
        assignable(span.first, span.last);
        fixed({u"Sensors", u"Life Support"});
        break;
    case 2:
        fixed({u"Engine", u"Engine", u"Engine", u"Gyro", u"Gyro", u"Gyro", u"Gyro", u"Engine",
               u"Engine", u"Engine"});
        assignable(span.first, span.last);
        break;
    case 5:
    case 6:
        fixed({u"Hip", u"Upper Leg", u"Lower Leg", u"Foot"});
        assignable(span.first, span.last);
        break;
    case 7:
    case 8:
        fixed({u"Shoulder", u"Upper Arm"});
        assignable(span.first, span.last);
        break;
    default: // the side torsos have no fixed components; outside 1..8 the span is empty
        assignable(span.first, span.last);
        break;
    }
    return lines;
}

const QString &CriticalSlots::freeMarker()
{
    return freeSlotText;
}

CriticalSlots::CriticalSlots(QObject *parent) : QObject(parent)
{
    // Written directly to the table, as nothing can be connected to an object still under
    // construction.
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        const SlotSpan span = SlotRange(location);
        for (int index = span.first; index <= span.last; ++index)
            m_slots[std::size_t(index)] = {freeMarker(), LocationName(location), SlotColour::Olive};
    }
    for (int index : {LeftLowerArmSlot, LeftHandSlot, RightLowerArmSlot, RightHandSlot}) {
        CriticalSlot &s = m_slots[std::size_t(index)];
        s.content = isLowerArmSlot(index) ? QStringLiteral("Lower Arm") : QStringLiteral("Hand");
        s.colour = SlotColour::Blue;
    }
}

const CriticalSlot &CriticalSlots::slot(int index) const
{
    // An invalid index yields entry 0, so the returned reference always points into the table.
    return m_slots[std::size_t(validIndex(index) ? index : 0)];
}

bool CriticalSlots::isFree(int index) const
{
    return validIndex(index) && m_slots[std::size_t(index)].content == freeMarker();
}

// Expects a valid index, as it does no check of its own, and leaves the slot's hint as it is.
void CriticalSlots::setSlot(int index, const QString &content, SlotColour colour)
{
    CriticalSlot &s = m_slots[std::size_t(index)];
    s.content = content;
    s.colour = colour;
    tellSlotChanged(index);
}

void CriticalSlots::listen()
{
    // The flag is cleared before the query, so a connection made in between sets it again and the
    // next call asks anew. While nothing has changed, the cost is one atomic exchange.
    if (!m_connectionsChanged.exchange(false))
        return;
    static const QMetaMethod signal = QMetaMethod::fromSignal(&CriticalSlots::slotChanged);
    m_heard = isSignalConnected(signal);
}

void CriticalSlots::connectNotify(const QMetaMethod &)
{
    // The signal is not examined: a connection to any signal merely causes one more query in
    // listen().
    m_connectionsChanged = true;
}

void CriticalSlots::disconnectNotify(const QMetaMethod &)
{
    m_connectionsChanged = true;
}

void CriticalSlots::restore(const Table &saved)
{
    listen();
    for (int index = 1; index <= SlotCount; ++index) {
        // Equal slots are skipped, so only real differences are announced.
        if (m_slots[std::size_t(index)] == saved[std::size_t(index)])
            continue;
        m_slots[std::size_t(index)] = saved[std::size_t(index)];
        tellSlotChanged(index);
    }
}

void CriticalSlots::ClearCriticals(const DesignRecord &record)
{
    listen();
    for (int index = 1; index <= SlotCount; ++index) {
        // The four actuator slots get their content from the record below, which may be a part
        // rather than the free marker.
        if (isActuatorSlot(index))
            continue;
        m_slots[std::size_t(index)].content = freeMarker();
        tellSlotChanged(index);
    }
    setActuator(LeftLowerArmSlot, record.logical(Field::LowerArmLeft));
    setActuator(LeftHandSlot, record.logical(Field::HandLeft));
    setActuator(RightLowerArmSlot, record.logical(Field::LowerArmRight));
    setActuator(RightHandSlot, record.logical(Field::HandRight));
}

void CriticalSlots::setActuator(int index, bool fitted)
{
    listen();
    // Besides refusing ordinary slots, this keeps an invalid index away from setSlot.
    if (!isActuatorSlot(index))
        return;
    if (!fitted) {
        // With the free marker as its content the slot counts as free, so an item can be placed
        // where the actuator was missing.
        setSlot(index, freeMarker(), SlotColour::Olive);
        return;
    }
    setSlot(index, isLowerArmSlot(index) ? QStringLiteral("Lower Arm") : QStringLiteral("Hand"),
            SlotColour::Blue);
}

int CriticalSlots::CountFreeSlots(int location) const
{
    const SlotSpan span = SlotRange(location);
    int free = 0;
    for (int index = span.first; index <= span.last; ++index)
        if (isFree(index))
            ++free;
    return free;
}

bool CriticalSlots::WeaponFits(int location, const QString &code,
                               const EquipmentCatalog &catalog) const
{
    const int need = catalog.FindEquipment(code);
    // The -1 of an unknown code must be ruled out first, since any number of free slots would
    // satisfy it. The free slots need not be adjacent.
    return need != -1 && CountFreeSlots(location) >= need;
}

int CriticalSlots::LastFreeSlot(int location) const
{
    const SlotSpan span = SlotRange(location);
    // Searched from the end, so items fill a location from the bottom up. 0 can report a full
    // location because real slots start at 1.
    for (int index = span.last; index >= span.first; --index)
        if (isFree(index))
            return index;
    return 0;
}

void CriticalSlots::PlaceWeapon(const WeaponList &weapons, int row, int location,
                                const EquipmentCatalog &catalog, const MessageSink &report)
{
    // An unknown code places nothing and reports nothing.
    if (const EquipmentItem *item = catalog.find(weapons.cell(row, WeaponList::Code)))
        PlaceWeapon(weapons, row, location, *item, report);
}

void CriticalSlots::PlaceWeapon(const WeaponList &weapons, int row, int location,
                                const EquipmentItem &item, const MessageSink &report)
{
    listen();
    const int need = item.crits;
    if (need <= 0)
        return;
    // RemoveWeapon finds the slots by comparing this text with the catalogue abbreviation, so the
    // Name cell has to agree with it.
    const QString abbreviation = weapons.cell(row, WeaponList::Name);
    const QString hint = hintFor(weapons, row, item);
    for (int placed = 0; placed < need; ++placed) {
        // Asked again for each slot, because the one just filled is no longer free. An item of 3
        // slots in an empty location 3 takes 15, 14 and 13.
        const int index = LastFreeSlot(location);
        // Slots filled in earlier rounds stay filled, so callers should ask WeaponFits before
        // placing.
        if (index == 0) {
            if (report)
                report(QStringLiteral("BUG: Location should have enough slots left but hasn't"));
            return;
        }
        // Set before setSlot, so that the new hint is in place when the change is announced.
        m_slots[std::size_t(index)].hint = hint;
        setSlot(index, abbreviation, m_slots[std::size_t(index)].colour);
    }
}

// Returns the hint text from a cache keyed by the address of the catalogue row. The entry also
// keeps every value that went into the text and is reused only if all of them still match, because
// the cells of a list row can differ for the same item. Any mismatch rebuilds the entry in place.
QString CriticalSlots::hintFor(const WeaponList &weapons, int row, const EquipmentItem &item)
{
    const QString &heat = weapons.cell(row, WeaponList::Heat);
    const QString &damage = weapons.cell(row, WeaponList::Damage);
    const QString &tons = weapons.cell(row, WeaponList::Tons);
    const int cost = weapons.cellInteger(row, WeaponList::Cost);
    auto known = m_hints.find(&item);
    if (known != m_hints.end() && known->name == item.name && known->heat == heat &&
        known->damage == damage && known->tons == tons && known->cost == cost &&
        known->locale == weapons.locale())
        return known->hint;
    if (known == m_hints.end()) {
        // Keeps the cache bounded. Clearing invalidates iterators, so it has to happen before the
        // insert that sets known again.
        if (m_hints.size() >= 4096)
            m_hints.clear();
        known = m_hints.insert(&item, {});
    }
    *known = {
        item.name, heat, damage, tons, cost, weapons.locale(), detailHint(weapons, row, item)};
    return known->hint;
}

void CriticalSlots::RemoveWeapon(int location, const QString &code, WeaponList &weapons, int row,
                                 const EquipmentCatalog &catalog, const MessageSink &report)
{
    listen();
    const EquipmentItem *item = catalog.find(code);
    const int need = item ? item->crits : -1;
    const QString abbreviation = item ? item->abbrev : QString();
    // An empty abbreviation is refused along with an unknown code, as it could not identify the
    // item's slots. The Pos cell is then left untouched.
    if (need == -1 || abbreviation.isEmpty()) {
        if (report)
            report(QStringLiteral("BUG: Wrong parameters passed to RemoveWeapon()"));
        return;
    }
    const SlotSpan span = SlotRange(location);
    int freed = 0;
    // Stops after the item's own number of slots, so a second copy in the location keeps its
    // share. Copies have the same text and are interchangeable: if two items of 2 slots fill 12 to
    // 15, removing either one frees 12 and 13.
    for (int index = span.first; index <= span.last && freed < need; ++index) {
        if (m_slots[std::size_t(index)].content != abbreviation)
            continue;
        setSlot(index, freeMarker(), m_slots[std::size_t(index)].colour);
        ++freed;
    }
    // Marks the list row as unplaced, even if fewer slots than needed were found.
    weapons.setCell(row, WeaponList::Pos, QStringLiteral("---"));
}
