/*
 * Runs an edit rule on the current design and turns its outcome into words. Spin clicks and the
 * armour fill open a write batch of their own and speak only after it has closed; option and
 * actuator edits open none and write directly. Rule outcomes go through one filter to a message
 * box, while the fill's result goes to the say callback.
 */
#include "ui/main/DesignEditor.h"

#include "model/ArmorRules.h"
#include "store/Dataset.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QAction>

namespace {

Prompter::Icon promptIcon(EditOutcome::Icon icon)
{
    switch (icon) {
    case EditOutcome::Icon::Warning:
        return Prompter::Icon::Warning;
    case EditOutcome::Icon::Information:
        return Prompter::Icon::Information;
    // Error leaves the switch for the return below, which also gives the function a value on every
    // path.
    case EditOutcome::Icon::Error:
        break;
    }
    return Prompter::Icon::Error;
}

// Without a word a fill that adds nothing looks like a button that does
// nothing, and one that stops short like a fill that went wrong.
QString maxArmorResult(int added, const DesignRecord &design)
{
    // Asked after the fill, so the limit describes the design as the fill left it.
    const ArmorFillLimit limit = armorFillLimit(design);
    if (added == 0) {
        switch (limit) {
        case ArmorFillLimit::Caps:
            return QStringLiteral("Max Armor added nothing: every location is at its cap.");
        case ArmorFillLimit::Total:
            return QStringLiteral("Max Armor added nothing: the armour total is at its maximum "
                                  "of %1 points.")
                .arg(MaxTotalArmor(design));
        case ArmorFillLimit::Tonnage:
        case ArmorFillLimit::None:
            break;
        }
        return QStringLiteral("Max Armor added nothing: no free tonnage is left.");
    }
    // Singular for exactly 1; 0 has already returned above, so 12 gives "12 armour points".
    const QString points = added == 1 ? QStringLiteral("1 armour point")
                                      : QStringLiteral("%1 armour points").arg(added);
    if (limit == ArmorFillLimit::Tonnage)
        return QStringLiteral("Max Armor added %1; the free tonnage is used up.").arg(points);
    return QStringLiteral("Max Armor added %1.").arg(points);
}

} // namespace

DesignEditor::DesignEditor(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts))
{
}

void DesignEditor::tell(const EditOutcome &outcome)
{
    // An empty message means the rule has nothing to report.
    if (outcome.message.isEmpty())
        return;
    if (outcome.onlyWithManyMessages && !m_parts.manyMessages->isChecked())
        return;
    m_parts.prompter.message(promptIcon(outcome.icon), applicationTitle(), outcome.message);
}

void DesignEditor::spin(const SpinRule &rule)
{
    EditOutcome outcome;
    {
        // The batch ends first: the figures are up to date before a notice is read.
        const Dataset::WriteBatch batch(m_parts.design);
        // An exception from the rule skips the message below, though the batch is still closed on
        // the way out.
        outcome = rule(m_parts.design);
    }
    tell(outcome);
}

void DesignEditor::option(const std::function<void(DesignRecord &)> &rule)
{
    rule(m_parts.design);
}

void DesignEditor::actuator(Actuator actuator)
{
    tell(switchActuator(m_parts.design, m_parts.criticals, actuator));
}

void DesignEditor::fillMaxArmor()
{
    int added = 0;
    {
        // Declared before the batch and so destroyed after it: the work done when the batch ends
        // still runs under the wait cursor.
        WaitCursor wait;
        const Dataset::WriteBatch batch(m_parts.design);
        added = FillMaxArmor(m_parts.design);
    }
    // The callback is optional; without one the fill stays silent.
    if (m_parts.say)
        m_parts.say(maxArmorResult(added, m_parts.design));
}
