#include "DateCellEditor.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

namespace vek {

DateCellEditor::DateCellEditor(QWidget *parent) : QLineEdit(parent), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("dateCellEditor"));
    setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    setClearButtonEnabled(true);
    QAction *pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("pickDate"));
    pick->setToolTip(QStringLiteral("选择日期"));
    connect(pick, &QAction::triggered, this, &DateCellEditor::showCalendar);
}

void DateCellEditor::showCalendar()
{
    auto *calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("dateCellCalendar"));
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    const QDate shown = QDate::fromString(text().trimmed().left(10), Qt::ISODate);
    calendar->setSelectedDate(shown.isValid() ? shown : m_today);
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate &d) {
        setText(d.toString(Qt::ISODate));
        calendar->close();
        setFocus();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

} // namespace vek
