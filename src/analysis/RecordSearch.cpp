/*
 * Moves through a record set for the first and next buttons by calling FindRow. A miss becomes a
 * message and -1, and the next search wraps to the top when the user agrees.
 */
#include "RecordSearch.h"

#include "RecordReplace.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"

namespace vek {

RecordSearch::RecordSearch(RecordSet &rs, Prompter &prompter, QString wrapQuestion)
    : m_rs(rs), m_prompter(prompter), m_wrapQuestion(std::move(wrapQuestion))
{
}

int RecordSearch::notFound()
{
    m_prompter.message(Prompter::systemCaption(), QStringLiteral("对不起，没找到你指定的记录!"));
    return -1;
}

int RecordSearch::first(const QString &field, const Matches &matches)
{
    const int row = FindRow(m_rs, 0, field, matches);
    return row >= 0 ? row : notFound();
}

int RecordSearch::next(const QString &field, const Matches &matches)
{
    const int row = FindRow(m_rs, m_rs.currentRow() + 1, field, matches);
    if (row >= 0)
        return row;
    // Declining the wrap returns -1 without the not-found message; agreeing searches again from
    // row 0, which may land on the current row.
    if (!m_prompter.confirm(m_wrapQuestion))
        return -1;
    return first(field, matches);
}

} // namespace vek
