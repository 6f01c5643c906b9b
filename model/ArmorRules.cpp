#include "model/ArmorRules.h"

#include "model/DesignRecord.h"
#include "model/Locations.h"
#include "model/RuleMath.h"
#include "model/StructureRules.h"
#include "model/WeightBudget.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int HeadIndex = 1;
constexpr int FirstRearIndex = 9;
// Index i + 7 is the rear of torso i.
constexpr int RearOffset = 7;

QString rearField(const QString &code)
{
    return ArmorField(code) + u'r';
}

bool isTorsoIndex(int index)
{
    return (index >= 2 && index <= 4) || index >= FirstRearIndex;
}

qint64 torsoSum(const DesignRecord &record, const QString &frontCode)
{
    return qint64(record.integer(ArmorField(frontCode))) + record.integer(rearField(frontCode));
}

} // namespace

int TotalArmor(const DesignRecord &record)
{
    qint64 sum = 0;
    for (int index = 1; index <= LocationCount; ++index)
        sum += record.integer(ArmorField(LocationCode(index)));
    return saturateToInt(sum);
}

float ArmorPointsFactor(const DesignRecord &record)
{
    if (!record.logical(QStringLiteral("Ferro")))
        return 1.0f;
    return record.text(QStringLiteral("Era")) == u"IS" ? 1.12f : 1.2f;
}

float ArmorWeight(const DesignRecord &record)
{
    return toSingle(double(TotalArmor(record)) * 0.0625 / double(ArmorPointsFactor(record)));
}

int locationArmorCap(const DesignRecord &record, const QString &code)
{
    if (code == u"H")
        return HeadArmorCap;
    const qint64 cap = 2 * qint64(record.integer(InternalField(code)));
    return saturateToInt(std::max<qint64>(cap, 0));
}

int MaxTotalArmor(const DesignRecord &record)
{
    const qint64 sum = qint64(HeadArmorCap) + locationArmorCap(record, QStringLiteral("CT")) +
                       2 * qint64(locationArmorCap(record, QStringLiteral("LT"))) +
                       2 * qint64(locationArmorCap(record, QStringLiteral("LA"))) +
                       2 * qint64(locationArmorCap(record, QStringLiteral("LL")));
    return saturateToInt(sum);
}

float LocationArmorWeight(const DesignRecord &record, const QString &code)
{
    return toSingle(double(record.integer(ArmorField(code))) * 0.0625 /
                    double(ArmorPointsFactor(record)));
}

void ClampTorsoArmor(DesignRecord &record, const QString &code)
{
    const QString frontName = ArmorField(code);
    const QString rearName = rearField(code);
    const qint64 front = record.integer(frontName);
    const qint64 rear = record.integer(rearName);
    const qint64 excess = front + rear - locationArmorCap(record, code);
    if (excess <= 0)
        return;
    // Taking one point from the front and then one from the rear until the cap
    // holds, in closed form: a stored value near INT_MAX must not mean billions
    // of steps. The excess never exceeds what the positive sides can give.
    const qint64 frontSpare = std::max<qint64>(front, 0);
    const qint64 rearSpare = std::max<qint64>(rear, 0);
    const qint64 both = std::min(frontSpare, rearSpare);
    qint64 fromFront = 0;
    qint64 fromRear = 0;
    if (excess <= 2 * both) {
        fromFront = (excess + 1) / 2;
        fromRear = excess / 2;
    } else if (frontSpare > rearSpare) {
        fromFront = excess - both;
        fromRear = both;
    } else {
        fromFront = both;
        fromRear = excess - both;
    }
    if (fromFront > 0)
        record.setInteger(frontName, int(front - fromFront));
    if (fromRear > 0)
        record.setInteger(rearName, int(rear - fromRear));
}

void ClampLimbArmor(DesignRecord &record, const QString &code)
{
    const QString field = ArmorField(code);
    const int cap = locationArmorCap(record, code);
    if (record.integer(field) > cap)
        record.setInteger(field, cap);
}

bool ApplyTonnage(DesignRecord &record)
{
    const auto row = LookupInternalStructure(record.integer(QStringLiteral("MaxTonnage")));
    if (row) {
        record.setInteger(QStringLiteral("InternalH"), HeadStructure);
        record.setInteger(QStringLiteral("InternalCT"), row->centerTorso);
        record.setInteger(QStringLiteral("InternalT"), row->sideTorso);
        record.setInteger(QStringLiteral("InternalA"), row->arm);
        record.setInteger(QStringLiteral("InternalL"), row->leg);
    }
    for (int index = 2; index <= 4; ++index)
        ClampTorsoArmor(record, LocationCode(index));
    for (int index = 5; index <= 8; ++index)
        ClampLimbArmor(record, LocationCode(index));
    return row.has_value();
}

int FillMaxArmor(DesignRecord &record, const std::function<void()> &afterWrite)
{
    constexpr int top = std::numeric_limits<int>::max();
    int added = 0;
    const auto addPoint = [&](const QString &field) {
        record.setInteger(field, record.integer(field) + 1);
        ++added;
        if (afterWrite)
            afterWrite();
    };
    const auto canTake = [&](int index) {
        const QString code = LocationCode(index);
        const int value = record.integer(ArmorField(code));
        if (value == top)
            return false;
        if (!isTorsoIndex(index))
            return value < locationArmorCap(record, code);
        const QString front = index >= FirstRearIndex ? LocationCode(index - RearOffset) : code;
        return torsoSum(record, front) < locationArmorCap(record, front);
    };
    const auto outOfTonnage = [&] { return FreeTonnageWithoutEquipment(record) <= 0.0f; };

    const QString headField = ArmorField(LocationCode(HeadIndex));
    while (added < FillPointLimit && TotalArmor(record) < MaxTotalArmor(record)) {
        if (record.integer(headField) < HeadArmorCap) {
            addPoint(headField);
            if (outOfTonnage())
                return added;
            continue;
        }
        const int before = added;
        for (int index = 2; index <= LocationCount; ++index) {
            if (canTake(index))
                addPoint(ArmorField(LocationCode(index)));
            if (outOfTonnage())
                return added;
        }
        if (added == before)
            break;
    }
    return added;
}
