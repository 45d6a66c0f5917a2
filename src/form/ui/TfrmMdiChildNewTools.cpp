// What the tools that question a form's records (the query builder, find and replace)
// see of it through the record-window interface.

#include "TfrmMdiChildNew.h"

#include "grid/GridSession.h"
#include "platform/DbError.h"
#include "platform/RecordSet.h"

namespace vek {

RecordSource TfrmMdiChildNew::recordSource() const
{
    GridSession &grid = m_session->grid();
    const GridResource &g = grid.resource();
    return {g.id, g.title, g.table, grid.current(), grid.dictionaryKey(), &grid.rules(), &grid.records()};
}

bool TfrmMdiChildNew::showQuery(const Condition &condition, const QString &orderBy, QString *error)
{
    if (!settle(SettleChoice::Ask))
        return false;
    GridSession &grid = m_session->grid();
    const Condition before = grid.filter(GridSession::FilterLayer::Query);
    const QString order = grid.records().orderBy();
    try {
        grid.setFilter(GridSession::FilterLayer::Query, condition);
        grid.model().setOrder(orderBy);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        try {
            grid.setFilter(GridSession::FilterLayer::Query, before);
            grid.model().setOrder(order);
        } catch (const DbError &) {
            // The records as they were could not be read either: the form shows none.
        }
        showRecord();
        return false;
    }
    m_queryShown = !condition.isEmpty() || !orderBy.isEmpty();
    RecordSet &rs = grid.records();
    if (rs.rowCount() > 0)
        rs.first();
    showRecord();
    return true;
}

bool TfrmMdiChildNew::showRow(int row)
{
    RecordSet &rs = m_session->records();
    if (row < 0 || row >= rs.rowCount())
        return false;
    moveTo(row);
    return rs.currentRow() == row;
}

} // namespace vek
