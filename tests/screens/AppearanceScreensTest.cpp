/*
 * Sets the title font and adds a calculated column on the 学生档案 grid, rendering each dialog along
 * the way and the main window at the end. Each test::onModal handler is set up before the action
 * that opens its dialog. The handler fills the dialog in and clicks OK, and the font and view
 * flags show that each handler actually ran.
 */
#include "ScreenShots.h"

#include "app/ui/ResourceOpener.h"
#include "grid/ui/TfrmDBGrid.h"
#include "grid/ui/TfrmFont.h"
#include "grid/ui/TfrmGridField.h"
#include "support/ModalDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;

// The font dialog and both pages of the view chooser over 学生档案, then the grid with
// the fonts and a calculated column they set.
TEST(Screens, GridFontAndView)
{
    test::DemoFixture f;
    const auto window = test::mainWindow(f, 1100, 720);
    TfrmMain &main = *window;
    ASSERT_TRUE(test::logIn(main, f));
    auto *grid = qobject_cast<TfrmDBGrid *>(main.shell().opener().openShown(QStringLiteral("学生档案")));
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join("\n").toStdString();
    // Waits for the rows to load, so the dialogs and the final picture work on a filled grid.
    grid->session().waitLoaded();
    bool font = false, view = false;
    test::onModal([&](QDialog *dlg) {
        auto *dialog = qobject_cast<TfrmFont *>(dlg);
        ASSERT_NE(dialog, nullptr);
        font = true;
        dialog->findChild<QLineEdit *>("styleEdit")->setText(QStringLiteral("加粗"));
        dialog->findChild<QLineEdit *>("sizeEdit")->setText("10");
        test::render(*dialog, "grid-font");
        dialog->findChild<QPushButton *>("okButton")->click();
    });
    grid->action("popTitleFont")->trigger();
    test::onModal([&](QDialog *dlg) {
        auto *dialog = qobject_cast<TfrmGridField *>(dlg);
        ASSERT_NE(dialog, nullptr);
        view = true;
        test::render(*dialog, "grid-view-fields");
        // The second tab holds the calculated columns; confirmButton is clicked for the new column
        // before okButton closes the dialog.
        dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
        dialog->findChild<QPushButton *>("addButton")->click();
        dialog->findChild<QLineEdit *>("calcName")->setText(QStringLiteral("成绩加十"));
        dialog->findChild<QLineEdit *>("calcExpression")->setText(QStringLiteral("入学成绩+10"));
        test::render(*dialog, "grid-view-calculated");
        dialog->findChild<QPushButton *>("confirmButton")->click();
        dialog->findChild<QPushButton *>("okButton")->click();
    });
    grid->action("actView")->trigger();
    EXPECT_TRUE(font);
    EXPECT_TRUE(view);
    test::render(main, "grid-font-and-view");
    // Queues a Yes for the next prompter question, which can only come after the body, while the
    // main window is destroyed.
    f.prompter.answerNext(Prompter::Answer::Yes);
}
