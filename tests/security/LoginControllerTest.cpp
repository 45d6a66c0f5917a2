/*
 * Checks the login controller on both database engines through its open, confirm and cancel calls.
 * open reads the settings and the users table, building the table with default accounts when the
 * catalog has none. confirm and cancel return the next Step and update the shared context user,
 * the settings file and the operation log. A last test shows that changing another account's
 * password leaves the session user alone.
 */
#include "security/LoginController.h"
#include "security/PasswordChange.h"
#include "security/SecurityFixture.h"
#include "security/UserAccounts.h"

using namespace vek;
using Step = LoginController::Step;
using vek::test::addUser;

namespace {

class LoginControllerTest : public test::SecurityTest {};

// Fixture variant that builds no catalog, so the users table is absent when the controller opens.
class LoginWithoutUsersTable : public test::SecurityTest {
protected:
    bool withCatalog() const override { return false; }
};

} // namespace

TEST_P(LoginWithoutUsersTable, OpeningMakesTheTableWithItsDefaultAccounts)
{
    LoginController c(ctx());
    c.open();
    EXPECT_EQ(c.userList(), (QStringList{"admin", "user", "guest"}));
    // Of the default accounts, guest does not accept an empty password and the step stays. admin
    // does accept it and logs in at level 0.
    EXPECT_EQ(c.confirm("guest", ""), Step::Stay);
    EXPECT_EQ(c.confirm("admin", ""), Step::LoggedIn);
    EXPECT_EQ(ctx().user.name, "admin");
    EXPECT_EQ(ctx().user.level, 0);
}

TEST_P(LoginControllerTest, AnExistingUsersTableIsKept)
{
    addUser(db(), "bob", QString(""));
    LoginController c(ctx());
    c.open();
    // The existing table keeps its rows: only admin and the added bob are listed, without the
    // defaults made for an absent table.
    EXPECT_EQ(c.userList(), (QStringList{"admin", "bob"}));
}

TEST_P(LoginControllerTest, PresetNameFromTheSettings)
{
    addUser(db(), "bob", QString(""));
    // One case holds the two settings entries, the session's current name, and the name and list
    // index the controller should preset.
    struct Case {
        const char *splash;    // Splash/UserName, nullptr: absent
        const char *lastName;  // Login/UserName
        const char *current;   // current user name
        QString preset;
        int index;
    };
    const QList<Case> cases = {
        // The default name is no user of a fresh catalog: its first account stands in.
        {nullptr, nullptr, "", "admin", 0},
        {"1", "bob", "", "bob", 1},
        {nullptr, "bob", "admin", "admin", 0},
        {nullptr, "bob", "carol", "admin", 0},
        {"0", "bob", "admin", "", -1},
    };
    // Traced: with the splash switch at 1, the last login name bob is preset at index 1. Without
    // the switch, the current name wins when it is an account (admin, 0). The unknown current name
    // carol falls back to the first account. With the switch at 0, nothing is preset and the index
    // is -1.
    for (const Case &k : cases) {
        // Both keys are cleared first so that no value from the previous case carries over.
        env->ini.removeKey("Splash", "UserName");
        env->ini.removeKey("Login", "UserName");
        if (k.splash)
            env->ini.setValue("Splash", "UserName", k.splash);
        if (k.lastName)
            env->ini.setValue("Login", "UserName", k.lastName);
        ctx().user.name = k.current;
        LoginController c(ctx());
        c.open();
        EXPECT_EQ(c.presetName(), k.preset) << k.current;
        EXPECT_EQ(c.presetIndex(), k.index) << k.current;
        EXPECT_TRUE(c.useUserList());
    }

    // With the user list turned off in the settings, the name is typed and the controller leaves
    // its list empty.
    env->ini.setValue("vek2000", "UserList", "0");
    LoginController typed(ctx());
    typed.open();
    EXPECT_FALSE(typed.useUserList());
    EXPECT_TRUE(typed.userList().isEmpty());
}

TEST_P(LoginControllerTest, SuccessSetsTheUserAndRemembersTheName)
{
    addUser(db(), "bob", PasswordHash::hash("pw"), "2", QStringLiteral("教研组"));
    LoginController c(ctx());
    c.open();
    EXPECT_EQ(c.confirm("bob", "pw"), Step::LoggedIn);
    EXPECT_TRUE(c.result());
    EXPECT_EQ(ctx().user.name, "bob");
    EXPECT_EQ(ctx().user.level, 2);
    EXPECT_EQ(ctx().user.group, QStringLiteral("教研组"));
    // Reading through a new IniFile on the same path checks that the name reached the settings
    // file.
    EXPECT_EQ(IniFile(env->ini.path()).value("Login", "UserName"), "bob");
    EXPECT_TRUE(prompter().shown().isEmpty());
}

TEST_P(LoginControllerTest, AtLeastOneAttemptWhateverTheSetting)
{
    // A login count of 0 is raised to one attempt, so the first wrong password already gives up.
    env->ini.setValue("vek2000", "LoginCount", "0");
    LoginController c(ctx());
    c.open();
    EXPECT_EQ(c.maxAttempts(), 1);
    EXPECT_EQ(c.confirm("admin", "wrong"), Step::GaveUp);
    EXPECT_FALSE(c.terminateProgram()); // UserCancel defaults to false
    EXPECT_EQ(prompter().lastText(), QStringLiteral("登录失败，请于管理员联系!"));
}

TEST_P(LoginControllerTest, GivingUpOrCancellingLeavesNobodyLoggedIn)
{
    // Both ways out start from a logged-in admin with one attempt allowed.
    for (bool cancel : {false, true}) {
        ctx().user = CurrentUser{"admin", 0, QStringLiteral("管理组"), false};
        env->ini.setValue("vek2000", "LoginCount", "1");
        LoginController c(ctx());
        c.open();
        const Step s = cancel ? c.cancel() : c.confirm("admin", "wrong");
        EXPECT_EQ(s, cancel ? Step::Cancelled : Step::GaveUp);
        EXPECT_FALSE(ctx().user.loggedIn());
        // Either way the session ends at level 1 with no group, not at admin's level 0.
        EXPECT_EQ(ctx().user.level, 1) << "cancel " << cancel;
        EXPECT_TRUE(ctx().user.group.isEmpty());
    }
    // The cancel was logged under the name the session had.
    const auto rows = test::logRows(db());
    // Only the cancel writes a log row; giving up after a wrong password writes none.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].kind, QStringLiteral("取消登录"));
    EXPECT_EQ(rows[0].user, "admin");
}

TEST_P(LoginControllerTest, CheckingAnotherAccountsPasswordChangesNoSession)
{
    addUser(db(), "root2", PasswordHash::hash("old"), "0", QStringLiteral("管理组"));
    ctx().user = CurrentUser{"guest", 2, {}, false};
    // The change targets root2 while guest stays the session user.
    PasswordChange change(ctx(), "root2");
    // New passwords that differ give Mismatch. Matching ones, with the right old password, give
    // Changed.
    EXPECT_EQ(change.submit("old", "n1", "n2"), PasswordChange::Result::Mismatch);
    EXPECT_EQ(change.submit("old", "n1", "n1"), PasswordChange::Result::Changed);
    EXPECT_EQ(ctx().user.name, "guest");
    EXPECT_EQ(ctx().user.level, 2);
    EXPECT_TRUE(ctx().user.group.isEmpty());
    EXPECT_TRUE(UserAccounts(db()).checkPassword("root2", "n1"));
}

// Each parameterized suite is run once per engine.
VEK_BOTH_ENGINES(LoginWithoutUsersTable);
VEK_BOTH_ENGINES(LoginControllerTest);
