#pragma once

#include <QString>
#include <QVariantMap>

namespace vek {

class Clock;
class TDModule;
struct AppContext;

// The online-user table, usys_online: one row per login session, told apart by
// 会话编号, with the number of logins of that user on that computer, the login time
// and 最后一次在线时间, which the running program refreshes while the session lasts.
// A session counts as online while it is marked online and was seen lately, so a
// program that was killed drops out by itself.
class OnlineState {
public:
    // The message timer refreshes a session at most this often...
    static constexpr int kRefreshSeconds = 30;
    // ...and ticks at least this often,
    static constexpr int kLongestTickSeconds = 60;
    // so a session not seen for three of the longest ticks is gone.
    static constexpr int kSeenWithinSeconds = 3 * kLongestTickSeconds;

    OnlineState(TDModule &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // Starts a session of the user on that computer and counts the login (a first login
    // leaves 登录次数 1). Ended or vanished sessions of the same user and computer make
    // way for it; other sessions stay. Adds the session column to an older table.
    // Returns the session's key. Throws DbError.
    QString markOnline(const QString &userName, const QString &computer);
    // Ends that session alone and notes the time. Throws DbError.
    void markOffline(const QString &session);
    // The session is still there: notes the time, and puts its row back when it was
    // removed meanwhile. Throws DbError.
    void stillOnline(const QString &session, const QString &userName, const QString &computer);

    // The three pages of the online-user window: the condition and order over
    // usys_online, with their bound values.
    enum class Page { Online, Offline, All };
    struct Filter {
        QString condition;
        QString orderBy;
        QVariantMap binds;
    };
    Filter page(Page page) const;

    // This machine's name, cut to 15 characters as the stored names are.
    static QString localComputerName();

private:
    void addSessionColumn();
    QString now() const;

    TDModule &m_db;
    const Clock &m_clock;
};

// For the current user of ctx on ctx.computerName: a login's session starts, is kept
// seen (at most every kRefreshSeconds), and ends. Ending does nothing when this program
// started no session. Throw DbError.
void MarkOnline(AppContext &ctx);
void MarkOffline(AppContext &ctx);
void KeepOnline(AppContext &ctx);

} // namespace vek
