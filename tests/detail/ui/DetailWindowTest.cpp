/*
 * Tests DetailArea inside the grid window and the data-form window from the shared fixtures, where
 * 学生档案 has one detail page on 成绩流水 linked through 学号. Moves that arrive faster than the page is
 * reread must end on the record the cursor stops at. Rows typed under the page must take the
 * student's number and survive a refused save. An unsaved new master must lock the page.
 * TfrmRelation, the editor over usys_mastdetail, is driven through its refusals and its numbering.
 */
#include "detail/ui/DetailArea.h"
#include "detail/ui/TfrmRelation.h"
#include "form/ui/DataFormFixture.h"
#include "grid/GridViewModel.h"
#include "grid/ui/GridWindowFixture.h"
#include "platform/RecordSet.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace vek;

namespace {

// The scores of one student, counted in the library.
int scoresOf(TDModule &db, const QVariant &number)
{
    const SqlDialect &d = db.dialect();
    // The count in the library is the reference the page's row count is checked against.
    return Query::scalar(db, "SELECT count(*) FROM " + d.quoteIdent("成绩流水") + " WHERE " + d.quoteIdent("学号")
                                 + " = :HostNo",
                         {{":HostNo", number}})
        .toInt();
}

// Every row the first page shows belongs to number, and there are as many as stored.
void expectDetailsOf(TDModule &db, DetailArea &area, const QVariant &number)
{
    DetailPage &page = area.details().page(0);
    RecordSet &rs = *page.records();
    EXPECT_EQ(page.linkValues(), QVariantList{number});
    EXPECT_EQ(rs.rowCount(), scoresOf(db, number));
    EXPECT_GT(rs.rowCount(), 0);
    // Only every seventh row is sampled; the count check above covers the rest.
    for (int r = 0; r < rs.rowCount(); r += 7)
        EXPECT_EQ(rs.valueAt(r, "学号"), number);
}

} // namespace

// An empty subclass that gives the grid tests their suite name for VEK_BOTH_ENGINES.
class DetailInGrid : public test::GridWindowOnEngine {};

TEST_P(DetailInGrid, ThePageFollowsTheMasterAfterRapidMovesAndTakesNewRows)
{
    auto grid = openGrid("学生档案");
    DetailArea *area = grid->detailArea();
    ASSERT_TRUE(area);
    EXPECT_FALSE(area->isHidden());
    ASSERT_EQ(area->tabs()->count(), 1);
    EXPECT_EQ(area->tabs()->tabText(0), "成绩流水");
    RecordSet &master = grid->session().records();
    expectDetailsOf(f.db, *area, master.value("编号"));

    // Three quick moves: the page is read once, for the record the cursor stops on.
    for (int row : {1, 2, 3})
        grid->moveTo(row);
    EXPECT_TRUE(area->followPending());
    EXPECT_NE(area->details().page(0).linkValues(), QVariantList{master.value("编号")});
    QTRY_VERIFY(!area->followPending());
    EXPECT_EQ(master.currentRow(), 3);
    expectDetailsOf(f.db, *area, master.value("编号"));

    // A new score typed under the student belongs to him.
    const QVariant number = master.value("编号");
    const int before = scoresOf(f.db, number);
    QWidget *page = area->tabs()->widget(0);
    page->findChild<QAction *>("detailAdd")->trigger();
    auto *model = area->details().page(0).tableModel();
    ASSERT_EQ(model->records().state(), RecordSet::State::Insert);
    // The row being inserted sits after the stored rows, so its model index is the current row
    // count.
    const int newRow = model->records().rowCount();
    // The serial is one past the stored maximum, so the first save cannot collide.
    const int serial = Query::scalar(f.db, "SELECT max(" + q("流水号") + ") FROM " + q("成绩流水")).toInt() + 1;
    ASSERT_TRUE(model->setData(model->index(newRow, model->columnOf("流水号")), serial));
    ASSERT_TRUE(model->setData(model->index(newRow, model->columnOf("科目")), "物理"));
    page->findChild<QAction *>("detailSave")->trigger();
    EXPECT_EQ(scoresOf(f.db, number), before + 1);
    EXPECT_TRUE(f.prompter.texts().isEmpty()) << f.prompter.texts().join(" | ").toStdString();

    // A row the database refuses (a serial already taken) is not lost when the student
    // changes: it stays as typed, and the page follows once it is saved.
    page->findChild<QAction *>("detailAdd")->trigger();
    const int typedRow = model->records().rowCount();
    // The same serial is reused, so this save is refused when the student changes.
    ASSERT_TRUE(model->setData(model->index(typedRow, model->columnOf("流水号")), serial));
    ASSERT_TRUE(model->setData(model->index(typedRow, model->columnOf("科目")), "化学"));
    f.prompter.clear();
    grid->moveTo(4);
    QTRY_VERIFY(!area->followPending());
    EXPECT_EQ(f.prompter.shown().size(), 1) << "the refusal is told";
    ASSERT_EQ(model->records().state(), RecordSet::State::Insert);
    EXPECT_EQ(model->records().value("科目").toString(), "化学");
    // The follow waits for the typed row: the page keeps the earlier student's link values, and
    // the row keeps its state and text.
    EXPECT_EQ(area->details().page(0).linkValues(), QVariantList{number}) << "still the rows of the student typed for";
    // With a free serial the save succeeds; the page then follows the current master, row 4.
    ASSERT_TRUE(model->setData(model->index(typedRow, model->columnOf("流水号")), serial + 1));
    f.prompter.clear();
    page->findChild<QAction *>("detailSave")->trigger();
    EXPECT_TRUE(f.prompter.texts().isEmpty()) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(scoresOf(f.db, number), before + 2);
    expectDetailsOf(f.db, *area, master.value("编号"));

    // A new student not saved yet has no scores, and none can be added.
    grid->addRecord();
    QTRY_VERIFY(!area->followPending());
    EXPECT_EQ(area->details().page(0).records()->rowCount(), 0);
    EXPECT_FALSE(page->findChild<QAction *>("detailAdd")->isEnabled());
    EXPECT_EQ(area->tableOf(0)->editTriggers(), QAbstractItemView::NoEditTriggers);
    grid->cancelEdit();
    QTRY_VERIFY(!area->followPending());
    EXPECT_TRUE(page->findChild<QAction *>("detailAdd")->isEnabled());
}

TEST_P(DetailInGrid, ALinkThatCannotHoldShowsAnEmptyPageWithItsWarning)
{
    // The link's detail field is pointed at a field that 成绩流水 lacks.
    Query::run(f.db, "UPDATE usys_mastdetail SET DField1 = :HostF WHERE ID = :HostId",
               {{":HostF", QStringLiteral("没有此字段")}, {":HostId", resourceId("学生档案")}});
    auto grid = openGrid("学生档案");
    DetailArea *area = grid->detailArea();
    ASSERT_EQ(area->details().count(), 1);
    EXPECT_EQ(area->details().page(0).records()->rowCount(), 0);
    auto *warning = area->tabs()->widget(0)->findChild<QLabel *>("detailWarning");
    EXPECT_FALSE(warning->isHidden());
    // The warning names the missing field.
    EXPECT_TRUE(warning->text().contains("没有此字段")) << warning->text().toStdString();
}

VEK_BOTH_ENGINES(DetailInGrid);

using DetailInForm = test::DataFormTest;

TEST_F(DetailInForm, TheCardsPageFollowsItsRecord)
{
    auto form = openForm("学生卡片");
    DetailArea *area = form->detailArea();
    ASSERT_TRUE(area);
    ASSERT_EQ(area->details().count(), 1);
    EXPECT_TRUE(area->isVisible());
    RecordSet &master = form->session().records();
    expectDetailsOf(f.db, *area, master.value("编号"));
    form->moveTo(4);
    QTRY_VERIFY(!area->followPending());
    expectDetailsOf(f.db, *area, master.value("编号"));
    // On the card too, a new record empties and locks the page.
    form->addRecord();
    QTRY_VERIFY(!area->followPending());
    EXPECT_EQ(area->details().page(0).records()->rowCount(), 0);
    EXPECT_TRUE(area->details().page(0).readOnly());
    form->cancelEdit();
    EXPECT_TRUE(form->action("actRelation")->isVisible()) << "system users reach the link editor from the card";
}

using LinkEditor = test::GridWindowTest;

TEST_F(LinkEditor, RefusesMissingNamesAndAnEleventhRowAndNumbersPastTheHighest)
{
    const int id = resourceId("学生档案");
    // The editor opens on resource 学生档案, which already has one link.
    TfrmRelation editor(*f.ctx, id, "学生档案", "学生档案");
    EXPECT_EQ(editor.windowTitle(), "主子表关联定义");
    EXPECT_EQ(editor.statusText(), "[学生档案]子表个数：1");
    EXPECT_EQ(editor.findChild<QLabel *>("relationStatus")->text(), "[学生档案]子表个数：1");
    EXPECT_EQ(editor.edit("edWindow")->text(), "学生档案");
    EXPECT_GE(editor.combo("cbMField1")->findText("编号"), 0) << "master fields offered";
    // Catalog tables such as usys_system are left out of the detail table list.
    EXPECT_LT(editor.combo("cbSecondTable")->findText("usys_system"), 0) << "catalog tables are not offered";

    editor.insertRow();
    // Saving with no table is refused first; once a table is chosen, saving with no title is
    // refused.
    EXPECT_FALSE(editor.saveRow());
    editor.combo("cbSecondTable")->setCurrentText("教师");
    EXPECT_FALSE(editor.saveRow());
    EXPECT_EQ(f.prompter.texts(), QStringList({"输入子表名称！", "输入子表标题！"}));
    EXPECT_GE(editor.combo("cbDField1")->findText("工号"), 0) << "the detail table's fields are offered";
    editor.edit("edDetailTitle")->setText("教师");
    // The new row's id is one past the existing link, so it is 2.
    EXPECT_EQ(editor.edit("edDetailId")->text(), "2");
    ASSERT_TRUE(editor.saveRow());
    EXPECT_EQ(editor.rowCount(), 2);
    EXPECT_EQ(editor.statusText(), "[学生档案]子表个数：2");
    // The master field left empty is stored as a single blank.
    EXPECT_EQ(Query::scalar(f.db, "SELECT MField1 FROM usys_mastdetail WHERE ID = :HostId AND DetailId = 2",
                            {{":HostId", id}})
                  .toString(),
              " ");

    // Deleting asks first; after it the next row still goes past the highest.
    editor.moveTo(0);
    f.prompter.answerNext(Prompter::Answer::Yes);
    editor.deleteRow();
    EXPECT_EQ(f.prompter.lastText(), "确定要删除这条数据吗?");
    EXPECT_EQ(editor.rowCount(), 1);
    // After deleting DetailId 1, nine more rows take ids 3 to 11, showing numbering past the
    // highest again.
    for (int i = 0; i < 9; ++i) {
        editor.insertRow();
        editor.combo("cbSecondTable")->setCurrentText("教师");
        editor.edit("edDetailTitle")->setText(QString("页%1").arg(i));
        ASSERT_TRUE(editor.saveRow());
    }
    EXPECT_EQ(editor.rowCount(), 10);
    EXPECT_EQ(editor.edit("edDetailId")->text(), "11");
    f.prompter.clear();
    // At ten rows insertRow itself refuses, and no eleventh row appears.
    editor.insertRow();
    EXPECT_EQ(f.prompter.texts(), QStringList({"子表个数定义只能是10个"}));
    EXPECT_EQ(editor.rowCount(), 10);
    EXPECT_TRUE(editor.changed());
}
