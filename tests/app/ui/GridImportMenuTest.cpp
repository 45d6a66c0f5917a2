/*
 * Checks that the main menu's append command reaches the active grid window. It is disabled with
 * no window and enabled once 学生档案 is open. Importing a one-row file through the grid's chooser
 * then adds exactly one record.
 */
#include "MainWindowFixture.h"
#include "app/ui/ResourceOpener.h"
#include "grid/ui/TfrmDBGrid.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vek;

namespace {

class GridImportMenu : public test::MainWindowTest {};

} // namespace

// The main menu's "数据导入" reaches the current grid as its pop-up does.
TEST_F(GridImportMenu, AppendsToTheCurrentGrid)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    main->show();
    EXPECT_FALSE(enabled("actAppend")) << "with no window";
    auto *grid = dynamic_cast<TfrmDBGrid *>(main->shell().opener().openShown("学生档案"));
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join("\n").toStdString();
    EXPECT_TRUE(enabled("actAppend"));
    EXPECT_TRUE(enabled("actInsertData"));
    QTemporaryDir dir;
    const QString path = dir.filePath("in.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("学号,姓名\r\nM1,菜单甲\r\n");
    file.close();
    // The chooser is replaced so that no file dialog opens; it returns the prepared file whatever
    // it is asked.
    grid->setOpenChooser([&](const QString &) { return path; });
    const int before = count("SELECT count(*) FROM 学生档案");
    main->action("actAppend")->trigger();
    // The count in the message matches the single data line after the header.
    EXPECT_EQ(f.prompter.lastText(), "共导入1条数据");
    EXPECT_EQ(count("SELECT count(*) FROM 学生档案"), before + 1);
}
