#pragma once

#include "DuplicateCheck.h"

#include <QAbstractTableModel>

namespace vek {

// The groups a duplicate check found, one row each: the grouping fields under their
// captions, then "重复记录个数".
class DuplicateGroupsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setGroups(const QStringList &captions, QList<DuplicateCheck::Group> groups);
    const DuplicateCheck::Group &group(int row) const { return m_groups.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_captions;
    QList<DuplicateCheck::Group> m_groups;
};

} // namespace vek
