/*
 * Maps record commands onto the window's bound QActions: a command is supported, enabled and
 * checked exactly as its action is. Cancel is handled apart: it is always supported and enabled,
 * and it runs settle with Discard.
 */
#include "RecordWindow.h"

#include <QAction>

namespace vek {

bool ActionRecordWindow::supports(RecordCommand command) const
{
    // Cancel needs no bound action.
    return command == RecordCommand::Cancel || m_actions.contains(int(command));
}

bool ActionRecordWindow::isEnabled(RecordCommand command) const
{
    if (command == RecordCommand::Cancel)
        return true;
    const QAction *a = m_actions.value(int(command));
    return a && a->isEnabled();
}

bool ActionRecordWindow::isChecked(RecordCommand command) const
{
    const QAction *a = m_actions.value(int(command));
    // A bound action that is not checkable always reads as unchecked.
    return a && a->isCheckable() && a->isChecked();
}

void ActionRecordWindow::run(RecordCommand command)
{
    if (command == RecordCommand::Cancel) {
        settle(SettleChoice::Discard);
        return;
    }
    // A disabled action is not triggered, so a shell command cannot get past the state the window
    // set on its own button.
    if (QAction *a = m_actions.value(int(command)); a && a->isEnabled())
        a->trigger();
}

} // namespace vek
