/*
 * Keeps the page decor (the header and footer texts and their fonts) for a grid window's
 * printouts, and applies it to a TDBExpress report together with the table's font, grid lines and
 * column widths. The constructor seeds the decor from the settings and the two fonts. setUp lets
 * the print-settings dialog replace it, and configure reads it each time a report is prepared, so
 * a confirmed setUp shows in the next report. The IniFile is held by reference and read again in
 * configure, so it must outlive this object.
 */
#include "GridPrinting.h"

#include "platform/IniFile.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TablePrint.h"
#include "reports/ui/TfrmPrintSet.h"

#include <QHeaderView>
#include <QTableView>

namespace vek {

GridPrinting::GridPrinting(const IniFile &ini, const QString &caption, const QFont &titleFont, const QFont &cellFont)
    : m_ini(ini)
{
    m_decor.headerCenter = ini.value(QStringLiteral("Grid"), QStringLiteral("HCenterText"), caption);
    m_decor.headerFont = titleFont;
    // QFont::pointSizeF is -1 for a font sized in pixels, so such a title grows by 5 pixels
    // instead; a 9-point title becomes 13 points.
    if (titleFont.pointSizeF() > 0)
        m_decor.headerFont.setPointSizeF(titleFont.pointSizeF() + 4);
    else
        m_decor.headerFont.setPixelSize(titleFont.pixelSize() + 5);
    m_decor.footerCenter = QStringLiteral("第&[page]页");
    m_decor.footerFont = cellFont;
}

QList<ModelReportSource::Column> GridPrinting::visibleColumns(const QTableView &table)
{
    return TablePrint::visibleColumns(table);
}

void GridPrinting::configure(TDBExpress &report, const QTableView &table, bool rowLines, bool columnLines) const
{
    // The page header carries the title and the footer the page number.
    report.setTitle(QString());
    report.setGridFont(table.font());
    ReportOptions options = ReportOption::GridTitle | ReportOption::ExpTitle | ReportOption::NullValueOutput;
    if (rowLines)
        options |= ReportOption::HLine;
    if (columnLines)
        options |= ReportOption::VLine;
    report.setOptions(options);
    report.setMutiLine(m_ini.boolValue(QStringLiteral("DBGrid"), QStringLiteral("MutiLine"), false));
    report.setDecor(m_decor);
    // A table too wide for upright paper is printed across it, so no column is cut off.
    const double x = report.measurer().width(QStringLiteral("X"));
    // offsetX is counted twice, once for the left margin and once for the right.
    double width = 2.0 * report.offsetX();
    for (const ModelReportSource::Column &c : visibleColumns(table))
        width += c.width >= 3 * x ? c.width + x / 2 : 0;
    QPageLayout paper = report.pageLayout();
    // The choice is made afresh each time, so a narrower table turns an earlier landscape page
    // back to portrait.
    paper.setOrientation(width > report.pageSize().width() ? QPageLayout::Landscape : QPageLayout::Portrait);
    report.setPageLayout(paper);
}

bool GridPrinting::setUp(Prompter &prompter, QWidget *parent)
{
    TfrmPrintSet dialog(m_decor, prompter, parent);
    // A cancelled dialog leaves m_decor as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_decor = dialog.decor();
    return true;
}

} // namespace vek
