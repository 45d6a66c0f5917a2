#pragma once

namespace vek {

struct AppContext;

// Whether the current user has messages not yet read. The message tables are made
// when the schema says they are absent (each on its own; a failure only means no
// messages). Never throws: the check runs from a timer.
bool HasUnreadMessages(AppContext &ctx);

// The message timer's period for Message/Time (seconds; 0 or less: no message check).
// The tick also keeps the online session seen, so it comes at least once a minute,
// with the check off too.
int MessageTimerSeconds(int timeSetting);

} // namespace vek
