/*
 * Drives a statement that QtSql prepared on SQLite through the C API instead of the driver.
 * statementOf digs the sqlite3_stmt out of a Query's result handle, and the constructor resets it.
 * Callers then bind by position, step with next and read columns with intAt or value; rewind
 * starts a new run. Text and blob bindings use SQLITE_STATIC, so their bytes sit in m_kept until
 * rewind or destruction, after the statement has let go of them.
 */
#include "SqliteRows.h"

#include "DbError.h"
#include "Query.h"
#include "TextBlocks.h"
#include "TextVariant.h"

#include <QSqlResult>
#include <sqlite3.h>

namespace vek {

sqlite3_stmt *SqliteRows::statementOf(Query &q)
{
    const QSqlResult *r = q.raw().result();
    if (!r)
        return nullptr;
    const QVariant h = r->handle();
    // The handle is tagged by type name, and only the SQLite driver's statement carries this name,
    // so any other name means q does not run on SQLite.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

SqliteRows::SqliteRows(sqlite3_stmt *s) : m_s(s)
{
    // Starts from a clean statement, whatever run or bindings the driver left on it.
    sqlite3_reset(m_s);
    sqlite3_clear_bindings(m_s);
}

SqliteRows::~SqliteRows()
{
    // Done with the rows; keeping the statement prepared must not keep it stepping, nor
    // pointing at bytes about to go.
    sqlite3_reset(m_s);
    // Bindings are cleared only when kept bytes exist: those SQLITE_STATIC pointers would dangle
    // once m_kept is destroyed with this object.
    if (!m_kept.empty())
        sqlite3_clear_bindings(m_s);
}

void SqliteRows::rewind()
{
    sqlite3_reset(m_s);
    // Bindings are cleared before m_kept is emptied, so the engine never holds a pointer into
    // freed bytes.
    sqlite3_clear_bindings(m_s);
    m_kept.clear();
}

void SqliteRows::bind(int position, qint64 value)
{
    sqlite3_bind_int64(m_s, position, value);
}

void SqliteRows::bind(int position, const QString &value)
{
    // The bytes do not move when the list grows: a QByteArray moves by its pointer.
    m_kept.push_back(value.toUtf8());
    const QByteArray &utf8 = m_kept.back();
    sqlite3_bind_text(m_s, position, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

void SqliteRows::bind(int position, double value)
{
    sqlite3_bind_double(m_s, position, value);
}

void SqliteRows::bindBlob(int position, const QByteArray &value)
{
    m_kept.push_back(value);
    const QByteArray &bytes = m_kept.back();
    sqlite3_bind_blob(m_s, position, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
}

void SqliteRows::bindNull(int position)
{
    sqlite3_bind_null(m_s, position);
}

bool SqliteRows::next()
{
    const int rc = sqlite3_step(m_s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_s))));
}

qint64 SqliteRows::intAt(int column) const
{
    return sqlite3_column_int64(m_s, column);
}

QVariant SqliteRows::value(int column, TextBlocks *texts) const
{
    switch (sqlite3_column_type(m_s, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_s, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_s, column));
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_s, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_s, column)));
    }
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_s, column));
        // The size is read after the text pointer, so it is the byte length of the UTF-8 that
        // pointer holds.
        const int size = sqlite3_column_bytes(m_s, column);
        return TextVariant(texts ? texts->fromUtf8(text, size) : QString::fromUtf8(text, size));
    }
    }
}

} // namespace vek
