/*
 * Presents a RecordSet as a flat Qt table whose row values are read only when a view asks for
 * them. open and adoptKeys change the row set between the begin/end notifications Qt requires, and
 * they pick a reset, an insert or a remove depending on how the new keys line up with the old
 * ones. data turns a DbError into an empty cell. m_failureTold is shared by readFailure and the
 * two connections, so one readFailed is emitted per reset or layout change. sortFollowing records
 * the keys behind the view's persistent indexes before re-sorting, then moves those indexes to the
 * rows that now hold the same keys.
 */
#include "GridTableModel.h"

#include "platform/DbError.h"
#include "platform/TDModule.h"

#include <QHash>

namespace vek {

namespace {
// Rows of the view (current cell, selection) kept in place across a sort.
constexpr int kMaxFollowedRows = 256;
} // namespace

QString ReadFailureText(const QString &reason)
{
    return QStringLiteral("数据读取失败：") + reason;
}

GridTableModel::GridTableModel(TDModule &db, QObject *parent) : QAbstractTableModel(parent), m_db(db), m_records(db)
{
    // Rows read anew may fail anew, and are told again.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_failureTold = false; });
    connect(this, &QAbstractItemModel::layoutChanged, this, [this] { m_failureTold = false; });
}

void GridTableModel::open(const QString &table, const QStringList &fields, const QString &condition,
                          const QVariantMap &binds, const QString &orderBy)
{
    beginResetModel();
    try {
        m_records.open(table, fields, condition, binds, orderBy);
    } catch (...) {
        endResetModel();
        throw;
    }
    m_table = table;
    m_fields = fields;
    m_condition = condition;
    m_binds = binds;
    // Titles belong to the previous columns, so headers fall back to column names until setTitles
    // is called again.
    m_titles.clear();
    endResetModel();
}

void GridTableModel::setTitles(const QStringList &titles)
{
    m_titles = titles;
    // The signal is skipped when there are no columns, because a last section of columnCount() - 1
    // would then be -1.
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

bool GridTableModel::adoptKeys(quint64 generation, RowKeys keys)
{
    RecordSet &rs = m_records;
    // Keys from an older generation, or keys arriving after the set is already complete, are
    // refused without touching the model.
    if (generation != rs.keysGeneration() || rs.keysComplete())
        return false;
    const int before = rs.rowCount();
    const int after = int(keys.size());
    // The rows shown by key so far keep their places unless the table changed meanwhile.
    bool samePlaces = rs.keysRead() <= after;
    for (int i = 0; samePlaces && i < rs.keysRead(); ++i)
        samePlaces = keys.matches(i, rs.keyAt(i));
    if (!samePlaces) {
        beginResetModel();
        rs.adoptKeys(generation, std::move(keys));
        endResetModel();
    } else if (after > before) {
        // Example: 100 rows shown and 5000 keys adopted gives an insertion of rows 100 to 4999.
        beginInsertRows({}, before, after - 1);
        rs.adoptKeys(generation, std::move(keys));
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        rs.adoptKeys(generation, std::move(keys));
        endRemoveRows();
    } else {
        rs.adoptKeys(generation, std::move(keys));
    }
    return true;
}

void GridTableModel::completeKeysHere()
{
    // The read runs on the calling thread, and the current generation is passed so that adoptKeys
    // accepts the result unless the keys are already complete.
    RowKeys keys = ReadRowKeys(m_db, m_records.keyQuery());
    adoptKeys(m_records.keysGeneration(), std::move(keys));
}

int GridTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_records.isOpen() ? 0 : m_records.rowCount();
}

int GridTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fieldCount();
}

void GridTableModel::readFailure(int row, const QString &reason) const
{
    // The page is blanked on every failure, even after the first report, so that each unreadable
    // page shows empty cells.
    m_records.blankPage(row);
    if (m_failureTold)
        return;
    m_failureTold = true;
    // data() is const, so the signal is emitted through a const_cast.
    Q_EMIT const_cast<GridTableModel *>(this)->readFailed(ReadFailureText(reason));
}

QVariant GridTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    try {
        return m_records.valueAt(index.row(), index.column());
    } catch (const DbError &e) {
        readFailure(index.row(), e.message());
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    const QString title = m_titles.value(section);
    // A missing or empty title falls back to the column's own name; QStringList::value returns an
    // empty string past the end.
    return title.isEmpty() ? m_records.columns().at(section).name : title;
}

void GridTableModel::sort(int column, Qt::SortOrder order)
{
    try {
        sortFollowing(column, order);
    } catch (const DbError &e) {
        // Sorting errors are reported as a signal instead of being thrown back into Qt's caller.
        Q_EMIT readFailed(ReadFailureText(e.message()));
    }
}

void GridTableModel::sortFollowing(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    // A sort never drops a pending edit: the window posts or cancels it first.
    if (m_records.state() != RecordSet::State::Browse)
        return;
    const QString field = m_db.dialect().quoteExactIdent(m_records.columns().at(column).name);
    // Keys only of rows already read: a sort never waits for the others.
    const QModelIndexList before = persistentIndexList();
    QVariantList keys;
    keys.reserve(before.size());
    for (const QModelIndex &i : before)
        keys << (i.row() < m_records.keysRead() ? m_records.keyAt(i.row()) : QVariant());
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    try {
        m_records.sort(field + (order == Qt::DescendingOrder ? " DESC" : " ASC"));
    } catch (...) {
        // layoutChanged pairs with the earlier layoutAboutToBeChanged; the persistent indexes are
        // left unchanged before the error is rethrown.
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        throw;
    }
    // The view's current cell and selection follow their records among the rows read
    // first. Each lookup scans those keys, so a very large selection is let go instead.
    QHash<int, int> newRow;
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int old = before[i].row();
        auto it = newRow.constFind(old);
        if (it == newRow.constEnd())
            it = newRow.insert(old, newRow.size() < kMaxFollowedRows && keys[i].isValid() ? m_records.rowOfKey(keys[i]) : -1);
        after << (*it < 0 ? QModelIndex() : index(*it, before[i].column()));
    }
    // Each index is moved to its record's new row, or becomes invalid when the record was not
    // found.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vek
