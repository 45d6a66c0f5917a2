// A grid window's export of what it shows into a file.
#include "TfrmDBGrid.h"

#include "GridPrinting.h"

#include "grid/RecordRules.h"
#include "platform/Prompter.h"
#include "reports/TDBExpress.h"
#include "reports/TableExport.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QProgressDialog>
#include <QTableView>
#include <QUrl>

namespace vek {

namespace {

// Pairs the text shown in the save dialog's filter list with the format it writes; the position of
// an entry in kOffered is also its index in that list, which is how exportData maps the chosen
// filter back to a format.
struct Offered {
    const char *filter;
    TableExport::Format format;
};
// The seven formats in the order users know them; Excel and Word files are the open
// .xlsx and .docx packages.
const Offered kOffered[] = {
    {"纯文本(*.txt)", TableExport::Format::Text},    {"Web页(*.htm)", TableExport::Format::Html},
    {"RTF格式(*.rtf)", TableExport::Format::Rtf},    {"Excel文档(*.xlsx)", TableExport::Format::Xlsx},
    {"CSV格式(*.csv)", TableExport::Format::Csv},    {"Word文档(*.docx)", TableExport::Format::Docx},
    {"XML文档(*.xml)", TableExport::Format::Xml},
};

} // namespace

// Starts from the columns the table shows, in the order the user sees them, and gives each a
// report kind. Calculated columns are always numbers. Other columns take their kind from the
// record set's column info, and the numeric test comes first, so a numeric column is a number
// whatever its kind. Only Blob, Date and DateTime get their own kinds; everything else is text.
// For non-calculated columns, modelColumn is also used as an index into rs.columns().
QList<ModelReportSource::Column> TfrmDBGrid::reportColumns() const
{
    QList<ModelReportSource::Column> columns = GridPrinting::visibleColumns(*m_table);
    const GridViewModel &model = m_session->model();
    RecordSet &rs = m_session->records();
    for (ModelReportSource::Column &c : columns) {
        if (model.isCalcColumn(c.modelColumn)) {
            c.kind = ReportColumn::Kind::Number;
            continue;
        }
        const ColumnInfo &info = rs.columns().at(c.modelColumn);
        c.kind = info.isNumeric()                            ? ReportColumn::Kind::Number
            : info.kind == ColumnInfo::Kind::Blob     ? ReportColumn::Kind::Binary
            : info.kind == ColumnInfo::Kind::Date     ? ReportColumn::Kind::Date
            : info.kind == ColumnInfo::Kind::DateTime ? ReportColumn::Kind::DateTime
                                                      : ReportColumn::Kind::Text;
    }
    return columns;
}

// Writes every record of the table's model, through the report columns, in GB18030. The progress
// callback can stop the write. When the export right is missing, the result is a
// default-constructed Result.
TableExport::Result TfrmDBGrid::exportTo(const QString &path, TableExport::Format format,
                                         const TableExport::Progress &progress)
{
    // A refusal is told by the rules; the error stays empty.
    if (!mayUse(Right::Export))
        return {};
    // Every record is written: wait for the keys read in the background.
    m_session->waitLoaded();
    // The source reads from the view's model, so the file holds what the grid shows.
    ModelReportSource source(m_table->model(), reportColumns());
    return TableExport::write(source, format, path, TableExport::Encoding::Gb18030, progress);
}

// Builds a report from the grid's current look and writes all its pages, from 1 to pageCount, to a
// PDF. Returns false without touching error when the print right is missing. When the source
// reports a problem, that text goes into *error, so error must point to a string then.
bool TfrmDBGrid::printToPdf(const QString &path, const QString &title, QString *error)
{
    if (!mayUse(Right::Print))
        return false;
    m_session->waitLoaded();
    ModelReportSource source(m_table->model(), reportColumns());
    // Lets the source check whether the record set is still open while the report reads it.
    source.setOpenCheck([this] { return m_session->records().isOpen(); });
    TDBExpress report;
    GridPrinting &p = printing();
    // The title only replaces the page header for this one report. The decor kept here is put back
    // right after configure, so the grid's own print settings never keep the title.
    const PageDecor kept = p.decor();
    if (!title.isEmpty()) {
        PageDecor decor = kept;
        decor.headerCenter = title;
        p.setDecor(decor);
    }
    p.configure(report, *m_table, m_rowLines, m_columnLines);
    p.setDecor(kept);
    report.setSource(&source);
    // A non-empty text means the report cannot use this source, and nothing is built.
    const QString refusal = report.sourceProblem();
    if (!refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    report.build();
    return report.writePdf(path, 1, report.pageCount(), error);
}

// Asks for a file name and a format, then exports with a progress dialog and offers to open the
// result. Checking the right before any dialog opens means a refused user never chooses a file.
void TfrmDBGrid::exportData()
{
    if (!mayUse(Right::Export))
        return;
    QStringList filters;
    for (const Offered &o : kOffered)
        filters << QString::fromUtf8(o.filter);
    std::pair<QString, int> chosen;
    // m_chooseSave, when set, replaces the file dialog and returns the path and the filter index
    // directly.
    if (m_chooseSave) {
        chosen = m_chooseSave(filters);
    } else {
        QString selected;
        chosen.first = QFileDialog::getSaveFileName(this, QStringLiteral("导出数据"), QString(),
                                                    filters.join(QLatin1String(";;")), &selected);
        // indexOf gives -1 for a filter that is not in the list; the range check below then ends
        // the export.
        chosen.second = int(filters.indexOf(selected));
    }
    if (chosen.first.isEmpty() || chosen.second < 0 || chosen.second >= filters.size())
        return;
    const TableExport::Format format = kOffered[chosen.second].format;
    // The path written may differ from the typed name, because fileNameFor derives it from that
    // name and the chosen format.
    const QString path = TableExport::fileNameFor(chosen.first, format);

    // A range of 0 to 0 shows a busy bar until the first update sets a real maximum. The dialog
    // only appears if the export runs longer than 800 ms.
    QProgressDialog progress(QStringLiteral("正在导出数据..."), QStringLiteral("取消"), 0, 0, this);
    progress.setWindowTitle(Prompter::systemCaption());
    progress.setMinimumDuration(800);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog is updated only on every 256th record, for example at 0, 256 and 512 but not at
    // 513. Every call still checks for cancel, so returning false stops the write at once.
    const TableExport::Result r = exportTo(path, format, [&](int done, int total) {
        if (done % 256 == 0) {
            progress.setMaximum(total);
            progress.setValue(done);
        }
        return !progress.wasCanceled();
    });
    // Closes the dialog before any message box appears.
    progress.reset();
    if (r.cancelled)
        return; // nothing was written
    if (!r.ok) {
        m_ctx.prompter.error(QStringLiteral("文件未能生成：%1\n%2").arg(path, r.error));
        return;
    }
    if (m_ctx.prompter.question(QStringLiteral("系统提示！"), path + QStringLiteral("文件已生成!打开吗？"),
                                Prompter::Buttons::YesNo, Prompter::Icon::Information)
        == Prompter::Answer::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace vek
