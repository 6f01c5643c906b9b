#pragma once

#include <QString>

#include <functional>

class DesignRecord;

inline constexpr int HeadArmorCap = 9;
// A design the structure table sizes holds at most 307 points; the fill stops
// after this many so that a corrupt record with huge structure and tonnage
// cannot keep the window busy for hours, one recalculation per point.
inline constexpr int FillPointLimit = 10000;

// Sum of the eleven armour fields.
int TotalArmor(const DesignRecord &record);
// 1.0 without Ferro-Fibrous armour, 1.12 with it in era "IS", 1.2 in any other era.
float ArmorPointsFactor(const DesignRecord &record);
// 16 points per ton, divided by the points factor.
float ArmorWeight(const DesignRecord &record);

// The armour of one body location against its cap. Every rule that asks
// whether a location is above its cap reads this: the clicks and the fill,
// the summary (and so the window's red marks and the record sheet) and the
// check of stored designs.
struct LocationArmor {
    int front = 0;
    // The rear of a torso; 0 where hasRear is false.
    int rear = 0;
    bool hasRear = false;
    // 9 for the head, twice the structure otherwise; negative stored
    // structure caps at 0.
    int cap = 0;
    // front + rear above cap, summed without overflow.
    bool overCap = false;

    qint64 points() const { return qint64(front) + rear; }
    bool operator==(const LocationArmor &) const = default;
};

// The armour of location (see model/Locations.h); a rear's index gives its
// torso, front and rear together. Outside 1..11 everything is 0.
LocationArmor locationArmor(const DesignRecord &record, int location);
// 9 plus the caps of the other seven locations, from the stored structure fields.
int MaxTotalArmor(const DesignRecord &record);
float LocationArmorWeight(const DesignRecord &record, const QString &code);

// Cut front + rear of "CT", "LT" or "RT" to the cap, front first, then
// alternately; a side at 0 leaves the rest to the other.
void ClampTorsoArmor(DesignRecord &record, const QString &code);
// Cut the armour of "LL", "RL", "LA" or "RA" to the cap.
void ClampLimbArmor(DesignRecord &record, const QString &code);

// Copies the structure row of MaxTonnage into the structure fields and clamps
// the torsos and limbs. A tonnage without a row keeps the stored structure (the
// armour is still clamped against it) and returns false. The caller
// recalculates afterwards.
bool ApplyTonnage(DesignRecord &record);

// The "Max Armor" fill: the head to 9 first, then passes over the other ten
// locations one point each, stopping as soon as the design without equipment
// reaches its tonnage. afterWrite runs after every point; the window needs
// none, as it hears of the whole fill as one change. Returns the number of
// points added.
int FillMaxArmor(DesignRecord &record, const std::function<void()> &afterWrite = {});

// What keeps the fill from adding a point to record: every location at its
// cap, the total at its maximum (stored armour above a cap can take another
// location's share), or no free tonnage (the design without its equipment
// weighs its tonnage). None while the fill would go on. Told to the user
// after a fill, since a fill that stops early looks like one that failed.
enum class ArmorFillLimit { None, Caps, Total, Tonnage };
ArmorFillLimit armorFillLimit(const DesignRecord &record);
