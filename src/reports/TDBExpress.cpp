/*
 * Holds the report's settings and lays out its pages. The grid font determines the TextMeasurer,
 * and setting a new source or grid font discards the built layout and pages. build creates a
 * ReportLayout from the source, with settings taken from the options, then paginate cuts its data
 * lines into one Span per page using page sizes in 96-dpi units. print and writePdf run drawPage
 * for a range of pages on a paged device scaled from those units. build must come before print,
 * which refuses to print when nothing is built.
 */
#include "TDBExpress.h"

#include "FontMeasurer.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <cmath>

namespace vek {

// A4 portrait with no margins. setGridFont runs last because it creates the measurer that every
// later measurement uses.
TDBExpress::TDBExpress()
    : m_pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))
{
    m_titleFont = songFont(12, true);
    QFont grid;
    grid.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Sans Serif")});
    grid.setPointSize(9);
    setGridFont(grid);
}

TDBExpress::~TDBExpress() = default;

// The DataSet control checks for data and then for an open source. Other controls check separately
// for a missing source. An empty result means the report can be printed.
QString TDBExpress::sourceProblem() const
{
    if (m_activeControl == ReportControl::DataSet) {
        if (!m_source || !m_source->hasData())
            return QStringLiteral("表的数据源未指定错误！");
        if (!m_source->isOpen())
            return QStringLiteral("表的数据源未打开错误！");
        return {};
    }
    if (!m_source)
        return QStringLiteral("DBGird未指定错误！");
    if (!m_source->hasData())
        return QStringLiteral("DBGrid 数据源未指定错误！");
    if (!m_source->isOpen())
        return QStringLiteral("数据源未打开错误！");
    return {};
}

void TDBExpress::setGridFont(const QFont &f)
{
    m_gridFont = f;
    // The measurer gets the logical font, so its widths are in page pixels. invalidate drops the
    // layout, whose column widths were measured with the old font.
    m_measurer = std::make_shared<FontMeasurer>(logicalFont(f));
    invalidate();
}

// Accepts 1 to 100 page pixels. An out-of-range value returns false and keeps the old one.
bool TDBExpress::setOffsetX(int v)
{
    if (v < 1 || v > 100)
        return false;
    m_offsetX = v;
    return true;
}

// Only values below 1 are refused. Exactly AutoPageRecord means automatic; any other value,
// including one above 1000, is a fixed line count.
bool TDBExpress::setPageRecord(int v)
{
    // No page can hold fewer than one line; 1000 asks for the page height to decide.
    if (v < 1)
        return false;
    m_pageRecord = v;
    return true;
}

bool TDBExpress::setStartPageNo(int v)
{
    if (v < 1)
        return false;
    m_startPageNo = v;
    return true;
}

bool TDBExpress::setGridColumn(int v)
{
    if (v < 1 || v > 20)
        return false;
    m_gridColumn = v;
    return true;
}

bool TDBExpress::setRange(int v)
{
    if (v < 0)
        return false;
    m_range = v;
    return true;
}

void TDBExpress::setLabel(int i, const QString &t)
{
    if (i >= 1 && i <= 4)
        m_labels[i - 1] = t;
}

// Families are tried in order, so the same report finds a Song-style CJK face on Windows or Linux.
QFont TDBExpress::songFont(int points, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// For example, 12 pt becomes 12 × 96 / 72 = 16 px and 9 pt becomes 12 px. A font already sized in
// pixels has no point size and passes through unchanged.
QFont TDBExpress::logicalFont(QFont f)
{
    // Points become pixels of a 96-dpi page, so that scaling the page scales the text.
    if (f.pointSizeF() > 0)
        f.setPixelSize(qMax(1, int(std::lround(f.pointSizeF() * LogicalDpi / 72.0))));
    return f;
}

// The paint rectangle in inches times 96. A4 with no margins is about 8.27 × 11.69 in, which gives
// roughly 794 × 1123.
QSizeF TDBExpress::pageSize() const
{
    const QRectF r = m_pageLayout.paintRect(QPageLayout::Inch);
    return {r.width() * LogicalDpi, r.height() * LogicalDpi};
}

// Invalidating first means a build without a source leaves isBuilt false. paginate runs even after
// progress stops the build, so the records made so far get pages.
bool TDBExpress::build(const ReportLayout::Progress &progress)
{
    invalidate();
    if (!m_source)
        return false;
    ReportLayout::Settings s;
    s.seqNo = m_options.testFlag(ReportOption::SeqNo);
    s.comment = m_options.testFlag(ReportOption::Comment);
    s.multiLine = m_mutiLine;
    s.sumTotal = m_sumTotal;
    s.sumTotalTitle = m_sumTotalTitle;
    s.range = m_range;
    m_layout = std::make_unique<ReportLayout>(*m_source, *m_measurer, s);
    const bool complete = m_layout->build(progress);
    paginate();
    return complete;
}

// Uses the same font, the same rich-text test and the same width (the table's, at least 100) as
// drawBlock, so the measured height matches the drawn one.
double TDBExpress::textBlockHeight(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    QTextDocument doc;
    doc.setDefaultFont(logicalFont(m_gridFont));
    if (Qt::mightBeRichText(text))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    const QVector<double> x = columnPositions();
    doc.setTextWidth(qMax(100.0, x.last()));
    return doc.size().height();
}

// 40 px from the bottom is where drawPage puts the page number and foot; half a line more is kept
// free above them.
double TDBExpress::tableLimit() const
{
    return pageSize().height() - 40 - m_measurer->lineHeight() / 2;
}

// Example: with h = 20 and room = 800, each page holds 800 / 40 = 20 lines, and page 1 holds fewer
// when a before block takes space. The do-while always makes at least one page, even for zero data
// lines.
void TDBExpress::paginate()
{
    m_pages.clear();
    m_afterOnOwnPage = false;
    const double h = m_measurer->lineHeight();
    const bool automatic = m_pageRecord == AutoPageRecord;
    // A line takes at most two line heights; the column titles and everything above
    // them come first, the page number below.
    const int titleLines = int(m_layout->titleLines().size());
    const double room = tableLimit() - drawHead(nullptr) - (titleLines + 1) * h;
    // Every line is budgeted at two line heights, the most drawPage advances for a line. qMax
    // keeps at least one line on a page.
    const auto fits = [&](double space) { return qMax(1, int(space / (2 * h))); };
    m_linesPerPage = automatic ? fits(room) : m_pageRecord;
    const double before = m_decor.before.isEmpty() ? 0 : textBlockHeight(m_decor.before) + h / 2;
    const int firstCapacity = automatic ? fits(room - before) : m_linesPerPage;
    const int lines = m_layout->dataLineCount();
    int first = 0;
    do {
        const int capacity = m_pages.isEmpty() ? firstCapacity : m_linesPerPage;
        // The last page takes whatever lines remain.
        const int count = qMin(capacity, lines - first);
        m_pages.append({first, count});
        first += count;
    } while (first < lines);
    if (automatic && !m_decor.after.isEmpty()) {
        // The before block only reduces the space left when page 1 is also the last page.
        const double left = room - (m_pages.size() == 1 ? before : 0) - m_pages.last().count * 2 * h;
        if (left < textBlockHeight(m_decor.after) + h) {
            m_afterOnOwnPage = true;
            // The extra page has no data lines (first = lines, count 0), so drawPage shows only
            // the after block on it.
            m_pages.append({lines, 0});
        }
    }
}

// Pages are 1-based. An unbuilt report or an out-of-range page gives no lines.
QList<ReportLayout::Line> TDBExpress::pageLines(int page) const
{
    if (!m_layout || page < 1 || page > m_pages.size())
        return {};
    const Span &s = m_pages.at(page - 1);
    return m_layout->dataLines(s.first, s.count);
}

// Each column adds its width plus half an X width as padding, so x has one entry more than there
// are columns.
QVector<double> TDBExpress::columnPositions() const
{
    QVector<double> x{0.0};
    if (!m_layout)
        return x;
    const double xw = m_measurer->width(QStringLiteral("X"));
    for (const ReportLayout::Column &c : m_layout->columns())
        x.append(x.last() + c.width + xw / 2);
    return x;
}

// PaperCenter centres gridColumn copies of the table on the paper, and halves that margin when
// there is more than one copy. If the table is wider than the paper, or the position is Default,
// the left edge is m_offsetX.
double TDBExpress::tableLeft() const
{
    double left = m_offsetX;
    if (m_position == ReportPosition::PaperCenter) {
        left = (pageSize().width() - columnPositions().last() * m_gridColumn) / 2;
        if (m_gridColumn > 1)
            left /= 2;
    }
    return left > 0 ? left : m_offsetX;
}

// from and to are 1-based and inclusive. Saving and restoring around each page keeps the scale
// from building up from one page to the next.
bool TDBExpress::print(QPagedPaintDevice &device, int from, int to) const
{
    if (!m_layout || from < 1 || to > pageCount() || from > to)
        return false;
    device.setPageLayout(m_pageLayout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Exact scale: 600 dpi is 6.25 page pixels a screen pixel, not 6.
    const double sx = device.logicalDpiX() / LogicalDpi;
    const double sy = device.logicalDpiY() / LogicalDpi;
    for (int p = from; p <= to; ++p) {
        // A new page is started only between pages, never before the first one.
        if (p > from && !device.newPage())
            return false;
        painter.save();
        painter.scale(sx, sy);
        drawPage(painter, p);
        painter.restore();
    }
    return painter.end();
}

// QSaveFile writes to a temporary file and commit renames it. cancelWriting on a failed print
// therefore leaves any existing file at path untouched.
bool TDBExpress::writePdf(const QString &path, int from, int to, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        // At 300 dpi each page pixel becomes 300 / 96 = 3.125 device pixels. The writer is
        // destroyed at the end of this block, before commit.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("VEK2000"));
        writer.setTitle(m_title);
        if (!print(writer, from, to)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("no pages to write");
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vek
