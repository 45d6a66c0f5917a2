/*
 * Drives the log window TfrmLog and the online window TfrmOnline as a user would, on the fixture's
 * six entries. Tests open the window as a given user, double-click the title tree to narrow the
 * grid, and trigger delete and print actions. Each question is answered through the test prompter,
 * whose queued answers are taken in the order the window asks. Deletions are then checked against
 * the 编号 left in usys_log. Printing is checked against the report the preview dialog builds, which
 * a modal hook inspects and accepts.
 */
#include "messaging/LogFixture.h"

#include "grid/GridTableModel.h"
#include "messaging/ui/TfrmLog.h"
#include "messaging/ui/TfrmOnline.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"
#include "support/ModalDialog.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vek;

namespace {

using Numbers = QList<qint64>;

class LogWindow : public test::LogFixture {
protected:
    // Sets the user on the shared context before the window is built, so load() reads that user's
    // view; the window is shown because tests check the visibility of buttons.
    std::unique_ptr<TfrmLog> open(const QString &user, int level)
    {
        ctx().user = as(user, level);
        auto w = std::make_unique<TfrmLog>(ctx());
        EXPECT_TRUE(w->load());
        w->show();
        return w;
    }
    // The 编号 of the rows shown, in order.
    static Numbers shown(TfrmLog &w)
    {
        Numbers out;
        // Counts only rows the model already holds, so a partly fetched list gives fewer than the
        // view has.
        for (int i = 0; i < w.model().rowCount(); ++i)
            out << w.model().records().valueAt(i, 0).toLongLong();
        return out;
    }
    static QAction *action(TfrmLog &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }
    static void doubleClickTitle(TfrmLog &w, const QString &title)
    {
        auto *tree = w.findChild<QTreeWidget *>("tree");
        const auto items = tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        // An ASSERT here leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_EQ(items.size(), 1) << title.toStdString();
        // Emits the signal directly, so no item geometry or mouse event is needed.
        Q_EMIT tree->itemDoubleClicked(items.first(), 0);
    }
    void answer(std::initializer_list<Prompter::Answer> answers)
    {
        // Answers are queued, and each question the window asks takes the next one.
        for (Prompter::Answer a : answers)
            prompter().answerNext(a);
    }
};

using A = Prompter::Answer;

} // namespace

TEST_P(LogWindow, OrdinaryUsersReadTheirOwnAndDeleteNothing)
{
    auto w = open("teacher", 1);
    EXPECT_EQ(w->windowTitle(), "系统操作日志");
    // Teacher's own entries are 2, 3 and 5, one of them logged as TEACHER, shown newest first.
    EXPECT_EQ(shown(*w), (Numbers{5, 3, 2}));
    EXPECT_FALSE(action(*w, "actDelete")->isEnabled());
    EXPECT_FALSE(action(*w, "actClear")->isEnabled());
    EXPECT_FALSE(action(*w, "navDelete")->isVisible());
    EXPECT_FALSE(w->findChild<QPushButton *>("btnDelete")->isVisible());
    auto *root = w->findChild<QTreeWidget *>("tree")->topLevelItem(0);
    EXPECT_EQ(root->text(0), "全部记录");
    // teacher owns only O'Brien, so the root has a single child.
    EXPECT_EQ(root->childCount(), 1);
}

TEST_P(LogWindow, TheTreeNarrowsTheEntries)
{
    auto w = open("admin", 0);
    EXPECT_EQ(shown(*w), (Numbers{1, 2, 3, 4, 5, 6}));
    doubleClickTitle(*w, "O'Brien");
    EXPECT_EQ(w->findChild<QLabel *>("lblTitle")->text(), "O'Brien");
    // Entry 3 is the only one logged under O'Brien.
    EXPECT_EQ(shown(*w), Numbers{3});
    doubleClickTitle(*w, "全部记录");
    EXPECT_EQ(shown(*w).size(), 6);
    // Narrowing the view asks nothing.
    EXPECT_TRUE(prompter().shown().isEmpty());
}

TEST_P(LogWindow, SingleDeletionsAskWithNoAsDefault)
{
    auto w = open("admin", 0);
    // Admin's view is ascending, so row 1 holds entry 2.
    w->grid()->setCurrentIndex(w->model().index(1, 1));
    answer({A::No});
    action(*w, "navDelete")->trigger();
    ASSERT_EQ(prompter().shown().size(), 1);
    EXPECT_EQ(prompter().shown()[0].text, "确定要删除这条数据吗?");
    EXPECT_EQ(prompter().shown()[0].caption, "系统提示");
    EXPECT_EQ(prompter().shown()[0].buttons, Prompter::Buttons::YesNoNoFirst);
    // The No refused the deletion, so all six entries stay.
    EXPECT_EQ(left().size(), 6);

    // "删除(&D)" asks first, then the single-deletion question.
    answer({A::Yes, A::Yes});
    action(*w, "actDelete")->trigger();
    // mid(1) skips the question left over from the navDelete trigger above.
    EXPECT_EQ(prompter().texts().mid(1), (QStringList{"确定要删这条数据吗?", "确定要删除这条数据吗?"}));
    EXPECT_EQ(left(), (Numbers{1, 3, 4, 5, 6}));
    // Row 1 now holds entry 3, the one that followed the deleted entry.
    EXPECT_EQ(w->grid()->currentIndex().row(), 1) << "the next entry takes its place";
    EXPECT_TRUE(prompter().allAnswersUsed());
}

TEST_P(LogWindow, ClearAsksForEachShownEntryFromTheCurrentOne)
{
    auto w = open("admin", 0);
    doubleClickTitle(*w, "学生档案"); // 1, 2, 6
    w->grid()->setCurrentIndex(w->model().index(1, 1));
    // Yes to the whole set, then No to entry 2, the current one; no further question follows, so a
    // refusal ends the run.
    answer({A::Yes, A::No});
    action(*w, "actClear")->trigger();
    EXPECT_EQ(prompter().texts(), (QStringList{"确定要删除当前显示的记录集合吗?", "确定要删除这条数据吗?"}));
    EXPECT_EQ(left().size(), 6) << "No to the first entry deletes nothing";

    prompter().clear();
    // Starting from entry 2 again: Yes to the set, Yes to 2, Yes to 6; the run then wraps to 1,
    // and No keeps it.
    answer({A::Yes, A::Yes, A::Yes, A::No});
    action(*w, "actClear")->trigger();
    EXPECT_EQ(prompter().shown().size(), 4);
    EXPECT_EQ(left(), (Numbers{1, 3, 4, 5})) << "2 and 6, from the current one, then 1 was refused";
    EXPECT_EQ(shown(*w), Numbers{1});
}

TEST_P(LogWindow, TheButtonDeletesExactlyTheShownEntriesAtOnce)
{
    auto w = open("admin", 0);
    doubleClickTitle(*w, "学生档案");
    answer({A::No});
    QTest::mouseClick(w->findChild<QPushButton *>("btnDelete"), Qt::LeftButton);
    EXPECT_EQ(left().size(), 6);
    answer({A::Yes});
    QTest::mouseClick(w->findChild<QPushButton *>("btnDelete"), Qt::LeftButton);
    // Each click asks exactly one question with the same text; no question is asked per entry.
    EXPECT_EQ(prompter().texts(), (QStringList(2, "确定要删除当前显示的日志内容吗?")));
    EXPECT_EQ(left(), (Numbers{3, 4, 5}));
    // Entries 1, 2 and 6 went together, so the narrowed grid is empty.
    EXPECT_EQ(w->model().rowCount(), 0);
}

TEST_P(LogWindow, PrintingTakesEveryShownEntry)
{
    // Enough of the user's own entries that the list is still being read when it opens.
    {
        OperationLog log(db(), env->clock);
        // The 3000 writes become visible together at commit, before the window opens.
        Transaction t(db());
        for (int i = 0; i < 3000; ++i)
            log.write("进入", "学生档案", "teacher");
        t.commit();
    }
    auto w = open("teacher", 1);
    // Three own entries plus 3000 make 3003 in the full view; right after opening, the model holds
    // fewer.
    EXPECT_LT(w->model().rowCount(), 3003) << "the first rows show before every key is read";
    struct Printed {
        QString title;
        // records starts at -1, so a preview that never opened fails the count check.
        int records = -1, perPage = 0, firstPage = 0;
        QStringList columns;
        QString first;
    } p;
    test::onModal([&](QDialog *dlg) {
        auto *preview = qobject_cast<TfrmPreviewDbGrid *>(dlg);
        // The hook sees every modal dialog; it returns at once for anything other than the
        // preview.
        if (!preview)
            return;
        // The report is built before its pages and counts are read.
        preview->startBuild();
        const TDBExpress &r = preview->report();
        // first is the first cell of the first line on page 1.
        p = {r.title(), r.layout()->recordCount(), r.linesPerPage(), int(r.pageLines(1).size()),
             r.layout()->titleLines().first().cells, r.pageLines(1).value(0).cells.value(0)};
        EXPECT_TRUE(r.titleFont().bold());
        EXPECT_EQ(r.position(), ReportPosition::PaperCenter);
        preview->accept();
    });
    action(*w, "actPrint")->trigger();
    EXPECT_EQ(p.title, "系统操作日志报表");
    EXPECT_EQ(p.records, 3003) << "every entry of the user's, not only those read so far";
    EXPECT_EQ(p.perPage, 28) << "upright paper";
    EXPECT_EQ(p.firstPage, 28);
    EXPECT_EQ(p.columns, (QStringList{"应用名称", "类型", "用户", "日期", "时间"}));
    EXPECT_EQ(p.first, "学生档案") << "newest first";
    // Printing made the model read every row of the view.
    EXPECT_EQ(w->model().rowCount(), 3003);
}

TEST_P(LogWindow, OnlineWindowRefreshes)
{
    ctx().user = as("admin", 0);
    TfrmOnline w(ctx());
    ASSERT_TRUE(w.refresh());
    EXPECT_EQ(w.windowTitle(), "在线用户");
    // There are no session rows yet, so nothing is online.
    EXPECT_EQ(w.onlineCount(), 0);
    Query::run(db(),
               "INSERT INTO usys_online (用户, 计算机名称, 在线情况, 最后一次在线时间, 登录时间, 登录次数) "
               "VALUES ('admin', 'PC1', :o, '2024-03-08 09:30:00', '2024-03-08 08:00:00', 2)",
               {{":o", true}});
    QTest::mouseClick(w.findChild<QPushButton *>("btnRefresh"), Qt::LeftButton);
    EXPECT_EQ(w.onlineCount(), 1);
    EXPECT_EQ(w.page(0)->rowCount(), 1);
    // Column 3 shows the 登录次数 just inserted, 2.
    EXPECT_EQ(w.page(0)->item(0, 3)->text(), "2");
    EXPECT_EQ(w.page(1)->rowCount(), 0);
    // Page 2 lists everyone and page 1 those offline, of which there are none.
    EXPECT_EQ(w.page(2)->rowCount(), 1);

    // "打印" takes the page shown.
    w.findChild<QTabWidget *>("pages")->setCurrentIndex(2);
    // Left at -1 unless the preview really opens.
    int records = -1;
    QString title;
    test::onModal([&](QDialog *dlg) {
        if (auto *preview = qobject_cast<TfrmPreviewDbGrid *>(dlg)) {
            preview->startBuild();
            records = preview->report().layout()->recordCount();
            title = preview->report().title();
            EXPECT_TRUE(preview->report().options().testFlag(ReportOption::SeqNo));
            preview->accept();
        }
    });
    QTest::mouseClick(w.findChild<QPushButton *>("btnPrint"), Qt::LeftButton);
    EXPECT_EQ(records, 1);
    // The title names the page of the tab shown, index 2.
    EXPECT_EQ(title, "在线用户-全部用户");
}

VEK_BOTH_ENGINES(LogWindow);
