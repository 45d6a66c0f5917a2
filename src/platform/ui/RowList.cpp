/*
 * Configures a table view as a read-only list where exactly one whole row is picked.
 */
#include "RowList.h"

#include <QHeaderView>
#include <QTableView>

namespace vek {

void SetUpRowList(QTableView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height is one line of the view's own font plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
}

} // namespace vek
