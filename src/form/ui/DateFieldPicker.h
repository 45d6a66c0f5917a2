#pragma once

#include <QDate>
#include <QObject>
#include <QVariant>
#include <functional>

class QAction;
class QLineEdit;

namespace vek {

// The date picker of a writable date edit: a button at the edit's end ("pickDate") drops
// a calendar that opens on the edit's date, or on today when the text is no date, and a
// click on a day hands the day to picked. Owned by the edit.
class DateFieldPicker : public QObject {
    Q_OBJECT
public:
    DateFieldPicker(QLineEdit *edit, std::function<QDate()> today, std::function<void(const QDate &)> picked);

    QAction *action() const { return m_action; }
    void showCalendar();

    // The date an edit's text holds ("yyyy-MM-dd", with or without a time), or none.
    static QDate dateOf(const QString &text);
    // What a picked day stores: "yyyy-MM-dd"; a date-time field keeps the time of day it
    // held (midnight when it held none).
    static QString storedText(const QDate &day, bool dateTime, const QVariant &before);

private:
    QLineEdit *m_edit;
    QAction *m_action;
    std::function<QDate()> m_today;
    std::function<void(const QDate &)> m_picked;
};

} // namespace vek
