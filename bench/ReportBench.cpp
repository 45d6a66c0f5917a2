// vek-report-bench: a 100,000-row report written to PDF through the report engine, and,
// as the floor, the same text and rules drawn by a bare QPainter loop into QPdfWriter.
#include "reports/TDBExpress.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace vek;

namespace {

// Rows in the report; at 29 rows a page, the floor draws ceil(100000 / 29) = 3449 pages.
constexpr int kRows = 100000;
constexpr int kColumns = 6;

class BenchSource : public ReportSource {
public:
    // Six columns 110 wide; only the last is right-aligned and carries the true flag.
    QList<ReportColumn> columns() const override
    {
        QList<ReportColumn> cols;
        for (int c = 0; c < kColumns; ++c)
            cols.append({QStringLiteral("列%1").arg(c + 1), 110, c == 5 ? Qt::AlignRight : Qt::AlignLeft,
                         Qt::AlignLeft, c == 5});
        return cols;
    }
    int rowCount() const override { return kRows; }
    QString text(int row, int column) const override
    {
        // Row 400 gives "200" in column 5 (1200 % 1000) and "学生400-0" in column 0.
        return column == 5 ? QString::number(row * 3 % 1000) : QStringLiteral("学生%1-%2").arg(row).arg(column);
    }
};

void report_pdf_100k(benchmark::State &state)
{
    BenchSource source;
    QTemporaryDir dir;
    for (auto _ : state) {
        TDBExpress report;
        report.setSource(&source);
        // Horizontal rules are added, to match the line the floor draws above each row.
        report.setOptions(report.options() | ReportOption::HLine);
        report.build();
        // build lays out the pages, so pageCount is known before pages 1 through pageCount are
        // written.
        if (!report.writePdf(dir.filePath("r.pdf"), 1, report.pageCount()))
            state.SkipWithError("pdf not written");
        state.counters["pages"] = report.pageCount();
    }
}

// The floor: the same cells, rules and page numbers, each page drawn straight away.
void report_pdf_100k_bare(benchmark::State &state)
{
    BenchSource source;
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath("bare.pdf"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        // The scale lets the drawing use 96-dpi pixels on a 300-dpi page. A4 is then about 794 by
        // 1123, so the page number at (380, 1083) sits low and near the middle.
        p.scale(300 / 96.0, 300 / 96.0);
        QFont font;
        font.setPixelSize(12);
        p.setFont(font);
        const QFontMetricsF fm(font);
        const double h = fm.height(), x0 = 30, w = 115;
        const int perPage = 29;
        int pages = 0;
        for (int first = 0; first < kRows; first += perPage) {
            // The writer starts with one page, so a new page is added before every page but the
            // first.
            if (pages++)
                writer.newPage();
            double y = 90;
            // Each row is two line heights tall, and the text baseline y + h/2 + ascent centres
            // one line of text within it.
            for (int row = first; row < qMin(kRows, first + perPage); ++row) {
                p.drawLine(QPointF(x0, y), QPointF(x0 + kColumns * w, y));
                for (int c = 0; c < kColumns; ++c)
                    p.drawText(QPointF(x0 + c * w + 8, y + h / 2 + fm.ascent()), source.text(row, c));
                y += 2 * h;
            }
            // The kColumns + 1 vertical rules run from the top of the table to the bottom of its
            // last row.
            for (int c = 0; c <= kColumns; ++c)
                p.drawLine(QPointF(x0 + c * w, 90), QPointF(x0 + c * w, y));
            p.drawText(QPointF(380, 1083), QStringLiteral("-%1-").arg(pages));
        }
        state.counters["pages"] = pages;
    }
}

} // namespace

BENCHMARK(report_pdf_100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(report_pdf_100k_bare)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The offscreen platform is used unless one is already set, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
