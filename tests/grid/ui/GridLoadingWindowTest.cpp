/*
 * Tests the grid's staged loading on the demo plus 300 more students. With the loader held, the
 * first rows show at once, while the record count, footer sums and class tree wait for the worker.
 * Releasing the loader fills them in. Closing a grid while a filtered load is pending must remove
 * the worker's database connection. A group field that cannot be counted is reported once and
 * switched off in the ini file.
 */
#include "GridWindowFixture.h"

#include "grid/ui/ClassificationPane.h"
#include "grid/ui/FooterView.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTableView>

using namespace vek;

namespace {

// The demo's students and enough more that the first screen cannot hold them all.
class GridLoadingWindow : public test::GridWindowTest {
protected:
    void SetUp() override
    {
        GridWindowTest::SetUp();
        // One transaction commits all 300 inserts together.
        Transaction tx(f.db);
        Query ins(f.db);
        ins.prepare("INSERT INTO " + q("学生档案") + " (" + q("编号") + ", " + q("姓名") + ", " + q("班级") + ", "
                    + q("入学成绩") + ") VALUES (:HostId, :HostName, :HostClass, :HostScore)");
        for (int i = 1; i <= 300; ++i) {
            ins.bind(":HostId", QString::number(3000000 + i));
            ins.bind(":HostName", QString("新生%1").arg(i));
            // Odd numbers go to 初一(1)班 and even numbers to 初一(2)班.
            ins.bind(":HostClass", i % 2 ? "初一(1)班" : "初一(2)班");
            ins.bind(":HostScore", 400 + i % 100);
            ins.exec();
        }
        // Releases the prepared statement before the commit.
        ins.raw().finish();
        tx.commit();
    }

    // Opened as openGrid() does, with the worker held until the test lets it go.
    std::unique_ptr<TfrmDBGrid> openHeld()
    {
        const CurrentResource r = LoadCurrentResource(*f.ctx, resourceId("学生档案"));
        auto grid = std::make_unique<TfrmDBGrid>(*f.ctx, GridResourceFor(r, false));
        grid->setAttribute(Qt::WA_DeleteOnClose, false);
        // Held before open(), so the worker cannot deliver counts, footers or tree before the test
        // looks.
        grid->session().loader().hold(true);
        grid->open();
        grid->resize(1000, 600);
        return grid;
    }

    // The expected footer text: the database's own sum, formatted by FooterText.
    QString sumOfScores() { return FooterText(Query::scalar(f.db, "SELECT sum(" + q("入学成绩") + ") FROM " + q("学生档案"))); }
};

} // namespace

TEST_F(GridLoadingWindow, RowsShowFirstAndTheCountTreeAndFootersFillInWhenReady)
{
    auto grid = openHeld();
    GridViewModel &m = grid->session().model();
    const int score = column(*grid, "入学成绩");
    // 128 rows form the first batch, fewer than the 340 or so students in the table.
    EXPECT_EQ(grid->table()->model()->rowCount(), 128);
    EXPECT_FALSE(m.data(m.index(0, column(*grid, "姓名"))).toString().isEmpty());
    // The label has no number until every key is in.
    EXPECT_EQ(grid->recordLabelText(), "学生数:") << "no count before every key is in";
    EXPECT_TRUE(grid->footer()->cell(0, score).isEmpty());
    EXPECT_EQ(grid->classification()->treeModel()->rowCount(), 0);

    grid->session().loader().hold(false);
    grid->session().waitLoaded();
    const int students = count();
    EXPECT_EQ(grid->table()->model()->rowCount(), students);
    EXPECT_EQ(grid->recordLabelText(), "学生数:" + QString::number(students));
    EXPECT_EQ(grid->footer()->cell(0, score), sumOfScores());
    EXPECT_EQ(grid->classification()->rootNode().count, students);
    // The current row stays on the first record after the full load.
    EXPECT_EQ(grid->table()->currentIndex().row(), 0);
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join(" | ").toStdString();
}

TEST_F(GridLoadingWindow, ClosingWhileAFilterLoadsLeavesNothingBehind)
{
    auto grid = openHeld();
    grid->session().loader().hold(false);
    grid->session().waitLoaded();
    const QString worker = grid->session().loader().connectionName();
    ASSERT_TRUE(QSqlDatabase::connectionNames().contains(worker));

    // Holding again leaves the filtered load pending when the grid is destroyed.
    grid->session().loader().hold(true);
    ClassificationPane *pane = grid->classification();
    ASSERT_TRUE(pane->selectValue({QVariant(QString("初一(1)班"))}));
    EXPECT_EQ(grid->recordLabelText(), "学生数:");
    grid.reset();
    // Events queued by the destruction are handled before the connections are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QSqlDatabase::connectionNames().contains(worker));
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join(" | ").toStdString();
}

TEST_F(GridLoadingWindow, ATreeThatCannotBeCountedIsToldAndNotAskedForNextTime)
{
    // GroupText names a field the table does not have, so the tree cannot be counted.
    setResource("学生档案", "GroupText", "没有这个字段");
    auto grid = openGrid("学生档案");
    ASSERT_EQ(f.prompter.shown().size(), 1) << f.prompter.texts().join(" | ").toStdString();
    // ClassDisplay is turned off in the ini file, so the next open does not try the tree again.
    EXPECT_FALSE(f.ini->boolValue("学生档案", "ClassDisplay", true));
    EXPECT_FALSE(grid->classification()->isVisibleTo(grid.get()));
    EXPECT_EQ(grid->table()->model()->rowCount(), count()) << "the records show all the same";
}
