/*
 * Drives the login dialog as a user would, with typed text, key presses and clicks, on one SQLite
 * library file. It checks widget states, the messages shown through the scripted prompter, the
 * context user and the log. The fixture builds a full catalog, adds bob with password pw at level
 * 1 and sets admin's password, so every test starts with these accounts. Settings written through
 * env's ini choose the form's mode: a list or a typed name, the attempt count, and whether
 * cancelling ends the program. A locked current user turns the dialog into the unlock form.
 */
#include "security/ui/TfrmLogin.h"
#include "security/ui/TfrmPassword.h"
#include "WindowInput.h"

#include "security/SecurityFixture.h"
#include "security/UserAccounts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vek;
using vek::test::addUser;
using vek::test::clickOn;
using vek::test::pressKey;
using vek::test::typeInto;
using Icon = Prompter::Icon;

namespace {

// The warning shown after each wrong password on the normal form.
const QString kCannotLogin = QStringLiteral(
    "系统无法让您登录。请确定您的用户名，然后再次输入密码。密码必须使用正确的大小写。请确定是否因为疏忽而按下了Caps Lock。");
// The error shown after a wrong password on the unlock form.
const QString kWrongUnlock =
    QStringLiteral("密码不正确，请重新输入密码。密码的字母必须使用正确的大小写。请确定是否因为疏忽而按下了Caps Lock");

// Window tests on a library file; the database rules run on both engines elsewhere.
class LoginWindowTest : public ::testing::Test {
protected:
    // env is built after the catalog, over the same database and directory; tests reach it through
    // ctx() and prompter().
    void SetUp() override
    {
        CreateFullCatalog(lib.db());
        env = std::make_unique<test::SecurityEnv>(lib.db(), lib.dir());
        addUser(lib.db(), "bob", PasswordHash::hash("pw"), "1", QStringLiteral("教师"));
        UserAccounts(lib.db()).setPassword("admin", "adminpw");
    }

    TDModule &db() { return lib.db(); }
    AppContext &ctx() { return env->ctx; }
    ScriptedPrompter &prompter() { return env->prompter; }

    // Finds a named child widget; a missing one is recorded as a test failure and returned as
    // null.
    template <class T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Each log row becomes its kind and app joined by a slash.
    QStringList logKinds()
    {
        QStringList out;
        for (const auto &r : test::logRows(db()))
            out << r.kind + "/" + r.app;
        return out;
    }

    // Declared before lib and env, so it is constructed before them and destroyed after them.
    test::CheapHashing cheap;
    test::TestDatabase lib{Engine::Sqlite};
    // Made in SetUp, once the catalog exists.
    std::unique_ptr<test::SecurityEnv> env;
};

} // namespace

TEST_F(LoginWindowTest, NormalFormLogsInTheChosenUser)
{
    TfrmLogin dlg(ctx());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("用户登录"));
    auto *list = child<QComboBox>(dlg, "userList");
    auto *name = child<QLineEdit>(dlg, "userName");
    auto *password = child<QLineEdit>(dlg, "password");
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The settings' default "系统管理员" is no account here: the first account stands in.
    EXPECT_EQ(list->currentText(), "admin");
    EXPECT_EQ(name->text(), "admin");
    // Focus starts in the password box.
    EXPECT_EQ(dlg.focusWidget(), password);

    list->setCurrentIndex(list->findText("bob"));
    // Choosing from the list copies the name into the hidden name box.
    EXPECT_EQ(name->text(), "bob");
    typeInto(password, "pw");
    clickOn(child<QPushButton>(dlg, "okButton"));

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.loggedIn());
    EXPECT_EQ(ctx().user.name, "bob");
    EXPECT_EQ(ctx().user.group, QStringLiteral("教师"));
    // The name is saved in the settings for the next start.
    EXPECT_EQ(env->ini.value("Login", "UserName"), "bob");
    EXPECT_TRUE(prompter().shown().isEmpty());
}

TEST_F(LoginWindowTest, EnterOnAFreshCatalogLogsInItsAdmin)
{
    // With admin's password cleared, Return in the empty password box logs admin in with no
    // message.
    UserAccounts(db()).setPassword("admin", "");
    TfrmLogin dlg(ctx());
    dlg.show();
    pressKey(child<QLineEdit>(dlg, "password"), Qt::Key_Return);
    EXPECT_TRUE(dlg.loggedIn());
    EXPECT_EQ(ctx().user.name, "admin");
    EXPECT_TRUE(prompter().shown().isEmpty());
}

TEST_F(LoginWindowTest, ThirdWrongPasswordEndsTheDialog)
{
    // Three attempts allowed, cancelling ends the program, and the name is typed instead of chosen
    // from a list.
    env->ini.setValue("vek2000", "LoginCount", "3");
    env->ini.setValue("vek2000", "UserCancel", "1");
    env->ini.setValue("vek2000", "UserList", "0");
    TfrmLogin dlg(ctx());
    dlg.show();
    auto *name = child<QLineEdit>(dlg, "userName");
    auto *password = child<QLineEdit>(dlg, "password");
    EXPECT_TRUE(name->isVisible());
    name->clear();
    typeInto(name, "bob");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        EXPECT_TRUE(dlg.isVisible()) << attempt;
        password->clear();
        typeInto(password, "wrong");
        clickOn(child<QPushButton>(dlg, "okButton"));
    }
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.loggedIn());
    EXPECT_TRUE(dlg.terminateProgram());
    EXPECT_FALSE(ctx().user.loggedIn());

    const auto &shown = prompter().shown();
    // Three per-attempt warnings come first, then the final give-up message, all with the same
    // caption and icon.
    ASSERT_EQ(shown.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].text, kCannotLogin);
        EXPECT_EQ(shown[i].caption, QStringLiteral("登录消息"));
        EXPECT_EQ(shown[i].icon, Icon::Warning);
    }
    EXPECT_EQ(shown[3].text, QStringLiteral("登录失败，请于管理员联系!"));
    EXPECT_EQ(shown[3].caption, QStringLiteral("登录消息"));
    EXPECT_EQ(shown[3].icon, Icon::Warning);
}

TEST_F(LoginWindowTest, CancelLogsAndTerminatesOnlyWithUserCancel)
{
    struct Case {
        const char *userCancel;
        bool byEscape;
    };
    // Without UserCancel, cancelling closes the dialog without ending the program. With it set,
    // both the button and Escape end it.
    for (const Case &c : {Case{nullptr, false}, Case{"1", false}, Case{"1", true}}) {
        if (c.userCancel)
            env->ini.setValue("vek2000", "UserCancel", c.userCancel);
        ctx().user.name = "bob";
        TfrmLogin dlg(ctx());
        dlg.show();
        if (c.byEscape)
            pressKey(&dlg, Qt::Key_Escape);
        else
            clickOn(child<QPushButton>(dlg, "cancelButton"));
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.loggedIn());
        EXPECT_EQ(dlg.terminateProgram(), c.userCancel != nullptr);
        EXPECT_FALSE(ctx().user.loggedIn());
    }
    // Every cancel is logged with an empty app field, three rows in all.
    EXPECT_EQ(logKinds(), QStringList(3, QStringLiteral("取消登录/")));
}

TEST_F(LoginWindowTest, UnlockFormOpensOnlyToTheCurrentUsersPassword)
{
    // The fourth field, true, marks the session as locked, so the dialog opens as the unlock form.
    ctx().user = CurrentUser{"bob", 1, QStringLiteral("教师"), true};
    TfrmLogin dlg(ctx());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("解除应用锁定"));
    EXPECT_EQ(child<QGroupBox>(dlg, "groupBox")->title(), QStringLiteral("只能由bob来解除琐定"));
    EXPECT_TRUE(child<QLabel>(dlg, "picture")->property("locked").toBool());
    auto *list = child<QComboBox>(dlg, "userList");
    auto *name = child<QLineEdit>(dlg, "userName");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->currentText(), "bob");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(name->text(), "bob");
    auto *cancel = child<QPushButton>(dlg, "cancelButton");
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dlg, "changePasswordButton")->isVisible());

    // No way out but the password.
    clickOn(cancel);
    pressKey(&dlg, Qt::Key_Escape);
    dlg.close();
    // The disabled Cancel button, Escape and close() all leave the dialog open.
    EXPECT_TRUE(dlg.isVisible());

    auto *password = child<QLineEdit>(dlg, "password");
    auto *ok = child<QPushButton>(dlg, "okButton");
    typeInto(password, "adminpw"); // the administrator's password does not unlock bob's session
    clickOn(ok);
    EXPECT_TRUE(dlg.isVisible());
    // A wrong password clears the box and shows exactly one error.
    EXPECT_TRUE(password->text().isEmpty());
    ASSERT_EQ(prompter().shown().size(), 1);
    EXPECT_EQ(prompter().shown()[0].text, kWrongUnlock);
    EXPECT_EQ(prompter().shown()[0].caption, QStringLiteral("应用已琐定"));
    EXPECT_EQ(prompter().shown()[0].icon, Icon::Error);

    // Any number of tries: the unlock form never gives up.
    for (int i = 0; i < 4; ++i) {
        typeInto(password, "nope");
        clickOn(ok);
    }
    EXPECT_TRUE(dlg.isVisible());

    typeInto(password, "pw");
    clickOn(ok);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.loggedIn());
    EXPECT_EQ(ctx().user.name, "bob");
    // Unlocking writes no log row.
    EXPECT_TRUE(logKinds().isEmpty());
}

TEST_F(LoginWindowTest, LockNeedsALoggedInUnlockedUser)
{
    // lock refuses when nobody is logged in, and refuses again for a user who is already locked,
    // who stays locked.
    EXPECT_FALSE(TfrmLogin::lock(ctx()));
    ctx().user = CurrentUser{"bob", 1, {}, true};
    EXPECT_FALSE(TfrmLogin::lock(ctx()));
    EXPECT_TRUE(ctx().user.locked);
}

TEST_F(LoginWindowTest, ChangePasswordButtonChecksTheName)
{
    struct Case {
        const char *userList;
        const char *name;   // typed, or chosen in the list (nullptr: none chosen)
        QString message;    // empty: the change-password dialog opens
    };
    // Traced: in list mode with no entry chosen, the prompt asks for a name to be chosen. In typed
    // mode an empty name asks for one, and the unknown ghost is refused. bob, chosen or typed,
    // opens the password dialog showing his name.
    const QList<Case> cases = {
        {"1", nullptr, QStringLiteral("选择用户名!")},
        {"0", "", QStringLiteral("输入用户名!")},
        {"0", "ghost", QStringLiteral("非法用户名或口令!")},
        {"1", "bob", {}},
        {"0", "bob", {}},
    };
    for (const Case &c : cases) {
        env->ini.setValue("vek2000", "UserList", c.userList);
        prompter().clear();
        TfrmLogin dlg(ctx());
        dlg.show();
        auto *name = child<QLineEdit>(dlg, "userName");
        auto *list = child<QComboBox>(dlg, "userList");
        // List mode sets the index, where -1 clears the choice; typed mode replaces the name box
        // text.
        if (QLatin1String(c.userList) == QLatin1String("1"))
            list->setCurrentIndex(c.name ? list->findText(c.name) : -1);
        else {
            name->clear();
            typeInto(name, c.name);
        }
        clickOn(child<QPushButton>(dlg, "changePasswordButton"));

        // The password dialog is looked for among the login dialog's children, and it is rejected
        // again so that the next case starts without it.
        auto *pw = dlg.findChild<TfrmPassword *>();
        if (c.message.isEmpty()) {
            ASSERT_NE(pw, nullptr) << c.name;
            EXPECT_TRUE(pw->isVisible());
            EXPECT_EQ(pw->findChild<QLabel *>("userNameLabel")->text(), "bob");
            EXPECT_TRUE(prompter().shown().isEmpty());
            pw->reject();
        } else {
            EXPECT_EQ(pw, nullptr);
            ASSERT_EQ(prompter().shown().size(), 1) << c.name;
            EXPECT_EQ(prompter().shown()[0].text, c.message);
            EXPECT_EQ(prompter().shown()[0].caption, QStringLiteral("登录消息"));
            EXPECT_EQ(prompter().shown()[0].icon, Icon::Warning);
        }
        // The login dialog stays open in every case.
        EXPECT_TRUE(dlg.isVisible());
    }
}
