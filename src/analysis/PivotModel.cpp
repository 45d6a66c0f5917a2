/*
 * Lays a cross table's grouped rows out as a pivot grid. setResult or moveDimension decides which
 * dimensions go down and which go across, then layOut rebuilds the distinct keys, their indexes
 * and one flat cell array, all within a single model reset. cellValue, data and headerData only
 * read that array. Each column block holds every measure, and totals go into the last row and the
 * last column block of a side that has dimensions.
 */
#include "PivotModel.h"

namespace vek {

namespace {

const QChar kSep(0x1f); // between the values of one combination; no text holds it

QString label(const QString &key)
{
    QString out = key;
    out.replace(kSep, QLatin1Char('/'));
    return out.isEmpty() ? QStringLiteral("(空)") : out;
}

QString number(double v)
{
    // 'g' with 15 significant digits prints 1234.5 as "1234.5" and 1e20 as "1e+20".
    return QString::number(v, 'g', 15);
}

} // namespace

PivotModel::PivotModel(QObject *parent) : QAbstractTableModel(parent) {}

void PivotModel::setResult(CrossResult result)
{
    m_result = std::move(result);
    m_rowDims.clear();
    m_colDims.clear();
    for (int d = 0; d < m_result.dimensions.size(); ++d)
        (d == 0 ? m_rowDims : m_colDims) << d;
    layOut();
}

void PivotModel::moveDimension(int d, bool toRows)
{
    if (d < 0 || d >= m_result.dimensions.size())
        return;
    // Removing the dimension from both lists first keeps it on exactly one side; moving it to the
    // side it is already on sends it to the end.
    m_rowDims.removeAll(d);
    m_colDims.removeAll(d);
    (toRows ? m_rowDims : m_colDims) << d;
    layOut();
}

QString PivotModel::keyOf(const QStringList &key, const QList<int> &dims) const
{
    QStringList parts;
    for (int d : dims)
        parts << key.value(d);
    return parts.join(kSep);
}

void PivotModel::layOut()
{
    beginResetModel();
    m_rowKeys.clear();
    m_colKeys.clear();
    m_rowIndex.clear();
    m_colIndex.clear();
    for (const QStringList &key : m_result.keys) {
        const QString r = keyOf(key, m_rowDims), c = keyOf(key, m_colDims);
        // The first pass only collects distinct keys, and 0 is a placeholder until the indexes are
        // assigned below.
        if (!m_rowIndex.contains(r))
            m_rowIndex.insert(r, 0);
        if (!m_colIndex.contains(c))
            m_colIndex.insert(c, 0);
    }
    // Combinations in text order.
    m_rowKeys = m_rowIndex.keys();
    m_colKeys = m_colIndex.keys();
    // The second pass gives each key its position in the sorted key list.
    for (int i = 0; i < m_rowKeys.size(); ++i)
        m_rowIndex[m_rowKeys[i]] = i;
    for (int i = 0; i < m_colKeys.size(); ++i)
        m_colIndex[m_colKeys[i]] = i;
    const int measures = int(m_result.measures.size());
    const int rows = rowCount(), cols = columnCount();
    // rowCount and columnCount already read the new keys, so the array is sized for them with
    // totals included.
    m_cells.fill(0.0, rows * cols);
    // A side without dimensions has one line, which is its own total.
    const int totalRow = m_rowDims.isEmpty() ? -1 : int(m_rowKeys.size());
    const int totalCol = m_colDims.isEmpty() ? -1 : int(m_colKeys.size());
    for (int i = 0; i < m_result.keys.size(); ++i) {
        const int r = m_rowIndex.value(keyOf(m_result.keys[i], m_rowDims));
        const int c = m_colIndex.value(keyOf(m_result.keys[i], m_colDims));
        for (int m = 0; m < measures; ++m) {
            const double v = m_result.values[i].value(m);
            for (int rr : {r, totalRow})
                for (int cc : {c, totalCol})
                    if (rr >= 0 && cc >= 0)
                        m_cells[rr * cols + cc * measures + m] += v;
        }
    }
    endResetModel();
}

double PivotModel::cellValue(int row, int column) const
{
    const int cols = columnCount();
    // Out-of-range positions read as 0.
    if (row < 0 || column < 0 || row >= rowCount() || column >= cols)
        return 0;
    return m_cells.value(row * cols + column);
}

int PivotModel::rowCount(const QModelIndex &parent) const
{
    // With no measures or no result rows the grid has no rows.
    if (parent.isValid() || m_result.measures.isEmpty() || m_rowKeys.isEmpty())
        return 0;
    return int(m_rowKeys.size()) + (m_rowDims.isEmpty() ? 0 : 1);
}

int PivotModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_colKeys.isEmpty())
        return 0;
    // Example: 3 column keys with column dimensions and 2 measures give (3 + 1) × 2 = 8 columns.
    return (int(m_colKeys.size()) + (m_colDims.isEmpty() ? 0 : 1)) * int(m_result.measures.size());
}

QVariant PivotModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return number(cellValue(index.row(), index.column()));
}

QVariant PivotModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section < m_rowKeys.size() ? label(m_rowKeys.at(section)) : QStringLiteral("合计");
    const int measures = int(m_result.measures.size());
    if (measures == 0)
        return {};
    // Example: with 2 measures, section 5 is column block 2 showing measure 1.
    const int c = section / measures;
    const QString measure = m_result.measures.value(section % measures);
    const QString head = c < m_colKeys.size() ? (m_colDims.isEmpty() ? QString() : label(m_colKeys.at(c)))
                                              : QStringLiteral("合计");
    // With one measure the combination replaces the measure name; with several measures the two
    // share the header on two lines.
    if (measures == 1)
        return head.isEmpty() ? measure : head;
    return head.isEmpty() ? measure : head + '\n' + measure;
}

} // namespace vek
