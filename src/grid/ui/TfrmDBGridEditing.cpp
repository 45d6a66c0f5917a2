// The editing commands of a grid window: edit mode, new records, copies, deletes.
#include "TfrmDBGrid.h"

#include "GridCellDelegate.h"
#include "MultiLevelHeaderView.h"

#include "grid/CopyRecord.h"
#include "grid/PendingEdit.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QTableView>

namespace vek {

bool TfrmDBGrid::settleEdit()
{
    // Text still in a cell editor belongs to the record first.
    m_delegate->commitOpenEditor();
    RecordSet &rs = m_session->records();
    if (rs.state() == RecordSet::State::Browse || rs.state() == RecordSet::State::Inactive)
        return true;
    const SettleResult r = SettlePendingEdit(rs, m_ctx.prompter, SettleMode::Post);
    if (r == SettleResult::Stay)
        return false;
    m_session->model().rowChangedOutside();
    updateFooters();
    recordChanged();
    return true;
}

void TfrmDBGrid::addRecord(bool copyCurrent)
{
    if (m_session->resource().formEditing) {
        m_ctx.prompter.info(QStringLiteral("数据窗体尚未提供，请在表格中编辑。"));
    }
    if (!settleEdit())
        return;
    RecordSet &rs = m_session->records();
    QVariantMap values;
    if (copyCurrent && rs.currentRow() >= 0)
        values = RememberForCopy(rs, m_session->rules().autoAddFields());
    setEditMode(m_session->mayUpdate()); // without the right the rules refuse and say so
    try {
        m_session->model().beginAppend();
    } catch (const RecordRefused &) {
        return;
    } catch (const DbError &e) {
        m_ctx.prompter.error(copyCurrent ? QStringLiteral("当前数据表为只读或浏览状态，无法复制!") : e.message());
        return;
    }
    if (!values.isEmpty())
        ApplyCopy(rs, values);
    m_session->model().rowChangedOutside();
    const int row = rs.rowCount(); // the new row follows the saved ones
    m_moving = true;
    const int column = qMax(0, m_header->logicalIndex(0));
    m_table->setCurrentIndex(m_session->model().index(row, column));
    m_table->scrollTo(m_session->model().index(row, column));
    m_moving = false;
    m_table->setFocus();
}

bool TfrmDBGrid::setEditMode(bool on)
{
    if (on == m_editMode)
        return true;
    if (!on && !settleEdit())
        return false; // the user stays with the record being edited
    if (on && !m_session->mayUpdate()) {
        try {
            m_session->rules().requireRight(Right::Update);
        } catch (const RecordRefused &) {
        }
        return false;
    }
    m_editMode = on;
    applyEditable();
    Q_EMIT editModeChanged(on);
    return true;
}

void TfrmDBGrid::applyEditable()
{
    m_session->model().setEditable(m_editMode && m_session->mayUpdate() && !m_session->records().readOnly());
}

void TfrmDBGrid::cancelEdit()
{
    m_delegate->discardOpenEditor();
    RecordSet &rs = m_session->records();
    if (rs.state() != RecordSet::State::Edit && rs.state() != RecordSet::State::Insert)
        return;
    rs.cancel();
    m_session->model().rowChangedOutside();
    afterRequery();
}

void TfrmDBGrid::copyRecord()
{
    if (m_session->records().currentRow() < 0)
        return;
    addRecord(true);
}

void TfrmDBGrid::editRecord()
{
    if (!settleEdit())
        return;
    RecordSet &rs = m_session->records();
    if (rs.currentRow() < 0)
        return;
    setEditMode(m_session->mayUpdate());
    try {
        rs.edit();
    } catch (const RecordRefused &) {
        return;
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    if (m_table->currentIndex().isValid())
        m_table->edit(m_table->currentIndex());
}

void TfrmDBGrid::deleteRecord()
{
    if (!settleEdit())
        return;
    RecordSet &rs = m_session->records();
    if (rs.currentRow() < 0)
        return;
    try {
        rs.remove();
    } catch (const RecordRefused &) {
        return;
    } catch (const DbError &) {
        m_ctx.prompter.error(QStringLiteral("当前数据表为只读或浏览状态，数据无法删除!"));
        return;
    }
    m_session->model().rowChangedOutside();
    afterRequery();
}

void TfrmDBGrid::copySelectedRows()
{
    if (!settleEdit())
        return;
    RecordSet &rs = m_session->records();
    QList<QVariantMap> copies;
    try {
        for (const QModelIndex &i : m_table->selectionModel()->selectedRows()) {
            if (i.row() >= rs.rowCount())
                continue;
            rs.seek(i.row());
            copies << RememberForCopy(rs, m_session->rules().autoAddFields());
        }
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    if (copies.isEmpty())
        return;
    // All copies or none: a copy the rules refuse undoes the ones before it, and the keys
    // of the undone copies are forgotten.
    auto undo = [&] {
        rs.cancel();
        try {
            m_session->model().refresh();
        } catch (const DbError &e) {
            m_ctx.prompter.error(e.message());
        }
    };
    try {
        Transaction tx(m_ctx.db);
        for (const QVariantMap &values : copies) {
            rs.insert();
            ApplyCopy(rs, values);
            rs.post();
        }
        tx.commit();
    } catch (const RecordRefused &) {
        undo();
        m_ctx.prompter.info(QStringLiteral("复制未完成，没有记录被复制。"));
    } catch (const DbError &) {
        undo();
        m_ctx.prompter.error(QStringLiteral("当前数据表为只读或浏览状态，无法复制!"));
    }
    m_session->model().rowChangedOutside();
    afterRequery();
}

void TfrmDBGrid::deleteSelectedRows()
{
    if (!settleEdit())
        return;
    QList<int> rows;
    for (const QModelIndex &i : m_table->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        return;
    deleteAfterAsking(QStringLiteral("是否要删除当前选择的%1条数据记录?").arg(rows.size()),
                      QStringLiteral("当前数据表为只读或浏览状态，数据无法删除!"),
                      [&] { m_session->records().removeRows(rows); });
}

void TfrmDBGrid::clearRecords()
{
    if (!settleEdit())
        return;
    deleteAfterAsking(QStringLiteral("是否要删除当前集合中的数据?"),
                      QStringLiteral("当前数据表为只读或浏览状态，不能清空当前记录集合!"),
                      [&] { m_session->records().removeAll(); });
}

void TfrmDBGrid::deleteAfterAsking(const QString &question, const QString &failure, const std::function<void()> &remove)
{
    // The command checks the right itself: a hidden button is no protection.
    try {
        m_session->rules().requireRight(Right::Delete);
    } catch (const RecordRefused &) {
        return;
    }
    if (!m_ctx.prompter.confirm(question))
        return;
    try {
        remove();
    } catch (const DbError &) {
        m_ctx.prompter.error(failure);
        return;
    }
    m_session->model().rowChangedOutside();
    afterRequery();
}

} // namespace vek
