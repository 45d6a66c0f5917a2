/*
 * Tests importing files into a grid window through its import actions, with a scripted open
 * chooser in place of the file dialog. Each imported record passes the dictionary's rules, so
 * read-only fields stay empty and a duplicate unique value is refused. The first refusal ends the
 * import, and a summary reports how many records were added. A CSV file written by the grid's own
 * export imports back unchanged.
 */
#include "GridWindowFixture.h"

#include <QAction>
#include <QFile>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

using namespace vek;

namespace {

class GridImportWindow : public test::GridWindowTest {
protected:
    // Writes the bytes into the test's temporary folder and returns the path; a failed open is
    // recorded without ending the test.
    QString writeCsv(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(GridImportWindow, AppendsThroughTheRulesAndStopsAtARefusedRecord)
{
    // Makes 入学成绩 read-only in the dictionary, so the imported scores must not be stored.
    setDict("入学成绩", "readonly", true);
    auto grid = openGrid("学生档案");
    const int before = count();
    // The second record repeats a 学号 (unique): the first stays, the third never comes.
    const QString path = writeCsv("in.csv", "学号,姓名,性别,入学成绩\r\nT1,新甲,女,88\r\n2026001,新乙,男,70\r\nT3,新丙,女,60\r\n");
    QString filter;
    grid->setOpenChooser([&](const QString &offered) {
        filter = offered;
        return path;
    });
    grid->action("popImportAppend")->trigger();
    // The offered filter names each supported source type.
    for (const char *ext : {"*.db", "*.dbf", "*.xls", "*.xlsx", "*.csv"})
        EXPECT_TRUE(filter.contains(QString::fromLatin1(ext))) << ext;
    // Two messages: the refusal of the second record, then the summary.
    ASSERT_EQ(f.prompter.shown().size(), 2) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_TRUE(f.prompter.shown()[0].text.contains("不能重复")) << f.prompter.shown()[0].text.toStdString();
    EXPECT_EQ(f.prompter.lastText(), "共导入1条数据");
    EXPECT_EQ(count(), before + 1);
    // The CSV's 学号 column fills field 编号, and T1's score of 88 is dropped.
    EXPECT_EQ(count(q("编号") + " = 'T1' AND " + q("性别") + " = '女' AND " + q("入学成绩") + " IS NULL"), 1)
        << "a read-only field is not filled";
    EXPECT_TRUE(grid->table()->isEnabled());
    grid->session().waitLoaded();
    EXPECT_EQ(grid->session().records().rowCount(), before + 1) << "the grid shows the new record";

    // Cancelling the file dialog does nothing.
    f.prompter.clear();
    // An empty path means the dialog was cancelled.
    grid->setOpenChooser([](const QString &) { return QString(); });
    grid->action("popImportInsert")->trigger();
    EXPECT_TRUE(f.prompter.shown().isEmpty());
}

TEST_F(GridImportWindow, TheGridsOwnCsvExportImportsBackWithEveryColumn)
{
    auto grid = openGrid("学生档案");
    // Each row's kept fields joined by '|', ordered by 编号 so insertion order does not matter.
    const auto snapshot = [&] {
        QStringList rows;
        Query query(f.db, "SELECT * FROM " + q("学生档案") + " ORDER BY " + q("编号"));
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < query.record().count(); ++i) {
                // The key is the table's own; 备注 is no column of this grid, so not exported;
                // a CSV file carries no pictures or attached files (nor their extensions).
                const QString name = query.record().fieldName(i);
                static const QStringList skipped = {"id", "备注", "照片", "档案", "档案kzm"};
                if (!skipped.contains(name, Qt::CaseInsensitive))
                    cells << query.value(i).toString();
            }
            rows << cells.join('|');
        }
        return rows;
    };
    const QStringList before = snapshot();
    const QString path = m_dir.filePath("学生.csv");
    grid->setSaveChooser([&](const QStringList &filters) {
        return std::pair<QString, int>(path, int(filters.indexOf("CSV格式(*.csv)")));
    });
    f.prompter.answerNext(Prompter::Answer::No);
    grid->exportData();
    // The records go, and come back from the file.
    Query::run(f.db, "DELETE FROM " + q("学生档案"));
    grid->refreshDisplay();
    f.prompter.clear();
    grid->setOpenChooser([&](const QString &) { return path; });
    grid->action("popImportAppend")->trigger();
    EXPECT_EQ(f.prompter.texts(), QStringList{QString("共导入%1条数据").arg(before.size())});
    // Every exported field comes back with the same value.
    EXPECT_EQ(snapshot(), before);
}
