/*
 * Tests the duplicate-check window opened by the main window's actDuplicates action on the
 * students grid. addTwins inserts copies of one student under new numbers, the counting helpers
 * read the expected results straight from the database, and withCheck runs each scenario inside
 * the modal window before it is closed. The first test deletes inside a group as admin. The second
 * covers an empty field choice, a search with no repeats, and a user who lacks the delete right.
 */
#include "StudentsWindowFixture.h"

#include "analysis/ui/TfrmCheck.h"

#include <QTabWidget>

using namespace vek;
using Answer = Prompter::Answer;

namespace {

// "数据查重" from the main window's action, on the grid of 学生档案.
class DuplicateCheckWindow : public test::StudentsWindowTest {
protected:
    // Two more students named as the first one.
    void addTwins()
    {
        // Each copy takes its name, sex and class from student 2026001, so that name then occurs
        // at least three times; if 2026001 is absent, the SELECT inserts nothing.
        for (const char *id : {"2099001", "2099002"})
            Query::run(f.db,
                       "INSERT INTO 学生档案 (编号, 姓名, 性别, 班级) SELECT :HostId, 姓名, 性别, 班级 FROM 学生档案 "
                       "WHERE 编号 = '2026001'",
                       {{":HostId", QString::fromLatin1(id)}});
    }
    int students() { return count("SELECT count(*) FROM 学生档案"); }
    int duplicatedNames()
    {
        // Counts the names that occur more than once, which is the number of groups a name-only
        // check should report.
        return count("SELECT count(*) FROM (SELECT 姓名 FROM 学生档案 GROUP BY 姓名 HAVING count(*) > 1) t");
    }
    void withCheck(const std::function<void(TfrmCheck &)> &use)
    {
        // On failure the prompter's collected texts are printed, so a message that kept the window
        // from opening shows up in the log.
        EXPECT_TRUE(withWindow<TfrmCheck>("actDuplicates", use)) << f.prompter.texts().join("\n").toStdString();
    }
    static void onlyName(TfrmCheck &w)
    {
        // Clears the other fields so the check groups by 姓名 alone; any field left checked would
        // also have to match, which would split the groups.
        for (const char *field : {"编号", "性别", "出生日期", "班级", "入学成绩", "当前状态", "个人主页", "照片", "档案", "档案kzm", "ID"})
            w.setChecked(QString::fromUtf8(field), false);
        w.setChecked(QStringLiteral("姓名"), true);
    }
};

} // namespace

// The counts taken after addTwins are the expectations: a No answer must leave the row count
// unchanged, and a Yes must drop it by one and show the group again with two rows.
TEST_F(DuplicateCheckWindow, FindsTheGroupsShowsOneAndDeletesWithTheQuestion)
{
    ASSERT_NE(openStudents(), nullptr);
    addTwins();
    const int before = students();
    const int groups = duplicatedNames();
    ASSERT_TRUE(main->action("actDuplicates")->isEnabled());
    withCheck([&](TfrmCheck &w) {
        onlyName(w);
        ASSERT_TRUE(w.check());
        EXPECT_EQ(w.groupCount(), groups);
        EXPECT_EQ(w.statusText(2), QStringLiteral("查重结果:%1").arg(groups));
        w.showGroup(0);
        EXPECT_EQ(w.groupRecordCount(), 3) << "the largest group first: the first student and the two twins";
        EXPECT_EQ(w.pages()->tabText(w.pages()->currentIndex()), "重复数据");

        // answerNext queues the reply for the next question, so it must be set before deleteRecord
        // asks.
        f.prompter.answerNext(Answer::No);
        w.deleteRecord(0);
        EXPECT_EQ(f.prompter.lastText(), "确定要删除这条数据吗?");
        EXPECT_EQ(students(), before);

        f.prompter.answerNext(Answer::Yes);
        w.deleteRecord(0);
        EXPECT_EQ(students(), before - 1);
        EXPECT_EQ(w.groupRecordCount(), 2) << "the group is shown again as it stands";
    });
    // The delete happened in the window, so waiting lets the grid finish reloading before its row
    // count is compared.
    grid->session().waitLoaded();
    EXPECT_EQ(grid->session().records().rowCount(), before - 1) << "the grid no longer shows the deleted record";
}

// Runs as teacher, so the delete at the end is expected to be refused with a message and no row
// removed.
TEST_F(DuplicateCheckWindow, NothingCheckedOrNothingFoundOrNoDeleteRight)
{
    ASSERT_NE(openStudents("teacher"), nullptr);
    addTwins();
    const int before = students();
    withCheck([&](TfrmCheck &w) {
        for (const char *field : {"编号", "姓名", "性别", "出生日期", "班级", "入学成绩", "当前状态", "个人主页", "照片", "档案", "档案kzm", "ID"})
            w.setChecked(QString::fromUtf8(field), false);
        // With no field checked, check() returns false, prompts, and stays on the first page.
        EXPECT_FALSE(w.check());
        EXPECT_EQ(f.prompter.lastText(), "请选择查重字段!");
        EXPECT_EQ(w.pages()->currentIndex(), 0);

        // Every field together: the twins differ in their numbers, so nothing repeats.
        w.setChecked(QStringLiteral("编号"), true);
        // With every field checked, the twins differ in 编号, so no group is found and the
        // group-records page at tab 3 stays hidden.
        ASSERT_TRUE(w.check());
        EXPECT_EQ(w.groupCount(), 0);
        EXPECT_FALSE(w.pages()->isTabVisible(3)) << "no group, no page of its records";

        onlyName(w);
        ASSERT_TRUE(w.check());
        w.showGroup(0);
        ASSERT_EQ(w.groupRecordCount(), 3);
        // Clearing the prompter first means any text found afterwards can only come from the
        // refused delete.
        f.prompter.clear();
        w.deleteRecord(0);
        EXPECT_FALSE(f.prompter.texts().isEmpty()) << "the refusal is told";
        EXPECT_EQ(students(), before) << "a teacher may not delete here";
    });
}
