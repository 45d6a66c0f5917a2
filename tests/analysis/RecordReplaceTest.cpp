/*
 * The first test checks the matching, replacing and expression functions without a database. The
 * rest run RecordReplace on each engine over t_pupil, whose CHECK refuses the note 'refused'. They
 * go through RecordRules built for an admin, with a scripted prompter and a fixed clock. They
 * check the single-statement path, the record-by-record path taken when a dictionary rule applies,
 * all-or-nothing rollback, field mode with computed values, and the prompt for over-long values.
 */
#include "analysis/RecordReplace.h"
#include "dictionary/DictionaryFixture.h"
#include "grid/RecordRules.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/VekError.h"
#include "security/RightsFixture.h"
#include "util/CalcExpression.h"

using namespace vek;

TEST(RecordMatching, LocateReplaceAndExpressionsFollowTheirOptions)
{
    // Locate: 摸糊查找, 前方一致, neither.
    EXPECT_TRUE(LocateMatches("xABCy", "abc", {true, true}));
    EXPECT_TRUE(LocateMatches("abc", "ab", {false, true}));
    EXPECT_FALSE(LocateMatches("xabc", "ab", {false, true}));
    EXPECT_TRUE(LocateMatches("ab", "abc", {false, false}));
    EXPECT_FALSE(LocateMatches("", "abc", {false, false})) << "an empty value occurs in nothing";

    ReplaceOptions o;
    o.search = "ab";
    o.replacement = "X";
    auto none = [](const QString &) { return std::optional<QString>(); };
    // Only the first occurrence is replaced, leaving the second "ab".
    EXPECT_EQ(ReplacedValue("cabab", o, none), "cXab") << "the first occurrence only";
    o.caseSensitive = false;
    EXPECT_EQ(ReplacedValue("Cabab AB", o, none), "CXab AB") << "the rest keeps its case";
    EXPECT_FALSE(ReplacedValue("xyz", o, none)) << "nothing to replace";
    // Without fuzzy the whole value must match, here ignoring case. With fuzzy set, containing the
    // search text is enough.
    EXPECT_TRUE(ReplaceMatches("AB", o));
    EXPECT_FALSE(ReplaceMatches("xaby", o));
    o.fuzzy = true;
    EXPECT_TRUE(ReplaceMatches("xaby", o));
    o.wholeContent = true;
    // wholeContent replaces the entire value rather than the matched part.
    EXPECT_EQ(ReplacedValue("xaby", o, none), "X");

    const QHash<QString, QString> record{{"字段a", "10"}, {"字段b", "20"}, {"名", "张"}, {"姓", "三"}};
    // Lookup lowercases the name, so "字段A" finds "字段a". Unknown names give nothing and are used as
    // literal text.
    auto fields = [&](const QString &f) {
        const auto it = record.find(f.toLower());
        return it == record.end() ? std::optional<QString>() : std::optional<QString>(*it);
    };
    EXPECT_EQ(EvaluateReplace("字段A+字段B*1.05", fields), "31.5") << "left to right";
    EXPECT_EQ(EvaluateReplace("名+姓+同学", fields), "张三同学");
    // "张三同学" is no field, so it is literal text, and "-" removes the first "三".
    EXPECT_EQ(EvaluateReplace("张三同学-三", fields), "张同学");
    EXPECT_FALSE(EvaluateReplace("名*2", fields));
    EXPECT_FALSE(EvaluateReplace("字段A/0", fields));
}

namespace {

class RecordReplaceOnEngine : public test::RightsFixture {
protected:
    // addResource registers t_pupil as resource 学生 for admin. Its id is kept for rules().
    void SetUp() override
    {
        RightsFixture::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        // The CHECK stands for a rule of the database that refuses one value.
        Query::run(db(), "CREATE TABLE t_pupil (id " + d.identityPrimaryKey() + ", cls varchar(10), "
                             "note varchar(12) CHECK (note <> 'refused'), a integer, b integer, total varchar(20))");
        const struct {
            const char *cls, *note;
            int a, b;
        } rows[] = {{"一班", "Abc abc", 10, 20}, {"一班", "xabcx", 1, 2}, {"二班", "abc", 3, 4}, {"一班", "none", 0, 0}};
        for (const auto &r : rows)
            Query::run(db(), "INSERT INTO t_pupil (cls, note, a, b) VALUES (:HostC, :HostN, :HostA, :HostB)",
                       {{":HostC", QString::fromUtf8(r.cls)}, {":HostN", QString::fromUtf8(r.note)}, {":HostA", r.a},
                        {":HostB", r.b}});
        m_id = addResource("学生", "t_pupil", "1", "admin", true);
    }
    void dict(const QString &field, QMap<QString, QVariant> values)
    {
        values["TableName"] = QStringLiteral("学生");
        values["EField"] = field;
        test::addDictRow(db(), values);
    }
    RecordRules &rules()
    {
        RuleResource r;
        r.id = m_id;
        r.title = QStringLiteral("学生");
        r.table = QStringLiteral("t_pupil");
        m_rules = std::make_unique<RecordRules>(db(), prompter, clock, user("admin", 0), r);
        RecordSet rs(db());
        rs.open("t_pupil");
        m_rules->setUp(rs);
        return *m_rules;
    }
    Condition firstClass() { return Condition::compare(db().dialect(), "cls", Condition::Op::Eq, QStringLiteral("一班")); }
    QStringList notes()
    {
        QStringList out;
        Query q(db(), "SELECT note FROM t_pupil ORDER BY id");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    ReplaceOptions options(const QString &field, const QString &search, const QString &replacement)
    {
        ReplaceOptions o;
        o.field = field;
        o.search = search;
        o.replacement = replacement;
        o.fuzzy = true;
        return o;
    }

    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    std::unique_ptr<RecordRules> m_rules;
    int m_id = 0;
};

} // namespace

TEST_P(RecordReplaceOnEngine, PlainReplaceIsOneStatementOverTheRowsShownKeepingCase)
{
    RecordReplace replace(db(), prompter, "t_pupil", firstClass(), &rules());
    ReplaceOptions o = options("note", "ABC", "Y");
    o.caseSensitive = false;
    // Ignoring case, "Abc abc" and "xabcx" in 一班 match, while "none" does not. Only the first
    // "Abc" becomes "Y".
    EXPECT_EQ(replace.replaceAll(o), 2);
    EXPECT_TRUE(replace.lastRunWasOneStatement());
    EXPECT_EQ(notes(), (QStringList{"Y abc", "xYx", "abc", "none"})) << "二班 is not shown; the first occurrence only";

    // A value the database refuses undoes the whole run.
    EXPECT_THROW(replace.replaceAll(options("note", "Y abc", "refused")), DbError);
    EXPECT_EQ(notes(), (QStringList{"Y abc", "xYx", "abc", "none"}));
}

TEST_P(RecordReplaceOnEngine, RecordByRecordThroughTheRulesAllOrNothing)
{
    // Marking note as required routes the run through the rules record by record, which
    // lastRunWasOneStatement then reports.
    dict("note", {{"IsNull", true}});
    RecordReplace replace(db(), prompter, "t_pupil", firstClass(), &rules());
    // A required field: every record is saved through the rules, and one refusal undoes all.
    ReplaceOptions emptying = options("note", "x", "");
    emptying.wholeContent = true;
    EXPECT_THROW(replace.replaceAll(emptying), RecordRefused);
    EXPECT_FALSE(replace.lastRunWasOneStatement());
    EXPECT_EQ(notes(), (QStringList{"Abc abc", "xabcx", "abc", "none"}));
    EXPECT_FALSE(prompter.shown().isEmpty()) << "the rule said why";

    // "Abc abc" becomes "Abc Z" here, so the default matching keeps case. Two 一班 rows change.
    EXPECT_EQ(replace.replaceAll(options("note", "abc", "Z")), 2);
    EXPECT_EQ(notes(), (QStringList{"Abc Z", "xZx", "abc", "none"}));

    // The database refusing the second record undoes the first too.
    EXPECT_THROW(replace.replaceAll([&] {
                     // Both Z rows would become "refused". The CHECK rejects one of them, and the
                     // other's change is undone as well.
                     ReplaceOptions o = options("note", "Z", "refused");
                     o.wholeContent = true;
                     return o;
                 }()),
                 DbError);
    EXPECT_EQ(notes(), (QStringList{"Abc Z", "xZx", "abc", "none"}));
}

TEST_P(RecordReplaceOnEngine, FieldModeComputesEachRecordAndSkipsFailures)
{
    RecordReplace replace(db(), prompter, "t_pupil", {}, &rules());
    // Field mode evaluates the replacement per record, left to right: (10+20)*2 = 60, (1+2)*2 = 6,
    // (3+4)*2 = 14, (0+0)*2 = 0.
    ReplaceOptions o = options("total", "", "a+b*2");
    o.fieldMode = true;
    EXPECT_EQ(replace.replaceAll(o), 4);
    QStringList totals;
    Query q(db(), "SELECT total FROM t_pupil ORDER BY id");
    while (q.next())
        totals << q.value(0).toString();
    EXPECT_EQ(totals, (QStringList{"60", "6", "14", "0"}));

    // Every record fails the expression, so nothing is written and the earlier totals stay, none
    // of them empty.
    o.replacement = "note*2"; // text cannot be multiplied: nothing is written
    EXPECT_EQ(replace.replaceAll(o), 0);
    Query again(db(), "SELECT count(*) FROM t_pupil WHERE total IS NULL OR total = ''");
    again.next();
    EXPECT_EQ(again.value(0).toInt(), 0);

    // A value longer than the field asks first; "no" writes nothing.
    ReplaceOptions longer = options("note", "none", "far too long a note");
    longer.wholeContent = true;
    prompter.answerNext(Prompter::Answer::No);
    EXPECT_THROW(replace.replaceAll(longer), RecordRefused);
    EXPECT_EQ(prompter.lastText(), "替换的值超出字段的长度，继续吗？");
    EXPECT_EQ(notes().last(), "none");
}

VEK_BOTH_ENGINES(RecordReplaceOnEngine);
