// export_xlsx_100k: 100,000 rows of six typed columns into an .xlsx workbook through the
// export writer, and, as the floor, a bare libxlsxwriter loop writing the same cells.
#include "reports/TableExport.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

using namespace vek;

namespace {

// Rows written by both benchmarks; the bare loop writes them to sheet rows 1 to 100,000, below its
// title row 0.
constexpr int kXlsxRows = 100000;

// Text, a code kept as text, a class, a number, a date and a remark.
class XlsxSource : public ReportSource {
public:
    QList<ReportColumn> columns() const override
    {
        using K = ReportColumn::Kind;
        // The bare loop relies on this order: column 3 is the only one typed Number and column 4
        // the only one typed Date, and it picks its libxlsxwriter call by those positions.
        return {{QStringLiteral("姓名"), 80, Qt::AlignLeft, Qt::AlignLeft, false, K::Text},
                {QStringLiteral("编号"), 80, Qt::AlignLeft, Qt::AlignLeft, false, K::Text},
                {QStringLiteral("班级"), 80, Qt::AlignLeft, Qt::AlignLeft, false, K::Text},
                {QStringLiteral("成绩"), 60, Qt::AlignRight, Qt::AlignLeft, true, K::Number},
                {QStringLiteral("出生日期"), 80, Qt::AlignLeft, Qt::AlignLeft, false, K::Date},
                {QStringLiteral("备注"), 120, Qt::AlignLeft, Qt::AlignLeft, false, K::Text}};
    }
    int rowCount() const override { return kXlsxRows; }
    QString text(int row, int column) const override
    {
        switch (column) {
        case 0:
            return QStringLiteral("学生%1").arg(row);
        case 1:
            // Zero-padded to eight digits (row 42 gives "00000042"), so the column is kept as Text
            // and its leading zeros survive.
            return QStringLiteral("%1").arg(row, 8, 10, QLatin1Char('0'));
        case 2:
            return QStringLiteral("初%1(%2)班").arg(row % 3 + 1).arg(row % 7 + 1);
        case 3:
            // Row 123 gives 300 + 123 + 0.3 = 423.3; values run from 300.0 to 699.9.
            return QString::number(300 + row % 400 + (row % 10) / 10.0);
        case 4:
            return QDate(2010, 1, 1).addDays(row % 3000).toString(Qt::ISODate);
        default:
            // Only every fifth row (row % 5 == 0) has a remark; the others are empty, and the bare
            // loop writes no cell for empty text.
            return row % 5 ? QString() : QStringLiteral("备注%1").arg(row);
        }
    }
};

void export_xlsx_100k(benchmark::State &state)
{
    XlsxSource source;
    QTemporaryDir dir;
    for (auto _ : state) {
        // Each iteration overwrites the same file in the temporary directory.
        if (!TableExport::write(source, TableExport::Format::Xlsx, dir.filePath("e.xlsx")).ok)
            state.SkipWithError("workbook not written");
    }
}

// The floor: the same cells, typed the same way, straight into libxlsxwriter.
void export_xlsx_100k_bare(benchmark::State &state)
{
    XlsxSource source;
    QTemporaryDir dir;
    const QList<ReportColumn> cols = source.columns();
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In constant-memory mode libxlsxwriter flushes each row once a later row is started, so
        // cells must come in row order, which the loops below keep.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(dir.filePath("bare.xlsx").toUtf8().constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        for (int c = 0; c < cols.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), cols.at(c).title.toUtf8().constData(), nullptr);
        for (int row = 0; row < kXlsxRows; ++row) {
            for (int c = 0; c < cols.size(); ++c) {
                const QString text = source.text(row, c);
                if (c == 3) {
                    worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(c), text.toDouble(), nullptr);
                } else if (c == 4) {
                    const QDate d = QDate::fromString(text, Qt::ISODate);
                    // A date with zero time, shown through the "yyyy-mm-dd" format made above.
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(sheet, lxw_row_t(row + 1), lxw_col_t(c), &dt, date);
                } else if (!text.isEmpty()) {
                    worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(c), text.toUtf8().constData(), nullptr);
                }
            }
        }
        // Closing is what writes the file and frees the workbook, so its result is the only check
        // that the workbook was written.
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("workbook not written");
    }
}

} // namespace

BENCHMARK(export_xlsx_100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(export_xlsx_100k_bare)->Unit(benchmark::kMillisecond)->Iterations(3);
