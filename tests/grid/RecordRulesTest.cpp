/*
 * Tests RecordRules, the checks and fills hooked into a RecordSet's insert, edit, post and remove,
 * driven by dictionary rows and rights rows for one resource. Before a post the rules refuse blank
 * required fields, values out of range and duplicate unique texts, showing one prompt and throwing
 * RecordRefused. On insert they fill defaults, auto numbers and classification values. An optional
 * after-save statement runs with the saved record's values as parameters, is undone with a failed
 * save, and its success hint waits for the outer commit. Rights are checked on every write even
 * with the rules off, and rights that cannot be read grant nothing.
 */
#include "dictionary/DictionaryFixture.h"
#include "security/RightsFixture.h"

#include "grid/RecordRules.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"

#include <functional>
#include <memory>

using namespace vek;
using Icon = Prompter::Icon;
using State = RecordSet::State;

namespace {

const QString kTitle = QStringLiteral("学生's档案"); // an apostrophe must not break a statement
const QString kTable = QStringLiteral("t_student");

// Date-times come back either as a QDateTime or as text. Text is cut to its first 19 characters,
// up to the seconds, and a T separator is turned into a space before parsing.
QDateTime dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString().left(19).replace('T', ' '), "yyyy-MM-dd HH:mm:ss");
}

} // namespace

class RecordRulesTest : public vek::test::RightsFixture {
protected:
    void SetUp() override
    {
        RightsFixture::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        auto q = [&](const char *n) { return d.quoteIdent(QString::fromUtf8(n)); };
        // Every column name is quoted, since 班级 is not a plain identifier. The CHECK on cj lets a
        // test make the database itself refuse a save, with 5000.
        Query::run(db(), "CREATE TABLE " + q("t_student") + " (" + q("id") + " " + d.identityPrimaryKey() + ", " + q("bh")
                             + " varchar(10), " + q("xm") + " varchar(20), " + q("kh") + " varchar(10), " + q("班级")
                             + " varchar(10), " + q("cj") + " integer CHECK (" + q("cj") + " < 1000), " + q("xh") + " integer, " + q("yf")
                             + " varchar(10), " + q("lr") + " varchar(16), " + q("bz") + " varchar(10), " + q("nf")
                             + " integer, " + q("rq") + " " + d.dateType() + ", " + q("djsj") + " " + d.dateTimeType()
                             + ")");
        // t_class is what the after-save statements update. Its single row's num counts how often
        // they ran, starting from 0.
        Query::run(db(), "CREATE TABLE t_class (code varchar(10) PRIMARY KEY, kind varchar(10), num integer)");
        Query::run(db(), "INSERT INTO t_class VALUES ('一班', 'A', 0)");
        // The resource's owner here is boss; the rights test expects BOSS to hold every right.
        m_id = addResource(kTitle, kTable, "1", "boss", false);
    }
    void TearDown() override
    {
        m_rs.reset();
        m_rules.reset();
        RightsFixture::TearDown();
    }

    // Adds one dictionary row for a field, keyed by this resource's title and the field name.
    void dict(const QString &field, QMap<QString, QVariant> values)
    {
        values["TableName"] = kTitle;
        values["EField"] = field;
        vek::test::addDictRow(db(), values);
    }
    // Binds one parameter per column, so each value reaches the table in its own type and the test
    // can plant rows the rules would not allow, such as duplicates.
    void addStudent(const QVariantMap &values)
    {
        QStringList cols, params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << db().dialect().quoteIdent(it.key());
            params << ":HostV" + QString::number(params.size());
        }
        Query q(db());
        q.prepare("INSERT INTO t_student (" + cols.join(", ") + ") VALUES (" + params.join(", ") + ")");
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(":HostV" + QString::number(i++), it.value());
        q.exec();
    }
    int count(const QString &where = {})
    {
        return Query::scalar(db(), "SELECT count(*) FROM t_student" + (where.isEmpty() ? QString() : " WHERE " + where))
            .toInt();
    }
    int classNum() { return Query::scalar(db(), "SELECT num FROM t_class WHERE code = '一班'").toInt(); }

    // Each call makes new rules and a freshly opened record set, so the current rows and
    // dictionary are read again. Cases with different statements call it once per case.
    RecordRules &start(const CurrentUser &u = user("admin", 0), RuleResource r = {})
    {
        r.id = m_id;
        r.title = kTitle;
        r.table = kTable;
        m_rs.reset();
        m_rules = std::make_unique<RecordRules>(db(), prompter, clock, u, r);
        m_rs = std::make_unique<RecordSet>(db());
        m_rs->open(kTable);
        m_rules->setUp(*m_rs);
        m_rules->attach(*m_rs);
        return *m_rules;
    }
    RecordSet &rs() { return *m_rs; }
    RecordRules &rules() { return *m_rules; }

    // Expects exactly one prompt since the last clear, with that text and icon.
    void expectOnly(const QString &text, Icon icon)
    {
        ASSERT_EQ(prompter.shown().size(), 1) << prompter.texts().join(" | ").toStdString();
        EXPECT_EQ(prompter.shown()[0].caption, "系统提示");
        EXPECT_EQ(prompter.shown()[0].text, text);
        EXPECT_EQ(prompter.shown()[0].icon, icon);
        // Clearing the prompt log lets the next check count from zero again.
        prompter.clear();
    }

    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15))};
    int m_id = 0;
    std::unique_ptr<RecordRules> m_rules;
    std::unique_ptr<RecordSet> m_rs;
};

TEST_P(RecordRulesTest, RequiredFieldsRefuseTheSaveAndKeepTheInput)
{
    dict("xm", {{"Cfield", "姓名"}, {"IsNull", true}});
    dict("kh", {{"IsNull", true}});
    start();
    rs().insert();
    // Only cj is set, so xm and kh, both required, are still empty.
    rs().setValue("cj", 50);
    // The refusal keeps the record in Insert with its input, so the user can fix it and post
    // again.
    EXPECT_THROW(rs().post(), RecordRefused);
    // A field with a caption is named as field(caption) with a warning icon, while one without a
    // caption is named in 【】 brackets with an error icon.
    expectOnly("xm(姓名)字段不能为空,请检查!", Icon::Warning);
    EXPECT_EQ(rs().state(), State::Insert);
    EXPECT_EQ(rs().value("cj").toInt(), 50);

    rs().setValue("xm", "张三");
    // Each refused post names a single field, so kh is reported only once xm is filled.
    EXPECT_THROW(rs().post(), RecordRefused);
    expectOnly("【kh】字段不能为空,请检查!", Icon::Error);

    rs().setValue("kh", " "); // a blank is text
    rs().post();
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(RecordRulesTest, RulesListenBesideOtherListenersAndDetachOnlyTheirOwn)
{
    dict("xm", {{"Cfield", "姓名"}, {"IsNull", true}});
    start();
    int others = 0;
    // This listener is added after attach, so it sits behind the rules in beforePost and is
    // skipped when they refuse.
    rs().beforePost.add([&](RecordSet &) { ++others; });
    rs().insert();
    EXPECT_THROW(rs().post(), RecordRefused);
    expectOnly("xm(姓名)字段不能为空,请检查!", Icon::Warning);
    EXPECT_EQ(others, 0) << "added after the rules, so not asked once they refused";

    // Attached again, the rules come last and ask once, not twice.
    rules().attach(rs());
    EXPECT_THROW(rs().post(), RecordRefused);
    expectOnly("xm(姓名)字段不能为空,请检查!", Icon::Warning);
    EXPECT_EQ(others, 1);

    // detach removes only the rules' own listener, so the required check stops and the empty name
    // saves.
    rules().detach(rs());
    rs().post();
    EXPECT_EQ(others, 2) << "the other listener stays";
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(RecordRulesTest, RangeRefusesValuesOutsideMinimumAndMaximum)
{
    // Sets a range for cj from Minvalue to Maxvalue through the dictionary.
    dict("cj", {{"IsDefine", 2}, {"Minvalue", 0}, {"Maxvalue", 100}});
    start();
    const struct {
        QVariant value;
        bool passes;
    } cases[] = {{100, true}, {0, true}, {QVariant(), true}, {"100.5", false}, {-1, false}, {"abc", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        rs().insert();
        rs().setValue("cj", c.value);
        rs().setValue("bh", "x");
        if (c.passes) {
            EXPECT_NO_THROW(rs().post());
            EXPECT_TRUE(prompter.shown().isEmpty());
        } else {
            EXPECT_THROW(rs().post(), RecordRefused);
            expectOnly("输入值非法!其范围为:0至100", Icon::Error);
            // cancel drops the refused insert, so the next case starts again from a fresh insert.
            rs().cancel();
        }
    }
}

TEST_P(RecordRulesTest, UniqueFieldsIgnoreLetterCaseAndLetUnchangedRecordsPass)
{
    addStudent({{"bh", "XS01"}, {"xm", "甲"}});
    // The duplicate is in the table before the unique rule exists, so the rule must live with it.
    addStudent({{"bh", "XS01"}, {"xm", "乙"}}); // an old duplicate
    addStudent({{"bh", "XS02"}, {"xm", "丙"}});
    dict("bh", {{"isUnique", true}});
    start();
    const QString refused = "【bh】字段内容不能重复,请检查!";

    rs().insert();
    // xs02 clashes with XS02: the uniqueness test ignores letter case.
    rs().setValue("bh", "xs02");
    EXPECT_THROW(rs().post(), RecordRefused);
    expectOnly(refused, Icon::Error);
    EXPECT_EQ(rs().state(), State::Insert);
    EXPECT_EQ(rs().value("bh").toString(), "xs02");
    rs().setValue("bh", "XS03");
    rs().post();

    // Another field of a record whose number has a duplicate: allowed.
    rs().seek(1);
    rs().edit();
    rs().setValue("xm", "乙二");
    EXPECT_NO_THROW(rs().post());
    // The record is never its own duplicate, even when only its case changes.
    rs().seek(2);
    rs().edit();
    rs().setValue("bh", "xs02");
    EXPECT_NO_THROW(rs().post());
    // Taking another record's number: refused.
    rs().edit();
    rs().setValue("bh", "XS03");
    EXPECT_THROW(rs().post(), RecordRefused);
    expectOnly(refused, Icon::Error);
    rs().cancel();
    // Only the record saved earlier holds XS03; the refused change left no second one.
    EXPECT_EQ(count("bh = 'XS03'"), 1);
}

TEST_P(RecordRulesTest, DefaultsTakeKeywordsFromTheClockAndOtherTextsLiterally)
{
    // Keywords match in any letter case, as year and userid show.
    dict("yf", {{"DefaultValue", "MONTH"}});
    dict("nf", {{"DefaultValue", "year"}});
    dict("lr", {{"DefaultValue", "userid"}});
    // DATE is not one of the keywords and is stored literally.
    dict("bz", {{"DefaultValue", "DATE"}});
    dict("xm", {{"DefaultValue", "TIME"}});
    dict("kh", {{"DefaultValue", "DAY"}});
    dict("djsj", {{"DefaultValue", "DATETIME"}});
    dict("cj", {{"DefaultValue", "很多"}}); // the integer column cannot take it: only it is skipped
    start(user("li", 0));
    rs().insert();
    EXPECT_EQ(rs().value("yf").toString(), "3");
    EXPECT_EQ(rs().value("nf").toInt(), 2026);
    EXPECT_EQ(rs().value("lr").toString(), "li");
    EXPECT_EQ(rs().value("bz").toString(), "DATE");
    // TIME gives the clock's time as text, DAY the day of the month without a leading zero, and
    // USERID the user's name.
    EXPECT_EQ(rs().value("xm").toString(), "14:30:15");
    EXPECT_EQ(rs().value("kh").toString(), "5");
    EXPECT_TRUE(rs().value("cj").isNull());
    rs().post();
    // DATETIME fills the clock's full date and time; dateTimeOf accepts either engine's form.
    EXPECT_EQ(dateTimeOf(rs().value("djsj")), QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15)));
}

TEST_P(RecordRulesTest, AutoNumbersCountOnKeepingWidthAndDatesTakeToday)
{
    // AutoAdd is set on a text, an integer, a date and a date-time column.
    dict("bh", {{"AutoAdd", true}});
    dict("xh", {{"AutoAdd", true}});
    dict("rq", {{"AutoAdd", true}});
    dict("djsj", {{"AutoAdd", true}});
    start();
    // On an empty table the text and integer numbers both start at 1.
    rs().insert(); // empty table
    EXPECT_EQ(rs().value("bh").toString(), "1");
    EXPECT_EQ(rs().value("xh").toInt(), 1);
    rs().cancel();

    // The highest text is XS0099 and the highest integer is 9. The next text keeps the prefix and
    // the four-digit width, giving XS0100, and the next integer is 10.
    addStudent({{"bh", "XS0099"}, {"xh", 9}});
    addStudent({{"bh", "XS0010"}, {"xh", 3}});
    rs().refresh();
    rs().insert();
    EXPECT_EQ(rs().value("bh").toString(), "XS0100");
    EXPECT_EQ(rs().value("xh").toInt(), 10);
    rs().post();
    // Read after the post: rq holds the clock's date and djsj that date at midnight, not the
    // clock's time.
    EXPECT_EQ(rs().value("rq").toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(dateTimeOf(rs().value("djsj")), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
}

TEST_P(RecordRulesTest, MaximumCountsTextsNumericallyWithinTheGroup)
{
    addStudent({{"bh", "9"}, {"班级", "一班"}, {"xh", 7}});
    addStudent({{"bh", "10"}, {"班级", "一班"}, {"xh", 12}});
    addStudent({{"bh", "A99"}, {"班级", "二班"}});
    addStudent({{"bh", "A100"}, {"班级", "二班"}});
    // GetMaxValue compares digit runs as numbers, so 10 beats 9 in 一班 and A100 beats A99 in 二班. A
    // group with no rows gives an empty text, and the field name matches in any case. An unknown
    // field throws DbError.
    EXPECT_EQ(GetMaxValue(db(), kTable, "bh", "班级", "一班"), "10");
    EXPECT_EQ(GetMaxValue(db(), kTable, "bh", "班级", "二班"), "A100");
    EXPECT_EQ(GetMaxValue(db(), kTable, "bh", "班级", "三班"), "");
    EXPECT_EQ(GetMaxValue(db(), kTable, "xh"), "12");
    EXPECT_EQ(GetMaxValue(db(), kTable, "BH"), "A100");
    EXPECT_THROW(GetMaxValue(db(), kTable, "no_field"), DbError);

    // A new record numbers within the class of the record that was current.
    dict("bh", {{"AutoAdd", true}});
    RuleResource r;
    // numberingGroupField makes a new number count within the 班级 of the record that was current
    // when insert was called.
    r.numberingGroupField = "班级";
    start(user("admin", 0), r);
    rs().seek(0);
    rs().insert();
    // Row 0 is in 一班, whose highest number is 10, so the new one is 11. Row 3 is in 二班, where A100
    // leads to A101.
    EXPECT_EQ(rs().value("bh").toString(), "11");
    rs().cancel();
    rs().seek(3);
    rs().insert();
    EXPECT_EQ(rs().value("bh").toString(), "A101");
}

TEST_P(RecordRulesTest, NewRecordTakesTheClassificationValues)
{
    // A classification entry that names no field is ignored, while the others fill the new record.
    start().setClassification({{"班级", "一班"}, {"not_a_field", "x"}});
    rs().insert();
    EXPECT_EQ(rs().value("班级").toString(), "一班");
    rs().post();
    EXPECT_EQ(count(db().dialect().quoteIdent("班级") + " = '一班'"), 1);
}

// Each :name is listed once, in the order first seen, and names may be Chinese. Colons inside
// quotes, in a :: cast or after -- are not parameters.
TEST(AfterSaveStatement, ParameterNamesAreEveryPlaceholderOutsideQuotes)
{
    const struct {
        const char *sql;
        QStringList names;
    } cases[] = {
        {"update t_class set num=num+1 where code=:code and kind=:kind", {"code", "kind"}},
        {"update t_class set num=num+1 where code=:code", {"code"}},
        {"update t set a=:x where b=:x and c=1", {"x"}},
        {"update t set a=':no' where b=:班级 and c = d::int -- :neither", {"班级"}},
        {"update t set a = 1", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AfterSaveParameterNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST(AfterSaveStatement, ServerQuotesAndBracketsHideNoParameterAndInventNone)
{
    const struct {
        const char *sql;
        QStringList names;
    } cases[] = {
        {"update t set a=E'it\\'s' where b=:b", {"b"}},
        {"update t set a=$$:no$$, c=$q$ ' $q$ where b=:b", {"b"}},
        {"update t set [a:b]=1 where c=:c /* :d /* */", {"c"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AfterSaveParameterNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST_P(RecordRulesTest, AfterSaveStatementRunsWithTheSavedRecordAndReportsOnlySuccess)
{
    // Parameters take the saved record's field of the same name. Success shows the resource's
    // hint, or a default text when it is empty, while a failing statement stays silent and the
    // record is still saved.
    const struct {
        const char *sql;
        const char *hint;
        int increment;
    } cases[] = {
        {"update t_class set num=num+1 where code=:班级", "", 1}, // only parameter, at the end
        {"update t_class set num=num+10 where code=:班级 and kind=:kh", "已计数", 10},
        {"update t_class set num=num+100 where code=:班级 and kind='A'", "", 100}, // one, not last
        {"update no_such_table set num=1 where code=:班级", "", 0},              // fails silently
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        RuleResource r;
        r.afterSaveSql = QString::fromUtf8(c.sql);
        r.afterSaveHint = QString::fromUtf8(c.hint);
        // start() is called for each case so that each case's statement and hint are the ones in
        // force.
        start(user("admin", 0), r);
        const int before = classNum();
        const int rows = count();
        rs().insert();
        rs().setValue("班级", "一班");
        rs().setValue("kh", "A");
        rs().post();
        EXPECT_EQ(count(), rows + 1) << "the record is saved in any case";
        // num rises by exactly the case's increment, which is 0 for the statement that fails.
        EXPECT_EQ(classNum(), before + c.increment);
        if (c.increment)
            expectOnly(c.hint[0] ? QString::fromUtf8(c.hint) : QString("记录更新成功!"), Icon::Information);
        else
            EXPECT_TRUE(prompter.shown().isEmpty());
    }
    // After the failing statement the connection still works.
    rs().edit();
    rs().setValue("xm", "后来");
    rs().post();
    EXPECT_EQ(count(db().dialect().quoteIdent("xm") + " = '后来'"), 1);
}

// A stored after-save statement holding a second statement never runs it: the first
// text hides it from SQLite's reading but not from the server's; the second from our
// reading when the server takes backslashes in '...' (standard_conforming_strings off),
// where the server's own parser refuses it.
TEST_P(RecordRulesTest, AfterSaveStatementNeverRunsASecondStatement)
{
    if (GetParam() == Engine::Postgres)
        Query::run(db(), "SET standard_conforming_strings = off");
    for (const char *sql : {"update t_class set num=num+1 where code=:班级 and kind = E'\\'' ; drop table t_class; -- '",
                            "update t_class set num=num+1 where code=:班级 and kind = '\\'' ; drop table t_class; -- '"}) {
        SCOPED_TRACE(sql);
        RuleResource r;
        r.afterSaveSql = QString::fromUtf8(sql);
        start(user("admin", 0), r);
        const int rows = count();
        rs().insert();
        rs().setValue("班级", "一班");
        rs().post();
        EXPECT_EQ(count(), rows + 1) << "the record is saved";
        // In both cases t_class survives and its counter stays at 0.
        ASSERT_TRUE(db().tableExists("t_class"));
        EXPECT_EQ(classNum(), 0);
        // (SQLite reads the second text as one harmless statement, run with its hint.)
        prompter.clear();
    }
}

TEST_P(RecordRulesTest, AfterSaveStatementSeesTheRecordAlreadySaved)
{
    addStudent({{"xm", "甲"}});
    const struct {
        const char *sql;
        bool edit;
        const char *readBack; // what the statement wrote into t_class
        QVariant expected;
    } cases[] = {
        // Counts the new record only when the INSERT ran first.
        {"update t_class set num=(select count(*) from t_student where xm=:xm) where code='一班'", false,
         "SELECT num FROM t_class", 2},
        // Reads the saved name through the record's key: the old one unless the UPDATE ran first.
        {"update t_class set kind=(select xm from t_student where id=:id) where code='一班'", true,
         "SELECT kind FROM t_class", "新名"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        RuleResource r;
        r.afterSaveSql = QString::fromUtf8(c.sql);
        start(user("admin", 0), r);
        if (c.edit) {
            rs().first();
            rs().edit();
            rs().setValue("xm", "新名");
        } else {
            rs().insert();
            rs().setValue("xm", "甲");
        }
        rs().post();
        // Both sides are compared as text, so the count 2 and the name 新名 are checked the same
        // way.
        EXPECT_EQ(Query::scalar(db(), c.readBack).toString(), c.expected.toString());
        expectOnly("记录更新成功!", Icon::Information);
    }
}

TEST_P(RecordRulesTest, AFailedSaveUndoesTheAfterSaveStatementAndShowsNoHint)
{
    addStudent({{"班级", "一班"}, {"xm", "甲"}});
    addStudent({{"班级", "一班"}, {"xm", "乙"}});
    RuleResource r;
    r.afterSaveSql = "update t_class set num=num+1 where code=:班级";
    const QString name = db().dialect().quoteIdent("xm");
    // Three ways a save fails once the statement could already have run: the CHECK refuses 5000 on
    // an insert or on an update, or the edited row has been deleted.
    const struct {
        const char *what;
        std::function<void()> change;
        State state;
    } cases[] = {
        {"the database refuses a new record",
         [&] {
             rs().insert();
             rs().setValue("班级", "一班");
             rs().setValue("cj", 5000);
         },
         State::Insert},
        {"the database refuses a change",
         [&] {
             rs().first();
             rs().edit();
             rs().setValue("cj", 5000);
         },
         State::Edit},
        {"the record was deleted meanwhile",
         [&] {
             rs().last();
             rs().edit();
             rs().setValue("cj", 1);
             Query::run(db(), "DELETE FROM t_student WHERE " + name + " = '乙'");
         },
         State::Edit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start(user("admin", 0), r);
        c.change();
        const int rows = count();
        // The failure comes as DbError rather than RecordRefused, and the statement's change to
        // num is rolled back with it.
        EXPECT_THROW(rs().post(), DbError);
        EXPECT_EQ(rs().state(), c.state) << "the input stays";
        EXPECT_EQ(classNum(), 0);
        EXPECT_EQ(count(), rows);
        // No row gained a score, so nothing of the failed save remains.
        EXPECT_EQ(count("cj IS NOT NULL"), 0);
        EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join(" | ").toStdString();
    }
}

TEST_P(RecordRulesTest, AfterSaveHintWaitsForTheCommitOfTheBatch)
{
    RuleResource r;
    r.afterSaveSql = "update t_class set num=num+1 where code=:班级";
    start(user("admin", 0), r);
    // Posts two records inside whatever transaction the caller has open.
    auto saveTwo = [&] {
        for (int i = 0; i < 2; ++i) {
            rs().insert();
            rs().setValue("班级", "一班");
            rs().post();
        }
    };
    {
        Transaction batch(db());
        saveTwo();
        EXPECT_TRUE(prompter.shown().isEmpty()) << "nothing is committed yet";
    }
    // Leaving the scope without a commit rolls back, and the hints held for those saves are
    // dropped with them.
    EXPECT_TRUE(prompter.shown().isEmpty()) << "the batch was rolled back";
    EXPECT_EQ(classNum(), 0);
    EXPECT_EQ(count(), 0);
    // refresh brings the record set back in line with the table after the rollback.
    rs().refresh();

    {
        Transaction batch(db());
        saveTwo();
        EXPECT_TRUE(prompter.shown().isEmpty()) << "nothing is committed yet";
        batch.commit();
    }
    // Both statements ran, and their two hints appear only at the commit.
    EXPECT_EQ(classNum(), 2);
    ASSERT_EQ(prompter.shown().size(), 2) << "one hint for each saved record";
    EXPECT_EQ(prompter.texts(), (QStringList{"记录更新成功!", "记录更新成功!"}));

    // A batch whose second statement fails: one hint, for the first record only.
    prompter.clear();
    {
        Transaction batch(db());
        rs().insert();
        rs().setValue("班级", "一班");
        rs().post();
        // With t_class gone, the second record's statement fails silently while the record itself
        // still saves, and the batch commits both records.
        Query::run(db(), "DROP TABLE t_class");
        rs().insert();
        rs().setValue("班级", "一班");
        rs().post();
        batch.commit();
    }
    // The two records committed earlier plus these two make four.
    EXPECT_EQ(count(), 4);
    expectOnly("记录更新成功!", Icon::Information);
}

TEST_P(RecordRulesTest, AnEditKeepsItsUniqueTextWhenTheRulesAreSetUpAgain)
{
    addStudent({{"bh", "XS01"}, {"xm", "甲"}});
    addStudent({{"bh", "XS01"}, {"xm", "乙"}}); // an old duplicate
    addStudent({{"bh", "XS02"}, {"xm", "丙"}});
    dict("bh", {{"isUnique", true}});
    RecordRules &rules = start();

    // The window is activated again while the edit is pending.
    rs().first();
    rs().edit();
    // setUp runs again while the edit is pending. The unique text kept at the start of the edit
    // must survive, so the unchanged duplicate XS01 still passes.
    rules.setUp(rs());
    rs().setValue("xm", "甲二");
    EXPECT_NO_THROW(rs().post());
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join(" | ").toStdString();

    // The kept text lets only that text pass: taking another record's number is refused.
    rs().last();
    rs().edit();
    rules.setUp(rs());
    // The last record's kept text is XS02, so XS01 counts as a change and clashes.
    rs().setValue("bh", "XS01");
    EXPECT_THROW(rs().post(), RecordRefused);
    expectOnly("【bh】字段内容不能重复,请检查!", Icon::Error);
    rs().cancel();
}

TEST_P(RecordRulesTest, AfterSaveStatementWaitsForTheRulesAndNamesMustBeFields)
{
    dict("xm", {{"IsNull", true}});
    RuleResource r;
    r.afterSaveSql = "update t_class set num=num+1 where code=:班级";
    start(user("admin", 0), r);
    rs().insert();
    rs().setValue("班级", "一班");
    EXPECT_THROW(rs().post(), RecordRefused);
    prompter.clear();
    // The statement is held back until the rules accept the record.
    EXPECT_EQ(classNum(), 0) << "a refused save runs no statement";

    // A parameter that names no field fails the save itself with DbError. The input stays and
    // nothing is written.
    r.afterSaveSql = "update t_class set num=num+1 where code=:nosuch";
    start(user("admin", 0), r);
    rs().insert();
    rs().setValue("xm", "甲");
    EXPECT_THROW(rs().post(), DbError);
    EXPECT_EQ(rs().state(), State::Insert);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(RecordRulesTest, DeleteAsksUnlessAMultiRecordDeleteRuns)
{
    addStudent({{"bh", "1"}});
    addStudent({{"bh", "2"}});
    RecordRules &rules = start();
    // A single remove asks first, and No refuses with RecordRefused.
    prompter.answerNext(Prompter::Answer::No);
    EXPECT_THROW(rs().remove(), RecordRefused);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].kind, ScriptedPrompter::Shown::Kind::Question);
    EXPECT_EQ(prompter.shown()[0].text, "确定要删除这条数据吗?");
    EXPECT_EQ(prompter.shown()[0].icon, Icon::Question);
    EXPECT_EQ(count(), 2);

    prompter.answerNext(Prompter::Answer::Yes);
    rs().remove();
    EXPECT_EQ(count(), 1);
    prompter.clear();
    {
        // While QuietDelete is in scope, remove deletes without asking, as a multi-row delete
        // needs.
        RecordRules::QuietDelete quiet(rules);
        rs().remove();
    }
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(RecordRulesTest, RightsAreEnforcedOnEveryWriteEvenWithTheRulesOff)
{
    addStudent({{"bh", "1"}});
    addUser("li", "1");
    addUser("wang", "1");
    addUser("boss", "1");
    // li may browse and update but not add or delete.
    RightsRecord browseUpdate;
    browseUpdate.browse = browseUpdate.update = true;
    grant(m_id, "li", browseUpdate);
    RightsRecord browseOnly;
    browseOnly.browse = browseOnly.add = browseOnly.remove = true; // no update: nothing may be written
    grant(m_id, "wang", browseOnly);

    RecordRules &li = start(user("li", 1));
    EXPECT_TRUE(li.mayUpdate());
    EXPECT_FALSE(li.mayAdd());
    // A refused insert leaves the set in Browse.
    EXPECT_THROW(rs().insert(), RecordRefused);
    expectOnly("你没有添加的权利！", Icon::Warning);
    EXPECT_EQ(rs().state(), State::Browse);
    EXPECT_THROW(rs().remove(), RecordRefused);
    expectOnly("你没有删除的权利！", Icon::Warning);
    // requireRight lets a caller check one right up front and gives the same message.
    EXPECT_THROW(li.requireRight(Right::Delete), RecordRefused); // for multi-row deletes
    expectOnly("你没有删除的权利！", Icon::Warning);
    rs().edit();
    rs().setValue("xm", "改");
    rs().post();

    RecordRules &wang = start(user("wang", 1));
    wang.setEnabled(false); // a birthday or school mode
    EXPECT_FALSE(wang.mayUpdate());
    EXPECT_FALSE(wang.mayAdd());
    // The rights check still runs with the rules switched off.
    EXPECT_THROW(rs().edit(), RecordRefused);
    expectOnly("你没有编辑的权利！", Icon::Warning);
    EXPECT_THROW(rs().insert(), RecordRefused);
    prompter.clear();

    // No rights row: nothing. The owner: everything.
    EXPECT_FALSE(start(user("zhao", 1)).mayUpdate());
    // The owner is matched in any letter case, so BOSS gets every right of boss.
    EXPECT_TRUE(start(user("BOSS", 1)).rights().allSet());
    EXPECT_TRUE(m_rules->mayDelete());
}

TEST_P(RecordRulesTest, SetUpFailuresAreReportedAndRightsFailClosed)
{
    dict("xm", {{"IsNull", true}});
    addUser("li", "1");
    grant(m_id, "li", RightsRecord::all());
    // Dropping the rights table makes li's rights unreadable.
    Query::run(db(), "DROP TABLE usys_displist");
    RecordRules &li = start(user("li", 1));
    EXPECT_FALSE(li.mayUpdate()) << "rights that cannot be read grant nothing";
    EXPECT_FALSE(li.mayAdd());
    EXPECT_EQ(li.required().names, QStringList{"xm"}) << "the dictionary rules are still built";

    // Without the dictionary table the rules keep the error and build no required fields, while
    // admin keeps the right to update.
    Query::run(db(), "DROP TABLE usys_dict");
    RecordRules &admin = start();
    EXPECT_TRUE(admin.mayUpdate());
    EXPECT_FALSE(admin.lastSetUpError().isEmpty());
    EXPECT_TRUE(admin.required().names.isEmpty());
}

TEST_P(RecordRulesTest, SwitchedOffRulesNeitherFillNorCheck)
{
    dict("xm", {{"IsNull", true}, {"DefaultValue", "MONTH"}});
    // Turning the rules off stops the defaults and the required check together.
    start().setEnabled(false);
    rs().insert();
    EXPECT_TRUE(rs().value("xm").isNull());
    rs().setValue("bh", "1");
    EXPECT_NO_THROW(rs().post());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

VEK_BOTH_ENGINES(RecordRulesTest);
