#pragma once

#include "ColumnInfo.h"
#include "KeyQuery.h"
#include "RecordHook.h"
#include "RowKeys.h"
#include "RowPages.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace vek {

class TDModule;

// Reads the keys of a record set elsewhere (on a worker thread) and hands them back to
// RecordSet::adoptKeys(), tagged with the generation they were asked for.
class KeySource {
public:
    virtual ~KeySource() = default;
    // false: no background at hand, the set reads them itself.
    virtual bool loadKeys(quint64 generation, const KeyQuery &query) = 0;
    // The keys asked for last are no longer wanted.
    virtual void dropKeys() = 0;
    // Returns once the keys asked for last are adopted (or could not be read).
    virtual void awaitKeys() = 0;
};

// The widget-free cursor over one table that grids and forms share. Opening reads only
// the row keys (SQLite's rowid, or the primary key on the server); a row's values are
// fetched when it is visited, so a large table opens as fast as a small one.
//
// Editing: edit() or insert() start a change in a buffer, post() writes it in one
// transaction between the beforePost and afterPost hooks, cancel() drops it. Each hook
// takes any number of listeners (rules, a master form, a detail page), called in the
// order added. A listener refuses by throwing; the transaction is then rolled back and
// the buffer kept, so nothing typed is lost. So does an edit of a row that no longer exists.
//
// Several users (or windows) may edit one row: a save writes only the columns the edit
// changed, and only when the row still holds what was read when the edit started. When
// someone else changed it meanwhile, post() throws RecordConflict and writes nothing;
// the buffer then holds the row as stored now, with the user's changes to the columns
// nobody else changed, so a second save never overwrites the other's work unseen.
class RecordSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit RecordSet(TDModule &db);
    ~RecordSet();

    // Opens table with fields (all when empty), an optional condition text with its
    // bound values, and an optional ORDER BY text. Throws DbError.
    void open(const QString &table, const QStringList &fields = {}, const QString &condition = {},
              const QVariantMap &binds = {}, const QString &orderBy = {});
    void close();
    // Re-reads the keys with the same query, staying on the same row where it still exists.
    void refresh();
    // Re-reads the keys under another condition, keeping the table, its columns, the
    // order and the prepared page read (a detail page following its master), on the
    // first row. Only while browsing; a failure leaves the set as it was. Throws DbError.
    void requery(const QString &condition, const QVariantMap &binds);

    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Inactive; }
    bool readOnly() const { return m_keyColumn.isEmpty(); }
    QString table() const { return m_table; }
    const ColumnList &columns() const { return m_columns; }
    int columnIndex(const QString &field) const;

    // Keys in the background: with a source set, open(), sort() and refresh() read only
    // the first rows (keys and values) at once and ask source for every key. Until they
    // are adopted, rows past the first are read by position, and whatever needs a key
    // it does not have (edit, insert, delete, keyAt) waits for them.
    void setKeySource(KeySource *source, int firstRows = 128);
    bool keysComplete() const { return m_keysComplete; }
    // Waits for every key; throws DbError when they could not be read.
    void completeKeys() { ensureKeys(); }
    // Whether rowCount() is the number of records (a sort keeps the count it had).
    bool countKnown() const { return m_keysComplete || m_countKnown; }
    quint64 keysGeneration() const { return m_keysGen; }
    // Keys at hand: every one, or while !keysComplete() those of the first rows.
    int keysRead() const { return int(m_keys.size()); }
    // Takes every key read for generation; false (and nothing changes) when the set was
    // read again since.
    bool adoptKeys(quint64 generation, RowKeys keys);
    // The statement of every key under the set's condition and order.
    KeyQuery keyQuery() const;
    // Goes to the record with key, now or when the keys are in; moving elsewhere first
    // forgets it.
    void follow(const QVariant &key);
    // Changes whenever the rows of the set or their values may have changed (not by a sort).
    quint64 dataVersion() const { return m_dataVersion; }
    // A page that could not be read shows empty rows and is not read again until the
    // rows are forgotten.
    void blankPage(int row);

    int rowCount() const { return m_keysComplete ? int(m_keys.size()) : m_shownRows; }
    int currentRow() const { return m_row; }
    bool seek(int row);
    bool first() { return seek(0); }
    bool last() { return seek(rowCount() - 1); }
    bool next() { return seek(m_row + 1); }
    bool prior() { return seek(m_row - 1); }
    QVariant keyAt(int row) const;
    // Forgets the row values read so far (changed elsewhere): visited rows are read
    // again, the keys stay.
    void forgetRows() { m_cache.clear(); }
    // A reader about to go through many rows in order (an export, a printout) says so,
    // and again when done: while any is reading, rows read on from where the last read
    // ended come a block at a time.
    void setReadingInOrder(bool on) { m_inOrderReaders = qMax(0, m_inOrderReaders + (on ? 1 : -1)); }
    // The row holding key among the keys read so far, or -1.
    int rowOfKey(const QVariant &key) const { return int(m_keys.indexOf(key)); }
    // Re-reads the keys in a new order (an ORDER BY text, empty: table order) under the
    // same condition, staying on the current record. Only while browsing. Throws DbError.
    void sort(const QString &orderBy);

    // Values of the current row (of the edit buffer while editing).
    QVariant value(const QString &field) const;
    QVariant valueAt(int row, const QString &field);
    QVariant valueAt(int row, int column);
    // The same without a copy, for painting: valid until rows are read again.
    const QVariant &cellAt(int row, int column);
    void setValue(const QString &field, const QVariant &value);
    // Binary columns travel as their size: pages, value() and the edit buffer hold the
    // number of bytes (NULL for NULL), never the bytes, until setValue() puts bytes into
    // the buffer. These read the bytes of one row by its key (the buffer's while editing).
    QByteArray bytes(const QString &field);
    QByteArray bytesAt(int row, const QString &field);
    // Whether a cell of a binary column holds at least one byte (size or bytes alike).
    static bool hasBytes(const QVariant &cell);
    bool isModified() const { return m_modified; }

    void edit();
    void insert();
    void post();
    void cancel();
    void remove();
    // Deletes the given rows (positions) in one transaction, without beforeDelete: the
    // caller asked once for all of them. All or nothing.
    void removeRows(QList<int> rows);
    // Deletes every row of the set (its condition) in one statement.
    void removeAll();

    QString condition() const { return m_condition; }
    QVariantMap binds() const { return m_binds; }
    QString orderBy() const { return m_orderBy; }
    // The columns, quoted, as every read of rows names them (binary ones by their size).
    const QString &selectList() const { return m_selectList; }
    // The key column as it appears in SQL (rowid, or the quoted primary key).
    QString keyExpression() const;

    RecordHook beforeInsert; // before insert() fills the buffer; may throw to refuse
    RecordHook onNewRecord;  // after insert() made the empty buffer: fill defaults here
    RecordHook beforeEdit;   // before edit() copies the row; may throw to refuse
    RecordHook beforePost;   // may throw to refuse
    RecordHook afterPost;    // runs inside the same transaction, after the row is written
    RecordHook afterCommit;  // once the save is committed (by the outermost transaction) and the set browses
    RecordHook beforeDelete; // outside any transaction of remove(); may throw to refuse

private:
    // The values of row, one a column, as kept in its page (valid until rows are read
    // again), and as a list of their own. Throw DbError.
    const QVariant *rowCells(int row);
    QVariantList rowValues(int row);
    void postEdit();
    QVariant postInsert();
    // The current row as stored now (locked for this transaction on the server), or
    // nothing when it is gone.
    std::optional<QVariantList> readStoredRow(const QVariant &key);
    // Takes the row as stored now as the start of the edit, keeping the user's changes
    // to the columns others left alone. Returns the columns others changed.
    QStringList rebaseEdit(const QVariantList &stored);
    void loadKeys(int rowsBefore, bool countBefore);
    void reread(bool countStays);
    void readFirstRows(int rowsBefore, bool countBefore);
    void ensureKeys() const;
    QString fullOrder() const;
    void requireState(State s, const char *what) const;
    // The bytes of binary column i in row, read by key.
    QByteArray readBytes(int row, int i);

    TDModule &m_db;
    QString m_table;
    QString m_condition;
    QVariantMap m_binds;
    QString m_orderBy;
    ColumnList m_columns;
    QString m_keyColumn; // empty: the table cannot be edited (no row identity)
    bool m_rowid = false;
    RowKeys m_keys; // every key, or while !m_keysComplete the first rows' keys
    RowPages m_cache;
    KeySource *m_source = nullptr;
    int m_firstRows = 128;
    bool m_keysComplete = true;
    bool m_countKnown = true;
    int m_shownRows = 0;
    quint64 m_keysGen = 0;
    quint64 m_dataVersion = 0;
    QVariant m_followKey;
    std::unique_ptr<Query> m_pageQuery; // the page read prepared last
    int m_inOrderReaders = 0;
    int m_readEnd = -1; // the row after the rows read last
    QString m_selectList;
    QString m_storedSelectList; // every column as stored: what a save compares, bytes included
    int m_row = -1;
    State m_state = State::Inactive;
    QVariantList m_buffer;
    QVariantList m_original; // the row as read when the edit started
    bool m_modified = false;
    // Expires with the set: a hook call waiting for an outer commit checks it first.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace vek
