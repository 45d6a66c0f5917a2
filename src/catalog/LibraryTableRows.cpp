#include "LibraryTableRows.h"

#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/ServerProtocol.h"
#include "platform/SqlDialect.h"
#include "platform/TDModule.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

constexpr int kProgressEvery = 10000;
constexpr qsizetype kCopyChunk = 1 << 20;

struct Shared {
    QStringList names;       // as the target spells them
    QStringList sourceNames; // as the source spells them
    QList<Kind> kinds;       // the target's
};

Shared sharedColumns(TDModule &from, TDModule &to, const QString &table)
{
    const ColumnList source = from.columns(table);
    Shared s;
    for (const ColumnInfo &c : to.columns(table)) {
        for (const ColumnInfo &f : source) {
            if (f.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                s.names << c.name;
                s.sourceNames << f.name;
                s.kinds << c.kind;
                break;
            }
        }
    }
    return s;
}

void appendEscaped(QByteArray &out, const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// A value as COPY's text form has it: \N for NULL, backslash escapes for the rest.
void appendCopyValue(QByteArray &out, const QVariant &v, Kind kind)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    // SQLite lets any column hold an empty text; only text has a place for it.
    if (v.typeId() == QMetaType::QString && kind != Kind::Text && kind != Kind::Memo && kind != Kind::Other
        && v.toString().isEmpty()) {
        out += "\\N";
        return;
    }
    const QByteArray text = kind == Kind::Blob && v.typeId() != QMetaType::QByteArray ? ServerTextForm(v.toByteArray())
                                                                                      : ServerTextForm(v);
    appendEscaped(out, text.constData(), int(text.size()));
}

// A column of a row of the file as COPY's text form has it, straight from the engine's
// own bytes: the driver's QVariant and UTF-16 text would cost more than the copy.
void appendSqliteValue(QByteArray &out, sqlite3_stmt *s, int column, Kind kind)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        out += "\\N";
        return;
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(s, column)), sqlite3_column_bytes(s, column));
        out += "\\\\x" + bytes.toHex();
        return;
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
        const int size = sqlite3_column_bytes(s, column);
        // Any column may hold an empty text; only text has a place for it.
        if (size == 0 && kind != Kind::Text && kind != Kind::Memo && kind != Kind::Other)
            out += "\\N";
        else
            appendEscaped(out, text, size);
    }
    }
}

sqlite3_stmt *statementOf(QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

void putCopyData(PGconn *conn, const QByteArray &data)
{
    if (PQputCopyData(conn, data.constData(), int(data.size())) != 1)
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

std::optional<qint64> copyToServer(QSqlQuery &read, TDModule &to, const QString &table, const Shared &cols,
                                   const LibraryTableRows::Progress &progress)
{
    const SqlDialect &d = to.dialect();
    QStringList quoted;
    for (const QString &n : cols.names)
        quoted << d.quoteIdent(n);
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(d.quoteIdent(table), quoted.join(u','));
    PGconn *conn = ServerConnection(to);
    PGresult *started = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        ThrowServerError(conn, started, sql);
    PQclear(started);
    QByteArray buffer;
    buffer.reserve(kCopyChunk + 4096);
    qint64 rows = 0;
    bool cancelled = false;
    const int n = int(cols.names.size());
    // A file is read with the engine's own calls on the statement prepared through Qt.
    sqlite3_stmt *raw = read.isActive() ? nullptr : statementOf(read);
    const auto nextRow = [&] {
        if (!raw)
            return read.next();
        const int rc = sqlite3_step(raw);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(raw))));
        return rc == SQLITE_ROW;
    };
    try {
        while (nextRow()) {
            for (int i = 0; i < n; ++i) {
                if (i)
                    buffer += '\t';
                if (raw)
                    appendSqliteValue(buffer, raw, i, cols.kinds[i]);
                else
                    appendCopyValue(buffer, read.value(i), cols.kinds[i]);
            }
            buffer += '\n';
            if (buffer.size() >= kCopyChunk) {
                putCopyData(conn, buffer);
                buffer.clear();
            }
            if (++rows % kProgressEvery == 0 && progress && !progress(rows)) {
                cancelled = true;
                break;
            }
        }
        if (read.lastError().isValid())
            throw DbError::fromSql(read.lastError());
        if (!cancelled && !buffer.isEmpty())
            putCopyData(conn, buffer);
    } catch (...) {
        PQputCopyEnd(conn, "copy abandoned");
        PQclear(PQgetResult(conn));
        throw;
    }
    PQputCopyEnd(conn, cancelled ? "cancelled" : nullptr);
    PGresult *done = PQgetResult(conn);
    if (!cancelled && PQresultStatus(done) != PGRES_COMMAND_OK)
        ThrowServerError(conn, done, sql);
    // The rows the server says it wrote: the count the copy is checked by.
    const qint64 written = QByteArray(PQcmdTuples(done)).toLongLong();
    PQclear(done);
    while (PGresult *rest = PQgetResult(conn))
        PQclear(rest);
    if (cancelled)
        return std::nullopt;
    return written;
}

std::optional<qint64> insertIntoFile(QSqlQuery &read, TDModule &to, const QString &table, const Shared &cols,
                                     const LibraryTableRows::Progress &progress)
{
    const SqlDialect &d = to.dialect();
    QStringList quoted, marks;
    for (const QString &n : cols.names) {
        quoted << d.quoteIdent(n);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(d.quoteIdent(table), quoted.join(u','), marks.join(u','));
    QSqlQuery ins(to.database());
    if (!ins.prepare(sql))
        to.throwSqlError(ins.lastError(), sql);
    qint64 rows = 0;
    const int n = int(cols.names.size());
    while (read.next()) {
        for (int i = 0; i < n; ++i)
            ins.bindValue(i, d.toDb(read.value(i)));
        if (!ins.exec())
            to.throwSqlError(ins.lastError(), sql);
        if (++rows % kProgressEvery == 0 && progress && !progress(rows))
            return std::nullopt;
    }
    if (read.lastError().isValid())
        throw DbError::fromSql(read.lastError());
    return rows;
}

// The engine's own table of AUTOINCREMENT counters, made with the first such table.
bool hasSqliteSequence(TDModule &db)
{
    return Query::scalar(db, "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'").toInt() > 0;
}

// Where the source's sequence of column stands (0 when it has none or never moved).
qint64 sourceSequence(TDModule &from, const QString &table, const QString &column)
{
    if (from.engine() == Engine::Postgres) {
        // The table is parsed as a name, the column taken literally: both as the schema spells them.
        QString exact;
        for (const ColumnInfo &c : from.columns(table)) {
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                exact = c.name;
        }
        if (exact.isEmpty())
            return 0;
        return Query::scalar(from, "SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(:HostT, :HostC) AS regclass))",
                             {{":HostT", from.dialect().quoteExactIdent(table)}, {":HostC", exact}})
            .toLongLong();
    }
    if (!hasSqliteSequence(from))
        return 0;
    return Query::scalar(from, "SELECT seq FROM sqlite_sequence WHERE name = :HostT COLLATE NOCASE", {{":HostT", table}})
        .toLongLong();
}

} // namespace

std::optional<qint64> LibraryTableRows::copy(TDModule &from, TDModule &to, const QString &table, const Progress &progress)
{
    const Shared cols = sharedColumns(from, to, table);
    if (cols.names.isEmpty())
        return 0;
    // The source as its schema spells it: a server table made elsewhere may have capitals.
    QStringList quoted;
    for (const QString &n : cols.sourceNames)
        quoted << from.dialect().quoteExactIdent(n);
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(u','), from.dialect().quoteExactIdent(table));
    QSqlQuery read(from.database());
    read.setForwardOnly(true);
    // Fixed-point numbers as their exact text, not as doubles.
    read.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!read.prepare(sql))
        from.throwSqlError(read.lastError(), sql);
    // From a file to the server the rows are stepped through directly; else Qt reads them.
    const bool direct = from.engine() == Engine::Sqlite && to.engine() == Engine::Postgres && statementOf(read);
    if (!direct && !read.exec())
        from.throwSqlError(read.lastError(), sql);
    return to.engine() == Engine::Postgres ? copyToServer(read, to, table, cols, progress)
                                           : insertIntoFile(read, to, table, cols, progress);
}

void LibraryTableRows::carrySequences(TDModule &from, TDModule &to, const QString &table)
{
    const SqlDialect &d = to.dialect();
    for (const ColumnInfo &c : to.columns(table)) {
        if (!c.autoIncrement)
            continue;
        const qint64 highest = Query::scalar(to, "SELECT COALESCE(MAX(" + d.quoteIdent(c.name) + "), 0) FROM " + d.quoteIdent(table))
                                   .toLongLong();
        const qint64 next = qMax(highest, sourceSequence(from, table, c.name));
        if (to.engine() == Engine::Postgres) {
            Query::scalar(to, "SELECT setval(pg_get_serial_sequence(:HostT, :HostC), :HostV, :HostCalled)",
                          {{":HostT", d.quoteIdent(table)}, {":HostC", c.name}, {":HostV", qMax<qint64>(next, 1)},
                           {":HostCalled", next > 0}});
        } else if (next > 0 && hasSqliteSequence(to)) {
            // The engine keeps its own row once a key was inserted: one row, as the table is spelled.
            Query::run(to, "DELETE FROM sqlite_sequence WHERE name = :HostT COLLATE NOCASE", {{":HostT", table}});
            Query::run(to, "INSERT INTO sqlite_sequence (name, seq) VALUES (:HostT, :HostV)",
                       {{":HostT", to.actualTableName(table)}, {":HostV", next}});
        }
    }
}

} // namespace vek
