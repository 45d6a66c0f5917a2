/*
 * Lists the group names in an editable one-column grid and writes each edit to UserGroups once the
 * cell editor lets go. Every item keeps the name it was loaded with in its UserRole data; a row
 * without that data was added in the dialog and is not yet stored. After each write or deletion
 * the whole grid is read again from the database, with its signals blocked while it fills, and the
 * affected name is selected where it can be.
 */
#include "TfrmUserGroup.h"

#include "security/Permissions.h"
#include "security/UserGroups.h"
#include "security/UserManagement.h"

#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"

#include <QPushButton>
#include <QTableWidget>

namespace vek {

TfrmUserGroup::TfrmUserGroup(AppContext &ctx, QWidget *parent)
    : ListDialog(ctx, QStringLiteral("用户组管理"), {QStringLiteral("用户组名称")}, parent)
{
    setObjectName(QStringLiteral("TfrmUserGroup"));
    // Editing starts on double-click or the edit key, besides the Add and Modify buttons.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QPushButton *add = addButton("btnAdd", "添加", "添加新用户组");
    QPushButton *del = addButton("btnDelete", "删除", "删除用户组");
    QPushButton *modify = addButton("btnModify", "修改", "修改用户组");
    addButtonGap();
    QPushButton *close = addButton("btnClose", "关闭", "关闭用户组管理");
    resize(360, 300);

    connect(add, &QPushButton::clicked, this, &TfrmUserGroup::addGroup);
    connect(del, &QPushButton::clicked, this, &TfrmUserGroup::deleteGroup);
    connect(modify, &QPushButton::clicked, this, &TfrmUserGroup::modifyGroup);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Written once the editor has let go of the item: the grid is rebuilt afterwards.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        const int row = item->row();
        // Queued so commitRow runs after the change has been delivered; commitRow rereads the grid
        // and deletes this very item, which is why only its row number is captured.
        QMetaObject::invokeMethod(this, [this, row] { commitRow(row); }, Qt::QueuedConnection);
    });
}

bool TfrmUserGroup::reload(const QString &current)
{
    QStringList names;
    try {
        names = UserGroups(m_ctx.db, m_ctx.user).names();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    // Blocks itemChanged while items are set, so filling the grid is not taken for edits and
    // committed.
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(names.size()));
    // Example: names {A, B} with current "B" selects row 1; an empty or unknown current selects
    // row 0; no names gives -1 and no selection.
    int row = names.isEmpty() ? -1 : 0;
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QTableWidgetItem(names.at(i));
        item->setData(Qt::UserRole, names.at(i)); // the stored name, to rename from
        m_grid->setItem(i, 0, item);
        if (names.at(i) == current)
            row = i;
    }
    m_grid->setCurrentCell(row, 0);
    return true;
}

void TfrmUserGroup::addGroup()
{
    // The new item has no UserRole data, which marks it as unsaved for commitRow; signals are
    // blocked so inserting it does not commit an empty row before anything is typed.
    const QSignalBlocker block(m_grid);
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    m_grid->setItem(row, 0, new QTableWidgetItem);
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
    m_grid->editItem(m_grid->item(row, 0));
}

void TfrmUserGroup::modifyGroup()
{
    if (QTableWidgetItem *item = m_grid->currentItem()) {
        m_grid->setFocus();
        m_grid->editItem(item);
    }
}

void TfrmUserGroup::commitRow(int row)
{
    QTableWidgetItem *item = m_grid->item(row, 0);
    if (!item)
        return;
    // Three cases by stored name: none means a new row, added or dropped when left empty; a
    // differing trimmed text means a rename from the stored name; the same text means nothing to
    // write and no reload.
    const QVariant stored = item->data(Qt::UserRole);
    const QString name = item->text().trimmed();
    UserGroups groups(m_ctx.db, m_ctx.user);
    try {
        if (!stored.isValid()) {
            if (name.isEmpty()) { // an added row left empty is dropped
                reload();
                return;
            }
            groups.add(name);
        } else if (name != stored.toString()) {
            groups.rename(stored.toString(), name);
        } else {
            return;
        }
    } catch (const VekError &e) {
        // After a refusal or failure the grid is still read again, so the row shows what the
        // database holds.
        tell(e);
    }
    // Selects the name just written; when that name was not stored, reload falls back to the first
    // row.
    reload(name);
}

void TfrmUserGroup::deleteGroup()
{
    QTableWidgetItem *item = m_grid->currentItem();
    if (!item)
        return;
    const QVariant stored = item->data(Qt::UserRole);
    // An unsaved added row is discarded by rereading, without asking.
    if (!stored.isValid()) {
        reload();
        return;
    }
    const QString name = stored.toString();
    // Any answer but Yes leaves the group in place.
    if (m_ctx.prompter.question(caption(), QStringLiteral("确定要删除用户组:") + name + QStringLiteral("吗？"),
                                Prompter::Buttons::YesNoNoFirst, Prompter::Icon::Question)
        != Prompter::Answer::Yes)
        return;
    try {
        UserGroups(m_ctx.db, m_ctx.user).remove(name);
    } catch (const VekError &e) {
        tell(e);
    }
    reload();
    m_grid->setFocus();
}

void ShowGroupManagement(AppContext &ctx, QWidget *parent)
{
    TfrmUserGroup dlg(ctx, parent);
    // The dialog is shown only when the first read succeeded.
    if (dlg.reload())
        dlg.exec();
}

} // namespace vek
