// The editing commands of a grid window: edit mode, new records, copies, deletes.
#include "TfrmDBGrid.h"

#include "ClassificationPane.h"
#include "GridCellDelegate.h"
#include "MultiLevelHeaderView.h"

#include "grid/RecordCommands.h"
#include "grid/PendingEdit.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QAction>
#include <QTableView>

namespace vek {

bool TfrmDBGrid::settleEdit(bool askFirst)
{
    // Text still in a cell editor belongs to the record first.
    m_delegate->commitOpenEditor();
    RecordSet &rs = m_session->records();
    if (rs.state() == RecordSet::State::Browse || rs.state() == RecordSet::State::Inactive)
        return true;
    const QModelIndex at = m_table->currentIndex();
    const SettleResult r = SettlePendingEdit(rs, m_ctx.prompter, askFirst ? SettleMode::Ask : SettleMode::Post);
    if (r == SettleResult::Stay)
        return false;
    // The repaint resets the view: it must stay on the cell the user is on, or the next
    // editor opens on another record than the one the record set is on.
    m_session->model().rowChangedOutside();
    if (at.isValid() && at.row() < m_session->model().rowCount()) {
        m_moving = true;
        m_table->setCurrentIndex(m_session->model().index(at.row(), at.column()));
        m_moving = false;
    }
    updateFooters();
    recordChanged();
    if (r == SettleResult::Posted)
        m_classPane->rebuild(); // a saved record may count under another node
    return true;
}

void TfrmDBGrid::addRecord(bool copyCurrent)
{
    if (!settleEdit())
        return;
    if (m_session->resource().formEditing && m_recordEditor && !copyCurrent) {
        editInForm(QStringLiteral("add"));
        return;
    }
    setEditMode(m_session->mayUpdate()); // without the right the rules refuse and say so
    if (!m_commands->add(copyCurrent))
        return;
    m_session->model().rowChangedOutside();
    const int row = m_session->records().rowCount(); // the new row follows the saved ones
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
    if (on && m_session->resource().readOnly) {
        m_ctx.prompter.message(Prompter::systemCaption(),
                               QStringLiteral("这是外部文件的只读副本，不能修改。要修改数据，请先用“导入数据表”把表导入资源库。"),
                               Prompter::Icon::Information);
        return false;
    }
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
    notifyStateChanged();
    return true;
}

void TfrmDBGrid::applyEditable()
{
    m_session->model().setEditable(m_editMode && m_session->mayUpdate() && !m_session->records().readOnly());
}

void TfrmDBGrid::setRecordEditor(RecordEditor editor)
{
    m_recordEditor = std::move(editor);
    QAction *detail = action("actDetail");
    detail->setEnabled(bool(m_recordEditor));
    detail->setToolTip(detail->text());
}

void TfrmDBGrid::editInForm(const QString &mode)
{
    if (!m_recordEditor || !settleEdit())
        return;
    m_delegate->discardOpenEditor();
    m_recordEditor(*this, mode);
    // The form left the records where the user was; a record it could not save is not
    // left half-edited behind the grid.
    RecordSet &rs = m_session->records();
    if (rs.state() != RecordSet::State::Browse && rs.state() != RecordSet::State::Inactive)
        rs.cancel();
    afterCommand(true, true);
}

void TfrmDBGrid::cancelEdit()
{
    m_delegate->discardOpenEditor();
    if (!m_commands->cancel())
        return;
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
    if (!settleEdit() || m_session->records().currentRow() < 0)
        return;
    if (m_session->resource().formEditing && m_recordEditor) {
        editInForm(QStringLiteral("edit"));
        return;
    }
    setEditMode(m_session->mayUpdate());
    if (m_commands->edit() && m_table->currentIndex().isValid())
        m_table->edit(m_table->currentIndex());
}

void TfrmDBGrid::deleteRecord()
{
    if (settleEdit())
        afterCommand(m_commands->remove());
}

void TfrmDBGrid::copySelectedRows()
{
    if (settleEdit())
        afterCommand(m_commands->copyRows(selectedRows()), true);
}

void TfrmDBGrid::deleteSelectedRows()
{
    if (settleEdit())
        afterCommand(m_commands->removeRows(selectedRows()));
}

void TfrmDBGrid::clearRecords()
{
    if (settleEdit())
        afterCommand(m_commands->clear());
}

QList<int> TfrmDBGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_table->selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

void TfrmDBGrid::afterCommand(bool changed, bool always)
{
    // A batch that rolled back re-read its keys: the view repaints either way.
    if (!changed && !always)
        return;
    m_session->model().rowChangedOutside();
    afterRequery();
    if (changed)
        m_classPane->rebuild();
}

} // namespace vek
