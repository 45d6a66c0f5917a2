#include "RowPages.h"

#include "Query.h"
#include "RowKeys.h"
#include "SqliteRows.h"
#include "TextBlocks.h"
#include "TDModule.h"

#include <algorithm>
#include <memory>

namespace vek {

RowBlock::~RowBlock()
{
    std::destroy_n(m_cells, made());
    std::allocator<QVariant>().deallocate(m_cells, m_room);
}

void RowBlock::reserve(size_t cells)
{
    if (cells <= m_room)
        return;
    // Rows mostly come to a block made for their number; a block that grows doubles.
    const size_t room = std::max(cells, m_room * 2);
    QVariant *moved = std::allocator<QVariant>().allocate(room);
    std::uninitialized_move_n(m_cells, made(), moved);
    std::destroy_n(m_cells, made());
    std::allocator<QVariant>().deallocate(m_cells, m_room);
    m_cells = moved;
    m_room = room;
}

void RowBlock::padTo(int rows)
{
    if (rows <= m_rows)
        return;
    const size_t cells = size_t(rows) * size_t(m_columns);
    reserve(cells);
    std::uninitialized_value_construct(m_cells + made(), m_cells + cells);
    m_rows = rows;
}

const QVariant *RowPages::find(int row)
{
    // A screen asks for the same page cell after cell.
    if (m_last < m_pages.size() && m_pages[m_last].holds(row))
        return std::as_const(m_pages[m_last].rows).row(row - m_pages[m_last].first);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        Page &p = m_pages[i];
        if (p.holds(row)) {
            p.used = ++m_clock;
            m_last = i;
            return std::as_const(p.rows).row(row - p.first);
        }
    }
    return nullptr;
}

const QVariant *RowPages::store(int first, RowBlock rows, int row)
{
    // The page's own slot when it is here already, else a free one, else the one used
    // longest ago: pages are replaced in place, never shifted.
    auto slot = std::find_if(m_pages.begin(), m_pages.end(), [first](const Page &p) { return p.first == first; });
    if (slot == m_pages.end()) {
        if (int(m_pages.size()) < kMaxPages)
            slot = m_pages.emplace(m_pages.end());
        else
            slot = std::min_element(m_pages.begin(), m_pages.end(),
                                    [](const Page &a, const Page &b) { return a.used < b.used; });
    }
    slot->first = first;
    slot->rows = std::move(rows);
    slot->used = ++m_clock;
    return std::as_const(slot->rows).row(row - first);
}

void RowPages::remove(int row)
{
    m_pages.erase(std::remove_if(m_pages.begin(), m_pages.end(), [row](const Page &p) { return p.holds(row); }),
                  m_pages.end());
}

namespace {

// Where each row read goes among the count rows of the page, by its key.
class PagePlaces {
public:
    PagePlaces(const RowKeys &keys, int first, int count) : m_keys(keys), m_first(first), m_seen(size_t(count), false) {}

    // The place of the row holding key, or -1 (not asked for, or already placed).
    template <typename Key> int take(const Key &key)
    {
        const int count = int(m_seen.size());
        // Rows mostly come back in the order of the keys; else look the key up.
        int at = -1;
        if (m_hint < count && !m_seen[size_t(m_hint)] && matches(m_first + m_hint, key)) {
            at = m_hint;
        } else {
            for (int i = 0; i < count; ++i) {
                if (!m_seen[size_t(i)] && matches(m_first + i, key)) {
                    at = i;
                    break;
                }
            }
        }
        if (at >= 0) {
            m_seen[size_t(at)] = true;
            m_hint = at + 1;
        }
        return at;
    }

private:
    bool matches(int row, const QVariant &key) const { return m_keys.matches(row, key); }
    bool matches(int row, qint64 key) const { return m_keys.intAt(row) == key; }

    const RowKeys &m_keys;
    const int m_first;
    std::vector<bool> m_seen;
    int m_hint = 0;
};

} // namespace

RowBlock ReadRowsByKey(TDModule &db, const QString &table, const QString &selectList, const QString &keyExpr,
                                  const RowKeys &keys, int first, int count, int columns, std::unique_ptr<Query> *reuse)
{
    const QString select = "SELECT " + keyExpr + ", " + selectList + " FROM " + table + " WHERE " + keyExpr;
    std::unique_ptr<Query> own;
    std::unique_ptr<Query> &holder = reuse ? *reuse : own;
    auto prepared = [&](const QString &sql) -> Query & {
        if (!holder || holder->sql() != sql) {
            holder = std::make_unique<Query>(db);
            holder->prepare(sql);
        }
        return *holder;
    };
    bool range = keys.integers();
    for (int i = 1; range && i < count; ++i)
        range = keys.intAt(first + i) == keys.intAt(first) + i;
    const bool sqlite = db.engine() == Engine::Sqlite;
    // A key no longer in the table leaves a row of nulls in its place.
    RowBlock rows(count, columns);
    PagePlaces places(keys, first, count);
    if (keys.integers() && sqlite) {
        // Table order with no gaps: the keys are exactly the numbers of one range; else
        // one bound list instead of a placeholder per key, far less to parse and bind.
        Query &q = prepared(select + (range ? QStringLiteral(" BETWEEN :HostKeyFrom AND :HostKeyTo")
                                            : QStringLiteral(" IN (SELECT value FROM json_each(:HostKeys))")));
        if (sqlite3_stmt *s = SqliteRows::statementOf(q)) {
            SqliteRows r(s);
            if (range) {
                r.bind(1, keys.intAt(first));
                r.bind(2, keys.intAt(first + count - 1));
            } else {
                QString list;
                list.reserve(count * 8 + 2);
                list += QLatin1Char('[');
                for (int i = 0; i < count; ++i) {
                    if (i)
                        list += QLatin1Char(',');
                    list += QString::number(keys.intAt(first + i));
                }
                list += QLatin1Char(']');
                r.bind(1, list);
            }
            TextBlocks texts; // a page's texts in one allocation, not one a cell
            while (r.next()) {
                const int at = places.take(r.intAt(0));
                if (at < 0)
                    continue;
                rows.put(at, [&](int c) { return r.value(c + 1, &texts); });
            }
            rows.padTo(count);
            return rows;
        }
    }
    // Through the driver: the server, or a SQLite driver that hides its statements.
    QString in;
    in.reserve(count * 10);
    for (int i = 0; i < count; ++i) {
        if (i)
            in += QLatin1String(", ");
        in += QStringLiteral(":HostK%1").arg(i);
    }
    Query &q = range ? prepared(select + " BETWEEN :HostKeyFrom AND :HostKeyTo") : prepared(select + " IN (" + in + ")");
    if (range) {
        q.bind(QStringLiteral(":HostKeyFrom"), qlonglong(keys.intAt(first)));
        q.bind(QStringLiteral(":HostKeyTo"), qlonglong(keys.intAt(first + count - 1)));
    } else {
        for (int i = 0; i < count; ++i)
            q.bind(QStringLiteral(":HostK%1").arg(i), keys.value(first + i));
    }
    q.exec();
    while (q.next()) {
        const int at = places.take(q.value(0));
        if (at < 0)
            continue;
        rows.put(at, [&](int c) { return q.value(c + 1); });
    }
    // Done with the statement; keeping it prepared must not keep it stepping.
    q.raw().finish();
    rows.padTo(count);
    return rows;
}

RowBlock ReadRowsByPosition(TDModule &db, const QString &select, const QVariantMap &binds, int first, int count,
                            int columns)
{
    Query q(db);
    q.prepare(select + QStringLiteral(" LIMIT :HostPageRows OFFSET :HostPageFirst"));
    q.bind(binds);
    q.bind(QStringLiteral(":HostPageRows"), count);
    q.bind(QStringLiteral(":HostPageFirst"), first);
    q.exec();
    // Rows gone since the count was read show empty.
    RowBlock rows(count, columns);
    for (int r = 0; r < count && q.next(); ++r)
        rows.put(r, [&](int c) { return q.value(c); });
    rows.padTo(count);
    return rows;
}

} // namespace vek
