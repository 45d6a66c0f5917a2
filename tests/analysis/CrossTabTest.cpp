/*
 * Tests CrossTab and PivotModel against real tables on each engine the fixture is instantiated
 * for. SetUp builds a score table and a class lookup table, fills six score rows and adds a
 * dictionary row tying 班级 to the lookup. The tests then check grouping with looked-up names, pivot
 * layout and totals against SQL, the window's condition, refused setups, and the per-table setup
 * kept in an ini file.
 */
#include "analysis/CrossTab.h"
#include "analysis/PivotModel.h"
#include "dictionary/DictionaryFixture.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"

using namespace vek;

namespace {

class CrossTabOnEngine : public test::DictionaryTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first and may skip an engine that is not available. Returning then
        // avoids creating tables on a connection that is not there.
        DictionaryTest::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("成绩") + " (id " + d.identityPrimaryKey() + ", "
                             + d.quoteIdent("班级") + " varchar(4), " + d.quoteIdent("科目") + " varchar(10), "
                             + d.quoteIdent("分数") + " float, " + d.quoteIdent("备注") + " " + d.textType() + ")");
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("班级表") + " (" + d.quoteIdent("代码") + " varchar(4), "
                             + d.quoteIdent("名称") + " varchar(20))");
        Query::run(db(), "INSERT INTO " + d.quoteIdent("班级表") + " VALUES ('01', '一班'), ('02', '二班')");
        // Class "03" deliberately has no row in 班级表, and 一班 has two 语文 rows (80 and 90) so that
        // one group sums two records.
        const struct {
            const char *cls, *subject;
            double score;
        } rows[] = {{"01", "语文", 80}, {"01", "语文", 90}, {"01", "数学", 70}, {"02", "语文", 60},
                    {"02", "数学", 100}, {"03", "数学", 50}};
        for (const auto &r : rows)
            Query::run(db(), "INSERT INTO " + d.quoteIdent("成绩") + " (" + d.quoteIdent("班级") + ", " + d.quoteIdent("科目")
                                 + ", " + d.quoteIdent("分数") + ") VALUES (:HostA, :HostB, :HostC)",
                       {{":HostA", QString::fromUtf8(r.cls)}, {":HostB", QString::fromUtf8(r.subject)}, {":HostC", r.score}});
        // The dictionary row names 班级表 and its fields "代码,名称" for 班级. The expected keys below show
        // codes 01 and 02 replaced by 一班 and 二班.
        row("成绩", "班级", {{"FromTable", "班级表"}, {"FromFieldName", "代码,名称"}, {"IsDefine", "0"}});
    }
    // An empty condition stands for the whole table; tests pass one in to limit the rows as a
    // window would.
    CrossTab cross(const Condition &rows = {}) { return CrossTab(db(), "成绩", rows, DictionaryKey("成绩", "成绩")); }
    CrossSetup setup(QStringList outputs, QList<CrossAggregate> aggregates) { return {outputs, aggregates}; }
};

using Kind = CrossAggregate::Kind;

} // namespace

TEST_P(CrossTabOnEngine, GroupsWithLookupNamesAndTotalsThatAgreeWithSql)
{
    const CrossTab t = cross();
    // On SQLite the text column 备注 must not be offered as a grouping field.
    EXPECT_FALSE(t.fields().contains("备注") && db().engine() == Engine::Sqlite) << "a memo does not group";
    EXPECT_TRUE(t.isSummable("分数"));
    EXPECT_FALSE(t.isSummable("科目"));

    const CrossResult r = t.run(setup({"班级", "科目"}, {{Kind::Sum, "分数"}, {Kind::Count, "分数"}}));
    EXPECT_EQ(r.measures, (QStringList{"sum(分数)", "count(分数)"}));
    QStringList lines;
    // Each key and its two measures become one "keys=sum/count" line, and the lines are sorted so
    // the test does not depend on the order of result rows.
    for (int i = 0; i < r.keys.size(); ++i)
        lines << r.keys[i].join('|') + '=' + QString::number(r.values[i][0]) + '/' + QString::number(r.values[i][1]);
    lines.sort();
    // A code without a row in the lookup table shows itself.
    EXPECT_EQ(lines, (QStringList{"03|数学=50/1", "一班|数学=70/1", "一班|语文=170/2", "二班|数学=100/1", "二班|语文=60/1"}));

    PivotModel pivot;
    pivot.setResult(r);
    // Rows: 03, 一班, 二班, 合计; columns: (数学, 语文, 合计) x (sum, count).
    ASSERT_EQ(pivot.rowCount(), 4);
    ASSERT_EQ(pivot.columnCount(), 6);
    EXPECT_EQ(pivot.headerData(3, Qt::Vertical).toString(), "合计");
    EXPECT_EQ(pivot.headerData(4, Qt::Horizontal).toString(), "合计\nsum(分数)");
    const double total = Query::scalar(db(), "SELECT sum(" + db().dialect().quoteIdent("分数") + ") FROM "
                                                 + db().dialect().quoteIdent("成绩"))
                             .toDouble();
    EXPECT_DOUBLE_EQ(pivot.cellValue(3, 4), total);
    EXPECT_DOUBLE_EQ(pivot.cellValue(3, 5), 6);
    // Row 1 is 一班, and column 2 is 语文's sum, since 数学's two columns come first: 80 + 90 = 170.
    EXPECT_DOUBLE_EQ(pivot.cellValue(1, 2), 170) << "一班 语文 sum";

    // Everything on the rows: one line a combination, the total under them, no total column.
    pivot.moveDimension(1, true);
    EXPECT_EQ(pivot.rowCount(), 6);
    EXPECT_EQ(pivot.columnCount(), 2);
    EXPECT_DOUBLE_EQ(pivot.cellValue(5, 0), total);
}

TEST_P(CrossTabOnEngine, TheWindowsConditionHoldsAndBadChoicesAreRefused)
{
    const Condition chinese = Condition::compare(db().dialect(), "科目", Condition::Op::Eq, QStringLiteral("语文"));
    // Only the three 语文 rows pass the condition, so a single key with count(id) = 3 is expected.
    const CrossResult r = cross(chinese).run(setup({"科目"}, {{Kind::Count, "id"}}));
    ASSERT_EQ(r.keys.size(), 1);
    EXPECT_DOUBLE_EQ(r.values[0][0], 3);

    const CrossTab t = cross();
    // A setup without outputs, without aggregates, with an unknown field, or summing a text field
    // is refused with DbError.
    EXPECT_THROW(t.run(setup({}, {{Kind::Count, "分数"}})), DbError);
    EXPECT_THROW(t.run(setup({"科目"}, {})), DbError);
    EXPECT_THROW(t.run(setup({"没有"}, {{Kind::Count, "分数"}})), DbError);
    EXPECT_THROW(t.run(setup({"科目"}, {{Kind::Sum, "科目"}})), DbError);
}

TEST_P(CrossTabOnEngine, TheLastChoiceIsKeptPerTable)
{
    IniFile ini(testDb().dir() + "/vek2000.Ini");
    // Before anything is written, the table's automatic loading of the setup reads as on.
    EXPECT_TRUE(CrossTab::autoLoad(ini, "成绩")) << "on by default";
    const CrossSetup s = setup({"班级", "科目"}, {{Kind::Sum, "分数"}, {Kind::Count, "id"}});
    ASSERT_TRUE(CrossTab::writeSetup(ini, "成绩", s, false));
    EXPECT_EQ(ini.value("成绩", "FieldList"), "班级,科目");
    EXPECT_EQ(ini.value("成绩", "SumList"), "sum(分数),count(id)");
    const CrossSetup back = CrossTab::readSetup(IniFile(ini.path()), "成绩");
    EXPECT_EQ(back.outputs, s.outputs);
    EXPECT_EQ(back.aggregates, s.aggregates);
    EXPECT_FALSE(CrossTab::autoLoad(ini, "成绩"));
    // Empty entries, "avg(x)" and the unclosed "sum(分数" are all dropped when read; only count(id)
    // survives.
    ASSERT_TRUE(ini.setValue("成绩", "SumList", ",count(id),,avg(x),sum(分数"));
    EXPECT_EQ(CrossTab::readSetup(ini, "成绩").aggregates, (QList<CrossAggregate>{{Kind::Count, "id"}}));
}

// Instantiates the parameterised tests over the engines the macro supplies.
VEK_BOTH_ENGINES(CrossTabOnEngine);
