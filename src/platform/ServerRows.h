#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

struct pg_result;

namespace vek {

class TDModule;

// Runs a query on the server with libpq's extended protocol, on the driver's own
// connection. The driver runs a prepared statement as SQL EXECUTE, which the server
// first copies whole into a store of its own before sending: for a million keys that
// doubles the time. Used where a result is large; everything else goes through Query.
class ServerRows {
public:
    // The result of sql with binds (":name" placeholders), or nullptr off the server, while
    // the driver is still reading another result, or when a value is not bound (the
    // caller then goes through Query). Throws DbError with the server's reason.
    static std::unique_ptr<ServerRows> run(TDModule &db, const QString &sql, const QVariantMap &binds);
    ~ServerRows();
    ServerRows(const ServerRows &) = delete;
    ServerRows &operator=(const ServerRows &) = delete;

    pg_result *result() const { return m_result; }

private:
    explicit ServerRows(pg_result *r) : m_result(r) {}
    pg_result *m_result;
};

} // namespace vek
