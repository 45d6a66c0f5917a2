/*
 * Captures, on an open connection, the low-level handle that lets another thread stop the running
 * statement: the SQLite connection or a PostgreSQL cancel object. The constructor tells the driver
 * apart by the type name of its handle. With any other driver, or a closed connection, both
 * handles stay null and interrupt does nothing.
 */
#include "StatementInterrupt.h"

#include "platform/TDModule.h"

#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace vek {

struct StatementInterrupt::Handles {
    sqlite3 *sqlite = nullptr;
    PGcancel *server = nullptr;
};

StatementInterrupt::StatementInterrupt(TDModule &db) : m_handles(std::make_unique<Handles>())
{
    if (!db.isOpen())
        return;
    const QVariant handle = db.database().driver()->handle();
    if (!handle.isValid())
        return;
    // The variant holds a pointer of the named type, and constData points at that pointer, hence
    // the double indirection.
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handles->sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    else if (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0)
        m_handles->server = PQgetCancel(*static_cast<PGconn *const *>(handle.constData()));
}

StatementInterrupt::~StatementInterrupt()
{
    // Only the cancel object is owned here; the sqlite3 connection stays the driver's.
    if (m_handles->server)
        PQfreeCancel(m_handles->server);
}

void StatementInterrupt::interrupt() const
{
    if (m_handles->sqlite) {
        sqlite3_interrupt(m_handles->sqlite);
    } else if (m_handles->server) {
        // The error text and the result of PQcancel are not read.
        char error[256];
        PQcancel(m_handles->server, error, sizeof error); // a statement already done is no failure
    }
}

} // namespace vek
