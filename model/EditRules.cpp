/*
 * Carries out single clicks on the editors of a design. Each spin function reads the current value
 * from the record, tests the limit, and either returns a refusal or writes the new value and
 * accepts. Tonnage and walking also bring dependent values along, and an armour click may write
 * two fields. The option-box functions instead expect the box's field to be written already; the
 * actuator switch then brings the slot table into line with that field or takes the field back.
 */
#include "model/EditRules.h"

#include "model/ArmorRules.h"
#include "model/CriticalSlots.h"
#include "model/DesignRecord.h"
#include "model/Locations.h"
#include "model/MovementRules.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int MinTonnage = 10;
constexpr int MaxTonnage = 100;
constexpr int TonnageStep = 5;
constexpr int ReactorHeatSinks = 10;

// A stored count may be anything; one more than the largest int stays there.
int plusOne(int value)
{
    return value == std::numeric_limits<int>::max() ? value : value + 1;
}

EditOutcome refuseArmor()
{
    return EditOutcome::refuse(QStringLiteral("Can't add more Armor!"));
}

// The other side of a torso: its rear for the front and the other way round.
int otherSide(int location)
{
    // frontLocation returns a front location unchanged, so equality tells which side was given:
    // Center Torso, 2, leads to its rear, 9, and 9 leads back to 2.
    const int front = frontLocation(location);
    return location == front ? rearLocation(front) : front;
}

EditOutcome armorUp(DesignRecord &record, const QString &code)
{
    const int location = LocationFromCode(code);
    const QString field = armorField(code);
    const int value = record.integer(field);
    const LocationArmor armor = locationArmor(record, location);
    if (!armor.hasRear) {
        // Without a rear the location's own value is all that counts against the cap.
        if (value >= armor.cap) {
            return location == HeadLocation
                       ? EditOutcome::refuse(QStringLiteral("Maximum Head Armor is 9 points!"))
                       : refuseArmor();
        }
        record.setInteger(field, value + 1);
        return EditOutcome::accept();
    }
    // The shared total still has room, so the point is added without touching the other side.
    if (armor.points() < armor.cap) {
        record.setInteger(field, value + 1);
        return EditOutcome::accept();
    }
    // At the cap a point moves over from the other side, but never from a side
    // that has none to give, and never onto a side that is full by itself.
    const QString otherField = armorField(LocationCode(otherSide(location)));
    const int other = record.integer(otherField);
    // With a cap of 20, 12 in front and 8 behind, a click on the front gives 13 and 7, so the
    // total stays 20. With 20 and 0 there is nothing left to move and the click is refused.
    if (other <= 0 || value >= armor.cap)
        return refuseArmor();
    record.setInteger(otherField, other - 1);
    record.setInteger(field, value + 1);
    return EditOutcome::accept();
}

} // namespace

EditOutcome spinTonnage(DesignRecord &record, int step)
{
    const int tonnage = record.integer(Field::MaxTonnage);
    // Tested one step short of the limit, so 95 may still go up to 100 while 96 is refused;
    // likewise 15 may go down to 10 and 14 may not.
    if (step > 0 && tonnage > MaxTonnage - TonnageStep)
        return EditOutcome::refuse(QStringLiteral("Maximum Mech weight is 100 tons!"));
    if (step < 0 && tonnage < MinTonnage + TonnageStep)
        return EditOutcome::refuse(QStringLiteral("Minimum Mech weight is 10 tons!"));
    // A stored tonnage outside the limits comes back inside them in one click.
    const int moved = tonnage + (step > 0 ? TonnageStep : -TonnageStep);
    // The clamp matters for values outside the range: 3 going up makes 8 and is stored as 10.
    record.setInteger(Field::MaxTonnage, std::clamp(moved, MinTonnage, MaxTonnage));
    // This call and the engine fit below are given only the record, so the new tonnage has to be
    // stored before them.
    ApplyTonnage(record);
    EditOutcome outcome = EditOutcome::accept();
    if (FitEngineToTonnage(record)) {
        outcome.message = QStringLiteral("Engine size adjusted");
        outcome.icon = EditOutcome::Icon::Information;
    }
    return outcome;
}

EditOutcome spinWalking(DesignRecord &record, int step)
{
    const int walking = record.integer(Field::Walking);
    const int tonnage = record.integer(Field::MaxTonnage);
    if (step > 0) {
        // plusOne keeps the argument from overflowing at the largest int; the test below then
        // refuses that case, so the plain walking + 1 cannot overflow either.
        const int rating = EngineRating(plusOne(walking), tonnage);
        if (rating > MaxEngineRating || walking == std::numeric_limits<int>::max())
            return EditOutcome::refuse(QStringLiteral("Speed not attainable - Mech is too heavy."));
        record.setInteger(Field::Walking, walking + 1);
        record.setInteger(Field::Engine, rating);
        return EditOutcome::accept();
    }
    if (walking <= 0)
        return EditOutcome::refuse(QStringLiteral("Walking speed can't be lowered below zero!"));
    // No rating limit is tested on the way down, so a stored design above it can still be slowed.
    record.setInteger(Field::Walking, walking - 1);
    record.setInteger(Field::Engine, EngineRating(walking - 1, tonnage));
    return EditOutcome::accept();
}

EditOutcome spinJumpJets(DesignRecord &record, int step)
{
    const int jets = record.integer(Field::JJ);
    if (step > 0) {
        // At the largest int the click is accepted but the count stays as it is.
        record.setInteger(Field::JJ, plusOne(jets));
        return EditOutcome::accept();
    }
    if (jets <= 0)
        return EditOutcome::refuse(QStringLiteral("No Jumps Jets to delete!"));
    record.setInteger(Field::JJ, jets - 1);
    return EditOutcome::accept();
}

EditOutcome spinJumpingUp(DesignRecord &record)
{
    const int jets = record.integer(Field::JJ);
    if (jets >= record.integer(Field::Walking))
        return EditOutcome::refuse(QStringLiteral("Jump capacity can't exceed walking speed!"));
    // The count is below the walking speed here, so one more can neither pass it nor overflow.
    record.setInteger(Field::JJ, jets + 1);
    return EditOutcome::accept();
}

EditOutcome spinHeatSinks(DesignRecord &record, int step)
{
    const int sinks = record.integer(Field::HS);
    if (step > 0) {
        record.setInteger(Field::HS, plusOne(sinks));
        return EditOutcome::accept();
    }
    // Only exactly ten is protected: 11 drops to 10 and stops there, while a stored 9 can go on
    // down to 0.
    if (sinks == ReactorHeatSinks || sinks <= 0)
        return EditOutcome::refuse();
    record.setInteger(Field::HS, sinks - 1);
    return EditOutcome::accept();
}

EditOutcome spinArmor(DesignRecord &record, const QString &code, int step)
{
    if (step > 0)
        return armorUp(record, code);
    const QString field = armorField(code);
    const int value = record.integer(field);
    if (value <= 0)
        return EditOutcome::refuse(QStringLiteral("Can't have less than 0 Armor!"));
    record.setInteger(field, value - 1);
    return EditOutcome::accept();
}

void applyMascChoice(DesignRecord &record)
{
    // Acts only when the box is now ticked; unticking MASC leaves TSM as it was.
    if (record.logical(Field::MASC))
        record.setLogical(Field::TSM, false);
}

void applyTsmChoice(DesignRecord &record)
{
    if (record.logical(Field::TSM))
        record.setLogical(Field::MASC, false);
}

QString actuatorField(Actuator actuator)
{
    switch (actuator) {
    case Actuator::LeftLowerArm:
        return Field::LowerArmLeft;
    case Actuator::RightLowerArm:
        return Field::LowerArmRight;
    case Actuator::LeftHand:
        return Field::HandLeft;
    case Actuator::RightHand:
        break;
    }
    // RightHand leaves the switch to reach this return, so the function ends in a return on every
    // path.
    return Field::HandRight;
}

int actuatorSlot(Actuator actuator)
{
    switch (actuator) {
    case Actuator::LeftLowerArm:
        return CriticalSlots::LeftLowerArmSlot;
    case Actuator::RightLowerArm:
        return CriticalSlots::RightLowerArmSlot;
    case Actuator::LeftHand:
        return CriticalSlots::LeftHandSlot;
    case Actuator::RightHand:
        break;
    }
    return CriticalSlots::RightHandSlot;
}

EditOutcome switchActuator(DesignRecord &record, CriticalSlots &criticals, Actuator actuator)
{
    const QString field = actuatorField(actuator);
    const int slot = actuatorSlot(actuator);
    // The field holds the box's new state: false means the actuator was removed, and its slot is
    // released without a test.
    if (!record.logical(field)) {
        criticals.setActuator(slot, false);
        return EditOutcome::accept();
    }
    if (!criticals.isFree(slot)) {
        // Indexed by the enum's value, so the order must follow Actuator: both lower arms, then
        // both hands, left before right.
        static const char16_t *const warnings[] = {
            u"No space for lower Left Arm!", u"No space for lower Right Arm!",
            u"No space for Left Hand!", u"No space for Right Hand!"};
        EditOutcome outcome = EditOutcome::refuse(QString::fromUtf16(warnings[int(actuator)]));
        outcome.icon = EditOutcome::Icon::Warning;
        outcome.onlyWithManyMessages = false;
        // The box has already written true; without this the design would claim an actuator that
        // has no slot.
        record.setLogical(field, false);
        return outcome;
    }
    criticals.setActuator(slot, true);
    return EditOutcome::accept();
}
