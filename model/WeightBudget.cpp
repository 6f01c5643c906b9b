/*
 * Adds up what a design weighs and takes that from its maximum tonnage to give the tons left. The
 * small helpers pick fields from the record and pass them to the rule functions, so the full
 * budget and the sum without equipment start from the same figures. Equipment weight is read from
 * the weapon list, not from the record. No result is kept here: each call works from its arguments
 * again.
 */
#include "model/WeightBudget.h"

#include "model/ArmorRules.h"
#include "model/ComponentWeights.h"
#include "model/DesignRecord.h"
#include "model/RuleMath.h"
#include "model/StructureRules.h"
#include "model/WeaponList.h"

namespace {

int tonnageOf(const DesignRecord &record)
{
    return record.integer(Field::MaxTonnage);
}

float structureOf(const DesignRecord &record)
{
    return StructureWeight(tonnageOf(record), record.logical(Field::EndoSteel),
                           record.logical(Field::HasTurret));
}

float engineOf(const DesignRecord &record)
{
    return EngineWeight(record.integer(Field::Engine), record.logical(Field::XLEngine));
}

float gyroOf(const DesignRecord &record)
{
    return GyroWeight(record.integer(Field::Engine));
}

float jumpJetsOf(const DesignRecord &record)
{
    return JumpJetWeight(tonnageOf(record), record.integer(Field::JJ));
}

float heatSinksOf(const DesignRecord &record)
{
    return heatSinkWeight(record.integer(Field::HS));
}

} // namespace

float EquipmentWeight(const WeaponList &weapons)
{
    float sum = 0.0f;
    // The sum is narrowed after every row, not once at the end, so row order can affect the last
    // digits. An empty list gives 0.
    for (int row = 0; row < weapons.count(); ++row)
        sum = toSingle(double(sum) + double(weapons.cellFloat(row, WeaponList::Tons)));
    return sum;
}

float WeightWithoutEquipment(const DesignRecord &record)
{
    // The parts are added as doubles and narrowed once. A new weight part must go in here and in
    // computeWeightBudget().
    const double sum = double(structureOf(record)) + double(CockpitWeight) +
                       double(engineOf(record)) + double(gyroOf(record)) +
                       double(jumpJetsOf(record)) + double(heatSinksOf(record)) +
                       double(ArmorWeight(record)) + double(MASCWeight(record));
    return toSingle(sum);
}

float FreeTonnageWithoutEquipment(const DesignRecord &record)
{
    return toSingle(double(tonnageOf(record)) - double(WeightWithoutEquipment(record)));
}

WeightBudget computeWeightBudget(const DesignRecord &record, const WeaponList &weapons)
{
    WeightBudget b;
    b.structure = structureOf(record);
    b.cockpit = CockpitWeight;
    b.engine = engineOf(record);
    b.gyro = gyroOf(record);
    b.jumpJets = jumpJetsOf(record);
    b.heatSinks = heatSinksOf(record);
    b.armor = ArmorWeight(record);
    b.masc = MASCWeight(record);
    b.equipment = EquipmentWeight(weapons);
    b.total = toSingle(double(b.structure) + double(b.cockpit) + double(b.engine) + double(b.gyro) +
                       double(b.jumpJets) + double(b.heatSinks) + double(b.armor) + double(b.masc) +
                       double(b.equipment));
    // Not held at zero: 50 tons with a total of 52.5 gives -2.5.
    b.available = toSingle(double(tonnageOf(record)) - double(b.total));
    return b;
}
