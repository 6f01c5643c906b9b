/*
 * Prices a design line by line from its tonnage, reactor rating, fitted options and installed
 * items. computeCost fills the component lines first, then derives subtotal, assembly and total
 * from them in that order. Each line is worked out in double and narrowed to single precision when
 * stored, so moving a rounding step can change the last digits of a price.
 */
#include "model/CostRules.h"

#include "model/ArmorRules.h"
#include "model/ComponentWeights.h"
#include "model/DesignRecord.h"
#include "model/RuleMath.h"
#include "model/WeaponList.h"

namespace {

int ticked(const DesignRecord &record, const QString &left, const QString &right)
{
    return (record.logical(left) ? 1 : 0) + (record.logical(right) ? 1 : 0);
}

} // namespace

float equipmentCost(const WeaponList &weapons)
{
    float sum = 0.0f;
    // The running sum is narrowed after every row, so for large sums the result can depend on the
    // order of the items.
    for (int row = 0; row < weapons.count(); ++row)
        sum = toSingle(double(sum) + double(weapons.cellInteger(row, WeaponList::Cost)));
    return sum;
}

float costSubtotal(const CostBreakdown &c)
{
    // The cast of the first term makes the whole chain add in double, with a single rounding at
    // the end.
    return toSingle(double(c.cockpit) + c.lifeSupport + c.sensors + c.internalStructure +
                    c.armsUpper + c.armsLower + c.hands + c.legsUpper + c.legsLower + c.feet +
                    c.engine + c.gyro + c.jumpJets + c.heatSinks + c.armor + c.equipment +
                    c.musculature);
}

float assemblyCost(float subtotal, int tonnage)
{
    return toSingle((1.0 + double(tonnage) * 0.01) * double(subtotal));
}

float totalCost(float subtotal, float assembly)
{
    return toSingle(double(subtotal) + double(assembly));
}

CostBreakdown computeCost(const DesignRecord &record, const WeaponList &weapons)
{
    // Held as double so that the products below cannot overflow an int.
    const double t = record.integer(Field::MaxTonnage);
    const bool quad = record.logical(Field::Quad);
    const double rating = record.integer(Field::Engine);
    const double jets = record.number(Field::JJ);
    const double sinks = record.integer(Field::HS);
    const int lowerArms = ticked(record, Field::LowerArmLeft, Field::LowerArmRight);
    const int hands = ticked(record, Field::HandLeft, Field::HandRight);

    CostBreakdown c;
    c.cockpit = 200000.0f;
    c.lifeSupport = 50000.0f;
    c.sensors = toSingle(2000.0 * t);
    const double structurePerTon = record.logical(Field::EndoSteel) ? 1600.0 : 400.0;
    const double turret = record.logical(Field::HasTurret) ? 1.5 : 1.0;
    c.internalStructure = toSingle(structurePerTon * t * turret);
    c.armsUpper = toSingle((quad ? 300.0 : 200.0) * t);
    c.armsLower = toSingle(lowerArms * t * (quad ? 80.0 : 50.0));
    c.hands = quad ? 0.0f : toSingle(hands * 80.0 * t);
    c.legsUpper = toSingle(300.0 * t);
    c.legsLower = toSingle(160.0 * t);
    c.feet = toSingle(120.0 * t * (quad ? 4.0 : 2.0));
    const double perRating = record.logical(Field::XLEngine) ? 20000.0 : 5000.0;
    // A standard reactor of rating 300 in a 75-ton design costs 300 * 5000 * 75 / 75 = 1,500,000,
    // an XL one four times that.
    c.engine = toSingle(rating * perRating * t / 75.0);
    c.gyro = toSingle(double(GyroWeight(record.integer(Field::Engine))) * 300000.0);
    // Grows with the square of the jets: 4 jets at 50 tons cost 16 * 50 * 200 = 160,000.
    c.jumpJets = toSingle(jets * jets * t * 200.0);
    // Double sinks are all charged, single ones only beyond the free ten: 10 sinks cost 60,000 as
    // double and 0 as single. Fewer than ten single sinks make the line negative.
    c.heatSinks = record.logical(Field::DHS) ? toSingle(sinks * 6000.0)
                                             : toSingle((sinks - FreeHeatSinks) * 2000.0);
    const double armorPerTon = record.logical(Field::Ferro) ? 20000.0 : 10000.0;
    c.armor = toSingle(double(ArmorWeight(record)) * armorPerTon);
    const bool strongMyomer = record.logical(Field::TSM) || record.logical(Field::MASC);
    c.musculature = toSingle(t * (strongMyomer ? 16000.0 : 2000.0));
    c.equipment = equipmentCost(weapons);
    // Reads the lines set above, so a new component line has to be filled before this call and
    // added to costSubtotal.
    c.subtotal = costSubtotal(c);
    c.assembly = assemblyCost(c.subtotal, int(t));
    c.total = totalCost(c.subtotal, c.assembly);
    return c;
}
