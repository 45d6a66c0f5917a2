// The one routine that draws a report page: the preview, the printer and PDF all call it.
#include "TDBExpress.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

namespace vek {

namespace {

// Text whose top-left corner is at (x, y), in the painter's current font.
void textAt(QPainter &p, double x, double y, const QString &text)
{
    // drawText takes a baseline, so adding the ascent turns a top-left y into a baseline.
    if (!text.isEmpty())
        p.drawText(QPointF(x, y + QFontMetricsF(p.font()).ascent()), text);
}

double textWidth(const QPainter &p, const QString &text)
{
    return QFontMetricsF(p.font()).horizontalAdvance(text);
}

// Chooses HTML or plain text the same way textBlockHeight does and wraps the text at width. The
// painter is translated so the block's top-left lands at (x, y).
void drawBlock(QPainter &p, const QString &text, const QFont &font, double x, double y, double width)
{
    QTextDocument doc;
    doc.setDefaultFont(font);
    if (Qt::mightBeRichText(text))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    doc.setTextWidth(width);
    p.save();
    p.translate(x, y);
    doc.drawContents(&p);
    p.restore();
}

} // namespace

// paginate calls this with a null painter only to measure. Both calls must take the same y steps,
// or pagination and drawing disagree about where the table starts.
double TDBExpress::drawHead(QPainter *p) const
{
    const QSizeF paper = pageSize();
    const bool lines = m_options.testFlag(ReportOption::HLine) || m_options.testFlag(ReportOption::VLine);
    const QFont grid = logicalFont(m_gridFont);
    const double h = m_measurer->lineHeight();
    const double wg = QFontMetricsF(grid).boundingRect(QStringLiteral("wg")).height();
    const QVector<double> x = columnPositions();
    const double left = tableLeft();
    const double right = left + x.last();
    const bool headLine = m_options.testFlag(ReportOption::Head);
    const bool decorHead = !(m_decor.headerLeft + m_decor.headerCenter + m_decor.headerRight).isEmpty();
    // Starts one and a half lines down. With header texts, it starts below them instead: 26 or 10
    // is where drawPage puts those texts, depending on whether the head line is shown.
    double y = h + h / 2;
    if (decorHead) // below the window's header texts
        y = qMax(y, (headLine ? 26 : 10) + QFontMetricsF(logicalFont(m_decor.headerFont)).height() + h / 2);

    // Title, sub-title and underline.
    double titleHeight = 0;
    if (!m_title.isEmpty()) {
        // Two more line heights of space go below the head line or the header texts.
        if (headLine || decorHead)
            y += 4 * (h / 2);
        const QFontMetricsF title(logicalFont(m_titleFont));
        if (p)
            p->setFont(logicalFont(m_titleFont));
        titleHeight = title.height();
        auto centred = [&](const QString &t) {
            const double w = title.horizontalAdvance(t);
            // Default centres the title over the table, times gridColumn; other positions centre
            // it on the paper. Either result is clamped at 0.
            const double cx = m_position == ReportPosition::Default ? left + (x.last() * m_gridColumn - w) / 2
                                                                     : (paper.width() - w) / 2;
            return qMax(0.0, cx);
        };
        const double tx = centred(m_title);
        if (p)
            textAt(*p, tx, y, m_title);
        double bottom = y + titleHeight;
        if (!m_subTitle.isEmpty()) {
            // The sub-title sits 5 px below the title and uses the title font's height.
            const double sy = y + titleHeight + 5;
            if (p)
                textAt(*p, centred(m_subTitle), sy, m_subTitle);
            bottom = sy + titleHeight;
        }
        // The underline needs both an underline style and grid rules. It runs 10 px past each end
        // of the title, under the title or, when there is one, under the sub-title.
        if (p && m_underline != TitleUnderLine::None && lines) {
            p->save();
            p->setPen(QPen(Qt::black, m_underline == TitleUnderLine::Thick ? 2 : 1));
            p->drawLine(QPointF(tx - 10, bottom), QPointF(tx + title.horizontalAdvance(m_title) + 10, bottom));
            p->restore();
        }
        // y moves to the top of the last title line, so the spacing below does not depend on
        // whether there is a sub-title.
        y = bottom - titleHeight; // the sub-title's line, when there is one
    } else {
        // Without a title, a fixed 30 px takes its place.
        y += 30;
    }
    // An extra wg of space is added only when no underline is drawn.
    if (m_underline == TitleUnderLine::None || !lines)
        y += wg;
    y += titleHeight / 2;
    // Labels 1 and 2 sit on the table's left and right edges on one shared line.
    if (!m_labels.at(0).isEmpty() || !m_labels.at(1).isEmpty()) {
        if (p) {
            p->setFont(grid);
            textAt(*p, left, y, m_labels.at(0));
            textAt(*p, right - QFontMetricsF(grid).horizontalAdvance(m_labels.at(1)), y, m_labels.at(1));
        }
        y += wg;
    }
    return y + wg / 2;
}

// Paints the page white first, so an unbuilt report or an out-of-range page comes out as a blank
// page. Order: head, before block (page 1), table, after block (last page), lower labels, page
// number, head and foot, header and footer texts.
TDBExpress::DrawnPage TDBExpress::drawPage(QPainter &p, int page) const
{
    DrawnPage drawn;
    const QSizeF paper = pageSize();
    p.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
    if (!m_layout || page < 1 || page > pageCount())
        return drawn;
    const double penWidth = m_pen == ReportPen::Thick ? 2 : 1;
    QPen pen(Qt::black, penWidth);
    p.setPen(pen);
    const bool lines = m_options.testFlag(ReportOption::HLine) || m_options.testFlag(ReportOption::VLine);
    const QFont grid = logicalFont(m_gridFont);
    p.setFont(grid);
    const double h = m_measurer->lineHeight();
    const double xw = m_measurer->width(QStringLiteral("X"));
    const QVector<double> x = columnPositions();
    const double left = tableLeft();
    const double right = left + x.last();
    // For example, page 3 with a start page number of 10 is shown as 12.
    const int shownPage = page + m_startPageNo - 1;
    const bool headLine = m_options.testFlag(ReportOption::Head);
    const bool decorHead = !(m_decor.headerLeft + m_decor.headerCenter + m_decor.headerRight).isEmpty();
    double y = drawHead(&p);
    p.setFont(grid);
    p.setPen(pen);
    if (page == 1 && !m_decor.before.isEmpty()) {
        drawBlock(p, m_decor.before, grid, left, y, qMax(100.0, x.last()));
        // Advances by the same amount paginate reserves for the before block.
        y += textBlockHeight(m_decor.before) + h / 2;
    }
    const double top = y;
    drawn.tableTop = drawn.titlesBottom = drawn.tableBottom = y;
    const Span span = m_pages.at(page - 1);
    // The table is skipped only on the extra last page that paginate adds for the after block. A
    // report with no data lines still draws its column titles.
    const bool tableOnPage = span.count > 0 || !m_afterOnOwnPage || page < pageCount();
    if (tableOnPage) {
        if (lines)
            p.drawLine(QPointF(left, y), QPointF(right, y));
        p.setFont(grid);
        const QFontMetricsF cellMetrics(grid);
        // Titles come first and then the page's data lines, so every page repeats the column
        // titles.
        QList<ReportLayout::Line> all = m_layout->titleLines();
        const int titleCount = all.size();
        all += pageLines(page);
        const QList<ReportLayout::Column> &cols = m_layout->columns();
        for (int i = 0; i < all.size(); ++i) {
            const ReportLayout::Line &line = all.at(i);
            const bool isTitle = i < titleCount;
            // A horizontal rule goes above each record's first line and between the titles and the
            // data.
            if (m_options.testFlag(ReportOption::HLine) && (line.recordStart || i == titleCount))
                p.drawLine(QPointF(left, y), QPointF(right, y));
            for (int c = 0; c < cols.size() && c < line.cells.size(); ++c) {
                const QString &t = line.cells.at(c);
                if (t.isEmpty())
                    continue;
                // Left alignment is the default: text starts one X width from the left rule.
                const Qt::Alignment a = isTitle ? cols.at(c).titleAlign : cols.at(c).align;
                const double cl = left + x.at(c), cr = left + x.at(c + 1);
                // Measured once a cell: a long report draws millions of them.
                const double w = cellMetrics.horizontalAdvance(t);
                double tx = cl + xw;
                if (a & Qt::AlignRight)
                    tx = cr - xw - w;
                else if (a & Qt::AlignHCenter)
                    tx = cl + (cr - cl - w) / 2;
                const QPointF at(tx, y + h / 2 + cellMetrics.ascent());
                // Text too long for its column is clipped to the cell, which is two lines high. It
                // starts no further left than half an X inside the left rule.
                if (w > cr - cl - xw) {
                    // Too long for its column (not wrapped): cut at the rules.
                    p.save();
                    p.setClipRect(QRectF(cl, y, cr - cl, 2 * h), Qt::IntersectClip);
                    p.drawText(QPointF(qMax(tx, cl + xw / 2), at.y()), t);
                    p.restore();
                } else {
                    p.drawText(at, t);
                }
            }
            const bool last = i + 1 == all.size();
            // Lines inside a record step by h; a record's last line steps by 2h. A three-line
            // record therefore takes h + h + 2h = 4h, within paginate's 2h-per-line budget. Text
            // sits h/2 below its line's top.
            y += last || all.at(i + 1).recordStart ? 2 * h : h;
            if (i + 1 == titleCount)
                drawn.titlesBottom = y;
        }
        drawn.tableBottom = y;
        if (lines)
            p.drawLine(QPointF(left, y), QPointF(right, y));
        // Vertical rules at every column edge, including both outer edges, from the table's top to
        // its bottom.
        if (m_options.testFlag(ReportOption::VLine)) {
            for (double cx : x)
                p.drawLine(QPointF(left + cx, top), QPointF(left + cx, y));
        }
        // Double adds an outer frame one third of an X width outside the table.
        if (m_pen == ReportPen::Double) {
            const double d = xw / 3;
            p.drawRect(QRectF(QPointF(left - d, top - d), QPointF(right + d, y + d)));
        }
    }
    // On the last page, the after block goes one line below the table, or below the head when the
    // table was skipped.
    if (page == pageCount() && !m_decor.after.isEmpty()) {
        y += h;
        drawBlock(p, m_decor.after, grid, left, y, qMax(100.0, x.last()));
        y += textBlockHeight(m_decor.after);
    }
    if (!m_labels.at(2).isEmpty() || !m_labels.at(3).isEmpty()) {
        textAt(p, left, y + h / 2, m_labels.at(2));
        textAt(p, right - textWidth(p, m_labels.at(3)), y + h / 2, m_labels.at(3));
    }

    // Page number, head and foot, and the window's header and footer texts.
    const double bottomLine = paper.height() - 40;
    // The page number is centred at bottomLine, the same 40 px from the bottom that tableLimit
    // keeps free.
    if (m_options.testFlag(ReportOption::PageCode)) {
        p.setFont(logicalFont(songFont(12)));
        const QString n = QStringLiteral("-%1-").arg(shownPage);
        textAt(p, (paper.width() - textWidth(p, n)) / 2, bottomLine, n);
    }
    p.setFont(logicalFont(songFont(10)));
    if (headLine) {
        textAt(p, 20, 5, m_head);
        // The head line's rule is at y = 22; that is why header texts move down to 26 when it is
        // shown.
        p.drawLine(QPointF(20, 22), QPointF(paper.width() - 20, 22));
    }
    if (m_options.testFlag(ReportOption::Foot))
        textAt(p, 20, bottomLine, m_foot);
    // Draws three texts, each with the shown page number filled in: left at x = 20, centred, and
    // right-aligned 20 px from the paper's right edge.
    auto triple = [&](const QFont &font, double ty, const QString &l, const QString &c, const QString &r) {
        p.setFont(logicalFont(font));
        const QString lt = PageDecor::expandPage(l, shownPage);
        const QString ct = PageDecor::expandPage(c, shownPage);
        const QString rt = PageDecor::expandPage(r, shownPage);
        textAt(p, 20, ty, lt);
        textAt(p, (paper.width() - textWidth(p, ct)) / 2, ty, ct);
        textAt(p, paper.width() - 20 - textWidth(p, rt), ty, rt);
    };
    if (decorHead)
        triple(m_decor.headerFont, headLine ? 26 : 10, m_decor.headerLeft, m_decor.headerCenter, m_decor.headerRight);
    // When the page number is drawn, the footer texts move 18 px down to clear it.
    if (!(m_decor.footerLeft + m_decor.footerCenter + m_decor.footerRight).isEmpty())
        triple(m_decor.footerFont, bottomLine + (m_options.testFlag(ReportOption::PageCode) ? 18 : 0),
               m_decor.footerLeft, m_decor.footerCenter, m_decor.footerRight);
    return drawn;
}

} // namespace vek
