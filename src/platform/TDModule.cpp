/*
 * Owns one named QtSql connection, either to an SQLite file or a PostgreSQL server, and the
 * nesting of transactions on it. The open paths (openSqliteFile, openReader, createSqliteFile,
 * openServer) register the driver under m_name, record engine, dialect and target, then meet in
 * openPrepared. openPrepared opens the connection, probes it and applies per-engine settings, and
 * on any failure leaves the module closed. Schema queries pick SQL by m_engine. begin, commit and
 * rollback keep a depth counter over one real transaction; actions queued with runAfterCommit run
 * only after the outermost commit succeeds, and Transaction rolls back any scope not committed.
 */
#include "TDModule.h"

#include "DbError.h"
#include "PinyinCollation.h"
#include "Query.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <exception>
#include <sqlite3.h>

namespace vek {

namespace {

// The SQLite connection behind db's driver, or nullptr.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The driver's handle is tagged by type name; only the SQLite driver gives this one, so a
    // PostgreSQL connection yields nullptr.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Gives every module its own connection name, "vek-0", "vek-1" and so on.
QAtomicInt g_connectionCounter;
// Shared by all modules, so each open gets a serial no other open has; m_serial takes it plus one,
// keeping 0 for a closed module.
QAtomicInteger<quint64> g_connectionSerial;

// SQLite reports a missing file as "unable to open database file": the message the
// user sees should say which file.
QString openFailure(const QSqlDatabase &db, const QString &what)
{
    return what + ": " + db.lastError().text();
}

} // namespace

ServerParams ServerParams::fromServerName(const QString &serverName)
{
    ServerParams p;
    const QString s = serverName.trimmed();
    const int colon = s.lastIndexOf(':');
    bool ok = false;
    // The last colon splits off the port: "db:5432" gives host db and port 5432, "a:b:5432" gives
    // host "a:b". A text with no valid port after its colon, or with the colon first, stays whole
    // as the host and leaves port at its default.
    const int port = colon > 0 ? s.mid(colon + 1).toInt(&ok) : 0;
    if (ok && port > 0 && port < 65536) {
        p.host = s.left(colon);
        p.port = port;
    } else if (!s.isEmpty()) {
        p.host = s;
    }
    return p;
}

TDModule::TDModule()
    : m_name(QStringLiteral("vek-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))),
      m_dialect(SqlDialect::create(Engine::Sqlite))
{
}

TDModule::~TDModule()
{
    close();
    // close removes the connection only when it exists; this call covers a name added but never
    // opened.
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase TDModule::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool TDModule::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void TDModule::openSqliteFile(const QString &path)
{
    close();
    const QFileInfo fi(path);
    // Checked here because mode=rw would otherwise fail with SQLite's generic text.
    if (!fi.exists() || !fi.isFile())
        throw DbError(QStringLiteral("文件不存在: %1").arg(path));
    addSqlite(fi.absoluteFilePath(), false);
    m_engine = Engine::Sqlite;
    m_dialect = SqlDialect::create(m_engine);
    m_file = fi.absoluteFilePath();
    m_target = m_file;
    openPrepared(path);
}

void TDModule::addSqlite(const QString &path, bool readOnly)
{
    // Re-adding under the same name needs the old entry gone first.
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // mode=rw: opening must never create a file that is not there.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + (readOnly ? "?mode=ro" : "?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_lockTimeoutMs)
                         + (readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
}

ConnectionTarget TDModule::connectionTarget() const
{
    ConnectionTarget t;
    t.engine = m_engine;
    t.file = m_file;
    t.server = m_server;
    return t;
}

void TDModule::openReader(const ConnectionTarget &target)
{
    if (target.engine == Engine::Postgres) {
        openServer(target.server);
        // Every transaction on this connection then starts read-only; the SQLite branch gets the
        // same through mode=ro.
        Query::run(*this, QStringLiteral("SET default_transaction_read_only = on"));
        return;
    }
    close();
    const QFileInfo fi(target.file);
    if (target.file.isEmpty() || !fi.isFile())
        throw DbError(QStringLiteral("文件不存在: %1").arg(target.file));
    addSqlite(fi.absoluteFilePath(), true);
    m_engine = Engine::Sqlite;
    m_dialect = SqlDialect::create(m_engine);
    m_file = fi.absoluteFilePath();
    m_target = m_file;
    openPrepared(target.file);
}

void TDModule::createSqliteFile(const QString &path)
{
    close();
    QFile f(path);
    // NewOnly refuses an existing file. The empty file then opens as an empty database and passes
    // openSqliteFile's existence check.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DbError(f.errorString());
    f.close();
    try {
        openSqliteFile(path);
    } catch (...) {
        // The file made above is removed if it cannot be opened as a database, and the error is
        // rethrown.
        QFile::remove(path);
        throw;
    }
}

void TDModule::openServer(const ServerParams &params)
{
    close();
    QSqlDatabase::removeDatabase(m_name);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    m_engine = Engine::Postgres;
    m_dialect = SqlDialect::create(m_engine);
    m_server = params;
    m_file.clear();
    // The target for messages, e.g. "host:5432/db"; the password is not part of it.
    m_target = QStringLiteral("%1:%2/%3").arg(params.host).arg(params.port).arg(params.database);
    openPrepared(m_target);
}

void TDModule::openPrepared(const QString &what)
{
    QString failure;
    // A new serial for each open, and statements released by an earlier connection no longer
    // apply.
    m_serial = g_connectionSerial.fetchAndAddRelaxed(1) + 1;
    m_releasedStatements.clear();
    {
        QSqlDatabase db = database();
        if (!db.open())
            failure = openFailure(db, what);
    }
    if (!failure.isEmpty()) {
        // A failed open leaves nothing registered and no target.
        QSqlDatabase::removeDatabase(m_name);
        m_target.clear();
        throw DbError(failure);
    }
    try {
        // Each probe and setting below is a query on the live connection; any DbError closes it
        // again and reports it with the target's name.
        if (m_engine == Engine::Sqlite) {
            // Reading the schema proves the file is a database at all.
            Query::run(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            Query::run(*this, QStringLiteral("PRAGMA foreign_keys = ON"));
            // Null only when the driver is not SQLite's; the settings below then do not apply.
            if (sqlite3 *raw = sqliteHandle(database())) {
                // An unknown "name" is an error, not a text constant: a filter naming a
                // field the table lacks must fail, never match every row.
                sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
                sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
                // Registered on each new connection, because SQLite collations belong to the
                // connection.
                RegisterPinyinCollation(raw);
            }
        } else {
            // ICU's Chinese order where the server has it; without it, the server's own.
            Query q(*this, QStringLiteral("SELECT collname FROM pg_collation WHERE collname IN ('zh-x-icu', 'zh_CN.utf8') "
                                          "ORDER BY collname = 'zh-x-icu' DESC LIMIT 1"));
            // ORDER BY (collname = 'zh-x-icu') DESC puts the ICU collation first when both exist;
            // an empty name means the server's default order.
            m_dialect->setTextCollation(q.next() ? q.value(0).toString() : QString());
            // Ends the query before applyLockTimeout runs another on the connection.
            q.raw().finish();
            // A save against a row another open transaction holds must not wait for ever.
            applyLockTimeout();
        }
    } catch (const DbError &e) {
        close();
        throw DbError(what + ": " + e.message());
    }
    // Transaction state starts over only after a successful open, since the new connection has no
    // transaction.
    m_txDepth = 0;
    m_txFailed = false;
    m_afterCommit.clear();
}

void TDModule::setLockTimeout(int ms)
{
    // A negative time is stored as 0. When closed, the next open applies it: SQLite through
    // addSqlite's connect options, PostgreSQL through openPrepared.
    m_lockTimeoutMs = qMax(0, ms);
    if (isOpen())
        applyLockTimeout();
}

void TDModule::applyLockTimeout()
{
    if (m_engine == Engine::Postgres) {
        // SET takes no bound value; the number is ours.
        Query::run(*this, QStringLiteral("SET lock_timeout = %1").arg(m_lockTimeoutMs));
        return;
    }
    // The SQLite busy timeout is set on the live handle here, since connect options apply only
    // when the connection opens.
    if (sqlite3 *raw = sqliteHandle(database()))
        sqlite3_busy_timeout(raw, m_lockTimeoutMs);
}

void TDModule::throwSqlError(const QSqlError &e, const QString &sql) const
{
    const QString code = e.nativeErrorCode();
    bool waitedTooLong = false;
    if (m_engine == Engine::Postgres) {
        // lock_not_available (lock_timeout ran out) and deadlock_detected.
        waitedTooLong = code == QLatin1String("55P03") || code == QLatin1String("40P01");
    } else {
        bool number = false;
        // The low byte of an extended code is the primary code: 261 & 0xff = 5, SQLITE_BUSY. A
        // non-numeric code gives 0 and relies on the text checks.
        const int primary = code.toInt(&number) & 0xff;
        // SQLITE_BUSY and SQLITE_LOCKED with their extended codes; a failed COMMIT
        // comes without a code, only with SQLite's fixed text.
        waitedTooLong = (number && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED))
            || e.databaseText().startsWith(QLatin1String("database is locked"))
            || e.databaseText().startsWith(QLatin1String("database table is locked"));
    }
    if (waitedTooLong)
        throw LockTimeout(sql);
    throw DbError::fromSql(e, sql);
}

void TDModule::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = database();
        if (db.isOpen()) {
            // A transaction still open at close is rolled back instead of left to the driver.
            if (m_txDepth > 0)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
    m_txDepth = 0;
    m_txFailed = false;
    m_afterCommit.clear();
    // 0 marks the module closed; each open sets a nonzero serial.
    m_serial = 0;
    m_releasedStatements.clear();
}

void TDModule::reopen()
{
    // Opens the same target again; an SQLite file always reopens through openSqliteFile,
    // read-write.
    if (m_engine == Engine::Postgres)
        openServer(m_server);
    else if (!m_file.isEmpty())
        openSqliteFile(m_file);
    else
        throw DbError(QStringLiteral("数据库没有连接"));
}

bool TDModule::tableExists(const QString &table) const
{
    return !actualTableName(table).isEmpty();
}

QString TDModule::actualTableName(const QString &table) const
{
    // Query needs a non-const module, though these reads change nothing on it.
    auto &self = const_cast<TDModule &>(*this);
    // Matches without case and returns the stored spelling; the result is empty when no table or
    // view has the name, which tableExists relies on.
    const QString sql = m_engine == Engine::Sqlite
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                         "AND name = :HostName COLLATE NOCASE")
        : QStringLiteral("SELECT table_name FROM information_schema.tables "
                         "WHERE table_schema = current_schema() AND lower(table_name) = lower(:HostName)");
    return Query::scalar(self, sql, {{":HostName", table}}).toString();
}

QStringList TDModule::tableNames() const
{
    auto &self = const_cast<TDModule &>(*this);
    // In LIKE, _ alone would match any character; ESCAPE '\' makes "sqlite\_%" skip only SQLite's
    // own sqlite_ tables.
    const QString sql = m_engine == Engine::Sqlite
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")
        : QStringLiteral("SELECT table_name FROM information_schema.tables "
                         "WHERE table_schema = current_schema() ORDER BY table_name");
    QStringList names;
    Query q(self, sql);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

ColumnList TDModule::columns(const QString &table) const
{
    auto &self = const_cast<TDModule &>(*this);
    const QString actual = actualTableName(table);
    if (actual.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(table));
    ColumnList cols;
    if (m_engine == Engine::Sqlite) {
        // The name is quoted exactly as stored, since actualTableName already resolved its case.
        Query q(self, "PRAGMA table_info(" + m_dialect->quoteExactIdent(actual) + ")");
        // SQLite has AUTOINCREMENT only on an INTEGER PRIMARY KEY; find it in the DDL.
        const QString ddl = Query::scalar(self, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = :HostName"),
                                          {{":HostName", actual}})
                                .toString()
                                .toUpper();
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(1).toString();
            c.declaredType = q.value(2).toString();
            c.kind = ColumnInfo::kindOfDeclaredType(c.declaredType);
            c.notNull = q.value(3).toInt() != 0;
            c.primaryKey = q.value(5).toInt() != 0;
            // The AUTOINCREMENT test searches the whole upper-cased DDL, not just this column's
            // definition.
            c.autoIncrement = c.primaryKey && c.declaredType.compare("INTEGER", Qt::CaseInsensitive) == 0
                && ddl.contains("AUTOINCREMENT");
            const int open = c.declaredType.indexOf('(');
            if (open > 0 && (c.kind == ColumnInfo::Kind::Text))
                c.size = c.declaredType.mid(open + 1).section(')', 0, 0).section(',', 0, 0).trimmed().toInt();
            cols << c;
        }
    } else {
        Query q(self,
                QStringLiteral(
                    "SELECT c.column_name, c.data_type, c.character_maximum_length, c.is_nullable, "
                    "c.is_identity, c.column_default, "
                    "EXISTS (SELECT 1 FROM information_schema.table_constraints tc "
                    "  JOIN information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name "
                    "   AND k.table_schema = tc.table_schema AND k.table_name = tc.table_name "
                    "  WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = c.table_schema "
                    "   AND tc.table_name = c.table_name AND k.column_name = c.column_name) "
                    "FROM information_schema.columns c "
                    "WHERE c.table_schema = current_schema() AND c.table_name = :HostName "
                    "ORDER BY c.ordinal_position"),
                {{":HostName", actual}});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.declaredType = q.value(1).toString();
            // text is the server's ordinary string type, not a memo: it sorts and filters.
            c.kind = c.declaredType == QLatin1String("text") ? ColumnInfo::Kind::Text
                                                             : ColumnInfo::kindOfDeclaredType(c.declaredType);
            c.size = q.value(2).toInt();
            c.notNull = q.value(3).toString() == "NO";
            // An identity column, or a default that draws on a sequence as serial columns do,
            // counts as auto-increment.
            c.autoIncrement = q.value(4).toString() == "YES" || q.value(5).toString().startsWith("nextval(");
            c.primaryKey = q.value(6).toBool();
            cols << c;
        }
    }
    return cols;
}

void TDModule::begin()
{
    // Only the outermost begin opens a real transaction; inner begins just deepen the count.
    if (m_txDepth == 0) {
        if (!isOpen())
            throw DbError(QStringLiteral("数据库没有连接"));
        if (!database().transaction())
            throwSqlError(database().lastError());
        // A fresh transaction starts without any failure left from before.
        m_txFailed = false;
    }
    ++m_txDepth;
}

void TDModule::commit()
{
    if (m_txDepth <= 0)
        throw DbError(QStringLiteral("no transaction to commit"));
    // An inner commit only steps down; the real commit waits for the outermost.
    if (--m_txDepth > 0)
        return;
    // Taken first: whatever happens below, nothing queued survives this transaction.
    std::vector<std::function<void()>> actions;
    actions.swap(m_afterCommit);
    // A rollback from an inner scope makes the outermost commit roll back and throw instead of
    // committing.
    if (m_txFailed) {
        database().rollback();
        m_txFailed = false;
        throw DbError(QStringLiteral("事务已回滚"));
    }
    if (!database().commit()) {
        const QSqlError e = database().lastError();
        // A failed commit is rolled back before the error is thrown, so no transaction stays open.
        database().rollback();
        throwSqlError(e);
    }
    std::exception_ptr first;
    // Every action runs even if an earlier one throws; only the first exception is rethrown, after
    // the commit has stood.
    for (auto &action : actions) {
        try {
            action();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void TDModule::runAfterCommit(std::function<void()> action)
{
    if (!action)
        return;
    // Inside a transaction the action waits for the outermost commit; outside one it runs at once.
    if (m_txDepth > 0)
        m_afterCommit.push_back(std::move(action));
    else
        action();
}

void TDModule::rollback()
{
    // Rollback with no open transaction does nothing, so it can be called on any error path.
    if (m_txDepth <= 0)
        return;
    if (--m_txDepth > 0) {
        // An inner failure dooms the whole outer transaction.
        m_txFailed = true;
        return;
    }
    m_txFailed = false;
    // Queued actions are dropped, since their transaction did not commit.
    m_afterCommit.clear();
    // After the connection has closed, close has already rolled back; only the count is reset
    // here.
    if (isOpen())
        database().rollback();
}

Transaction::~Transaction()
{
    // A scope left without commit, by a return or an exception, rolls back its level.
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    // Marked first: TDModule::commit steps the depth down even when it then throws, so the
    // destructor must not roll back a second level.
    m_done = true;
    m_db.commit();
}

} // namespace vek
