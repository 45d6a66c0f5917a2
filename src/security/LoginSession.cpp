#include "LoginSession.h"

#include "OnlineState.h"
#include "OperationLog.h"

#include "platform/AppContext.h"

#include <exception>

namespace vek {

void LoginSession::beginRelogin(AppContext &ctx, bool libraryOpen)
{
    WriteLogEntry(ctx, LogKind::ReLogin);
    // Only the session this program started ends: a name preset from the settings
    // file is no login.
    if (libraryOpen)
        MarkOffline(ctx);
}

void LoginSession::loginCompleted(AppContext &ctx)
{
    WriteLogEntry(ctx, LogKind::Enter);
    MarkOnline(ctx);
}

void LoginSession::programEnding(AppContext &ctx) noexcept
{
    try {
        MarkOffline(ctx);
    } catch (const std::exception &) {
    }
}

void LoginSession::timerTick(AppContext &ctx) noexcept
{
    try {
        KeepOnline(ctx);
    } catch (const std::exception &) {
        // Tried again at the next tick; a box every few seconds would help nobody.
    }
}

bool LoginSession::canLock(const AppContext &ctx)
{
    return ctx.user.loggedIn() && !ctx.user.locked;
}

} // namespace vek
