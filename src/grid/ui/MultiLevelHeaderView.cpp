/*
 * Paints a horizontal header whose section titles split on '|' into stacked levels, merging the
 * cells of adjacent visible sections that share the same upper levels. sizeHint makes room for as
 * many rows as the deepest title, and paintSection divides each section's rect into equal bands.
 * The leftmost section of a run paints the merged cell across the run's width, and the others skip
 * that level. Sort marks are kept per logical section, with at most one at a time, and are drawn
 * only on a section's last level.
 */
#include "MultiLevelHeaderView.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace vek {

MultiLevelHeaderView::MultiLevelHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    // Movable sections make the visual order differ from the logical one, which is why the
    // painting and nextShown translate between visualIndex and logicalIndex.
    setSectionsMovable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
}

void MultiLevelHeaderView::setMark(int logical, SortMark mark)
{
    // Clearing first keeps at most one marked column; passing SortMark::None only removes the old
    // mark.
    m_marks.clear();
    if (mark != SortMark::None)
        m_marks.insert(logical, mark);
    viewport()->update();
}

int MultiLevelHeaderView::nextShown(int logical) const
{
    // A negative argument starts at visual position 0; otherwise the search starts just after
    // logical's visual position, skipping hidden sections.
    for (int visual = logical < 0 ? 0 : visualIndex(logical) + 1; visual < count(); ++visual) {
        if (!isSectionHidden(logicalIndex(visual)))
            return logicalIndex(visual);
    }
    return -1;
}

void MultiLevelHeaderView::clearMarks()
{
    m_marks.clear();
    viewport()->update();
}

QStringList MultiLevelHeaderView::levels(int logical) const
{
    if (!model())
        return {};
    const QString title = model()->headerData(logical, orientation(), Qt::DisplayRole).toString();
    // A title without '|' gives one level and "A|B|C" gives three; an empty title gives one empty
    // level.
    return title.split(QLatin1Char('|'));
}

int MultiLevelHeaderView::levelCount() const
{
    int n = 1;
    // Every section counts here, hidden ones included, and the result is at least 1 even without a
    // model.
    for (int i = 0; model() && i < count(); ++i)
        n = qMax(n, int(levels(i).size()));
    return n;
}

int MultiLevelHeaderView::levelHeight() const
{
    return fontMetrics().height() + 8;
}

QSize MultiLevelHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // With a font height of 16 and a deepest title of two levels, the header is (16 + 8) * 2 = 48
    // pixels tall.
    s.setHeight(levelHeight() * levelCount());
    return s;
}

void MultiLevelHeaderView::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const QStringList own = levels(logical);
    const int depth = levelCount();
    // Integer division can leave a remainder; the last level absorbs it, because its band runs to
    // the bottom of rect.
    const int h = rect.height() / depth;
    const int visual = visualIndex(logical);
    auto samePrefix = [&](int otherVisual, int level) {
        const int other = logicalIndex(otherVisual);
        if (other < 0 || isSectionHidden(other))
            return false;
        const QStringList o = levels(other);
        // Both titles need a level below this one, so a section titled "A|x" and one titled "A" do
        // not merge at level 0.
        if (o.size() <= level + 1 || own.size() <= level + 1)
            return false; // a last level never spans
        for (int i = 0; i <= level; ++i) {
            if (o.value(i) != own.value(i))
                return false;
        }
        return true;
    };
    for (int level = 0; level < depth; ++level) {
        // The last level fills from its top down to the bottom of rect. With depth 3 and the title
        // "A|B", level 0 gets h and level 1 gets the remaining 2h.
        const bool last = level >= own.size() - 1;
        QRect r(rect.left(), rect.top() + level * h, rect.width(), last ? rect.height() - level * h : h);
        if (!last) {
            // The first section of a run paints the spanning cell; the others leave it.
            if (visual > 0 && samePrefix(visual - 1, level))
                continue;
            int right = rect.right();
            // The run extends only while the next visual sections are visible and share the
            // prefix, so a hidden section ends a run; the right edge becomes the end of the run's
            // last section in viewport coordinates.
            for (int v = visual + 1; v < count() && samePrefix(v, level); ++v)
                right = sectionViewportPosition(logicalIndex(v)) + sectionSize(logicalIndex(v)) - 1;
            r.setRight(right);
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logical;
        // Upper levels are always centred; the last level is centred only when m_centered is set,
        // and is otherwise left-aligned.
        opt.textAlignment = m_centered || !last ? Qt::AlignCenter : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
        opt.text = own.value(level);
        if (last) {
            const SortMark m = mark(logical);
            opt.sortIndicator = m == SortMark::Ascending    ? QStyleOptionHeader::SortUp
                                : m == SortMark::Descending ? QStyleOptionHeader::SortDown
                                                        : QStyleOptionHeader::None;
        }
        // Saving and restoring keeps any painter state the style changes from carrying over into
        // the next level's drawing.
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        // Levels below a title's own last level are never painted, because its last band already
        // reaches the bottom.
        if (last)
            break;
    }
}

} // namespace vek
