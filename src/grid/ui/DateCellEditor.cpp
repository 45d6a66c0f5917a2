/*
 * A line edit for dates whose trailing arrow action opens a calendar popup; the chosen date
 * replaces the text in ISO form and focus returns to the editor.
 */
#include "DateCellEditor.h"

#include "platform/ui/DatePopup.h"

#include <QAction>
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
    // Only the first ten characters are parsed as ISO, so a date followed by a time still gives
    // its day; empty or unparsable text gives an invalid QDate.
    const QDate shown = QDate::fromString(text().trimmed().left(10), Qt::ISODate);
    ShowDatePopup(this, shown, m_today, [this](const QDate &d) {
        setText(d.toString(Qt::ISODate));
        setFocus();
    });
}

} // namespace vek
