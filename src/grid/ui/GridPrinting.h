#pragma once

#include "reports/ModelReportSource.h"
#include "reports/ReportOptions.h"

#include <QFont>

class QTableView;
class QWidget;

namespace vek {

class IniFile;
class Prompter;
class TDBExpress;

// How a grid window prints its table: the texts around the pages (set up with
// "打印设置..." and kept while the window is open) and a report that prints the columns
// the table shows, in its order, widths, font and lines.
class GridPrinting {
public:
    // The page header's centre starts as the settings' HCenterText (the caption by
    // default) in the title font four points larger; the footer's centre as "第&[page]页".
    GridPrinting(const IniFile &ini, const QString &caption, const QFont &titleFont, const QFont &cellFont);

    const PageDecor &decor() const { return m_decor; }
    void setDecor(const PageDecor &d) { m_decor = d; }

    // The table's shown columns, left to right as on screen, at their widths.
    static QList<ModelReportSource::Column> visibleColumns(const QTableView &table);
    // A report of table laid out as the grid shows it; across the paper when the table
    // is wider than upright paper.
    void configure(TDBExpress &report, const QTableView &table, bool rowLines, bool columnLines) const;
    // "表格打印设置"; true when confirmed.
    bool setUp(Prompter &prompter, QWidget *parent);

private:
    const IniFile &m_ini;
    PageDecor m_decor;
};

} // namespace vek
