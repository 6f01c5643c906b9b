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
    case EditOutcome::Icon::Error:
        break;
    }
    return Prompter::Icon::Error;
}

} // namespace

DesignEditor::DesignEditor(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts))
{
}

void DesignEditor::tell(const EditOutcome &outcome)
{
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
    WaitCursor wait;
    const Dataset::WriteBatch batch(m_parts.design);
    FillMaxArmor(m_parts.design);
}
