/*
 * Measures and wraps text with one font. Widths come straight from the font metrics. Wrapping
 * first splits the text at its line breaks, then lets a text layout break each line that is too
 * wide at word boundaries, or anywhere when a word alone is too wide.
 */
#include "FontMeasurer.h"

#include <QTextLayout>

namespace vek {

FontMeasurer::FontMeasurer(const QFont &font) : m_font(font), m_metrics(font) {}

double FontMeasurer::width(const QString &text) const
{
    return m_metrics.horizontalAdvance(text);
}

double FontMeasurer::lineHeight() const
{
    // The height of a tall letter together with one that drops below the baseline, so a line is
    // tall enough for both.
    return m_metrics.boundingRect(QStringLiteral("Yy")).height();
}

QStringList FontMeasurer::wrap(const QString &text, double width) const
{
    // Most cells are one short line: no copies, one measurement.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return wrapLine(text, width);
    QStringList out;
    QString t = text;
    // Both "\r\n" and a lone "\r" become "\n" first, so "a\r\nb" gives two lines, not an empty one
    // between them.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : t.split(QLatin1Char('\n')))
        out += wrapLine(line, width);
    return out;
}

QStringList FontMeasurer::wrapLine(const QString &line, double width) const
{
    // Most cells fit: measure before laying out.
    if (line.isEmpty() || m_metrics.horizontalAdvance(line) <= width)
        return {line};
    QTextLayout layout(line, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // A width of zero or less is raised to 1, so the layout still gets a positive width.
        l.setLineWidth(qMax(1.0, width));
        out.append(line.mid(l.textStart(), l.textLength()).trimmed());
    }
    layout.endLayout();
    // If the layout made no line, the text comes back whole as one line.
    return out.isEmpty() ? QStringList{line} : out;
}

} // namespace vek
