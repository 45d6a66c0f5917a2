/*
 * Wraps a QSqlQuery on a TDModule's connection. prepare passes the text through
 * StoredStatement::single, bind converts each value with the dialect, and exec runs the statement;
 * failures throw through throwSqlError or as DbError. On Postgres a ServerStatement holds the
 * statement. One that returns rows is run through m_q with its executeText, so next() and value()
 * read it as on SQLite, and one that returns none keeps its row count in m_changed. Calls go
 * prepare, bind, exec; the text constructor makes all three.
 */
#include "Query.h"

#include "DbError.h"
#include "ServerStatement.h"
#include "StoredStatement.h"
#include "TDModule.h"

#include <QSqlError>
#include <QSqlRecord>

namespace vek {

Query::Query(TDModule &db) : m_db(db), m_q(db.database())
{
    // Forward-only: rows are read once, in order, so the driver need not keep them for going back.
    m_q.setForwardOnly(true);
}

Query::~Query() = default;

Query::Query(TDModule &db, const QString &sql, Binds binds) : Query(db)
{
    // Only SQLite without binds skips prepare and runs the text directly. On Postgres a text
    // without values still takes the prepare path.
    if (binds.size() == 0 && db.engine() == Engine::Sqlite) {
        // A text without values runs as it is (the server's are prepared all the same).
        m_sql = StoredStatement::single(sql, db.dialect().sqlSyntax());
        if (!m_db.isOpen())
            throw DbError(QStringLiteral("数据库没有连接"), sql);
        if (!m_q.exec(m_sql))
            m_db.throwSqlError(m_q.lastError(), sql);
        return;
    }
    prepare(sql);
    for (const auto &[name, value] : binds)
        bind(QString::fromLatin1(name), value);
    exec();
}

Query &Query::prepare(const QString &sql)
{
    m_sql = StoredStatement::single(sql, m_db.dialect().sqlSyntax());
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("数据库没有连接"), sql);
    m_server.reset();
    // -1 makes numRowsAffected fall back to m_q until a server statement that returns no rows has
    // run.
    m_changed = -1;
    if (m_db.engine() == Engine::Postgres) {
        m_server = std::make_unique<ServerStatement>(m_db, m_sql);
        return *this;
    }
    if (!m_q.prepare(m_sql))
        m_db.throwSqlError(m_q.lastError(), sql);
    return *this;
}

Query &Query::bind(const QString &name, const QVariant &value)
{
    // The server keeps no NUL in text; say so instead of its driver's raw error.
    if (m_db.engine() == Engine::Postgres && value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw DbError(QStringLiteral("文本中不能含有空字符。"), m_sql);
    if (m_server)
        m_server->bind(name, m_db.dialect().toDb(value));
    else
        m_q.bindValue(name, m_db.dialect().toDb(value));
    return *this;
}

Query &Query::bind(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        bind(it.key(), it.value());
    return *this;
}

Query &Query::exec()
{
    if (m_server) {
        // A statement without rows is run by the ServerStatement, and its count is kept. One with
        // rows runs the text it produces on m_q.
        if (!m_server->returnsRows())
            m_changed = m_server->execute(m_sql);
        else if (!m_q.exec(m_server->executeText()))
            m_db.throwSqlError(m_q.lastError(), m_sql);
        return *this;
    }
    if (!m_q.exec())
        m_db.throwSqlError(m_q.lastError(), m_sql);
    return *this;
}

QVariant Query::scalar(TDModule &db, const QString &sql, Binds binds)
{
    Query q(db, sql, binds);
    // Only the first row is read; with no row the result is a null QVariant.
    return q.next() ? q.value(0) : QVariant();
}

void Query::run(TDModule &db, const QString &sql, Binds binds)
{
    // Constructing q runs the statement, and any failure throws from the constructor.
    Query q(db, sql, binds);
}

} // namespace vek
