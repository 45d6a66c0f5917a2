#pragma once

#include <functional>
#include <optional>

namespace vek {

// Runs work in a forked child, for the C libraries that do not survive every damaged
// file: a crash or an endless loop there ends the child, not the program. work runs in
// the child only and must use nothing but plain system calls and that library; its
// return value is the child's exit status.
class ChildProcess {
public:
    // The child's exit status; nothing when it crashed, was killed after seconds, or
    // could not be started.
    static std::optional<int> run(const std::function<int()> &work, int seconds);
};

} // namespace vek
