#pragma once

#include "model/EditRules.h"

#include <QObject>

#include <functional>

class CriticalSlots;
class Dataset;
class DesignRecord;
class Prompter;
class QAction;

// The editors that write the current design: the spin buttons, the option
// boxes with rules of their own and "Max Armor". The rules of a click live in
// model/EditRules; this object applies them to the current row in one write
// batch, so the window hears of the click as one change and recalculates
// once, and says what the rule says.
class DesignEditor : public QObject {
    Q_OBJECT
public:
    using SpinRule = std::function<EditOutcome(DesignRecord &)>;

    struct Parts {
        Dataset &design;
        CriticalSlots &criticals;
        Prompter &prompter;
        // "Lots of Messages": the spin buttons speak only while it is ticked.
        const QAction *manyMessages;
        // A word in the status bar: what "Max Armor" did, which no box interrupts.
        std::function<void(const QString &)> say;
    };

    explicit DesignEditor(Parts parts, QObject *parent = nullptr);

    // One spin-button click; the figures are recalculated before its message
    // shows. While the design is only browsed the first write throws
    // DatabaseError, which the caller's error guard shows.
    void spin(const SpinRule &rule);
    // MASC or TSM after its box wrote the field. The box's click is the batch
    // of both writes, so the recalculation follows the rule.
    void option(const std::function<void(DesignRecord &)> &rule);
    // An arm actuator switch after its box wrote the field, in the box's batch.
    void actuator(Actuator actuator);
    // "Max Armor": one point at a time, each written through the dataset, the
    // recalculation once at the end; then says how many points it added and,
    // when it stopped short of the caps, why.
    void fillMaxArmor();

private:
    void tell(const EditOutcome &outcome);

    Parts m_parts;
};
