/*
 * Tests for editing records in the 学生档案 grid. They cover rule checks and their messages, the
 * after-save statement, committing text still in an open cell editor, parsing typed numbers and
 * dates, and keeping an edit across window switches. They also cover all-or-nothing multi-row
 * delete and copy, delete rights, keeping editor and record aligned after sorting, and the
 * question asked on close. Tests drive the grid either through the model's `setData`, as the view
 * does, or through real editors opened with `QTableView::edit` and typed into with QTest.
 * `f.prompter` stands in for message boxes: it records each message and returns queued answers, so
 * tests clear it and queue an answer before an action that asks. Stored values are checked with
 * direct queries, not through the grid.
 */
#include "GridWindowFixture.h"

#include "grid/ui/TfrmDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vek;
using Icon = Prompter::Icon;
using State = RecordSet::State;

namespace {

class GridEditing : public test::GridWindowTest {
protected:
    // SQLite by default; the parameterised fixture below passes the engine under test.
    explicit GridEditing(Engine engine = Engine::Sqlite) : GridWindowTest(engine) {}

    // The value of a field of the student numbered number, as stored.
    QVariant stored(const QString &number, const QString &field)
    {
        // Bound `:HostN` parameter; a NULL column comes back as a null `QVariant`, which the date
        // tests rely on.
        return Query::scalar(f.db, "SELECT " + q(field) + " FROM " + q("学生档案") + " WHERE " + q("编号") + " = :HostN",
                             {{":HostN", number}});
    }

    void selectRows(TfrmDBGrid &grid, std::initializer_list<int> rows)
    {
        // Clears first, then selects whole rows through column 0 with the `Rows` flag, so the row
        // commands see exactly these rows.
        grid.table()->clearSelection();
        for (int r : rows)
            grid.table()->selectionModel()->select(grid.session().model().index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Statements the one-statement guard of Query refuses (a trigger has a body).
    void exec(const QString &sql)
    {
        QSqlQuery query(f.db.database());
        // `ASSERT_TRUE` in a void helper only ends the helper; the calling test carries on.
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }

    // The students' grid shown on screen with every key in, as a user clicks it.
    std::unique_ptr<TfrmDBGrid> shownStudents()
    {
        auto grid = openGrid("学生档案");
        grid->show();
        // Waits for every row to be fetched, so row numbers used by the tests exist in the model.
        grid->session().waitLoaded();
        return grid;
    }

    // Types text into the cell as a user does: opens its editor, replaces the text (key
    // events carry ASCII text only).
    QLineEdit *type(TfrmDBGrid &grid, int row, const QString &field, const QString &text)
    {
        // Edit mode makes cells editable; without it `edit` opens no editor.
        grid.setEditMode(true);
        QTableView *table = grid.table();
        // Flushing deferred deletes here keeps `findChild` from returning an editor that was
        // closed but not yet destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors closed before
        const QModelIndex at = grid.session().model().index(row, column(grid, field));
        table->setCurrentIndex(at);
        table->edit(at);
        auto *editor = table->viewport()->findChild<QLineEdit *>();
        // Returns null when the cell's editor is not a `QLineEdit`, leaving the caller's
        // `ASSERT_NE` to report it.
        if (!editor)
            return nullptr;
        EXPECT_TRUE(editor->isVisible());
        // Clearing first makes the typed text replace the cell's value instead of appending to it.
        editor->clear();
        QTest::keyClicks(editor, text);
        return editor;
    }
};

TEST_F(GridEditing, EachRecordRuleSaysItsMessageAndKeepsOrDropsTheInputAsAsked)
{
    // Makes 姓名 required and limits 入学成绩 to 0–750, so each case below breaks exactly one rule.
    setDict("姓名", "IsNull", true); // caption 姓名, the name itself
    setDict("入学成绩", "IsDefine", 2);
    setDict("入学成绩", "Minvalue", 0);
    setDict("入学成绩", "Maxvalue", 750);
    auto grid = openGrid("学生档案");
    GridViewModel &m = grid->session().model();
    RecordSet &rs = grid->session().records();
    const QString taken = rs.valueAt(0, "编号").toString();

    struct Case {
        const char *what;
        QMap<QString, QString> values; // typed into the new record
        QString message;
        Icon icon;
    };
    // Each case gives the values typed into a new record, the rule message expected first, and its
    // icon. For example, "range" types 750.5, above the maximum of 750, and expects the range
    // message.
    const Case cases[] = {
        {"required, caption differs", {{"姓名", "新同学"}}, "编号(学号)字段不能为空,请检查!", Icon::Warning},
        {"required, no caption", {{"编号", "2099001"}}, "【姓名】字段不能为空,请检查!", Icon::Error},
        {"unique", {{"编号", taken}, {"姓名", "新同学"}}, "【编号】字段内容不能重复,请检查!", Icon::Error},
        {"range", {{"编号", "2099001"}, {"姓名", "新同学"}, {"入学成绩", "750.5"}}, "输入值非法!其范围为:0至750",
         Icon::Error},
    };
    const int before = count();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid->addRecord();
        ASSERT_EQ(rs.state(), State::Insert);
        for (auto it = c.values.begin(); it != c.values.end(); ++it)
            ASSERT_TRUE(m.setData(m.index(rs.rowCount(), column(*grid, it.key())), it.value()));
        f.prompter.clear();
        // Answering No to the "abandon?" question keeps the refused record in Insert state. That
        // question comes second, after the rule's own message.
        f.prompter.answerNext(Prompter::Answer::No); // stay with the refused record
        EXPECT_FALSE(grid->settleEdit());
        ASSERT_EQ(f.prompter.shown().size(), 2) << f.prompter.texts().join(" | ").toStdString();
        EXPECT_EQ(f.prompter.shown()[0].caption, "系统提示");
        EXPECT_EQ(f.prompter.shown()[0].text, c.message);
        EXPECT_EQ(f.prompter.shown()[0].icon, c.icon);
        EXPECT_EQ(f.prompter.lastText(), "当前记录未能保存，是否放弃修改？");
        ASSERT_EQ(rs.state(), State::Insert) << "the input stays";
        // `QMap` keeps keys sorted, so `firstKey` is the smallest field name, not the first one
        // written in the case.
        EXPECT_EQ(rs.value(c.values.firstKey()).toString(), c.values.first());
        // Answering Yes this time drops the input and returns to Browse, ready for the next case.
        f.prompter.answerNext(Prompter::Answer::Yes); // now give it up
        EXPECT_TRUE(grid->settleEdit());
        EXPECT_EQ(rs.state(), State::Browse);
    }
    EXPECT_EQ(count(), before) << "nothing refused was saved";

    // The record that passes every rule is saved.
    grid->addRecord();
    // 750 equals the maximum, so the range rule passes and the record is saved with no message.
    for (const auto &[field, value] : {std::pair{"编号", "2099001"}, {"姓名", "新同学"}, {"入学成绩", "750"}})
        m.setData(m.index(rs.rowCount(), column(*grid, field)), QString::fromUtf8(value));
    f.prompter.clear();
    EXPECT_TRUE(grid->settleEdit());
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(stored("2099001", "姓名").toString(), "新同学");
}

TEST_F(GridEditing, TheAfterSaveStatementRunsOnTheSavedRecordAndThenSaysSo)
{
    Query::run(f.db, "CREATE TABLE 入学登记 (编号 varchar(10), 人数 integer)");
    // The statement sees the record already saved: it counts it.
    setResource("学生档案", "DDLSQL",
                "INSERT INTO 入学登记 (编号, 人数) SELECT :编号, count(*) FROM 学生档案 WHERE 编号 = :编号");
    auto grid = openGrid("学生档案");
    GridViewModel &m = grid->session().model();
    RecordSet &rs = grid->session().records();
    grid->addRecord();
    m.setData(m.index(rs.rowCount(), column(*grid, "编号")), "2099002");
    m.setData(m.index(rs.rowCount(), column(*grid, "姓名")), "登记生");
    f.prompter.clear();
    EXPECT_TRUE(grid->settleEdit());
    // Exactly one message, an information one, appears after the statement runs.
    ASSERT_EQ(f.prompter.shown().size(), 1) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(f.prompter.lastText(), "记录更新成功!");
    EXPECT_EQ(f.prompter.shown().last().icon, Icon::Information);
    EXPECT_EQ(Query::scalar(f.db, "SELECT 人数 FROM 入学登记 WHERE 编号 = '2099002'").toInt(), 1);
}

TEST_F(GridEditing, TextStillInACellEditorIsSavedBeforeACommandActs)
{
    auto grid = openGrid("学生档案");
    grid->show();
    RecordSet &rs = grid->session().records();
    const QString second = rs.valueAt(1, "编号").toString();
    const QString third = rs.valueAt(2, "编号").toString();

    // The tool bar's buttons take no focus: the editor is still open when they act.
    ASSERT_NE(type(*grid, 1, "姓名", QStringLiteral("Typed1")), nullptr);
    // Typing leaves the editor open; triggering refresh must first commit the typed name for row
    // 1.
    grid->action("actRefresh")->trigger();
    EXPECT_EQ(stored(second, "姓名").toString(), "Typed1");

    ASSERT_NE(type(*grid, 2, "姓名", QStringLiteral("Typed2")), nullptr);
    QHeaderView *header = grid->table()->horizontalHeader();
    const int score = column(*grid, "入学成绩");
    // Clicking a column title both sorts and commits the open editor for row 2; the non-empty
    // order shows the sort happened.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(score) + 5, header->height() / 2));
    EXPECT_EQ(stored(third, "姓名").toString(), "Typed2");
    EXPECT_FALSE(rs.orderBy().isEmpty());

    // A new record whose only typing is in the editor is saved, not dropped as untouched.
    grid->addRecord();
    ASSERT_NE(type(*grid, rs.rowCount(), "编号", QStringLiteral("2099003")), nullptr);
    // The typed number is only in the editor, yet triggering "add" saves the record and begins
    // another, which `rs.cancel` then drops.
    grid->action("actAdd")->trigger();
    EXPECT_EQ(stored("2099003", "编号").toString(), "2099003");
    EXPECT_EQ(rs.state(), State::Insert) << "and the next one is begun";
    rs.cancel();
}

TEST_F(GridEditing, TypedTextMustFitItsColumnAndAnEmptyDateStaysEmpty)
{
    auto grid = openGrid("学生档案");
    grid->show();
    GridViewModel &m = grid->session().model();
    RecordSet &rs = grid->session().records();
    const QString first = rs.valueAt(0, "编号").toString();
    const QVariant score = stored(first, "入学成绩");

    // Cells are not editable until edit mode is switched on.
    EXPECT_FALSE(m.flags(m.index(0, column(*grid, "姓名"))) & Qt::ItemIsEditable) << "read-only until 编辑";
    ASSERT_TRUE(grid->setEditMode(true));
    f.prompter.clear();
    // Text that does not parse is refused by `setData` with its own message. February 30 is not a
    // valid date.
    EXPECT_FALSE(m.setData(m.index(0, column(*grid, "入学成绩")), "abc"));
    EXPECT_EQ(f.prompter.lastText(), "输入非法的数值！");
    EXPECT_FALSE(m.setData(m.index(0, column(*grid, "出生日期")), "2013-02-30"));
    EXPECT_EQ(f.prompter.lastText(), "输入非法的日期！");
    // A refused value leaves the record set in Browse, so no edit is begun.
    EXPECT_EQ(rs.state(), State::Browse) << "a refused text begins no edit";

    // Opening a date editor on an empty date and leaving it writes nothing.
    grid->addRecord();
    const QModelIndex birth = m.index(rs.rowCount(), column(*grid, "出生日期"));
    grid->table()->setCurrentIndex(birth);
    grid->table()->edit(birth);
    // The date editor is found by its object name; on an empty date it opens with empty text.
    auto *editor = grid->table()->viewport()->findChild<QLineEdit *>("dateCellEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->text().isEmpty());
    m.setData(m.index(rs.rowCount(), column(*grid, "编号")), "2099004");
    m.setData(m.index(rs.rowCount(), column(*grid, "姓名")), "无生日");
    EXPECT_TRUE(grid->settleEdit());
    EXPECT_TRUE(stored("2099004", "出生日期").isNull());

    // A date typed into it is stored as a date; emptying it clears the date.
    ASSERT_NE(type(*grid, 0, "出生日期", QStringLiteral("2013-05-12")), nullptr);
    EXPECT_TRUE(grid->settleEdit());
    // Only the first ten characters are compared, so a time part in the stored value does not
    // matter.
    EXPECT_EQ(stored(first, "出生日期").toString().left(10), "2013-05-12");
    // Typing an empty string into the date clears it to NULL, while other fields of the record
    // stay as they were.
    ASSERT_NE(type(*grid, 0, "出生日期", QString()), nullptr);
    EXPECT_TRUE(grid->settleEdit());
    EXPECT_TRUE(stored(first, "出生日期").isNull());
    EXPECT_EQ(stored(first, "入学成绩"), score);
}

TEST_F(GridEditing, AnEditSurvivesSwitchingToAnotherWindowAndBack)
{
    // Two students share a name that is to be unique: editing another field of one of
    // them is allowed, and stays allowed after the rules are set up again on coming back.
    setDict("姓名", "isUnique", true);
    // Gives the third row the second row's name, so two rows already break the uniqueness rule set
    // just above.
    const QString shared = Query::scalar(f.db, "SELECT 姓名 FROM 学生档案 LIMIT 1 OFFSET 1").toString();
    // Relies on SQLite's `rowid`; this test runs on the default SQLite engine only.
    Query::run(f.db, "UPDATE 学生档案 SET 姓名 = :HostN WHERE rowid = (SELECT rowid FROM 学生档案 LIMIT 1 OFFSET 2)",
               {{":HostN", shared}});
    QMdiArea mdi;
    mdi.resize(1000, 700);
    // Ownership passes to the MDI area: with `WA_DeleteOnClose`, closing the sub-window deletes
    // the grid.
    auto *grid = openGrid("学生档案").release();
    grid->setAttribute(Qt::WA_DeleteOnClose, true);
    QMdiSubWindow *sub = mdi.addSubWindow(grid);
    // Calls `activated` only when the grid's own sub-window becomes active, as the shell would, so
    // coming back re-runs the grid's activation.
    QObject::connect(&mdi, &QMdiArea::subWindowActivated, grid, [grid, sub](QMdiSubWindow *w) {
        if (w == sub)
            grid->activated();
    });
    auto *other = new QWidget;
    QMdiSubWindow *otherSub = mdi.addSubWindow(other);
    mdi.show();
    sub->show();
    otherSub->show();
    mdi.setActiveSubWindow(sub);

    GridViewModel &m = grid->session().model();
    RecordSet &rs = grid->session().records();
    ASSERT_TRUE(grid->setEditMode(true));
    ASSERT_EQ(rs.valueAt(1, "姓名").toString(), shared);
    const QVariant key = rs.keyAt(1);
    const int name = m.columnOf("班级");
    // Edits the 班级 column of the second row, one of the two rows sharing a name.
    ASSERT_TRUE(m.setData(m.index(1, name), QStringLiteral("改过的班级")));
    mdi.setActiveSubWindow(otherSub);
    mdi.setActiveSubWindow(sub);
    // After switching away and back, the record is still being edited and still holds the typed
    // value.
    EXPECT_EQ(rs.state(), State::Edit);
    EXPECT_EQ(m.data(m.index(1, name)).toString(), QStringLiteral("改过的班级"));
    // Closing posts it through the rules.
    f.prompter.clear();
    sub->close();
    // Closing posts the edit; flushing deferred deletes destroys the window before the stored
    // value is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(Query::scalar(f.db, "SELECT 班级 FROM 学生档案 WHERE rowid = :HostK", {{":HostK", key}}).toString(),
              QStringLiteral("改过的班级"));
}

TEST_F(GridEditing, DeletesAskAndMultiRowDeletesAreAllOrNothing)
{
    auto grid = openGrid("学生档案");
    RecordSet &rs = grid->session().records();
    const int before = count();
    // Answering No to the delete question leaves the row count unchanged.
    f.prompter.answerNext(Prompter::Answer::No);
    grid->deleteRecord();
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("确定要删除这条数据吗?"));
    EXPECT_EQ(count(), before);

    // The database refuses the second row: the first stays too.
    exec("CREATE TRIGGER 不许删 BEFORE DELETE ON 学生档案 WHEN old.编号 = '" + rs.valueAt(1, "编号").toString()
                         + "' BEGIN SELECT RAISE(ABORT, '不许删'); END");
    selectRows(*grid, {0, 1});
    f.prompter.answerNext(Prompter::Answer::Yes);
    grid->deleteSelectedRows();
    // The system's words, and the engine's reason beside them.
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("当前数据表为只读或浏览状态，数据无法删除!\n\n不许删"));
    EXPECT_EQ(count(), before);
    EXPECT_EQ(grid->session().model().rowCount(), before);

    exec("DROP TRIGGER 不许删");
    selectRows(*grid, {0, 1});
    f.prompter.clear();
    f.prompter.answerNext(Prompter::Answer::Yes);
    grid->deleteSelectedRows();
    // A multi-row delete asks one question that counts the rows, and no per-record question after
    // it.
    ASSERT_EQ(f.prompter.shown().size(), 1) << "one question, no single-record question";
    EXPECT_EQ(f.prompter.shown().first().text, QStringLiteral("是否要删除当前选择的2条数据记录?"));
    EXPECT_EQ(count(), before - 2);
    EXPECT_EQ(grid->session().model().rowCount(), before - 2);
}

TEST_F(GridEditing, CopyingSelectedRowsIsAllOrNothing)
{
    // With AutoAdd on 编号, each copy gets a new number, so copies do not collide with their
    // originals on the key.
    setDict("编号", "AutoAdd", true); // each copy takes the next number
    auto grid = openGrid("学生档案");
    RecordSet &rs = grid->session().records();
    const int before = count();
    const QString secondName = rs.valueAt(1, "姓名").toString();
    selectRows(*grid, {0, 1});
    // The trigger aborts only the copy of the second selected row, so the first copy must be
    // rolled back as well.
    exec("CREATE TRIGGER 不许抄 BEFORE INSERT ON 学生档案 WHEN new.姓名 = '" + secondName
                         + "' BEGIN SELECT RAISE(ABORT, '不许抄'); END");
    grid->copySelectedRows();
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("当前数据表为只读或浏览状态，无法复制!\n\n不许抄"));
    EXPECT_EQ(count(), before) << "the first copy is undone with the second";
    EXPECT_EQ(grid->session().model().rowCount(), before);
    EXPECT_EQ(rs.state(), State::Browse);

    exec("DROP TRIGGER 不许抄");
    selectRows(*grid, {0, 1});
    grid->copySelectedRows();
    EXPECT_EQ(count(), before + 2);
    // The second row's name now appears twice: once on the original and once on its copy.
    EXPECT_EQ(count(q("姓名") + " = :HostN", {{":HostN", secondName}}), 2);
    EXPECT_EQ(grid->session().model().rowCount(), before + 2);
}

TEST_F(GridEditing, AUserWithoutDeleteRightIsRefusedByTheCommandItself)
{
    f.ctx->user.name = "teacher";
    f.ctx->user.level = 1;
    // The teacher at level 1 lacks the delete right, and the "delete" action is hidden.
    f.ctx->shownResourceTitles << QStringLiteral("学生档案");
    auto grid = openGrid("学生档案");
    const int before = count();
    EXPECT_FALSE(grid->action("actDelete")->isVisible());
    // Calls each delete command through a member-function pointer with row 0 selected. Each must
    // delete nothing and say the same refusal first.
    for (auto command : {&TfrmDBGrid::clearRecords, &TfrmDBGrid::deleteRecord, &TfrmDBGrid::deleteSelectedRows}) {
        f.prompter.clear();
        grid->table()->selectRow(0);
        (grid.get()->*command)();
        EXPECT_EQ(count(), before);
        ASSERT_FALSE(f.prompter.shown().isEmpty()) << "the refusal is said";
        EXPECT_EQ(f.prompter.shown().first().text, QStringLiteral("你没有删除的权利！"));
    }
}

class GridEditingOnEngine : public GridEditing, public ::testing::WithParamInterface<Engine> {
protected:
    // `GetParam` supplies the engine under test to the base fixture.
    GridEditingOnEngine() : GridEditing(GetParam()) {}
};

} // namespace

TEST_P(GridEditingOnEngine, TheEditorTheCurrentRowAndTheRecordStayTheSame)
{
    auto grid = shownStudents();
    RecordSet &rs = grid->session().records();
    QTableView *table = grid->table();
    GridViewModel &m = grid->session().model();
    const int nameColumn = column(*grid, "姓名");
    auto nameOf = [&](const QVariant &key) {
        // Looks the name up by the record set's own key expression, so the query works whichever
        // key column the engine uses.
        return Query::scalar(f.db, "SELECT " + q("姓名") + " FROM " + q("学生档案") + " WHERE " + rs.keyExpression() + " = :HostK",
                             {{":HostK", key}})
            .toString();
    };

    // Unsorted, then after a title click: edit one record, click another (the edit is
    // saved), press 修改 there and type. Every stored row must be what was typed into it.
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        if (sorted) {
            QHeaderView *header = table->horizontalHeader();
            // Clicking the 姓名 title sorts the rows; after reloading, the record set's current row
            // must still match the view's.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(nameColumn) + 5, header->height() / 2));
            grid->session().waitLoaded();
            ASSERT_EQ(rs.currentRow(), table->currentIndex().row());
        }
        // Snapshots every row's key and stored name before editing, so each row can be checked
        // afterwards.
        QList<QVariant> keys;
        QStringList names;
        for (int r = 0; r < rs.rowCount(); ++r) {
            keys << rs.keyAt(r);
            names << nameOf(rs.keyAt(r));
        }
        const QString first = sorted ? "SortedA" : "Edited2";
        const QString second = sorted ? "SortedB" : "Edited5";
        ASSERT_NE(type(*grid, 2, "姓名", first), nullptr);
        // Clicking row 5 saves the edit typed into row 2 and leaves the record set in Browse.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(m.index(5, nameColumn)).center());
        EXPECT_EQ(rs.state(), State::Browse);
        grid->action("actModify")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(table->currentIndex().row(), 5);
        EXPECT_EQ(rs.currentRow(), 5);
        QLineEdit *editor = nullptr;
        // Takes a visible editor, since closed editors may still be hidden children of the
        // viewport.
        for (QLineEdit *e : table->viewport()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                editor = e;
        }
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), names[5]) << "the editor is on the highlighted record";
        editor->selectAll();
        QTest::keyClicks(editor, second);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits and closes the editor through the event loop, so events are processed
        // before `settleEdit`.
        QCoreApplication::processEvents(); // Enter commits and closes the editor through the event loop
        EXPECT_TRUE(grid->settleEdit());

        names[2] = first;
        names[5] = second;
        // Every row is checked, so an edit written to the wrong record shows up as a mismatch on
        // two rows.
        for (int r = 0; r < keys.size(); ++r)
            EXPECT_EQ(nameOf(keys[r]), names[r]) << "row " << r;
    }
}

TEST_F(GridEditing, StayingWithARefusedEditKeepsTheCursorOnIt)
{
    auto grid = shownStudents();
    RecordSet &rs = grid->session().records();
    QTableView *table = grid->table();
    GridViewModel &m = grid->session().model();
    const QString taken = rs.valueAt(0, "编号").toString();
    // Types row 0's number into row 2, which the uniqueness check will refuse when the record is
    // posted.
    ASSERT_NE(type(*grid, 2, "编号", taken), nullptr); // another record's number: refused
    f.prompter.answerNext(Prompter::Answer::No); // 当前记录未能保存，是否放弃修改？ — no, stay
    // Clicking row 5 tries to post row 2 first; the queued No answer keeps the refused edit.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(m.index(5, column(*grid, "姓名"))).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.prompter.lastText(), "当前记录未能保存，是否放弃修改？");
    EXPECT_EQ(rs.state(), State::Edit);
    EXPECT_EQ(rs.currentRow(), 2);
    EXPECT_EQ(table->currentIndex().row(), 2) << "the cursor stays on the record being edited";
    // The view's current index, its selection and the record set all stay on row 2, and the typed
    // number stays too.
    EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_EQ(rs.value("编号").toString(), taken) << "the input stays";
    grid->cancelEdit();
}

TEST_F(GridEditing, ClosingWithAnUnfinishedNewRecordAsksFirst)
{
    const int before = count();
    // The close question offers Yes to save, No to discard, and Cancel to keep editing.
    const QString question = QStringLiteral("当前记录尚未保存，是否保存修改？\n是：保存修改    否：放弃修改    取消：返回继续编辑");
    // A window with a new record typed in but not saved.
    auto withNewRecord = [&](const QString &number, const QString &name) {
        auto grid = openGrid("学生档案");
        GridViewModel &m = grid->session().model();
        RecordSet &rs = grid->session().records();
        grid->addRecord();
        EXPECT_EQ(rs.state(), State::Insert);
        EXPECT_TRUE(m.setData(m.index(rs.rowCount(), column(*grid, "编号")), number));
        EXPECT_TRUE(m.setData(m.index(rs.rowCount(), column(*grid, "姓名")), name));
        return grid;
    };

    auto grid = withNewRecord("2099101", "未完成");
    f.prompter.clear();
    f.prompter.answerNext(Prompter::Answer::Cancel);
    // Cancel keeps the window open and the record in Insert state.
    EXPECT_FALSE(grid->close()) << "the user stays";
    EXPECT_EQ(f.prompter.lastText(), question);
    EXPECT_EQ(grid->session().records().state(), State::Insert);
    f.prompter.answerNext(Prompter::Answer::No);
    // No discards the new record, and the window closes without saving it.
    EXPECT_TRUE(grid->close());
    EXPECT_EQ(count(), before) << "discarded, not saved behind the user's back";

    // Reassigning `grid` destroys the first window before the second one is built.
    grid = withNewRecord("2099102", "要保存");
    f.prompter.answerNext(Prompter::Answer::Yes);
    EXPECT_TRUE(grid->close());
    EXPECT_EQ(stored("2099102", "姓名").toString(), "要保存");
}

// Instantiates the parameterised editing test once per engine.
VEK_BOTH_ENGINES(GridEditingOnEngine);
