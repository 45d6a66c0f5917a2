/*
 * Presents the groups a duplicate check found as a flat table. setGroups swaps in the captions and
 * groups within one model reset. Each group is a row, with one column per caption and a final
 * column for its record count.
 */
#include "DuplicateGroupsModel.h"

#include <QDate>
#include <QDateTime>

namespace vek {

void DuplicateGroupsModel::setGroups(const QStringList &captions, QList<DuplicateCheck::Group> groups)
{
    beginResetModel();
    m_captions = captions;
    m_groups = std::move(groups);
    endResetModel();
}

int DuplicateGroupsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

int DuplicateGroupsModel::columnCount(const QModelIndex &parent) const
{
    // Without captions there are no columns at all, not even the count column.
    return parent.isValid() || m_captions.isEmpty() ? 0 : int(m_captions.size()) + 1;
}

QVariant DuplicateGroupsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return {};
    const DuplicateCheck::Group &g = m_groups.at(index.row());
    // The count column sits at index captions.size(), right after the field columns.
    const bool countColumn = index.column() == m_captions.size();
    if (role == Qt::TextAlignmentRole)
        return countColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (countColumn)
        return g.count;
    const QVariant v = g.values.value(index.column());
    // Dates as the grids show them, without a time of midnight.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v;
}

QVariant DuplicateGroupsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // Any section past the captions takes the count column's heading.
    return section < m_captions.size() ? QVariant(m_captions.at(section)) : QVariant(QStringLiteral("重复记录个数"));
}

} // namespace vek
