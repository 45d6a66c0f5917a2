/*
 * Tests FormEntryAids, which attaches entry helpers to plain Qt controls according to the
 * dictionary entry of a 学生 field. These helpers are range checks on leaving, a date picker, lookup
 * lists, search lists, grid choosers, dependent lists, file openers and calculated boxes. Each
 * test writes dictionary rows with entryDict, then calls start() to open the record set on the
 * first student and build the aids. It then attaches controls to a shown window and checks the
 * record set, the controls and the prompts. A fixed clock at 2026-03-02 09:00 makes today and ages
 * repeatable.
 */
#include "form/EntryDataFixture.h"

#include "catalog/Catalog.h"
#include "dictionary/RecordChoice.h"
#include "dictionary/ui/TfrmDisplayRecord.h"
#include "form/ui/FormEntryAids.h"
#include "form/ui/SearchListPopup.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "support/ModalDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vek;
using namespace vek::test;
using Icon = Prompter::Icon;
using State = RecordSet::State;

namespace {

// The aids over the first student of a library on either engine, on a shown window.
class FormEntryAidsTest : public ::testing::TestWithParam<Engine> {
protected:
    // The catalog and entry tables are created before any test writes dictionary rows. The window
    // gets a layout holding `other`, a second edit that takes the focus away from a control under
    // test.
    void SetUp() override
    {
        if (GetParam() == Engine::Postgres && !serverAvailable())
            GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
        CreateFullCatalog(db());
        createEntryTables(db());
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(&other);
    }
    TDModule &db() { return m_db.db(); }

    // Opens the record set and the aids once the dictionary rows are in.
    void start()
    {
        // start() must follow every entryDict call of a test, because the aids read the dictionary
        // when they are built. It must also come before any control is attached, since attaching
        // uses aids.
        rs.open("学生");
        ASSERT_TRUE(rs.first());
        aids = std::make_unique<FormEntryAids>(db(), prompter, clock, rs, DictionaryKey(kFormTitle, "学生"));
        aids->setOpener([this](const QUrl &url) {
            opened << url;
            return openerWorks;
        });
    }
    template <class W>
    W *control(const QString &field)
    {
        // Each control is a child of the window and goes into its layout, so the window deletes
        // it. attach wires the helpers that describe() finds for the field.
        auto *w = new W(&window);
        window.layout()->addWidget(w);
        aids->attach(w, aids->describe(field));
        return w;
    }
    QComboBox *editableBox(const QString &field)
    {
        auto *box = new QComboBox(&window);
        box->setEditable(true);
        window.layout()->addWidget(box);
        aids->attach(box, aids->describe(field));
        return box;
    }
    void show()
    {
        window.show();
        window.activateWindow();
        // Focus-driven checks need a real active window. The test stops if the window never
        // becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void sql(const QString &statement) { Query::run(db(), statement); }
    // Requires exactly one prompt, an error titled 系统提示 with the given text. A second prompt of
    // any kind fails the test.
    void expectOnlyError(const QString &text)
    {
        ASSERT_EQ(prompter.shown().size(), 1) << prompter.texts().join(" / ").toStdString();
        EXPECT_EQ(prompter.shown()[0].caption, "系统提示");
        EXPECT_EQ(prompter.shown()[0].text, text);
        EXPECT_EQ(prompter.shown()[0].icon, Icon::Error);
    }

    // Without a server the Postgres case skips in SetUp; members built before it need a database.
    TestDatabase m_db{GetParam() == Engine::Postgres && !serverAvailable() ? Engine::Sqlite : GetParam()};
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    RecordSet rs{db()};
    std::unique_ptr<FormEntryAids> aids;
    QList<QUrl> opened;
    bool openerWorks = true;
    // `other` is declared after `window` and is destroyed first, removing itself from the window
    // before the window deletes its remaining children.
    QWidget window;
    QLineEdit other{&window};
};

void choose(QComboBox *box, const QString &item)
{
    // The test stops if the item is missing, so a wrong list fails here and not in a later value
    // check.
    const int i = box->findText(item);
    ASSERT_GE(i, 0) << item.toStdString();
    box->setCurrentIndex(i);
    // QComboBox emits activated only for user picks, not for setCurrentIndex, so it is emitted by
    // hand.
    Q_EMIT box->activated(i); // what a user's pick sends
}

} // namespace

// A range of 0 to 100 is checked when the edit loses focus. Both limits pass and so does empty
// text. 100.5, -1 and non-numeric text raise the error, put the focus back and keep the text.
TEST_P(FormEntryAidsTest, LeavingAnEditOutsideItsRangeShowsTheRangeAndTakesTheFocusBack)
{
    entryDict(db(), "成绩", {{"IsDefine", 2}, {"Minvalue", 0}, {"Maxvalue", 100}});
    start();
    auto *edit = control<QLineEdit>("成绩");
    show();
    const struct {
        const char *text;
        bool passes;
    } cases[] = {{"100", true}, {"0", true}, {"", true}, {"100.5", false}, {"-1", false}, {"abc", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        prompter.clear();
        edit->setText(QString::fromUtf8(c.text));
        // Focus must enter the edit and then leave it, with events processed at each step, for the
        // check on leaving to run.
        edit->setFocus();
        QApplication::processEvents();
        other.setFocus();
        QApplication::processEvents();
        if (c.passes) {
            EXPECT_TRUE(prompter.shown().isEmpty());
            EXPECT_TRUE(other.hasFocus());
        } else {
            expectOnlyError("输入值非法!其范围为:0至100");
            EXPECT_TRUE(edit->hasFocus());
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)); // kept for correcting
        }
    }
    // The edit's own popup menu taking the focus is no leaving.
    prompter.clear();
    // A focus-out for a popup, such as the context menu, is skipped by the range check, so no
    // prompt appears.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit, &toMenu);
    QApplication::processEvents();
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// The pickDate action opens a dateCalendar on the edit's date, or on today when the text is no
// date. A click stores the day, puts the record in Edit, updates calculated boxes and emits
// fieldChanged once.
TEST_P(FormEntryAidsTest, ThePickerOpensOnTheEditsDateOrTodayAndStoresThePickedDay)
{
    sql("UPDATE 学生 SET 登记 = '2020-01-02 08:30:00'");
    start();
    auto *birthday = control<QLineEdit>("生日");
    auto *registered = control<QLineEdit>("登记");
    auto *calc = new QLineEdit(&window);
    aids->attachCalcBox(calc, "年龄:now-生日");
    QSignalSpy changed(aids.get(), &FormEntryAids::fieldChanged);

    const auto pick = [](QLineEdit *edit, const QDate &expectedStart, const QDate &day) {
        QAction *action = edit->findChild<QAction *>("pickDate");
        ASSERT_TRUE(action);
        action->trigger();
        auto *calendar = edit->findChild<QCalendarWidget *>("dateCalendar");
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->selectedDate(), expectedStart);
        Q_EMIT calendar->clicked(day);
        // The closed calendar is deleted later, so posted deletes are run to stop the next pick
        // from finding the old calendar.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed calendar
    };
    birthday->setText("abc");
    // "abc" is no date, so the calendar starts on the fixed clock's 2026-03-02.
    pick(birthday, clock.today(), QDate(2024, 2, 29));
    EXPECT_EQ(rs.state(), State::Edit);
    EXPECT_EQ(rs.value("生日").toString(), "2024-02-29");
    EXPECT_EQ(birthday->text(), "2024-02-29");
    // With the clock at 2026-03-02, a birthday of 2024-02-29 gives an age of 2 whole years.
    EXPECT_EQ(calc->text(), "2"); // the calculated field follows at once
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), "生日");

    birthday->setText("2023-05-06");
    pick(birthday, QDate(2023, 5, 6), QDate(2023, 5, 7));
    EXPECT_EQ(rs.value("生日").toString(), "2023-05-07");

    // A date-time keeps its time of day.
    registered->setText(rs.value("登记").toString()); // as the window shows it
    pick(registered, QDate(2020, 1, 2), QDate(2024, 2, 29));
    EXPECT_EQ(rs.value("登记").toString(), "2024-02-29 08:30:00");
    rs.post();
    // SQLite keeps the text, the server a timestamp: compare the moment.
    const QString stored = Query::scalar(db(), "SELECT 登记 FROM 学生 WHERE id = 1").toString().replace('T', ' ').left(19);
    EXPECT_EQ(stored, "2024-02-29 08:30:00");
}

// A QDateEdit shows the stored date, or today for a NULL, without putting the record into Edit.
// Only a date the user changes is stored.
TEST_P(FormEntryAidsTest, DateEditsShowTheRecordWithoutEditingItAndStoreAChangedDate)
{
    sql("UPDATE 学生 SET 生日 = '2001-09-10' WHERE id = 1");
    start();
    auto *edit = control<QDateEdit>("生日");
    EXPECT_TRUE(edit->calendarPopup());
    aids->showRecord();
    EXPECT_EQ(edit->date(), QDate(2001, 9, 10));
    EXPECT_EQ(rs.state(), State::Browse);
    rs.next(); // no date: the edit shows today, and the record stays untouched
    aids->showRecord();
    EXPECT_EQ(edit->date(), clock.today());
    EXPECT_EQ(rs.state(), State::Browse);

    edit->setDate(QDate(2010, 1, 31));
    EXPECT_EQ(rs.state(), State::Edit);
    EXPECT_EQ(rs.value("生日").toString(), "2010-01-31");
}

// The lookup items read "code|name" with the code padded, as in "01   |一班". An editable box shows
// only the name and puts the code in its tooltip, while a drop-down list selects the whole item.
// Picking "02   |二班" stores "02   ", the part before the bar with its padding.
TEST_P(FormEntryAidsTest, LookupBoxesShowTheNameAndStoreThePaddedCode)
{
    entryDict(db(), "班级", {{"IsDefine", 0}, {"FromTable", "班级代码"}, {"FromFieldName", "代码,名称"}});
    start();
    auto *box = editableBox("班级");
    auto *list = control<QComboBox>("班级");
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "01   |一班");

    // The stored code lacks the padding: the name is found all the same.
    aids->showRecord();
    EXPECT_EQ(box->currentText(), "一班");
    EXPECT_EQ(box->toolTip(), "班级:01   ");
    EXPECT_EQ(list->currentText(), "01   |一班"); // a drop-down list selects the item
    EXPECT_EQ(rs.state(), State::Browse);

    choose(box, "02   |二班");
    EXPECT_EQ(rs.state(), State::Edit);
    EXPECT_EQ(rs.value("班级").toString(), "02   ");
    EXPECT_EQ(box->currentText(), "二班");
    EXPECT_EQ(box->toolTip(), "班级:02   ");

    // Leaving the box while editing keeps the code whatever the box shows.
    box->setEditText("03   |O'Brien班");
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(box, &left);
    EXPECT_EQ(rs.value("班级").toString(), "03   ");
    EXPECT_EQ(box->currentText(), "O'Brien班");
    rs.post();
    EXPECT_EQ(Query::scalar(db(), "SELECT 班级 FROM 学生 WHERE id = 1").toString(), "03   ");
}

// Typing opens the searchList under the box, as wide as the box, with the items that match. A
// click takes an item, and a single match is taken at once without showing the list.
TEST_P(FormEntryAidsTest, TypingOpensTheSearchListAndASingleMatchIsTaken)
{
    entryDict(db(), "姓名", {{"IsDefine", 1}, {"Range", "人民日报\r\n人民大学\r\n北京\r\nRMB"}});
    start();
    auto *typed = editableBox("姓名");
    show();
    auto *list = typed->findChild<SearchListPopup *>("searchList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->toolTip(), "双击选择");

    // "rm" matches three of the four Range items. Clicking the second stores 人民大学 and hides the
    // list.
    QTest::keyClicks(typed->lineEdit(), "rm");
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "人民日报");
    EXPECT_EQ(list->width(), typed->width());
    Q_EMIT list->itemClicked(list->item(1));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(rs.value("姓名").toString(), "人民大学");
    EXPECT_EQ(typed->currentText(), "人民大学");

    typed->lineEdit()->clear();
    // "bj" matches only 北京, which is stored straight away with the list left closed.
    QTest::keyClicks(typed->lineEdit(), "bj");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(rs.value("姓名").toString(), "北京");

    // Text that begins an item stays as typed, though its initials match three items.
    typed->lineEdit()->clear();
    QTest::keyClicks(typed->lineEdit(), "RM");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(typed->currentText(), "RM");
    EXPECT_EQ(rs.value("姓名").toString(), "北京");
}

// With choosegrid, the box gets a first item 列表选择... and drops its list when focused. Picking that
// item opens a chooser over the 班级代码 rows. A chosen row is copied into the record's writable
// fields and leaves alone read-only fields and the key.
TEST_P(FormEntryAidsTest, ChoosingFromTheGridCopiesThePickedRowIntoWritableFields)
{
    entryDict(db(), "班级", {{"IsDefine", 0}, {"FromTable", "班级代码"}, {"FromFieldName", "代码,名称"},
                             {"choosegrid", true}});
    start();
    aids->setReadOnlyFields({"教室"});
    auto *box = editableBox("班级");
    ASSERT_EQ(box->itemText(0), "列表选择...");
    // Entering the box drops its list at once.
    show();
    box->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
    QSignalSpy changed(aids.get(), &FormEntryAids::fieldChanged);

    int shownRows = 0;
    // The chooser sees all three rows. Returning false cancels, so the record stays browsing and
    // no fieldChanged is sent.
    aids->setChooser([&](RecordChoice &choice) {
        shownRows = choice.rowCount();
        return false; // cancelled
    });
    choose(box, "列表选择...");
    EXPECT_EQ(shownRows, 3);
    EXPECT_EQ(rs.state(), State::Browse);
    EXPECT_EQ(changed.size(), 0);

    aids->setChooser([](RecordChoice &choice) {
        choice.setCurrent(1);
        return true;
    });
    choose(box, "列表选择...");
    // Row 1 gives 班级 "02" and 班主任 李老师. 教室 stays NULL because it was made read-only, and id keeps
    // 1. fieldChanged fires only for the two fields written.
    EXPECT_EQ(rs.value("班级").toString(), "02");
    EXPECT_EQ(rs.value("班主任").toString(), "李老师");
    EXPECT_TRUE(rs.value("教室").isNull()); // not the user's to write
    EXPECT_EQ(rs.value("id").toInt(), 1);
    EXPECT_EQ(box->currentText(), "二班");
    QStringList fields;
    for (const auto &args : changed)
        fields << args[0].toString();
    EXPECT_EQ(fields, (QStringList{"班级", "班主任"}));

    // Choosing a listed value copies its row the same way; the field keeps the listed code.
    choose(box, "03   |O'Brien班");
    EXPECT_EQ(rs.value("班级").toString(), "03   ");
    EXPECT_EQ(rs.value("班主任").toString(), "张老师");
    EXPECT_TRUE(rs.value("教室").isNull());

    // Without a stand-in the record chooser shows the rows.
    aids->setChooser({});
    onModal([](QDialog *dlg) {
        auto *chooser = qobject_cast<TfrmDisplayRecord *>(dlg);
        ASSERT_TRUE(chooser);
        chooser->grid()->selectRow(0);
        chooser->chooseButton()->click();
    });
    choose(box, "列表选择...");
    EXPECT_EQ(rs.value("班级").toString(), "01");
    EXPECT_EQ(rs.value("班主任").toString(), "王老师");
    EXPECT_EQ(box->currentText(), "一班");
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// childField and RField link fields. Choosing 班级 fills the 班级名 box with the matching 名称 values and
// takes a single value at once. Choosing 教室 writes the row's 班主任 into that field and its edit, and
// a value with no row changes nothing and prompts nothing.
TEST_P(FormEntryAidsTest, ADependentListFollowsTheChoiceOfItsField)
{
    entryDict(db(), "班级", {{"IsDefine", 0}, {"FromTable", "班级代码"}, {"FromFieldName", "代码,名称"},
                             {"childField", "名称"}, {"RField", "班级名"}});
    entryDict(db(), "教室", {{"IsDefine", 0}, {"FromTable", "班级代码"}, {"FromFieldName", "教室"},
                             {"childField", "班主任"}, {"RField", "班主任"}});
    sql("UPDATE 学生 SET 班主任 = '旧老师'");
    start();
    auto *klass = control<QComboBox>("班级");
    auto *className = editableBox("班级名");
    auto *room = control<QComboBox>("教室");
    auto *teacher = control<QLineEdit>("班主任");

    choose(klass, "02   |二班");
    EXPECT_EQ(className->count(), 1);
    EXPECT_EQ(className->itemText(0), "二班");
    EXPECT_EQ(rs.value("班级名").toString(), "二班"); // the one value is taken
    EXPECT_EQ(className->currentText(), "二班");

    choose(room, "101");
    EXPECT_EQ(teacher->text(), "王老师");
    EXPECT_EQ(rs.value("班主任").toString(), "王老师");

    // No row for the value: the edit keeps what it holds.
    room->addItem("999");
    choose(room, "999");
    EXPECT_EQ(teacher->text(), "王老师");
    EXPECT_EQ(rs.value("班主任").toString(), "王老师");
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// With DocFile set, a double-click or the openFileAction passes the text to the opener. An address
// becomes a mailto URL, a URL goes as it is, and a bare file name is looked up in the base dirs. A
// missing file or a failed open gives an error prompt instead.
TEST_P(FormEntryAidsTest, FileReferencesOpenThroughTheOpener)
{
    entryDict(db(), "附件", {{"DocFile", true}});
    QFile doc(m_db.dir() + "/说明.doc");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    start();
    // 说明.doc was written into this directory, so the bare name resolves to it.
    aids->setBaseDirs({m_db.dir()});
    auto *edit = control<QLineEdit>("附件");
    show();

    const struct {
        const char *text;
        QUrl url;
    } cases[] = {
        {"a@b.com", QUrl("mailto:a@b.com")},
        {"http://h/p", QUrl("http://h/p")},
        {"说明.doc", QUrl::fromLocalFile(m_db.dir() + "/说明.doc")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        opened.clear();
        edit->setText(QString::fromUtf8(c.text));
        QTest::mouseDClick(edit, Qt::LeftButton);
        EXPECT_EQ(opened, QList<QUrl>{c.url});
    }
    EXPECT_TRUE(prompter.shown().isEmpty());

    QAction *command = edit->findChild<QAction *>("openFileAction");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), "打开文件或目录(&O)");
    opened.clear();
    edit->setText("没有的.doc");
    command->trigger();
    EXPECT_TRUE(opened.isEmpty());
    expectOnlyError("文件不存在：没有的.doc");

    prompter.clear();
    openerWorks = false;
    edit->setText("a@b.com");
    command->trigger();
    expectOnlyError("无法打开：a@b.com");
}

// Calculated boxes are read-only, carry their expression as tooltip and are worked out again by
// showRecord. "合计:成绩+1*2" is evaluated left to right, so 成绩 7 gives (7+1)*2 = 16 and 0 gives 2.
// 10/7 shows as 1.43, and 序号 shows the record number.
TEST_P(FormEntryAidsTest, CalculatedBoxesFollowTheCurrentRecord)
{
    sql("UPDATE 学生 SET 成绩 = 7 WHERE id = 1");
    sql("UPDATE 学生 SET 成绩 = 0 WHERE id = 2");
    start();
    auto *sum = new QLineEdit(&window);
    auto *ratio = new QLineEdit(&window);
    auto *number = new QLineEdit(&window);
    aids->attachCalcBox(sum, "合计:成绩+1*2");
    aids->attachCalcBox(ratio, "比:10/成绩");
    aids->attachCalcBox(number, "序号");
    EXPECT_TRUE(sum->isReadOnly());
    EXPECT_EQ(sum->toolTip(), "合计:成绩+1*2");
    EXPECT_EQ(sum->text(), "16");
    EXPECT_EQ(ratio->text(), "1.43");
    EXPECT_EQ(number->text(), "1");
    rs.next();
    aids->showRecord();
    EXPECT_EQ(sum->text(), "2");
    EXPECT_EQ(ratio->text(), ""); // division by zero shows nothing
    EXPECT_EQ(number->text(), "2");
}

// A readonly dictionary flag leaves the control without a range guard or date picker. Picking from
// its list neither starts an edit nor changes the stored 01.
TEST_P(FormEntryAidsTest, ReadOnlyFieldsGetNoAids)
{
    entryDict(db(), "成绩", {{"IsDefine", 2}, {"Minvalue", 0}, {"Maxvalue", 100}, {"readonly", true}});
    entryDict(db(), "生日", {{"readonly", true}});
    entryDict(db(), "班级", {{"IsDefine", 1}, {"Range", "01\r\n02"}, {"readonly", true}});
    start();
    auto *score = control<QLineEdit>("成绩");
    auto *birthday = control<QLineEdit>("生日");
    auto *klass = control<QComboBox>("班级");
    EXPECT_FALSE(score->findChild<QObject *>("fieldRangeGuard"));
    EXPECT_FALSE(birthday->findChild<QAction *>("pickDate"));
    Q_EMIT klass->activated(1);
    EXPECT_EQ(rs.state(), State::Browse);
    EXPECT_EQ(rs.value("班级").toString(), "01");
}

VEK_BOTH_ENGINES(FormEntryAidsTest);
