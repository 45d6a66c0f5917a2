#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <new>
#include <vector>

namespace vek {

class Query;
class RowKeys;
class TDModule;

// Rows of one width kept in one list: a page of rows costs one allocation, not one a row.
// Cells are made in place, not made and then moved in: a page read makes thousands.
class RowBlock {
public:
    RowBlock() = default;
    // Room for rows rows of columns values each.
    RowBlock(int rows, int columns) : m_columns(columns) { reserve(size_t(rows) * size_t(columns)); }
    RowBlock(RowBlock &&other) noexcept { swap(other); }
    RowBlock &operator=(RowBlock &&other) noexcept
    {
        RowBlock gone(std::move(other));
        swap(gone);
        return *this;
    }
    RowBlock(const RowBlock &) = delete;
    RowBlock &operator=(const RowBlock &) = delete;
    ~RowBlock();

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    const QVariant *row(int i) const { return m_cells + size_t(i) * size_t(m_columns); }

    // Puts row i's values, cell(c) for each column c; rows skipped on the way stay null.
    template <typename Cell> void put(int i, Cell &&cell)
    {
        if (i < m_rows) {
            QVariant *values = m_cells + size_t(i) * size_t(m_columns);
            for (int c = 0; c < m_columns; ++c)
                values[c] = cell(c);
            return;
        }
        padTo(i);
        reserve(made() + size_t(m_columns));
        QVariant *const values = m_cells + made();
        int c = 0;
        try {
            for (; c < m_columns; ++c)
                new (values + c) QVariant(cell(c));
        } catch (...) {
            std::destroy_n(values, c); // no half rows
            throw;
        }
        ++m_rows;
    }
    // Rows of nulls up to rows in all.
    void padTo(int rows);

private:
    size_t made() const { return size_t(m_rows) * size_t(m_columns); }
    void reserve(size_t cells);
    void swap(RowBlock &other) noexcept
    {
        std::swap(m_columns, other.m_columns);
        std::swap(m_rows, other.m_rows);
        std::swap(m_cells, other.m_cells);
        std::swap(m_room, other.m_room);
    }

    int m_columns = 0;
    int m_rows = 0;
    QVariant *m_cells = nullptr; // m_room cells of storage, the first made() of them made
    size_t m_room = 0;
};

// Row values of a record set, read a page of rows at a time and kept for the pages used
// last, so memory follows what is on screen, not the size of the table.
class RowPages {
public:
    static constexpr int kPageRows = 64;
    // A reader going through the rows in order reads them a block of this many at a time.
    static constexpr int kBlockRows = 1024;
    // About a thousand rows: the screen, a scroll around it and a few places jumped to.
    static constexpr int kMaxPages = 16;

    static int pageStart(int row) { return row - row % kPageRows; }

    // The values of row (one a column), or nullptr when its page is not here.
    const QVariant *find(int row);
    // Keeps rows read from position first (evicting the page used longest ago) and
    // returns the values of row, which must be one of them. A page holds a page's rows
    // or, read in order, a block's.
    const QVariant *store(int first, RowBlock rows, int row);
    // Forgets the pages holding row (it changed, or a row was added to it).
    void remove(int row);
    void clear() { m_pages.clear(); }

private:
    struct Page {
        int first = 0;
        RowBlock rows;
        quint64 used = 0;
        bool holds(int row) const { return row >= first && row - first < rows.rows(); }
    };
    std::vector<Page> m_pages;
    quint64 m_clock = 0;
    size_t m_last = 0; // the page found last
};

// Rows first .. first+count-1 of a keyed set, in one query by their keys. A key no longer
// in the table (deleted elsewhere) gives a row of nulls, so the rows after it keep their
// places. table and keyExpr are SQL already quoted; selectList names the columns.
// reuse keeps the statement prepared last: screens read page after page with the same text.
RowBlock ReadRowsByKey(TDModule &db, const QString &table, const QString &selectList, const QString &keyExpr,
                       const RowKeys &keys, int first, int count, int columns, std::unique_ptr<Query> *reuse = nullptr);

// The same for a set without row identity: select is the whole statement before LIMIT.
RowBlock ReadRowsByPosition(TDModule &db, const QString &select, const QVariantMap &binds, int first, int count,
                            int columns);

} // namespace vek
