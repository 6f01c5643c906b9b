/*
 * Delivers each event through guard once a prompter is set; an exception during delivery leaves
 * the result false.
 */
#include "ui/widgets/GuardedApplication.h"

#include "ui/widgets/ErrorGuard.h"

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    if (!m_prompter)
        return QApplication::notify(receiver, event);
    bool handled = false;
    guard(*m_prompter, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
