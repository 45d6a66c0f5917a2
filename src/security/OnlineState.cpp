/*
 * Keeps one row per login session in usys_online. markOnline clears this user's dead rows on this
 * computer and inserts a row with a fresh session id; markOffline ends a row by that id;
 * stillOnline refreshes the row or puts it back if it was removed. page builds SQL filters that
 * split rows into live and not live by the online flag and the last-seen time. The free functions
 * tie this to AppContext: MarkOnline sets the session id in ctx.user, MarkOffline clears it, and
 * KeepOnline uses it, writing at most once every kRefreshSeconds.
 */
#include "OnlineState.h"

#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QSysInfo>
#include <QUuid>
#include <utility>

namespace vek {

namespace {

const QString kSessionColumn = QStringLiteral("会话编号");
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Bound as the empty text, never NULL: "计算机名称 = NULL" matches no row.
QString text(const QString &s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// Marked online and seen lately. The times are fixed-format text, so they compare as text.
const QString kLive = QStringLiteral("(COALESCE(在线情况, :HostOff) = :HostOn AND COALESCE(最后一次在线时间, '') >= :HostSince)");

} // namespace

QString OnlineState::now() const
{
    return m_clock.now().toString(kStampFormat);
}

void OnlineState::addSessionColumn()
{
    // Case-insensitive, so the column is found whatever case the database reports.
    for (const ColumnInfo &c : m_db.columns(QStringLiteral("usys_online"))) {
        if (c.name.compare(kSessionColumn, Qt::CaseInsensitive) == 0)
            return;
    }
    // A library made before sessions were told apart.
    try {
        Query::run(m_db, "ALTER TABLE usys_online ADD COLUMN " + m_db.dialect().quoteIdent(kSessionColumn) + " varchar(40)");
    } catch (const DbError &e) {
        // The failure is raised again with a reason and the statement that failed.
        throw DbError(WithReason(QStringLiteral("在线用户表 usys_online 缺少会话编号列，未能添加。"), e), e.sql());
    }
}

QString OnlineState::markOnline(const QString &userNameIn, const QString &computerIn)
{
    const QString userName = text(userNameIn);
    const QString computer = text(computerIn);
    addSessionColumn();
    // Without braces the id is 36 characters, within the varchar(40) column.
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The user matches case-insensitively through the dialect, the computer name exactly.
    const QString mine = " WHERE " + m_db.dialect().ciEquals("用户", ":HostUser") + " AND 计算机名称 = :HostComputer";
    // Counting, deleting and inserting happen in one transaction.
    Transaction tx(m_db);
    // Read before the delete, so the count goes on from rows about to be removed; with no row, max
    // gives NULL and toInt 0, so a first login is counted 1.
    const int count = Query::scalar(m_db, "SELECT max(登录次数) FROM usys_online" + mine,
                                    {{":HostUser", userName}, {":HostComputer", computer}})
                          .toInt();
    // Ended and vanished sessions of this user here give way; one still running stays.
    Query::run(m_db, "DELETE FROM usys_online" + mine + " AND NOT " + kLive,
               {{":HostUser", userName},
                {":HostComputer", computer},
                {":HostOff", false},
                {":HostOn", true},
                {":HostSince", m_clock.now().addSecs(-kSeenWithinSeconds).toString(kStampFormat)}});
    Query::run(m_db,
               "INSERT INTO usys_online (用户, 在线情况, 登录时间, 登录次数, 计算机名称, 最后一次在线时间, 会话编号) "
               "VALUES (:HostUser, :HostOn, :HostNow, :HostCount, :HostComputer, :HostNow, :HostSession)",
               {{":HostUser", userName},
                {":HostOn", true},
                {":HostNow", now()},
                {":HostCount", count + 1},
                {":HostComputer", computer},
                {":HostSession", session}});
    tx.commit();
    return session;
}

void OnlineState::markOffline(const QString &session)
{
    // The row stays, marked off; no longer live, it is removed at this user's next markOnline on
    // the same computer.
    Query::run(m_db, "UPDATE usys_online SET 在线情况 = :HostOff, 最后一次在线时间 = :HostNow WHERE 会话编号 = :HostSession",
               {{":HostOff", false}, {":HostNow", now()}, {":HostSession", session}});
}

void OnlineState::stillOnline(const QString &session, const QString &userName, const QString &computer)
{
    Query seen(m_db, "UPDATE usys_online SET 在线情况 = :HostOn, 最后一次在线时间 = :HostNow WHERE 会话编号 = :HostSession",
               {{":HostOn", true}, {":HostNow", now()}, {":HostSession", session}});
    // Any row updated means the session's row still exists.
    if (seen.numRowsAffected() > 0)
        return;
    // Taken for gone (a machine asleep for long) and removed: the session is back, its
    // login already counted.
    const QString mine = " WHERE " + m_db.dialect().ciEquals("用户", ":HostUser") + " AND 计算机名称 = :HostComputer";
    Transaction tx(m_db);
    const int count = Query::scalar(m_db, "SELECT max(登录次数) FROM usys_online" + mine,
                                    {{":HostUser", text(userName)}, {":HostComputer", text(computer)}})
                          .toInt();
    Query::run(m_db,
               "INSERT INTO usys_online (用户, 在线情况, 登录时间, 登录次数, 计算机名称, 最后一次在线时间, 会话编号) "
               "VALUES (:HostUser, :HostOn, :HostNow, :HostCount, :HostComputer, :HostNow, :HostSession)",
               {{":HostUser", text(userName)},
                {":HostOn", true},
                {":HostNow", now()},
                {":HostCount", qMax(count, 1)},
                {":HostComputer", text(computer)},
                {":HostSession", session}});
    tx.commit();
}

OnlineState::Filter OnlineState::page(Page page) const
{
    Filter f;
    // All three binds are set for every page, since the All ordering uses the live test too.
    f.binds = {{QStringLiteral(":HostOff"), false},
               {QStringLiteral(":HostOn"), true},
               {QStringLiteral(":HostSince"), m_clock.now().addSecs(-kSeenWithinSeconds).toString(kStampFormat)}};
    switch (page) {
    case Page::Online:
        f.condition = kLive;
        break;
    case Page::Offline:
        f.condition = "NOT " + kLive;
        break;
    case Page::All:
        // All pages list live rows first and filter nothing.
        f.orderBy = "CASE WHEN " + kLive + " THEN 1 ELSE 0 END DESC";
        break;
    }
    return f;
}

QString OnlineState::localComputerName()
{
    // Cut to 15 characters.
    return QSysInfo::machineHostName().left(15);
}

void MarkOnline(AppContext &ctx)
{
    ctx.user.onlineSession = OnlineState(ctx.db, ctx.clock).markOnline(ctx.user.name, ctx.computerName);
    // Counts as seen now, so the first KeepOnline after login writes nothing.
    ctx.user.onlineSeen = ctx.clock.now();
}

void MarkOffline(AppContext &ctx)
{
    // Taken first: a failure here must not leave a session to end twice.
    const QString session = std::exchange(ctx.user.onlineSession, QString());
    // Without a session there is nothing to end.
    if (!session.isEmpty())
        OnlineState(ctx.db, ctx.clock).markOffline(session);
}

void KeepOnline(AppContext &ctx)
{
    // Nothing is kept alive before MarkOnline or after MarkOffline.
    if (ctx.user.onlineSession.isEmpty())
        return;
    const QDateTime now = ctx.clock.now();
    // qAbs makes a clock set back wait too; an invalid time forces a write.
    if (ctx.user.onlineSeen.isValid() && qAbs(ctx.user.onlineSeen.secsTo(now)) < OnlineState::kRefreshSeconds)
        return;
    OnlineState(ctx.db, ctx.clock).stillOnline(ctx.user.onlineSession, ctx.user.name, ctx.computerName);
    // Stamped only after a successful write, so a failed one is retried at the next tick.
    ctx.user.onlineSeen = now;
}

} // namespace vek
