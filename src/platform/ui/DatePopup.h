#pragma once

#include <QDate>
#include <functional>

class QCalendarWidget;
class QWidget;

namespace vek {

// A calendar that drops down under anchor, opened on shown (today when shown is no
// date); a click on a day calls picked with it and closes the calendar. The calendar
// deletes itself when closed. objectName "dateCalendar".
QCalendarWidget *ShowDatePopup(QWidget *anchor, const QDate &shown, const QDate &today,
                               const std::function<void(const QDate &)> &picked);

} // namespace vek
