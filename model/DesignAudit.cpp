#include "model/DesignAudit.h"

#include "model/ArmorRules.h"
#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/MovementRules.h"
#include "model/StructureRules.h"
#include "model/Summary.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString slotCount(int count)
{
    return count == 1 ? u"1 slot"_s : u"%1 slots"_s.arg(count);
}

QString freeCount(int count)
{
    if (count == 0)
        return u"none is free"_s;
    return count == 1 ? u"only 1 is free"_s : u"only %1 are free"_s.arg(count);
}

// Why no design can carry an item of this weight, empty when one can. The
// sums saturate, so an item of the largest weight hides another, and one of
// the most negative cancels it: the budget alone cannot tell such a design
// from a light one.
QString weightProblem(float weight, const NumberFormat &numbers)
{
    if (std::isnan(weight))
        return u"has a weight that is not a number"_s;
    if (weight < 0.0f)
        return u"weighs %1 t, less than nothing"_s.arg(numbers.general(weight));
    if (weight > float(MaxTableTonnage))
        return u"weighs %1 t, more than the largest design, %2 t"_s.arg(numbers.general(weight))
            .arg(MaxTableTonnage);
    return QString();
}

} // namespace

QString findingKindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::NoStructureRow:
        return u"no-structure-row"_s;
    case FindingKind::Overweight:
        return u"overweight"_s;
    case FindingKind::EngineRating:
        return u"engine-rating"_s;
    case FindingKind::LocationArmor:
        return u"location-armor"_s;
    case FindingKind::TotalArmor:
        return u"total-armor"_s;
    case FindingKind::UnknownItem:
        return u"unknown-item"_s;
    case FindingKind::ItemWeight:
        return u"item-weight"_s;
    case FindingKind::UnplacedItem:
        return u"unplaced-item"_s;
    }
    return QString();
}

DesignAuditor::DesignAuditor(const EquipmentCatalog &catalog)
    : m_catalog(catalog), m_loader(catalog)
{
}

QList<Finding> DesignAuditor::audit(const DesignRecord &design)
{
    QList<Finding> findings;
    const auto add = [&findings](FindingKind kind, const QString &reason) {
        findings.append({kind, reason});
    };

    const int tonnage = design.integer(Field::MaxTonnage);
    if (!LookupInternalStructure(tonnage))
        add(FindingKind::NoStructureRow,
            u"no structure row for %1 t (the table has %2 to %3 t in steps of 5)"_s.arg(tonnage)
                .arg(MinTableTonnage)
                .arg(MaxTableTonnage));

    const LoadedDesign &loaded = m_loader.load(design);
    const Summary &summary = loaded.summary;
    const NumberFormat &numbers = m_loader.numbers();

    // The window marks "Still Available" red exactly when it is below zero.
    if (const float available = summary.weights.available; available < 0.0f) {
        const QString excess = numbers.weight(-available);
        const QString shown = summary.label(u"lblWeightAvailable"_s);
        add(FindingKind::Overweight,
            excess == u"0.00"
                ? u"over the tonnage by less than 0.01 t (\"Still Available\" is %1)"_s.arg(shown)
                : u"over the tonnage by %1 t (\"Still Available\" is %2)"_s.arg(excess, shown));
    }

    const int walking = design.integer(Field::Walking);
    if (const int needed = EngineRating(walking, tonnage); needed > MaxEngineRating)
        add(FindingKind::EngineRating,
            u"walking %1 at %2 t needs an engine rating of %3, above the largest, %4"_s.arg(walking)
                .arg(tonnage)
                .arg(needed)
                .arg(MaxEngineRating));

    // The window marks the same locations red, from the same summary.
    for (int index = FirstSlotLocation; index <= LastSlotLocation; ++index) {
        const LocationArmor &armor = summary.armorAt(index);
        if (!armor.overCap)
            continue;
        QString reason = LocationName(index) + u" armour "_s;
        reason += armor.hasRear
                      ? u"%1 + %2 rear = %3"_s.arg(armor.front).arg(armor.rear).arg(armor.points())
                      : QString::number(armor.front);
        reason += u" is above its cap of %1"_s.arg(armor.cap);
        if (index != HeadLocation) {
            const int structure = design.integer(internalField(LocationCode(index)));
            reason += structure >= 0 ? u" (twice the structure, %1)"_s.arg(structure)
                                     : u" (the structure is %1)"_s.arg(structure);
        }
        add(FindingKind::LocationArmor, reason);
    }
    if (const int total = TotalArmor(design), maximum = MaxTotalArmor(design); total > maximum)
        add(FindingKind::TotalArmor,
            u"total armour %1 is above the maximum of %2"_s.arg(total).arg(maximum));

    // The list holds a row for each stored code the catalogue knows, in
    // stored order; row follows it.
    int row = 0;
    // The slots before any item is placed, made once for all the items that
    // did not fit.
    bool emptyCleared = false;
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        const QString code = design.text(weaponField(n)).trimmed();
        if (code.isEmpty())
            continue;
        // Made only for a finding: most items have none.
        const auto item = [&n, &code] { return u"%1 \"%2\""_s.arg(weaponField(n), code); };
        const EquipmentItem *known = m_catalog.find(code);
        if (!known) {
            add(FindingKind::UnknownItem, item() + u" is not in Equipment"_s);
            continue;
        }
        if (const QString problem = weightProblem(known->weight, numbers); !problem.isEmpty())
            add(FindingKind::ItemWeight, item() + u' ' + problem);
        const int itemRow = row++;
        const int location = design.integer(weaponPosField(n));
        if (location == 0) {
            add(FindingKind::UnplacedItem, item() + u" is not placed in any location"_s);
        } else if (location < 0 || location > LocationCount) {
            add(FindingKind::UnplacedItem,
                item() + u" is stored at location %1, which does not exist"_s.arg(location));
        } else if (location > LastSlotLocation) {
            add(FindingKind::UnplacedItem,
                item() + u" is stored in the %1, which has no slots"_s.arg(LocationName(location)));
        } else if (loaded.messages.overfilledRows.contains(itemRow)) {
            // The room the location had when this item's turn came: the
            // items before it took theirs, each until the location was full.
            if (!emptyCleared) {
                m_emptyCriticals.ClearCriticals(design);
                emptyCleared = true;
            }
            int free = m_emptyCriticals.CountFreeSlots(location);
            const QString position = LocationCode(location);
            for (int earlier = 0; earlier < itemRow; ++earlier) {
                if (loaded.weapons.cell(earlier, WeaponList::Pos) == position)
                    free -= std::clamp(
                        m_catalog.FindEquipment(loaded.weapons.cell(earlier, WeaponList::Code)), 0,
                        free);
            }
            add(FindingKind::UnplacedItem,
                item() + u" does not fit in the %1: it needs %2 and %3"_s.arg(
                             LocationName(location), slotCount(m_catalog.FindEquipment(code)),
                             freeCount(free)));
        }
    }
    return findings;
}

QList<Finding> auditDesign(const DesignRecord &design, const EquipmentCatalog &catalog)
{
    return DesignAuditor(catalog).audit(design);
}
