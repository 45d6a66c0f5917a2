/*
 * Renders the analysis tool windows (duplicate check, query builder, cross table, find and
 * replace), each built over the record source of the 学生档案 grid in a logged-in main window. SetUp
 * logs in and opens that grid. Each test then puts its window into a typical state and saves
 * pictures through test::render, which also fails on a blank image.
 */
#include "ScreenShots.h"

#include "analysis/ui/TfrmCheck.h"
#include "analysis/ui/TfrmCrosstab.h"
#include "analysis/ui/TfrmLocate.h"
#include "analysis/ui/TfrmReplace.h"
#include "analysis/ui/TfrmQuery.h"
#include "app/ui/ResourceOpener.h"
#include "grid/ui/TfrmDBGrid.h"

#include <QTabWidget>

using namespace vek;

namespace {

// The tool windows over the grid of 学生档案 in the main window.
class AnalysisScreens : public ::testing::Test {
protected:
    // A fatal assertion in SetUp stops gtest from running the test body, so a failed login or open
    // never reaches a null grid.
    void SetUp() override
    {
        main = test::mainWindow(f, 1100, 720);
        ASSERT_TRUE(test::logIn(*main, f));
        grid = qobject_cast<TfrmDBGrid *>(main->shell().opener().openShown(QStringLiteral("学生档案")));
        ASSERT_NE(grid, nullptr);
    }

    test::DemoFixture f;
    std::unique_ptr<TfrmMain> main;
    TfrmDBGrid *grid = nullptr;
};

} // namespace

TEST_F(AnalysisScreens, DuplicateCheck)
{
    TfrmCheck check(*f.ctx, grid->recordSource(), main.get());
    test::render(check, "duplicate-check-fields");
    // Unchecking these five fields leaves the remaining fields as the ones compared for
    // duplicates.
    for (const char *field : {"编号", "姓名", "出生日期", "入学成绩", "个人主页"})
        check.setChecked(QString::fromUtf8(field), false);
    ASSERT_TRUE(check.check());
    // The demo data must yield at least one duplicate group, or showGroup(0) would have nothing to
    // show.
    ASSERT_GT(check.groupCount(), 0);
    test::render(check, "duplicate-check-result");
    check.showGroup(0);
    test::render(check, "duplicate-check-records");
}

TEST_F(AnalysisScreens, QueryBuilder)
{
    const RecordSource source = grid->recordSource();
    TfrmQuery query(*f.ctx, QueryBuilder(f.db, source.table, source.rows, source.dictionary),
                    [](const Condition &, const QString &, QString *) { return true; }, main.get());
    query.chooseField("班级");
    query.setValue("初一(1)班");
    ASSERT_TRUE(query.addCondition());
    // Only the 班级 condition is added. The date and name choices that follow stay in the editor,
    // unsaved, for the picture.
    query.setJoinAnd(true);
    query.chooseField("出生日期");
    query.chooseDate(QStringLiteral("本年"));
    query.chooseField("姓名");
    query.setValue("w");
    test::render(query, "query-builder");
}

TEST_F(AnalysisScreens, CrossTable)
{
    const RecordSource source = grid->recordSource();
    TfrmCrosstab cross(*f.ctx, CrossTab(f.db, source.table, source.rows, source.dictionary), main.get());
    cross.addOutput("班级");
    cross.addOutput("性别");
    cross.addAggregate("入学成绩", CrossAggregate::Kind::Sum);
    test::render(cross, "cross-table-setup");
    // The setup picture is taken before run(), and the result picture after it with the chart
    // shown.
    ASSERT_TRUE(cross.run());
    cross.toggleChart();
    test::render(cross, "cross-table-result");
}

TEST_F(AnalysisScreens, FindAndReplace)
{
    const RecordSource source = grid->recordSource();
    // Both dialogs take this same list of offered fields.
    const QList<QueryField> fields = QueryBuilder::offeredFields(f.db, source.table, source.dictionary);
    TfrmLocate locate(*f.ctx, *grid, fields, main.get());
    locate.chooseField("姓名");
    locate.setText("王");
    test::render(locate, "locate");
    TfrmReplace replace(*f.ctx, *grid, fields, main.get());
    replace.chooseField("班级");
    replace.setSearch("(1)");
    replace.setReplacement("(一)");
    replace.setFuzzy(true);
    // Nothing is searched or replaced; the filled-in dialogs are only rendered.
    test::render(replace, "replace");
}
