/*
 * Drives the student and teacher card forms on each database engine through the fixture's
 * openForm, then works their actions, controls and scripted prompter and checks the record set,
 * the stored rows and the shown text. Answers to save prompts are queued with answerNext before
 * the action that raises them. lastText and shown() read back what was asked. The grid's record
 * editor and the advanced query are reached by queuing a handler with test::onModal before the
 * triggering action, since that action blocks in a modal dialog.
 */
#include "DataFormFixture.h"

#include "analysis/ui/TfrmQuery.h"

#include "grid/ui/TfrmDBGrid.h"
#include "platform/RecordSet.h"
#include "support/ModalDialog.h"
#include "util/CalcExpression.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

using namespace vek;
using Answer = Prompter::Answer;
using State = RecordSet::State;
using vek::test::DataFormOnEngine;
using vek::test::DataFormTest;

namespace {

// Both prompts are compared whole through lastText. Any change in wording fails the tests that
// move off or close an unsaved edit.
const QString kAskToSave = QStringLiteral("当前记录尚未保存，是否保存修改？\n是：保存修改    否：放弃修改    取消：返回继续编辑");
const QString kAskOnClose = QStringLiteral("正在编辑当前的数据记录，要保存退出吗?");

// Walks up from the widget through its parents and returns the first object name that begins with
// "page". A widget outside every page gives an empty string, which matches no expected page.
QString pageOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (p->objectName().startsWith("page"))
            return p->objectName();
    }
    return {};
}

// Checks the student card as loaded: its two tab pages, where controls sit, what each control
// shows for record 0 against the stored row, the status count before and after moving to the last
// record, and the exit log written on closing.
TEST_P(DataFormOnEngine, OpensAsAResourceWithItsPagesControlsAndRecordCount)
{
    auto form = openForm("学生卡片");
    EXPECT_EQ(form->windowTitle(), "学生卡片");
    QTabWidget *pages = form->pages();
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "基本信息");
    EXPECT_EQ(pages->tabText(1), "学籍信息");
    EXPECT_TRUE(pages->tabBar()->isVisible());
    EXPECT_EQ(pageOf(form->control("编号")), "page1");
    EXPECT_EQ(pageOf(form->control("出生日期")), "page1");
    // The two page1 checks show that the first page holds the number and birth date. This check
    // pins where the second page begins.
    EXPECT_EQ(pageOf(form->control("班级")), "page2") << "班级 starts page 2";

    RecordSet &rs = form->session().records();
    ASSERT_EQ(rs.currentRow(), 0);
    const QString number = rs.value("编号").toString();
    EXPECT_EQ(shown(*form, "编号"), number);
    // The edit's maxLength of 10 limits what can be typed into the number field.
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->control("编号"))->maxLength(), 10);
    EXPECT_EQ(shown(*form, "出生日期"), stored(number, "出生日期").toDate().toString(Qt::ISODate));
    EXPECT_TRUE(form->control("出生日期")->toolTip().contains("日期型字段"));

    auto *sex = qobject_cast<QComboBox *>(form->control("性别"));
    ASSERT_TRUE(sex) << "a choice list";
    EXPECT_FALSE(sex->isEditable()) << "free input barred";
    EXPECT_EQ(sex->currentText(), stored(number, "性别").toString());
    auto *cls = qobject_cast<QComboBox *>(form->control("班级"));
    ASSERT_TRUE(cls) << "the lookup to 班级代码";
    EXPECT_GE(cls->findText("初三(2)班"), 0);
    EXPECT_EQ(cls->currentText(), stored(number, "班级").toString());
    auto *memo = qobject_cast<QPlainTextEdit *>(form->control("备注"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->toPlainText(), stored(number, "备注").toString());
    auto *age = form->findChild<QLineEdit *>("CalcField");
    ASSERT_TRUE(age) << "the calculated age's box";
    EXPECT_EQ(age->property("vekExpression").toString(), "now-出生日期");
    const QDate born = stored(number, "出生日期").toDate();
    // The calculated box evaluates its now-出生日期 expression for the shown record. The same
    // whole-year age is computed here from the stored birth date and today.
    EXPECT_EQ(age->text(), QString::number(AgeOn(born, QDate::currentDate()))) << "the exact age of the record shown";
    EXPECT_NE(form->control("出生日期")->findChild<QAction *>("pickDate"), nullptr) << "a writable date has its picker";
    EXPECT_EQ(form->findChild<QLabel *>("DynaLabel1")->text(), "姓名");

    // Status field 1 reads "current/total". The first record of N gives "1/N", and actLast turns
    // it into "N/N".
    EXPECT_EQ(form->statusText(1), QStringLiteral("1/%1").arg(count()));
    form->action("actLast")->trigger();
    EXPECT_EQ(form->statusText(1), QStringLiteral("%1/%1").arg(count()));
    // Commands whose windows come later are there, disabled.
    for (const char *name : {"actCard", "actPrint", "actQuery"})
        EXPECT_FALSE(form->action(name)->isEnabled()) << name;
    EXPECT_TRUE(form->action("actAdvanced")->isEnabled()) << "the query builder";
    // Closing with no edit pending raises no prompt. The close must add exactly one 退出 row for
    // this application to usys_log, so a second log write on close would also fail.
    form->reject();
    EXPECT_EQ(Query::scalar(f.db, "SELECT count(*) FROM usys_log WHERE " + q("应用名称") + " = :HostT AND " + q("类型")
                                      + " = :HostK",
                            {{":HostT", "学生卡片"}, {":HostK", "退出"}})
                  .toInt(),
              1);
}

// While a typed value is unsaved, every move or close asks first. Cancel keeps the record, the row
// and the input. Yes saves and then carries out the move or close.
TEST_P(DataFormOnEngine, TypedInputSurvivesNavigationAndClosingUntilTheUserDecides)
{
    auto form = openForm("学生卡片");
    RecordSet &rs = form->session().records();
    const QString first = rs.value("编号").toString();
    const QString oldName = stored(first, "姓名").toString();
    type(*form, "姓名", "Zhang San");
    ASSERT_EQ(rs.state(), State::Edit);

    // Cancel on the save prompt must leave the form on row 0 with the typed name shown and the
    // stored name unchanged.
    f.prompter.answerNext(Answer::Cancel); // stay
    form->action("actNext")->trigger();
    EXPECT_EQ(f.prompter.lastText(), kAskToSave);
    EXPECT_EQ(rs.currentRow(), 0);
    EXPECT_EQ(shown(*form, "姓名"), "Zhang San");
    EXPECT_EQ(stored(first, "姓名").toString(), oldName);

    // Yes both stores the first record's new name and lets the move to row 1 go through, which the
    // status "2/N" confirms.
    f.prompter.answerNext(Answer::Yes); // save and move on
    form->action("actNext")->trigger();
    EXPECT_EQ(rs.currentRow(), 1);
    EXPECT_EQ(stored(first, "姓名").toString(), "Zhang San");
    EXPECT_EQ(form->statusText(1), QStringLiteral("2/%1").arg(count()));

    const QString second = rs.value("编号").toString();
    const QString secondName = stored(second, "姓名").toString();
    type(*form, "姓名", "Li Si");
    // The prompter is cleared so that lastText can only be the close prompt raised by the next
    // reject.
    f.prompter.clear();
    f.prompter.answerNext(Answer::Cancel);
    form->reject();
    EXPECT_EQ(f.prompter.lastText(), kAskOnClose);
    EXPECT_TRUE(form->isVisible()) << "cancel keeps the form open";
    EXPECT_EQ(shown(*form, "姓名"), "Li Si");
    f.prompter.answerNext(Answer::Yes);
    form->reject();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(second, "姓名").toString(), "Li Si");
    EXPECT_NE(secondName, "Li Si");
    // Every queued answer was consumed, so each action that should have asked did ask.
    EXPECT_TRUE(f.prompter.allAnswersUsed());
}

// Makes 姓名 required and gives 入学成绩 a 0 to 750 range through the dictionary. Each case then adds a
// record, fails to save with the matching message, and keeps the insert and its input until it is
// cancelled.
TEST_P(DataFormOnEngine, EachRecordRuleSaysTheGridsMessageAndKeepsTheInput)
{
    setDict("姓名", "IsNull", true);
    setDict("入学成绩", "IsDefine", 2);
    setDict("入学成绩", "Minvalue", 0);
    setDict("入学成绩", "Maxvalue", 750);
    auto form = openForm("学生卡片");
    RecordSet &rs = form->session().records();
    const QString taken = rs.value("编号").toString();
    struct Case {
        const char *what;
        QList<std::pair<QString, QString>> values;
        QString message;
    };
    // The required messages differ: a field with a caption gives caption(name), one without gives
    // the name in brackets. "750.5" exceeds the maximum of 750 by half a point.
    const Case cases[] = {
        {"required, caption differs", {{"姓名", "Xin"}}, "编号(学号)字段不能为空,请检查!"},
        {"required, no caption", {{"编号", "2099001"}}, "【姓名】字段不能为空,请检查!"},
        {"unique", {{"编号", taken}, {"姓名", "Xin"}}, "【编号】字段内容不能重复,请检查!"},
        {"range", {{"编号", "2099001"}, {"姓名", "Xin"}, {"入学成绩", "750.5"}}, "输入值非法!其范围为:0至750"},
    };
    const int before = count();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new insert is started for every case, and actCancel ends each one, so no case sees
        // another's input.
        form->action("actAdd")->trigger();
        ASSERT_EQ(rs.state(), State::Insert);
        // The sex box comes up as 男 on every insert, which is its dictionary default.
        EXPECT_EQ(qobject_cast<QComboBox *>(form->control("性别"))->currentText(), "男") << "the default";
        for (const auto &[field, value] : c.values)
            type(*form, field, value);
        f.prompter.clear();
        form->action("actSave")->trigger();
        ASSERT_FALSE(f.prompter.shown().isEmpty());
        EXPECT_EQ(f.prompter.shown().first().caption, "系统提示");
        EXPECT_EQ(f.prompter.shown().first().text, c.message);
        ASSERT_EQ(rs.state(), State::Insert) << "the input stays";
        // The first typed pair is checked to show that the failed save left the typed text in its
        // control.
        EXPECT_EQ(shown(*form, c.values.first().first), c.values.first().second);
        form->action("actCancel")->trigger();
        EXPECT_EQ(rs.state(), State::Browse);
    }
    // All four saves failed, so the row count is as before.
    EXPECT_EQ(count(), before);

    // A record that meets every rule saves without any prompt. 当前状态, left untyped, is filled from
    // the dictionary default.
    form->action("actAdd")->trigger();
    type(*form, "编号", "2099001");
    type(*form, "姓名", "Xin");
    f.prompter.clear();
    form->action("actSave")->trigger();
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(stored("2099001", "姓名").toString(), "Xin");
    EXPECT_EQ(stored("2099001", "当前状态").toString(), "在读") << "the dictionary's default";
}

// With AutoAdd on, a new record is numbered one past the current maximum. If the highest stored
// number were 2026005, the new record would show 2026006.
TEST_P(DataFormOnEngine, DefaultsNumberingAndTheAfterSaveStatementRunAsInTheGrid)
{
    setDict("编号", "AutoAdd", true);
    // The resource's after-save statement binds :编号 to the saved record and sets 休学. That value
    // differs from the 在读 default, so finding it proves the statement ran after the insert.
    setResource("学生卡片", "DDLSQL", "UPDATE 学生档案 SET 当前状态 = '休学' WHERE 编号 = :编号");
    const qlonglong next = Query::scalar(f.db, "SELECT max(" + q("编号") + ") FROM " + q("学生档案")).toLongLong() + 1;
    // 当前状态 is emptied in every row so that the default filled on entering edit can be told apart
    // from stored data.
    Query::run(f.db, "UPDATE " + q("学生档案") + " SET " + q("当前状态") + " = NULL");
    auto form = openForm("学生卡片");
    auto *state = qobject_cast<QComboBox *>(form->control("当前状态"));
    EXPECT_EQ(state->currentText(), "");
    form->action("actEdit")->trigger();
    EXPECT_EQ(state->currentText(), "在读") << "an empty field takes its default on entering edit";
    // Cancel puts back the stored empty value, which shows the default existed only in the edit
    // buffer.
    form->action("actCancel")->trigger();
    EXPECT_EQ(state->currentText(), "");
    type(*form, "姓名", "Yan");
    EXPECT_EQ(form->session().records().state(), State::Edit);
    EXPECT_EQ(state->currentText(), "在读") << "so does an edit begun by typing";
    EXPECT_EQ(shown(*form, "姓名"), "Yan") << "and the typed text stays";
    form->action("actCancel")->trigger();

    form->action("actAdd")->trigger();
    EXPECT_EQ(shown(*form, "编号"), QString::number(next));
    type(*form, "姓名", "Xin");
    f.prompter.clear();
    form->action("actSave")->trigger();
    // The only prompt after the save is the success message. A rule failure or an error would add
    // text here.
    EXPECT_EQ(f.prompter.texts(), QStringList{"记录更新成功!"});
    EXPECT_EQ(stored(QString::number(next), "当前状态").toString(), "休学");
}

// For guest, the commands that change data are hidden, the name edit is read-only, and typing
// leaves the record set browsing. Rights rows for teacher then hide one field and make another
// read-only while the rest stay writable.
TEST_P(DataFormOnEngine, RightsMakeTheFormReadOnlyAndLeaveUnreadableFieldsUnbound)
{
    login("guest", 2); // a shared resource without a rights row: read-only
    {
        auto form = openForm("学生卡片");
        EXPECT_FALSE(form->action("actAdd")->isVisible());
        EXPECT_FALSE(form->action("actSave")->isVisible());
        EXPECT_FALSE(form->action("actDelete")->isVisible());
        auto *name = qobject_cast<QLineEdit *>(form->control("姓名"));
        EXPECT_TRUE(name->isReadOnly());
        QTest::keyClicks(name, "X");
        EXPECT_EQ(form->session().records().state(), State::Browse);
        form->reject();
    }
    login("teacher", 1);
    const int id = resourceId("学生卡片");
    // Each tuple is a field with its WriteRight and ReadRight. 入学成绩 gets neither and 姓名 gets read
    // only.
    for (const auto &[field, write, read] : {std::tuple{"入学成绩", false, false}, std::tuple{"姓名", false, true}})
        Query::run(f.db, "INSERT INTO usys_dispfield (Uid, TableID, FieldName, WriteRight, ReadRight) VALUES "
                         "(:HostU, :HostI, :HostF, :HostW, :HostR)",
                   {{":HostU", "teacher"}, {":HostI", id}, {":HostF", QString::fromUtf8(field)}, {":HostW", write},
                    {":HostR", read}});
    auto form = openForm("学生卡片");
    EXPECT_TRUE(form->action("actAdd")->isVisible()) << "teacher may add";
    RecordSet &rs = form->session().records();
    // The record holds an entry score, so the empty box shows the control was never bound to it,
    // not that the value is missing.
    ASSERT_FALSE(rs.value("入学成绩").isNull());
    EXPECT_EQ(shown(*form, "入学成绩"), "") << "unreadable: made, not bound";
    EXPECT_EQ(shown(*form, "姓名"), rs.value("姓名").toString());
    EXPECT_TRUE(qobject_cast<QLineEdit *>(form->control("姓名"))->isReadOnly());
    type(*form, "编号", "7");
    EXPECT_EQ(rs.state(), State::Edit) << "other fields stay writable";
    // No discards the typed number, so closing does not save it.
    f.prompter.answerNext(Answer::No);
    form->reject();
}

// The grid's record editor opens the card as a modal dialog over the grid's own session. actDetail
// edits the current row and addRecord inserts a new one, and the grid model shows both results
// without being reloaded.
TEST_P(DataFormOnEngine, TheGridsRecordEditorEditsAndAddsTheGridsOwnRecords)
{
    auto grid = std::make_unique<TfrmDBGrid>(*f.ctx, gridResource("学生卡片"));
    // The unique_ptr owns the grid. Delete-on-close would have Qt delete it a second time when it
    // closes.
    grid->setAttribute(Qt::WA_DeleteOnClose, false);
    grid->open();
    grid->session().waitLoaded();
    grid->show();
    QStringList modes;
    // The editor is called with a mode: "display" for actDetail and "add" for addRecord. The modes
    // are recorded so both paths can be checked in order.
    grid->setRecordEditor([this, &modes](TfrmDBGrid &g, const QString &mode) {
        modes << mode;
        TfrmMdiChildNew::editGridRecord(*f.ctx, g.session(), mode, &g);
    });
    ASSERT_TRUE(grid->action("actDetail")->isEnabled());
    GridViewModel &m = grid->session().model();
    const int nameColumn = m.columnOf("姓名");
    // The grid moves to row 2, and the model is read at row 2 below to see the edit come through.
    grid->moveTo(2);
    const QString number = grid->session().records().value("编号").toString();

    QString seenNumber;
    // The handler runs when the card opens modally. It saves, then closes with actClose, so no
    // prompt is needed there.
    test::onModal([&](QDialog *dlg) {
        auto *form = qobject_cast<TfrmMdiChildNew *>(dlg);
        ASSERT_TRUE(form);
        seenNumber = shown(*form, "编号");
        type(*form, "姓名", "Wang Wu");
        form->action("actSave")->trigger();
        form->action("actClose")->trigger();
    });
    grid->action("actDetail")->trigger();
    EXPECT_EQ(seenNumber, number) << "the form shows the grid's record";
    EXPECT_EQ(stored(number, "姓名").toString(), "Wang Wu");
    EXPECT_EQ(m.displayText(2, nameColumn), "Wang Wu") << "the grid shows the edit";

    const int before = count();
    // For an add, the card opens already in Insert. The close prompt's Yes saves the new record,
    // and the grid then has one more row and is back to browsing.
    test::onModal([&](QDialog *dlg) {
        auto *form = qobject_cast<TfrmMdiChildNew *>(dlg);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->session().records().state(), State::Insert);
        type(*form, "编号", "2099002");
        type(*form, "姓名", "Zhao");
        f.prompter.answerNext(Answer::Yes); // save on closing
        form->reject();
    });
    grid->addRecord();
    EXPECT_EQ(modes, (QStringList{"display", "add"}));
    EXPECT_EQ(count(), before + 1);
    RecordSet &rs = grid->session().records();
    EXPECT_EQ(rs.state(), State::Browse);
    EXPECT_EQ(m.rowCount(), before + 1);
    EXPECT_EQ(stored("2099002", "姓名").toString(), "Zhao");
}

// The teacher card has a horizontal layout and a confirm bar in place of the command bar. Its
// single page hides the tab bar. actConfirm saves and accepts, and actDismiss asks about unsaved
// input first.
TEST_P(DataFormOnEngine, TheTeachersCardSitsSideBySideAndClosesByConfirmOrCancel)
{
    auto form = openForm("教师卡片");
    EXPECT_FALSE(form->findChild<QToolBar *>("commandBar")->isVisible());
    EXPECT_TRUE(form->findChild<QToolBar *>("confirmBar")->isVisible());
    QWidget *id = form->control("工号");
    QWidget *name = form->control("姓名");
    // In the horizontal style, controls share a row: the name edit is at the same height and
    // starts past the right edge of the id edit.
    EXPECT_EQ(id->y(), name->y()) << "horizontal style";
    EXPECT_GT(name->x(), id->x() + id->width());
    EXPECT_FALSE(form->pages()->tabBar()->isVisible()) << "one page: no tab";

    const QString number = form->session().records().value("工号").toString();
    auto phone = [&] {
        return Query::scalar(f.db, "SELECT " + q("电话") + " FROM " + q("教师") + " WHERE " + q("工号") + " = :HostN",
                             {{":HostN", number}})
            .toString();
    };
    type(*form, "电话", "13900000000");
    // actConfirm saves the typed phone and accepts the dialog, which the query below reads from
    // the table.
    form->action("actConfirm")->trigger();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(phone(), "13900000000");

    auto again = openForm("教师卡片");
    type(*again, "电话", "1");
    // Cancel on dismiss keeps the dialog open. No then rejects it without saving, so the phone
    // stays the value confirmed earlier.
    f.prompter.answerNext(Answer::Cancel);
    again->action("actDismiss")->trigger();
    EXPECT_TRUE(again->isVisible());
    f.prompter.answerNext(Answer::No);
    again->action("actDismiss")->trigger();
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(again->result(), QDialog::Rejected);
    EXPECT_EQ(phone(), "13900000000") << "cancelled input is not saved";
}

// Resource settings drive the form's frame. hasMenu adds a menu bar of 设计 and 退出, bsSingle fixes
// the size, and Navigator 0 hides the navigator. A login with rights in force drops the menu bar
// again.
TEST_P(DataFormOnEngine, TheMenuBarAndNavigatorFollowTheResourceAndASingleBorderKeepsTheSize)
{
    auto menuOf = [](TfrmMdiChildNew &form) { return form.findChild<QMenuBar *>("formMenu"); };
    {
        auto plain = openForm("学生卡片");
        EXPECT_FALSE(menuOf(*plain)) << "no hasMenu: no menu bar";
        // A resizable form has a minimum size different from its maximum. bsSingle makes the two
        // equal.
        EXPECT_NE(plain->minimumSize(), plain->maximumSize()) << "sizeable by default";
    }
    setResource("学生卡片", "hasMenu", "1");
    setResource("学生卡片", "WindowStyle", "bsSingle");
    setResource("学生卡片", "Navigator", "0");
    auto form = openForm("学生卡片");
    EXPECT_FALSE(form->findChild<QToolBar *>("navigator")->isVisible()) << "no navigator, and none left over the bar";
    QMenuBar *bar = menuOf(*form);
    ASSERT_TRUE(bar);
    QStringList titles;
    for (QAction *a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"设计", "退出"}));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    type(*form, "姓名", "Xin");
    f.prompter.answerNext(Answer::Cancel);
    // 退出 from the menu goes through the same save prompt as closing. Cancel keeps the form and No
    // closes it.
    form->action("actQuit")->trigger();
    EXPECT_TRUE(form->isVisible()) << "退出 settles the edit first";
    f.prompter.answerNext(Answer::No);
    form->action("actQuit")->trigger();
    EXPECT_FALSE(form->isVisible());

    login("teacher", 1); // rights in force: the menu bar goes
    auto limited = openForm("学生卡片");
    EXPECT_FALSE(menuOf(*limited));
    limited->reject();
}

// A card resource over 成绩流水, a table of more than 1000 rows, shows its first record before all of
// its keys are read. The count in the status stays "…" until the event loop has finished reading
// them.
TEST_P(DataFormOnEngine, TheFirstRecordShowsBeforeEveryKeyIsRead)
{
    // This row registers the 成绩卡片 resource on 成绩流水 so that it can be opened like the other cards.
    Query::run(f.db, "INSERT INTO usys_system (AppTitle, FirstTable, Flag, ShareFlag, PageCount) VALUES "
                     "(:HostT, :HostTable, '0', :HostTrue, 1)",
               {{":HostT", "成绩卡片"}, {":HostTable", "成绩流水"}, {":HostTrue", true}});
    const int rows = count("成绩流水");
    ASSERT_GT(rows, 1000);
    // The form is built and opened here directly, so its state can be checked before the event
    // loop runs.
    TfrmMdiChildNew form(*f.ctx, FormResource::read(f.db, gridResource("成绩卡片")));
    form.open();
    RecordSet &rs = form.session().records();
    EXPECT_FALSE(rs.keysComplete()) << "the keys wait until the first record is shown";
    EXPECT_LT(rs.keysRead(), rows);
    EXPECT_EQ(rs.currentRow(), 0);
    EXPECT_EQ(shown(form, "流水号"), "1");
    EXPECT_EQ(form.statusText(1), "1/…");
    QTest::qWait(0); // the event loop turns: the keys are read now
    form.session().grid().waitLoaded();
    EXPECT_TRUE(rs.keysComplete());
    EXPECT_EQ(form.statusText(1), QStringLiteral("1/%1").arg(rows));
    form.action("actLast")->trigger();
    // The last 流水号 equals the row count only when the numbers run from 1 upward in row order, as
    // this test expects.
    EXPECT_EQ(shown(form, "流水号"), QString::number(rows));
}

VEK_BOTH_ENGINES(DataFormOnEngine);

} // namespace

// actAdvanced first opens the query builder. An accepted query on 性别 = 女 narrows the form's
// records to that count. A second press opens no dialog and reloads all records.
TEST_P(DataFormOnEngine, AdvancedQueryNarrowsTheFormsRecordsAndASecondPressGoesBack)
{
    auto form = openForm("学生卡片");
    const int all = form->session().records().rowCount();
    const int girls = Query::scalar(f.db, "SELECT count(*) FROM 学生档案 WHERE 性别 = '女'").toInt();
    // The girls must be more than none and fewer than all, or narrowing could not be told apart
    // from no change.
    ASSERT_GT(girls, 0);
    ASSERT_LT(girls, all);
    QAction *advanced = form->action("actAdvanced");
    ASSERT_TRUE(advanced->isEnabled());
    bool shown = false;
    // Any other dialog is rejected so the test does not hang. shown then stays false and the
    // assert below fails. run()'s result decides whether the builder is accepted.
    test::onModal([&](QDialog *dlg) {
        auto *q = qobject_cast<TfrmQuery *>(dlg);
        shown = q != nullptr;
        if (!q)
            return dlg->reject();
        q->chooseField("性别");
        q->setValue("女");
        if (q->run())
            q->accept();
        else
            q->reject();
    });
    advanced->trigger();
    ASSERT_TRUE(shown);
    form->session().grid().waitLoaded();
    EXPECT_TRUE(form->showsQuery());
    EXPECT_EQ(form->session().records().rowCount(), girls);
    EXPECT_EQ(form->statusText(1), QStringLiteral("1/%1").arg(girls));

    advanced->trigger(); // no dialog: the normal records again
    form->session().grid().waitLoaded();
    EXPECT_FALSE(form->showsQuery());
    EXPECT_EQ(form->session().records().rowCount(), all);
}
