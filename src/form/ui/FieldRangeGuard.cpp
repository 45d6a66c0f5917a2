#include "FieldRangeGuard.h"

#include "platform/Prompter.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace vek {

FieldRangeGuard::FieldRangeGuard(QLineEdit *edit, FieldRange range, Prompter &prompter)
    : QObject(edit), m_edit(edit), m_range(range), m_prompter(prompter)
{
    setObjectName(QStringLiteral("fieldRangeGuard"));
    edit->installEventFilter(this);
}

bool FieldRangeGuard::check()
{
    if (m_busy || m_range.admits(m_edit->text()))
        return true;
    m_busy = true;
    m_prompter.error(m_range.refusal());
    m_edit->setFocus(Qt::OtherFocusReason);
    m_busy = false;
    return false;
}

bool FieldRangeGuard::eventFilter(QObject *watched, QEvent *event)
{
    // A read-only edit cannot be corrected, so it is not held; a popup (its own menu)
    // or another window taking the focus does not leave the edit.
    if (event->type() == QEvent::FocusOut && !m_busy && !m_edit->isReadOnly()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this] { check(); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vek
