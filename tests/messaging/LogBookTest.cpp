/*
 * Checks LogBook and OnlineUsers against the six log entries and three titles the fixture seeds.
 * Level 0 sees every entry in ascending 编号 order and every title. Levels 1 and 2 see only entries
 * whose user matches their name regardless of case, newest first, and only the titles they own.
 * Deleting is checked per level the same way. The online pages are checked against the
 * environment's clock.
 */
#include "messaging/LogFixture.h"

#include "messaging/LogBook.h"
#include "messaging/OnlineUsers.h"
#include "security/Permissions.h"

using namespace vek;

namespace {

class LogBookTest : public test::LogFixture {};

using Numbers = QList<qint64>;

} // namespace

TEST_P(LogBookTest, SystemUsersSeeAllOthersTheirOwnNewestFirst)
{
    const LogBook admin(db(), as("admin", 0));
    EXPECT_EQ(admin.numbers(admin.view()), (Numbers{1, 2, 3, 4, 5, 6}));
    // allEntries() gives the same unfiltered view as view() with no argument.
    EXPECT_EQ(admin.numbers(admin.view(LogBook::allEntries())), (Numbers{1, 2, 3, 4, 5, 6}));
    // Entry 5 has an empty title and entries 3 and 4 have other titles, so only 1, 2 and 6 remain.
    EXPECT_EQ(admin.numbers(admin.view("学生档案")), (Numbers{1, 2, 6}));
    // The apostrophe must reach the query as data and match entry 3 exactly.
    EXPECT_EQ(admin.numbers(admin.view("O'Brien")), (Numbers{3}));
    // A title nobody logged gives an empty view, not an error.
    EXPECT_TRUE(admin.numbers(admin.view("没有记录")).isEmpty());
    QStringList titles = admin.titles();
    // The order of titles() is not part of what is checked, so the list is sorted first.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"O'Brien", "学生档案", "教师档案"}));

    // Names compare without case; the level decides, not the name.
    for (int level : {1, 2}) {
        const LogBook teacher(db(), as("Teacher", level));
        // Entries 2, 3 and 5 were written as teacher, teacher and TEACHER; newest first they come
        // out as 5, 3, 2.
        EXPECT_EQ(teacher.numbers(teacher.view()), (Numbers{5, 3, 2}));
        EXPECT_EQ(teacher.numbers(teacher.view("学生档案")), (Numbers{2}));
        // Only O'Brien has teacher as its Owner in usys_system.
        EXPECT_EQ(teacher.titles(), QStringList{"O'Brien"}) << "only what the user owns";
        EXPECT_FALSE(teacher.mayDelete());
    }
}

TEST_P(LogBookTest, DeletingNeedsASystemUserAndKeepsToTheView)
{
    LogBook teacher(db(), as("teacher", 1));
    EXPECT_THROW(teacher.deleteEntry(2), PermissionDenied);
    EXPECT_THROW(teacher.deleteAll(teacher.view()), PermissionDenied);
    // Both refusals come before anything is removed, so all six entries remain.
    EXPECT_EQ(left().size(), 6);

    LogBook admin(db(), as("admin", 0));
    admin.deleteEntry(4);
    // deleteAll returns how many rows it removed: with 4 gone, the 学生档案 view still holds 1, 2 and
    // 6.
    EXPECT_EQ(admin.deleteAll(admin.view("学生档案")), 3);
    EXPECT_EQ(left(), (Numbers{3, 5}));
    // The remaining 3 and 5 make up the whole unfiltered view.
    EXPECT_EQ(admin.deleteAll(admin.view()), 2);
    EXPECT_TRUE(left().isEmpty());
}

TEST_P(LogBookTest, OnlinePagesSplitLiveSessionsFromTheRest)
{
    // Now is 2024-03-08 09:30:15; a session not seen for three minutes is gone.
    struct Session {
        const char *user, *computer, *seen;
        bool on;
    } sessions[] = {{"admin", "PC1", "2024-03-08 09:29:50", true},
                    {"teacher", "PC2", "2024-03-08 09:10:00", true},
                    {"guest", "PC3", "2024-03-08 09:29:00", false}};
    // Every row has the same login time and count; only the stored flag and the last-seen time
    // vary.
    for (const Session &s : sessions)
        Query::run(db(),
                   "INSERT INTO usys_online (用户, 计算机名称, 在线情况, 最后一次在线时间, 登录时间, 登录次数) "
                   "VALUES (:u, :c, :o, :s, '2024-03-08 08:00:00', 1)",
                   {{":u", s.user}, {":c", s.computer}, {":o", s.on}, {":s", s.seen}});
    const OnlineUsers online(db(), env->clock);
    auto users = [&](OnlineState::Page page) {
        QStringList out;
        for (const OnlineUsers::Row &r : online.rows(page))
            out << QString("%1@%2:%3").arg(r.user, r.computer, r.online ? "on" : "off");
        return out;
    };
    EXPECT_EQ(users(OnlineState::Page::Online), QStringList{"admin@PC1:on"});
    QStringList offline = users(OnlineState::Page::Offline);
    // The order of the Offline page is not checked, so the list is sorted first.
    offline.sort();
    EXPECT_EQ(offline, (QStringList{"guest@PC3:off", "teacher@PC2:off"}));
    const QStringList all = users(OnlineState::Page::All);
    ASSERT_EQ(all.size(), 3);
    // Only the first place is checked: the live session leads the All page.
    EXPECT_EQ(all.first(), "admin@PC1:on");
}

VEK_BOTH_ENGINES(LogBookTest);
