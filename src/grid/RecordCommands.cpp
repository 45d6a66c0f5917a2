/*
 * Carries out the grid and form record commands on one RecordSet, leaving the checks and questions
 * to the RecordRules hooked on it. Single-record writes go through attempt(). It turns a
 * RecordRefused into a quiet false, because the rule has already shown its message. It turns a
 * DbError into an error prompt that puts the command's read-only text beside the engine's reason.
 * copyRows reads every source row first, then inserts and posts all the copies in one Transaction,
 * cancelling and reloading on failure. Multi-row delete and clear check the delete right and ask
 * once before writing.
 */
#include "RecordCommands.h"

#include "CopyRecord.h"
#include "RecordRules.h"

#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "platform/VekError.h"

namespace vek {

namespace {

// These texts are shown before the engine's reason when a write fails; an empty text in their
// place makes reportFailure show the engine's message alone.
const QString kCopyFailed = QStringLiteral("当前数据表为只读或浏览状态，无法复制!");
const QString kDeleteFailed = QStringLiteral("当前数据表为只读或浏览状态，数据无法删除!");
const QString kClearFailed = QStringLiteral("当前数据表为只读或浏览状态，不能清空当前记录集合!");

} // namespace

RecordCommands::RecordCommands(TDModule &db, Prompter &prompter, RecordSet &rs, RecordRules &rules, View view)
    : m_db(db), m_prompter(prompter), m_rs(rs), m_rules(rules), m_view(std::move(view))
{
}

void RecordCommands::reportFailure(const QString &message, const VekError &e)
{
    // edit passes an empty text, so it shows only the engine's message; the other commands pair
    // their read-only text with the reason.
    m_prompter.error(message.isEmpty() ? e.message() : WithReason(message, e));
}

bool RecordCommands::attempt(const QString &failure, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const RecordRefused &) {
        return false; // the rule told the user already
    } catch (const DbError &e) {
        reportFailure(failure, e);
        return false;
    }
}

bool RecordCommands::add(bool copy)
{
    QVariantMap values;
    // A copy needs a current row: with carry on but no row selected (currentRow -1), add falls
    // back to a plain new record.
    const bool copying = (copy || m_carry) && m_rs.currentRow() >= 0;
    const bool started = attempt(copying ? kCopyFailed : QString(), [&] {
        if (copying)
            values = RememberForCopy(m_rs, m_rules.autoAddFields());
        if (m_view.beginAppend)
            m_view.beginAppend();
        else
            m_rs.insert();
    });
    // ApplyCopy runs only once the insert has succeeded, so it writes into the new pending record,
    // not the source.
    if (started && !values.isEmpty())
        ApplyCopy(m_rs, values);
    return started;
}

bool RecordCommands::edit()
{
    if (m_rs.currentRow() < 0)
        return false;
    // A record already in edit counts as success without calling edit() again, so its beforeEdit
    // hook (rights check, unique snapshot) does not run twice.
    return m_rs.state() == RecordSet::State::Edit || attempt({}, [&] { m_rs.edit(); });
}

bool RecordCommands::remove()
{
    return m_rs.currentRow() >= 0 && attempt(kDeleteFailed, [&] { m_rs.remove(); });
}

bool RecordCommands::copyRows(const QList<int> &rows)
{
    QList<QVariantMap> copies;
    try {
        for (int row : rows) {
            if (row < 0 || row >= m_rs.rowCount())
                continue;
            // seek moves the record set's current row; after the loop it rests on the last valid
            // row given.
            m_rs.seek(row);
            copies << RememberForCopy(m_rs, m_rules.autoAddFields());
        }
    } catch (const DbError &e) {
        m_prompter.error(e.message());
        return false;
    }
    if (copies.isEmpty())
        return false;
    // All copies or none: a copy the rules refuse undoes the ones before it, and the keys
    // of the undone copies are forgotten.
    try {
        Transaction tx(m_db);
        for (const QVariantMap &values : copies) {
            m_rs.insert();
            ApplyCopy(m_rs, values);
            m_rs.post();
        }
        tx.commit();
    } catch (const RecordRefused &) {
        // cancel drops the copy still pending when a post failed, and reload re-reads the rows so
        // the grid no longer shows copies the rollback undid.
        m_rs.cancel();
        reload();
        m_prompter.info(QStringLiteral("复制未完成，没有记录被复制。"));
        return false;
    } catch (const DbError &e) {
        m_rs.cancel();
        reload();
        reportFailure(kCopyFailed, e);
        return false;
    }
    return true;
}

bool RecordCommands::removeRows(const QList<int> &rows)
{
    if (rows.isEmpty())
        return false;
    // %1 is the number of rows passed in, which is the count the user is asked about.
    return removeAfterAsking(QStringLiteral("是否要删除当前选择的%1条数据记录?").arg(rows.size()), kDeleteFailed,
                             [&] { m_rs.removeRows(rows); });
}

bool RecordCommands::clear()
{
    return removeAfterAsking(QStringLiteral("是否要删除当前集合中的数据?"), kClearFailed, [&] { m_rs.removeAll(); });
}

bool RecordCommands::removeAfterAsking(const QString &question, const QString &failure,
                                       const std::function<void()> &removeRows)
{
    // The command checks the right itself: a hidden button is no protection.
    try {
        m_rules.requireRight(Right::Delete);
    } catch (const RecordRefused &) {
        return false;
    }
    // If the user does not confirm, the command returns false without writing anything.
    return m_prompter.confirmDestructive(question) && attempt(failure, removeRows);
}

bool RecordCommands::cancel()
{
    // Only a pending edit or insert can be cancelled; in any other state nothing happens, and
    // false tells the window that nothing changed.
    if (m_rs.state() != RecordSet::State::Edit && m_rs.state() != RecordSet::State::Insert)
        return false;
    m_rs.cancel();
    return true;
}

void RecordCommands::reload()
{
    try {
        // An empty View::reload falls back to refresh; a failed reload is reported but does not
        // change the calling command's result.
        if (m_view.reload)
            m_view.reload();
        else
            m_rs.refresh();
    } catch (const DbError &e) {
        m_prompter.error(e.message());
    }
}

} // namespace vek
