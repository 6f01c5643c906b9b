#pragma once

#include <QString>

class CriticalSlots;
class DesignRecord;

// The rules of one click on an editor of the main window: what it tests, what
// it writes into the design and what it says. Each reads first and writes only
// when the click is accepted, so a refused click changes nothing; the window
// recalculates after an accepted one and shows the message.
struct EditOutcome {
    enum class Icon { Error, Warning, Information };

    bool accepted = false;
    // A refusal, or a notice of an accepted click; empty for none.
    QString message;
    Icon icon = Icon::Error;
    // Spin-button messages are shown only while "Lots of Messages" is ticked;
    // the actuator warnings always.
    bool onlyWithManyMessages = true;

    static EditOutcome accept() { return {true, {}, Icon::Error, true}; }
    static EditOutcome refuse(const QString &message = {}) { return {false, message}; }
};

// Spin buttons. step is +1 for the up arrow and -1 for the down arrow.
//
// Tonnage moves by 5 within 10 to 100 and then re-derives the structure, clamps
// the armour and fits the reactor ("Engine size adjusted" when the walking
// speed had to drop). A stored tonnage off the 5-ton grid moves by 5 as well,
// but never past the limits: 98 cannot go up, and 150 goes down to 100.
EditOutcome spinTonnage(DesignRecord &record, int step);
// Walking speed: up while the reactor rating stays within 400, down to 0; the
// rating follows.
EditOutcome spinWalking(DesignRecord &record, int step);
// Jump jets: the jump-jet button adds without limit, the jumping button only up
// to the walking speed; both down arrows stop at 0.
EditOutcome spinJumpJets(DesignRecord &record, int step);
EditOutcome spinJumpingUp(DesignRecord &record);
// Heat sinks: no upper limit; the ten the reactor carries cannot be taken away
// (a stored count below ten can still be lowered, down to 0). Refusals are silent.
EditOutcome spinHeatSinks(DesignRecord &record, int step);
// Armour of one location code: up to the head's 9 or twice the structure; a
// torso's front and rear share their cap, and at the cap up moves a point over
// from the other side. Down stops at 0.
EditOutcome spinArmor(DesignRecord &record, const QString &code, int step);

// Option boxes, run after the box wrote its field.
//
// MASC and TSM exclude each other: ticking one clears the other.
void applyMascChoice(DesignRecord &record);
void applyTsmChoice(DesignRecord &record);

// The four arm actuator switches own one slot each.
enum class Actuator { LeftLowerArm, RightLowerArm, LeftHand, RightHand };
QString actuatorField(Actuator actuator);
int actuatorSlot(Actuator actuator);
// Fitting an actuator claims its slot, or, when an item sits there, warns and
// sets the field back to false; removing one frees the slot.
EditOutcome switchActuator(DesignRecord &record, CriticalSlots &criticals, Actuator actuator);
