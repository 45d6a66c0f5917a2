/*
 * Adds a drop-down button to a date line edit that opens the date popup, and converts between edit
 * texts and stored date values.
 */
#include "DateFieldPicker.h"

#include "platform/ui/DatePopup.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QStyle>

namespace vek {

DateFieldPicker::DateFieldPicker(QLineEdit *edit, std::function<QDate()> today,
                                 std::function<void(const QDate &)> picked)
    : QObject(edit), m_edit(edit), m_today(std::move(today)), m_picked(std::move(picked))
{
    m_action = edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_action->setObjectName(QStringLiteral("pickDate"));
    m_action->setToolTip(QStringLiteral("选择日期"));
    connect(m_action, &QAction::triggered, this, &DateFieldPicker::showCalendar);
}

void DateFieldPicker::showCalendar()
{
    // The callback hands the day on, then returns the focus to the edit so that editing continues
    // there.
    ShowDatePopup(m_edit, dateOf(m_edit->text()), m_today(), [this](const QDate &d) {
        m_picked(d);
        m_edit->setFocus();
    });
}

QDate DateFieldPicker::dateOf(const QString &text)
{
    // Only the first ten characters count, so a "yyyy-MM-dd HH:mm:ss" text gives its date. Any
    // text that is not an ISO date gives an invalid date.
    return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
}

QString DateFieldPicker::storedText(const QDate &day, bool dateTime, const QVariant &before)
{
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    if (!dateTime)
        return date;
    QTime time(0, 0);
    if (before.typeId() == QMetaType::QDateTime) {
        time = before.toDateTime().time();
    } else {
        const QString t = before.toString().trimmed();
        // A text shorter than 19 characters, or one without a valid HH:mm:ss at position 11, keeps
        // midnight.
        const QTime read = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (t.size() >= 19 && read.isValid())
            time = read;
    }
    return date + ' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace vek
