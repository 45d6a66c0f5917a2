/*
 * Tests exporting a grid window's records to a file the user picks. A scripted save chooser stands
 * in for the file dialog and returns a path and a filter index. The fixture's prompter records
 * each message and answers the offer to open the new file. The tests check the filters offered,
 * and that CSV output holds only the visible columns and every record. They also check that
 * workbook dates are stored as numbers, and that a failed write or a missing right is reported as
 * such.
 */
#include "GridWindowFixture.h"
#include "platform/Csv.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>

using namespace vek;

namespace {

class GridExport : public test::GridWindowTest {};

} // namespace

TEST_F(GridExport, WritesTheShownColumnsAndAllRecordsThenOffersToOpen)
{
    auto grid = openGrid("学生档案");
    QHeaderView *header = grid->table()->horizontalHeader();
    // logicalIndex(1) is the model column shown second, whatever its model position, so its header
    // text can be looked up later.
    const int hidden = header->logicalIndex(1);
    header->hideSection(hidden);
    QTemporaryDir dir;
    QStringList offered;
    grid->setSaveChooser([&](const QStringList &filters) {
        offered = filters;
        // The path has no extension; the expected path below ends in .csv, so the extension comes
        // from the chosen filter.
        return std::pair<QString, int>(dir.filePath("学生"), int(filters.indexOf("CSV格式(*.csv)")));
    });
    // Answers the one question the export asks, whether to open the new file, with No.
    f.prompter.answerNext(Prompter::Answer::No);
    grid->action("popExport")->trigger();
    EXPECT_EQ(offered, QStringList({"纯文本(*.txt)", "Web页(*.htm)", "RTF格式(*.rtf)", "Excel文档(*.xlsx)",
                                    "CSV格式(*.csv)", "Word文档(*.docx)", "XML文档(*.xml)"}));
    const QString path = dir.filePath("学生.csv");
    ASSERT_EQ(f.prompter.shown().size(), 1) << f.prompter.texts().join("\n").toStdString();
    EXPECT_EQ(f.prompter.shown().first().caption, "系统提示！");
    EXPECT_EQ(f.prompter.lastText(), path + "文件已生成!打开吗？");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = Csv::parse(QStringDecoder("GB18030")(file.readAll()));
    // One header row plus one row per table record, since count() without a condition counts every
    // row, not only those already loaded.
    ASSERT_EQ(rows.size(), count() + 1);
    const QAbstractItemModel *model = grid->table()->model();
    EXPECT_FALSE(rows[0].contains(model->headerData(hidden, Qt::Horizontal).toString()));
    int shown = 0;
    // Counts every column the header leaves visible, including any the window itself hid.
    for (int c = 0; c < model->columnCount(); ++c)
        shown += header->isSectionHidden(c) ? 0 : 1;
    EXPECT_EQ(rows[0].size(), shown);
    EXPECT_LT(shown, model->columnCount() - 1) << "the demo's extension column is hidden as well";
    // The first data cell is the first record's value in the column the header shows first.
    EXPECT_EQ(rows[1][0], model->index(0, header->logicalIndex(0)).data().toString());
}

TEST_F(GridExport, AWorkbookHoldsDatesAsDates)
{
    // A workbook is a zip archive, and the test reads its first sheet's XML through unzip.
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "no unzip to read the workbook";
    auto grid = openGrid("学生档案");
    QTemporaryDir dir;
    grid->setSaveChooser([&](const QStringList &filters) {
        // The test reads back exactly this name, so a name already ending in the extension, even
        // in upper case, gets none added.
        return std::pair<QString, int>(dir.filePath("学生.XLSX"), int(filters.indexOf("Excel文档(*.xlsx)")));
    });
    f.prompter.answerNext(Prompter::Answer::No);
    grid->exportData();
    QProcess unzip;
    unzip.start("unzip", {"-p", dir.filePath("学生.XLSX"), "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The first record's birthday, 2013-05-11 in the demo, is Excel day 41405.
    const QString birthday = grid->session().model().index(0, column(*grid, "出生日期")).data().toString();
    ASSERT_EQ(birthday, "2013-05-11");
    // A `<v>` holding the serial number shows the cell is numeric rather than the date's text.
    EXPECT_TRUE(sheet.contains("<v>41405</v>")) << sheet.left(2000).toStdString();
}

TEST_F(GridExport, FailuresAndRefusalsAreToldAsSuch)
{
    auto grid = openGrid("学生档案");
    grid->setSaveChooser([&](const QStringList &filters) {
        // A folder that does not exist makes the write fail; the message names the path with .csv
        // added.
        return std::pair<QString, int>("/nonexistent-folder/x", int(filters.indexOf("CSV格式(*.csv)")));
    });
    grid->exportData();
    ASSERT_EQ(f.prompter.shown().size(), 1);
    EXPECT_TRUE(f.prompter.lastText().startsWith("文件未能生成：/nonexistent-folder/x.csv"));
    // The failure is a plain message, not a question about opening the file.
    EXPECT_EQ(f.prompter.shown().first().kind, ScriptedPrompter::Shown::Kind::Message);

    teacherWithout("学生档案", Right::Export);
    auto limited = openGrid("学生档案");
    EXPECT_FALSE(limited->action("popExport")->isEnabled());
    bool asked = false;
    limited->setSaveChooser([&](const QStringList &) {
        asked = true;
        return std::pair<QString, int>();
    });
    f.prompter.clear();
    limited->exportData();
    // Without the Export right the save chooser is never asked, and one refusal message is all
    // that shows.
    EXPECT_FALSE(asked);
    EXPECT_EQ(f.prompter.texts(), QStringList({"你没有输出的权利！"}));
}
