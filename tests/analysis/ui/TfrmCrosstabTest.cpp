/*
 * Tests the statistics window opened by actCrossTab. SetUp logs in and opens the students grid,
 * and the local withWindow fixes the window type and the action. The first test checks the prompts
 * for empty choices, how fields move between the available and chosen lists, and the totals row of
 * the pivot. It also checks that the choice is saved to the ini under the table's section and
 * restored the next time the window opens. The second test exports a result to a workbook after a
 * confirmation.
 */
#include "StudentsWindowFixture.h"

#include "analysis/PivotModel.h"
#include "analysis/ui/TfrmCrosstab.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vek;

namespace {

// "统计分析" from the main window's action, on the grid of 学生档案.
class CrosstabWindow : public test::StudentsWindowTest {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test here runs without an
    // open grid.
    void SetUp() override
    {
        StudentsWindowTest::SetUp();
        ASSERT_NE(openStudents(), nullptr);
    }
    bool withWindow(const std::function<void(TfrmCrosstab &)> &use)
    {
        return StudentsWindowTest::withWindow<TfrmCrosstab>("actCrossTab", use);
    }
};

} // namespace

TEST_F(CrosstabWindow, RunsTheChoiceShowsTotalsAndRemembersIt)
{
    // The expected totals are read from the database before the window opens.
    const double total = Query::scalar(f.db, "SELECT sum(入学成绩) FROM 学生档案").toDouble();
    const int students = count("SELECT count(*) FROM 学生档案");
    ASSERT_TRUE(withWindow([&](TfrmCrosstab &w) {
        EXPECT_FALSE(w.run());
        EXPECT_EQ(f.prompter.lastText(), "要输出的字段不能为空!");
        w.addOutput("班级");
        EXPECT_FALSE(w.run());
        EXPECT_EQ(f.prompter.lastText(), "没有选择统计字段!");
        w.addOutput("性别");
        // Asking to sum the text field 姓名 must not produce a sum(姓名) entry.
        w.addAggregate("姓名", CrossAggregate::Kind::Sum);
        EXPECT_FALSE(w.aggregates().contains("sum(姓名)")) << "text is counted, never summed";
        w.addAggregate("入学成绩", CrossAggregate::Kind::Sum);
        w.addAggregate("编号", CrossAggregate::Kind::Count);
        // A chosen field leaves the list it came from: 班级 leaves selectable and 入学成绩 leaves
        // aggregatable.
        EXPECT_FALSE(w.selectable().contains("班级"));
        EXPECT_FALSE(w.aggregatable().contains("入学成绩"));
        ASSERT_TRUE(w.run());
        EXPECT_TRUE(w.showingResult());
        PivotModel &p = w.pivot();
        // The last row holds the totals, and the two aggregates fill the last two columns in the
        // order they were added. For example, with five columns the sum is at column 3 and the
        // count at column 4.
        const int totalRow = p.rowCount() - 1, totalSum = p.columnCount() - 2;
        EXPECT_NEAR(p.cellValue(totalRow, totalSum), total, 0.001);
        EXPECT_DOUBLE_EQ(p.cellValue(totalRow, totalSum + 1), students);
        EXPECT_EQ(p.headerData(totalRow, Qt::Vertical).toString(), "合计");
        w.toggleChart();
        EXPECT_TRUE(w.chartShown());
    }));
    // A fresh IniFile on the same path reads back what the window saved.
    IniFile ini(f.ctx->ini.path());
    EXPECT_EQ(ini.value("学生档案", "FieldList"), "班级,性别");
    EXPECT_EQ(ini.value("学生档案", "SumList"), "sum(入学成绩),count(编号)");

    // Next time the lists start from the last choice.
    ASSERT_TRUE(withWindow([&](TfrmCrosstab &w) {
        EXPECT_EQ(w.outputs(), (QStringList{"班级", "性别"}));
        EXPECT_EQ(w.aggregates(), (QStringList{"sum(入学成绩)", "count(编号)"}));
        EXPECT_FALSE(w.selectable().contains("性别"));
        // Removing an aggregate puts its field back in the aggregatable list.
        w.removeAggregate("count(编号)");
        EXPECT_TRUE(w.aggregatable().contains("编号"));
    }));
}

TEST_F(CrosstabWindow, TheResultGoesIntoAWorkbook)
{
    // QTemporaryDir deletes itself and the workbook when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("统计.xlsx");
    ASSERT_TRUE(withWindow([&](TfrmCrosstab &w) {
        w.addOutput("班级");
        w.addAggregate("编号", CrossAggregate::Kind::Count);
        ASSERT_TRUE(w.run());
        // The chooser replaces the file dialog and returns the temporary path.
        w.setFileChooser([&] { return path; });
        // Two questions come in order: confirm the save, then whether to open the file. A No to
        // the first stops before any file is written.
        f.prompter.answerNext(Prompter::Answer::No);
        EXPECT_FALSE(w.exportExcel()) << "declined";
        EXPECT_EQ(f.prompter.lastText(), "是否确定要保存统计分析数据到Excel中?");
        EXPECT_FALSE(QFile::exists(path));
        f.prompter.answerNext(Prompter::Answer::Yes);
        f.prompter.answerNext(Prompter::Answer::No); // not opened afterwards
        EXPECT_TRUE(w.exportExcel()) << f.prompter.texts().join("\n").toStdString();
    }));
    QFile book(path);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.read(2), QByteArray("PK")) << "a workbook is a zip package";
}
