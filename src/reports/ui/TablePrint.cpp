/*
 * Builds a ModelReportSource from a table view's model and visible columns, and starts it at the
 * view's current row. It then sets up the owned TDBExpress with the view's font, grid lines, title
 * options and that source.
 */
#include "TablePrint.h"

#include "TfrmPreviewDbGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace vek {

TablePrint::TablePrint(QTableView &table) : m_source(table.model(), visibleColumns(table))
{
    // currentIndex() gives row -1 when nothing is current, and that becomes row 0.
    m_source.setCurrentRow(std::max(0, table.currentIndex().row()));
    m_report.setGridFont(table.font());
    m_report.setOptions(ReportOption::GridTitle | ReportOption::HLine | ReportOption::VLine | ReportOption::ExpTitle
                        | ReportOption::NullValueOutput);
    m_report.setSource(&m_source);
}

QList<ModelReportSource::Column> TablePrint::visibleColumns(const QTableView &table)
{
    QList<ModelReportSource::Column> out;
    const QHeaderView *header = table.horizontalHeader();
    // Walks sections in visual order and maps each to its logical column, so moved columns print
    // where they are shown.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || header->isSectionHidden(logical))
            continue;
        out.append({logical, header->sectionSize(logical)});
    }
    return out;
}

bool TablePrint::preview(Prompter &prompter, QWidget *parent)
{
    return TfrmPreviewDbGrid::Preview(m_report, prompter, parent);
}

} // namespace vek
