/*
 * A frameless list under a combo box: offer() refills it, sizes it to the box and shows it below
 * the box; a click hides it and emits the clicked item's text.
 */
#include "SearchListPopup.h"

#include "form/ChoiceItems.h"

#include <QComboBox>

namespace vek {

SearchListPopup::SearchListPopup(QComboBox *box) : QListWidget(box), m_box(box)
{
    setObjectName(QStringLiteral("searchList"));
    setToolTip(QStringLiteral("双击选择"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString text = item->text();
        hide();
        Q_EMIT chosen(text);
    });
}

void SearchListPopup::offer(const QStringList &items)
{
    clear();
    addItems(items);
    const int rowHeight = qMax(sizeHintForRow(0), fontMetrics().height());
    // The width matches the box; the height comes from the box's own item count, not from the
    // number of items offered.
    resize(m_box->width(), ChoiceItems::searchListHeight(m_box->count(), rowHeight));
    move(m_box->mapToGlobal(QPoint(0, m_box->height())));
    show();
}

} // namespace vek
