#pragma once

#include "ReportSource.h"
#include "TextMeasurer.h"

#include <QStringList>
#include <QVector>
#include <functional>

namespace vek {

// The row model of a table report. Building measures every record once and keeps only
// where each record's lines start; the text of a line is wrapped again from the source
// when a page asks for it, so a million records never sit in memory as strings.
class ReportLayout {
public:
    struct Column {
        enum class Kind { Seq, Data, Comment } kind = Kind::Data;
        int source = -1; // source column of a data column
        QString title;
        double width = 0;
        Qt::Alignment align = Qt::AlignLeft;
        Qt::Alignment titleAlign = Qt::AlignLeft;
        bool summable = false;
    };
    struct Line {
        bool recordStart = false; // the first line of a record (or of the titles)
        QStringList cells;        // one per printed column
    };
    struct Settings {
        bool seqNo = false;
        bool comment = false;
        bool multiLine = true;
        bool sumTotal = false;
        QString sumTotalTitle = QStringLiteral("合计");
        int range = 0; // 0: every record; else that many from the source's current record
    };
    // Told after every record; returning false stops the building.
    using Progress = std::function<bool(int done, int total)>;

    ReportLayout(const ReportSource &source, const TextMeasurer &measurer, Settings settings);

    // Measures the records; false when stopped (the records measured so far stay).
    bool build(const Progress &progress = {});

    const QList<Column> &columns() const { return m_columns; }
    const QList<Line> &titleLines() const { return m_titles; }
    int recordCount() const { return m_recordStart.size(); }
    int recordsInSource() const { return m_total; }
    bool cancelled() const { return m_cancelled; }
    // Data lines: the records' lines, then the totals line when there is one.
    int dataLineCount() const { return m_lineCount + (m_totals.cells.isEmpty() ? 0 : 1); }
    QList<Line> dataLines(int first, int count) const;
    // The lines record i takes.
    int linesOfRecord(int i) const;

private:
    QList<Line> recordLines(int record) const;
    void addTotals();

    const ReportSource &m_source;
    const TextMeasurer &m_measurer;
    Settings m_settings;
    QList<Column> m_columns;
    QList<Line> m_titles;
    QVector<int> m_recordStart; // first data line of each record
    QVector<double> m_sums;     // by printed column
    QVector<bool> m_summed;
    Line m_totals;
    int m_firstRow = 0;
    int m_total = 0;
    int m_lineCount = 0;
    bool m_cancelled = false;
};

} // namespace vek
