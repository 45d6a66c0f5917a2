/*
 * Renders the main screens on the demo library and checks a few layout facts along the way. It
 * covers the main window in its styles, with and without a library, the login, settings and
 * connection dialogs, grid windows, print preview and set-up, system windows, data forms, and a
 * grid with its form. Tests that need the shell log in through test::logIn on a window from
 * test::mainWindow; the others open the library file directly and set the user by hand. Modal
 * dialogs are handled by test::onModal handlers installed before the call that opens them.
 */
#include "app/CurrentResource.h"
#include "app/ui/MainBars.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ResourceOpener.h"
#include "app/ui/ResourceShell.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSysSet.h"
#include "catalog/LibraryFile.h"
#include "catalog/ui/ResourceTreeView.h"
#include "catalog/ui/TfrmConnectdb.h"
#include "catalog/ui/TfrmOrder.h"
#include "form/ui/TfrmMdiChildNew.h"
#include "app/GridHandOver.h"
#include "grid/ui/ClassificationPane.h"
#include "dictionary/ui/TfrmCode.h"
#include "dictionary/ui/TfrmCode1.h"
#include "dictionary/ui/TfrmDict.h"
#include "grid/GridTableModel.h"
#include "grid/ui/TfrmDBGrid.h"
#include "messaging/ui/TfrmLog.h"
#include "messaging/ui/TfrmOnline.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"
#include "reports/ui/TfrmPrintSet.h"
#include "support/ModalDialog.h"
#include "platform/Query.h"
#include "security/ui/TfrmLogin.h"
#include "security/ui/TfrmUserManger.h"
#include "ScreenShots.h"

#include <QApplication>
#include <QDir>
#include <QAction>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace vek;
using vek::test::logIn;
using vek::test::mainWindow;
using vek::test::render;

TEST(Screens, MainWindowAfterLogin)
{
    test::DemoFixture f;
    const auto window = mainWindow(f, 1100, 720);
    TfrmMain &main = *window;
    ASSERT_TRUE(logIn(main, f));
    // Style 3 gives the main-tree picture and style 0 the main-outlook picture, and the menu bar
    // and tool bar must be visible in these styles.
    main.setStyleIndex(3);
    render(main, "main-tree");
    EXPECT_TRUE(main.menus().systemMenuBar()->isVisible());
    EXPECT_TRUE(main.menus().toolBar()->isVisible());
    main.setStyleIndex(0);
    render(main, "main-outlook");
    // The first trigger attaches the resource menu for its picture; the same action is triggered
    // again before the order dialog is built.
    main.action("actMenuManage")->trigger();
    render(main, "main-resource-menu");
    ASSERT_TRUE(main.bars().resourceMenuAttached());
    main.action("actMenuManage")->trigger();
    ResourceTreeView *tree = main.shell().treeView();
    ASSERT_FALSE(tree->model().roots.isEmpty());
    // The order dialog works on the first root of the resource tree, which must exist.
    TfrmOrder order(tree->ops(), tree->model().roots.first().ref, &main);
    render(order, "order");
    f.prompter.answerNext(Prompter::Answer::Yes);
}

// Without a library, at start and after "关闭": the menu and the tool bar lead on.
TEST(Screens, MainWindowWithoutALibrary)
{
    test::DemoFixture f;
    const auto window = mainWindow(f, 1100, 720);
    TfrmMain &main = *window;
    // Rendered before any login, with no library open.
    render(main, "main-no-library");
    EXPECT_TRUE(main.menus().systemMenuBar()->isVisible());
    EXPECT_TRUE(main.menus().toolBar()->isVisible());

    ASSERT_TRUE(logIn(main, f));
    // The Yes is queued before closing, so any question asked by actCloseLibrary gets it.
    f.prompter.answerNext(Prompter::Answer::Yes);
    main.action("actCloseLibrary")->trigger();
    ASSERT_FALSE(f.db.isOpen());
    render(main, "main-closed");
    EXPECT_TRUE(main.menus().systemMenuBar()->isVisible());
    f.prompter.answerNext(Prompter::Answer::Yes);
}

TEST(Screens, LoginDialog)
{
    test::DemoFixture f;
    // Only the library file is opened; the login dialog is built on it without a main window.
    ASSERT_TRUE(OpenLibraryFile(f.db, f.libraryPath(), f.prompter));
    TfrmLogin dlg(*f.ctx);
    render(dlg, "login");
}

TEST(Screens, SettingsAndConnectionDialogs)
{
    test::DemoFixture f;
    ASSERT_TRUE(OpenLibraryFile(f.db, f.libraryPath(), f.prompter));
    // The settings dialog is given a current user, set here to admin at level 0.
    f.ctx->user = CurrentUser{"admin", 0, {}, false};
    TfrmSysSet settings(*f.ctx, f.dir.path());
    render(settings, "settings");
    TfrmConnectdb connect(f.db, *f.ini, f.prompter, {true, true});
    render(connect, "connect");
}

TEST(Screens, GridApplication)
{
    test::DemoFixture f;
    // Stores one calculated column for 学生档案 in the ini, written as name:expression, here 年龄
    // computed from now-出生日期.
    f.ini->setInt("学生档案", "CalcFieldCount", 1);
    f.ini->setValue("学生档案", "CalcField0", "年龄:now-出生日期");
    const auto window = mainWindow(f, 1280, 760);
    TfrmMain &main = *window;
    ASSERT_TRUE(logIn(main, f));
    main.setStyleIndex(3);
    auto *grid = qobject_cast<TfrmDBGrid *>(main.shell().opener().openShown(QStringLiteral("学生档案")));
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join("\n").toStdString();
    grid->session().waitLoaded(); // the picture shows the tree and the footers
    // The find bar is opened before the grid picture is taken, so the picture includes it.
    grid->toggleFindBar();
    render(main, "grid");
    // The geometry is compared after rendering, when both bars have been laid out.
    EXPECT_GE(main.menus().gridToolBar()->geometry().top(), main.menus().toolBar()->geometry().bottom())
        << "the grid tool bar has a row of its own";
    grid->toggleRetrieval();
    render(main, "grid-retrieval");

    auto *school = qobject_cast<TfrmDBGrid *>(main.shell().opener().openShown(QStringLiteral("学生升级")));
    ASSERT_NE(school, nullptr) << f.prompter.texts().join("\n").toStdString();
    school->session().waitLoaded();
    // The classification tree of 学生升级 must have children; its first child's value is selected for
    // the grid-school picture.
    ASSERT_FALSE(school->classification()->rootNode().children.isEmpty());
    school->classification()->selectValue({school->classification()->rootNode().children.first().value});
    render(main, "grid-school");
    f.prompter.answerNext(Prompter::Answer::Yes);
}

TEST(Screens, PrintPreviewAndSetUp)
{
    test::DemoFixture f;
    const auto window = mainWindow(f, 1100, 720);
    TfrmMain &main = *window;
    ASSERT_TRUE(logIn(main, f));
    auto *grid = qobject_cast<TfrmDBGrid *>(main.shell().opener().openShown(QStringLiteral("学生档案")));
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join("\n").toStdString();
    grid->session().waitLoaded();
    bool previewed = false, setUp = false;
    // The set-up handler rejects its dialog after rendering it, so printSetUp returns with the
    // dialog dismissed.
    test::onModal([&](QDialog *dlg) {
        auto *set = qobject_cast<TfrmPrintSet *>(dlg);
        ASSERT_NE(set, nullptr);
        setUp = true;
        set->resize(560, 360);
        render(*set, "print-setup");
        dlg->reject();
    });
    grid->printSetUp();
    test::onModal([&](QDialog *dlg) {
        auto *preview = qobject_cast<TfrmPreviewDbGrid *>(dlg);
        ASSERT_NE(preview, nullptr);
        previewed = true;
        preview->setWindowState(Qt::WindowNoState);
        preview->resize(1000, 1000);
        // startBuild is called by hand before rendering, so the picture holds built pages.
        preview->startBuild();
        render(*preview, "print-preview");
        dlg->accept();
    });
    grid->printPreview();
    // Both flags confirm that each handler ran on a dialog of the expected type.
    EXPECT_TRUE(setUp);
    EXPECT_TRUE(previewed);
    f.prompter.answerNext(Prompter::Answer::Yes);
}

TEST(Screens, SystemWindows)
{
    test::DemoFixture f;
    const auto window = mainWindow(f, 1100, 720);
    ASSERT_TRUE(logIn(*window, f));
    // A few resources opened, so the log has entries of several kinds.
    for (const char *title : {"学生档案", "教师档案"})
        window->shell().opener().openShown(QString::fromUtf8(title));

    TfrmUserManger users(*f.ctx);
    ASSERT_TRUE(users.reload());
    render(users, "user-manager");

    TfrmLog log(*f.ctx);
    ASSERT_TRUE(log.load());
    log.resize(900, 520);
    log.waitLoaded();
    render(log, "log");
    EXPECT_GT(log.model().rowCount(), 2);

    TfrmDict dict(*f.ctx);
    ASSERT_TRUE(dict.load());
    dict.chooseSet(QStringLiteral("学生档案"));
    render(dict, "dictionary");
    EXPECT_GT(dict.model().rowCount(), 0);

    TfrmCode1 lists(*f.ctx, QStringLiteral("学生档案"));
    ASSERT_TRUE(lists.load());
    render(lists, "choice-lists");
    EXPECT_GT(lists.pages()->count(), 1);

    TfrmCode codes(*f.ctx, QStringLiteral("学生档案"));
    ASSERT_TRUE(codes.load());
    render(codes, "code-tables");
    EXPECT_GT(codes.pages()->count(), 0);

    TfrmOnline online(*f.ctx);
    ASSERT_TRUE(online.refresh());
    render(online, "online-users");
    // Exactly one user is online: the admin logged in by this test.
    EXPECT_EQ(online.onlineCount(), 1);
}

TEST(Screens, DataForms)
{
    test::DemoFixture f;
    // The library is opened directly as a SQLite file with the user set by hand, so the forms open
    // without the main window.
    f.db.openSqliteFile(f.libraryPath());
    f.ctx->user.name = "admin";
    f.ctx->user.level = 0;
    {
        TfrmMdiChildNew form(*f.ctx, FormResource::read(f.db, test::resourceOf(f, "学生卡片")));
        form.open();
        form.session().grid().waitLoaded();
        render(form, "form-student");
        // Index 1 is the form's second page.
        form.pages()->setCurrentIndex(1);
        render(form, "form-student-page2");
        form.reject();
    }
    // The teacher form is rendered without waiting for its grid to load.
    TfrmMdiChildNew teachers(*f.ctx, FormResource::read(f.db, test::resourceOf(f, "教师卡片")));
    teachers.open();
    render(teachers, "form-teacher");
    teachers.reject();
}

TEST(Screens, GridWithItsDataForm)
{
    test::DemoFixture f;
    const auto window = mainWindow(f, 1280, 760);
    TfrmMain &main = *window;
    ASSERT_TRUE(logIn(main, f));
    const int id = Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = :HostTitle", {{":HostTitle", "学生卡片"}}).toInt();
    // The resource is opened as a grid and then fetched back by its id through openWindow.
    main.shell().opener().openResource(id, QStringLiteral("学生卡片"), Picture::Grid);
    auto *grid = qobject_cast<TfrmDBGrid *>(main.shell().opener().openWindow(id));
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join("\n").toStdString();
    grid->session().waitLoaded();
    // Record 3 is made current before actDetail is triggered below.
    grid->moveTo(3);
    main.show();
    QApplication::processEvents();
    bool shown = false;
    test::onModal([&](QDialog *dlg) {
        // The form over the main window, as the user sees them.
        QPixmap shot = main.grab();
        const QPixmap form = dlg->grab();
        QPainter p(&shot);
        // Centres the form on the main window shot; for a shot 1280 wide and a form 900 wide, x =
        // (1280 - 900) / 2 = 190.
        p.drawPixmap((shot.width() - form.width()) / 2, (shot.height() - form.height()) / 2, form);
        p.end();
        QDir().mkpath(VEK_SCREENS_DIR);
        shown = shot.save(QDir(VEK_SCREENS_DIR).filePath("grid-with-form.png"));
        dlg->reject();
    });
    grid->action("actDetail")->trigger();
    // shown is true only if the combined picture was saved.
    EXPECT_TRUE(shown);
}

