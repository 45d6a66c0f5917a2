#pragma once

#include <memory>

namespace vek {

class TDModule;

// Stops the statement running on a connection from another thread: the window's, when
// the work of a grid's worker is cancelled. sqlite3_interrupt on a library file,
// PQcancel on the server; nothing happens when no statement runs.
class StatementInterrupt {
public:
    // Made on the connection's own thread, while it is open.
    explicit StatementInterrupt(TDModule &db);
    ~StatementInterrupt();
    StatementInterrupt(const StatementInterrupt &) = delete;
    StatementInterrupt &operator=(const StatementInterrupt &) = delete;

    // From any thread, while the connection is open.
    void interrupt() const;

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

} // namespace vek
