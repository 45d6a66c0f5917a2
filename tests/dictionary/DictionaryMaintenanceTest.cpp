/*
 * Tests the checks applied when editing dictionary rows, and the DictionarySets operations that
 * create, count, delete and validate groups of usys_dict rows. The plain tests call
 * DictionaryChecks statically. The DictionaryMaintenance fixture builds a seven-column table 学生
 * and two usys_system resources whose FirstTable is 学生 before each case, and its rows helper reads
 * back what createRows wrote. Each DictionarySets test works as kAdmin and expects kTeacher to get
 * PermissionDenied from writes.
 */
#include "dictionary/DictionaryFixture.h"

#include "dictionary/DictionaryChecks.h"
#include "dictionary/DictionarySets.h"
#include "security/Permissions.h"

using namespace vek;

namespace {

// An admin user with 0 may create and delete rows; a teacher with 1 is refused, as the
// PermissionDenied expectations below require.
const CurrentUser kAdmin{QStringLiteral("admin"), 0};
const CurrentUser kTeacher{QStringLiteral("teacher"), 1};

class DictionaryMaintenance : public test::DictionaryTest {
protected:
    // Returns early when the base fixture skipped, so no table is created on a database it did not
    // prepare. The table's seven columns are why createRows on the whole table yields 7.
    void SetUp() override
    {
        DictionaryTest::SetUp();
        if (IsSkipped())
            return;
        Query::run(db(), "CREATE TABLE 学生 (id integer PRIMARY KEY, 姓名 varchar(20), name2 varchar(8), "
                         "出生日期 date, 成绩 float, 备注 text, am varchar(4))");
        // The same :t fills both AppTitle and child, so each resource is its own child.
        for (const char *title : {"学生档案", "学生名单"})
            Query::run(db(), "INSERT INTO usys_system (AppTitle, FirstTable, Flag, parent, child) "
                             "VALUES (:t, '学生', '1', '0', :t)",
                       {{":t", QString::fromUtf8(title)}});
        // Only 学生名单 gets a field list, written in upper case to test case-insensitive matching
        // against the column name2.
        Query::run(db(), "UPDATE usys_system SET FirstFieldList = :l WHERE AppTitle = '学生名单'",
                   {{":l", QStringLiteral("NAME2, 出生日期")}});
    }
    // "EField/CField/Type/FieldSize/IsDefine" of the rows of key, in order written.
    QStringList rows(const QString &key)
    {
        // Rows come back in id order, which is insertion order. A NULL FieldSize prints as "-", so
        // a varchar row reads "姓名/姓名/字符/20/1" and a date row reads "出生日期/出生日期/日期/-/1".
        QStringList out;
        Query q(db(), "SELECT EField, CField, Type, FieldSize, IsDefine FROM usys_dict WHERE TableName = :k ORDER BY id",
                {{":k", key}});
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).isNull() ? "-" : q.value(3).toString(), q.value(4).toString()}
                       .join("/");
        return out;
    }
};

} // namespace

// defaultValue returns a message only when it rejects the text. value_or turns acceptance into an
// empty string, so every accepted case expects {}. Keywords such as datetime, time and year pass
// for their types. 2024-13-01 fails as a date, any text fails for 自动, anything passes for 字符, and
// empty text passes.
TEST(DictionaryChecks, DefaultValuesMustGiveAValueOfTheType)
{
    const QString date = "日期格式无效,不能作为默认值!要定义该字段为当前日期+时间，输入DATETIME";
    const QString time = "时间格式无效,不能作为默认值!";
    const QString money = "货币值无效,不能作为默认值!";
    const QString number = "输入值无效，不能作为默认值!";
    struct Case {
        const char *type, *text;
        QString message;
    } cases[] = {
        {"日期", "2024-03-08", {}},    {"日期", "2024/3/8", {}},      {"日期", "datetime", {}},
        {"日期", "2024-13-01", date},  {"日期时间", "明天", date},    {"日期时间", "2024-03-08 08:30:00", {}},
        {"时间", "08:30", {}},         {"时间", "time", {}},          {"时间", "25:00", time},
        {"货币", "1,234.50", {}},      {"货币", "￥12", {}},          {"货币", "abc", money},
        {"整数", "12", {}},            {"整数", "1.5", number},       {"整数", "year", {}},
        {"自动", "x", number},         {"浮点", "1.5", {}},           {"浮点", "1.5.1", number},
        {"BCD", "-3.25", {}},          {"字符", "任意", {}},          {"日期", "", {}},
    };
    for (const Case &c : cases) {
        const auto m = DictionaryChecks::defaultValue(QString::fromUtf8(c.type), QString::fromUtf8(c.text));
        EXPECT_EQ(m.value_or(QString()), c.message) << c.type << " " << c.text;
    }
}

// range(min, max) reports only when min exceeds max: 10 over 5 fails, while equal values or an
// empty minimum pass. enablesFor gives per-type switches, with sums and averages only for the
// numeric types listed.
TEST(DictionaryChecks, RangesAndTypeEnables)
{
    EXPECT_EQ(DictionaryChecks::range("10", "5").value_or(QString()), "输入范围错误!");
    EXPECT_FALSE(DictionaryChecks::range("5", "5"));
    EXPECT_FALSE(DictionaryChecks::range("", "5"));
    EXPECT_FALSE(DictionaryChecks::range("-1.5", "0"));
    for (const char *t : {"整数", "浮点", "BCD"})
        EXPECT_TRUE(DictionaryChecks::enablesFor(QString::fromUtf8(t)).sumAndAverage) << t;
    for (const char *t : {"货币", "日期", "字符"})
        EXPECT_FALSE(DictionaryChecks::enablesFor(QString::fromUtf8(t)).sumAndAverage) << t;
    EXPECT_TRUE(DictionaryChecks::enablesFor("日期时间").dateEvents);
    EXPECT_FALSE(DictionaryChecks::enablesFor("时间").dateEvents);
}

// Without a field list, createRows writes one row per column of FirstTable. At the count query
// only 学生档案's seven rows exist, so all seven must have zero limits and cleared flags.
TEST_P(DictionaryMaintenance, CreateRowsFromTheTableOrItsFieldList)
{
    DictionarySets sets(db(), kAdmin);
    EXPECT_EQ(sets.createRows("学生档案"), 7);
    const QStringList all = rows("学生档案");
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all[1], "姓名/姓名/字符/20/1");
    EXPECT_EQ(all[3], "出生日期/出生日期/日期/-/1");
    EXPECT_EQ(all[4], "成绩/成绩/浮点/-/1");
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM usys_dict WHERE Maxvalue = 0 AND Minvalue = 0 AND "
                                  "isUnique = :f AND ChooseInput = :f AND fvtSum = :f",
                            {{":f", false}})
                  .toInt(),
              7);

    // Only the names of the list, exactly and without case: "NAME2" takes name2, not am.
    EXPECT_EQ(sets.createRows("学生名单"), 2);
    // Rows follow the list's order and take the table's spelling, name2, not the list's NAME2.
    EXPECT_EQ(rows("学生名单"), (QStringList{"name2/name2/字符/8/1", "出生日期/出生日期/日期/-/1"}));
    EXPECT_THROW(DictionarySets(db(), kTeacher).createRows("学生档案"), PermissionDenied);
}

// Five rows: two for 学生档案, one whose key holds an apostrophe, one with a NULL key and one with an
// empty key. The last two together make up the 公有属性 set, counted as 2. After the first two deletes
// only the O'Brien row remains, so 全部属性 counts 1 and then deletes every row left.
TEST_P(DictionaryMaintenance, DeletingASetTouchesOnlyItsRows)
{
    row("学生档案", "姓名", {});
    row("学生档案", "性别", {});
    row("O'Brien", "姓名", {});
    row(test::nullText(), "备注", {});
    row(QString(""), "电话", {});
    DictionarySets sets(db(), kAdmin);
    EXPECT_EQ(sets.count("公有属性"), 2);
    EXPECT_EQ(sets.count("O'Brien"), 1);
    EXPECT_THROW(DictionarySets(db(), kTeacher).deleteSet("学生档案"), PermissionDenied);

    EXPECT_EQ(sets.deleteSet("学生档案"), 2);
    EXPECT_EQ(sets.deleteSet("公有属性"), 2);
    EXPECT_EQ(sets.count("全部属性"), 1);
    EXPECT_EQ(sets.deleteSet("全部属性"), 1);
    EXPECT_EQ(sets.count("全部属性"), 0);
    EXPECT_EQ(sets.titles(), (QStringList{"学生档案", "学生名单"})) << "in pinyin order";
}

// lookupError returns a message for the first problem found, or nothing when the table, field,
// child and SQL all check out. Child names match without case, and a trailing semicolon is
// accepted. A usys_ table is reported as missing, and SQL that has a second statement, is not a
// select or names an unknown column is refused.
TEST_P(DictionaryMaintenance, LookupsAreCheckedAgainstTheSchema)
{
    DictionarySets sets(db(), kAdmin);
    EXPECT_FALSE(sets.lookupError("学生", "姓名", "NAME2", {})) << "names without case";
    EXPECT_FALSE(sets.lookupError("学生", "姓名", {}, "select 姓名, 成绩 from 学生 where 成绩 > 60;"));
    struct Case {
        const char *table, *field, *child, *sql;
        const char *starts;
    } cases[] = {
        {"没有这表", "姓名", "", "", "数据表不存在"},
        {"usys_Users", "uid", "", "", "数据表不存在"},
        {"学生", "年龄", "", "", "字段“年龄”不在表"},
        {"学生", "姓名", "班级", "", "字段“班级”不在表"},
        {"学生", "姓名", "", "select 姓名 from 学生; delete from 学生", "查询语句无效"},
        {"学生", "姓名", "", "delete from 学生", "查询语句无效"},
        {"学生", "姓名", "", "select 年龄 from 学生", "查询语句无效"},
    };
    for (const Case &c : cases) {
        const auto e = sets.lookupError(QString::fromUtf8(c.table), QString::fromUtf8(c.field), QString::fromUtf8(c.child),
                                        QString::fromUtf8(c.sql));
        ASSERT_TRUE(e) << c.table << " " << c.sql;
        EXPECT_TRUE(e->startsWith(QString::fromUtf8(c.starts))) << e->toStdString();
    }
    // 学生 still exists and is empty, so checking the delete statements ran none of them.
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM 学生").toInt(), 0);
    EXPECT_TRUE(db().tableExists("学生"));
}

// Instantiates each DictionaryMaintenance test once per database engine.
VEK_BOTH_ENGINES(DictionaryMaintenance);
