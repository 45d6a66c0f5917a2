#pragma once

#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace vek {

class Query;
class TextBlocks;

// Reads the rows of a statement prepared through QtSql on SQLite with the C API, for
// the grid's pages: the driver's value cache and its UTF-16 conversion of every text
// cost more than the read itself. The driver still owns the statement (it finalizes it
// when the query goes or the connection closes); values come out as the driver gives
// them (integers as qlonglong, floats as double, blobs as QByteArray, NULL as a null
// QString, the rest as text).
class SqliteRows {
public:
    // The statement behind q, or nullptr when q does not run on SQLite.
    static sqlite3_stmt *statementOf(Query &q);

    explicit SqliteRows(sqlite3_stmt *s);
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // Ready for new values and a new run: the bindings of the last are dropped.
    void rewind();
    // Binds by position, from 1. Texts and bytes are kept here until the next rewind,
    // so the engine reads them in place instead of taking a copy of its own.
    void bind(int position, qint64 value);
    void bind(int position, const QString &value);
    void bind(int position, double value);
    void bindBlob(int position, const QByteArray &value);
    void bindNull(int position);
    // The next row; false at the end. Throws DbError with the engine's reason.
    bool next();
    qint64 intAt(int column) const;
    // A text is decoded into texts' shared blocks when given.
    QVariant value(int column, TextBlocks *texts = nullptr) const;

private:
    sqlite3_stmt *m_s;
    std::vector<QByteArray> m_kept; // the bytes bound, alive while the statement may read them
};

} // namespace vek
