/*
 * Tests DuplicateCheck on each engine. SetUp fills a roster whose names differ only in case, plus
 * a name with a quote, two empty names, two NULL names and one single name. The tests check which
 * columns are offered for comparison, how duplicate groups form over one or more columns, that
 * each group's own condition counts exactly its records in plain SQL, and that the window's
 * condition limits what is compared.
 */
#include "analysis/DuplicateCheck.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "support/TestSupport.h"

using namespace vek;
using vek::test::EngineTest;

namespace {

class DuplicateCheckOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        // The 照片 column is bytea on Postgres and blob otherwise; 简历 is text on both engines.
        const SqlDialect &d = db().dialect();
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("名册") + " (id " + d.identityPrimaryKey() + ", "
                             + d.quoteIdent("姓名") + " varchar(20), " + d.quoteIdent("班级") + " varchar(10), "
                             + d.quoteIdent("生日") + " date, " + d.quoteIdent("分数") + " integer, "
                             + d.quoteIdent("简历") + " text, " + d.quoteIdent("照片") + (db().engine() == Engine::Postgres ? " bytea)" : " blob)"));
        // Of the three "li lei" spellings, two share class, birthday and score 90, and "LI LEI"
        // has score 80. 韩梅梅 appears once and so never forms a group.
        struct Row {
            QVariant name, cls, birthday, score;
        } rows[] = {
            {"Li Lei", "一班", QDate(2010, 1, 2), 90},   {"li lei", "一班", QDate(2010, 1, 2), 90},
            {"LI LEI", "二班", QDate(2010, 1, 2), 80},   {"O'Neil", "一班", QVariant(), 70},
            {"O'Neil", "一班", QVariant(), 70},          {"", "三班", QVariant(), QVariant()},
            {"", "三班", QVariant(), QVariant()},        {QVariant(), "三班", QVariant(), QVariant()},
            {QVariant(), "三班", QVariant(), QVariant()}, {"韩梅梅", "二班", QDate(2011, 5, 6), 85},
        };
        for (const Row &r : rows)
            Query::run(db(), "INSERT INTO " + d.quoteIdent("名册") + " (" + d.quoteIdent("姓名") + ", "
                                 + d.quoteIdent("班级") + ", " + d.quoteIdent("生日") + ", " + d.quoteIdent("分数")
                                 + ") VALUES (:HostA, :HostB, :HostC, :HostD)",
                       {{":HostA", r.name}, {":HostB", r.cls}, {":HostC", r.birthday}, {":HostD", r.score}});
    }
    // Counts the rows matching a condition with its SQL and binds, independently of
    // DuplicateCheck, so a group's condition can be checked against its reported count.
    int countOf(const Condition &c)
    {
        Query q(db());
        q.prepare("SELECT count(*) FROM " + db().dialect().quoteIdent("名册") + " WHERE " + c.sql());
        for (auto it = c.binds().cbegin(); it != c.binds().cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        q.next();
        return q.value(0).toInt();
    }
    // The groups as "value|value|count" lines, sorted, to compare without caring for ties.
    QStringList describe(const QList<DuplicateCheck::Group> &groups)
    {
        QStringList lines;
        for (const DuplicateCheck::Group &g : groups) {
            QStringList parts;
            for (const QVariant &v : g.values)
                parts << (v.isNull() ? QStringLiteral("NULL") : v.toString().toLower());
            parts << QString::number(g.count);
            lines << parts.join('|');
        }
        lines.sort();
        return lines;
    }
};

} // namespace

TEST_P(DuplicateCheckOnEngine, FieldsOfferedWithCaptionsAndBinaryOrMemoFieldsLeftOut)
{
    DuplicateCheck check(db(), "名册", Condition(), DictionaryKey("名册"));
    QStringList checkable, fixed;
    for (const DuplicateCheck::Field &f : check.fields())
        (f.checkable ? checkable : fixed) << f.name;
    // The server's text is its ordinary string type, which compares; SQLite's is a memo.
    const bool memo = db().engine() == Engine::Sqlite;
    EXPECT_EQ(fixed, memo ? (QStringList{"简历", "照片"}) : QStringList{"照片"});
    EXPECT_TRUE(checkable.contains("姓名"));
    EXPECT_EQ(check.fields().first().caption, check.fields().first().name) << "no dictionary: the name";
    // Grouping by the binary column is refused rather than silently ignored.
    EXPECT_THROW(check.groups({"照片"}), DbError);
}

TEST_P(DuplicateCheckOnEngine, TextIgnoresCaseAndNullAndEmptyAreGroupsOfTheirOwn)
{
    DuplicateCheck check(db(), "名册", Condition(), DictionaryKey("名册"));
    const QList<DuplicateCheck::Group> byName = check.groups({"姓名"});
    // li lei counts 3 across case, NULL and empty are two separate groups, and 韩梅梅 is missing
    // because a group needs at least two records.
    EXPECT_EQ(describe(byName), (QStringList{"NULL|2", "li lei|3", "o'neil|2", "|2"}));
    EXPECT_EQ(byName.first().count, 3) << "largest first";

    // Each group's condition finds exactly its records, quote and empty text included.
    for (const DuplicateCheck::Group &g : byName)
        EXPECT_EQ(countOf(check.groupCondition({"姓名"}, g)), g.count) << g.values.first().toString().toStdString();

    const QList<DuplicateCheck::Group> byThree = check.groups({"姓名", "生日", "分数"});
    // "LI LEI" scores 80, so the three-field li lei group holds 2 records. The NULL birthdays and
    // scores still group together.
    QStringList expected{"NULL|NULL|NULL|2", "o'neil|NULL|70|2", "|NULL|NULL|2", "li lei|2010-01-02|90|2"};
    expected.sort();
    EXPECT_EQ(describe(byThree), expected) << "LI LEI of another score is not one of them";
    for (const DuplicateCheck::Group &g : byThree)
        EXPECT_EQ(countOf(check.groupCondition({"姓名", "生日", "分数"}, g)), g.count);
    // In any order, four fields give 4 groups: li lei in 一班, O'Neil, the empty names and the NULL
    // names, each in its own class.
    EXPECT_EQ(check.groups({"分数", "班级", "姓名", "生日"}).size(), 4);
}

TEST_P(DuplicateCheckOnEngine, OnlyTheRowsTheWindowShowsAreCompared)
{
    const Condition firstClass = Condition::compare(db().dialect(), "班级", Condition::Op::Eq, QStringLiteral("一班"));
    DuplicateCheck check(db(), "名册", firstClass, DictionaryKey("名册"));
    const QList<DuplicateCheck::Group> groups = check.groups({"姓名"});
    // Only 一班 rows are compared, so the empty and NULL names in 三班 and the 二班 rows drop out.
    EXPECT_EQ(describe(groups), (QStringList{"li lei|2", "o'neil|2"}));
    for (const DuplicateCheck::Group &g : groups)
        EXPECT_EQ(countOf(check.groupCondition({"姓名"}, g)), 2);
    EXPECT_EQ(check.groups({"班级", "姓名", "分数"}).size(), 2);

    // A condition that matches nothing leaves no groups at all.
    DuplicateCheck none(db(), "名册", Condition::never(), DictionaryKey("名册"));
    EXPECT_TRUE(none.groups({"姓名"}).isEmpty());
}

VEK_BOTH_ENGINES(DuplicateCheckOnEngine);
