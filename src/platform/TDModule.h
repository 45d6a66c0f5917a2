#pragma once

#include "ColumnInfo.h"
#include "SqlDialect.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vek {

// Parameters of a server (PostgreSQL) connection.
struct ServerParams {
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString password;

    // SERVERNAME of the settings file: "host" or "host:port".
    static ServerParams fromServerName(const QString &serverName);
};

// Where a connection goes: another connection to the same library (a worker thread's)
// is opened from it.
struct ConnectionTarget {
    Engine engine = Engine::Sqlite;
    QString file;        // SQLite
    ServerParams server; // PostgreSQL
};

// The one database connection of the process. Changing library means: close, set the
// new target, open. Every query of the system goes through this connection.
class TDModule {
public:
    TDModule();
    ~TDModule();
    TDModule(const TDModule &) = delete;
    TDModule &operator=(const TDModule &) = delete;

    // Opens an existing SQLite file (never creates one). Throws DbError.
    void openSqliteFile(const QString &path);
    // Creates a new, empty SQLite file and opens it; refuses an existing file. Throws DbError.
    void createSqliteFile(const QString &path);
    // Connects to a PostgreSQL database. Throws DbError with the server's text.
    void openServer(const ServerParams &params);
    void close();
    void reopen();
    // The library this connection is open on, to open a reader beside it.
    ConnectionTarget connectionTarget() const;
    // A connection for reading only to target: a SQLite file read-only, the server with
    // read-only transactions. Throws DbError.
    void openReader(const ConnectionTarget &target);

    bool isOpen() const;
    Engine engine() const { return m_engine; }
    const SqlDialect &dialect() const { return *m_dialect; }
    QSqlDatabase database() const;
    QString target() const { return m_target; } // file path or server description
    QString connectionName() const { return m_name; }

    // Schema, from the engine's own catalog. Table names compare without regard to case.
    bool tableExists(const QString &table) const;
    QStringList tableNames() const;              // user and catalog tables, as spelled
    QString actualTableName(const QString &table) const; // spelling in the schema, or empty
    ColumnList columns(const QString &table) const;

    // How long a statement waits for a row or file another connection holds before it
    // fails with LockTimeout (PostgreSQL lock_timeout, SQLite busy timeout). Kept across
    // reconnections.
    static constexpr int kDefaultLockTimeoutMs = 10000;
    void setLockTimeout(int ms);
    int lockTimeout() const { return m_lockTimeoutMs; }
    // Throws the failure e of sql: LockTimeout when the wait for a lock ran out, else
    // DbError with the engine's reason.
    [[noreturn]] void throwSqlError(const QSqlError &e, const QString &sql = {}) const;

    // Transactions nest: only the outermost one commits or rolls back.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_txDepth; }
    // Runs action once the outermost transaction has committed, or at once when none is
    // open. A rollback or close drops it. Actions run in the order given; one that throws
    // does not undo the commit: the others still run and the first exception is passed on.
    void runAfterCommit(std::function<void()> action);

    // Server statements (ServerStatement) live as long as the connection they were made
    // on, which the serial names; the names of those no longer used wait here to be
    // dropped when the next one is prepared.
    quint64 connectionSerial() const { return m_serial; }
    std::vector<QByteArray> &releasedStatements() { return m_releasedStatements; }

private:
    void openPrepared(const QString &what);
    void addSqlite(const QString &path, bool readOnly);
    void applyLockTimeout();

    QString m_name;
    Engine m_engine = Engine::Sqlite;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_target;
    ServerParams m_server;
    QString m_file;
    int m_lockTimeoutMs = kDefaultLockTimeoutMs;
    int m_txDepth = 0;
    bool m_txFailed = false;
    std::vector<std::function<void()>> m_afterCommit;
    quint64 m_serial = 0;
    std::vector<QByteArray> m_releasedStatements;
};

// Scope of one transaction: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(TDModule &db) : m_db(db) { m_db.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    TDModule &m_db;
    bool m_done = false;
};

} // namespace vek
