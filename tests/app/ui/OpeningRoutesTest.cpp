/*
 * Checks that opening a catalog resource through the outlook bar, by title or by id reaches the
 * same rows and applies the same permission checks. addResource copies the 学生档案 catalog row under
 * a new title, kind and share flag. watch registers, for one kind, a handler that only records the
 * ids it is given. That way forms and external entries are observed without being opened. Grids go
 * through the real opener and are checked through the active MDI subwindow.
 */
#include "MainWindowFixture.h"

#include "app/CurrentResource.h"
#include "app/ShellSession.h"
#include "app/ui/ResourceOpener.h"
#include "app/ui/ResourceViews.h"
#include "catalog/ResourceTree.h"
#include "catalog/ui/OutlookBar.h"
#include "catalog/ui/ResourceTreeView.h"
#include "grid/ui/TfrmDBGrid.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

using namespace vek;

namespace {

// The routes a resource is opened by (tree, outlook bar, title) reach the same rows with
// the same checks.
class OpeningRoutes : public test::MainWindowTest {
protected:
    // A catalog row over the students' table, of the given kind, under 学生管理.
    int addResource(const QString &title, const QString &flag, bool shared = true)
    {
        // INSERT … SELECT copies FirstTable and parent from the 学生档案 row. child is fixed to '0999'
        // and Owner to admin, and ShareFlag binds the shared argument.
        Query::run(f.db,
                   "INSERT INTO usys_system (AppTitle, FirstTable, Flag, parent, child, ShareFlag, Owner) "
                   "SELECT :HostT, FirstTable, :HostF, parent, '0999', :HostS, 'admin' FROM usys_system "
                   "WHERE AppTitle = '学生档案'",
                   {{":HostT", title}, {":HostF", flag}, {":HostS", shared}});
        // The new row's id is read back as the largest id in the catalog.
        return count("SELECT max(id) FROM usys_system");
    }
    ResourceOpener &opener() { return main->shell().opener(); }
    TfrmDBGrid *activeGrid()
    {
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        // Returns null when no subwindow is active or the active one is not a grid.
        return sub ? qobject_cast<TfrmDBGrid *>(sub->widget()) : nullptr;
    }
    // Kinds whose opening the tests only watch: an external entry would start a program.
    void watch(ResourceKind kind, QList<int> &opened)
    {
        // The handler captures opened by reference, so the list must outlive every open the test
        // performs.
        opener().kinds().addKind(kind, [&opened](const CurrentResource &r) { opened << r.id; });
    }
};

} // namespace

TEST_F(OpeningRoutes, ADataFormsOutlookButtonShowsItsTableInAGrid)
{
    main->show();
    ASSERT_TRUE(openAs("admin", "admin"));
    const int form = addResource(QStringLiteral("测试卡片"), "0");
    // The tree is rebuilt so that the new row gets its own outlook button.
    main->shell().views().rebuildTree();
    QList<int> forms;
    watch(ResourceKind::DataForm, forms);
    QToolButton *button = nullptr;
    // Buttons are matched on their "title" property, and the last match wins.
    for (QToolButton *b : main->shell().treeView()->outlookBar()->buttons())
        if (b->property("title").toString() == QStringLiteral("测试卡片"))
            button = b;
    ASSERT_NE(button, nullptr);
    button->click();
    // The outlook button of a data form shows its table in a grid, so the form handler sees
    // nothing, while the grid carries the form's own id.
    EXPECT_TRUE(forms.isEmpty()) << "the button opens the table, not the form";
    TfrmDBGrid *grid = activeGrid();
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join("\n").toStdString();
    EXPECT_EQ(grid->resourceId(), form);
    EXPECT_EQ(grid->session().resource().table, QStringLiteral("学生档案"));
}

TEST_F(OpeningRoutes, OpenByTitleReachesEveryKindOfCatalogResource)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    const int form = addResource(QStringLiteral("测试卡片"), "0");
    QList<int> forms, externals;
    watch(ResourceKind::DataForm, forms);
    watch(ResourceKind::External, externals);

    main->shell().openByTitle(QStringLiteral("学生档案"));
    EXPECT_NE(qobject_cast<TfrmDBGrid *>(opener().openWindow(idOf(QStringLiteral("学生档案")))), nullptr)
        << f.prompter.texts().join("\n").toStdString();

    main->shell().openByTitle(QStringLiteral("测试卡片"));
    // By title, a form opens as the form and an external entry opens through its kind, each
    // passing its id.
    EXPECT_EQ(forms, QList<int>{form}) << "a form by title opens as the form";

    main->shell().openByTitle(QStringLiteral("学校网站"));
    EXPECT_EQ(externals, QList<int>{idOf(QStringLiteral("学校网站"))});

    f.prompter.clear();
    main->shell().openByTitle(QStringLiteral("没有这个资源"));
    // An unknown title gets the permission message. The one 进入 log row for 测试卡片 comes from the
    // form opened by title earlier.
    EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！");
    EXPECT_EQ(count("SELECT count(*) FROM usys_log WHERE 类型 = '进入' AND 应用名称 = '测试卡片'"), 1);
}

TEST_F(OpeningRoutes, VisibilityIsCheckedByIdForEveryKind)
{
    // Same title as a resource the guest sees, but not shared with anyone.
    ASSERT_TRUE(openAs("guest", "guest"));
    // The twin has the visible row's title but is not shared. The title check alone would
    // therefore pass, so refusal must come from its id.
    const int hidden = addResource(QStringLiteral("学生档案"), "1", false);
    ASSERT_TRUE(f.ctx->shownResourceTitles.contains("学生档案"));
    QList<int> externals;
    watch(ResourceKind::External, externals);

    // Each case must be refused for the guest, whatever picture the call names; the entry site is
    // tried under two pictures.
    const struct {
        int id;
        QString title;
        int picture;
    } cases[] = {
        {idOf(QStringLiteral("学校网站")), QStringLiteral("学校网站"), Picture::Web},
        {idOf(QStringLiteral("学校网站")), QStringLiteral("学校网站"), Picture::FirstFilePicture},
        {hidden, QStringLiteral("学生档案"), Picture::Grid},
    };
    for (const auto &c : cases) {
        f.prompter.clear();
        main->shell().openResource(c.id, c.title, c.picture);
        EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！") << c.picture;
    }
    EXPECT_TRUE(externals.isEmpty());
    // No refused case reaches a handler or opens a window.
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    // By title the guest reaches the row it may see, not the hidden twin.
    f.prompter.clear();
    main->shell().openByTitle(QStringLiteral("学生档案"));
    // By title, the guest reaches the row it may see, and the hidden twin stays closed.
    EXPECT_NE(opener().openWindow(idOf(QStringLiteral("学生档案"))), nullptr) << f.prompter.texts().join("\n").toStdString();
    EXPECT_EQ(opener().openWindow(hidden), nullptr);
}

TEST_F(OpeningRoutes, WithoutALibraryTheUserIsAskedToLogInAgain)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    const int students = idOf(QStringLiteral("学生档案"));
    ASSERT_TRUE(main->shell().closeLibrary(false));
    ASSERT_FALSE(main->shell().session().libraryOpen());

    f.prompter.clear();
    main->shell().openByTitle(QStringLiteral("学生档案"));
    // Without a library, the first prompt asks for a login. The shell then reopens the last
    // library and logs in, but the resource window waits for the next try.
    EXPECT_EQ(f.prompter.texts().value(0), "请登录后使用本模块！");
    EXPECT_TRUE(main->shell().session().loggedIn()) << "the library last open asks who logs in";
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty()) << "the resource itself opens on the next try";

    // A login that is refused leaves the shell without a library, as before.
    ASSERT_TRUE(main->shell().closeLibrary(false));
    // With an unattended login that is refused, the same prompt appears and the library stays
    // closed.
    main->shell().setUnattendedLogin("admin", "wrong");
    f.prompter.clear();
    main->shell().openResource(students, QStringLiteral("学生档案"), Picture::Grid);
    EXPECT_EQ(f.prompter.texts().value(0), "请登录后使用本模块！");
    EXPECT_FALSE(main->shell().session().libraryOpen());
}
