/*
 * Tests the TDBExpress report engine by giving it a TableSource or model-backed source, building a
 * layout and checking the pages that come out. Each test sets the source and options first, then
 * calls build(); pageCount, pageLines, layout and drawPage read that built result, so a change to
 * a setting is followed by another build() before it is checked. The FixedMeasurer gives every
 * character 10 units and each line a fixed height, so counts of lines, widths and positions can be
 * worked out by hand. The drawing and PDF tests keep the engine's own measurer and compare pixels
 * or file bytes instead.
 */
#include "ReportFixture.h"
#include "reports/ModelReportSource.h"
#include "reports/TDBExpress.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;
using vek::test::FixedMeasurer;
using vek::test::TableSource;

namespace {

// Puts a FixedMeasurer in place of the engine's own measurer. Tests that skip this call measure
// with whatever measurer the engine starts with.
void useFixed(TDBExpress &r, double height = 16)
{
    r.setMeasurer(std::make_shared<FixedMeasurer>(height));
}

// Data lines of each page.
QList<int> linesByPage(const TDBExpress &r)
{
    // Pages are numbered from 1 to pageCount inclusive, so the list has one entry per page. A page
    // with no data still shows up as a 0.
    QList<int> out;
    for (int p = 1; p <= r.pageCount(); ++p)
        out.append(r.pageLines(p).size());
    return out;
}

} // namespace

TEST(ReportPages, CutIntoPagesWithoutABlankLastPage)
{
    struct Case {
        const char *name;
        int records;
        int pageRecord;
        QList<int> pages;
    };
    // Worked case: 60 records at 28 a page gives 28 + 28 = 56, leaving 4 for a third page. 56
    // records fill exactly two pages, and no empty third page may follow.
    const Case cases[] = {
        {"empty source: one page of titles", 0, 28, {0}},
        {"exactly one page", 28, 28, {28}},
        {"60 lines: the last page holds 4", 60, 28, {28, 28, 4}},
        {"56 lines: two full pages, no third", 56, 28, {28, 28}},
        {"one line a page", 3, 1, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        TableSource src = TableSource::numbered(c.records);
        TDBExpress r;
        useFixed(r);
        r.setSource(&src);
        // setPageRecord reports whether it accepted the value, so a rejected value ends this case
        // instead of building with the old one.
        ASSERT_TRUE(r.setPageRecord(c.pageRecord));
        EXPECT_TRUE(r.build()) << c.name;
        EXPECT_EQ(linesByPage(r), c.pages) << c.name;
        // There is one title line whatever the record count, even when there are no records.
        EXPECT_EQ(r.layout()->titleLines().size(), 1) << c.name;
    }
}

TEST(ReportPages, PagesFollowOnFromEachOther)
{
    TableSource src = TableSource::numbered(60);
    TDBExpress r;
    useFixed(r);
    r.setSource(&src);
    r.setPageRecord(28);
    r.build();
    // Page 1 holds records 1 to 28, so page 2 begins at record 29 and page 3 at record 57. Asking
    // for a page past the last one gives an empty list.
    EXPECT_EQ(r.pageLines(2).first().cells, QStringList({"学生29", "29"}));
    const QList<ReportLayout::Line> last = r.pageLines(3);
    EXPECT_EQ(last.first().cells, QStringList({"学生57", "57"}));
    EXPECT_EQ(last.last().cells, QStringList({"学生60", "60"}));
    EXPECT_TRUE(r.pageLines(4).isEmpty());
}

TEST(ReportPages, AutomaticLinesFillThePageAboveItsNumberAndNeverDropBelowOne)
{
    TableSource src = TableSource::numbered(100);
    TDBExpress r;
    r.setSource(&src);
    EXPECT_EQ(r.pageRecord(), TDBExpress::AutoPageRecord);
    EXPECT_NEAR(r.pageSize().height(), 1123, 1); // A4 at 96 dpi
    r.build();
    const int perPage = r.linesPerPage();
    EXPECT_GT(perPage, 20);
    // Rounds the division up: with 30 lines a page, (100 + 29) / 30 = 4 pages.
    EXPECT_EQ(r.pageCount(), (100 + perPage - 1) / perPage);
    // A full page ends above the page number, with no room left for one more line.
    QImage img(r.pageSize().toSize(), QImage::Format_RGB32);
    QPainter painter(&img);
    const TDBExpress::DrawnPage drawn = r.drawPage(painter, 1);
    const double h = r.measurer().lineHeight();
    // The page number is drawn 40 above the bottom, so the table must end above that point. The
    // second check requires the table to end less than three line heights above it.
    const double limit = r.pageSize().height() - 40;
    EXPECT_LE(drawn.tableBottom, limit);
    EXPECT_GT(drawn.tableBottom + 2 * h, limit - h);

    // Text before the table takes room from the first page only.
    PageDecor decor;
    decor.before = "第一行\n第二行\n第三行\n第四行";
    r.setDecor(decor);
    r.build();
    // The four lines of text before the table shorten page 1 only; page 2 still holds the full
    // count.
    EXPECT_LT(r.pageLines(1).size(), perPage);
    EXPECT_EQ(r.pageLines(2).size(), perPage);

    // A font so big that no line fits: still one line a page.
    useFixed(r, 400);
    r.build();
    EXPECT_EQ(r.linesPerPage(), 1);
    EXPECT_EQ(r.pageCount(), 100);
}

TEST(ReportPages, SettersRefuseValuesOutOfRange)
{
    // A rejected value returns false and leaves the earlier value in place. The limits shown are:
    // offsetX from 1 to 100, startPageNo at least 1, gridColumn at most 20, and range not
    // negative.
    TDBExpress r;
    EXPECT_FALSE(r.setPageRecord(0));
    EXPECT_FALSE(r.setPageRecord(-3));
    EXPECT_EQ(r.pageRecord(), 1000);
    EXPECT_FALSE(r.setOffsetX(0));
    EXPECT_FALSE(r.setOffsetX(101));
    EXPECT_TRUE(r.setOffsetX(100));
    EXPECT_EQ(r.offsetX(), 100);
    EXPECT_FALSE(r.setStartPageNo(0));
    EXPECT_EQ(r.startPageNo(), 1);
    EXPECT_FALSE(r.setGridColumn(21));
    EXPECT_TRUE(r.setGridColumn(20));
    EXPECT_FALSE(r.setRange(-1));
    EXPECT_EQ(r.range(), 0);
}

TEST(ReportRows, LongTextWrapsAndMakesItsRecordTaller)
{
    TableSource src;
    // With 10 units per character, the 100-wide column holds 10 characters. The 25-character text
    // therefore wraps into pieces of 10, 10 and 5, giving 3 lines, and the second record adds 1,
    // for 4 lines.
    src.cols = {{"说明", 100, Qt::AlignLeft, Qt::AlignLeft, false}, {"号", 40, Qt::AlignLeft, Qt::AlignLeft, false}};
    src.rows = {{"abcdefghij" "klmnopqrst" "uvwxy", "7"}, {"short", "8"}};
    TDBExpress r;
    useFixed(r);
    r.setSource(&src);
    r.setPageRecord(28);
    r.build();
    ASSERT_EQ(r.layout()->recordCount(), 2);
    EXPECT_EQ(r.layout()->linesOfRecord(0), 3);
    const QList<ReportLayout::Line> lines = r.pageLines(1);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].cells, QStringList({"abcdefghij", "7"}));
    EXPECT_TRUE(lines[0].recordStart);
    // A continuation line leaves the other cells empty and is not a record start.
    EXPECT_EQ(lines[1].cells, QStringList({"klmnopqrst", ""}));
    EXPECT_FALSE(lines[1].recordStart);
    EXPECT_EQ(lines[2].cells, QStringList({"uvwxy", ""}));
    EXPECT_TRUE(lines[3].recordStart);

    // A page that starts inside a record shows the rest of it.
    r.setPageRecord(2);
    r.build();
    EXPECT_EQ(linesByPage(r), QList<int>({2, 2}));
    EXPECT_EQ(r.pageLines(2).first().cells, QStringList({"uvwxy", ""}));

    // With multi-line turned off, each record keeps a single line that shows only the first
    // wrapped piece.
    r.setMutiLine(false);
    r.build();
    EXPECT_EQ(r.layout()->linesOfRecord(0), 1);
    EXPECT_EQ(r.pageLines(1).first().cells, QStringList({"abcdefghij", "7"}));
}

TEST(ReportRows, NarrowColumnsDropOutAndTheOthersCloseUp)
{
    TableSource src;
    // A 29-wide column is narrower than three "X" (3 × 10 = 30), so the layout leaves it out.
    src.cols = {{"a", 50, Qt::AlignLeft, Qt::AlignLeft, false},
                {"narrow", 29, Qt::AlignLeft, Qt::AlignLeft, false}, // under three "X"
                {"c", 30, Qt::AlignLeft, Qt::AlignLeft, false}};
    src.rows = {{"1", "2", "3"}};
    TDBExpress r;
    useFixed(r);
    r.setSource(&src);
    r.build();
    ASSERT_EQ(r.layout()->columns().size(), 2);
    EXPECT_EQ(r.layout()->titleLines().first().cells, QStringList({"a", "c"}));
    // Each column adds its width and half an "X".
    EXPECT_EQ(r.columnPositions(), QVector<double>({0, 55, 90}));
    // The table starts 30 in by default. PaperCenter places the 90-wide table in the middle of the
    // page width.
    EXPECT_EQ(r.tableLeft(), 30);
    r.setPosition(ReportPosition::PaperCenter);
    EXPECT_NEAR(r.tableLeft(), (r.pageSize().width() - 90) / 2, 0.01);
}

TEST(ReportRows, SequenceRemarksAndTotals)
{
    TableSource src = TableSource::numbered(4);
    // Row 2 is record 3, so its score of 3 is left out of the total.
    src.rows[2][1] = "n/a"; // not a number: skipped
    src.cols.append({"零", 60, Qt::AlignRight, Qt::AlignLeft, true});
    for (QStringList &row : src.rows)
        row.append("0");
    TDBExpress r;
    useFixed(r);
    r.setSource(&src);
    // SeqNo adds a sequence column at the front and Comment adds a remarks column at the end,
    // which makes five columns with the added "零".
    r.setOptions(r.options() | ReportOption::SeqNo | ReportOption::Comment);
    r.setSumTotal(true);
    r.build();
    const QList<ReportLayout::Column> &cols = r.layout()->columns();
    ASSERT_EQ(cols.size(), 5);
    EXPECT_EQ(r.layout()->titleLines().first().cells, QStringList({"序号", "姓名", "分数", "零", "备注"}));
    // The two-character title is 20 wide at 10 a character; 10 more makes 30.
    EXPECT_EQ(cols.first().width, 30); // "序号" and 10
    const QList<ReportLayout::Line> lines = r.pageLines(1);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].cells, QStringList({"1", "学生1", "1", "0", ""}));
    EXPECT_EQ(lines[3].cells.first(), "4");
    // 1 + 2 + 4; the zero column's sum stays empty.
    EXPECT_EQ(lines[4].cells, QStringList({"", "合计", "7", "", ""}));
    // The totals line is marked as a record start, as data records are.
    EXPECT_TRUE(lines[4].recordStart);
}

TEST(ReportRows, RangeStartsAtTheCurrentRecordAndCancelKeepsWhatWasBuilt)
{
    // current is a zero-based row, so row 50 is "学生51" and a range of 10 runs up to "学生60".
    TableSource src = TableSource::numbered(300);
    src.current = 50;
    TDBExpress r;
    useFixed(r);
    r.setSource(&src);
    r.setPageRecord(28);
    r.setRange(10);
    r.build();
    EXPECT_EQ(r.layout()->recordCount(), 10);
    EXPECT_EQ(r.pageLines(1).first().cells.first(), "学生51");
    EXPECT_EQ(r.pageLines(1).last().cells.first(), "学生60");

    r.setRange(0);
    int told = 0;
    // The callback gets the records done and the total, and returning false stops the build. Here
    // it stops at 100, and build() returns false. The 100 records built so far remain: 28 a page
    // gives 28, 28, 28 and 16, which is 4 pages.
    EXPECT_FALSE(r.build([&](int done, int total) {
        told = done;
        EXPECT_EQ(total, 300);
        return done < 100;
    }));
    EXPECT_TRUE(r.layout()->cancelled());
    EXPECT_EQ(told, 100);
    EXPECT_EQ(r.layout()->recordCount(), 100);
    EXPECT_EQ(r.pageCount(), 4);
    EXPECT_EQ(r.pageLines(4).last().cells.first(), "学生100");
}

// Each state of the source gives its own message. After setActiveControl(DataSet), the same states
// give different wording.
TEST(ReportRows, SourceProblemsAreToldInTheirOwnWords)
{
    TDBExpress r;
    EXPECT_EQ(r.sourceProblem(), "DBGird未指定错误！");
    ModelReportSource none(nullptr);
    r.setSource(&none);
    EXPECT_EQ(r.sourceProblem(), "DBGrid 数据源未指定错误！");
    QStandardItemModel model(2, 2);
    ModelReportSource closed(&model);
    closed.setOpenCheck([] { return false; });
    r.setSource(&closed);
    EXPECT_EQ(r.sourceProblem(), "数据源未打开错误！");
    r.setActiveControl(ReportControl::DataSet);
    EXPECT_EQ(r.sourceProblem(), "表的数据源未打开错误！");
    r.setSource(&none);
    EXPECT_EQ(r.sourceProblem(), "表的数据源未指定错误！");
}

TEST(ReportRows, ModelSourceReadsTitlesTextAndAlignment)
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"名称", "数量"});
    model.setItem(0, 0, new QStandardItem("甲"));
    auto *n = new QStandardItem("12");
    n->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.setItem(0, 1, n);
    model.setItem(1, 1, new QStandardItem("30"));
    // The pairs choose the model columns and widths in order: model column 1 at 80, then model
    // column 0 at 50. That is why cols[0] carries the "数量" title and its right alignment.
    ModelReportSource src(&model, {{1, 80}, {0, 50}});
    const QList<ReportColumn> cols = src.columns();
    ASSERT_EQ(cols.size(), 2);
    EXPECT_EQ(cols[0].title, "数量");
    // The column that holds "12" and "30" is expected to be summable, and the text column is not.
    EXPECT_TRUE(cols[0].summable);
    EXPECT_EQ(cols[0].align, Qt::AlignRight);
    EXPECT_FALSE(cols[1].summable);
    EXPECT_EQ(src.text(0, 1), "甲");
    TDBExpress r;
    useFixed(r);
    r.setSource(&src);
    r.setSumTotal(true);
    r.build();
    EXPECT_EQ(r.pageLines(1).last().cells, QStringList({"合计", ""}));
}

namespace {

QImage pageImage(const TDBExpress &r, int page, TDBExpress::DrawnPage *drawn = nullptr)
{
    // The white fill lets blank() treat any pixel that is not pure white as drawn.
    QImage img(r.pageSize().toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const TDBExpress::DrawnPage d = r.drawPage(p, page);
    if (drawn)
        *drawn = d;
    return img;
}

bool blank(const QImage &img, const QRect &band)
{
    // QRect bottom and right are inclusive, so the loops use <=.
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

TEST(ReportDrawing, EveryPageRepeatsTheTitlesAndNumbersItself)
{
    TableSource src = TableSource::numbered(60);
    TDBExpress r;
    r.setSource(&src);
    r.setPageRecord(28);
    // Starting at 5 makes each page's printed number differ, which the number-band comparison
    // below relies on.
    r.setStartPageNo(5);
    r.setOptions(r.options() | ReportOption::HLine);
    r.build();
    ASSERT_EQ(r.pageCount(), 3);
    TDBExpress::DrawnPage drawn;
    const QImage p1 = pageImage(r, 1, &drawn), p2 = pageImage(r, 2), p3 = pageImage(r, 3);
    // The band from the paper's top to below the title line is the same on every page,
    // and not empty; the data below it differs.
    const int titleBottom = int(drawn.titlesBottom) - 2;
    ASSERT_GT(drawn.titlesBottom, drawn.tableTop);
    const QRect band(0, 0, p1.width(), titleBottom);
    // The strip between the table top and the end of the titles must hold drawn title text.
    EXPECT_FALSE(blank(p1, QRect(0, int(drawn.tableTop) + 2, p1.width(), titleBottom - int(drawn.tableTop) - 2)));
    EXPECT_FALSE(blank(p1, band));
    EXPECT_EQ(p1.copy(band), p2.copy(band));
    EXPECT_EQ(p1.copy(band), p3.copy(band));
    const QRect data(0, titleBottom, p1.width(), int(r.measurer().lineHeight() * 8));
    EXPECT_NE(p1.copy(data), p2.copy(data));
    // The page number sits 40 above the bottom, centred; the last page is short, so the
    // middle of the page is empty there.
    const QRect number(p1.width() / 2 - 30, p1.height() - 40, 60, 20);
    EXPECT_FALSE(blank(p1, number));
    EXPECT_NE(p1.copy(number), p2.copy(number));
    // Page 3 holds only 4 of the 60 lines, so its middle band stays white.
    EXPECT_TRUE(blank(p3, QRect(0, p3.height() / 2, p3.width(), 100)));
}

TEST(ReportOutput, PdfHoldsTheChosenPagesAtTheirPaperSize)
{
    TableSource src = TableSource::numbered(90);
    TDBExpress r;
    r.setSource(&src);
    r.setPageRecord(28);
    r.build();
    // 90 records at 28 a page: 28, 28, 28 and 6.
    ASSERT_EQ(r.pageCount(), 4);
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    QString error;
    // Pages 2 to 3 inclusive, so the PDF must hold two page objects.
    ASSERT_TRUE(r.writePdf(path, 2, 3, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Counting "/Type /Page" only when a newline, carriage return or space follows keeps "/Type
    // /Pages" out of the count.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
    // A4: 595 by 842 points.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595")) << pdf.left(2000).toStdString();

    // Out of range: nothing written, the old file left alone.
    EXPECT_FALSE(r.writePdf(path, 3, 2));
    // A start after the end, or an end past pageCount, is refused before anything is written.
    EXPECT_FALSE(r.writePdf(path, 1, 5));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), pdf);
}
