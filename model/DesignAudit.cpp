#include "model/DesignAudit.h"

#include "model/ArmorRules.h"
#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/MovementRules.h"
#include "model/RuleMath.h"
#include "model/StructureRules.h"
#include "model/Summary.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The check words tens of thousands of findings a pass: each reason is
// appended into one text in place of a chain of arg() calls, each of which
// scans its pattern and makes a text of its own.
void appendNumber(QString &text, qint64 value)
{
    char16_t digits[24];
    char16_t *const end = digits + std::size(digits);
    char16_t *begin = end;
    // Negated digit by digit, so the most negative value needs no care.
    const bool negative = value < 0;
    do {
        const int digit = int(value % 10);
        *--begin = char16_t(u'0' + (negative ? -digit : digit));
        value /= 10;
    } while (value != 0);
    if (negative)
        *--begin = u'-';
    text.append(QStringView(begin, end));
}

void appendSlotCount(QString &text, int count)
{
    if (count == 1) {
        text += u"1 slot";
        return;
    }
    appendNumber(text, count);
    text += u" slots";
}

void appendFreeCount(QString &text, int count)
{
    if (count == 0) {
        text += u"none is free";
    } else if (count == 1) {
        text += u"only 1 is free";
    } else {
        text += u"only ";
        appendNumber(text, count);
        text += u" are free";
    }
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
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        m_codeFields[std::size_t(n)] = weaponField(n);
        m_positionFields[std::size_t(n)] = weaponPosField(n);
    }
}

QList<Finding> DesignAuditor::audit(const DesignRecord &design)
{
    QList<Finding> findings;
    const auto add = [&findings](FindingKind kind, QString reason) {
        findings.append({kind, std::move(reason)});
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
        QString reason;
        reason.reserve(64);
        if (excess == u"0.00") {
            reason += u"over the tonnage by less than 0.01 t";
        } else {
            reason += u"over the tonnage by ";
            reason += excess;
            reason += u" t";
        }
        reason += u" (\"Still Available\" is ";
        reason += summary.label(u"lblWeightAvailable"_s);
        reason += u')';
        add(FindingKind::Overweight, std::move(reason));
    }

    const int walking = design.integer(Field::Walking);
    if (const int needed = EngineRating(walking, tonnage); needed > MaxEngineRating)
        add(FindingKind::EngineRating,
            u"walking %1 at %2 t needs an engine rating of %3, above the largest, %4"_s.arg(walking)
                .arg(tonnage)
                .arg(needed)
                .arg(MaxEngineRating));

    // The window marks the same locations red, from the same summary. The
    // totals come from it too: every location's points and cap, the rears
    // with their torsos, as TotalArmor and MaxTotalArmor sum them.
    qint64 total = 0;
    qint64 maximum = 0;
    for (int index = FirstSlotLocation; index <= LastSlotLocation; ++index) {
        const LocationArmor &armor = summary.armorAt(index);
        total += armor.points();
        maximum += armor.cap;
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
        add(FindingKind::LocationArmor, std::move(reason));
    }
    if (saturateToInt(total) > saturateToInt(maximum))
        add(FindingKind::TotalArmor,
            u"total armour %1 is above the maximum of %2"_s.arg(saturateToInt(total))
                .arg(saturateToInt(maximum)));

    // The list holds a row for each stored code the catalogue knows, in
    // stored order; row follows it.
    int row = 0;
    // The room each location had when an item's turn came: the items before
    // it took theirs, each until the location was full. Counted from the
    // slots before any item is placed, row by row up to the item that did
    // not fit, made only when one did not, and each location's count only
    // when an item stands in it.
    bool emptyCleared = false;
    std::array<int, LastSlotLocation + 1> freeSlots{};
    std::array<bool, LastSlotLocation + 1> freeCounted{};
    const auto roomAt = [this, &freeSlots, &freeCounted](int place) -> int & {
        const auto at = std::size_t(place);
        if (!freeCounted[at]) {
            freeSlots[at] = m_emptyCriticals.CountFreeSlots(place);
            freeCounted[at] = true;
        }
        return freeSlots[at];
    };
    int counted = 0;
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        const QString &codeField = m_codeFields[std::size_t(n)];
        const QString code = design.text(codeField).trimmed();
        if (code.isEmpty())
            continue;
        // Made only for a finding: most items have none.
        const auto item = [&codeField, &code] {
            QString reason;
            reason.reserve(96);
            reason += codeField;
            reason += u" \"";
            reason += code;
            reason += u'"';
            return reason;
        };
        const EquipmentItem *known = m_catalog.find(code);
        if (!known) {
            add(FindingKind::UnknownItem, item() + u" is not in Equipment"_s);
            continue;
        }
        if (const QString problem = weightProblem(known->weight, numbers); !problem.isEmpty())
            add(FindingKind::ItemWeight, item() + u' ' + problem);
        const int itemRow = row++;
        const int location = design.integer(m_positionFields[std::size_t(n)]);
        if (location == 0) {
            add(FindingKind::UnplacedItem, item() + u" is not placed in any location"_s);
        } else if (location < 0 || location > LocationCount) {
            QString reason = item();
            reason += u" is stored at location ";
            appendNumber(reason, location);
            reason += u", which does not exist";
            add(FindingKind::UnplacedItem, std::move(reason));
        } else if (location > LastSlotLocation) {
            QString reason = item();
            reason += u" is stored in the ";
            reason += LocationName(location);
            reason += u", which has no slots";
            add(FindingKind::UnplacedItem, std::move(reason));
        } else if (loaded.messages.overfilledRows.contains(itemRow)) {
            if (!emptyCleared) {
                m_emptyCriticals.ClearCriticals(design);
                emptyCleared = true;
            }
            for (; counted < itemRow; ++counted) {
                const int earlier = LocationFromCode(loaded.weapons.cell(counted, WeaponList::Pos));
                if (earlier < FirstSlotLocation || earlier > LastSlotLocation)
                    continue;
                int &room = roomAt(earlier);
                room -= std::clamp(
                    m_catalog.FindEquipment(loaded.weapons.cell(counted, WeaponList::Code)), 0,
                    room);
            }
            QString reason = item();
            reason += u" does not fit in the ";
            reason += LocationName(location);
            reason += u": it needs ";
            appendSlotCount(reason, known->crits);
            reason += u" and ";
            appendFreeCount(reason, roomAt(location));
            add(FindingKind::UnplacedItem, std::move(reason));
        }
    }
    return findings;
}

QList<Finding> auditDesign(const DesignRecord &design, const EquipmentCatalog &catalog)
{
    return DesignAuditor(catalog).audit(design);
}
