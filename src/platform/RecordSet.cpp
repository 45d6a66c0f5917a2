/*
 * Presents one table's rows, filtered by a condition and ordered, by row number. loadKeys gets
 * every row's key: the rowid on SQLite, otherwise a one-column primary key. rowCells reads cells a
 * page at a time into m_cache, by key where the key is already held and by position otherwise.
 * With a KeySource set, the source reads the keys while readFirstRows reads the first pages here,
 * and adoptKeys takes them later, tagged with m_keysGen so that a batch from an earlier load is
 * refused. open comes first; reread, requery, refresh and sort rebuild the keys and keep the
 * current record where it can be found again.
 */
#include "RecordSet.h"

#include "DbError.h"
#include "Query.h"
#include "StoredValues.h"
#include "TDModule.h"

#include <algorithm>

namespace vek {

RecordSet::RecordSet(TDModule &db) : m_db(db) {}

void RecordSet::open(const QString &table, const QStringList &fields, const QString &condition,
                     const QVariantMap &binds, const QString &orderBy)
{
    // Closing first means a failed open leaves the set Inactive rather than half describing the
    // previous table.
    close();
    const QString actual = m_db.actualTableName(table);
    if (actual.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(table));
    const ColumnList all = m_db.columns(actual);
    ColumnList chosen;
    if (fields.isEmpty()) {
        chosen = all;
    } else {
        for (const QString &f : fields) {
            auto it = std::find_if(all.begin(), all.end(),
                                   [&](const ColumnInfo &c) { return c.name.compare(f.trimmed(), Qt::CaseInsensitive) == 0; });
            if (it == all.end())
                throw DbError(QStringLiteral("字段不存在: %1").arg(f));
            chosen << *it;
        }
    }
    m_table = actual;
    m_columns = chosen;
    QStringList names;
    for (const ColumnInfo &c : m_columns) {
        const QString name = m_db.dialect().quoteExactIdent(c.name);
        // A blob column is selected as its byte length only, which keeps pages small. readBytes
        // fetches the bytes one cell at a time, and hasBytes reads a length above 0 as content.
        names << (c.kind == ColumnInfo::Kind::Blob ? m_db.dialect().byteLength(name) : name);
    }
    m_selectList = names.join(QStringLiteral(", "));
    names.clear();
    for (const ColumnInfo &c : m_columns)
        names << m_db.dialect().quoteExactIdent(c.name);
    m_storedSelectList = names.join(QStringLiteral(", "));
    m_condition = condition.trimmed();
    m_binds = binds;
    m_orderBy = orderBy.trimmed();
    if (m_db.engine() == Engine::Sqlite) {
        // On SQLite every row has a rowid, used unquoted as the key (see keyExpression).
        m_keyColumn = QStringLiteral("rowid");
        m_rowid = true;
    } else {
        QStringList pk;
        for (const ColumnInfo &c : all) {
            if (c.primaryKey)
                pk << c.name;
        }
        // Only a one-column primary key names a row. With none, or with a composite key,
        // m_keyColumn stays empty and rows are read by position.
        m_keyColumn = pk.size() == 1 ? pk.first() : QString();
        m_rowid = false;
    }
    ++m_dataVersion;
    loadKeys(0, false);
    m_state = State::Browse;
    // -1 marks no current row, which happens only when the set is empty.
    m_row = rowCount() == 0 ? -1 : 0;
}

RecordSet::~RecordSet() = default;

void RecordSet::close()
{
    m_pageQuery.reset();
    m_state = State::Inactive;
    m_keys.clear();
    m_cache.clear();
    m_buffer.clear();
    m_original.clear();
    m_row = -1;
    m_modified = false;
    // Keys the source is still reading for this set are dropped. The generation bump that follows
    // makes adoptKeys refuse any that arrive late.
    if (!m_keysComplete && m_source)
        m_source->dropKeys();
    ++m_keysGen;
    m_keysComplete = true;
    m_followKey = QVariant();
}

void RecordSet::setKeySource(KeySource *source, int firstRows)
{
    m_source = source;
    // Whole pages, so a page never mixes rows read by key and rows read by position.
    m_firstRows = qMax(RowPages::kPageRows, RowPages::pageStart(firstRows));
}

QString RecordSet::fullOrder() const
{
    if (m_keyColumn.isEmpty())
        return m_orderBy;
    // The key last: the order is total, so the first rows and every key agree.
    return m_orderBy.isEmpty() ? keyExpression() : m_orderBy + ", " + keyExpression();
}

KeyQuery RecordSet::keyQuery() const
{
    KeyQuery k;
    k.binds = m_binds;
    const QString where = m_condition.isEmpty() ? QString() : " WHERE " + m_condition;
    const QString table = m_db.dialect().quoteExactIdent(m_table);
    if (m_keyColumn.isEmpty()) {
        // No row identity: rows are read by position, and the set is read-only.
        k.countOnly = true;
        k.sql = "SELECT count(*) FROM " + table + where;
    } else {
        // Keys come in the same full order as the rows, so key i belongs to row i.
        k.sql = "SELECT " + keyExpression() + " FROM " + table + where + " ORDER BY " + fullOrder();
    }
    return k;
}

void RecordSet::loadKeys(int rowsBefore, bool countBefore)
{
    // Each load gets a new generation, so keys a source delivers for an earlier load are refused
    // by adoptKeys.
    ++m_keysGen;
    m_followKey = QVariant();
    // Every key is asked for first, so the worker reads them while the first rows are read here.
    if (!m_source || !m_source->loadKeys(m_keysGen, keyQuery())) {
        // Read into a new vector: a failed read leaves the set as it was.
        RowKeys keys = ReadRowKeys(m_db, keyQuery());
        m_keys = std::move(keys);
        m_keysComplete = true;
        // All keys were read synchronously here; rows may have moved, so no cached page is kept.
        m_cache.clear();
        return;
    }
    try {
        readFirstRows(rowsBefore, countBefore);
    } catch (...) {
        // A failed first read moves the generation on and drops the source's work, so no keys for
        // the abandoned load arrive after the throw.
        ++m_keysGen;
        m_source->dropKeys();
        throw;
    }
    // readFirstRows found fewer rows than asked for and so already has every key; the source's
    // read is not needed.
    if (m_keysComplete)
        m_source->dropKeys();
}

void RecordSet::readFirstRows(int rowsBefore, bool countBefore)
{
    const QString table = m_db.dialect().quoteExactIdent(m_table);
    const QString where = m_condition.isEmpty() ? QString() : " WHERE " + m_condition;
    const QString order = fullOrder();
    const bool keyed = !m_keyColumn.isEmpty();
    Query q(m_db);
    // A keyed set gets its key as column 0, ahead of the cells; skip shifts every cell read past
    // it.
    q.prepare("SELECT " + (keyed ? keyExpression() + ", " : QString()) + selectList() + " FROM " + table + where
              + (order.isEmpty() ? QString() : " ORDER BY " + order) + " LIMIT :HostFirstRows");
    q.bind(m_binds);
    q.bind(QStringLiteral(":HostFirstRows"), m_firstRows);
    q.exec();
    const int columns = int(m_columns.size());
    const int skip = keyed ? 1 : 0;
    RowKeys keys;
    // The rows come in pages as the cache keeps them.
    std::vector<RowBlock> pages;
    int read = 0;
    qint64 n = 0;
    while (q.next()) {
        if (keyed) {
            const QVariant k = q.value(0);
            // An integral key is appended as an integer while keys.integers() holds; any other key
            // goes in as a QVariant.
            if (keys.integers() && RowKeys::integral(k, &n))
                keys.appendInt(n);
            else
                keys.append(k);
        }
        if (read % RowPages::kPageRows == 0)
            pages.emplace_back(qMin(RowPages::kPageRows, m_firstRows - read), columns);
        pages.back().put(read % RowPages::kPageRows, [&](int c) { return q.value(c + skip); });
        ++read;
    }
    // finish releases the result before other queries run on the connection.
    q.raw().finish();
    if (!keyed)
        keys.fillPositions(read);
    m_keys = std::move(keys);
    m_cache.clear();
    for (size_t p = 0; p < pages.size(); ++p)
        m_cache.store(int(p) * RowPages::kPageRows, std::move(pages[p]), int(p) * RowPages::kPageRows);
    // Fewer rows than asked for: that is all of them.
    m_keysComplete = read < m_firstRows;
    // Worked case: a sort's reread with 5000 rows known that reads 200 here keeps the count known,
    // because 5000 ≥ 200, and shows 5000 rows until adoptKeys brings the real count. A refresh
    // passes countBefore false, so the count is known only if every row came back.
    m_countKnown = m_keysComplete || (countBefore && rowsBefore >= read);
    m_shownRows = m_keysComplete ? read : qMax(read, rowsBefore);
}

QVariant RecordSet::keyAt(int row) const
{
    // A row past the keys held but inside the count needs the full key list, which may mean
    // waiting on the source.
    if (row >= m_keys.size() && row < rowCount())
        ensureKeys();
    return m_keys.value(row);
}

void RecordSet::ensureKeys() const
{
    if (m_keysComplete)
        return;
    if (m_source)
        m_source->awaitKeys();
    // When waiting leaves the keys incomplete, the caller is told to try again later instead of
    // getting a wrong row.
    if (!m_keysComplete)
        throw DbError(QStringLiteral("记录还没有全部读出，请稍后再试"));
}

bool RecordSet::adoptKeys(quint64 generation, RowKeys keys)
{
    // A stale generation, or keys already complete, is refused, and false tells the caller the
    // batch was not used.
    if (generation != m_keysGen || m_keysComplete)
        return false;
    const int shown = m_shownRows;
    m_keys = std::move(keys);
    m_keysComplete = true;
    // Rows read by position sit elsewhere when the count moved meanwhile.
    if (rowCount() != shown)
        m_cache.clear();
    // A key that follow or reread could not place before the keys were complete now sets the
    // current row.
    if (m_followKey.isValid()) {
        const int at = rowOfKey(m_followKey);
        if (at >= 0)
            m_row = at;
        m_followKey = QVariant();
    }
    // The current row is clamped into the new count; -1 remains only when the set is empty.
    if (m_row >= rowCount())
        m_row = rowCount() - 1;
    if (m_row < 0 && rowCount() > 0)
        m_row = 0;
    return true;
}

void RecordSet::follow(const QVariant &key)
{
    if (!key.isValid())
        return;
    const int at = rowOfKey(key);
    if (at >= 0) {
        m_row = at;
        m_followKey = QVariant();
    } else if (!m_keysComplete) {
        m_followKey = key;
    }
}

void RecordSet::blankPage(int row)
{
    if (row < 0 || row >= rowCount() || m_cache.find(row))
        return;
    const int first = RowPages::pageStart(row);
    const int count = qMin(RowPages::kPageRows, rowCount() - first);
    // A page of count rows of default cells is stored without any query, so later reads of these
    // rows hit the cache.
    RowBlock blank(count, int(m_columns.size()));
    blank.padTo(count);
    m_cache.store(first, std::move(blank), row);
}

void RecordSet::reread(bool countStays)
{
    requireState(State::Browse, "refresh");
    // Only a key already read: this must not wait for the others.
    const QVariant current = m_keys.value(m_row);
    const int rowsBefore = rowCount();
    const bool countBefore = countStays && countKnown();
    loadKeys(rowsBefore, countBefore);
    const qsizetype at = current.isValid() ? m_keys.indexOf(current) : -1;
    // The record that was current stays current at its new row. If it is gone, the old row number
    // is kept, clamped into the new count.
    m_row = at >= 0 ? int(at) : (rowCount() == 0 ? -1 : qBound(0, m_row, rowCount() - 1));
    if (at < 0 && !m_keysComplete)
        m_followKey = current;
}

void RecordSet::requery(const QString &condition, const QVariantMap &binds)
{
    requireState(State::Browse, "requery");
    const QString previous = m_condition;
    const QVariantMap previousBinds = m_binds;
    m_condition = condition.trimmed();
    m_binds = binds;
    try {
        ++m_dataVersion;
        loadKeys(0, false);
    } catch (...) {
        // A failed read restores the condition and binds, so they still describe the keys the set
        // holds.
        m_condition = previous;
        m_binds = previousBinds;
        throw;
    }
    m_row = rowCount() == 0 ? -1 : 0;
}

void RecordSet::refresh()
{
    ++m_dataVersion;
    reread(false);
}

void RecordSet::sort(const QString &orderBy)
{
    requireState(State::Browse, "sort");
    const QString previous = m_orderBy;
    m_orderBy = orderBy.trimmed();
    try {
        // The same records in another order: the count stays.
        reread(true);
    } catch (...) {
        // The order is restored on failure so that fullOrder still matches the keys held.
        m_orderBy = previous;
        throw;
    }
}

int RecordSet::columnIndex(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool RecordSet::seek(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Leaving a row while it is being edited or inserted would lose its buffer, so seek refuses.
    if (m_state == State::Edit || m_state == State::Insert)
        throw DbError(QStringLiteral("记录正在编辑，请先保存或取消"));
    m_row = row;
    m_followKey = QVariant();
    return true;
}

const QVariant *RecordSet::rowCells(int row)
{
    if (const QVariant *hit = m_cache.find(row))
        return hit;
    // One query for the page around row: a screen costs one or two round trips. Reading
    // on in order, a block: a statement per page would cost more than its rows.
    const int first = RowPages::pageStart(row);
    // With pages of 100, row 250 reads from row 200. When an in-order reader is active and the
    // last read ended at 200, a block of kBlockRows is read instead. Either way the read is capped
    // at the rows left.
    int count = qMin(m_inOrderReaders > 0 && first == m_readEnd ? RowPages::kBlockRows : RowPages::kPageRows,
                     rowCount() - first);
    const int columns = int(m_columns.size());
    const QString table = m_db.dialect().quoteExactIdent(m_table);
    RowBlock rows;
    // Pages beyond the keys held are read by position. Otherwise count is capped so that a read by
    // key never runs past m_keys.
    const bool byPosition = m_keyColumn.isEmpty() || first >= m_keys.size();
    if (!byPosition)
        count = qMin(count, int(m_keys.size()) - first);
    m_readEnd = first + count;
    if (byPosition) {
        // No row identity, or keys still being read: by position in the set's order.
        const QString order = fullOrder();
        rows = ReadRowsByPosition(m_db, "SELECT " + selectList() + " FROM " + table
                                      + (m_condition.isEmpty() ? QString() : " WHERE " + m_condition)
                                      + (order.isEmpty() ? QString() : " ORDER BY " + order),
                                  m_binds, first, count, columns);
    } else {
        // m_pageQuery is handed over to be kept between reads; close resets it.
        rows = ReadRowsByKey(m_db, table, selectList(), keyExpression(), m_keys, first, count, columns, &m_pageQuery);
    }
    return m_cache.store(first, std::move(rows), row);
}

QVariantList RecordSet::rowValues(int row)
{
    const QVariant *cells = rowCells(row);
    return QVariantList(cells, cells + m_columns.size());
}

QVariant RecordSet::value(const QString &field) const
{
    const int i = columnIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("字段不存在: %1").arg(field));
    // While editing or inserting, a value comes from the edit buffer, not from the stored row.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(i);
    if (m_row < 0)
        return {};
    // A const read may still fill the cache, hence the cast.
    return const_cast<RecordSet *>(this)->rowCells(m_row)[i];
}

QVariant RecordSet::valueAt(int row, int column)
{
    return cellAt(row, column);
}

const QVariant &RecordSet::cellAt(int row, int column)
{
    // One static null is returned by reference for every out-of-range cell, so the reference stays
    // valid for the caller.
    static const QVariant none;
    if (column < 0 || column >= m_columns.size() || row < 0 || row >= rowCount())
        return none;
    return rowCells(row)[column];
}

QVariant RecordSet::valueAt(int row, const QString &field)
{
    const int i = columnIndex(field);
    if (i < 0 || row < 0 || row >= rowCount())
        return {};
    return rowCells(row)[i];
}

bool RecordSet::hasBytes(const QVariant &cell)
{
    if (cell.isNull())
        return false;
    if (cell.typeId() == QMetaType::QByteArray)
        return !cell.toByteArray().isEmpty();
    // A blob cell read through selectList holds the byte length, so any length above 0 means
    // content.
    return cell.toLongLong() > 0;
}

QByteArray RecordSet::bytes(const QString &field)
{
    const int i = columnIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("字段不存在: %1").arg(field));
    if (m_state == State::Edit || m_state == State::Insert) {
        const QVariant &v = m_buffer.value(i);
        // A buffer cell that already holds bytes, or belongs to a non-blob column, is used as it
        // is. Otherwise it holds the length read, so the bytes come from the stored row, except on
        // insert or when the cell is null.
        if (v.typeId() == QMetaType::QByteArray || m_columns[i].kind != ColumnInfo::Kind::Blob)
            return v.toByteArray();
        if (v.isNull() || m_state == State::Insert)
            return {};
    }
    return m_row < 0 ? QByteArray() : bytesAt(m_row, field);
}

QByteArray RecordSet::bytesAt(int row, const QString &field)
{
    const int i = columnIndex(field);
    if (i < 0 || row < 0 || row >= rowCount())
        return {};
    if (m_columns[i].kind != ColumnInfo::Kind::Blob)
        return valueAt(row, i).toByteArray();
    // A null cell or a length of 0 means no bytes, and no query is run.
    if (!hasBytes(cellAt(row, i)))
        return {};
    return readBytes(row, i);
}

QByteArray RecordSet::readBytes(int row, int i)
{
    const QString column = m_db.dialect().quoteExactIdent(m_columns[i].name);
    const QString table = m_db.dialect().quoteExactIdent(m_table);
    Query q(m_db);
    if (!m_keyColumn.isEmpty()) {
        // The key of an arbitrary row may still be loading: ensureKeys waits for it, or throws.
        ensureKeys();
        q.prepare("SELECT " + column + " FROM " + table + " WHERE " + keyExpression() + " = :HostKey");
        q.bind(QStringLiteral(":HostKey"), m_keys.value(row));
    } else {
        const QString order = fullOrder();
        q.prepare("SELECT " + column + " FROM " + table + (m_condition.isEmpty() ? QString() : " WHERE " + m_condition)
                  + (order.isEmpty() ? QString() : " ORDER BY " + order) + QStringLiteral(" LIMIT 1 OFFSET %1").arg(row));
        q.bind(m_binds);
    }
    q.exec();
    const QByteArray out = q.next() ? q.value(0).toByteArray() : QByteArray();
    q.raw().finish();
    return out;
}

QString RecordSet::keyExpression() const
{
    // The rowid stays bare, while a real key column is quoted by the dialect.
    return m_rowid ? m_keyColumn : m_db.dialect().quoteExactIdent(m_keyColumn);
}

} // namespace vek
