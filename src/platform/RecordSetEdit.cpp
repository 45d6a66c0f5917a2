#include "RecordSet.h"

// RecordSet's editing: the edit buffer, saving with its check for rows changed by someone
// else meanwhile, and deleting. Reading rows and keys is in RecordSet.cpp.

#include "DbError.h"
#include "Query.h"
#include "StoredValues.h"
#include "TDModule.h"

#include <algorithm>

namespace vek {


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
    // Pages hold only the size of binary columns: the edit starts from the bytes, so a
    // save can tell exactly whether anyone changed them.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].kind == ColumnInfo::Kind::Blob && !m_buffer[i].isNull())
            m_buffer[i] = readBytes(m_row, i);
    }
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
    q.prepare("SELECT " + m_storedSelectList + " FROM " + m_db.dialect().quoteExactIdent(m_table) + " WHERE "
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
        // A size read from another row is no content: never store it as the bytes.
        if (m_columns[i].kind == ColumnInfo::Kind::Blob && !m_buffer[i].isNull()
            && m_buffer[i].typeId() != QMetaType::QByteArray)
            throw DbError(QStringLiteral("字段%1的内容未读出，不能保存").arg(m_columns[i].name));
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
        q.bind(m_binds);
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
