#pragma once

#include <QDate>
#include <QLineEdit>

namespace vek {

// The editor of a date cell: the date as text, which may be left empty, and a button
// that picks a date from a calendar. An empty cell stays empty unless a date is chosen.
class DateCellEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit DateCellEditor(QWidget *parent = nullptr);

    // today: where the calendar opens when the cell holds no date.
    void setToday(const QDate &today) { m_today = today; }
    void showCalendar();

private:
    QDate m_today;
};

} // namespace vek
