/*
 * Drives SchoolPanel in its graduation, promotion and class-change modes against the demo library,
 * and checks which students are listed, which rows get written and which prompts appear. Each test
 * first builds a panel with panel(), which picks the mode from the title and table, and then loads
 * students with showClass(). It reaches the list and buttons by object name, and reads results
 * straight from the database through statusOf() and inClass(). The row key stored in each list
 * item's Qt::UserRole is the same rowid that statusOf() queries, so a test can follow exactly the
 * student it ticked.
 */
#include "grid/SchoolMode.h"
#include "grid/ui/SchoolPanel.h"
#include "platform/Condition.h"
#include "platform/Query.h"
#include "security/Permissions.h"
#include "support/DemoFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// A class name the demo students do not use, so the two students added in SetUp are its only
// members and inClass(kTestClass) starts at 2.
const QString kTestClass = QStringLiteral("测试班");

// The demo library with what the school modes need: a status field and the class table
// (added here when the demo does not have them yet), and two students of a class of their own.
class SchoolPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later check and insert goes through f.db, so the library file has to be opened
        // first.
        f.db.openSqliteFile(f.libraryPath());
        // The loop stops flipping once the status field is seen, so hasStatus ends true if any
        // column of 学生档案 has that name.
        bool hasStatus = false;
        for (const ColumnInfo &c : f.db.columns(QStringLiteral("学生档案")))
            hasStatus = hasStatus || c.name == QStringLiteral("当前状态");
        // The column is added only when it is missing, so a library that already has it does not
        // fail with a duplicate column.
        if (!hasStatus)
            Query::run(f.db, "ALTER TABLE 学生档案 ADD COLUMN 当前状态 varchar(10)");
        // The three classes inserted here include the source and target of the promotion test, and
        // the class-change test's chooser answers with one of them.
        if (!f.db.tableExists(QStringLiteral("班级管理"))) {
            Query::run(f.db, "CREATE TABLE 班级管理 (班级名称 varchar(20))");
            for (const char *name : {"初一(1)班", "初一(2)班", "初二(1)班"})
                Query::run(f.db, "INSERT INTO 班级管理 (班级名称) VALUES (:HostName)", {{":HostName", QString(name)}});
        }
        // Both students start as '在校'; the graduation and failing-batch tests expect that value
        // back from statusOf() until a batch succeeds.
        for (const auto &[number, name] : {std::pair{"D001", "张同学"}, {"D002", "李同学"}})
            Query::run(f.db,
                       "INSERT INTO 学生档案 (编号, 姓名, 班级, 当前状态) VALUES (:HostNumber, :HostName, :HostClass, '在校')",
                       {{":HostNumber", QString(number)}, {":HostName", QString(name)}, {":HostClass", kTestClass}});
    }

    // The mode comes from DetectSchoolMode(title, table). mayUpdate false builds the read-only
    // case, and an empty fields list means every field is a candidate column. The panel is shown
    // before it is returned, so later clicks reach a visible widget.
    std::unique_ptr<SchoolPanel> panel(const QString &title, bool mayUpdate = true,
                                       const QString &table = QStringLiteral("学生档案"), const QStringList &fields = {})
    {
        auto p = std::make_unique<SchoolPanel>(*f.ctx, DetectSchoolMode(title, table), table, title, fields, mayUpdate);
        p->show();
        return p;
    }
    void showClass(SchoolPanel &p, const QString &cls, const QString &classField = QStringLiteral("班级"))
    {
        // The class name is passed along with the equality condition; the promotion test expects
        // that shown class to be left out of the classes offered.
        p.showStudents(Condition::compare(f.db.dialect(), classField, Condition::Op::Eq, cls), cls);
    }
    // These helpers look widgets up by object name, so a renamed widget turns them null and the
    // test dereferences null.
    QTreeWidget *list(SchoolPanel &p) { return p.findChild<QTreeWidget *>("studentList"); }
    QPushButton *button(SchoolPanel &p, const char *name) { return p.findChild<QPushButton *>(name); }
    // The key is the value a list item holds in Qt::UserRole. The sql parameter lets the
    // kindergarten test point the same lookup at its own table and status column.
    QString statusOf(const QVariant &key, const QString &sql = "SELECT 当前状态 FROM 学生档案 WHERE rowid = :HostKey")
    {
        return Query::scalar(f.db, sql, {{":HostKey", key}}).toString();
    }
    // Counts straight from 学生档案, so it reflects what was written, not what the panel shows.
    int inClass(const QString &cls)
    {
        return Query::scalar(f.db, "SELECT count(*) FROM 学生档案 WHERE 班级 = :HostClass", {{":HostClass", cls}})
            .toInt();
    }

    // Supplies the database, the panel context, the library path and the scripted prompter that
    // records every message shown.
    test::DemoFixture f;
};

} // namespace

TEST_F(SchoolPanelTest, ListsStudentsWithTheirRowKeysAndWithoutTheStatusColumn)
{
    auto p = panel(QStringLiteral("学生毕业"));
    // The spy is attached before showClass(), so it catches the countChanged emitted while the
    // list loads.
    QSignalSpy counts(p.get(), &SchoolPanel::countChanged);
    showClass(*p, kTestClass);
    QTreeWidget *l = list(*p);
    ASSERT_EQ(l->topLevelItemCount(), 2);
    QStringList headers;
    for (int c = 0; c < l->columnCount(); ++c)
        headers << l->headerItem()->text(c);
    EXPECT_EQ(headers.first(), "编号");
    EXPECT_FALSE(headers.contains("当前状态"));
    // With no field list, every column of 学生档案 is shown except the status field: the column count
    // is the table's width minus one.
    EXPECT_EQ(l->columnCount(), f.db.columns(QStringLiteral("学生档案")).size() - 1) << "no field list: every field";

    // The resource's field list chooses the columns; the status field still stays out.
    auto listed = panel(QStringLiteral("学生毕业"), true, QStringLiteral("学生档案"),
                        {"编号", "姓名", "班级", "当前状态"});
    showClass(*listed, kTestClass);
    headers.clear();
    for (int c = 0; c < list(*listed)->columnCount(); ++c)
        headers << list(*listed)->headerItem()->text(c);
    // The given field order is kept and only the status field is dropped, leaving 3 of the 4
    // names.
    EXPECT_EQ(headers, (QStringList{"编号", "姓名", "班级"}));
    EXPECT_EQ(list(*listed)->topLevelItem(1)->text(1), "李同学");
    EXPECT_EQ(l->topLevelItem(0)->text(0), "D001");
    // Each item carries its own row key in Qt::UserRole, and the two students' keys differ.
    EXPECT_NE(l->topLevelItem(0)->data(0, Qt::UserRole), l->topLevelItem(1)->data(0, Qt::UserRole));
    // In graduation mode items start unchecked; in the promotion test they start checked.
    EXPECT_EQ(l->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(p->findChild<QLabel *>("countLabel")->text(), "学生数:2");
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.last().at(0).toInt(), 2);
    EXPECT_EQ(button(*p, "actionButton")->text(), "毕业处理");
}

// Two children share bh 'Y01', so only the row key stored in the list can tell which one is
// changed. The table's lowercase column names still have to be recognised as number, class and
// status.
TEST_F(SchoolPanelTest, GraduationChangesExactlyTheCheckedStudentWhateverItsNumber)
{
    // Two children under one number: the entry's row key, not the number, says which.
    Query::run(f.db, "CREATE TABLE 幼儿信息 (bh varchar(10), xm varchar(20), class varchar(20), state varchar(10))");
    for (const char *name : {"张同号", "李同号"})
        Query::run(f.db, "INSERT INTO 幼儿信息 (bh, xm, class, state) VALUES ('Y01', :HostName, '小班', '在校')",
                   {{":HostName", QString(name)}});
    const QString status = "SELECT state FROM 幼儿信息 WHERE rowid = :HostKey";
    auto p = panel(QStringLiteral("学生毕业"), true, QStringLiteral("幼儿信息"));
    showClass(*p, QStringLiteral("小班"), QStringLiteral("class"));
    QTreeWidget *l = list(*p);
    // Both keys are read before any click, because the processed item is later removed from the
    // list.
    const QVariant first = l->topLevelItem(0)->data(0, Qt::UserRole);
    const QVariant second = l->topLevelItem(1)->data(0, Qt::UserRole);
    ASSERT_EQ(l->topLevelItemCount(), 2);
    EXPECT_EQ(l->topLevelItem(0)->text(0), l->topLevelItem(1)->text(0));
    l->topLevelItem(1)->setCheckState(0, Qt::Checked);

    // Declining the confirmation must leave the ticked child '在校' and both entries listed.
    f.prompter.answerNext(Prompter::Answer::No);
    QTest::mouseClick(button(*p, "actionButton"), Qt::LeftButton);
    EXPECT_EQ(f.prompter.lastText(), "请确认要对选中的学生做毕业处理吗？");
    EXPECT_EQ(statusOf(second, status), "在校");
    EXPECT_EQ(l->topLevelItemCount(), 2);

    QSignalSpy changed(p.get(), &SchoolPanel::studentsChanged);
    // Accepting it marks only the ticked child '毕业'. The panel then drops that child's entry,
    // updates the count label to 1 and emits studentsChanged once.
    f.prompter.answerNext(Prompter::Answer::Yes);
    QTest::mouseClick(button(*p, "actionButton"), Qt::LeftButton);
    EXPECT_EQ(f.prompter.lastText(), "共处理毕业学生1名！");
    EXPECT_EQ(statusOf(second, status), "毕业");
    EXPECT_EQ(statusOf(first, status), "在校");
    ASSERT_EQ(l->topLevelItemCount(), 1);
    EXPECT_EQ(l->topLevelItem(0)->data(0, Qt::UserRole), first);
    EXPECT_EQ(p->findChild<QLabel *>("countLabel")->text(), "学生数:1");
    EXPECT_EQ(changed.count(), 1);

    // With nobody left to process, or the root chosen, the buttons rest.
    EXPECT_TRUE(button(*p, "actionButton")->isEnabled());
    // Processing the last remaining child empties the list, and both buttons are then expected to
    // be disabled.
    l->topLevelItem(0)->setCheckState(0, Qt::Checked);
    f.prompter.answerNext(Prompter::Answer::Yes);
    QTest::mouseClick(button(*p, "actionButton"), Qt::LeftButton);
    EXPECT_EQ(l->topLevelItemCount(), 0);
    EXPECT_FALSE(button(*p, "actionButton")->isEnabled());
    EXPECT_FALSE(button(*p, "checkAllButton")->isEnabled());
    // Condition::never() yields an empty list, and the action button must stay disabled after that
    // reload too.
    p->showStudents(Condition::never());
    EXPECT_FALSE(button(*p, "actionButton")->isEnabled());
}

TEST_F(SchoolPanelTest, PromotionStartsCheckedAndMovesTheClassToTheChosenOne)
{
    const QString from = QStringLiteral("初一(1)班");
    // The source class's size comes from the demo data; the assertion guards against an empty
    // class that would make the test pass vacuously.
    const int students = inClass(from);
    ASSERT_GT(students, 0);
    auto p = panel(QStringLiteral("学生升级"));
    QStringList offered;
    // The chooser stands in for the class dialog. It records the names it is offered and answers
    // 初二(1)班 as the target.
    p->setClassChooser([&](const QStringList &names) {
        offered = names;
        return std::optional<QString>(QStringLiteral("初二(1)班"));
    });
    showClass(*p, from);
    QTreeWidget *l = list(*p);
    ASSERT_EQ(l->topLevelItemCount(), students);
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        EXPECT_EQ(l->topLevelItem(i)->checkState(0), Qt::Checked) << i;
    EXPECT_EQ(button(*p, "actionButton")->text(), "升级处理");

    const int before = inClass(QStringLiteral("初二(1)班"));
    QTest::mouseClick(button(*p, "actionButton"), Qt::LeftButton);
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(offered.contains(from)); // the class shown is not offered
    // The finish message must report the whole class, since every item started checked and none
    // was unticked.
    EXPECT_EQ(f.prompter.lastText(), ClassChangeDoneText(students));
    EXPECT_EQ(inClass(from), 0);
    // The target class grows by exactly the number moved, and the moved students leave the list.
    EXPECT_EQ(inClass(QStringLiteral("初二(1)班")), before + students);
    EXPECT_EQ(l->topLevelItemCount(), 0);
}

TEST_F(SchoolPanelTest, CancelledClassChoiceWritesNothing)
{
    auto p = panel(QStringLiteral("学生调班"));
    // An empty optional means the choice was cancelled: no row may change, the list stays, and no
    // prompt at all is shown.
    p->setClassChooser([](const QStringList &) { return std::optional<QString>(); });
    showClass(*p, kTestClass);
    list(*p)->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(button(*p, "actionButton"), Qt::LeftButton);
    EXPECT_EQ(inClass(kTestClass), 2);
    EXPECT_EQ(list(*p)->topLevelItemCount(), 2);
    EXPECT_TRUE(f.prompter.shown().isEmpty());
}

TEST_F(SchoolPanelTest, CheckAllTogglesTheMarksAndItsCaption)
{
    auto p = panel(QStringLiteral("学生毕业"));
    showClass(*p, kTestClass);
    QPushButton *toggle = button(*p, "checkAllButton");
    QTreeWidget *l = list(*p);
    // The caption flips with each click, and checkedKeys() follows it: 2 keys after the first
    // click, none after the second.
    EXPECT_EQ(toggle->text(), "全部选中");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), "全部清除");
    EXPECT_EQ(p->checkedKeys().size(), 2);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), "全部选中");
    EXPECT_TRUE(p->checkedKeys().isEmpty());
    EXPECT_EQ(l->topLevelItem(1)->checkState(0), Qt::Unchecked);
}

TEST_F(SchoolPanelTest, WithoutTheUpdateRightNothingCanBeTickedOrWritten)
{
    // mayUpdate is false, so the panel must refuse both in its widgets and in runAction() itself.
    auto p = panel(QStringLiteral("学生调班"), false);
    bool asked = false;
    p->setClassChooser([&](const QStringList &) {
        asked = true;
        return std::optional<QString>(QStringLiteral("初一(2)班"));
    });
    showClass(*p, kTestClass);
    ASSERT_EQ(list(*p)->topLevelItemCount(), 2);
    // Refused before anything is ticked: no check boxes, no batch button.
    QTreeWidgetItem *student = list(*p)->topLevelItem(0);
    // Items get no check flag and no check-state data at all, so no box is drawn.
    EXPECT_FALSE(student->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(student->data(0, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(button(*p, "actionButton")->isEnabled());
    EXPECT_FALSE(button(*p, "checkAllButton")->isEnabled());
    // The batch itself refuses too, whatever reaches it.
    student->setCheckState(0, Qt::Checked);
    p->runAction();
    EXPECT_FALSE(asked);
    ASSERT_EQ(f.prompter.shown().size(), 1);
    EXPECT_EQ(f.prompter.shown().first().icon, Prompter::Icon::Error);
    EXPECT_EQ(f.prompter.lastText(), Permissions::noRightsText());
    EXPECT_EQ(inClass(kTestClass), 2);
    EXPECT_EQ(list(*p)->topLevelItemCount(), 2);
}

TEST_F(SchoolPanelTest, AFailingBatchChangesNoneAndKeepsTheList)
{
    // The second student cannot be changed: the whole batch must stay undone.
    QSqlQuery trigger(f.db.database());
    // The trigger aborts any update of 李同学's row, so the second student of the batch fails after
    // the first may already have been changed.
    ASSERT_TRUE(trigger.exec("CREATE TRIGGER stop_li BEFORE UPDATE ON 学生档案 WHEN OLD.姓名 = '李同学' "
                             "BEGIN SELECT RAISE(ABORT, 'locked row'); END"));
    auto p = panel(QStringLiteral("学生毕业"));
    showClass(*p, kTestClass);
    QTest::mouseClick(button(*p, "checkAllButton"), Qt::LeftButton);
    const QVariantList keys = p->checkedKeys();
    ASSERT_EQ(keys.size(), 2);
    f.prompter.answerNext(Prompter::Answer::Yes);
    QTest::mouseClick(button(*p, "actionButton"), Qt::LeftButton);
    // The last prompt must be an error carrying the database's message, and the one-student done
    // text must never have been shown.
    EXPECT_EQ(f.prompter.shown().last().icon, Prompter::Icon::Error);
    EXPECT_TRUE(f.prompter.lastText().contains("locked row")) << f.prompter.lastText().toStdString();
    EXPECT_FALSE(f.prompter.texts().contains(GraduateDoneText(1)));
    // Both students are still '在校', so the first student's change was not kept, and the list still
    // holds both entries.
    for (const QVariant &k : keys)
        EXPECT_EQ(statusOf(k), "在校");
    EXPECT_EQ(list(*p)->topLevelItemCount(), 2);
}
