/*
 * Checks the entry aids of the "学生档案" form against both database engines, each run starting from
 * the shared entry tables. Dependent-list rules are read from the dictionary and then used to
 * query allowed values. Lookup copy fills the current record from a matching lookup row.
 * Calculated fields evaluate expressions over the record the RecordSet points at.
 */
#include "EntryDataFixture.h"

#include "dictionary/FieldDictionary.h"
#include "form/DependentLists.h"
#include "form/FormCalc.h"
#include "form/LookupCopy.h"
#include "platform/DbError.h"
#include "platform/RecordSet.h"

using namespace vek;
using namespace vek::test;

namespace {

class EntryRulesTest : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        // The tables are created only when the base set-up did not skip the test for an
        // unavailable engine.
        if (IsSkipped())
            return;
        createEntryTables(db());
    }
    DependentRule rule(const QString &fromFieldName)
    {
        // The fields are, in order: the field, its source table, the source columns, the child
        // column and the dependent field. Only the source columns vary between cases.
        return {"班级", "班级代码", fromFieldName, "名称", "班级名"};
    }
};

} // namespace

TEST_P(EntryRulesTest, DependentRulesNeedBothTheChildColumnAndTheDependentField)
{
    // Only this row has both a child column and a dependent field; the next two each lack one, so
    // they yield no rule.
    entryDict(db(), "班级", {{"FromTable", "班级代码"}, {"FromFieldName", "代码,名称"}, {"childField", "名称"},
                             {"RField", "班级名"}});
    entryDict(db(), "姓名", {{"FromTable", "班级代码"}, {"childField", "名称"}}); // no dependent field
    entryDict(db(), "教室", {{"RField", "班主任"}});                              // no child column
    // A public rule of the same field gives way to the resource's own.
    row(nullText(), "班级", {{"FromTable", "其他"}, {"childField", "x"}, {"RField", "y"}});

    const QList<DependentRule> rules = DependentLists::read(db(), DictionaryKey(kFormTitle, "学生"));
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].field, "班级");
    EXPECT_EQ(rules[0].fromTable, "班级代码");
    EXPECT_EQ(rules[0].fromFieldName, "代码,名称");
    EXPECT_EQ(rules[0].childColumn, "名称");
    EXPECT_EQ(rules[0].dependentField, "班级名");
}

TEST_P(EntryRulesTest, DependentValuesBindTheChosenValueToTheMatchingColumn)
{
    struct Case {
        const char *fromFieldName;
        const char *chosen;
        QStringList values;
    } cases[] = {
        {"代码,名称", "01   |一班", {"一班"}},   // the code goes with the code column
        {"代码, 名称", "二班", {"二班"}},        // a plain value with the name column
        {"代码", "02", {"二班"}},
        {"名称", "O'Brien班", {"O'Brien班"}},    // a quote is a value, not SQL
        {"代码", "x' OR '1'='1", {}},
        {"代码", "09", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(DependentLists::values(db(), rule(c.fromFieldName), QString::fromUtf8(c.chosen)), c.values);
    }
    // Each value once: two students of class 01.
    const DependentRule students{"班级名", "学生", "班级", "班级", "x"};
    // Both class 01 students give "01", and the result holds it once.
    EXPECT_EQ(DependentLists::values(db(), students, "01"), QStringList{"01"});

    DependentRule missing = rule("代码");
    missing.fromTable = "没有的表";
    // An unknown table or column surfaces as a DbError rather than an empty list.
    EXPECT_THROW(DependentLists::values(db(), missing, "01"), DbError);
    DependentRule badColumn = rule("没有的列");
    EXPECT_THROW(DependentLists::values(db(), badColumn, "01"), DbError);
}

TEST_P(EntryRulesTest, LookupCopyFillsOnlyWritableFieldsOfTheSameName)
{
    RecordSet rs(db());
    rs.open("学生");
    ASSERT_TRUE(rs.first());
    rs.edit();
    const LookupSource source{"班级代码", "代码,名称", ""};
    // 教室 may not be written by this user; the lookup's own id is an auto number.
    const QStringList writable{"姓名", "班级", "班主任", "id"};
    // Only 班主任 exists in both tables and is writable. 教室 is not writable, and the lookup's id is
    // not copied, so the record keeps id 1.
    const QStringList set = LookupCopy::copyMatchingRow(db(), source, "02   |二班", rs, writable);
    EXPECT_EQ(set, QStringList{"班主任"});
    EXPECT_EQ(rs.value("班主任").toString(), "李老师");
    EXPECT_TRUE(rs.value("教室").isNull());
    EXPECT_EQ(rs.value("id").toInt(), 1);

    // A choice with no matching row copies nothing and leaves the earlier value in place.
    EXPECT_TRUE(LookupCopy::copyMatchingRow(db(), source, "09   |无", rs, writable).isEmpty());
    EXPECT_EQ(rs.value("班主任").toString(), "李老师");
    EXPECT_THROW(LookupCopy::copyMatchingRow(db(), {"没有的表", "代码", ""}, "01", rs, writable), DbError);
    // Cancel discards the edits so the row stays unchanged.
    rs.cancel();
}

TEST_P(EntryRulesTest, CalculatedFieldsReadTheCurrentRecord)
{
    Query::run(db(), "UPDATE " + db().dialect().quoteIdent("学生") + " SET " + db().dialect().quoteIdent("成绩")
                         + " = 7, " + db().dialect().quoteIdent("生日") + " = '2000-03-03'");
    RecordSet rs(db());
    rs.open("学生");
    // seek counts from zero, so this is the second record, with id 2 and sequence number 2.
    ASSERT_TRUE(rs.seek(1));
    const QDate today(2026, 3, 2);
    struct Case {
        const char *entry;
        const char *shown;
    } cases[] = {
        {"序号", "2"},
        {"合计:成绩+1*2", "16"},     // left to right: (7+1)*2
        {"平均:成绩/2", "3.50"},
        {"x:成绩/id-2", "1.50"},       // the second record's id is 2
        {"年龄:now-生日", "25"},      // the birthday is still ahead this year
        {"坏:成绩/0", ""},
        {"没有冒号的式子+1", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormCalcText(QString::fromUtf8(c.entry), rs, today), QString::fromUtf8(c.shown)) << c.entry;
    // On the birthday itself the age moves up a year, from 25 to 26.
    EXPECT_EQ(FormCalcText("年龄:now-生日", rs, QDate(2026, 3, 3)), "26");
}

VEK_BOTH_ENGINES(EntryRulesTest);
