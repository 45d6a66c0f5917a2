#pragma once

#include "reports/ReportSource.h"

namespace vek {

class PivotModel;

// A cross table's pivot as rows to export: its row labels first, then every cell as a
// number, under the pivot's column titles.
class PivotReportSource : public ReportSource {
public:
    explicit PivotReportSource(const PivotModel &pivot) : m_pivot(pivot) {}
    QList<ReportColumn> columns() const override;
    int rowCount() const override;
    QString text(int row, int column) const override;
    QVariant value(int row, int column) const override;

private:
    const PivotModel &m_pivot;
};

} // namespace vek
