/*
 * Tests the find and replace windows opened by actFind and actReplace. Locate must move the grid's
 * current row from match to match, wrap back to the first match after a Yes to the end-of-records
 * question, and report when nothing matches. Replace must need edit mode and a prior find, and
 * write one replacement once the grid settles. Replace-all must ask first and then report how many
 * records changed. current reads a field of the grid's current record.
 */
#include "StudentsWindowFixture.h"

#include "analysis/ui/TfrmLocate.h"
#include "analysis/ui/TfrmReplace.h"

using namespace vek;
using Answer = Prompter::Answer;

namespace {

// "查找" and "替换" from the main window's actions, on the grid of 学生档案.
class FindAndReplace : public test::StudentsWindowTest {
protected:
    void SetUp() override
    {
        StudentsWindowTest::SetUp();
        ASSERT_NE(openStudents(), nullptr);
    }
    template <class W>
    bool with(const char *action, const std::function<void(W &)> &use) { return withWindow<W>(action, use); }
    QString current(const QString &field) { return grid->session().records().value(field).toString(); }
};

} // namespace

TEST_F(FindAndReplace, LocateMovesToMatchesAndOffersToStartAgain)
{
    ASSERT_TRUE(with<TfrmLocate>("actFind", [&](TfrmLocate &w) {
        w.chooseField("姓名");
        w.setText("王");
        ASSERT_TRUE(w.findFirst());
        EXPECT_TRUE(current("姓名").contains("王"));
        const int first = grid->session().records().currentRow();
        ASSERT_TRUE(w.findNext());
        EXPECT_GT(grid->session().records().currentRow(), first);
        // Past the last match: the question, and "yes" starts at the first again.
        while (grid->session().records().currentRow() > first) {
            f.prompter.answerNext(Answer::Yes);
            w.findNext();
        }
        EXPECT_EQ(f.prompter.lastText(), "已到最后一条记录了，重新查找吗？");
        EXPECT_EQ(grid->session().records().currentRow(), first);
        w.setText("没有这样的人");
        EXPECT_FALSE(w.findFirst());
        EXPECT_EQ(f.prompter.lastText(), "对不起，没找到你指定的记录!");
    }));
}

TEST_F(FindAndReplace, ReplaceOneNeedsEditModeAndReplaceAllAsksAndCounts)
{
    const int firstClass = count("SELECT count(*) FROM 学生档案 WHERE 班级 = '初一(1)班'");
    ASSERT_GT(firstClass, 1);
    // Edit mode is switched on first because replacing requires it.
    main->action("actEdit")->trigger();
    ASSERT_TRUE(grid->editMode());
    ASSERT_TRUE(main->action("actReplace")->isEnabled());
    ASSERT_TRUE(with<TfrmReplace>("actReplace", [&](TfrmReplace &w) {
        w.chooseField("班级");
        w.setSearch("(1)");
        w.setReplacement("(一)");
        // Fuzzy matching lets "(1)" match part of "初一(1)班".
        w.setFuzzy(true);
        EXPECT_FALSE(w.replaceEnabled()) << "only after a search found something";
        ASSERT_TRUE(w.findFirst());
        EXPECT_TRUE(w.replaceEnabled());
        ASSERT_TRUE(w.replaceOne());
        EXPECT_EQ(current("班级"), "初一(一)班") << "shown in the record at once";
        // Settling writes the pending edit, so the database count below confirms that exactly one
        // record changed.
        ASSERT_TRUE(grid->settle(SettleChoice::Ask));
        EXPECT_EQ(count("SELECT count(*) FROM 学生档案 WHERE 班级 = '初一(一)班'"), 1);

        f.prompter.answerNext(Answer::No);
        // -1 means the confirmation was declined and nothing was written.
        EXPECT_EQ(w.replaceAll(), -1);
        EXPECT_EQ(f.prompter.lastText(), "确定要替换当前集合的数据记录吗？");
        f.prompter.answerNext(Answer::Yes);
        const int written = w.replaceAll();
        // One record was replaced already, so at least firstClass - 1 remain; with five in the
        // class, written is at least 4.
        EXPECT_GE(written, firstClass - 1);
        EXPECT_EQ(f.prompter.lastText(), QStringLiteral("有%1条数据被替换！").arg(written));
    }));
    // After both steps, no record keeps the old class name and all firstClass records carry the
    // new one.
    EXPECT_EQ(count("SELECT count(*) FROM 学生档案 WHERE 班级 = '初一(1)班'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 学生档案 WHERE 班级 = '初一(一)班'"), firstClass);
}
