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
    for (const ColumnInfo &c : m_columns)
        names << m_db.dialect().quoteExactIdent(c.name);
    m_selectList = names.join(QStringLiteral(", "));
    m_condition = condition.trimmed();
    m_binds = binds;
    m_orderBy = orderBy.trimmed();
    if (m_db.engine() == Engine::Sqlite) {
        m_keyColumn = QStringLiteral("rowid");
        m_rowid = true;
    } else {
        QStringList pk;
        for (const ColumnInfo &c : all) {
            if (c.primaryKey)
                pk << c.name;
        }
        m_keyColumn = pk.size() == 1 ? pk.first() : QString();
        m_rowid = false;
    }
    ++m_dataVersion;
    loadKeys(0, false);
    m_state = State::Browse;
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
        k.sql = "SELECT " + keyExpression() + " FROM " + table + where + " ORDER BY " + fullOrder();
    }
    return k;
}

void RecordSet::loadKeys(int rowsBefore, bool countBefore)
{
    ++m_keysGen;
    m_followKey = QVariant();
    // Every key is asked for first, so the worker reads them while the first rows are read here.
    if (!m_source || !m_source->loadKeys(m_keysGen, keyQuery())) {
        // Read into a new vector: a failed read leaves the set as it was.
        RowKeys keys = ReadRowKeys(m_db, keyQuery());
        m_keys = std::move(keys);
        m_keysComplete = true;
        m_cache.clear();
        return;
    }
    try {
        readFirstRows(rowsBefore, countBefore);
    } catch (...) {
        ++m_keysGen;
        m_source->dropKeys();
        throw;
    }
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
    q.prepare("SELECT " + (keyed ? keyExpression() + ", " : QString()) + selectList() + " FROM " + table + where
              + (order.isEmpty() ? QString() : " ORDER BY " + order) + " LIMIT :HostFirstRows");
    for (auto it = m_binds.begin(); it != m_binds.end(); ++it)
        q.bind(it.key(), it.value());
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
    q.raw().finish();
    if (!keyed)
        keys.fillPositions(read);
    m_keys = std::move(keys);
    m_cache.clear();
    for (size_t p = 0; p < pages.size(); ++p)
        m_cache.store(int(p) * RowPages::kPageRows, std::move(pages[p]), int(p) * RowPages::kPageRows);
    // Fewer rows than asked for: that is all of them.
    m_keysComplete = read < m_firstRows;
    m_countKnown = m_keysComplete || (countBefore && rowsBefore >= read);
    m_shownRows = m_keysComplete ? read : qMax(read, rowsBefore);
}

QVariant RecordSet::keyAt(int row) const
{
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
    if (!m_keysComplete)
        throw DbError(QStringLiteral("记录还没有全部读出，请稍后再试"));
}

bool RecordSet::adoptKeys(quint64 generation, RowKeys keys)
{
    if (generation != m_keysGen || m_keysComplete)
        return false;
    const int shown = m_shownRows;
    m_keys = std::move(keys);
    m_keysComplete = true;
    // Rows read by position sit elsewhere when the count moved meanwhile.
    if (rowCount() != shown)
        m_cache.clear();
    if (m_followKey.isValid()) {
        const int at = rowOfKey(m_followKey);
        if (at >= 0)
            m_row = at;
        m_followKey = QVariant();
    }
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
    m_row = at >= 0 ? int(at) : (rowCount() == 0 ? -1 : qBound(0, m_row, rowCount() - 1));
    if (at < 0 && !m_keysComplete)
        m_followKey = current;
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
    // One query for the page around row: a screen costs one or two round trips.
    const int first = RowPages::pageStart(row);
    const int count = qMin(RowPages::kPageRows, rowCount() - first);
    const int columns = int(m_columns.size());
    const QString table = m_db.dialect().quoteExactIdent(m_table);
    RowBlock rows;
    if (m_keyColumn.isEmpty() || first >= m_keys.size()) {
        // No row identity, or keys still being read: by position in the set's order.
        const QString order = fullOrder();
        rows = ReadRowsByPosition(m_db, "SELECT " + selectList() + " FROM " + table
                                      + (m_condition.isEmpty() ? QString() : " WHERE " + m_condition)
                                      + (order.isEmpty() ? QString() : " ORDER BY " + order),
                                  m_binds, first, count, columns);
    } else {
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
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(i);
    if (m_row < 0)
        return {};
    return const_cast<RecordSet *>(this)->rowCells(m_row)[i];
}

QVariant RecordSet::valueAt(int row, int column)
{
    return cellAt(row, column);
}

const QVariant &RecordSet::cellAt(int row, int column)
{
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

void RecordSet::setValue(const QString &field, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("记录不在编辑状态"));
    const int i = columnIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("字段不存在: %1").arg(field));
    m_buffer[i] = value;
    m_modified = true;
}

void RecordSet::requireState(State s, const char *what) const
{
    if (m_state != s)
        throw DbError(QStringLiteral("记录集状态不允许%1").arg(QString::fromLatin1(what)));
}

void RecordSet::edit()
{
    requireState(State::Browse, "edit");
    if (readOnly())
        throw DbError(QStringLiteral("该数据表没有主键，只能浏览"));
    if (m_row < 0)
        throw DbError(QStringLiteral("没有记录可以编辑"));
    ensureKeys();
    beforeEdit(*this);
    m_buffer = rowValues(m_row);
    m_original = m_buffer;
    m_state = State::Edit;
    m_modified = false;
}

void RecordSet::insert()
{
    requireState(State::Browse, "insert");
    if (readOnly())
        throw DbError(QStringLiteral("该数据表没有主键，只能浏览"));
    ensureKeys(); // the new key goes after all the others
    beforeInsert(*this);
    m_buffer.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_buffer << QVariant();
    m_state = State::Insert;
    m_modified = false;
    if (!onNewRecord.isEmpty()) {
        try {
            onNewRecord(*this);
        } catch (...) {
            cancel();
            throw;
        }
        // Defaults are not the user's changes: an untouched new record may be dropped.
        m_modified = false;
    }
}

void RecordSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
        m_original.clear();
        m_modified = false;
    }
}

void RecordSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    Transaction tx(m_db);
    QVariant key;
    if (m_state == State::Edit) {
        key = m_keys.value(m_row);
        postEdit();
    } else {
        key = postInsert();
    }
    afterPost(*this);
    tx.commit();

    // Written: back to browsing, on the row just posted.
    if (m_state == State::Insert) {
        m_keys << key;
        m_row = rowCount() - 1;
    }
    m_cache.remove(m_row);
    ++m_dataVersion;
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    // Inside a caller's transaction the save is not final yet: the hook waits for the
    // outer commit and is dropped with a rollback. It is looked up when it runs, so a
    // hook detached meanwhile is not called, nor is a set destroyed meanwhile.
    m_db.runAfterCommit([this, alive = std::weak_ptr<const bool>(m_alive)] {
        if (alive.lock())
            afterCommit(*this);
    });
}

std::optional<QVariantList> RecordSet::readStoredRow(const QVariant &key)
{
    Query q(m_db);
    // On the server the row stays locked until the save ends: nobody changes it between
    // this check and the write.
    q.prepare("SELECT " + selectList() + " FROM " + m_db.dialect().quoteExactIdent(m_table) + " WHERE "
              + keyExpression() + " = :HostKey" + (m_db.engine() == Engine::Postgres ? " FOR UPDATE" : ""));
    q.bind(QStringLiteral(":HostKey"), key);
    q.exec();
    if (!q.next())
        return std::nullopt;
    QVariantList values;
    for (int c = 0; c < m_columns.size(); ++c)
        values << q.value(c);
    q.raw().finish();
    return values;
}

QStringList RecordSet::rebaseEdit(const QVariantList &stored)
{
    QStringList changedElsewhere;
    for (int i = 0; i < m_columns.size(); ++i) {
        const bool mine = !SameStoredValue(m_buffer.value(i), m_original.value(i));
        const bool theirs = !SameStoredValue(stored.value(i), m_original.value(i));
        if (theirs)
            changedElsewhere << m_columns[i].name;
        // Where both changed a column, what is stored wins: the user sees it and decides.
        if (theirs || !mine)
            m_buffer[i] = stored.value(i);
    }
    m_original = stored;
    m_modified = !DifferingColumns(m_buffer, m_original).isEmpty();
    m_cache.remove(m_row);
    ++m_dataVersion;
    return changedElsewhere;
}

void RecordSet::postEdit()
{
    const QVariant key = m_keys.value(m_row);
    const std::optional<QVariantList> stored = readStoredRow(key);
    // The row may have gone meanwhile (another window, another user): nothing to save to.
    if (!stored)
        throw DbError(QStringLiteral("该记录已被删除或不存在，修改未能保存。"));
    if (!DifferingColumns(*stored, m_original).isEmpty()) {
        const QStringList fields = rebaseEdit(*stored);
        throw RecordConflict(QStringLiteral("该记录已被其他用户或窗口修改（%1），已重新读取。请核对后再保存!")
                                 .arg(fields.join(QStringLiteral("、"))));
    }
    beforePost(*this);
    // Only what this edit changed (rules included): a column left alone keeps whatever
    // is stored, and no column is written back from an old read.
    const SqlDialect &d = m_db.dialect();
    QStringList sets;
    QList<int> changed;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].autoIncrement || SameStoredValue(m_buffer[i], m_original[i]))
            continue;
        sets << d.quoteExactIdent(m_columns[i].name) + QStringLiteral(" = :HostV%1").arg(i);
        changed << i;
    }
    if (changed.isEmpty())
        return;
    Query q(m_db);
    q.prepare("UPDATE " + d.quoteExactIdent(m_table) + " SET " + sets.join(", ") + " WHERE " + keyExpression()
              + " = :HostKey");
    q.bind(QStringLiteral(":HostKey"), key);
    for (int i : changed)
        q.bind(QStringLiteral(":HostV%1").arg(i), m_buffer[i]);
    q.exec();
    if (q.numRowsAffected() == 0)
        throw DbError(QStringLiteral("该记录已被删除或不存在，修改未能保存。"));
}

QVariant RecordSet::postInsert()
{
    beforePost(*this);
    const SqlDialect &d = m_db.dialect();
    QStringList names, params;
    QList<int> written;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].autoIncrement && m_buffer[i].isNull())
            continue;
        names << d.quoteExactIdent(m_columns[i].name);
        params << QStringLiteral(":HostV%1").arg(i);
        written << i;
    }
    Query q(m_db);
    q.prepare("INSERT INTO " + d.quoteExactIdent(m_table)
              + (names.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                 : " (" + names.join(", ") + ") VALUES (" + params.join(", ") + ")")
              + " RETURNING " + keyExpression());
    for (int i : written)
        q.bind(QStringLiteral(":HostV%1").arg(i), m_buffer[i]);
    q.exec();
    const QVariant key = q.next() ? q.value(0) : QVariant();
    // SQLite cannot commit while a statement is still stepping.
    q.raw().finish();
    return key;
}

void RecordSet::remove()
{
    requireState(State::Browse, "delete");
    if (readOnly())
        throw DbError(QStringLiteral("该数据表没有主键，只能浏览"));
    if (m_row < 0)
        return;
    ensureKeys();
    const int row = m_row;
    const QVariant key = m_keys.value(row);
    // The hook may ask the user; no transaction is held open while the question waits,
    // or a No would also roll back what other windows saved meanwhile.
    beforeDelete(*this);
    // Meanwhile the set may have been moved, edited or re-read: never delete another row.
    if (m_state != State::Browse || m_row != row || !m_keys.matches(row, key))
        throw DbError(QStringLiteral("当前记录已变动，未删除任何记录。"));
    Transaction tx(m_db);
    Query q(m_db);
    q.prepare("DELETE FROM " + m_db.dialect().quoteExactIdent(m_table) + " WHERE " + keyExpression() + " = :HostKey");
    q.bind(QStringLiteral(":HostKey"), key);
    q.exec();
    tx.commit();
    m_keys.removeAt(m_row);
    m_cache.clear();
    ++m_dataVersion;
    if (m_row >= rowCount())
        m_row = rowCount() - 1;
}

QString RecordSet::keyExpression() const
{
    return m_rowid ? m_keyColumn : m_db.dialect().quoteExactIdent(m_keyColumn);
}

void RecordSet::removeRows(QList<int> rows)
{
    requireState(State::Browse, "delete");
    if (readOnly())
        throw DbError(QStringLiteral("该数据表没有主键，只能浏览"));
    ensureKeys();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int r) { return r < 0 || r >= rowCount(); });
    if (rows.isEmpty())
        return;
    {
        Transaction tx(m_db);
        Query q(m_db);
        q.prepare("DELETE FROM " + m_db.dialect().quoteExactIdent(m_table) + " WHERE " + keyExpression() + " = :HostKey");
        for (int r : rows) {
            q.bind(QStringLiteral(":HostKey"), m_keys.value(r));
            q.exec();
        }
        q.raw().finish();
        tx.commit();
    }
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_keys.removeAt(*it);
    m_cache.clear();
    ++m_dataVersion;
    if (m_row >= rowCount())
        m_row = rowCount() - 1;
}

void RecordSet::removeAll()
{
    requireState(State::Browse, "delete");
    if (readOnly())
        throw DbError(QStringLiteral("该数据表没有主键，只能浏览"));
    {
        Transaction tx(m_db);
        Query q(m_db);
        q.prepare("DELETE FROM " + m_db.dialect().quoteExactIdent(m_table)
                  + (m_condition.isEmpty() ? QString() : " WHERE " + m_condition));
        for (auto it = m_binds.begin(); it != m_binds.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        tx.commit();
    }
    if (!m_keysComplete && m_source)
        m_source->dropKeys();
    ++m_keysGen;
    m_keysComplete = true;
    ++m_dataVersion;
    m_keys.clear();
    m_cache.clear();
    m_row = -1;
}

} // namespace vek
