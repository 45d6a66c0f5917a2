/*
 * Lists the accounts with their level text and opens the account editor, the rights dialog and the
 * group dialog for the selected row. m_users mirrors the grid row for row, current() maps the
 * selected row back to its ManagedUser, and every action ends by reading the list again and
 * reselecting an account by id. The Delete, Modify and Rights buttons are enabled from the
 * selection whenever it changes. Only a system user may open the dialog at all.
 */
#include "TfrmUserManger.h"

#include "TfrmAddModiUser.h"
#include "TfrmUserGroup.h"
#include "TfrmUserRight.h"

#include "security/Permissions.h"

#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"

#include <QPushButton>
#include <QTableWidget>

namespace vek {

TfrmUserManger::TfrmUserManger(AppContext &ctx, QWidget *parent)
    : ListDialog(ctx, QStringLiteral("用户管理"), {QStringLiteral("用户名称"), QStringLiteral("级别定义")}, parent)
{
    setObjectName(QStringLiteral("TfrmUserManger"));
    m_grid->setColumnWidth(0, 114);
    m_grid->setColumnWidth(1, 90);
    QPushButton *add = addButton("btnAdd", "添加", "添加新用户");
    m_delete = addButton("btnDelete", "删除", "删除用户");
    m_modify = addButton("btnModify", "修改", "修改用户");
    m_rights = addButton("btnRights", "权限", "权限设置");
    QPushButton *groups = addButton("btnGroups", "用户组", "用户组维护");
    addButtonGap();
    QPushButton *close = addButton("btnClose", "关闭", "关闭用户管理");
    resize(420, 320);

    connect(add, &QPushButton::clicked, this, &TfrmUserManger::addUser);
    connect(m_delete, &QPushButton::clicked, this, &TfrmUserManger::deleteUser);
    connect(m_modify, &QPushButton::clicked, this, &TfrmUserManger::modifyUser);
    connect(m_rights, &QPushButton::clicked, this, &TfrmUserManger::userRights);
    connect(groups, &QPushButton::clicked, this, &TfrmUserManger::userGroups);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &TfrmUserManger::rowChanged);
}

bool TfrmUserManger::reload(int id)
{
    try {
        m_users = UserManagement(m_ctx.db, m_ctx.user).users();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(m_users.size()));
    // The last row is selected by default, and id 0 or an id not found keeps it; with no users
    // this gives -1 and nothing selected. Example: of three users, the second one's id selects row
    // 1.
    int row = int(m_users.size()) - 1;
    for (int i = 0; i < m_users.size(); ++i) {
        const ManagedUser &u = m_users.at(i);
        m_grid->setItem(i, 0, new QTableWidgetItem(u.name));
        m_grid->setItem(i, 1, new QTableWidgetItem(u.levelText));
        if (u.id == id)
            row = i;
    }
    m_grid->setCurrentCell(row, 0);
    // Called directly because the blocked signals keep currentCellChanged from firing for the new
    // selection.
    rowChanged();
    return true;
}

std::optional<ManagedUser> TfrmUserManger::current() const
{
    const int row = m_grid->currentRow();
    // Covers both no selection (-1) and a grid row with no matching entry in m_users.
    if (row < 0 || row >= m_users.size())
        return std::nullopt;
    return m_users.at(row);
}

void TfrmUserManger::rowChanged()
{
    const auto u = current();
    m_modify->setEnabled(bool(u));
    // Rights bind everyone but system users; the one logged in is not deleted.
    m_rights->setEnabled(u && UserManagement::takesRights(*u));
    m_delete->setEnabled(u && !UserManagement::isActor(u->name, m_ctx.user));
}

void TfrmUserManger::addUser()
{
    int id = 0;
    // id stays 0 when the editor is cancelled, so the reload then selects the last row.
    ShowUserEditor(m_ctx, std::nullopt, this, &id);
    reload(id);
    m_grid->setFocus();
}

void TfrmUserManger::deleteUser()
{
    const auto u = current();
    if (!u)
        return;
    if (UserManagement::isActor(u->name, m_ctx.user)) {
        m_ctx.prompter.message(caption(), QStringLiteral("不能删除当前用户"), Prompter::Icon::Warning);
        return;
    }
    if (m_ctx.prompter.question(caption(), QStringLiteral("确定要删除用户:") + u->name + QStringLiteral("吗？"),
                                Prompter::Buttons::YesNoNoFirst, Prompter::Icon::Information)
        != Prompter::Answer::Yes)
        return;
    try {
        UserManagement(m_ctx.db, m_ctx.user).remove(u->id);
    } catch (const DbError &e) {
        m_ctx.prompter.error(WithReason(QStringLiteral("用户") + u->name + QStringLiteral("未能删除!"), e));
    } catch (const VekError &e) {
        tell(e);
    }
    // m_users still holds the list from before the deletion, so this picks the account that
    // followed the deleted one; deleting the last row passes 0 and reload selects the new last
    // row. Example: deleting b from [a, b, c] reselects c.
    const int row = m_grid->currentRow();
    reload(row + 1 < m_users.size() ? m_users.at(row + 1).id : 0);
    m_grid->setFocus();
}

void TfrmUserManger::modifyUser()
{
    const auto u = current();
    if (!u)
        return;
    // Decided before the editor runs, from the old name, because after a rename the new name no
    // longer matches the session.
    const bool self = UserManagement::isActor(u->name, m_ctx.user);
    TfrmAddModiUser dlg(m_ctx, u, this);
    // The session goes on under the new name of its own account.
    if (dlg.exec() == QDialog::Accepted && self)
        m_ctx.user.name = dlg.savedName();
    reload(u->id);
    m_grid->setFocus();
}

void TfrmUserManger::userRights()
{
    const auto u = current();
    if (!u)
        return;
    if (UserManagement::takesRights(*u))
        ShowUserRights(m_ctx, u->name, this);
    else
        m_ctx.prompter.message(caption(), QStringLiteral("系统用户不需要授权"), Prompter::Icon::Information);
    m_grid->setFocus();
}

void TfrmUserManger::userGroups()
{
    TfrmUserGroup dlg(m_ctx, this);
    if (dlg.reload())
        dlg.exec();
    // The list is read again after the group dialog closes, keeping the selected account by id, or
    // the last row when none was selected.
    reload(current() ? current()->id : 0);
}

void ShowUserManagement(AppContext &ctx, QWidget *parent)
{
    // Others see the no-rights text and no dialog opens.
    if (!ctx.user.isSystemUser()) {
        ctx.prompter.warning(Permissions::noRightsText());
        return;
    }
    TfrmUserManger dlg(ctx, parent);
    if (dlg.reload())
        dlg.exec();
}

} // namespace vek
