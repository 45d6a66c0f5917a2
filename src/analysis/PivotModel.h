#pragma once

#include "CrossTab.h"

#include <QAbstractTableModel>
#include <QMap>

namespace vek {

// A cross table's result laid out as a pivot: the dimensions on rows go down, those on
// columns go across (each combination once, with every aggregate), values summed over
// their cells, and a "合计" row and column. Any dimension may move between the two.
class PivotModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PivotModel(QObject *parent = nullptr);

    // The first dimension goes down, the others across.
    void setResult(CrossResult result);
    const CrossResult &result() const { return m_result; }

    QList<int> rowDimensions() const { return m_rowDims; }
    QList<int> columnDimensions() const { return m_colDims; }
    // Moves dimension d to the rows (or the columns), at the end.
    void moveDimension(int d, bool toRows);

    // The value of a cell as laid out (totals included); 0 where no row falls.
    double cellValue(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void layOut();
    QString keyOf(const QStringList &key, const QList<int> &dims) const;

    CrossResult m_result;
    QList<int> m_rowDims, m_colDims;
    QStringList m_rowKeys, m_colKeys; // distinct combinations, in order
    QMap<QString, int> m_rowIndex, m_colIndex;
    QVector<double> m_cells; // (rows + 1) x ((cols + 1) * measures), totals last
};

} // namespace vek
