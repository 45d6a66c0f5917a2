/*
 * Opens a calendar popup that deletes itself, just under anchor, and reports the clicked day
 * through picked.
 */
#include "DatePopup.h"

#include <QCalendarWidget>

namespace vek {

QCalendarWidget *ShowDatePopup(QWidget *anchor, const QDate &shown, const QDate &today,
                               const std::function<void(const QDate &)> &picked)
{
    auto *calendar = new QCalendarWidget(anchor);
    calendar->setObjectName(QStringLiteral("dateCalendar"));
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setSelectedDate(shown.isValid() ? shown : today);
    // The connection's context is anchor, so the lambda goes away with anchor. The calendar is
    // closed before picked runs.
    QObject::connect(calendar, &QCalendarWidget::clicked, anchor, [calendar, picked](const QDate &d) {
        calendar->close();
        picked(d);
    });
    // Qt::Popup makes the calendar a top-level window, so anchor's bottom-left corner is mapped to
    // screen coordinates.
    calendar->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    calendar->show();
    return calendar;
}

} // namespace vek
