/*
 * Exercises the resource opener of a main window built over the demo fixture: opening by id and
 * kind, opening by registered title, and settling a record window's pending edit. SetUp builds a
 * TfrmMain with autoStart off, so nothing opens until login() sets an unattended login and opens
 * the fixture's library file. Tests that skip login meet the title gates instead. Catalog rows
 * live in usys_system, and addResource clones an existing row so that a new id reads the same
 * table. Dialogs are caught through test::onModal, and the fixture's prompter records each message
 * and hands out queued answers.
 */
#include "app/CurrentResource.h"
#include "app/ui/ResourceOpener.h"
#include "app/ui/ResourceShell.h"
#include "app/ui/TfrmMain.h"
#include "catalog/ResourceTree.h"
#include "grid/ui/TfrmDBGrid.h"
#include "platform/Query.h"
#include "support/DemoFixture.h"
#include "support/ModalDialog.h"
#include "support/TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace vek;
using Answer = Prompter::Answer;

namespace {

// The frame every resource window plugs into: the kind registry the opener dispatches
// through, windows told apart by resource id, and the record-window interface the shell's
// commands reach a window by.
class ResourceFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        TfrmMain::Options o;
        // With autoStart off the constructor starts nothing by itself, so each test chooses
        // whether to log in and as whom.
        o.autoStart = false;
        main = std::make_unique<TfrmMain>(*f.ctx, o);
    }
    void login(const QString &user)
    {
        // The same string serves as user name and password.
        main->shell().setUnattendedLogin(user, user);
        ASSERT_TRUE(main->shell().openLibraryFile(f.libraryPath()));
    }
    ResourceOpener &opener() { return main->shell().opener(); }
    int idOf(const QString &title)
    {
        // Returns 0 when no row carries the title, since an invalid QVariant converts to 0.
        return Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = :HostT", {{":HostT", title}}).toInt();
    }
    // Another catalog row over the students' table, of the given kind.
    int addResource(const QString &title, const QString &flag)
    {
        // Copies FirstTable and parent from the row titled 学生档案, so the new resource reads the
        // students' table. It sets the given Flag and the fixed child value '0999'.
        Query::run(f.db,
                   "INSERT INTO usys_system (AppTitle, FirstTable, Flag, parent, child) "
                   "SELECT :HostT, FirstTable, :HostF, parent, '0999' FROM usys_system WHERE AppTitle = '学生档案'",
                   {{":HostT", title}, {":HostF", flag}});
        // max(id) is taken as the id of the row just inserted, which holds only while no other
        // writer adds rows in between.
        return Query::scalar(f.db, "SELECT max(id) FROM usys_system").toInt();
    }
    int windows() const { return int(main->mdiArea()->subWindowList().size()); }
    QString stored(const QVariant &key, const QString &field)
    {
        // The field name goes through the dialect's quoting because names such as 姓名 are not plain
        // identifiers. Rows are matched by rowid, the kind of key RecordSet::keyAt hands out.
        return Query::scalar(f.db, "SELECT " + f.db.dialect().quoteIdent(field) + " FROM 学生档案 WHERE rowid = :HostK",
                             {{":HostK", key}})
            .toString();
    }

    // Declared before main, so main is destroyed first, while the fixture's database and context
    // still exist.
    test::DemoFixture f;
    std::unique_ptr<TfrmMain> main;
};

} // namespace

TEST_F(ResourceFrame, KindsAndTitlesOpenThroughTheRegistryAlone)
{
    login("admin");
    const int form = addResource(QStringLiteral("学生卡片"), "0");
    QString shown;
    test::onModal([&](QDialog *dlg) {
        shown = dlg->objectName() + ":" + dlg->windowTitle();
        dlg->reject();
    });
    // With no handler registered yet, the data form comes up as a modal dialog. The onModal
    // handler records its objectName and title, then rejects it.
    opener().openResource(form, QStringLiteral("学生卡片"), Picture::DataForm);
    EXPECT_EQ(shown, "TfrmMdiChildNew:学生卡片") << "the data form, shown modally";

    QList<int> opened;
    opener().kinds().addKind(ResourceKind::DataForm, [&](const CurrentResource &r) { opened << r.id; });
    // After addKind the same call reaches the test's handler, which receives the resource's id.
    opener().openResource(form, QStringLiteral("学生卡片"), Picture::DataForm);
    EXPECT_EQ(opened, QList<int>{form});

    int calls = 0;
    opener().kinds().addTitle(QStringLiteral("测试窗口"), ResourceKinds::Gate::SystemUser, [&] { ++calls; });
    // For the logged-in admin, a title registered under the SystemUser gate runs its callback
    // exactly once.
    opener().openByTitle(QStringLiteral("测试窗口"));
    EXPECT_EQ(calls, 1);
}

TEST_F(ResourceFrame, GatedTitlesAskForALibraryAndTheRightUser)
{
    int calls = 0;
    opener().kinds().addTitle(QStringLiteral("测试窗口"), ResourceKinds::Gate::SystemUser, [&] { ++calls; });
    // No library is open yet, so the gate stops the title with the login message before the
    // callback runs.
    opener().openByTitle(QStringLiteral("测试窗口"));
    EXPECT_EQ(f.prompter.lastText(), "请登录后使用本模块！");
    login("teacher");
    // Teacher is logged in but is no system user, so the gate now gives the no-rights message and
    // calls stays 0.
    opener().openByTitle(QStringLiteral("测试窗口"));
    EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！");
    EXPECT_EQ(calls, 0);
}

TEST_F(ResourceFrame, WindowsAreToldApartByResourceId)
{
    login("admin");
    QWidget *first = opener().openShown(QStringLiteral("学生档案"));
    ASSERT_NE(first, nullptr) << f.prompter.texts().join("\n").toStdString();
    // Opening the same title again returns the window already open rather than a new one.
    EXPECT_EQ(opener().openShown(QStringLiteral("学生档案")), first) << "a second open shows the first";
    EXPECT_EQ(windows(), 1);

    // Another resource over the same table, with the caption the first window has: a window of its own.
    const int twin = addResource(QStringLiteral("学生档案"), "1");
    // The twin shares the first window's title and table but has its own id, so the opener makes a
    // second window.
    opener().openResource(twin, QStringLiteral("学生档案"), Picture::Grid);
    EXPECT_EQ(windows(), 2);
    // openWindow finds windows by resource id, so the original id still leads to the first window.
    EXPECT_EQ(opener().openWindow(idOf(QStringLiteral("学生档案"))), first);
    QWidget *second = opener().openWindow(twin);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Each window reports, through ResourceWindow, the id it was opened for.
    EXPECT_EQ(dynamic_cast<ResourceWindow *>(second)->resourceId(), twin);
}

TEST_F(ResourceFrame, SettleSavesDiscardsOrStays)
{
    login("admin");
    auto *grid = qobject_cast<TfrmDBGrid *>(opener().openShown(QStringLiteral("学生档案")));
    ASSERT_NE(grid, nullptr);
    RecordWindow &w = *grid;
    RecordSet &rs = grid->session().records();
    GridViewModel &m = grid->session().model();
    // Row 1's key and stored name are captured, so each settle can be checked against the database
    // itself.
    const QVariant key = rs.keyAt(1);
    const QString name = stored(key, "姓名");
    // Edit mode has to be on before the model accepts setData.
    ASSERT_TRUE(w.setEditMode(true));

    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("姓名")), QStringLiteral("放弃的")));
    // Discard drops the pending change: the database keeps the old name and the record set returns
    // to Browse.
    EXPECT_TRUE(w.settle(SettleChoice::Discard));
    EXPECT_EQ(stored(key, "姓名"), name);
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);

    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("姓名")), QStringLiteral("保存的")));
    // Ask with no answer queued ends with the edit written to the database.
    EXPECT_TRUE(w.settle(SettleChoice::Ask));
    EXPECT_EQ(stored(key, "姓名"), "保存的");

    // A number another record has: the rules refuse, and the user keeps the edit.
    const QString taken = rs.valueAt(0, "编号").toString();
    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("编号")), taken));
    f.prompter.answerNext(Answer::No); // do not give the edit up
    // Settle returns false because the save was refused and the No answer kept the edit. The
    // record set stays in Edit and still holds the duplicate number.
    EXPECT_FALSE(w.settle(SettleChoice::Ask));
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(rs.value("编号").toString(), taken);
    EXPECT_TRUE(w.settle(SettleChoice::Discard));
    // After Discard the record set's value is the stored one again, so the duplicate never reached
    // the database.
    EXPECT_EQ(stored(key, "编号"), rs.value("编号").toString());
}
