/*
 * Checks that the system windows and the code and list maintenance windows open for a system user
 * by every route, and for no one else by any route. A route is a callable: a main-window action,
 * openByTitle, or openResource with a picture kind. opened() runs the route with an onModal
 * handler that records the dialog's objectName and rejects it, and returns an empty string when no
 * dialog came up. For other users, each test enables the action by hand, so the command's own
 * check has to refuse. The no-rights message must then be the last prompt.
 */
#include "analysis/ui/StudentsWindowFixture.h"
#include "app/ui/MainWindowFixture.h"

#include "catalog/ResourceTree.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;

namespace {

// The windows for system users only: user management, the log, the online users and the
// dictionary.
class SystemWindows : public test::MainWindowTest {
protected:
    // The objectName of the modal window a route opened, or "" when none opened.
    template <typename Route>
    QString opened(Route route)
    {
        QString name;
        test::onModal([&](QDialog *dlg) {
            name = dlg->objectName();
            dlg->reject();
        });
        route();
        // When nothing opened, the handler is still waiting: let it lapse before name goes.
        QCoreApplication::processEvents();
        return name;
    }

    struct Entry {
        const char *title, *action, *window;
    };
    // Each entry ties a catalog title to a main-window action name and to the objectName of the
    // dialog that all three routes must open.
    static constexpr Entry kEntries[] = {{"用户管理", "actUserManage", "TfrmUserManger"},
                                         {"操作日志", "actLog", "TfrmLog"},
                                         {"在线用户", "actOnlineUsers", "TfrmOnline"},
                                         {"数据字典", "actDictionary", "TfrmDict"}};
};

} // namespace

TEST_F(SystemWindows, EveryRouteOpensThemForASystemUser)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    for (const Entry &e : kEntries) {
        const QString title = QString::fromUtf8(e.title);
        EXPECT_TRUE(enabled(e.action)) << e.action;
        EXPECT_EQ(opened([&] { main->action(e.action)->trigger(); }), e.window) << "menu";
        EXPECT_EQ(opened([&] { main->shell().openByTitle(title); }), e.window) << "by title";
        // openResource gets id 1 for every entry with the Module picture, so the window it opens
        // has to follow the title.
        EXPECT_EQ(opened([&] { main->shell().openResource(1, title, Picture::Module); }), e.window) << "tree";
    }
    // None of the routes may show any prompt for admin.
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join("\n").toStdString();
}

TEST_F(SystemWindows, NoRouteOpensThemForOthers)
{
    ASSERT_TRUE(openAs("teacher", "teacher"));
    for (const Entry &e : kEntries) {
        const QString title = QString::fromUtf8(e.title);
        EXPECT_FALSE(enabled(e.action)) << e.action;
        // The command checks too, not only the menu.
        main->action(e.action)->setEnabled(true);
        // Every entry is tried through all three routes, each expected to refuse on its own.
        for (auto route : std::initializer_list<std::function<void()>>{
                 [&] { main->action(e.action)->trigger(); }, [&] { main->shell().openByTitle(title); },
                 [&] { main->shell().openResource(1, title, Picture::Module); }}) {
            // Cleared so that lastText belongs to this route alone.
            f.prompter.clear();
            EXPECT_EQ(opened(route), "") << e.title;
            EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！") << e.title;
        }
    }
}

namespace {

// The lists and code tables of the grid window shown.
class CodeMaintenance : public test::StudentsWindowTest {
protected:
    // The list and choices actions both open TfrmCode1; code maintenance opens TfrmCode.
    static constexpr std::pair<const char *, const char *> kActions[] = {
        {"actListMaintain", "TfrmCode1"}, {"actChoices", "TfrmCode1"}, {"actCodeMaintain", "TfrmCode"}};
    QString opened(const char *action)
    {
        QString name;
        test::onModal([&](QDialog *dlg) {
            // The window title is recorded too, so the test can check that it starts with the
            // grid's table name.
            name = dlg->objectName() + "|" + dlg->windowTitle();
            dlg->reject();
        });
        main->action(action)->trigger();
        QCoreApplication::processEvents();
        return name;
    }
    QString openedFromTree(int picture)
    {
        QString name;
        test::onModal([&](QDialog *dlg) {
            name = dlg->objectName();
            dlg->reject();
        });
        // The picture passed with the 学生卡片 resource decides which maintenance window comes up.
        main->shell().openResource(idOf("学生卡片"), "学生卡片", picture);
        QCoreApplication::processEvents();
        return name;
    }
};

} // namespace

TEST_F(CodeMaintenance, ASystemUserReachesThemFromTheGrid)
{
    ASSERT_NE(openStudents(), nullptr);
    for (const auto &[action, window] : kActions) {
        EXPECT_TRUE(enabled(action)) << action;
        // Each title begins with the grid's table name followed by '-'.
        EXPECT_TRUE(opened(action).startsWith(QString(window) + "|学生档案-")) << action;
    }
    EXPECT_EQ(openedFromTree(Picture::List), "TfrmCode1");
    EXPECT_EQ(openedFromTree(Picture::CodeTable), "TfrmCode");
}

TEST_F(CodeMaintenance, ConfirmedListsReachTheOpenGrid)
{
    ASSERT_NE(openStudents(), nullptr);
    // Reads the pick list that the open grid's column plan holds for a field, or an empty list
    // when the field is absent.
    auto listOf = [&](const QString &field) {
        for (const PlannedColumn &c : grid->session().plan().columns)
            if (c.field == field)
                return c.pickList;
        return QStringList{};
    };
    ASSERT_EQ(listOf("性别"), (QStringList{"男", "女"}));
    // The tab titled 性别 gets a third line and the dialog is accepted. The open grid's plan must
    // then carry the new list without being reopened.
    test::onModal([&](QDialog *dlg) {
        auto *tabs = dlg->findChild<QTabWidget *>("pages");
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "性别")
                tabs->widget(i)->findChild<QPlainTextEdit *>()->setPlainText("男\n女\n其他");
        dlg->findChild<QPushButton *>("btnOk")->click();
    });
    main->action("actListMaintain")->trigger();
    EXPECT_EQ(listOf("性别"), (QStringList{"男", "女", "其他"}));
}

TEST_F(CodeMaintenance, NoRouteOpensThemForOthers)
{
    ASSERT_NE(openStudents("teacher"), nullptr);
    for (const auto &[action, window] : kActions) {
        EXPECT_FALSE(enabled(action)) << action;
        main->action(action)->setEnabled(true);
        f.prompter.clear();
        EXPECT_EQ(opened(action), "") << action;
        EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！") << action;
    }
    // The tree routes, too, open nothing for a teacher and show some message instead.
    for (int picture : {int(Picture::List), int(Picture::CodeTable)}) {
        f.prompter.clear();
        EXPECT_EQ(openedFromTree(picture), "");
        EXPECT_FALSE(f.prompter.lastText().isEmpty());
    }
}
