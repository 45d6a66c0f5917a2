#pragma once

#include "reports/ModelReportSource.h"
#include "reports/TDBExpress.h"

class QTableView;
class QWidget;

namespace vek {

class Prompter;

// Prints what a table view shows (its visible columns in their shown order, every row of
// its model) through the table report engine and its preview. Callers set the title and
// the paper on report() before preview().
class TablePrint {
public:
    explicit TablePrint(QTableView &table);

    // The view's visible columns, in the order shown, at their shown widths.
    static QList<ModelReportSource::Column> visibleColumns(const QTableView &table);

    TDBExpress &report() { return m_report; }
    // Shows the preview modally; false when the source could not be printed.
    bool preview(Prompter &prompter, QWidget *parent);

private:
    ModelReportSource m_source;
    TDBExpress m_report;
};

} // namespace vek
