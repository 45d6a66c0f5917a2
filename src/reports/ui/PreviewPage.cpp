/*
 * Paints a page of a TDBExpress report as a white sheet on grey: first a black drop shadow, an
 * outline and grey corner marks. Then, once a page number of 1 or more is set, the report draws
 * that page into the sheet. The widget's size follows the report's page size.
 */
#include "PreviewPage.h"

#include "reports/TDBExpress.h"

#include <QPainter>

namespace vek {

namespace {
constexpr int kMargin = 20; // grey around the paper
constexpr int kShadow = 4;
} // namespace

PreviewPage::PreviewPage(const TDBExpress &report, QWidget *parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("previewPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void PreviewPage::setPage(int page)
{
    m_page = page;
    updateGeometry();
    update();
}

QSize PreviewPage::sizeHint() const
{
    const QSizeF paper = m_report.pageSize();
    // The size is the paper plus a 20-pixel margin on each side plus the shadow: a 794 by 1123
    // page gives 838 by 1167.
    return {int(paper.width()) + 2 * kMargin + kShadow, int(paper.height()) + 2 * kMargin + kShadow};
}

void PreviewPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF paper = m_report.pageSize();
    const QRectF sheet(kMargin, kMargin, paper.width(), paper.height());
    p.fillRect(sheet.translated(kShadow, kShadow), Qt::black);
    p.fillRect(sheet, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(sheet);
    // Corner marks 20 in from each corner.
    const double in = 20, len = 12;
    p.setPen(QColor(0x90, 0x90, 0x90));
    for (const QPointF &c : {sheet.topLeft() + QPointF(in, in), sheet.topRight() + QPointF(-in, in),
                             sheet.bottomLeft() + QPointF(in, -in), sheet.bottomRight() + QPointF(-in, -in)}) {
        // Each mark's arms point outward toward its own corner: a mark left of the centre gets a
        // negative dx.
        const double dx = c.x() < sheet.center().x() ? -len : len;
        const double dy = c.y() < sheet.center().y() ? -len : len;
        p.drawLine(c, c + QPointF(dx, 0));
        p.drawLine(c, c + QPointF(0, dy));
    }
    if (m_page < 1)
        return;
    p.save();
    // The report draws in page coordinates, clipped to the paper. The outline is drawn again
    // afterwards because the page content may have covered it.
    p.translate(sheet.topLeft());
    p.setClipRect(QRectF(QPointF(0, 0), paper));
    m_report.drawPage(p, m_page);
    p.restore();
    p.setPen(Qt::black);
    p.drawRect(sheet);
}

} // namespace vek
