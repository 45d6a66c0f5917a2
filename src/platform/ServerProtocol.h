#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct pg_conn;
struct pg_result;

namespace vek {

class TDModule;

// What every statement sent through libpq's extended protocol on the driver's own
// connection needs: the connection, $n parameters, values in text form, and the
// server's reason for a failure.

// The driver's connection of db, which must be open on the server. Throws DbError.
pg_conn *ServerConnection(const TDModule &db);

// sql with its :name parameters as $1, $2 … (one number a name, names into params
// without ':'), read as the server reads quotes and comments.
QString ServerPositional(const QString &sql, QStringList *params);

// A value in the server's text form, as the extended protocol takes it apart from the text.
QByteArray ServerTextForm(const QVariant &value);

// Parameter values for PQexecParams / PQexecPrepared: null for a null value.
class ServerValues {
public:
    void reserve(qsizetype n);
    void add(const QVariant &value);
    int count() const { return int(m_pointers.size()); }
    const char *const *data() const { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<const char *> m_pointers;
};

// Clears result and throws the failure it tells, naming sql: LockTimeout when the
// statement waited too long for a lock (or lost a deadlock), else DbError with the
// server's reason and its SQLSTATE, as Qt gives them.
[[noreturn]] void ThrowServerError(pg_conn *conn, pg_result *result, const QString &sql);

} // namespace vek
