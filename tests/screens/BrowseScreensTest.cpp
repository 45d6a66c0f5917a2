/*
 * Opens an Access file from the fixtures directory in the main window and renders its first data
 * table; the test is skipped where that file is absent. The table list must hold at least one
 * top-level item with one child, whose text names the table to open.
 */
#include "ScreenShots.h"

#include "app/ui/ResourceOpener.h"
#include "app/ui/ResourcePanel.h"

#include <QFile>
#include <QTreeWidget>

using namespace vek;

TEST(Screens, AnAccessFileBrowsed)
{
    const QString path = QStringLiteral(VEK_ACCESS_FIXTURES "/testV1997.mdb");
    if (!QFile::exists(path))
        GTEST_SKIP() << "no Access fixture here";
    test::DemoFixture f;
    const auto main = test::mainWindow(f, 1100, 720);
    ASSERT_TRUE(main->shell().openForeignFile(path)) << f.prompter.texts().join("\n").toStdString();
    QTreeWidget *list = main->resourcePanel()->dataTableList();
    ASSERT_GT(list->topLevelItemCount(), 0);
    ASSERT_GT(list->topLevelItem(0)->childCount(), 0);
    main->shell().openDataTable(list->topLevelItem(0)->child(0)->text(0));
    test::render(*main, "browse-access");
}
