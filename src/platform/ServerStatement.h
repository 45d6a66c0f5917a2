#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace vek {

class TDModule;

// A statement prepared on the server through the extended protocol (libpq's PQprepare),
// whose parser takes exactly one statement: "SELECT 1; DROP TABLE x" is refused there,
// whatever quotes or settings fooled a check on our side. Qt's own prepare sends
// "PREPARE ... AS <text>" as a plain query, in which a second statement runs.
//
// A statement that returns no rows is run through the extended protocol too, its values
// sent apart from the text. One that returns rows is run with "EXECUTE name(values)", so
// that Qt reads its rows as any query's; its values are written as E'...' literals, which
// read the same whatever standard_conforming_strings says. Named parameters (:HostX)
// become $1, $2 … in order; a name used twice takes the same value twice; one never bound
// is NULL.
class ServerStatement {
public:
    // Prepares sql (one statement) on db, which must be open on the server. Throws DbError
    // with the server's reason.
    ServerStatement(TDModule &db, const QString &sql);
    ~ServerStatement();
    ServerStatement(const ServerStatement &) = delete;
    ServerStatement &operator=(const ServerStatement &) = delete;

    // name as written in the statement, with or without ':'.
    void bind(const QString &name, const QVariant &value);
    bool returnsRows() const { return m_returnsRows; }
    // The EXECUTE text for the values bound so far (a statement that returns rows).
    QString executeText() const;
    // Runs a statement that returns no rows with the values bound so far; the number of
    // rows it changed. Throws DbError with the server's reason (LockTimeout when it waited
    // too long for a lock), naming sql.
    int execute(const QString &sql);

    // The literal of a value as EXECUTE takes it; NULL for a null one.
    static QString literal(const QVariant &value);

private:
    TDModule &m_db;
    QByteArray m_name;
    quint64 m_connection = 0;
    QStringList m_params; // name of $1, $2 …
    QVariantMap m_values;
    bool m_returnsRows = true;
};

} // namespace vek
