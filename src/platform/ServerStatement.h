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
// The prepared statement is run with "EXECUTE name(values)", its values written as
// E'...' literals that read the same whatever standard_conforming_strings says, so that
// Qt reads the rows as it reads any query's. Named parameters (:HostX) become $1, $2 …
// in order; a name used twice takes the same value twice; one never bound is NULL.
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
    // The EXECUTE text for the values bound so far.
    QString executeText() const;

    // The literal of a value as EXECUTE takes it; NULL for a null one.
    static QString literal(const QVariant &value);

private:
    TDModule &m_db;
    QByteArray m_name;
    quint64 m_connection = 0;
    QStringList m_params; // name of $1, $2 …
    QVariantMap m_values;
};

} // namespace vek
