/*
 * Tests the user manager and group manager windows with mouse clicks, over a database holding
 * admin, boss at level 0, and bob at level 1 in group 教师. The context comes from a SecurityEnv,
 * whose prompter scripts answers and records every message, and its user is set to admin at level
 * 0 before each test. Editors and the rights window open modally, so each test arms onModal before
 * the click that opens them, and the handler then runs inside the modal loop. select() makes a
 * named account current and asserts that the manager reports it.
 */
#include "security/RightsFixture.h"
#include "security/SecurityFixture.h"

#include "security/UserAccounts.h"
#include "security/UserGroups.h"
#include "security/ui/TfrmAddModiUser.h"
#include "security/ui/TfrmUserGroup.h"
#include "security/ui/TfrmUserManger.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace vek;

namespace {

// Looks a widget up by a Latin-1 name. A miss is a non-fatal failure that returns nullptr.
template <typename T = QWidget>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Clicks a named push button at its centre. A missing button ends the helper with a fatal failure.
void click(QWidget *dialog, const char *button)
{
    auto *b = child<QPushButton>(dialog, button);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Fills the user editor shown modally and confirms; the editor is cancelled when it
// stays open (a refusal).
void fillEditor(const QString &name, int level, const QString &group, const QString &password)
{
    // Must be armed before the click that opens the editor, because the editor's modal loop blocks
    // that click until the editor closes.
    test::onModal([=](QDialog *dlg) {
        child<QLineEdit>(dlg, "edtName")->setText(name);
        child<QComboBox>(dlg, "cboLevel")->setCurrentIndex(level);
        child<QComboBox>(dlg, "cboGroup")->setEditText(group);
        child<QLineEdit>(dlg, "edtPassword")->setText(password);
        click(dlg, "btnOk");
        // A refused entry leaves the editor open after OK. Rejecting it here hands control back to
        // the test instead of waiting for onModal's three-second net.
        if (dlg->isVisible())
            dlg->reject();
    });
}

class UserWindows : public test::RightsFixture {
protected:
    void SetUp() override
    {
        RightsFixture::SetUp();
        if (IsSkipped())
            return;
        addUser("boss", "0");
        addUser("bob", "1", QStringLiteral("教师"));
        // Built after the users exist. Its context user is then replaced by admin at level 0, and
        // ctx points into env so tests can change the logged-in user.
        env = std::make_unique<test::SecurityEnv>(db(), testDb().dir());
        env->ctx.user = user("admin", 0);
        ctx = &env->ctx;
    }

    // The manager on screen with the account name current.
    void select(TfrmUserManger &dlg, const QString &name)
    {
        // The last row whose first column equals name becomes current, and the manager's current()
        // must then agree.
        auto *grid = child<QTableWidget>(&dlg, "grid");
        for (int i = 0; i < grid->rowCount(); ++i)
            if (grid->item(i, 0)->text() == name)
                grid->setCurrentCell(i, 0);
        ASSERT_EQ(dlg.current()->name, name);
    }
    QStringList uids()
    {
        QStringList out;
        // Ordered by id so the tests can compare whole lists in insertion order.
        Query q(db(), "SELECT uid FROM usys_Users ORDER BY id");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<test::SecurityEnv> env;
    AppContext *ctx = nullptr;
    test::CheapHashing cheap;
};

} // namespace

TEST_P(UserWindows, ButtonsFollowTheCurrentRow)
{
    TfrmUserManger dlg(*ctx);
    ASSERT_TRUE(dlg.reload());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "用户管理");
    auto *grid = child<QTableWidget>(&dlg, "grid");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "用户名称");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "级别定义");
    EXPECT_EQ(child(&dlg, "btnRights")->toolTip(), "权限设置");
    EXPECT_EQ(dlg.current()->name, "bob") << "the last row";

    struct Case {
        const char *name;
        bool remove, rights;
    } cases[] = {{"admin", false, false}, {"boss", true, false}, {"bob", true, true}};
    for (const Case &c : cases) {
        select(dlg, c.name);
        EXPECT_EQ(child(&dlg, "btnDelete")->isEnabled(), c.remove) << c.name;
        EXPECT_EQ(child(&dlg, "btnRights")->isEnabled(), c.rights) << c.name;
    }
    // The logged-in name compares without case or blanks.
    ctx->user.name = " BOB ";
    // Moving away and back makes the manager re-evaluate bob's row against the new name. That name
    // now counts as the logged-in account, so bob cannot be deleted.
    select(dlg, "boss");
    select(dlg, "bob");
    EXPECT_FALSE(child(&dlg, "btnDelete")->isEnabled());
}

TEST_P(UserWindows, DeleteAsksWithNoAsDefault)
{
    // Grants bob a right so that deleting him can be seen to remove his rights rows too.
    const int appId = addResource("学生档案", "学生", "0", "bob", false);
    grant(appId, "bob", rights("b"));
    TfrmUserManger dlg(*ctx);
    ASSERT_TRUE(dlg.reload());
    dlg.show();
    select(dlg, "bob");
    // No is scripted first, so the first click asks the question and keeps all three accounts.
    env->prompter.answerNext(Prompter::Answer::No);
    click(&dlg, "btnDelete");
    ASSERT_EQ(env->prompter.shown().size(), 1);
    EXPECT_EQ(env->prompter.shown()[0].caption, "系统提示！");
    EXPECT_EQ(env->prompter.shown()[0].text, "确定要删除用户:bob吗？");
    // The question defaults to No.
    EXPECT_EQ(env->prompter.shown()[0].buttons, Prompter::Buttons::YesNoNoFirst);
    EXPECT_EQ(uids(), (QStringList{"admin", "boss", "bob"}));

    env->prompter.answerNext(Prompter::Answer::Yes);
    click(&dlg, "btnDelete");
    EXPECT_EQ(uids(), (QStringList{"admin", "boss"}));
    // Deleting the account also deletes its rights rows, and the grid drops to two accounts.
    EXPECT_TRUE(rightsRows().isEmpty());
    EXPECT_EQ(dlg.users().size(), 2);
    EXPECT_TRUE(env->prompter.allAnswersUsed());
}

TEST_P(UserWindows, EditorAddsAndRefusesWithTheMessages)
{
    TfrmUserManger dlg(*ctx);
    ASSERT_TRUE(dlg.reload());
    dlg.show();

    // A blank name is refused with a warning, and BOB is refused with an error because bob exists
    // regardless of case. Neither adds an account.
    fillEditor(" ", 1, {}, {});
    click(&dlg, "btnAdd");
    fillEditor("BOB", 1, {}, {});
    click(&dlg, "btnAdd");
    ASSERT_EQ(env->prompter.shown().size(), 2);
    EXPECT_EQ(env->prompter.shown()[0].text, "用户名称不能为空，请检查!");
    EXPECT_EQ(env->prompter.shown()[0].icon, Prompter::Icon::Warning);
    EXPECT_EQ(env->prompter.shown()[1].text, "用户[BOB]已存在，请选择输入其他用户名!");
    EXPECT_EQ(env->prompter.shown()[1].icon, Prompter::Icon::Error);
    EXPECT_EQ(uids().size(), 3);

    env->prompter.clear();
    // Level index 0 is shown as 系统用户. The new account becomes current and its password checks.
    fillEditor(QStringLiteral("李老师"), 0, QStringLiteral("教师"), "pw");
    click(&dlg, "btnAdd");
    EXPECT_EQ(env->prompter.texts(), QStringList{"用户李老师添加完成!"});
    EXPECT_EQ(env->prompter.shown()[0].caption, "系统提示！");
    EXPECT_EQ(dlg.current()->name, QStringLiteral("李老师")) << "the new row is current";
    EXPECT_EQ(dlg.current()->levelText, "系统用户");
    EXPECT_TRUE(UserAccounts(db()).checkPassword(QStringLiteral("李老师"), "pw"));
}

TEST_P(UserWindows, ChangingTheOwnAccountKeepsPasswordAndSession)
{
    // admin is given a known password hash so the test can check that the rename keeps it.
    Query::run(db(), "UPDATE usys_Users SET pwd = :p WHERE uid = 'admin'", {{":p", PasswordHash::hash("pw")}});
    TfrmUserManger dlg(*ctx);
    ASSERT_TRUE(dlg.reload());
    dlg.show();
    select(dlg, "admin");
    // The editor opened on an existing row shows its name and level but leaves the password empty,
    // and only the name is changed.
    test::onModal([](QDialog *editor) {
        EXPECT_EQ(editor->windowTitle(), "新添用户");
        EXPECT_EQ(child<QLineEdit>(editor, "edtName")->text(), "admin");
        EXPECT_EQ(child<QLineEdit>(editor, "edtPassword")->text(), "") << "a hash is never shown";
        EXPECT_EQ(child<QComboBox>(editor, "cboLevel")->currentText(), "系统用户");
        child<QLineEdit>(editor, "edtName")->setText("chief");
        click(editor, "btnOk");
    });
    click(&dlg, "btnModify");
    EXPECT_EQ(env->prompter.texts(), QStringList{"用户chief修改完成!"});
    // Renaming the logged-in account updates the session's user name, the password still checks,
    // and the renamed row still cannot be deleted.
    EXPECT_EQ(ctx->user.name, "chief");
    EXPECT_EQ(dlg.current()->name, "chief");
    EXPECT_TRUE(UserAccounts(db()).checkPassword("chief", "pw"));
    EXPECT_FALSE(child(&dlg, "btnDelete")->isEnabled());
}

TEST_P(UserWindows, RightsOpenForOrdinaryUsers)
{
    TfrmUserManger dlg(*ctx);
    ASSERT_TRUE(dlg.reload());
    dlg.show();
    select(dlg, "bob");
    QString title;
    test::onModal([&](QDialog *rights) {
        // Records the title and the user label, then rejects so the click can return.
        title = rights->windowTitle() + "/" + rights->findChild<QWidget *>("lblUser")->property("text").toString();
        rights->reject();
    });
    click(&dlg, "btnRights");
    EXPECT_EQ(title, "权限设置/bob");
}

TEST_P(UserWindows, GroupsAreEditedInPlaceAndDeletedAfterAQuestion)
{
    TfrmUserGroup dlg(*ctx);
    ASSERT_TRUE(dlg.reload());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "用户组管理");
    auto *grid = child<QTableWidget>(&dlg, "grid");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "用户组名称");

    click(&dlg, "btnAdd");
    ASSERT_EQ(grid->rowCount(), 1);
    // Editing a cell and then processing events stores the new group.
    grid->item(0, 0)->setText(QStringLiteral("教师"));
    QApplication::processEvents();
    EXPECT_EQ(UserGroups(db(), ctx->user).names(), QStringList{"教师"});

    // A rename carries to the members.
    grid->item(0, 0)->setText(QStringLiteral("老师"));
    QApplication::processEvents();
    // bob's group field follows the rename from 教师 to 老师.
    EXPECT_EQ(Query::scalar(db(), "SELECT ugroup FROM usys_Users WHERE uid = 'bob'").toString(), "老师");

    // A second group of the same name is refused and not stored.
    click(&dlg, "btnAdd");
    grid->item(1, 0)->setText(QStringLiteral("老师"));
    QApplication::processEvents();
    EXPECT_EQ(env->prompter.lastText(), "用户组[老师]已存在，请选择输入其他名称!");
    // The refused row is removed from the grid again.
    EXPECT_EQ(grid->rowCount(), 1);

    grid->setCurrentCell(0, 0);
    // The first delete, answered No, keeps the row. The second, answered Yes, empties both the
    // grid and the store.
    env->prompter.answerNext(Prompter::Answer::No);
    click(&dlg, "btnDelete");
    EXPECT_EQ(env->prompter.shown().last().text, "确定要删除用户组:老师吗？");
    EXPECT_EQ(env->prompter.shown().last().buttons, Prompter::Buttons::YesNoNoFirst);
    EXPECT_EQ(grid->rowCount(), 1);
    env->prompter.answerNext(Prompter::Answer::Yes);
    click(&dlg, "btnDelete");
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(UserGroups(db(), ctx->user).names().isEmpty());
}

TEST_P(UserWindows, OnlySystemUsersGetTheList)
{
    // bob at level 1 is refused before any dialog opens. onModal would record one if it did.
    ctx->user = user("bob", 1);
    bool opened = false;
    test::onModal([&](QDialog *dlg) {
        opened = true;
        dlg->reject();
    });
    ShowUserManagement(*ctx);
    EXPECT_FALSE(opened);
    EXPECT_EQ(env->prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！");
}

VEK_BOTH_ENGINES(UserWindows);
