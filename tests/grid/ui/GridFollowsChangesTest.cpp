/*
 * Tests, run on both engines, that grid windows show changes made by saves, deletes, queries and
 * other windows. The class tree's node labels carry counts and must keep the class list's order.
 * Retrieval queries narrow within the chosen node, and the school panel lists the students of its
 * chosen node. Grids in an MDI area reread when activated. Counts come from the session's loader,
 * so each check follows waitLoaded().
 */
#include "GridWindowFixture.h"

#include "grid/SchoolMode.h"
#include "grid/ui/ClassificationPane.h"
#include "grid/ui/RetrievalPanel.h"
#include "grid/ui/SchoolPanel.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// kClass5 starts with no students in the demo, as its (0) label below shows.
const QString kClass1 = QStringLiteral("初一(1)班");
const QString kClass2 = QStringLiteral("初一(2)班");
const QString kClass5 = QStringLiteral("初三(1)班");

// Grids on either engine that must show what changed: the class tree's counts and order,
// the lists of the school windows, and what other windows wrote meanwhile.
class GridFollows : public test::GridWindowOnEngine {
protected:
    // Labels of the root's direct children, each a class name with its count in parentheses.
    QStringList nodeLabels(TfrmDBGrid &g)
    {
        QStringList out;
        for (const ClassNode &n : g.classification()->rootNode().children)
            out << n.label;
        return out;
    }

    // The label of the item the tree shows as chosen.
    QString chosenLabel(TfrmDBGrid &g) { return g.classification()->tree()->currentIndex().data().toString(); }

    // Rows whose 班级 equals cls, with more appended as further AND conditions sharing the :HostC
    // bind.
    int inClass(const QString &cls, const QString &more = {})
    {
        return count(q("班级") + " = :HostC" + more, {{":HostC", cls}});
    }

    // Adds the window to the area; the area's activation reaches it as the shell's does.
    QMdiSubWindow *addWindow(QMdiArea &mdi, TfrmDBGrid *grid)
    {
        QMdiSubWindow *sub = mdi.addSubWindow(grid);
        // Using grid as the connection's context drops the link when the grid goes; only its own
        // sub window's activation calls activated().
        QObject::connect(&mdi, &QMdiArea::subWindowActivated, grid, [grid, sub](QMdiSubWindow *active) {
            if (active == sub)
                grid->activated();
        });
        sub->show();
        return sub;
    }
};

TEST_P(GridFollows, ClassCountsFollowEverySaveAndNodesKeepTheirPlace)
{
    auto grid = openGrid("学生档案");
    ClassificationPane *pane = grid->classification();
    ASSERT_TRUE(pane->isVisibleTo(grid.get())) << "the resource groups by 班级";
    // 初三 classes have no students yet but keep their list position instead of moving to the end.
    const QStringList inListOrder{"初一(1)班(10)", "初一(2)班(10)", "初二(1)班(10)", "初二(2)班(10)", "初三(1)班(0)", "初三(2)班(0)"};
    EXPECT_EQ(nodeLabels(*grid), inListOrder) << "the class list's order, classes without students in their place";
    ASSERT_TRUE(pane->selectValue({kClass1}));

    // A new record of the chosen class is counted once saved; the class stays chosen.
    GridViewModel &m = grid->session().model();
    RecordSet &rs = grid->session().records();
    grid->addRecord();
    // The new record sits one past the record set's rows, so rs.rowCount() addresses it.
    m.setData(m.index(rs.rowCount(), column(*grid, "编号")), "2099201");
    m.setData(m.index(rs.rowCount(), column(*grid, "姓名")), QStringLiteral("插班生"));
    // Saving starts a recount on the loader; waitLoaded() lets the labels catch up before they are
    // read.
    ASSERT_TRUE(grid->settleEdit());
    grid->session().waitLoaded();
    // The chosen class goes from 10 to 11 and the root from 40 to 41.
    EXPECT_EQ(nodeLabels(*grid).first(), "初一(1)班(11)");
    EXPECT_EQ(pane->rootNode().label, "全部学生(41)");
    EXPECT_EQ(chosenLabel(*grid), "初一(1)班(11)");
    EXPECT_EQ(pane->selectedPath(), QList<QVariant>{kClass1});

    grid->table()->setCurrentIndex(m.index(0, column(*grid, "姓名")));
    f.prompter.answerNext(Prompter::Answer::Yes);
    // Yes answers the delete confirmation.
    grid->deleteRecord();
    grid->session().waitLoaded();
    EXPECT_EQ(nodeLabels(*grid).first(), "初一(1)班(10)");
    // The grid is still filtered to the chosen class.
    EXPECT_EQ(m.rowCount(), inClass(kClass1));

    // Another user moves a class to 初三: after 刷新显示 each class is where it was.
    Query::run(f.db, "UPDATE " + q("学生档案") + " SET " + q("班级") + " = :HostTo WHERE " + q("班级") + " = :HostFrom",
               {{":HostTo", kClass5}, {":HostFrom", kClass2}});
    // The UPDATE bypasses the grid; only refreshDisplay() makes it reread. 初一(2)班 drops to (0) but
    // keeps its place, and its ten show under 初三(1)班.
    grid->refreshDisplay();
    grid->session().waitLoaded();
    EXPECT_EQ(nodeLabels(*grid), (QStringList{"初一(1)班(10)", "初一(2)班(0)", "初二(1)班(10)", "初二(2)班(10)",
                                              "初三(1)班(10)", "初三(2)班(0)"}));
    EXPECT_EQ(chosenLabel(*grid), "初一(1)班(10)");
}

TEST_P(GridFollows, QueriesNarrowTheChosenNodeAndTheSchoolRootListsEveryone)
{
    auto grid = openGrid("学生档案");
    ASSERT_TRUE(grid->classification()->selectValue({kClass1}));
    grid->toggleRetrieval();
    RetrievalPanel *panel = grid->retrievalPanel();
    ASSERT_NE(panel, nullptr);
    panel->box("姓名")->setText(QStringLiteral("鹏"));
    QTest::mouseClick(panel->findChild<QPushButton *>("queryButton"), Qt::LeftButton);
    grid->session().waitLoaded();
    const QString named = " AND " + q("姓名") + " LIKE '%鹏%'";
    // Guards the check below: without a 鹏 outside the class, narrowing and not narrowing would
    // give the same count.
    ASSERT_NE(inClass(kClass1, named), count(q("姓名") + " LIKE '%鹏%'")) << "a 鹏 in another class";
    EXPECT_EQ(grid->session().model().rowCount(), inClass(kClass1, named)) << "within the class still chosen";
    EXPECT_EQ(grid->classification()->selectedPath(), QList<QVariant>{kClass1});
    QTest::mouseClick(panel->findChild<QPushButton *>("cancelQueryButton"), Qt::LeftButton);
    EXPECT_EQ(grid->session().model().rowCount(), inClass(kClass1));

    auto school = openGrid("学生调班");
    SchoolPanel *students = school->schoolPanel();
    ASSERT_NE(students, nullptr);
    // The school panel lists nobody until a node is chosen.
    EXPECT_EQ(students->studentCount(), 0) << "nobody before a node is chosen";
    // An empty path selects the root node.
    ASSERT_TRUE(school->classification()->selectValue({}));
    // The class-change resource counts only students whose status is 在读.
    const int reading = count(q("当前状态") + " = '在读'");
    EXPECT_EQ(school->classification()->rootNode().label, QStringLiteral("全部学生(%1)").arg(reading));
    EXPECT_EQ(students->studentCount(), reading) << "the root lists the students it counts";
    ASSERT_TRUE(school->classification()->selectValue({kClass1}));
    EXPECT_EQ(students->studentCount(), inClass(kClass1));
}

TEST_P(GridFollows, ComingBackShowsWhatOtherWindowsWrote)
{
    QMdiArea mdi;
    mdi.resize(1200, 800);
    mdi.show();
    // Released because the MDI sub windows take ownership of the grids.
    TfrmDBGrid *records = openGrid("学生档案").release();
    TfrmDBGrid *change = openGrid("学生调班").release();
    QMdiSubWindow *recordsSub = addWindow(mdi, records);
    QMdiSubWindow *changeSub = addWindow(mdi, change);
    // Activating the records window first makes the later switch back to it a real activation.
    mdi.setActiveSubWindow(recordsSub);
    mdi.setActiveSubWindow(changeSub);

    // Two students of 初一(1)班 move to 初三(1)班 in the class-change window.
    SchoolPanel *students = change->schoolPanel();
    // The chooser answers 初三(1)班 without showing a dialog.
    students->setClassChooser([](const QStringList &) { return std::optional<QString>(kClass5); });
    ASSERT_TRUE(change->classification()->selectValue({kClass1}));
    QTreeWidget *list = students->list();
    ASSERT_GE(list->topLevelItemCount(), 3);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    const QVariantList moved = students->checkedKeys();
    students->runAction();
    // The done message reports two moved students.
    ASSERT_EQ(f.prompter.lastText(), ClassChangeDoneText(2));

    // Activation makes the records window reread what the other window wrote.
    mdi.setActiveSubWindow(recordsSub);
    records->session().waitLoaded();
    // 10 − 2 = 8 in 初一(1)班, and 0 + 2 = 2 in 初三(1)班, which is the fifth node.
    EXPECT_EQ(nodeLabels(*records).at(0), "初一(1)班(8)");
    EXPECT_EQ(nodeLabels(*records).at(4), "初三(1)班(2)");
    RecordSet &rs = records->session().records();
    GridViewModel &m = records->session().model();
    const int row = rs.rowOfKey(moved.first());
    ASSERT_GE(row, 0);
    EXPECT_EQ(m.data(m.index(row, column(*records, "班级"))).toString(), kClass5) << "the cell read again";

    // A student graduates in the records window: the class change lists the rest, with
    // the mark the user left on a student there.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    const QVariant marked = list->topLevelItem(0)->data(0, Qt::UserRole);
    const QVariant leaving = list->topLevelItem(1)->data(0, Qt::UserRole);
    // The grid must be in edit mode before a cell can be set.
    ASSERT_TRUE(records->setEditMode(true));
    const int leavingRow = rs.rowOfKey(leaving);
    ASSERT_TRUE(m.setData(m.index(leavingRow, column(*records, "当前状态")), QStringLiteral("毕业")));
    ASSERT_TRUE(records->settleEdit());
    const int before = list->topLevelItemCount();
    mdi.setActiveSubWindow(changeSub);
    change->session().waitLoaded();
    // The graduated student no longer counts as 在读, so the list loses exactly one item.
    EXPECT_EQ(list->topLevelItemCount(), before - 1);
    const int reading = count(q("当前状态") + " = '在读'");
    EXPECT_EQ(change->classification()->rootNode().label, QStringLiteral("全部学生(%1)").arg(reading));
    EXPECT_EQ(students->checkedKeys(), QVariantList{marked});
}

} // namespace

// Runs every GridFollows test once on each engine.
VEK_BOTH_ENGINES(GridFollows);
