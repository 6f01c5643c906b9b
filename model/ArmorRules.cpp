/*
 * Turns the stored armour and structure fields of a design into totals, weights and caps, and cuts
 * or fills the armour to fit those caps. No cap is cached: each is read from the structure fields
 * on demand, so a change of structure takes effect at the next call. The clamps and the fill share
 * locationArmor, which sees a torso's front and rear as one location under one cap. Sums run in 64
 * bits and are saturated to int at the end, because a stored record can hold extreme values.
 */
#include "model/ArmorRules.h"

#include "model/DesignRecord.h"
#include "model/Locations.h"
#include "model/RuleMath.h"
#include "model/StructureRules.h"
#include "model/WeightBudget.h"

#include <algorithm>
#include <limits>

namespace {

int armorCap(const DesignRecord &record, int front)
{
    if (front == HeadLocation)
        return HeadArmorCap;
    // Widened before doubling, as a structure above half of INT_MAX would overflow an int. A
    // structure of 21 gives a cap of 42, and -3 gives 0.
    const qint64 cap = 2 * qint64(record.integer(internalField(LocationCode(front))));
    return saturateToInt(std::max<qint64>(cap, 0));
}

QString rearField(int front)
{
    return locationArmorField(rearLocation(front));
}

// A value at the top of int would overflow with one more point, so it takes none.
bool canTakePoint(const DesignRecord &record, int location)
{
    if (record.integer(locationArmorField(location)) == std::numeric_limits<int>::max())
        return false;
    // A rear index is resolved to its torso here, so front and rear compete for the same cap.
    const LocationArmor armor = locationArmor(record, location);
    return armor.points() < armor.cap;
}

} // namespace

int TotalArmor(const DesignRecord &record)
{
    qint64 sum = 0;
    for (int index = 1; index <= LocationCount; ++index)
        sum += record.integer(locationArmorField(index));
    return saturateToInt(sum);
}

float ArmorPointsFactor(const DesignRecord &record)
{
    if (!record.logical(Field::Ferro))
        return 1.0f;
    return record.text(Field::Era) == u"IS" ? 1.12f : 1.2f;
}

float ArmorWeight(const DesignRecord &record)
{
    // 160 points weigh 10 t at factor 1.0 and about 8.93 t at 1.12; the result is not rounded to
    // half tons.
    return toSingle(double(TotalArmor(record)) * 0.0625 / double(ArmorPointsFactor(record)));
}

LocationArmor locationArmor(const DesignRecord &record, int location)
{
    LocationArmor armor;
    const int front = frontLocation(location);
    if (front == 0)
        return armor;
    armor.front = record.integer(locationArmorField(front));
    if (rearLocation(front) != 0) {
        armor.hasRear = true;
        armor.rear = record.integer(rearField(front));
    }
    armor.cap = armorCap(record, front);
    armor.overCap = armor.points() > armor.cap;
    return armor;
}

int MaxTotalArmor(const DesignRecord &record)
{
    qint64 sum = 0;
    // Rear indexes lie above LastSlotLocation and are left out, since a torso's cap already covers
    // both of its sides.
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location)
        sum += armorCap(record, location);
    return saturateToInt(sum);
}

float LocationArmorWeight(const DesignRecord &record, const QString &code)
{
    // Rounded to single precision on its own, so the weights of the parts need not add up exactly
    // to ArmorWeight.
    return toSingle(double(record.integer(armorField(code))) * 0.0625 /
                    double(ArmorPointsFactor(record)));
}

void ClampTorsoArmor(DesignRecord &record, const QString &code)
{
    // The code of a rear is mapped to its torso, so the writes below reach the right front and
    // rear fields.
    const int location = frontLocation(LocationFromCode(code));
    const LocationArmor armor = locationArmor(record, location);
    if (!armor.overCap)
        return;
    const qint64 front = armor.front;
    const qint64 rear = armor.rear;
    const qint64 excess = armor.points() - armor.cap;
    // Taking one point from the front and then one from the rear until the cap
    // holds, in closed form: a stored value near INT_MAX must not mean billions
    // of steps. The excess never exceeds what the positive sides can give.
    const qint64 frontSpare = std::max<qint64>(front, 0);
    const qint64 rearSpare = std::max<qint64>(rear, 0);
    // The number of rounds in which both sides can still give a point. With cap 42, front 40 and
    // rear 9 the excess is 7, within 2 * 9, so the front gives 4 and the rear 3, leaving 36 and 6.
    const qint64 both = std::min(frontSpare, rearSpare);
    qint64 fromFront = 0;
    qint64 fromRear = 0;
    if (excess <= 2 * both) {
        fromFront = (excess + 1) / 2;
        fromRear = excess / 2;
    } else if (frontSpare > rearSpare) {
        // One side runs out and the other pays the rest: cap 42 with front 50 and rear 2 has an
        // excess of 10, so the rear gives 2 and the front 8.
        fromFront = excess - both;
        fromRear = both;
    } else {
        fromFront = both;
        fromRear = excess - both;
    }
    if (fromFront > 0)
        record.setInteger(locationArmorField(location), int(front - fromFront));
    // Points are taken from the rear only if it held some, so rearField is not asked for a
    // location without a rear.
    if (fromRear > 0)
        record.setInteger(rearField(location), int(rear - fromRear));
}

void ClampLimbArmor(DesignRecord &record, const QString &code)
{
    const QString field = armorField(code);
    const int cap = locationArmor(record, LocationFromCode(code)).cap;
    if (record.integer(field) > cap)
        record.setInteger(field, cap);
}

bool ApplyTonnage(DesignRecord &record)
{
    const auto row = LookupInternalStructure(record.integer(Field::MaxTonnage));
    // The structure must be written before the loop below, because the clamps read their caps from
    // these fields.
    if (row) {
        record.setInteger(Field::InternalH, HeadStructure);
        record.setInteger(Field::InternalCT, row->centerTorso);
        record.setInteger(Field::InternalT, row->sideTorso);
        record.setInteger(Field::InternalA, row->arm);
        record.setInteger(Field::InternalL, row->leg);
    }
    // The head's cap does not follow the structure, so its armour stays.
    for (int location = HeadLocation + 1; location <= LastSlotLocation; ++location) {
        if (rearLocation(location) != 0)
            ClampTorsoArmor(record, LocationCode(location));
        else
            ClampLimbArmor(record, LocationCode(location));
    }
    return row.has_value();
}

int FillMaxArmor(DesignRecord &record, const std::function<void()> &afterWrite)
{
    int added = 0;
    const auto addPoint = [&](const QString &field) {
        record.setInteger(field, record.integer(field) + 1);
        ++added;
        if (afterWrite)
            afterWrite();
    };
    const auto outOfTonnage = [&] { return FreeTonnageWithoutEquipment(record) <= 0.0f; };

    const QString headField = locationArmorField(HeadLocation);
    // Both limits are read once per round, so the last pass can end up to nine points beyond
    // FillPointLimit.
    while (added < FillPointLimit && TotalArmor(record) < MaxTotalArmor(record)) {
        if (record.integer(headField) < HeadArmorCap) {
            addPoint(headField);
            if (outOfTonnage())
                return added;
            continue;
        }
        const int before = added;
        // Index order puts the torso fronts and the limbs ahead of the rears, so the front gets
        // the odd last point of a torso.
        for (int location = HeadLocation + 1; location <= LocationCount; ++location) {
            if (canTakePoint(record, location))
                addPoint(locationArmorField(location));
            if (outOfTonnage())
                return added;
        }
        // Without this exit the loop would never end once no location can take a point while the
        // total is still below its maximum.
        if (added == before)
            break;
    }
    return added;
}

// The tests run from caps to total to tonnage, and the first that holds is returned, so full caps
// hide a lack of tonnage.
ArmorFillLimit armorFillLimit(const DesignRecord &record)
{
    bool room = false;
    for (int location = HeadLocation; location <= LocationCount && !room; ++location)
        room = canTakePoint(record, location);
    if (!room)
        return ArmorFillLimit::Caps;
    if (TotalArmor(record) >= MaxTotalArmor(record))
        return ArmorFillLimit::Total;
    if (FreeTonnageWithoutEquipment(record) <= 0.0f)
        return ArmorFillLimit::Tonnage;
    return ArmorFillLimit::None;
}
