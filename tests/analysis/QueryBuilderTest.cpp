/*
 * Tests QueryBuilder on each engine against a 学生 table. The table holds a quoted name, a name with
 * "%" and "_", an empty name, and a row whose columns are NULL apart from its name. The tests
 * check the fields and operators offered, the records found by each operator, how joins combine,
 * date spans, and which typed expressions are accepted. Each test gets a fresh builder, and
 * found() runs the builder's condition in plain SQL to list matching names.
 */
#include "analysis/QueryBuilder.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "support/TestSupport.h"

using namespace vek;
using vek::test::EngineTest;

namespace {

class QueryBuilderOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        // 简历 is bytea on Postgres and text elsewhere, and 团员 uses the dialect's bit type, so the
        // same tests exercise both type mappings.
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("学生") + " (id " + d.identityPrimaryKey() + ", "
                             + d.quoteIdent("姓名") + " varchar(20), " + d.quoteIdent("分数") + " integer, "
                             + d.quoteIdent("身高") + " float, " + d.quoteIdent("生日") + " date, "
                             + d.quoteIdent("登记") + " " + (db().engine() == Engine::Postgres ? "timestamp" : "datetime")
                             + ", " + d.quoteIdent("团员") + " " + d.bitType() + ", " + d.quoteIdent("简历") + " "
                             + (db().engine() == Engine::Postgres ? "bytea" : "text") + ")");
        struct Row {
            QVariant name, score, height, birthday, registered, member;
        } rows[] = {
            {"王小明", 90, 1.62, QDate(2004, 3, 1), QDateTime(QDate(2026, 12, 13), QTime(9, 30)), true},
            {"O'Brien", 75, 1.70, QDate(2004, 12, 31), QDateTime(QDate(2026, 12, 12), QTime(23, 59)), false},
            {"50%_off", 60, 1.55, QDate(2005, 1, 1), QDateTime(QDate(2026, 10, 1), QTime(0, 0)), false},
            {"王大力", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {"", 100, 1.80, QDate(2030, 5, 1), QDateTime(QDate(2026, 9, 30), QTime(12, 0)), true},
        };
        for (const Row &r : rows)
            Query::run(db(), "INSERT INTO " + d.quoteIdent("学生") + " (" + d.quoteIdent("姓名") + ", "
                                 + d.quoteIdent("分数") + ", " + d.quoteIdent("身高") + ", " + d.quoteIdent("生日")
                                 + ", " + d.quoteIdent("登记") + ", " + d.quoteIdent("团员")
                                 + ") VALUES (:HostA, :HostB, :HostC, :HostD, :HostE, :HostF)",
                       {{":HostA", r.name}, {":HostB", r.score}, {":HostC", r.height}, {":HostD", r.birthday},
                        {":HostE", r.registered}, {":HostF", r.member}});
        // The builder starts from no condition, so an empty builder finds every record.
        builder = std::make_unique<QueryBuilder>(db(), "学生", Condition(), DictionaryKey("学生"));
    }
    // The names of the records the builder's condition finds, sorted.
    QStringList found(const QDate &today = QDate(2026, 12, 13))
    {
        const Condition c = builder->condition(today);
        Query q(db());
        q.prepare("SELECT " + db().dialect().quoteIdent("姓名") + " FROM " + db().dialect().quoteIdent("学生")
                  + (c.isEmpty() ? QString() : " WHERE " + c.sql()));
        for (auto it = c.binds().cbegin(); it != c.binds().cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        names.sort();
        return names;
    }
    QueryTerm term(const char *field, QueryOp op, const QString &value, QueryTerm::Join join = QueryTerm::Join::None)
    {
        // A name the builder does not offer records a test failure and continues with a default
        // QueryField.
        const QueryField *f = builder->field(QString::fromUtf8(field));
        EXPECT_NE(f, nullptr) << field;
        QueryTerm t;
        t.field = f ? *f : QueryField{};
        t.op = op;
        t.value = value;
        t.join = join;
        return t;
    }
    QStringList only(const QueryTerm &t)
    {
        // Clearing first makes the result depend on this one term alone.
        builder->clear();
        builder->add(t);
        return found();
    }

    std::unique_ptr<QueryBuilder> builder;
};

} // namespace

TEST_P(QueryBuilderOnEngine, OffersComparableFieldsWithTheirOperators)
{
    QStringList names;
    for (const QueryField &f : builder->fields())
        names << f.name;
    // The identity column id and the 简历 column are not offered.
    EXPECT_EQ(names, (QStringList{"姓名", "分数", "身高", "生日", "登记", "团员"})) << "no auto number, no binary";
    // The text field offers 8 operators and the number 6; Contains and StartsWith, used below, are
    // among the text ones.
    EXPECT_EQ(QueryOpsFor(*builder->field("姓名")).size(), 8);
    EXPECT_EQ(QueryOpsFor(*builder->field("分数")).size(), 6);
    // Distinct values come back without NULL and in numeric order; a text sort would put "100"
    // first.
    EXPECT_EQ(builder->valueList(*builder->field("分数")), (QStringList{"60", "75", "90", "100"})) << "no NULL";
    // Every one of the five rows has a non-NULL name, the empty one included, so there are 5
    // values.
    EXPECT_EQ(builder->valueList(*builder->field("姓名")).size(), 5);
}

TEST_P(QueryBuilderOnEngine, EachOperatorFindsItsRecords)
{
    using Op = QueryOp;
    const struct {
        const char *field;
        Op op;
        QString value;
        QStringList names;
    } cases[] = {
        {"分数", Op::Eq, "90", {"王小明"}},
        {"分数", Op::Ne, "90", {"", "50%_off", "O'Brien"}},
        {"分数", Op::Gt, "75", {"", "王小明"}},
        {"分数", Op::Ge, "75", {"", "O'Brien", "王小明"}},
        {"分数", Op::Lt, "75", {"50%_off"}},
        {"分数", Op::Le, "75", {"50%_off", "O'Brien"}},
        {"身高", Op::Gt, "1.6", {"", "O'Brien", "王小明"}},
        {"分数", Op::Eq, "", {"王大力"}},
        {"分数", Op::Ne, "", {"", "50%_off", "O'Brien", "王小明"}},
        {"姓名", Op::Eq, "", {""}},
        {"姓名", Op::Eq, "O'Brien", {"O'Brien"}},
        {"姓名", Op::Contains, "'b", {"O'Brien"}},
        {"姓名", Op::Contains, "%_", {"50%_off"}},
        {"姓名", Op::Contains, "_", {"50%_off"}},
        {"姓名", Op::StartsWith, "王", {"王大力", "王小明"}},
        {"生日", Op::Eq, "2004", {"O'Brien", "王小明"}},
        {"生日", Op::Gt, "2004", {"", "50%_off", "O'Brien", "王小明"}},
        {"生日", Op::Eq, "2030-05-01", {""}},
        {"生日", Op::Lt, "2004-12", {"王小明"}},
        {"登记", Op::Eq, "2026-12-12", {"O'Brien"}},
        {"团员", Op::Eq, "是", {"", "王小明"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(only(term(c.field, c.op, c.value)), c.names)
            << c.field << " " << QueryOpText(c.op).toStdString() << " " << c.value.toStdString();
}

TEST_P(QueryBuilderOnEngine, JoinsReadAndBeforeOrAndBadValuesAreRefused)
{
    // AND binds before OR. 王小明 and the empty name pass on 分数. 50%_off passes as a non-member below
    // 1.6. O'Brien is a non-member but 1.70 tall, so it fails.
    builder->add(term("分数", QueryOp::Ge, "90"));
    builder->add(term("团员", QueryOp::Eq, "否", QueryTerm::Join::Or));
    builder->add(term("身高", QueryOp::Lt, "1.6", QueryTerm::Join::And));
    // 分数 >= 90 OR (团员 = 否 AND 身高 < 1.6)
    EXPECT_EQ(found(), (QStringList{"", "50%_off", "王小明"}));
    EXPECT_EQ(builder->sentences(), (QStringList{"分数大于等于90", "或者团员等于否", "并且身高小于1.6"}));
    // The stored expression brackets field names, writes 否 as false, and starts each joined term
    // on a new line with a leading space.
    EXPECT_EQ(builder->expression(), "[分数]>=90\n Or [团员]=false\n And [身高]<1.6");

    builder->clear();
    EXPECT_EQ(found().size(), 5) << "no condition: every record";
    // Values that do not fit the field type, such as "九十" for a number or "someday" for a date,
    // throw and leave the term list unchanged.
    EXPECT_THROW(builder->add(term("分数", QueryOp::Eq, "九十")), DbError);
    EXPECT_THROW(builder->add(term("生日", QueryOp::Eq, "someday")), DbError);
    EXPECT_TRUE(builder->terms().isEmpty()) << "a refused value adds nothing";
}

TEST_P(QueryBuilderOnEngine, DateChoicesCoverTheirWholeSpan)
{
    const struct {
        const char *choice;
        QDate today, from, to;
    } cases[] = {
        {"本年", QDate(2026, 12, 31), QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {"本季度", QDate(2026, 12, 13), QDate(2026, 10, 1), QDate(2026, 12, 31)},
        {"本季度", QDate(2026, 3, 31), QDate(2026, 1, 1), QDate(2026, 3, 31)},
        {"本月", QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"本周", QDate(2026, 12, 13), QDate(2026, 12, 7), QDate(2026, 12, 13)},  // a Sunday
        {"本周", QDate(2026, 1, 2), QDate(2026, 1, 1), QDate(2026, 1, 4)},      // week 1 starts on 1 January
        {"当天", QDate(2026, 12, 12), QDate(2026, 12, 12), QDate(2026, 12, 12)},
    };
    for (const auto &c : cases) {
        const auto span = QueryBuilder::dateSpan(QString::fromUtf8(c.choice), c.today);
        EXPECT_EQ(span.first, c.from) << c.choice << " " << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(span.second, c.to) << c.choice << " " << c.today.toString(Qt::ISODate).toStdString();
    }
    // A span holds every time of its last day.
    QueryTerm t = term("登记", QueryOp::Eq, QStringLiteral("本季度"));
    // The term's from and to are set from the span. The 12-12 23:59 and 10-01 00:00 registrations
    // fall inside it and 09-30 does not.
    std::tie(t.from, t.to) = QueryBuilder::dateSpan(QStringLiteral("本季度"), QDate(2026, 12, 13));
    EXPECT_EQ(only(t), (QStringList{"50%_off", "O'Brien", "王小明"}));
    EXPECT_EQ(builder->sentences().first(), "登记在本季度(2026-10-01至2026-12-31)");
}

TEST_P(QueryBuilderOnEngine, TypedExpressionsAreReadAsStoredFiltersAndNothingElse)
{
    const struct {
        QString text;
        QStringList names;
    } accepted[] = {
        {"[分数] between 70 and 95 and not [姓名] like '王*'", {"O'Brien"}},
        {"分数 in (60, 100) or ([生日] is null)", {"", "50%_off", "王大力"}},
        {"[生日] >= #2005-01-01# AND year([生日]) < 2030", {"50%_off"}},
        {"[姓名] = 'O''Brien'", {"O'Brien"}},
    };
    for (const auto &c : accepted) {
        builder->setTypedExpression(c.text);
        ASSERT_TRUE(builder->expressionTyped());
        EXPECT_EQ(found(), c.names) << c.text.toStdString();
    }
    // Refused are a subquery, the function lower(), a second statement, the unknown field 学号 and a
    // trailing "--". The refusal surfaces from condition(), not from setTypedExpression.
    for (const char *refused : {"[分数] > (SELECT 1)", "lower([姓名]) = 'a'", "[分数] > 1; DROP TABLE 学生",
                                "[学号] = 1", "分数 > 1 --"}) {
        builder->setTypedExpression(QString::fromUtf8(refused));
        EXPECT_THROW(builder->condition(QDate(2026, 12, 13)), DbError) << refused;
    }
}

VEK_BOTH_ENGINES(QueryBuilderOnEngine);
