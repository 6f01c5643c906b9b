#pragma once

#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/DesignLoad.h"

#include <QList>
#include <QString>

#include <array>

class DesignRecord;
class EquipmentCatalog;

// What a stored design can break that the editor never lets a design break.
enum class FindingKind {
    NoStructureRow,
    Overweight,
    EngineRating,
    LocationArmor,
    TotalArmor,
    UnknownItem,
    ItemWeight,
    UnplacedItem,
};

// One broken rule of one design, with a reason in plain words and the figures.
struct Finding {
    FindingKind kind = FindingKind::Overweight;
    QString reason;

    bool operator==(const Finding &) const = default;
};

// The name scripts see: "no-structure-row", "overweight", "engine-rating",
// "location-armor", "total-armor", "unknown-item", "item-weight",
// "unplaced-item".
QString findingKindName(FindingKind kind);

// Audits designs one after another with the window's own load and summary
// (DesignLoader), so a finding is what the window shows in red or leaves out.
// The loader and the slot table are kept between designs; one auditor per
// thread, the catalogue shared read-only. Figures are written in the C
// locale, weights as the window's labels show them.
class DesignAuditor {
public:
    explicit DesignAuditor(const EquipmentCatalog &catalog);

    // The findings in a fixed order: structure row, weight, reactor, armour by
    // location then in total, then the items in stored order (Weapon1..32),
    // an item's own weight before its place.
    QList<Finding> audit(const DesignRecord &design);

private:
    const EquipmentCatalog &m_catalog;
    DesignLoader m_loader;
    // The slots of the design before any item is placed: how much room a
    // location had, for the reason of an item that did not fit.
    CriticalSlots m_emptyCriticals;
    // Weapon1..32 and Weapon1Pos..32Pos, copied once for the auditor's
    // life: a copy per read counted a reference on the shared name, a cache
    // line every worker of a pass took from the others, 32 times a design.
    // Copies, not texts of their own: a table finds these names by address.
    std::array<QString, WeaponSlotCount + 1> m_codeFields;
    std::array<QString, WeaponSlotCount + 1> m_positionFields;
};

// One design audited on its own.
QList<Finding> auditDesign(const DesignRecord &design, const EquipmentCatalog &catalog);
