/*
 * Shows a form that adds an account or changes an existing one, builds a UserForm from its fields
 * on confirmation and hands it to UserManagement, which applies the rules and may throw. The code
 * and state fields are shown disabled and never read back. On success the dialog records the saved
 * id and the trimmed name for the caller, then accepts; any caught refusal or failure is reported
 * and the form stays open for another try.
 */
#include "TfrmAddModiUser.h"

#include "ListDialog.h"

#include "security/Permissions.h"
#include "security/UserGroups.h"

#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

TfrmAddModiUser::TfrmAddModiUser(AppContext &ctx, const std::optional<ManagedUser> &edited, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_edited(edited)
{
    setObjectName(QStringLiteral("TfrmAddModiUser"));
    setWindowTitle(QStringLiteral("新添用户"));

    auto *code = new QLineEdit(this);
    code->setObjectName(QStringLiteral("edtCode"));
    code->setEnabled(false);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("cboLevel"));
    const QStringList levels = UserManagement::levelNames();
    // Only the first two level names are offered, so a new account gets level 0 or 1; on confirm
    // the combo's index is used directly as the level value.
    m_level->addItems(levels.mid(0, 2));
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("cboGroup"));
    m_group->setEditable(true);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *state = new QComboBox(this);
    state->setObjectName(QStringLiteral("cboState"));
    state->addItems({QStringLiteral("正常"), QStringLiteral("停止")});
    state->setEnabled(false);

    // A failure reading the group names is reported but not fatal: the combo stays empty and a
    // group can still be typed, since it is editable.
    try {
        m_group->addItems(UserGroups(ctx.db, ctx.user).names());
    } catch (const DbError &e) {
        ctx.prompter.error(e.message());
    }

    if (m_edited) {
        m_name->setText(m_edited->name);
        // A shared user keeps its level unless another is chosen.
        if (m_edited->level == 2)
            m_level->addItem(levels.at(2));
        // Relies on the items being in level order: levels 0 and 1 map onto the first two items,
        // and for level 2 the third item was just appended, so index 2 matches.
        m_level->setCurrentIndex(m_edited->level);
        // findText gives -1 for a group not in the list; the edit text then shows the stored name
        // anyway, and confirm keeps it because it reads currentText.
        m_group->setCurrentIndex(m_group->findText(m_edited->group));
        if (m_group->currentIndex() < 0)
            m_group->setEditText(m_edited->group);
        // Passwords are kept as hashes: there is nothing to show.
        m_password->setPlaceholderText(QStringLiteral("不修改密码请保持空白"));
    } else {
        // A new account starts at the second level with no group chosen, leaving an empty group
        // text.
        m_level->setCurrentIndex(1);
        m_group->setCurrentIndex(-1);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户代码"), code);
    form->addRow(QStringLiteral("用户名称"), m_name);
    form->addRow(QStringLiteral("用户级别"), m_level);
    form->addRow(QStringLiteral("用户组"), m_group);
    form->addRow(QStringLiteral("用户密码"), m_password);
    form->addRow(QStringLiteral("用户状态"), state);

    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmAddModiUser::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddModiUser::confirm()
{
    // The level is the combo index and the group is whatever text the combo shows, typed or
    // chosen; the name is passed as typed and trimmed only afterwards for the message.
    const UserForm form{m_name->text(), m_level->currentIndex(), m_group->currentText(), m_password->text()};
    UserManagement users(m_ctx.db, m_ctx.user);
    try {
        if (m_edited) {
            users.modify(m_edited->id, form);
            m_savedId = m_edited->id;
        } else {
            m_savedId = users.add(form);
        }
    } catch (const UserRefused &e) {
        using R = UserRefused::Reason;
        // Name problems send focus back to the name with its text selected so it can be retyped at
        // once; a duplicate name gets an error icon, every other refusal a warning.
        const bool nameError = e.reason() == R::EmptyName || e.reason() == R::NameExists;
        m_ctx.prompter.message(ListDialog::caption(), e.message(),
                               e.reason() == R::NameExists ? Prompter::Icon::Error : Prompter::Icon::Warning);
        if (nameError || e.reason() == R::TooLong) {
            m_name->setFocus();
            m_name->selectAll();
        }
        return;
    } catch (const PermissionDenied &e) {
        m_ctx.prompter.warning(e.text());
        return;
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    // Set only after a successful save; TfrmUserManger reads it to rename the session when an
    // account edits itself.
    m_savedName = form.name.trimmed();
    m_ctx.prompter.message(ListDialog::caption(),
                           QStringLiteral("用户") + m_savedName
                               + (m_edited ? QStringLiteral("修改完成!") : QStringLiteral("添加完成!")),
                           Prompter::Icon::Information);
    accept();
}

bool ShowUserEditor(AppContext &ctx, const std::optional<ManagedUser> &edited, QWidget *parent, int *savedId)
{
    TfrmAddModiUser dlg(ctx, edited, parent);
    // savedId is written only on acceptance, so on cancel the caller's variable keeps its initial
    // value; TfrmUserManger passes 0 and reloads with it.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (savedId)
        *savedId = dlg.savedId();
    return true;
}

} // namespace vek
