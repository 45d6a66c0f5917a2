/*
 * Exercises TfrmDict, the dictionary maintenance window, through its named child widgets and
 * actions on each engine. SetUp creates 学生 and a usys_system entry naming the resource 学生档案 over
 * 学生. Each test adds usys_dict rows with row() before open() loads and shows the window. The
 * helpers find children by object name, emit the tree's double-click, select a field's grid row,
 * and read stored columns and usys_log rows straight from the database. Assertions therefore check
 * what was written, while the ScriptedPrompter answers and records every prompt.
 */
#include "dictionary/DictionaryFixture.h"

#include "dictionary/FieldDictionary.h"
#include "dictionary/ui/TfrmDict.h"
#include "grid/GridTableModel.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"
#include "security/SecurityFixture.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QAction>
#include <QCheckBox>
#include <QTreeWidget>

using namespace vek;

namespace {

class DictWindow : public test::DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        if (IsSkipped())
            return;
        // Four columns, so creating a resource's rows in AResourceWithoutRowsIsOfferedThem yields
        // four rows.
        Query::run(db(), "CREATE TABLE 学生 (id integer PRIMARY KEY, 姓名 varchar(20), 出生日期 date, 成绩 float)");
        // This entry is what puts 学生档案 into the window's tree.
        Query::run(db(), "INSERT INTO usys_system (AppTitle, FirstTable, Flag, parent, child) "
                         "VALUES ('学生档案', '学生', '1', '0', '01')");
        // Everything the window touches goes through this environment, logged in as admin at level
        // 0.
        env = std::make_unique<test::SecurityEnv>(db(), testDb().dir());
        env->ctx.user = CurrentUser{"admin", 0};
    }
    // A failed load is recorded but the window is still returned, so the test goes on and reports
    // further mismatches.
    std::unique_ptr<TfrmDict> open()
    {
        auto w = std::make_unique<TfrmDict>(env->ctx);
        EXPECT_TRUE(w->load());
        w->show();
        return w;
    }
    // A missing child is reported by name before the null is returned.
    template <typename T = QWidget>
    static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Emits the tree's signal directly instead of synthesizing mouse events. The ASSERT leaves
    // only this helper, not the calling test.
    static void doubleClick(TfrmDict &w, const QString &name)
    {
        auto *tree = child<QTreeWidget>(w, "tree");
        const auto items = tree->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        Q_EMIT tree->itemDoubleClicked(items.first(), 0);
    }
    // Makes the grid row whose EField matches current; the loop does not stop, so the last match
    // wins. The final check shows that changing the current row fills the form.
    static void selectField(TfrmDict &w, const QString &field)
    {
        RecordSet &rs = w.model().records();
        for (int i = 0; i < w.model().rowCount(); ++i)
            if (rs.valueAt(i, "EField").toString() == field)
                w.grid()->setCurrentIndex(w.model().index(i, rs.columnIndex("EField")));
        ASSERT_EQ(child<QLineEdit>(w, "edtEField")->text(), field);
    }
    // The column name is quoted by the dialect, and NULL is returned as the text "NULL" so it can
    // be told apart from an empty string.
    QString stored(const QString &field, const QString &column)
    {
        const QVariant v = Query::scalar(db(), "SELECT " + db().dialect().quoteIdent(column)
                                                   + " FROM usys_dict WHERE EField = :f", {{":f", field}});
        return v.isNull() ? "NULL" : v.toString();
    }
    // Log rows come back as 类型/应用名称 in 编号 order.
    QStringList logRows()
    {
        QStringList out;
        Query q(db(), "SELECT 类型, 应用名称 FROM usys_log ORDER BY 编号");
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString();
        return out;
    }

    ScriptedPrompter &prompter() { return env->prompter; }
    std::unique_ptr<test::SecurityEnv> env;
};

using A = Prompter::Answer;

} // namespace

TEST_P(DictWindow, AResourceWithoutRowsIsOfferedThem)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "数据字典维护");
    auto *tree = child<QTreeWidget>(*w, "tree");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "全部属性");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "公有属性");

    prompter().answerNext(A::No);
    // Double-clicking a resource with no rows asks first. No leaves the grid empty; Yes creates
    // one row per column of 学生.
    doubleClick(*w, "学生档案");
    EXPECT_EQ(prompter().lastText(), "数据字典中,不存在《学生档案》的信息,要创建吗?");
    EXPECT_EQ(w->model().rowCount(), 0);
    prompter().answerNext(A::Yes);
    doubleClick(*w, "学生档案");
    EXPECT_EQ(w->model().rowCount(), 4);
    EXPECT_EQ(child<QLabel>(*w, "lblTitle")->text(), " 学生档案");
    // Both the entry into the window and the definition of the resource are logged.
    EXPECT_EQ(logRows(), (QStringList{"进入/数据字典", "定义/学生档案[数据字典]"}));
}

TEST_P(DictWindow, TheRangeKindShowsItsGroup)
{
    // IsDefine selects the range group: 0 shows grpSource and 2 shows grpNumbers, while the
    // rdoDefine1 button switches to grpCustom. The sum box is enabled only on the number group
    // here.
    row("学生档案", "姓名", {{"IsDefine", 0}, {"FromTable", "学生"}, {"FromFieldName", "姓名"}});
    row("学生档案", "成绩", {{"IsDefine", 2}, {"Type", "浮点"}});
    auto w = open();
    auto *groups = child<QStackedWidget>(*w, "rangeGroups");
    selectField(*w, "姓名");
    EXPECT_EQ(groups->currentWidget()->objectName(), "grpSource");
    EXPECT_EQ(child<QComboBox>(*w, "cboFromTable")->currentText(), "学生");
    EXPECT_FALSE(child(*w, "chkfvtSum")->isEnabled());
    selectField(*w, "成绩");
    EXPECT_EQ(groups->currentWidget()->objectName(), "grpNumbers");
    EXPECT_TRUE(child(*w, "chkfvtSum")->isEnabled());
    child<QRadioButton>(*w, "rdoDefine1")->click();
    EXPECT_EQ(groups->currentWidget()->objectName(), "grpCustom");
}

TEST_P(DictWindow, ChecksRefuseAndASaveWritesOnlyWhatChanged)
{
    row("学生档案", "出生日期", {{"IsDefine", 1}, {"Type", "日期"}});
    row("学生档案", "成绩", {{"IsDefine", 2}, {"Type", "浮点"}, {"Minvalue", 0}, {"Maxvalue", 100}});
    auto w = open();
    selectField(*w, "出生日期");
    auto *def = child<QLineEdit>(*w, "edtDefaultValue");
    // Month 13 makes the date invalid.
    def->setText("2024-13-01");
    QFocusEvent out(QEvent::FocusOut);
    // Sending FocusOut directly runs the default-value check without needing real focus.
    QApplication::sendEvent(def, &out);
    EXPECT_EQ(prompter().lastText(), "日期格式无效,不能作为默认值!要定义该字段为当前日期+时间，输入DATETIME");
    EXPECT_EQ(prompter().shown().last().icon, Prompter::Icon::Error);
    // The refused value also blocks saving, and nothing reaches the database.
    EXPECT_FALSE(w->saveRow());
    EXPECT_EQ(stored("出生日期", "DefaultValue"), "NULL");

    // The keyword shown in the prompt is accepted and stored as typed.
    def->setText("datetime");
    // Clearing leaves only this save's prompts in the failure message.
    prompter().clear();
    EXPECT_TRUE(w->saveRow()) << prompter().texts().join("\n").toStdString();
    EXPECT_EQ(stored("出生日期", "DefaultValue"), "datetime");
    EXPECT_EQ(stored("出生日期", "Cfield"), "NULL") << "a blank left alone stays as stored";
    EXPECT_EQ(stored("出生日期", "GridTitleCaption"), "NULL");

    selectField(*w, "成绩");
    // A maximum of -5 is below the stored minimum of 0, so the save is refused and the old maximum
    // of 100 stays.
    child<QLineEdit>(*w, "edtMaxvalue")->setText("-5");
    EXPECT_FALSE(w->saveRow());
    EXPECT_EQ(prompter().lastText(), "输入范围错误!");
    EXPECT_EQ(stored("成绩", "Maxvalue").toDouble(), 100);
}

TEST_P(DictWindow, LookupsAreRefusedUnlessTheSchemaHasThem)
{
    row("学生档案", "姓名", {{"IsDefine", 0}, {"FromTable", "学生"}, {"FromFieldName", "姓名"}});
    auto w = open();
    selectField(*w, "姓名");
    // A source field missing from 学生 is refused, and so is SQL holding two statements. Only the
    // valid single select lets FromFieldName change to 成绩.
    child<QComboBox>(*w, "cboFromField")->setEditText("年龄");
    EXPECT_FALSE(w->saveRow());
    EXPECT_EQ(prompter().lastText(), "字段“年龄”不在表“学生”中。");
    child<QComboBox>(*w, "cboFromField")->setEditText("成绩");
    child<QPlainTextEdit>(*w, "edtFromTableSQL")->setPlainText("select 成绩 from 学生; delete from 学生");
    EXPECT_FALSE(w->saveRow());
    EXPECT_TRUE(prompter().lastText().startsWith("查询语句无效")) << prompter().lastText().toStdString();
    EXPECT_EQ(stored("姓名", "FromFieldName"), "姓名");
    child<QPlainTextEdit>(*w, "edtFromTableSQL")->setPlainText("select 成绩 from 学生 where 成绩 > 60");
    EXPECT_TRUE(w->saveRow());
    EXPECT_EQ(stored("姓名", "FromFieldName"), "成绩");
}

TEST_P(DictWindow, DeletingASetAsksWithNoAsDefault)
{
    row("学生档案", "姓名", {});
    // A row with a null TableName belongs to the public set 公有属性.
    row(test::nullText(), "备注", {});
    auto w = open();
    doubleClick(*w, "公有属性");
    EXPECT_EQ(w->model().rowCount(), 1);
    prompter().answerNext(A::No);
    w->findChild<QPushButton *>("btnDeleteSet")->click();
    EXPECT_EQ(prompter().lastText(), "是否确定要删除[公有属性]的数据集合?");
    // The delete question puts No first, and No leaves the set untouched.
    EXPECT_EQ(prompter().shown().last().buttons, Prompter::Buttons::YesNoNoFirst);
    EXPECT_EQ(w->model().rowCount(), 1);
    prompter().answerNext(A::Yes);
    w->findChild<QPushButton *>("btnDeleteSet")->click();
    EXPECT_EQ(w->model().rowCount(), 0);
    // Yes removes only the public row; 学生档案's row remains.
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM usys_dict").toInt(), 1);
    EXPECT_EQ(logRows().last(), "删除/公有属性[数据字典]");
}

TEST_P(DictWindow, TheNavigatorAddsAndDeletesRows)
{
    row("学生档案", "姓名", {});
    auto w = open();
    doubleClick(*w, "公有属性");
    EXPECT_EQ(w->model().rowCount(), 0);
    // Inserting makes the field name editable and puts the window into insert mode.
    w->findChild<QAction *>("navInsert")->trigger();
    auto *name = child<QLineEdit>(*w, "edtEField");
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_TRUE(w->inserting());
    EXPECT_FALSE(w->saveRow()) << "a row without a field name";
    EXPECT_EQ(prompter().lastText(), "字段名称不能为空。");
    name->setText("备注");
    child<QLineEdit>(*w, "edtCfield")->setText("说明");
    w->findChild<QAction *>("navPost")->trigger();
    EXPECT_FALSE(w->inserting());
    ASSERT_EQ(w->model().rowCount(), 1);
    EXPECT_EQ(stored("备注", "Cfield"), "说明");
    // An unassigned TableName may come back empty or NULL, depending on the engine.
    EXPECT_TRUE(stored("备注", "TableName") == "" || stored("备注", "TableName") == "NULL");
    // A new row gets IsDefine 1 without the form setting it.
    EXPECT_EQ(stored("备注", "IsDefine").toInt(), 1);

    // A row added while a resource is shown joins that resource.
    doubleClick(*w, "学生档案");
    w->findChild<QAction *>("navInsert")->trigger();
    name->setText("年龄");
    // While a resource is shown, a new row takes its name as TableName, and the saved row stays
    // current.
    EXPECT_TRUE(w->saveRow());
    EXPECT_EQ(stored("年龄", "TableName"), "学生档案");
    EXPECT_EQ(w->model().rowCount(), 2);
    EXPECT_EQ(name->text(), "年龄");

    prompter().answerNext(A::No);
    // Delete acts on the current row, 年龄, after the same confirmation as the code-table window.
    w->findChild<QAction *>("navDelete")->trigger();
    EXPECT_EQ(prompter().lastText(), "确定要删除这条数据吗?");
    EXPECT_EQ(w->model().rowCount(), 2);
    prompter().answerNext(A::Yes);
    w->findChild<QAction *>("navDelete")->trigger();
    EXPECT_EQ(w->model().rowCount(), 1);
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM usys_dict WHERE EField = '年龄'").toInt(), 0);
}

TEST_P(DictWindow, FormatsAndRemindersAreSavedAndReadersSeeTheSaveAtOnce)
{
    row("学生档案", "出生日期", {{"IsDefine", 1}, {"Type", "日期"}});
    row("学生档案", "成绩", {{"IsDefine", 1}, {"Type", "浮点"}});
    FieldDictionary dict(db());
    const DictionaryKey key("学生档案", "学生");
    // With no Cfield, the caption falls back to the field name.
    EXPECT_EQ(dict.GetFieldCaption(key, "成绩"), "成绩");
    auto w = open();
    selectField(*w, "成绩");
    // The event controls stay disabled for the 浮点 field and become enabled for the 日期 field.
    EXPECT_FALSE(child(*w, "chkEvent")->isEnabled());
    EXPECT_FALSE(child(*w, "grpEvent")->isEnabled());
    child<QComboBox>(*w, "cboDisplayFormat")->setEditText("￥123,456,789");
    child<QComboBox>(*w, "cboDigit")->setCurrentText("2");
    child<QLineEdit>(*w, "edtCfield")->setText("总成绩");
    // DisplayFormat stores the sample as typed, not a derived pattern, and Digit stores the chosen
    // count as text.
    EXPECT_TRUE(w->saveRow());
    EXPECT_EQ(stored("成绩", "DisplayFormat"), "￥123,456,789");
    EXPECT_EQ(stored("成绩", "Digit"), "2");
    EXPECT_EQ(stored("成绩", "Event"), "NULL") << "an unchanged box is not written";
    // Whoever reads the dictionary next (a grid or form opened now) gets the new caption.
    EXPECT_EQ(dict.GetFieldCaption(key, "成绩"), "总成绩");

    selectField(*w, "出生日期");
    ASSERT_TRUE(child(*w, "chkEvent")->isEnabled());
    child<QCheckBox>(*w, "chkEvent")->setChecked(true);
    child<QLineEdit>(*w, "edtEventName")->setText("生日");
    EXPECT_TRUE(w->saveRow());
    // Checking the event box and naming it makes HasReminders true.
    EXPECT_TRUE(Query::scalar(db(), "SELECT Event FROM usys_dict WHERE EField = '出生日期'").toBool());
    EXPECT_EQ(stored("出生日期", "EventName"), "生日");
    EXPECT_TRUE(dict.HasReminders());
}

TEST_P(DictWindow, PrintingTakesTheRowTableOfTheSet)
{
    row("学生档案", "姓名", {{"Cfield", "学生姓名"}});
    row("学生档案", "成绩", {});
    row(test::nullText(), "备注", {});
    auto w = open();
    doubleClick(*w, "学生档案");
    QStringList columns;
    int records = -1;
    test::onModal([&](QDialog *dlg) {
        if (auto *p = qobject_cast<TfrmPreviewDbGrid *>(dlg)) {
            p->startBuild();
            columns = p->report().layout()->titleLines().first().cells;
            records = p->report().layout()->recordCount();
            p->accept();
        }
    });
    w->findChild<QAction *>("actPrint")->trigger();
    // Only 学生档案's two rows are printed, not the public 备注 row. The title line lists the window's
    // column captions.
    EXPECT_EQ(records, 2);
    EXPECT_EQ(columns, (QStringList{"字段名称", "类型", "大小", "默认值", "中文名称", "窗体名称"}));
}

// Instantiates every TEST_P of DictWindow once per engine.
VEK_BOTH_ENGINES(DictWindow);
