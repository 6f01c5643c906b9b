#pragma once

class DesignRecord;
class WeaponList;

// Every figure of the cost model in C-Bills, each single precision.
struct CostBreakdown {
    float cockpit = 0.0f;
    float lifeSupport = 0.0f;
    float sensors = 0.0f;
    float internalStructure = 0.0f;
    float armsUpper = 0.0f;
    float armsLower = 0.0f;
    float hands = 0.0f;
    float legsUpper = 0.0f;
    float legsLower = 0.0f;
    float feet = 0.0f;
    float engine = 0.0f;
    float gyro = 0.0f;
    float jumpJets = 0.0f;
    float heatSinks = 0.0f;
    float armor = 0.0f;
    float musculature = 0.0f;
    float equipment = 0.0f;
    float subtotal = 0.0f;
    float assembly = 0.0f;
    float total = 0.0f;
};

// The "Cost" cells of the installed items, added top to bottom.
float equipmentCost(const WeaponList &weapons);
// The seventeen lines added in their order, equipment before musculature.
float costSubtotal(const CostBreakdown &lines);
// (1 + t × 0.01) × subtotal.
float assemblyCost(float subtotal, int tonnage);
float totalCost(float subtotal, float assembly);

// Prices the design. The gyroscope is priced by its weight (whole tons); the
// actuator lines count the record's LowerArm*/Hand* fields, which the actuator
// check boxes show.
CostBreakdown computeCost(const DesignRecord &record, const WeaponList &weapons);
