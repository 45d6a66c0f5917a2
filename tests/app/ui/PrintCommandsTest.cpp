/*
 * Checks that the main window's print commands are disabled without a window and enabled once a
 * grid is open. Preview and print must build a report over every row of the grid's table. Each
 * command's dialog is handled by an onModal callback set before the trigger.
 */
#include "MainWindowFixture.h"
#include "app/ui/ResourceOpener.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"
#include "reports/ui/TfrmPrintSet.h"

#include <QMdiArea>

using namespace vek;

namespace {

class PrintCommands : public test::MainWindowTest {};

} // namespace

// The main window's print commands reach the current grid through the record-window frame.
TEST_F(PrintCommands, MenusPreviewAndSetUpTheCurrentGrid)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    main->show();
    for (const char *name : {"actPrintPreview", "actPrint", "actPrintSetup"})
        EXPECT_FALSE(enabled(name)) << name << " with no window";
    ASSERT_NE(main->shell().opener().openShown("学生档案"), nullptr) << f.prompter.texts().join("\n").toStdString();
    for (const char *name : {"actPrintPreview", "actPrint", "actPrintSetup"})
        EXPECT_TRUE(enabled(name)) << name;

    for (const char *name : {"actPrintPreview", "actPrint"}) {
        // records stays -1 if no preview dialog appears. The dialog builds its report, and the
        // report's record count must equal the table's row count.
        int records = -1;
        test::onModal([&](QDialog *dlg) {
            if (auto *w = qobject_cast<TfrmPreviewDbGrid *>(dlg)) {
                w->startBuild();
                records = w->report().layout()->recordCount();
                w->accept();
            }
        });
        main->action(name)->trigger();
        EXPECT_EQ(records, count("SELECT count(*) FROM 学生档案")) << name;
    }
    QString title;
    test::onModal([&](QDialog *dlg) {
        title = dlg->windowTitle();
        dlg->reject();
    });
    // Print setup opens its own dialog, whose title is captured before it is rejected. No prompt
    // appears along the way.
    main->action("actPrintSetup")->trigger();
    EXPECT_EQ(title, "表格打印设置");
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join("\n").toStdString();
}
