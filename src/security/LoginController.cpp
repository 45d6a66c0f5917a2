/*
 * Holds the state of one run of the login dialog, or of the unlock dialog when the current user is
 * locked. open reads the settings and prepares the name list and the preset name; confirm and
 * cancel return a Step telling the dialog whether to stay, clear the password or close.
 * changePasswordFor checks a name before a password change. Failed logins count toward LoginCount;
 * giving up and cancelling both clear the current user and set m_terminate from UserCancel.
 */
#include "LoginController.h"

#include "OperationLog.h"
#include "UserAccounts.h"

#include "catalog/Catalog.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

#include <algorithm>

namespace vek {

namespace {

const QString kLoginCaption = QStringLiteral("登录消息");
const QString kLockedCaption = QStringLiteral("应用已琐定");

} // namespace

LoginController::LoginController(AppContext &ctx) : m_ctx(ctx)
{
}

void LoginController::open()
{
    const IniFile &ini = m_ctx.ini;
    // Unlock mode is taken from the user's lock; then only that user may sign in.
    m_unlock = m_ctx.user.locked;
    m_result = false;
    m_terminate = false;
    m_attempts = 0;
    m_useList = ini.boolValue("vek2000", "UserList", true);
    m_userCancel = ini.boolValue("vek2000", "UserCancel", false);
    // At least one attempt, whatever the settings say.
    m_maxAttempts = std::max(1, ini.intValue("vek2000", "LoginCount", 3));

    // Unlocking needs no catalog: the list holds only the locked user.
    if (m_unlock) {
        m_preset = m_ctx.user.name;
        m_users = QStringList{m_ctx.user.name};
        return;
    }

    // The users table is created when missing, before any name is read.
    CreateCatalogTable(m_ctx.db, CatalogTable::Users);
    const QStringList users = UserAccounts(m_ctx.db).userList();
    // With UserList off the list is empty and the name is typed.
    m_users = m_useList ? users : QStringList();
    if (ini.boolValue("Splash", "UserName", true)) {
        // The name of the current session comes first, then the one remembered in the settings
        // file.
        m_preset = !m_ctx.user.name.isEmpty() ? m_ctx.user.name
                                             : ini.value("Login", "UserName", QStringLiteral("系统管理员"));
        // The remembered name may be no user of this library ("系统管理员" is the default
        // of a fresh settings file): then the first account made, the catalog's admin.
        if (!users.contains(m_preset))
            m_preset = users.value(0);
    } else {
        m_preset.clear();
    }
}

QString LoginController::caption() const
{
    return m_unlock ? QStringLiteral("解除应用锁定") : QStringLiteral("用户登录");
}

QString LoginController::groupCaption() const
{
    return m_unlock ? QStringLiteral("只能由") + m_ctx.user.name + QStringLiteral("来解除琐定")
                    : QStringLiteral("用户名和密码");
}

LoginController::Step LoginController::confirm(const QString &nameIn, const QString &password)
{
    // When unlocking, the typed name is ignored.
    const QString name = m_unlock ? m_ctx.user.name : nameIn;
    std::optional<UserRecord> user;
    try {
        user = UserAccounts(m_ctx.db).login(name, password);
    } catch (const DbError &e) {
        m_ctx.prompter.message(Prompter::systemCaption(), e.message(), Prompter::Icon::Error);
        // A database error is shown and counts as no attempt.
        return Step::Stay;
    }

    if (user) {
        m_ctx.user.name = user->name;
        m_ctx.user.level = user->level;
        m_ctx.user.group = user->group;
        // Only a preset for the next time: a settings file that cannot be written
        // does not stop the login.
        m_ctx.ini.setValue("Login", "UserName", user->name);
        m_result = true;
        return Step::LoggedIn;
    }

    // Failed unlocks are not counted and never give up; only the password is cleared.
    if (m_unlock) {
        m_ctx.prompter.message(kLockedCaption,
                               QStringLiteral("密码不正确，请重新输入密码。密码的字母必须使用正确的大小写。"
                                              "请确定是否因为疏忽而按下了Caps Lock"),
                               Prompter::Icon::Error);
        return Step::ClearPassword;
    }

    m_ctx.prompter.message(kLoginCaption,
                           QStringLiteral("系统无法让您登录。请确定您的用户名，然后再次输入密码。"
                                          "密码必须使用正确的大小写。请确定是否因为疏忽而按下了Caps Lock。"),
                           Prompter::Icon::Warning);
    // With the default of 3, the first and second failures stay and the third gives up.
    if (++m_attempts < m_maxAttempts)
        return Step::Stay;
    m_ctx.prompter.message(kLoginCaption, QStringLiteral("登录失败，请于管理员联系!"), Prompter::Icon::Warning);
    leaveLoggedOut();
    // The program is told to end only when UserCancel is set.
    m_terminate = m_userCancel;
    return Step::GaveUp;
}

LoginController::Step LoginController::cancel()
{
    // The unlock dialog cannot be cancelled.
    if (m_unlock)
        return Step::Stay;
    try {
        OperationLog(m_ctx.db, m_ctx.clock).writeCreatingTable(LogKind::CancelLogin, QString(), m_ctx.user.name);
    } catch (const DbError &e) {
        // The cancel still goes through: a broken log must not hold the user here.
        m_ctx.prompter.message(Prompter::systemCaption(), e.message(), Prompter::Icon::Error);
    }
    leaveLoggedOut();
    m_terminate = m_userCancel;
    return Step::Cancelled;
}

std::optional<QString> LoginController::changePasswordFor(const QString &name)
{
    if (m_unlock)
        return std::nullopt;
    if (name.isEmpty()) {
        // The hint matches how the name is entered: picked from the list or typed.
        m_ctx.prompter.message(kLoginCaption, m_useList ? QStringLiteral("选择用户名!") : QStringLiteral("输入用户名!"),
                               Prompter::Icon::Warning);
        return std::nullopt;
    }
    bool exists = false;
    try {
        exists = UserAccounts(m_ctx.db).userExists(name);
    } catch (const DbError &e) {
        m_ctx.prompter.message(Prompter::systemCaption(), e.message(), Prompter::Icon::Error);
        return std::nullopt;
    }
    if (!exists) {
        m_ctx.prompter.message(kLoginCaption, QStringLiteral("非法用户名或口令!"), Prompter::Icon::Warning);
        return std::nullopt;
    }
    return name;
}

void LoginController::leaveLoggedOut()
{
    // Nobody is logged in: no name, and no level or group left from before.
    m_result = false;
    // The lock flag survives the reset of the user.
    const bool locked = m_ctx.user.locked;
    m_ctx.user = CurrentUser{};
    m_ctx.user.locked = locked;
}

} // namespace vek
