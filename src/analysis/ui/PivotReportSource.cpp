/*
 * Exposes a PivotModel as report rows: report column 0 carries the pivot's row headers and report
 * column c reads pivot column c - 1.
 */
#include "PivotReportSource.h"

#include "analysis/PivotModel.h"

namespace vek {

QList<ReportColumn> PivotReportSource::columns() const
{
    QList<ReportColumn> out;
    ReportColumn label;
    // Titled with the name of the first row dimension; with no row dimensions the index is -1 and
    // the title is empty.
    label.title = m_pivot.result().dimensions.value(m_pivot.rowDimensions().value(0, -1));
    label.width = 120;
    out << label;
    for (int c = 0; c < m_pivot.columnCount(); ++c) {
        ReportColumn col;
        col.title = m_pivot.headerData(c, Qt::Horizontal).toString().replace('\n', ' ');
        col.width = 90;
        col.align = Qt::AlignRight;
        col.summable = false; // the pivot has its own totals
        col.kind = ReportColumn::Kind::Number;
        out << col;
    }
    return out;
}

int PivotReportSource::rowCount() const
{
    return m_pivot.rowCount();
}

QString PivotReportSource::text(int row, int column) const
{
    if (column == 0)
        return m_pivot.headerData(row, Qt::Vertical).toString();
    // The one-column shift here and in value() must match columns(), which puts the label column
    // first.
    return m_pivot.data(m_pivot.index(row, column - 1)).toString();
}

QVariant PivotReportSource::value(int row, int column) const
{
    if (column == 0)
        return text(row, 0);
    return m_pivot.cellValue(row, column - 1);
}

} // namespace vek
