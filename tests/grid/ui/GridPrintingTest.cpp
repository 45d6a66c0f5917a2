/*
 * Tests the grid window's print preview, print set-up and print right. preview() registers a
 * modal-dialog handler that catches the preview window. It builds the report, copies its titles,
 * counts, decoration, first cell and orientation into a Previewed, then accepts. Set-up changes
 * are kept by the window's printing and reach later previews, while a newly opened window starts
 * from the ini defaults.
 */
#include "GridWindowFixture.h"
#include "grid/ui/GridPrinting.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"
#include "reports/ui/TfrmPrintSet.h"
#include "support/ModalDialog.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace vek;

namespace {

class GridPrintingWindow : public test::GridWindowTest {};

// Runs the grid's action, builds the preview that opens and hands back what it built.
struct Previewed {
    // Stays false when no preview dialog appears.
    bool opened = false;
    QStringList titles;
    // −1 marks a report that was never read.
    int records = -1;
    int pages = 0;
    PageDecor decor;
    QString firstCell;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

Previewed preview(QAction *action)
{
    Previewed out;
    // The handler sees every modal dialog and ignores those that are not the grid preview.
    test::onModal([&](QDialog *dlg) {
        auto *w = qobject_cast<TfrmPreviewDbGrid *>(dlg);
        if (!w)
            return;
        out.opened = true;
        // The report is built before any of its layout or pages are read.
        w->startBuild();
        const TDBExpress &r = w->report();
        out.titles = r.layout()->titleLines().first().cells;
        out.records = r.layout()->recordCount();
        out.pages = r.pageCount();
        out.decor = r.decor();
        // value() gives an empty string when page one has no line or cell.
        out.firstCell = r.pageLines(1).value(0).cells.value(0);
        out.orientation = r.pageLayout().orientation();
        w->accept();
    });
    // Triggered only after the handler is in place, since the action opens the dialog modally.
    action->trigger();
    return out;
}

} // namespace

TEST_F(GridPrintingWindow, PreviewPrintsTheColumnsTheGridShowsInItsOrder)
{
    auto grid = openGrid("学生档案");
    QTableView *table = grid->table();
    QHeaderView *header = table->horizontalHeader();
    const QAbstractItemModel *model = table->model();
    // Hide the second shown column and move the fourth to the front.
    const int hidden = header->logicalIndex(1);
    header->hideSection(hidden);
    const int moved = header->logicalIndex(3);
    header->moveSection(3, 0);
    QStringList expected;
    // Walks visual order, keeping visible columns at least 30 pixels wide: the columns the preview
    // should print.
    for (int v = 0; v < header->count(); ++v) {
        const int l = header->logicalIndex(v);
        if (!header->isSectionHidden(l) && header->sectionSize(l) >= 30)
            expected.append(model->headerData(l, Qt::Horizontal).toString());
    }
    ASSERT_FALSE(expected.contains(model->headerData(hidden, Qt::Horizontal).toString()));
    ASSERT_TRUE(grid->action("actPrint")->isEnabled());

    const Previewed p = preview(grid->action("popPreview"));
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.titles.first(), model->headerData(moved, Qt::Horizontal).toString());
    // Titles may wrap onto a second line; the first line starts every column.
    EXPECT_EQ(p.titles.size(), expected.size());
    EXPECT_EQ(p.records, count());
    EXPECT_EQ(p.firstCell, model->index(0, moved).data().toString());
    EXPECT_GE(p.pages, 1);
    EXPECT_EQ(p.decor.headerCenter, "学生档案");
    EXPECT_EQ(p.decor.footerCenter, "第&[page]页");

    // Wider than upright A4 (794): printed across the paper; narrow again: upright.
    for (int v = 0; v < 4; ++v)
        header->resizeSection(header->logicalIndex(v), 250);
    EXPECT_EQ(preview(grid->action("popPreview")).orientation, QPageLayout::Landscape);
    for (int v = 0; v < header->count(); ++v)
        header->resizeSection(header->logicalIndex(v), 60);
    EXPECT_EQ(preview(grid->action("popPreview")).orientation, QPageLayout::Portrait);
}

TEST_F(GridPrintingWindow, PrintSetUpLastsAsLongAsTheWindow)
{
    // The ini's HCenterText seeds the centre header.
    f.ini->setValue("Grid", "HCenterText", "某某学校学生档案");
    auto grid = openGrid("学生档案");
    bool shown = false;
    test::onModal([&](QDialog *dlg) {
        auto *set = qobject_cast<TfrmPrintSet *>(dlg);
        if (!set)
            return;
        shown = true;
        EXPECT_EQ(set->windowTitle(), "表格打印设置");
        EXPECT_EQ(set->findChild<QPlainTextEdit *>("headerCenter")->toPlainText(), "某某学校学生档案");
        auto *footerRight = set->findChild<QPlainTextEdit *>("footerRight");
        EXPECT_EQ(set->findChild<QPlainTextEdit *>("footerCenter")->toPlainText(), "第&[page]页");
        // Focus and cursor at the end make insertPageCode put &[page] after "共 ".
        footerRight->setFocus();
        footerRight->setPlainText("共 ");
        footerRight->moveCursor(QTextCursor::End);
        set->findChild<QPushButton *>("insertPageCode")->click();
        set->findChild<QPlainTextEdit *>("headerLeft")->setPlainText("初二(3)班");
        set->findChild<QPushButton *>("okButton")->click();
    });
    grid->action("popPrintSetup")->trigger();
    ASSERT_TRUE(shown);
    // The grid's printing keeps the set-up after the dialog closes.
    EXPECT_EQ(grid->printing().decor().headerLeft, "初二(3)班");
    EXPECT_EQ(grid->printing().decor().footerRight, "共 &[page]");

    // The table print command previews with the same decoration.
    const Previewed p = preview(grid->action("popTablePrint"));
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.decor.headerLeft, "初二(3)班");
    EXPECT_EQ(p.decor.headerCenter, "某某学校学生档案");
    EXPECT_EQ(p.decor.footerRight, "共 &[page]");

    // A new window starts afresh.
    grid.reset();
    auto again = openGrid("学生档案");
    // A new window does not inherit the old window's set-up.
    EXPECT_TRUE(again->printing().decor().headerLeft.isEmpty());
}

TEST_F(GridPrintingWindow, AUserWithoutThePrintRightIsRefusedByTheCommandItself)
{
    // The teacher has every right on 学生档案 except Print.
    teacherWithout("学生档案", Right::Print);
    auto grid = openGrid("学生档案");
    ASSERT_FALSE(grid->rights().print);
    ASSERT_TRUE(grid->rights().browse);
    for (const char *name : {"actPrint", "popPreview", "popTablePrint", "popPrintSetup"})
        EXPECT_FALSE(grid->action(name)->isEnabled()) << name;
    bool opened = false;
    // Any modal dialog counts as opened, and is rejected.
    test::onModal([&](QDialog *dlg) {
        opened = true;
        dlg->reject();
    });
    // Called directly, the commands bypass the disabled actions; each refuses with its own
    // message.
    grid->printPreview();
    grid->printSetUp();
    EXPECT_FALSE(opened);
    EXPECT_EQ(f.prompter.texts(), QStringList({"你没有打印的权利！", "你没有打印的权利！"}));
}
