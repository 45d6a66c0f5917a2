/*
 * Holds the shell's session state and writes the user into the shared AppContext, so everything
 * reading the context sees the session's user. Transitions go through setState, which emits
 * stateChanged only on a real change; the methods that touch the user then emit userChanged.
 */
#include "ShellSession.h"

#include "platform/TDModule.h"

namespace vek {

ShellSession::ShellSession(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
}

bool ShellSession::libraryOpen() const
{
    return m_state != State::Closed && m_ctx.db.isOpen();
}

bool ShellSession::serverMode() const
{
    return m_ctx.db.isOpen() && m_ctx.db.engine() == Engine::Postgres;
}

void ShellSession::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

void ShellSession::libraryOpened(const QString &path)
{
    m_libraryPath = path;
    setState(State::Library);
}

void ShellSession::browsingStarted(bool readOnlyCopy)
{
    m_libraryPath.clear();
    m_readOnlyCopy = readOnlyCopy;
    // Browsing has no logins, so the user's level is set to 1 here rather than by a login.
    m_ctx.user.level = 1;
    setState(State::Browsing);
    Q_EMIT userChanged();
}

void ShellSession::userLoggedIn(const CurrentUser &user)
{
    m_ctx.user = user;
    Q_EMIT userChanged();
}

void ShellSession::closed()
{
    m_libraryPath.clear();
    m_readOnlyCopy = false;
    m_ctx.user = CurrentUser{};
    m_ctx.shownResourceTitles.clear();
    setState(State::Closed);
    Q_EMIT userChanged();
}

} // namespace vek
