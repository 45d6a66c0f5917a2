/*
 * Tests for what the grid window shows when opened: footer labels and rows, editors that open
 * wider than narrow columns, the find bar and actions as the settings and resource say, and
 * commands disabled by the user's rights. Each test opens windows through the fixture's
 * `openGrid`; reopening a grid after changing a setting applies the new setting.
 */
#include "GridWindowFixture.h"

#include "grid/ui/ClassificationPane.h"
#include "grid/ui/DateCellEditor.h"
#include "grid/ui/FindBarWidget.h"
#include "grid/ui/FooterView.h"
#include "grid/ui/SchoolPanel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vek;

namespace {

using GridShows = test::GridWindowTest;

TEST_F(GridShows, FootersAreLabelledAndOnlyWhereTheyHoldValues)
{
    auto scores = openGrid("成绩流水");
    FooterView *footer = scores->footer();
    ASSERT_GE(footer->rows(), 2);
    // Visual position 0 may hold a different logical column if columns were moved, so the logical
    // index is looked up first.
    const int first = scores->table()->horizontalHeader()->logicalIndex(0);
    ASSERT_EQ(scores->session().model().fieldAt(first), "流水号") << "a serial number with no footer of its own";
    // The footer labels go in the first visible column, whose own field has no footer values.
    EXPECT_EQ(footer->cell(0, first), "合计");
    EXPECT_EQ(footer->cell(1, first), "平均");
    EXPECT_FALSE(footer->cell(0, column(*scores, "成绩")).isEmpty());

    // The birthday list leaves out the one field with footers: no empty footer block.
    auto birthdays = openGrid("学生生日");
    // With no footer fields present, the footer has zero rows and stays hidden, rather than
    // showing an empty block.
    EXPECT_EQ(birthdays->footer()->rows(), 0);
    EXPECT_FALSE(birthdays->footer()->isVisibleTo(birthdays.get()));
}

TEST_F(GridShows, DropDownsAndDatesOpenWideEnoughForTheirText)
{
    auto grid = openGrid("学生档案");
    grid->show();
    ASSERT_TRUE(grid->setEditMode(true));
    QTableView *table = grid->table();
    GridViewModel &m = grid->session().model();

    const QModelIndex sex = m.index(0, column(*grid, "性别"));
    table->setCurrentIndex(sex);
    table->edit(sex);
    auto *combo = table->viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    // The column is narrower than the combo box needs, yet the opened combo gets at least its size
    // hint.
    EXPECT_LT(table->columnWidth(sex.column()), combo->sizeHint().width()) << "a narrow column";
    EXPECT_GE(combo->width(), combo->sizeHint().width());
    grid->cancelEdit();
    // Deletes the closed combo box now, so `findChild` below cannot return an editor that is
    // closed but still a child of the viewport.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QModelIndex birth = m.index(0, column(*grid, "出生日期"));
    table->setCurrentIndex(birth);
    table->edit(birth);
    auto *date = table->viewport()->findChild<DateCellEditor *>();
    ASSERT_NE(date, nullptr);
    ASSERT_EQ(date->text().size(), 10);
    // Moves the cursor to the end of the ten-character date without selecting.
    date->end(false);
    date->grab(); // laid out as painted: a text too long for the box scrolls
    const QMargins margins = date->textMargins();
    // A point just inside the left margin maps to character 0, so the start of the date stays in
    // view with the cursor at the end.
    EXPECT_EQ(date->cursorPositionAt(QPoint(margins.left() + 4, date->height() / 2)), 0)
        << "the date's first characters are in view with the cursor at its end";
    grid->cancelEdit();
}

TEST_F(GridShows, TheFindBarAndTheResourcesCommandsAsTheSettingsAndTheResourceSay)
{
    auto grid = openGrid("学生档案");
    // Defaults: no find bar, filter off, detail hidden, and statistics shown because 性别 is a
    // statistics field.
    EXPECT_FALSE(grid->findBar()->isVisibleTo(grid.get())) << "Navigator is off unless set";
    EXPECT_FALSE(grid->action("actFilter")->isChecked());
    EXPECT_FALSE(grid->action("actDetail")->isVisible()) << "edited in the grid, not in a form";
    EXPECT_TRUE(grid->action("actStatistics")->isVisible()) << "性别 is a statistics field";

    f.ini->setBool("vek2000", "Navigator", true);
    setResource("学生档案", "Flag", "0");
    // Reassigning `grid` destroys the old window; the new one reads the Navigator setting and the
    // resource's Flag of "0".
    grid = openGrid("学生档案");
    EXPECT_TRUE(grid->findBar()->isVisibleTo(grid.get()));
    EXPECT_TRUE(grid->action("actFilter")->isChecked());
    EXPECT_TRUE(grid->action("actDetail")->isVisible());

    auto classes = openGrid("班级管理");
    EXPECT_FALSE(classes->action("actStatistics")->isVisible()) << "no statistics fields";
}

TEST_F(GridShows, WhatTheRightsForbidIsDisabledFromTheStart)
{
    f.ctx->user.name = "guest";
    // A guest at level 2 has no delete or edit rights; `before` lets the end of the test check
    // that no row was added.
    f.ctx->user.level = 2;
    const int before = count();

    auto school = openGrid("学生毕业");
    ASSERT_TRUE(school->classification()->selectValue({}));
    SchoolPanel *students = school->schoolPanel();
    ASSERT_GT(students->studentCount(), 0);
    EXPECT_FALSE(students->findChild<QPushButton *>("actionButton")->isEnabled());
    EXPECT_FALSE(students->findChild<QPushButton *>("checkAllButton")->isEnabled());
    // The student list's items are not user-checkable, so nothing can be marked for the disabled
    // action.
    EXPECT_FALSE(students->list()->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);

    auto grid = openGrid("学生档案");
    for (const char *name : {"actAdd", "actModify", "actDelete", "popAdd", "popDelete", "popEdit", "popClear"})
        EXPECT_FALSE(grid->action(QString::fromLatin1(name))->isEnabled()) << name;
    for (RecordCommand c : {RecordCommand::Add, RecordCommand::Delete, RecordCommand::Clear})
        EXPECT_FALSE(static_cast<RecordWindow *>(grid.get())->isEnabled(c)) << "as the shell sees it";
    // The commands refuse themselves, whatever reaches them.
    f.prompter.clear();
    // Calls the command directly, past the disabled action: it must stay in Browse, say why, and
    // leave the row count unchanged.
    grid->addRecord();
    EXPECT_EQ(grid->session().records().state(), RecordSet::State::Browse);
    EXPECT_FALSE(f.prompter.shown().isEmpty());
    EXPECT_EQ(count(), before);
}

} // namespace

