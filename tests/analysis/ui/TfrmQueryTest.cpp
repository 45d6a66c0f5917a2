/*
 * Tests the query builder opened by actQuery. Conditions added in the builder, joined with And and
 * sorted, become the grid's query. Pressing the action again while a query is shown restores all
 * records without opening the window, and a third press reopens the builder with its earlier
 * conditions. The second test checks that values narrow by pinyin initials, and that an invalid
 * typed expression keeps the dialog open and leaves the grid untouched.
 */
#include "StudentsWindowFixture.h"

#include "analysis/ui/TfrmQuery.h"
#include "dictionary/PinyinInitials.h"

using namespace vek;

namespace {

// "查询" from the main window's action, on the grid of 学生档案.
class QueryWindow : public test::StudentsWindowTest {
protected:
    void SetUp() override
    {
        StudentsWindowTest::SetUp();
        ASSERT_NE(openStudents(), nullptr);
    }
    // Returns whether a TfrmQuery was shown; it is false when the action only cleared the query.
    bool withBuilder(const std::function<void(TfrmQuery &)> &use) { return withWindow<TfrmQuery>("actQuery", use); }
    // Counts the rows loaded in the grid, not the rows in the table.
    int rows() { return grid->session().records().rowCount(); }
};

} // namespace

TEST_F(QueryWindow, ConditionsAndSortShowInTheGridAndASecondPressGoesBack)
{
    const int all = rows();
    const int girls = count("SELECT count(*) FROM 学生档案 WHERE 班级 = '初一(1)班' AND 性别 = '女'");
    // At least two matching rows are needed for the sort order below to be checked at all.
    ASSERT_GT(girls, 1);
    const double best = Query::scalar(f.db, "SELECT max(入学成绩) FROM 学生档案 WHERE 班级 = '初一(1)班' AND 性别 = '女'")
                            .toDouble();
    ASSERT_TRUE(withBuilder([&](TfrmQuery &q) {
        q.chooseField("班级");
        q.setValue("初一(1)班");
        ASSERT_TRUE(q.addCondition());
        // The join is set before the second condition, which is then listed with the 并且 prefix.
        q.setJoinAnd(true);
        q.chooseField("性别");
        q.setValue("女");
        ASSERT_TRUE(q.addCondition());
        EXPECT_EQ(q.conditionList(), (QStringList{"班级等于初一(1)班", "并且性别等于女"}));
        EXPECT_EQ(q.expressionText(), "[班级]='初一(1)班'\n And [性别]='女'");
        q.sortBy("入学成绩", true);
        EXPECT_TRUE(q.run());
        // accept closes the dialog and applies the query to the grid, so withWindow's reject then
        // finds it already hidden.
        q.accept();
    }));
    EXPECT_TRUE(grid->showsQuery());
    EXPECT_EQ(rows(), girls);
    RecordSet &rs = grid->session().records();
    EXPECT_DOUBLE_EQ(rs.valueAt(0, "入学成绩").toDouble(), best) << "highest score first";

    // The second press shows every record again without the builder.
    EXPECT_FALSE(withBuilder([](TfrmQuery &) {}));
    EXPECT_FALSE(grid->showsQuery());
    EXPECT_EQ(rows(), all);

    // The third opens the builder as it was left.
    EXPECT_TRUE(withBuilder([&](TfrmQuery &q) { EXPECT_EQ(q.conditionList().size(), 2); }));
}

TEST_F(QueryWindow, ValuesNarrowByPinyinInitialsAndABadConditionKeepsTheDialog)
{
    const int all = rows();
    ASSERT_TRUE(withBuilder([&](TfrmQuery &q) {
        q.chooseField("姓名");
        const QStringList every = q.values();
        EXPECT_EQ(every.size(), count("SELECT count(DISTINCT 姓名) FROM 学生档案"));
        // "gp" is taken as initials: every value left must match GP, and fewer remain than there
        // are distinct names.
        q.setValue("gp");
        EXPECT_FALSE(q.values().isEmpty());
        for (const QString &name : q.values())
            EXPECT_TRUE(matchesInitials(name, "GP")) << name.toStdString();
        EXPECT_LT(q.values().size(), every.size());

        // An unknown column makes run fail with the error prompt, and the dialog is not closed.
        q.setTypedExpression("[没有这个字段] = 1");
        EXPECT_FALSE(q.run());
        EXPECT_TRUE(f.prompter.lastText().startsWith("输入的查询条件错误!")) << f.prompter.lastText().toStdString();
        EXPECT_TRUE(q.isVisible()) << "the dialog stays for the user to mend the condition";
    }));
    EXPECT_FALSE(grid->showsQuery());
    EXPECT_EQ(rows(), all) << "nothing shown from a refused condition";
}
