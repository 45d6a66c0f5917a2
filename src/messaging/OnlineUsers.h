#pragma once

#include "security/OnlineState.h"

#include <QList>
#include <QString>

namespace vek {

class Clock;
class TDModule;

// The sessions of usys_online as the online-user window lists them, one page each for
// the users online, those gone and all of them (online first).
class OnlineUsers {
public:
    struct Row {
        QString user;
        QString computer;
        QString loginTime;
        int logins = 0;
        QString lastSeen;
        bool online = false; // marked online and seen lately
    };

    OnlineUsers(TDModule &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // Throws DbError.
    QList<Row> rows(OnlineState::Page page) const;

private:
    TDModule &m_db;
    const Clock &m_clock;
};

} // namespace vek
