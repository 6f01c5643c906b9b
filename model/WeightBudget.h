#pragma once

class DesignRecord;
class WeaponList;

// Every row of the weight group, each a single-precision figure in tons.
struct WeightBudget {
    float structure = 0.0f;
    float cockpit = 0.0f;
    float engine = 0.0f;
    float gyro = 0.0f;
    float jumpJets = 0.0f;
    float heatSinks = 0.0f;
    float armor = 0.0f;
    float masc = 0.0f;
    float equipment = 0.0f;
    float total = 0.0f;
    float available = 0.0f;
};

// The "Tons" cells of the installed items, added top to bottom.
float EquipmentWeight(const WeaponList &weapons);
// Everything but the equipment; the stop test of the armour fill.
float WeightWithoutEquipment(const DesignRecord &record);
float FreeTonnageWithoutEquipment(const DesignRecord &record);

WeightBudget computeWeightBudget(const DesignRecord &record, const WeaponList &weapons);
