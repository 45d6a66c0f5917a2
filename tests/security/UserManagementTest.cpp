/*
 * Checks account and group administration on both engines. Users are added, modified and removed
 * through UserManagement, and groups are added, renamed and removed through UserGroups. Each
 * operation either throws UserRefused carrying the message shown to the user, throws
 * PermissionDenied for a caller who is not a system user, or changes the users table. Renames and
 * deletes also change the rights, field-display and resource-owner tables, and a failed rename
 * leaves all of them unchanged.
 */
#include "security/RightsFixture.h"
#include "security/SecurityFixture.h"

#include "security/Permissions.h"
#include "security/UserAccounts.h"
#include "security/UserGroups.h"
#include "security/UserManagement.h"

#include <QSqlQuery>

using namespace vek;

namespace {

class UserManagementTest : public test::RightsFixture {
protected:
    // Acts as the given user and level; the default is admin at level 0, the system-user level.
    UserManagement manage(const QString &as = QStringLiteral("admin"), int level = 0)
    {
        return UserManagement(db(), CurrentUser{as, level});
    }
    // Looks up an account's id by its exact uid.
    int idOf(const QString &uid)
    {
        return Query::scalar(db(), "SELECT id FROM usys_Users WHERE uid = :u", {{":u", uid}}).toInt();
    }
    // Collects the first column of a query, sorted, so comparisons do not depend on row order.
    QStringList column(const QString &sql)
    {
        QStringList out;
        Query q(db(), sql);
        while (q.next())
            out << q.value(0).toString();
        out.sort();
        return out;
    }
    // The message of the refusal op throws, or "" when it passes.
    template <typename Op>
    QString refusal(Op op)
    {
        try {
            op();
        } catch (const UserRefused &e) {
            return e.message();
        }
        return {};
    }

    // Held as a member so that it lives for the whole test.
    test::CheapHashing cheap;
};

} // namespace

TEST_P(UserManagementTest, AddChecksTheNameAndStoresAHash)
{
    addUser("Teacher", "1");
    UserManagement m = manage();
    struct Case {
        QString name;
        QString message;
    } cases[] = {
        {"   ", "用户名称不能为空，请检查!"},
        {"teacher", "用户[teacher]已存在，请选择输入其他用户名!"},
        {" TEACHER ", "用户[TEACHER]已存在，请选择输入其他用户名!"},
        {"ADMIN", "用户[ADMIN]已存在，请选择输入其他用户名!"},
        {QString(17, QChar(u'张')), "用户名称不能超过16个字符!"},
    };
    // Traced: a blank name is empty once trimmed. teacher, TEACHER with blanks around it, and
    // ADMIN clash with existing accounts whatever their case, and the message shows the trimmed
    // name as typed. Seventeen characters is one over the limit of 16.
    for (const Case &c : cases)
        EXPECT_EQ(refusal([&] { m.add({c.name, 1, {}, "pw"}); }), c.message) << c.name.toStdString();
    // A group name of 21 characters is refused against a limit of 20.
    EXPECT_EQ(refusal([&] { m.add({"li", 1, QString(21, QChar(u'组')), "pw"}); }), "用户组名称不能超过20个字符!");
    // No refused add stored a row, so only admin and Teacher are there.
    EXPECT_EQ(manage().users().size(), 2);

    // The name is stored trimmed, and add returns the new id.
    const int id = m.add({" 李老师 ", 0, QStringLiteral("教师"), "secret"});
    const int open = m.add({"wang", 1, {}, ""});
    const QList<ManagedUser> users = m.users();
    ASSERT_EQ(users.size(), 4);
    EXPECT_EQ(users[2].id, id);
    EXPECT_EQ(users[2].name, QStringLiteral("李老师"));
    EXPECT_EQ(users[2].level, 0);
    EXPECT_EQ(users[2].levelText, "系统用户");
    EXPECT_EQ(users[2].group, "教师");
    EXPECT_EQ(users[3].levelText, "普通用户");

    UserAccounts accounts(db());
    // The password is stored as a hash and checked against it, and an empty password does not open
    // this account.
    EXPECT_TRUE(PasswordHash::isHash(test::storedPassword(db(), QStringLiteral("李老师")).toString()));
    EXPECT_TRUE(accounts.checkPassword(QStringLiteral("李老师"), "secret"));
    EXPECT_FALSE(accounts.checkPassword(QStringLiteral("李老师"), ""));
    // An empty password is the empty text.
    EXPECT_EQ(test::storedPassword(db(), "wang").toString(), "");
    EXPECT_TRUE(accounts.checkPassword("wang", ""));
    // A later add gets a larger id.
    EXPECT_GT(open, id);
}

TEST_P(UserManagementTest, OnlySystemUsersChangeAccounts)
{
    addUser("bob", "1");
    UserManagement m = manage("bob", 1);
    // A level-1 user is refused every change, even raising its own level, and the table keeps its
    // names and levels.
    EXPECT_THROW(m.add({"eve", 0, {}, ""}), PermissionDenied);
    EXPECT_THROW(m.modify(idOf("bob"), {"bob", 0, {}, ""}), PermissionDenied);
    EXPECT_THROW(m.remove(idOf("admin")), PermissionDenied);
    EXPECT_EQ(column("SELECT uid FROM usys_Users"), (QStringList{"admin", "bob"}));
    EXPECT_EQ(column("SELECT ulevel FROM usys_Users"), (QStringList{"0", "1"}));
}

TEST_P(UserManagementTest, BlankPasswordOnAChangeKeepsTheOldOne)
{
    UserManagement m = manage();
    const int id = m.add({"bob", 1, {}, "old"});
    // An empty password on modify keeps the stored hash while the group still changes; a non-empty
    // password replaces it.
    m.modify(id, {"bob", 1, "教师", ""});
    UserAccounts accounts(db());
    EXPECT_TRUE(accounts.checkPassword("bob", "old"));
    m.modify(id, {"bob", 1, "教师", "new"});
    EXPECT_FALSE(accounts.checkPassword("bob", "old"));
    EXPECT_TRUE(accounts.checkPassword("bob", "new"));
    EXPECT_EQ(m.users().last().group, "教师");
}

TEST_P(UserManagementTest, RenameCarriesRightsAndOwnedResources)
{
    addUser("bob", "1");
    addUser("carol", "1");
    // The owner is stored as BOB with a trailing blank, and one grant goes to Bob. Both follow the
    // rename, so names are matched regardless of case and surrounding blanks.
    const int mine = addResource("学生档案", "学生", "0", "BOB ", false);
    const int other = addResource("教师档案", "教师", "1", "carol", false);
    grant(mine, "bob", rights("bu"));
    grant(other, "Bob", rights("b"));
    grant(other, "carol", rights("b"));
    grantField(other, "bob", "姓名", true, false);

    UserManagement m = manage();
    // Another user's name, in any case, is taken; its own (in other case) is not.
    EXPECT_EQ(refusal([&] { m.modify(idOf("bob"), {"Carol", 1, {}, ""}); }), "用户[Carol]已存在，请选择输入其他用户名!");
    // Renaming bob to Robert rewrites the account, the rights rows on both resources, the
    // field-display row and the owned resource; carol's rows stay.
    m.modify(idOf("bob"), {"Robert", 1, {}, ""});

    EXPECT_EQ(column("SELECT uid FROM usys_Users"), (QStringList{"Robert", "admin", "carol"}));
    // Each expected entry joins the resource id, the user and the rights string, in the form that
    // rightsRows returns.
    QStringList expected{QString("%1/Robert/110000").arg(mine), QString("%1/Robert/100000").arg(other),
                         QString("%1/carol/100000").arg(other)};
    expected.sort();
    EXPECT_EQ(rightsRows(), expected);
    EXPECT_EQ(column("SELECT Uid FROM usys_dispfield"), QStringList{"Robert"});
    EXPECT_EQ(column("SELECT Owner FROM usys_system"), (QStringList{"Robert", "carol"}));
}

TEST_P(UserManagementTest, RenameIsAllOrNothing)
{
    addUser("bob", "1");
    const int mine = addResource("学生档案", "学生", "0", "bob", false);
    grant(mine, "bob", rights("b"));
    // The last statement of the cascade fails.
    if (GetParam() == Engine::Sqlite) {
        // SQLite gets a trigger that aborts any update of usys_system, and the other engine gets a
        // check that forbids the new owner name. Either way the owner update fails.
        QSqlQuery raw(db().database());
        ASSERT_TRUE(raw.exec("CREATE TRIGGER no_owner BEFORE UPDATE ON usys_system BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    } else
        Query::run(db(), "ALTER TABLE usys_system ADD CONSTRAINT no_owner CHECK (Owner <> 'robert')");

    // The failure reaches the caller as DbError, and the transaction is unwound back to depth 0.
    EXPECT_THROW(manage().modify(idOf("bob"), {"robert", 1, {}, "new"}), DbError);
    EXPECT_EQ(db().transactionDepth(), 0);
    // Name, rights and password are all as before, even though the new password was part of the
    // same change.
    EXPECT_EQ(column("SELECT uid FROM usys_Users"), (QStringList{"admin", "bob"}));
    EXPECT_EQ(rightsRows(), QStringList{QString("%1/bob/100000").arg(mine)});
    EXPECT_EQ(test::storedPassword(db(), "bob").toString(), "");
}

TEST_P(UserManagementTest, DeleteDropsRightsAndFreesResources)
{
    addUser("bob", "1");
    addUser("carol", "1");
    const int mine = addResource("学生档案", "学生", "0", "Bob", false);
    const int other = addResource("教师档案", "教师", "1", "carol", false);
    grant(mine, "bob", rights("b"));
    grant(other, "bob", rights("b"));
    grant(other, "carol", rights("bu"));
    grantField(other, "BOB", "姓名", true, false);
    grantField(other, "carol", "姓名", true, true);

    // Removing bob drops his rights and field rows whatever the case of the name. The resource he
    // owned, stored under Bob, gets a NULL owner, and carol's resource and rows stay.
    manage().remove(idOf("bob"));
    EXPECT_EQ(column("SELECT uid FROM usys_Users"), (QStringList{"admin", "carol"}));
    EXPECT_EQ(rightsRows(), QStringList{QString("%1/carol/110000").arg(other)});
    EXPECT_EQ(column("SELECT Uid FROM usys_dispfield"), QStringList{"carol"});
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM usys_system WHERE Owner IS NULL").toInt(), 1);
    EXPECT_EQ(Query::scalar(db(), "SELECT Owner FROM usys_system WHERE id = :i", {{":i", other}}).toString(), "carol");

    // A new account of the old name starts with nothing.
    const int again = manage().add({"bob", 1, {}, ""});
    // The rights rows are gone, so the new bob cannot see the resource the old one owned.
    EXPECT_FALSE(Permissions(db(), CurrentUser{"bob", 1}).isResourceVisible(mine));
    EXPECT_GT(again, 0);
}

TEST_P(UserManagementTest, CurrentAndLastSystemUserStay)
{
    addUser("boss", "0");
    addUser("bob", "1");
    // The current user, whatever the case and blanks.
    EXPECT_EQ(refusal([&] { manage(" ADMIN ").remove(idOf("admin")); }), "不能删除当前用户");

    UserManagement m = manage("boss");
    // Acting as boss, a different user, admin may be deleted.
    EXPECT_EQ(refusal([&] { m.remove(idOf("admin")); }), "");
    // boss is now the only system user: neither deleted nor demoted, by anyone.
    EXPECT_EQ(refusal([&] { manage("other").remove(idOf("boss")); }), "不能删除最后一个系统用户!");
    EXPECT_EQ(refusal([&] { m.modify(idOf("boss"), {"boss", 1, {}, ""}); }),
              "至少要保留一个系统用户，不能修改最后一个系统用户的级别!");
    EXPECT_EQ(column("SELECT uid FROM usys_Users"), (QStringList{"bob", "boss"}));
    // With a second system user the first may go.
    m.modify(idOf("bob"), {"bob", 0, {}, ""});
    m.modify(idOf("boss"), {"boss", 1, {}, ""});
    EXPECT_EQ(column("SELECT ulevel FROM usys_Users"), (QStringList{"0", "1"}));
}

TEST_P(UserManagementTest, GroupRenameCarriesToMembers)
{
    addUser("bob", "1", "教师");
    addUser("carol", "1", "学生");
    UserGroups groups(db(), CurrentUser{"admin", 0});
    groups.add("学生");
    groups.add("教师");
    // Group names are trimmed before the duplicate check.
    EXPECT_EQ(refusal([&] { groups.add(" 教师 "); }), "用户组[教师]已存在，请选择输入其他名称!");
    EXPECT_EQ(refusal([&] { groups.add(""); }), "用户组名称不能为空，请检查!");
    EXPECT_EQ(refusal([&] { groups.rename("教师", "学生"); }), "用户组[学生]已存在，请选择输入其他名称!");

    // Renaming a group carries the new name into its members' group text.
    groups.rename("教师", "老师");
    // In pinyin order.
    EXPECT_EQ(groups.names(), (QStringList{"老师", "学生"}));
    // column() sorts by code point, unlike names(), so the member groups come out in a different
    // order here.
    EXPECT_EQ(column("SELECT ugroup FROM usys_Users WHERE uid <> 'admin'"), (QStringList{"学生", "老师"}));

    groups.remove("学生");
    EXPECT_EQ(groups.names(), QStringList{"老师"});
    // Members keep their group text.
    EXPECT_EQ(column("SELECT ugroup FROM usys_Users WHERE uid = 'carol'"), QStringList{"学生"});
    // Groups too can be changed only by a system user.
    EXPECT_THROW(UserGroups(db(), CurrentUser{"bob", 1}).add("x"), PermissionDenied);
}

VEK_BOTH_ENGINES(UserManagementTest);
