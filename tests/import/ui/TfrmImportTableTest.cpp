/*
 * Drives the table import window as a user would, against a SQLite test database and a scripted
 * prompter that records every message and answers questions in turn. Each test loads a source file
 * with setSourceFile, adjusts named child widgets and clicks buttons with QTest. It then checks
 * the prompts shown and the row counts of the created tables. Covered are importing one workbook
 * sheet, replacing an existing table only after a yes, refusing the target name usys_Users,
 * importing all sheets, toggling the preview and rejecting an unreadable file.
 */
#include "import/ui/TfrmImportTable.h"

#include "ImportTestSupport.h"
#include "support/TestSupport.h"

#include "import/TableImport.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

using namespace vek;
using namespace vek::test;
using Kind = ScriptedPrompter::Shown::Kind;
using Answer = Prompter::Answer;

namespace {

class TfrmImportTableTest : public ::testing::Test {
protected:
    // Finds a widget by object name; a missing one records a failure naming it and returns
    // nullptr.
    template <class T> T *child(const char *name)
    {
        T *c = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void click(const char *button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    QString file(const QString &name) const { return dir.filePath(name); }
    QStringList texts() const
    {
        QStringList out;
        // The texts of every prompt shown so far, in order.
        for (const auto &s : prompter.shown())
            out << s.text;
        return out;
    }
    qint64 count(const QString &table)
    {
        QSqlQuery q(lib.db().database());
        // quoteIdent lets names such as 学生 into the SQL; if no row comes back, the count is -1.
        EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM " + lib.db().dialect().quoteIdent(table)));
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    // A workbook with the sheets 学生 (2 rows) and 课程 (1 row).
    QString writeWorkbook()
    {
        lxw_workbook *wb = workbook_new(QFile::encodeName(file("book.xlsx")).constData());
        lxw_worksheet *a = workbook_add_worksheet(wb, "学生");
        worksheet_write_string(a, 0, 0, "姓名", nullptr);
        worksheet_write_string(a, 1, 0, "张三", nullptr);
        worksheet_write_string(a, 2, 0, "李四", nullptr);
        lxw_worksheet *b = workbook_add_worksheet(wb, "课程");
        worksheet_write_string(b, 0, 0, "课程", nullptr);
        worksheet_write_string(b, 1, 0, "语文", nullptr);
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file("book.xlsx");
    }

    // Members are built in declaration order, so the database and the prompter exist before the
    // window's constructor takes them.
    TestDatabase lib{Engine::Sqlite};
    ScriptedPrompter prompter;
    TfrmImportTable window{lib.db(), prompter};
    QTemporaryDir dir;
};

TEST_F(TfrmImportTableTest, ATableOfAWorkbookUnderItsOwnName)
{
    ASSERT_TRUE(window.setSourceFile(writeWorkbook()));
    auto *tables = child<QListWidget>("tableList");
    ASSERT_EQ(tables->count(), 2);
    // Row 1 is the second sheet, 课程, and selecting it fills the target name with it.
    tables->setCurrentRow(1);
    EXPECT_EQ(child<QLineEdit>("targetEdit")->text(), "课程");
    EXPECT_TRUE(child<QCheckBox>("copyCheck")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("autoIdCheck")->isEnabled());
    click("startButton");
    // The success message includes the count of the one imported record.
    EXPECT_EQ(texts(), QStringList({"数据表\"课程\"导入成功,导入记录1!"}));
    EXPECT_EQ(count("课程"), 1);
}

TEST_F(TfrmImportTableTest, AnExistingTableIsReplacedOnlyWhenTheUserAgrees)
{
    writeBytes(file("student.csv"), "a\n1\n2\n");
    ASSERT_TRUE(window.setSourceFile(file("student.csv")));
    // The target defaults to the file's base name in capitals.
    EXPECT_EQ(child<QLineEdit>("targetEdit")->text(), "STUDENT");
    click("startButton");
    ASSERT_EQ(count("STUDENT"), 2);

    // The new file has one row, so a count still at 2 after the refusal shows that nothing was
    // imported.
    writeBytes(file("student.csv"), "a\n1\n");
    ASSERT_TRUE(window.setSourceFile(file("student.csv")));
    prompter.answerNext(Answer::No);
    click("startButton");
    EXPECT_EQ(prompter.shown().last().text, TableImport::existsQuestion("STUDENT"));
    EXPECT_EQ(prompter.shown().last().caption, "系统提示！");
    EXPECT_EQ(count("STUDENT"), 2) << "no: nothing imported, no report";

    prompter.answerNext(Answer::Yes);
    // With the copy box cleared and the replace accepted, the table is recreated without data and
    // the message carries no count.
    child<QCheckBox>("copyCheck")->setChecked(false);
    click("startButton");
    EXPECT_EQ(prompter.shown().last().text, "数据表\"STUDENT\"导入成功!");
    EXPECT_EQ(count("STUDENT"), 0);
}

TEST_F(TfrmImportTableTest, AllTablesAndRefusedNames)
{
    ASSERT_TRUE(window.setSourceFile(writeWorkbook()));
    child<QListWidget>("tableList")->setCurrentRow(0);
    // A usys_ target name is refused with a message, and no table is created.
    child<QLineEdit>("targetEdit")->setText("usys_Users");
    click("startButton");
    EXPECT_EQ(prompter.shown().last().kind, Kind::Message);
    EXPECT_FALSE(lib.db().tableExists("usys_Users"));

    // With allCheck set, both sheets are imported into tables under their own names.
    child<QCheckBox>("allCheck")->setChecked(true);
    click("startButton");
    EXPECT_EQ(prompter.shown().last().text, "共导入数据表2个!");
    EXPECT_EQ(count("学生"), 2);
    EXPECT_EQ(count("课程"), 1);
}

TEST_F(TfrmImportTableTest, PreviewAndUnreadableFiles)
{
    ASSERT_TRUE(window.setSourceFile(writeWorkbook()));
    child<QListWidget>("tableList")->setCurrentRow(0);
    click("previewButton");
    EXPECT_EQ(child<QPushButton>("previewButton")->text(), "不显示数据表");
    // Showing the preview widens the window from 373 to 525.
    EXPECT_EQ(window.width(), 525);
    EXPECT_EQ(child<QTableWidget>("preview")->rowCount(), 2);
    click("previewButton");
    EXPECT_EQ(window.width(), 373);

    writeBytes(file("bad.xls"), "not a workbook");
    // An unreadable file returns false, shows a message naming the file and empties a table list
    // that held two sheets.
    EXPECT_FALSE(window.setSourceFile(file("bad.xls")));
    EXPECT_TRUE(prompter.shown().last().text.contains("bad.xls"));
    EXPECT_EQ(child<QListWidget>("tableList")->count(), 0);
}

} // namespace
