/*
 * Tests how a stored resource row becomes a CurrentResource. PrepareFilter is checked on its own:
 * each bare UserName becomes the bound :HostCurrentUser, and each bare &Now becomes a numbered
 * :HostNowN bound to the given date. Quoted, bracketed or longer-named occurrences stay as text.
 * The engine tests run on both engines through VEK_BOTH_ENGINES: they load a usys_system row with
 * LoadCurrentResource, check its settings and the ini entries it writes, run prepared filters
 * through ReadStoredFilter against a real table, and list and drop tables.
 */
#include "app/CurrentResource.h"
#include "catalog/Catalog.h"
#include "platform/StoredFilter.h"
#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "support/TestSupport.h"

#include <QDir>

using namespace vek;
using vek::test::EngineTest;

TEST(PrepareFilter, UserNameIsBoundAndNowIsToday)
{
    const QDate today(2026, 12, 11);
    // Each case gives the stored filter, the expected text, the expected bound user (or null when
    // there should be no user bind), and the number of &Now binds.
    const struct {
        const char *stored, *text;
        const char *user; // expected bound user, or null
        int nows;
    } cases[] = {
        {"录入人=UserName", "录入人=:HostCurrentUser", "bob", 0},
        {"owner = username and 日期<=&Now", "owner = :HostCurrentUser and 日期<=:HostNow0", "bob", 1},
        {"日期 between &now and &NOW", "日期 between :HostNow0 and :HostNow1", nullptr, 2},
        {"备注='UserName'", "备注='UserName'", nullptr, 0},     // inside a literal: text, not the keyword
        {"CreateUserName='x'", "CreateUserName='x'", nullptr, 0}, // part of a longer name
        // Quoted or bracketed it is text or a column; every bare one is the user.
        {"[UserName] = 'admin'", "[UserName] = 'admin'", nullptr, 0},
        {"备注=\"UserName\" or 备注='it''s UserName'", "备注=\"UserName\" or 备注='it''s UserName'", nullptr, 0},
        {"录入人=UserName or 审核人=USERNAME", "录入人=:HostCurrentUser or 审核人=:HostCurrentUser", "bob", 0},
        {"[UserName]=UserName and t.UserName<>''", "[UserName]=:HostCurrentUser and t.UserName<>''", "bob", 0},
        {"备注 like '%&now_%' and 日期=&Now", "备注 like '%&now_%' and 日期=:HostNow0", nullptr, 1},
        {"日期=&Nowhere", "日期=&Nowhere", nullptr, 0},
        {"  ", "", nullptr, 0},
    };
    for (const auto &c : cases) {
        // Every case uses user bob and the same date, then compares the text, whether a user bind
        // exists, and each :HostNowN date.
        const PreparedFilter f = PrepareFilter(QString::fromUtf8(c.stored), "bob", today);
        EXPECT_EQ(f.text, QString::fromUtf8(c.text)) << c.stored;
        EXPECT_EQ(f.binds.contains(":HostCurrentUser"), c.user != nullptr) << c.stored;
        if (c.user) {
            EXPECT_EQ(f.binds.value(":HostCurrentUser").toString(), c.user);
        }
        for (int i = 0; i < c.nows; ++i)
            EXPECT_EQ(f.binds.value(QString(":HostNow%1").arg(i)).toDate(), today) << c.stored;
    }
}

TEST(PrepareFilter, ANameWithAnApostropheStaysAValue)
{
    // The name goes only into the bind and never into the SQL text, so its apostrophe cannot break
    // the quoting.
    const PreparedFilter f = PrepareFilter("录入人=UserName", "O'Brien", QDate(2026, 1, 1));
    EXPECT_FALSE(f.text.contains("O'Brien"));
    EXPECT_EQ(f.binds.value(":HostCurrentUser").toString(), "O'Brien");
}

class CurrentResourceOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base setup has skipped this engine, nothing else is built.
        if (IsSkipped())
            return;
        CreateFullCatalog(db());
        ini = std::make_unique<IniFile>(QDir(testDb().dir()).filePath("vek2000.Ini"));
        // ini has to exist before ctx, because the context is built from *ini.
        ctx = std::make_unique<AppContext>(AppContext{db(), *ini, prompter, clock});
        ctx->user.name = "bob";
    }
    ScriptedPrompter prompter;
    // A fixed clock keeps any date-dependent output predictable.
    FixedClock clock{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<AppContext> ctx;
};

TEST_P(CurrentResourceOnEngine, LoadsTheRowAndPreparesItsSettings)
{
    // GroupText holds the grouping fields, one per CRLF-separated line, and the insert returns the
    // new id through the dialect's returning clause.
    const QVariant id = Query::scalar(
        db(),
        "INSERT INTO usys_system (AppTitle, FirstTable, FirstFieldlist, Flag, sFilter, GroupText, GroupCoding, "
        "GroupRecn, RecordHints, PageCount) VALUES ('学生档案', '学生档案', '编号,姓名', '1', '录入人=UserName', "
        ":HostGroup, :HostTrue, :HostTrue, '', 0)"
            + db().dialect().returning("id"),
        {{":HostGroup", "班级\r\n性别"}, {":HostTrue", true}});
    const CurrentResource r = LoadCurrentResource(*ctx, id.toInt());
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.title, "学生档案");
    EXPECT_EQ(r.mainTable, "学生档案");
    EXPECT_EQ(r.fieldList, "编号,姓名");
    // An empty RecordHints gives the default hint 记录数.
    EXPECT_EQ(r.recordHint, "记录数");
    EXPECT_EQ(r.pageCount, 1) << "0 reads as 1";
    EXPECT_EQ(r.filter.text, "录入人=:HostCurrentUser");
    EXPECT_EQ(r.grouping.fields, (QStringList{"班级", "性别"}));
    EXPECT_EQ(r.grouping.codedField, "班级");
    EXPECT_TRUE(r.grouping.showCounts);
    // The layout cache name comes from the row id; for example, id 7 gives Dyna7.dat.
    EXPECT_EQ(r.layoutCacheName, QString("Dyna%1.dat").arg(id.toInt()));
    IniFile reread(ini->path());
    // Loading writes the grouping under the title's section: the first field as ClassField, the
    // second as ClassField1, and the counts flag as ClassDisplay.
    EXPECT_EQ(reread.value("学生档案", "ClassField"), "班级");
    EXPECT_EQ(reread.value("学生档案", "ClassField1"), "性别");
    EXPECT_TRUE(reread.boolValue("学生档案", "ClassDisplay", false));

    // An id with no row gives an invalid resource.
    EXPECT_FALSE(LoadCurrentResource(*ctx, 9999).isValid());
}

// The prepared filter as the grid runs it, on a table that has a column named UserName.
TEST_P(CurrentResourceOnEngine, StoredFilterKeepsAColumnNamedUserName)
{
    const SqlDialect &d = db().dialect();
    Query::run(db(), "CREATE TABLE " + d.quoteIdent("登记") + " (id integer PRIMARY KEY, UserName varchar(20), "
                         + d.quoteIdent("审核人") + " varchar(20), " + d.quoteIdent("备注") + " varchar(40))");
    const struct {
        int id;
        const char *user, *checker, *note;
    } rows[] = {{1, "admin", "bob", "UserName"}, {2, "bob", "admin", "a_b"}, {3, "admin", "carl", "a%b"},
                {4, "bob", "bob", "axb"}};
    for (const auto &r : rows)
        Query::run(db(), "INSERT INTO " + d.quoteIdent("登记") + " VALUES (:HostId, :HostUser, :HostChecker, :HostNote)",
                   {{":HostId", r.id}, {":HostUser", r.user}, {":HostChecker", r.checker}, {":HostNote", r.note}});
    // Prepares a stored filter for bob, turns it into a Condition, runs it against 登记 with its
    // binds, and returns the matching ids in ascending order.
    auto ids = [&](const char *stored) {
        const PreparedFilter f = PrepareFilter(QString::fromUtf8(stored), "bob", QDate(2026, 1, 1));
        const Condition c = ReadStoredFilter(d, f.text, f.binds);
        Query q(db());
        q.prepare("SELECT id FROM " + d.quoteIdent("登记") + " WHERE " + c.sql() + " ORDER BY id");
        for (auto it = c.binds().cbegin(); it != c.binds().cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        QList<int> out;
        while (q.next())
            out << q.value(0).toInt();
        return out;
    };
    EXPECT_EQ(ids("[UserName] = 'admin'"), (QList<int>{1, 3}));
    // Bracketed UserName is the column and bare UserName is the user, so the rows whose UserName
    // column is bob match: 2 and 4.
    EXPECT_EQ(ids("[UserName] = UserName"), (QList<int>{2, 4}));
    // Only row 4 has bob both as its UserName and as its 审核人.
    EXPECT_EQ(ids("[UserName] = UserName and 审核人 = UserName"), QList<int>{4});
    EXPECT_EQ(ids("审核人 = UserName or [UserName] = 'admin'"), (QList<int>{1, 3, 4}));
    // A quoted 'UserName' is a literal, and only row 1 holds it in 备注.
    EXPECT_EQ(ids("备注 = 'UserName'"), QList<int>{1});
    // Wildcards in a stored LIKE stay wildcards, as written.
    EXPECT_EQ(ids("备注 like 'a_b'"), (QList<int>{2, 3, 4}));
    EXPECT_EQ(ids("备注 like 'a%'"), (QList<int>{2, 3, 4}));
}

TEST_P(CurrentResourceOnEngine, DataTablesLeaveOutTheCatalogAndScratchTablesGo)
{
    Query::run(db(), "CREATE TABLE " + db().dialect().quoteIdent("成绩") + " (x integer)");
    Query::run(db(), "CREATE TABLE tjtmp3 (x integer)");
    // The catalog tables are left out, and tjtmp3 is listed until DropStatisticsTables removes it.
    EXPECT_EQ(DataTableNames(db()), (QStringList{"tjtmp3", "成绩"}));
    DropStatisticsTables(db());
    EXPECT_EQ(DataTableNames(db()), QStringList{"成绩"});
}

// Instantiates every TEST_P of this fixture for both engines.
VEK_BOTH_ENGINES(CurrentResourceOnEngine);
