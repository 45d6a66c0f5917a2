/*
 * Lays out a table report as lines. The constructor fixes the printed columns: an optional
 * sequence column, the data columns wide enough to show, and an optional comment column. build()
 * measures each record once, stores only where its lines start and adds up the summable columns.
 * dataLines() later rewraps just the lines a page asks for from the source. build() has to run
 * before dataLines() or linesOfRecord(); each run resets the titles, starts, counts and sums.
 */
#include "ReportLayout.h"

#include <algorithm>

namespace vek {

ReportLayout::ReportLayout(const ReportSource &source, const TextMeasurer &measurer, Settings settings)
    : m_source(source), m_measurer(measurer), m_settings(std::move(settings))
{
    // The width of one letter sets the cutoff below: with X 8 wide, a 20-wide column is dropped
    // and a 24-wide one kept.
    const double x = m_measurer.width(QStringLiteral("X"));
    // The sequence and comment columns both take the width of the sequence title plus 10.
    const double markWidth = m_measurer.width(QStringLiteral("序号")) + 10;
    if (m_settings.seqNo)
        m_columns.append({Column::Kind::Seq, -1, QStringLiteral("序号"), markWidth, Qt::AlignRight, Qt::AlignHCenter});
    const QList<ReportColumn> cols = m_source.columns();
    for (int c = 0; c < cols.size(); ++c) {
        const ReportColumn &rc = cols.at(c);
        // Too narrow to hold a letter between its rules: left out, the others close up.
        if (rc.width < 3 * x)
            continue;
        m_columns.append({Column::Kind::Data, c, rc.title, double(rc.width), rc.align, rc.titleAlign, rc.summable});
    }
    if (m_settings.comment)
        m_columns.append({Column::Kind::Comment, -1, QStringLiteral("备注"), markWidth, Qt::AlignLeft, Qt::AlignLeft});
}

bool ReportLayout::build(const Progress &progress)
{
    m_titles.clear();
    m_recordStart.clear();
    m_lineCount = 0;
    m_cancelled = false;
    m_totals = {};
    // Sums are kept by printed column, so the sequence and comment columns have slots that stay
    // unused.
    m_sums = QVector<double>(m_columns.size(), 0.0);
    m_summed = QVector<bool>(m_columns.size(), false);

    // The titles, wrapped like any cell.
    QList<QStringList> titleCells;
    int titleLines = 1;
    for (const Column &c : m_columns) {
        QStringList w = m_measurer.wrap(c.title, c.width);
        // In single-line mode only the first wrapped piece of each title is kept.
        if (!m_settings.multiLine)
            w = w.mid(0, 1);
        titleLines = qMax(titleLines, int(w.size()));
        titleCells.append(w);
    }
    for (int l = 0; l < titleLines; ++l) {
        // Only the first title line is marked as a record start.
        Line line{l == 0, {}};
        for (const QStringList &w : titleCells)
            line.cells.append(w.value(l));
        m_titles.append(line);
    }

    const int rows = m_source.rowCount();
    // With a range, reading starts at the current row clamped to 0..rows. For example, 100 rows,
    // current row 95 and range 10 give first 95 and total 5.
    m_firstRow = m_settings.range > 0 ? qBound(0, m_source.currentRow(), rows) : 0;
    m_total = m_settings.range > 0 ? qMin(m_settings.range, rows - m_firstRow) : rows;
    m_recordStart.reserve(m_total);
    for (int i = 0; i < m_total; ++i) {
        const int row = m_firstRow + i;
        int lines = 1;
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns.at(c);
            if (col.kind != Column::Kind::Data)
                continue;
            // Without multi-line, every record takes exactly one line, so nothing is measured.
            if (m_settings.multiLine)
                lines = qMax(lines, int(m_measurer.wrap(m_source.text(row, col.source), col.width).size()));
            if (m_settings.sumTotal && col.summable) {
                bool ok = false;
                const double v = m_source.value(row, col.source).toDouble(&ok);
                if (ok) { // a value that is no number is skipped
                    m_sums[c] += v;
                    m_summed[c] = true;
                }
            }
        }
        // Only starts are stored; a record's line count is the gap to the next start.
        m_recordStart.append(m_lineCount);
        m_lineCount += lines;
        if (progress && !progress(i + 1, m_total)) {
            // A stop asked on the last record still counts as finished, so cancelled stays false.
            m_cancelled = i + 1 < m_total;
            break;
        }
    }
    // Totals are added even after a stop, over the records measured so far.
    if (m_settings.sumTotal)
        addTotals();
    return !m_cancelled;
}

void ReportLayout::addTotals()
{
    m_totals.recordStart = true;
    int firstData = -1;
    for (int c = 0; c < m_columns.size(); ++c) {
        m_totals.cells.append(QString());
        if (firstData < 0 && m_columns.at(c).kind == Column::Kind::Data)
            firstData = c;
    }
    // With no data column, the totals line stays empty, so dataLineCount() leaves it out.
    if (firstData < 0) {
        m_totals.cells.clear();
        return;
    }
    // The title takes the first data column's cell; sums are written only from the next column on.
    m_totals.cells[firstData] = m_settings.sumTotalTitle;
    for (int c = firstData + 1; c < m_columns.size(); ++c) {
        // A sum of nothing or of zero leaves the cell empty.
        if (m_summed.at(c) && m_sums.at(c) != 0.0)
            m_totals.cells[c] = QString::number(m_sums.at(c), 'g', 15);
    }
}

int ReportLayout::linesOfRecord(int i) const
{
    // The last record ends at m_lineCount. For example, starts {0, 2, 3} with 5 lines give record
    // 1 one line and record 2 two lines.
    const int next = i + 1 < m_recordStart.size() ? m_recordStart.at(i + 1) : m_lineCount;
    return next - m_recordStart.at(i);
}

QList<ReportLayout::Line> ReportLayout::recordLines(int record) const
{
    const int row = m_firstRow + record;
    const int count = linesOfRecord(record);
    QList<Line> lines(count);
    for (int l = 0; l < count; ++l)
        lines[l].recordStart = l == 0;
    for (const Column &col : m_columns) {
        QStringList w;
        switch (col.kind) {
        case Column::Kind::Seq:
            // The number counts from the start of the printed range, not from the source row.
            w = QStringList{QString::number(record + 1)};
            break;
        case Column::Kind::Comment:
            break;
        case Column::Kind::Data:
            // A one-line record of wrapped cells: each cell fits as it is.
            if (count == 1 && m_settings.multiLine)
                w = QStringList{m_source.text(row, col.source)};
            else
                w = m_measurer.wrap(m_source.text(row, col.source), col.width);
            break;
        }
        // A cell with fewer wrapped pieces than the record has lines is padded with empty strings
        // by value().
        for (int l = 0; l < count; ++l)
            lines[l].cells.append(w.value(l));
    }
    return lines;
}

QList<ReportLayout::Line> ReportLayout::dataLines(int first, int count) const
{
    QList<Line> out;
    if (first < 0 || count <= 0)
        return out;
    // The record holding line first.
    auto it = std::upper_bound(m_recordStart.begin(), m_recordStart.end(), first);
    int record = int(it - m_recordStart.begin()) - 1;
    int line = record >= 0 ? m_recordStart.at(record) : 0;
    for (; record >= 0 && record < m_recordStart.size() && out.size() < count; ++record) {
        for (const Line &l : recordLines(record)) {
            // Lines of that record before first are skipped but still counted.
            if (line >= first && out.size() < count)
                out.append(l);
            ++line;
        }
    }
    // The totals line follows only when the record lines ran out exactly at their end. For
    // example, 10 lines, first 8 and count 5 give 2 record lines and then the totals.
    if (out.size() < count && !m_totals.cells.isEmpty() && first + out.size() == m_lineCount)
        out.append(m_totals);
    return out;
}

} // namespace vek
