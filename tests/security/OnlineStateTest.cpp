/*
 * Checks how the online table tracks sessions. Each login gets its own row, keyed by the session
 * id that markOnline returns. markOffline, stillOnline and the page filters act on those rows, and
 * a test clock decides what counts as recently seen. The helpers read the table directly through
 * SQL, so expectations do not pass back through OnlineState. LoginSession's static hooks are
 * checked in the order relogin, login completed, timer ticks and program end, and also against an
 * older table that lacks the session column.
 */
#include "security/LoginSession.h"
#include "security/OnlineState.h"
#include "security/OperationLog.h"
#include "security/SecurityFixture.h"

#include "platform/DbError.h"

using namespace vek;

namespace {

// One row of the online table, filled in the column order of the SELECT below.
struct OnlineRow {
    QString user, computer, loginTime, lastOnline, session;
    int count = 0;
    bool online = false;
};

// Builds the query from an optional WHERE text, its named binds and an ORDER BY. The default order
// is login count, then user, which the tests index into. Values are read by position, so the
// SELECT list and the OnlineRow fields must stay in the same order.
QList<OnlineRow> onlineRows(TDModule &db, const QString &where = {}, const QVariantMap &binds = {},
                            const QString &orderBy = QStringLiteral("登录次数, 用户"))
{
    QList<OnlineRow> out;
    Query q(db);
    q.prepare("SELECT 用户, 计算机名称, 登录时间, 最后一次在线时间, 会话编号, 登录次数, 在线情况 FROM usys_online"
              + (where.isEmpty() ? QString() : " WHERE " + where) + " ORDER BY " + orderBy);
    for (auto it = binds.begin(); it != binds.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toInt(), q.value(6).toBool()});
    return out;
}

// Runs a page's own condition and ordering with the user name added as the last sort key. Ties
// therefore come out by name, and the results compare as plain lists.
QStringList usersOn(TDModule &db, const OnlineState::Filter &page)
{
    QStringList out;
    for (const OnlineRow &r : onlineRows(db, page.condition, page.binds,
                                         page.orderBy.isEmpty() ? QStringLiteral("用户") : page.orderBy + ", 用户"))
        out << r.user;
    return out;
}

class OnlineStateTest : public test::SecurityTest {
protected:
    // Each call makes a fresh OnlineState over the database and the shared test clock, so nothing
    // is kept between calls.
    OnlineState online() { return OnlineState(db(), env->clock); }
};

} // namespace

TEST_P(OnlineStateTest, EachLoginIsASessionOfItsOwn)
{
    const QString first = online().markOnline("bob", "PC-1");
    auto rows = onlineRows(db());
    ASSERT_EQ(rows.size(), 1);
    // After the first login the row has count 1, is online, carries the clock's starting time as
    // login time and holds the returned session id.
    EXPECT_EQ(rows[0].count, 1);
    EXPECT_TRUE(rows[0].online);
    EXPECT_EQ(rows[0].loginTime, "2024-03-08 09:30:15");
    EXPECT_EQ(rows[0].session, first);

    // A second login of bob on the same computer overwrites nothing, and the first one's
    // exit ends only the first.
    env->clock.advanceSeconds(60);
    const QString second = online().markOnline("bob", "PC-1");
    EXPECT_NE(second, first);
    // markOffline stamps the current clock as the last-online time, here the start plus 60
    // seconds.
    online().markOffline(first);
    rows = onlineRows(db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].session, first);
    EXPECT_FALSE(rows[0].online);
    EXPECT_EQ(rows[0].lastOnline, "2024-03-08 09:31:15");
    // The second row has count 2: the count continues per user and computer across sessions.
    EXPECT_EQ(rows[1].count, 2);
    EXPECT_TRUE(rows[1].online);

    // The ended session gives way to the next login there; other users and computers keep theirs.
    online().markOnline("carol", "PC-1");
    online().markOnline("bob", "PC-2");
    // BOB in capitals matches bob: it takes the place of the ended first session on PC-1 and
    // continues the count to 3.
    online().markOnline("BOB", "PC-1");
    rows = onlineRows(db(), "计算机名称 = 'PC-1'");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].user + rows[0].loginTime, "carol2024-03-08 09:31:15");
    EXPECT_EQ(rows[1].session, second);
    EXPECT_EQ(rows[2].count, 3);
    // bob on PC-2 starts his own count at 1.
    EXPECT_EQ(onlineRows(db(), "计算机名称 = 'PC-2'")[0].count, 1);

    // A machine without a name is one computer too.
    online().markOnline("dan", QString());
    online().markOnline("dan", QString());
    // Two logins by dan with no computer name give two rows with an empty name.
    EXPECT_EQ(onlineRows(db(), "用户 = 'dan' AND 计算机名称 = ''").size(), 2);
}

TEST_P(OnlineStateTest, OnlyRecentlySeenSessionsAreOnline)
{
    const QString bob = online().markOnline("bob", "PC-1");
    const QString carol = online().markOnline("carol", "PC-2");
    const QString dan = online().markOnline("dan", "PC-3");
    // dan is marked offline at once, and bob is never refreshed.
    online().markOffline(dan);
    env->clock.advanceSeconds(100);
    online().stillOnline(carol, "carol", "PC-2");
    env->clock.advanceSeconds(100); // bob's program was killed 200 seconds ago

    using Page = OnlineState::Page;
    // After 200 seconds only carol, refreshed 100 seconds ago, is online. bob, last seen 200
    // seconds ago, counts as offline along with dan, so the online cut-off lies between 100 and
    // 200 seconds.
    EXPECT_EQ(usersOn(db(), online().page(Page::Online)), QStringList{"carol"});
    EXPECT_EQ(usersOn(db(), online().page(Page::Offline)), (QStringList{"bob", "dan"}));
    // The All page lists online users first and then offline ones, each group by name.
    EXPECT_EQ(usersOn(db(), online().page(Page::All)), (QStringList{"carol", "bob", "dan"}));

    // bob starts again on that computer: the dead session goes, the count goes on.
    online().markOnline("bob", "PC-1");
    // The dead session's row is replaced, not added to: there is one row, with count 2 and a new
    // id.
    const auto rows = onlineRows(db(), "用户 = 'bob'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_NE(rows[0].session, bob);

    // A session taken for gone and removed comes back when its program is seen again.
    Query::run(db(), "DELETE FROM usys_online WHERE 用户 = 'carol'");
    // stillOnline writes a row again for a session that is no longer in the table, so carol is
    // listed online once more.
    online().stillOnline(carol, "carol", "PC-2");
    EXPECT_EQ(usersOn(db(), online().page(Page::Online)), (QStringList{"bob", "carol"}));
}

TEST_P(OnlineStateTest, LoginSessionStartsKeepsAndEndsItsOwnSession)
{
    // Another program has admin online.
    const QString elsewhere = online().markOnline("admin", "OFFICE-PC");
    // At start-up the settings file names admin, but nobody logged in here.
    ctx().user.name = "admin";
    // beginRelogin at start-up, with no session of its own, makes no row and leaves the other
    // program's row as it was.
    LoginSession::beginRelogin(ctx(), true);
    auto rows = onlineRows(db());
    ASSERT_EQ(rows.size(), 1) << "no row made";
    EXPECT_TRUE(rows[0].online) << "the other program's session is left alone";
    EXPECT_EQ(rows[0].lastOnline, "2024-03-08 09:30:15");

    LoginSession::loginCompleted(ctx());
    // loginCompleted stores the new session id in the context user.
    const QString mine = ctx().user.onlineSession;
    ASSERT_FALSE(mine.isEmpty());
    ASSERT_NE(mine, elsewhere);

    // The message timer refreshes the session, at most every half minute.
    env->clock.advanceSeconds(20);
    // Traced: 20 seconds after login, the last-online time is still the start time. At 40 seconds,
    // past the 30-second step, it moves to the start plus 40.
    LoginSession::timerTick(ctx());
    EXPECT_EQ(onlineRows(db(), "会话编号 = :s", {{":s", mine}})[0].lastOnline, "2024-03-08 09:30:15");
    env->clock.advanceSeconds(20);
    LoginSession::timerTick(ctx());
    EXPECT_EQ(onlineRows(db(), "会话编号 = :s", {{":s", mine}})[0].lastOnline, "2024-03-08 09:30:55");

    // A relogin ends this program's session and clears its id in the context.
    LoginSession::beginRelogin(ctx(), true);
    EXPECT_TRUE(ctx().user.onlineSession.isEmpty());
    // Sorting on whether the id equals the other program's puts that row first; it stays online
    // while this program's row goes offline.
    rows = onlineRows(db(), {}, {{":s", elsewhere}}, "会话编号 = :s DESC");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].online);
    EXPECT_FALSE(rows[1].online);
    // The log holds relogin, entry and relogin, all under admin, in that order.
    QStringList kinds;
    for (const auto &r : test::logRows(db()))
        kinds << r.kind + "/" + r.user;
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("重新登录/admin"), QStringLiteral("进入/admin"),
                                  QStringLiteral("重新登录/admin")}));

    // At program end a broken online table is no reason to fail.
    LoginSession::loginCompleted(ctx());
    Query::run(db(), "DROP TABLE usys_online");
    // Neither timerTick nor programEnding may throw with the table dropped; an escaping exception
    // would fail the test.
    LoginSession::timerTick(ctx());
    LoginSession::programEnding(ctx());
    EXPECT_THROW(MarkOnline(ctx()), DbError) << "elsewhere the failure reaches the caller";
}

TEST_P(OnlineStateTest, AnOlderTableGainsTheSessionColumn)
{
    // Rebuilds the table in its older shape, without the session column, holding one row that is
    // online and has no last-online time.
    Query::run(db(), "DROP TABLE usys_online");
    Query::run(db(), "CREATE TABLE usys_online (用户 varchar(16), 登录时间 varchar(30), 登录次数 integer, "
                     "计算机名称 varchar(20), 在线情况 " + db().dialect().bitType() + ", 最后一次在线时间 varchar(30))");
    Query::run(db(), "INSERT INTO usys_online VALUES ('admin', '2020-01-01 08:00:00', 4, 'OFFICE-PC', :HostOn, NULL)",
               {{":HostOn", true}});
    ctx().user.name = "admin";
    // loginCompleted works on the older table: admin's old row with count 4 gives way to the new
    // session with count 5.
    LoginSession::loginCompleted(ctx());
    const auto rows = onlineRows(db());
    ASSERT_EQ(rows.size(), 1) << "the old row, online for ever, gives way";
    EXPECT_EQ(rows[0].count, 5);
    EXPECT_EQ(rows[0].session, ctx().user.onlineSession);
}

VEK_BOTH_ENGINES(OnlineStateTest);
