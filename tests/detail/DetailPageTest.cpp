/*
 * Checks the detail side of a master-detail pair on a 学生/成绩 library, on each engine, plus one
 * SQLite case reading a dBase file. A DetailPage is built from a DetailLink and opened; setMaster
 * gives it the master's current record, and apply rereads it. The tests then check its rows, its
 * warning and whether it is read-only. DetailLinkStore keeps links in usys_mastdetail and creates
 * that table on first read. DetailSet builds one page per link of a resource and reads only the
 * page on screen.
 */
#include "detail/DetailLinkStore.h"
#include "detail/DetailSet.h"
#include "grid/GridViewModel.h"
#include "import/DbfTestFile.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/VekError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

using namespace vek;
using vek::test::EngineTest;

// Students (the master) and their scores (the detail), a key holding a quote among them.
class DetailOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        // Chinese identifiers go through quoteIdent; the detail table's id uses
        // identityPrimaryKey, so the inserts below leave it out.
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("学生") + " (" + d.quoteIdent("编号")
                             + " varchar(10) PRIMARY KEY, " + d.quoteIdent("班级") + " varchar(10))");
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("成绩") + " (id " + d.identityPrimaryKey() + ", "
                             + d.quoteIdent("学号") + " varchar(10), " + d.quoteIdent("班级") + " varchar(10), "
                             + d.quoteIdent("科目") + " varchar(10), " + d.quoteIdent("分数") + " integer)");
        // All seed rows are committed together before the master is opened.
        Transaction tx(db());
        for (const auto &[id, cls] : QList<std::pair<QString, QString>>{{"A1", "一班"}, {"O'Brien", "二班"}, {"Z9", "一班"}})
            Query::run(db(), "INSERT INTO " + d.quoteIdent("学生") + " VALUES (:HostId, :HostClass)",
                       {{":HostId", id}, {":HostClass", cls}});
        // O'Brien: 3 scores in 二班 and one left from 一班; A1: 2; Z9: none.
        const QList<std::tuple<QString, QString, QString, int>> scores = {
            {"O'Brien", "二班", "语文", 80}, {"O'Brien", "二班", "数学", 55}, {"O'Brien", "二班", "英语", 91},
            {"O'Brien", "一班", "语文", 70}, {"A1", "一班", "语文", 66},     {"A1", "一班", "数学", 40}};
        for (const auto &[no, cls, subject, score] : scores)
            Query::run(db(), "INSERT INTO " + d.quoteIdent("成绩") + " (" + d.quoteIdent("学号") + ", "
                                 + d.quoteIdent("班级") + ", " + d.quoteIdent("科目") + ", " + d.quoteIdent("分数")
                                 + ") VALUES (:HostNo, :HostClass, :HostSubject, :HostScore)",
                       {{":HostNo", no}, {":HostClass", cls}, {":HostSubject", subject}, {":HostScore", score}});
        tx.commit();
        master = std::make_unique<RecordSet>(db());
        // The master is ordered by 编号, giving rows A1, O'Brien, Z9.
        master->open("学生", {}, {}, {}, d.quoteIdent("编号"));
    }
    void TearDown() override
    {
        master.reset();
        EngineTest::TearDown();
    }

    // A single blank means "no field", so the defaults leave the second pair unused. resourceId 7
    // matches the rows the store tests read.
    DetailLink link(QString m1, QString d1, QString m2 = " ", QString d2 = " ", QString filter = {})
    {
        DetailLink l;
        l.resourceId = 7;
        l.table = "成绩";
        l.title = "成绩";
        l.masterField1 = m1;
        l.detailField1 = d1;
        l.masterField2 = m2;
        l.detailField2 = d2;
        l.filter = filter;
        return l;
    }
    // The page's rows as "学号/科目", in table order.
    static QStringList rows(DetailPage &p)
    {
        QStringList out;
        RecordSet &rs = *p.records();
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.valueAt(r, "学号").toString() + "/" + rs.valueAt(r, "科目").toString();
        // Sorted, so expectations do not depend on the order the engine returns rows.
        out.sort();
        return out;
    }
    void goTo(const QString &key)
    {
        for (int r = 0; r < master->rowCount(); ++r) {
            if (master->valueAt(r, "编号") == key) {
                master->seek(r);
                return;
            }
        }
        // FAIL returns from goTo, leaving the master where it was.
        FAIL() << "no master " << key.toStdString();
    }

    std::unique_ptr<RecordSet> master;
};

TEST_P(DetailOnEngine, FollowsTheMasterThroughBoundValues)
{
    DetailPage one(db(), link("编号", "学号"));
    one.open();
    // Opened before any master is taken, the page holds no rows.
    EXPECT_EQ(one.records()->rowCount(), 0) << "nothing before a master record is taken";
    goTo("O'Brien");
    ASSERT_TRUE(one.setMaster(MasterView::of(*master)));
    one.apply();
    EXPECT_EQ(one.warning(), "");
    EXPECT_EQ(rows(one), QStringList({"O'Brien/数学", "O'Brien/英语", "O'Brien/语文", "O'Brien/语文"}));
    // With unchanged link values setMaster returns false, so no reread is needed.
    EXPECT_FALSE(one.setMaster(MasterView::of(*master))) << "the same record is not read again";
    goTo("A1");
    ASSERT_TRUE(one.setMaster(MasterView::of(*master)));
    one.apply();
    EXPECT_EQ(rows(one), QStringList({"A1/数学", "A1/语文"}));
    goTo("Z9");
    one.setMaster(MasterView::of(*master));
    one.apply();
    EXPECT_EQ(one.records()->rowCount(), 0);

    // Two pairs are joined with AND, and the standing filter stays under the link.
    DetailPage two(db(), link("编号", "学号", "班级", "班级", "分数 >= 60"));
    two.open();
    goTo("O'Brien");
    two.setMaster(MasterView::of(*master));
    two.apply();
    EXPECT_EQ(rows(two), QStringList({"O'Brien/英语", "O'Brien/语文"}));

    // No link at all: the whole table under the filter, without a master.
    DetailPage whole(db(), link(" ", " ", " ", " ", "分数 < 60"));
    whole.open();
    EXPECT_EQ(rows(whole), QStringList({"A1/数学", "O'Brien/数学"}));
}

TEST_P(DetailOnEngine, ALinkThatCannotHoldShowsNoRowsWithAWarning)
{
    goTo("O'Brien");
    const struct {
        const char *what;
        DetailLink link;
    } cases[] = {
        {"detail field blank", link("编号", " ")},
        {"second pair by half", link("编号", "学号", "班级", " ")},
        {"detail field missing", link("编号", "没有")},
        {"master field missing", link("没有", "学号")},
        {"name that cannot be quoted", link("编号", "学\"号")},
    };
    // Each broken link gives an empty, read-only page with a warning, and inserting into it throws
    // RecordRefused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DetailPage p(db(), c.link);
        p.open();
        p.setMaster(MasterView::of(*master));
        p.apply();
        EXPECT_EQ(p.records()->rowCount(), 0) << "never the whole table";
        EXPECT_NE(p.warning(), "");
        EXPECT_TRUE(p.readOnly());
        EXPECT_THROW(p.records()->insert(), RecordRefused);
    }
}

TEST_P(DetailOnEngine, NewDetailRowTakesTheLinkValuesAndANewMasterLocksTheDetails)
{
    DetailPage p(db(), link("编号", "学号", "班级", "班级"));
    p.open();
    goTo("O'Brien");
    p.setMaster(MasterView::of(*master));
    p.apply();
    ASSERT_FALSE(p.readOnly());
    RecordSet &rs = *p.records();
    rs.insert();
    // A new detail row is prefilled from the master: 学号 gets O'Brien and 班级 gets 二班, through both
    // pairs.
    EXPECT_EQ(rs.value("学号").toString(), "O'Brien");
    EXPECT_EQ(rs.value("班级").toString(), "二班");
    rs.setValue("科目", "物理");
    rs.post();
    rs.refresh();
    EXPECT_TRUE(rows(p).contains("O'Brien/物理")) << rows(p).join(",").toStdString();

    // A new master record: no details, and none may be added or changed.
    master->insert();
    // An unsaved master record has no link values yet: the page empties and locks without a
    // warning, unlike a broken link.
    EXPECT_TRUE(p.setMaster(MasterView::of(*master)));
    p.apply();
    EXPECT_EQ(rs.rowCount(), 0);
    EXPECT_TRUE(p.readOnly());
    EXPECT_EQ(p.warning(), "");
    EXPECT_THROW(rs.insert(), RecordRefused);
    master->cancel();
    // After cancel the master is back on O'Brien, and the page reads and unlocks again.
    p.setMaster(MasterView::of(*master));
    p.apply();
    EXPECT_FALSE(p.readOnly());
    EXPECT_GT(rs.rowCount(), 0);
}

TEST_P(DetailOnEngine, PagesComeInOrderAndOneThatWillNotOpenLeavesTheOthers)
{
    // On a library without the table of links, reading them creates it.
    EXPECT_FALSE(db().tableExists("usys_mastdetail"));
    // Reading links for resource 7 creates usys_mastdetail.
    DetailLinkStore store(db());
    EXPECT_TRUE(store.links(7).isEmpty());
    ASSERT_TRUE(db().tableExists("usys_mastdetail"));
    auto row = [&](int detailId, const QString &table, const QString &title) {
        Query::run(db(), "INSERT INTO usys_mastdetail (ID, DetailId, SecondTable, DetailTitle, MField1, DField1, "
                         "MField2, DField2) VALUES (7, :HostD, :HostT, :HostTitle, '编号', '学号', ' ', ' ')",
                   {{":HostD", detailId}, {":HostT", table}, {":HostTitle", title}});
    };
    // Rows are inserted out of order, with DetailId 3, 2, 1, 4. Pages come back ordered by
    // DetailId; the row with an empty table gets no page, and the ID 8 row belongs to another
    // resource.
    row(3, "没有的表", "坏");
    row(2, "成绩", "第二");
    row(1, "成绩", "第一");
    row(4, "", "无表");
    Query::run(db(), "INSERT INTO usys_mastdetail (ID, DetailId, SecondTable, DetailTitle) VALUES (8, 1, '成绩', '别的')");

    ScriptedPrompter prompter;
    DetailSet set(db(), prompter);
    set.build(7);
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(set.page(0).link().title, "第一");
    EXPECT_EQ(set.page(1).link().title, "第二");
    EXPECT_EQ(set.page(2).link().title, "坏");
    // The page whose table cannot be opened stays in the set, closed. Its failure is reported
    // once, as a warning.
    EXPECT_FALSE(set.page(2).isOpen());
    EXPECT_EQ(prompter.texts(), QStringList({"打开数据表没有的表错误!"}));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].icon, Prompter::Icon::Warning);

    // Only the page on screen is read at once; the other when it is shown.
    goTo("A1");
    // Only page 0 is read for A1; page 1 stays pending and empty until show(1).
    set.follow(MasterView::of(*master), 0);
    EXPECT_FALSE(set.page(0).pending());
    EXPECT_EQ(set.page(0).records()->rowCount(), 2);
    EXPECT_TRUE(set.page(1).pending());
    EXPECT_EQ(set.page(1).records()->rowCount(), 0);
    set.show(1);
    EXPECT_EQ(set.page(1).records()->rowCount(), 2);
}

TEST_P(DetailOnEngine, EditorKeepsItsLimitsAndMessages)
{
    DetailLinkStore store(db());
    DetailLink l = link("编号", "学号", "", "");
    // A link with both second fields empty passes check.
    EXPECT_EQ(DetailLinkStore::check(l), "");
    const struct {
        QString table, title, message;
    } refused[] = {{"", "成绩", "输入子表名称！"}, {"  ", "成绩", "输入子表名称！"}, {"成绩", "", "输入子表标题！"}};
    for (const auto &c : refused) {
        DetailLink bad = l;
        bad.table = c.table;
        bad.title = c.title;
        try {
            store.add(bad);
            ADD_FAILURE() << "saved without " << c.message.toStdString();
        } catch (const RecordRefused &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    QList<int> ids;
    for (int i = 0; i < DetailLinkStore::kMaxLinks; ++i)
        ids << store.add(l).detailId;
    EXPECT_EQ(ids.first(), 1);
    // Ids run from 1 to 10, and the ten rows reach the limit, so the next add is refused.
    EXPECT_EQ(ids.last(), 10);
    try {
        store.add(l);
        ADD_FAILURE() << "an eleventh row was stored";
    } catch (const RecordRefused &e) {
        EXPECT_EQ(e.message(), "子表个数定义只能是10个");
    }
    // Empty link boxes are stored as one blank.
    EXPECT_EQ(Query::scalar(db(), "SELECT MField2 FROM usys_mastdetail WHERE ID = 7 AND DetailId = 1").toString(), " ");
    // After a deletion the next row goes past the highest, never onto an existing place.
    store.remove(7, 4);
    EXPECT_EQ(store.links(7).size(), 9);
    EXPECT_EQ(store.add(l).detailId, 11);
    DetailLink changed = l;
    changed.title = "新标题";
    store.update(2, changed);
    // Ordered by DetailId, the rows are 1, 2, 3, 5…, so at(1) is DetailId 2, the row just updated.
    EXPECT_EQ(store.links(7).at(1).title, "新标题");
    EXPECT_EQ(DetailLinkStore::statusText("学生档案", 2), "[学生档案]子表个数：2");
}

VEK_BOTH_ENGINES(DetailOnEngine);

// A detail kept in a dBase file is read through the file reader and never written.
TEST(DetailFromFile, FollowsTheMasterReadOnly)
{
    // A file detail is read only through SQLite here.
    test::TestDatabase t(Engine::Sqlite);
    const SqlDialect &d = t.db().dialect();
    Query::run(t.db(), "CREATE TABLE " + d.quoteIdent("学生") + " (" + d.quoteIdent("编号") + " varchar(10))");
    Query::run(t.db(), "INSERT INTO " + d.quoteIdent("学生") + " VALUES ('O''Brien'), ('A1')");
    test::DbfFile f;
    f.fields = {{"XH", 'C', 10}, {"KM", 'C', 10}};
    f.add({"O'Brien", "YW"});
    f.add({"A1", "SX"});
    f.add({"O'Brien", "YY"});
    const QString path = QDir(t.dir()).filePath("scores.dbf");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(f.bytes());
    out.close();

    RecordSet master(t.db());
    master.open("学生", {}, {}, {}, d.quoteIdent("编号"));
    DetailLink l;
    l.table = path;
    l.title = "成绩";
    l.masterField1 = "编号";
    // The lower-case xh matches the file's XH field.
    l.detailField1 = "xh";
    DetailPage p(t.db(), l);
    p.open();
    // Ordered by 编号, row 1 is O'Brien, whose two file rows are YW and YY.
    master.seek(1); // O'Brien
    p.setMaster(MasterView::of(master));
    p.apply();
    ASSERT_EQ(p.model()->rowCount(), 2);
    // dBase character fields are padded to their width, hence the trim.
    EXPECT_EQ(p.model()->data(p.model()->index(1, 1)).toString().trimmed(), "YY");
    EXPECT_TRUE(p.readOnly());
    // A file detail has no RecordSet, only the model, so it cannot be written.
    EXPECT_EQ(p.records(), nullptr);
    EXPECT_EQ(p.warning(), "");
}
