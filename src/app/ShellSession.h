#pragma once

#include "platform/AppContext.h"

#include <QObject>
#include <QString>

namespace vek {

// The shell's session: whether a library is open, and how (a library with its catalog,
// or a database browsed as plain tables), and who is logged in. Windows read it and
// follow its signal; the connection itself knows nothing of the shell.
class ShellSession : public QObject {
    Q_OBJECT
public:
    enum class State {
        Closed,   // no library
        Library,  // a library with its catalog; users log in to it
        Browsing, // a database browsed as plain tables, without logins or rights
    };
    Q_ENUM(State)

    explicit ShellSession(AppContext &ctx, QObject *parent = nullptr);

    State state() const { return m_state; }
    bool libraryOpen() const;
    bool browsing() const { return m_state == State::Browsing; }
    // A library on the database server (several users at once), not a library file.
    bool serverMode() const;
    bool loggedIn() const { return libraryOpen() && m_ctx.user.loggedIn(); }
    const CurrentUser &user() const { return m_ctx.user; }
    // The library file open, or empty (server mode, browsing, none).
    QString libraryPath() const { return m_libraryPath; }

    // A library's catalog is open; login follows. The path is empty for a server.
    void libraryOpened(const QString &path = {});
    // A database is browsed as plain tables: its user counts as an ordinary user. A copy
    // of another program's file is browsed read-only.
    void browsingStarted(bool readOnlyCopy = false);
    bool browsingCopy() const { return browsing() && m_readOnlyCopy; }
    // The user logged in (or a new library is used as its system user).
    void userLoggedIn(const CurrentUser &user);
    // The library is closed (or failed to open): no user, no shown resources.
    void closed();

Q_SIGNALS:
    void stateChanged(ShellSession::State state);
    void userChanged();

private:
    void setState(State s);

    AppContext &m_ctx;
    State m_state = State::Closed;
    QString m_libraryPath;
    bool m_readOnlyCopy = false;
};

} // namespace vek
