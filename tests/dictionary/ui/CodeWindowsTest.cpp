/*
 * Drives the two list windows against usys_dict on each engine chosen by VEK_BOTH_ENGINES.
 * TfrmCode1 edits each row's Range as one memo page, and TfrmCode edits the rows of each lookup
 * table a FromTable names. SetUp builds 学生, a three-row 民族表 and five dictionary rows for 学生档案,
 * then a SecurityEnv whose ScriptedPrompter answers questions and records every text shown. The
 * tests cover saving lists in one write, offering rows when there are none, editing, posting and
 * deleting lookup rows, and exporting or printing the shown page.
 */
#include "dictionary/DictionaryFixture.h"

#include "dictionary/ChoiceLists.h"
#include "dictionary/ui/TfrmCode.h"
#include "dictionary/ui/TfrmCode1.h"
#include "grid/GridViewModel.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"
#include "security/SecurityFixture.h"
#include "support/ModalDialog.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace vek;

namespace {

using A = Prompter::Answer;

// A resource 学生档案 over 学生 whose 民族 and 籍贯 draw from lookup tables, 性别 has a
// list, 备注 is a row made for a list, and 姓名 is a typed row without one.
class CodeWindows : public test::DictionaryTest {
protected:
    // Builds the tables, the dictionary rows and a SecurityEnv logged in as admin.
    void SetUp() override
    {
        DictionaryTest::SetUp();
        // When the base fixture has skipped the test, nothing further is built.
        if (IsSkipped())
            return;
        // The dialect supplies the identity key text, so the same CREATE statements run on both
        // engines.
        const QString id = "id " + db().dialect().identityPrimaryKey();
        Query::run(db(), "CREATE TABLE 学生 (" + id + ", 姓名 varchar(20), 性别 varchar(2), 民族 varchar(10))");
        Query::run(db(), "CREATE TABLE 民族表 (" + id + ", 名称 varchar(10))");
        // These three rows are why the code-table window starts at "记录数：3".
        for (const char *n : {"汉族", "回族", "满族"})
            Query::run(db(), "INSERT INTO 民族表 (名称) VALUES (:n)", {{":n", QString::fromUtf8(n)}});
        // 姓名 is typed and has no list, 性别 carries a Cfield and the list "男\n女", and 备注 is an empty
        // row. 民族 draws from 民族表.名称, and 籍贯 names 籍贯表, which is never created.
        row("学生档案", "姓名", {{"Type", "字符"}});
        row("学生档案", "性别", {{"Type", "字符"}, {"Cfield", "学生性别"}, {"Range", "男\n女"}});
        row("学生档案", "备注", {});
        row("学生档案", "民族", {{"Type", "字符"}, {"FromTable", "民族表"}, {"FromFieldName", "名称"}});
        row("学生档案", "籍贯", {{"Type", "字符"}, {"FromTable", "籍贯表"}});
        // env needs db(), which exists only after the base SetUp; that is why it is held by
        // pointer.
        env = std::make_unique<test::SecurityEnv>(db(), testDb().dir());
        env->ctx.user = CurrentUser{"admin", 0};
    }
    // Reads the stored Range straight from usys_dict, so assertions see what was written rather
    // than what the window shows.
    QString range(const QString &field)
    {
        return Query::scalar(db(), "SELECT Range FROM usys_dict WHERE EField = :f", {{":f", field}}).toString();
    }
    // Each page holds a single QPlainTextEdit, which findChild returns.
    QString memo(TfrmCode1 &w, int page)
    {
        return w.pages()->widget(page)->findChild<QPlainTextEdit *>()->toPlainText();
    }
    void setMemo(TfrmCode1 &w, int page, const QString &text)
    {
        w.pages()->widget(page)->findChild<QPlainTextEdit *>()->setPlainText(text);
    }
    ScriptedPrompter &prompter() { return env->prompter; }
    std::unique_ptr<test::SecurityEnv> env;
};

} // namespace

TEST_P(CodeWindows, TheListWindowWritesEveryListOrNone)
{
    TfrmCode1 w(env->ctx, "学生档案");
    ASSERT_TRUE(w.load());
    EXPECT_EQ(w.windowTitle(), "学生档案-数据列表维护");
    // Only 性别 (titled by its Cfield) and 备注 get pages.
    ASSERT_EQ(w.pages()->count(), 2) << "a list, and a row made for one; typed rows without a list have none";
    EXPECT_EQ(w.pages()->tabText(0), "学生性别");
    EXPECT_EQ(w.pages()->tabText(1), "备注");
    EXPECT_EQ(memo(w, 0), "男\n女");
    setMemo(w, 0, "男\n女\n未知");
    setMemo(w, 1, "无");
    EXPECT_TRUE(w.save());
    EXPECT_EQ(range("性别"), "男\n女\n未知");
    EXPECT_EQ(range("备注"), "无");

    // A write that fails part-way leaves every list as it was, and says so.
    if (GetParam() == Engine::Sqlite) {
        // A trigger body holds statements of its own, which Query refuses: set up directly.
        QSqlQuery raw(db().database());
        // The trigger, or on the other engine the CHECK constraint, refuses only the value '有', so
        // the write fails at 备注. Whichever order the rows are written in, 性别 still holding its old
        // list shows that every write of this save was undone.
        ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON usys_dict WHEN NEW.Range = '有' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        Query::run(db(), "ALTER TABLE usys_dict ADD CONSTRAINT refused CHECK (Range IS NULL OR Range <> '有')");
    }
    setMemo(w, 0, "男");
    setMemo(w, 1, "有");
    EXPECT_FALSE(w.save());
    // Both the trigger message and the constraint name contain "refused", so the prompt text
    // carries it on either engine.
    EXPECT_TRUE(prompter().lastText().contains("refused")) << prompter().lastText().toStdString();
    EXPECT_EQ(range("性别"), "男\n女\n未知");
    EXPECT_EQ(memo(w, 0), "男") << "what was typed stays for another try";
}

TEST_P(CodeWindows, ListMaintenanceFindsTheRowsOrOffersToMakeThem)
{
    // keyOf returns the resource only when dictionary rows exist for it; 学生名册 has none, so it
    // gives an empty key.
    ChoiceLists lists(db());
    EXPECT_EQ(lists.keyOf(DictionaryKey("学生档案", "学生")), "学生档案");
    EXPECT_EQ(lists.keyOf(DictionaryKey("学生名册", "学生")), "");
    Query::run(db(), "CREATE TABLE 教师 (id " + db().dialect().identityPrimaryKey() + ", 姓名 varchar(20), 职称 varchar(10))");

    // Answering No creates no rows, and the call reports false.
    prompter().answerNext(A::No);
    EXPECT_FALSE(MaintainChoiceLists(env->ctx, DictionaryKey("教师名册", "教师")));
    EXPECT_EQ(prompter().lastText(), "子表没有可维护的下拉列表，需要定义吗?");
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM usys_dict WHERE TableName = '教师'").toInt(), 0);

    // Yes makes rows under the table, and the window that opens shows them.
    prompter().answerNext(A::Yes);
    QStringList pages;
    // onModal runs when a dialog opens modally. It fills the 职称 page and clicks OK so that exec
    // returns; any other dialog is ignored.
    test::onModal([&](QDialog *dlg) {
        if (auto *w = qobject_cast<TfrmCode1 *>(dlg)) {
            for (int i = 0; i < w->pages()->count(); ++i)
                pages << w->pages()->tabText(i);
            EXPECT_EQ(w->windowTitle(), "教师-数据列表维护");
            w->pages()->widget(1)->findChild<QPlainTextEdit *>()->setPlainText("教授\n讲师");
            w->findChild<QPushButton *>("btnOk")->click();
        }
    });
    EXPECT_TRUE(MaintainChoiceLists(env->ctx, DictionaryKey("教师名册", "教师")));
    // The rows created for 教师 show as pages 姓名 and 职称.
    EXPECT_EQ(pages, (QStringList{"姓名", "职称"}));
    EXPECT_EQ(Query::scalar(db(), "SELECT Range FROM usys_dict WHERE TableName = '教师' AND EField = '职称'").toString(),
              "教授\n讲师");
}

TEST_P(CodeWindows, TheCodeTableWindowEditsEachLookupTable)
{
    // Loading reports 籍贯, whose table 籍贯表 does not exist, through the prompter, and opens a page
    // only for 民族.
    TfrmCode w(env->ctx, "学生档案");
    ASSERT_TRUE(w.load());
    EXPECT_EQ(w.windowTitle(), "学生档案-代码表维护");
    EXPECT_TRUE(prompter().lastText().contains("籍贯: 籍贯表")) << prompter().texts().join("\n").toStdString();
    ASSERT_EQ(w.pages()->count(), 1);
    EXPECT_EQ(w.pages()->tabText(0), "民族");
    EXPECT_EQ(w.statusText(), "记录数：3");

    GridViewModel *m = w.currentModel();
    // The appended row is row 3, after the three existing ones, so the name is set at index (3,
    // 名称).
    w.appendRow();
    const int name = m->columnOf("名称");
    ASSERT_TRUE(m->setData(m->index(3, name), "壮族"));
    EXPECT_TRUE(w.postRow());
    EXPECT_EQ(w.statusText(), "记录数：4");
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM 民族表 WHERE 名称 = '壮族'").toInt(), 1);

    // An edit is saved when the row is left.
    ASSERT_TRUE(m->setData(m->index(0, name), "汉"));
    // Making row 0 current and then moving to row 1 is the "leave the row" that saves the edit;
    // without the first move there is no row to leave.
    w.currentGrid()->setCurrentIndex(m->index(0, name));
    w.currentGrid()->setCurrentIndex(m->index(1, name));
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM 民族表 WHERE 名称 = '汉'").toInt(), 1);

    // No keeps the row. Yes deletes the current row, row 1, which is 回族, hence the count check on
    // 回族.
    prompter().answerNext(A::No);
    w.deleteRow();
    EXPECT_EQ(prompter().lastText(), "确定要删除这条数据吗?");
    EXPECT_EQ(w.statusText(), "记录数：4");
    prompter().answerNext(A::Yes);
    w.deleteRow();
    EXPECT_EQ(w.statusText(), "记录数：3");
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM 民族表 WHERE 名称 = '回族'").toInt(), 0);
}

TEST_P(CodeWindows, ExcelAndPrintTakeThePageShown)
{
    TfrmCode w(env->ctx, "学生档案");
    ASSERT_TRUE(w.load());
    const QString path = testDb().dir() + "/民族.xlsx";
    // The chooser stands in for the save dialog with a fixed path. Answering No to the
    // confirmation writes no file.
    w.setFileChooser([&] { return path; });
    prompter().answerNext(A::No);
    EXPECT_FALSE(w.exportExcel());
    EXPECT_EQ(prompter().lastText(), "确定要保存数据到Excel吗?");
    EXPECT_FALSE(QFileInfo::exists(path));
    prompter().answerNext(A::Yes);
    EXPECT_TRUE(w.exportExcel());
    EXPECT_GT(QFileInfo(path).size(), 0);

    // Starting at -1 makes a preview that never opened show up as a mismatch.
    int records = -1;
    QString title;
    test::onModal([&](QDialog *dlg) {
        if (auto *p = qobject_cast<TfrmPreviewDbGrid *>(dlg)) {
            // The report is built before its layout is read; its three records are the rows 民族表
            // had when this test's setup finished.
            p->startBuild();
            records = p->report().layout()->recordCount();
            title = p->report().title();
            EXPECT_EQ(p->report().titleFont().family(), TDBExpress::songFont(16).family());
            p->accept();
        }
    });
    w.print();
    EXPECT_EQ(records, 3);
    EXPECT_EQ(title, "民族");
}

// Instantiates every TEST_P of CodeWindows once per engine.
VEK_BOTH_ENGINES(CodeWindows);
