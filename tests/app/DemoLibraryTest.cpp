/*
 * Checks the demo library that MakeDemoLibrary writes. The fixture builds one SQLite file in a
 * temporary folder for the whole suite and opens it through a TDModule that every fixture test
 * queries. The tests check the usys_system resource rows, the school-mode class lists, the spread
 * of birthdays, the size and ranges of the score log, and the field dictionary's answers. A
 * separate test with no fixture checks that WriteDemoSettings adds the age column to an INI file
 * only when the section holds no calculated fields of its own.
 */
#include "app/DemoLibrary.h"
#include "dictionary/FieldDictionary.h"
#include "grid/CalcColumns.h"
#include "grid/SchoolMode.h"
#include "platform/StoredFilter.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace vek;

namespace {

// The demo is made once for the whole suite: it generates 100,000 rows.
class DemoLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder and the database are static, so the demo file outlives each test and is
        // shared by all of them.
        s_dir = std::make_unique<QTemporaryDir>();
        const QString path = QDir(s_dir->path()).filePath("demo.vek");
        ConsolePrompter quiet;
        ASSERT_TRUE(MakeDemoLibrary(path, quiet));
        s_db = std::make_unique<TDModule>();
        s_db->openSqliteFile(path);
    }
    static void TearDownTestSuite()
    {
        // The database is released before the folder, so the file is closed before QTemporaryDir
        // removes it.
        s_db.reset();
        s_dir.reset();
    }
    static TDModule &db() { return *s_db; }
    static QVariant scalar(const QString &sql) { return Query::scalar(db(), sql); }

    // Set once in SetUpTestSuite, cleared in TearDownTestSuite, and defined just after the class.
    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<TDModule> s_db;
};

std::unique_ptr<QTemporaryDir> DemoLibrary::s_dir;
std::unique_ptr<TDModule> DemoLibrary::s_db;

// One expected usys_system row per resource title. An empty string matches an empty or NULL column
// alike, because toString of a null QVariant is empty.
struct ResourceCase {
    const char *title, *table, *parent, *sFilter, *groupText, *groupHints, *recordHints;
    bool groupRecn;
};

} // namespace

TEST_F(DemoLibrary, ResourcesCarryWhatTheGridWindowReads)
{
    // The three school resources share 学生档案 with the birthday resource, and differ only in their
    // standing filter and grouping columns.
    const ResourceCase cases[] = {
        {"学生档案", "学生档案", "学生管理", "", "班级", "全部学生", "学生数", true},
        {"班级管理", "班级管理", "学生管理", "", "", "", "班级数", false},
        {"学生生日", "学生档案", "学生管理", "本周生日,出生日期", "", "", "学生数", false},
        {"学生毕业", "学生档案", "学生管理", "[当前状态]='在读'", "", "全部学生", "学生数", true},
        {"学生调班", "学生档案", "学生管理", "[当前状态]='在读'", "", "全部学生", "学生数", true},
        {"学生升级", "学生档案", "学生管理", "[当前状态]='在读'", "", "全部学生", "学生数", true},
        {"成绩流水", "成绩流水", "成绩管理", "", "科目", "全部成绩", "成绩条数", true},
    };
    for (const ResourceCase &c : cases) {
        SCOPED_TRACE(c.title);
        // The self-join finds the row whose child equals this row's parent, so column 7 is the
        // parent resource's title. A resource with no parent still returns a row, with an empty
        // title.
        Query q(db(), "SELECT s.FirstTable, s.Flag, s.sFilter, s.GroupText, s.GroupRecn, s.GroupHints, s.RecordHints, "
                      "p.AppTitle FROM usys_system s LEFT JOIN usys_system p ON p.child = s.parent "
                      "WHERE s.AppTitle = :HostTitle",
                {{":HostTitle", c.title}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.table);
        EXPECT_EQ(q.value(1).toString(), "1") << "a grid application";
        EXPECT_EQ(q.value(2).toString(), c.sFilter);
        EXPECT_EQ(q.value(3).toString(), c.groupText);
        // GroupRecn is compared as a boolean, so any stored form that QVariant reads as true or
        // false will match.
        EXPECT_EQ(q.value(4).toBool(), c.groupRecn);
        EXPECT_EQ(q.value(5).toString(), c.groupHints);
        EXPECT_EQ(q.value(6).toString(), c.recordHints);
        EXPECT_EQ(q.value(7).toString(), c.parent);
        EXPECT_FALSE(q.next()) << "titles are unique in the demo";
        EXPECT_TRUE(db().tableExists(c.table));
        // A standing filter the program cannot read keeps the resource closed.
        if (!QString(c.sFilter).contains("生日"))
            EXPECT_NO_THROW(ReadStoredFilter(db().dialect(), c.sFilter));
    }
    // The score log's QueryField lists its five columns in this exact order.
    EXPECT_EQ(scalar("SELECT QueryField FROM usys_system WHERE AppTitle = '成绩流水'").toString(),
              "学号,姓名,科目,成绩,考试日期");
}

TEST_F(DemoLibrary, SchoolResourcesAreRecognisedAndFindTheClasses)
{
    const struct {
        const char *title;
        SchoolKind kind;
    } cases[] = {{"学生毕业", SchoolKind::Graduate}, {"学生调班", SchoolKind::ChangeClass}, {"学生升级", SchoolKind::Promote}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QString table =
            Query::scalar(db(), "SELECT FirstTable FROM usys_system WHERE AppTitle = :HostTitle", {{":HostTitle", c.title}})
                .toString();
        // School mode is detected from the resource title together with its FirstTable.
        const SchoolSetup s = DetectSchoolMode(c.title, table);
        ASSERT_EQ(s.kind, c.kind);
        // Passing 初二(1)班 as the current class leaves it out. The demo has six classes (see the 班级
        // choices below), so five remain, in the order shown.
        const QStringList classes = SchoolClassNames(db(), s, QStringLiteral("初二(1)班"));
        EXPECT_EQ(classes, (QStringList{"初一(1)班", "初一(2)班", "初二(2)班", "初三(1)班", "初三(2)班"}));
    }
    // Every student is 在读, so the standing filter [当前状态]='在读' passes every row of the table.
    EXPECT_EQ(scalar("SELECT count(*) FROM 学生档案 WHERE 当前状态 = '在读'").toInt(),
              scalar("SELECT count(*) FROM 学生档案").toInt());
    EXPECT_EQ(scalar("SELECT count(*) FROM 学生档案 WHERE 班级 LIKE '%(%'").toInt(),
              scalar("SELECT count(*) FROM 学生档案").toInt())
        << "class names hold brackets, which the class tree must keep";
}

TEST_F(DemoLibrary, BirthdaysFallInTheDemoWeekAndMonth)
{
    // The window tests run on 2026-12-11, in the week of 12-07 to 12-13.
    const auto count = [](const char *from, const char *to) {
        // Characters 6 to 10 of a YYYY-MM-DD text are its MM-DD. Because that text has a fixed
        // width and zero padding, BETWEEN on it orders like calendar days within a year.
        return Query::scalar(db(), "SELECT count(*) FROM 学生档案 WHERE substr(出生日期, 6, 5) BETWEEN :HostFrom AND :HostTo",
                             {{":HostFrom", from}, {":HostTo", to}})
            .toInt();
    };
    EXPECT_GE(count("12-11", "12-11"), 1) << "today";
    EXPECT_GE(count("12-07", "12-13"), 3) << "this week";
    EXPECT_GE(count("12-14", "12-20"), 1) << "next week";
    // The month count must be larger than the week count, so some birthdays fall in the month
    // outside the week.
    EXPECT_GT(count("12-01", "12-31"), count("12-07", "12-13")) << "this month beyond this week";
    EXPECT_GE(count("01-01", "01-31"), 1) << "next month, in January";
}

TEST_F(DemoLibrary, ScoreLogIsLargeAndPlausible)
{
    // The table size is checked against DemoScoreRows, and the constant itself is pinned on the
    // next line.
    EXPECT_EQ(scalar("SELECT count(*) FROM 成绩流水").toInt(), DemoScoreRows);
    EXPECT_EQ(DemoScoreRows, 100000);
    EXPECT_EQ(scalar("SELECT min(流水号) || '-' || max(流水号) FROM 成绩流水").toString(), "1-100000");
    // This is an anti-join: it counts score rows whose 学号 and 姓名 pair matches no student. A
    // student with the same number but a different name also counts.
    EXPECT_EQ(scalar("SELECT count(*) FROM 成绩流水 f LEFT JOIN 学生档案 s ON s.编号 = f.学号 AND s.姓名 = f.姓名 "
                     "WHERE s.编号 IS NULL")
                  .toInt(),
              0)
        << "every row names a demo student";
    // Each student has at least one score, since the distinct 学号 count equals the student count.
    EXPECT_EQ(scalar("SELECT count(DISTINCT 学号) FROM 成绩流水").toInt(), scalar("SELECT count(*) FROM 学生档案").toInt());
    EXPECT_EQ(scalar("SELECT count(DISTINCT 科目) FROM 成绩流水").toInt(), 6);
    // Scores lie in 40..100 and none are NULL.
    EXPECT_EQ(scalar("SELECT count(*) FROM 成绩流水 WHERE 成绩 < 40 OR 成绩 > 100 OR 成绩 IS NULL").toInt(), 0);
    // Exam dates are 10-character texts inside a fixed range, so text comparison matches date
    // order.
    EXPECT_EQ(scalar("SELECT count(*) FROM 成绩流水 WHERE 考试日期 NOT BETWEEN '2024-09-01' AND '2026-12-11' "
                     "OR length(考试日期) <> 10")
                  .toInt(),
              0);
    // The mean is only checked to lie in a loose window, so the test holds however the generator
    // spreads its scores.
    const double avg = scalar("SELECT avg(成绩) FROM 成绩流水").toDouble();
    EXPECT_GT(avg, 55.0);
    EXPECT_LT(avg, 85.0);
}

TEST_F(DemoLibrary, DictionaryAnswersFootersAndDocumentField)
{
    FieldDictionary dict(db());
    // The school and birthday resources read the rows of their table.
    for (const char *title : {"学生档案", "学生生日", "学生升级"}) {
        SCOPED_TRACE(title);
        const DictionaryKey key(title, "学生档案");
        const FooterFields f = dict.GetFooterFields(key);
        EXPECT_EQ(f.sum, (QStringList{"入学成绩"}));
        EXPECT_EQ(f.average, (QStringList{"入学成绩"}));
        EXPECT_EQ(f.count, (QStringList{"入学成绩"}));
        EXPECT_TRUE(dict.IsDocumentField(key, "个人主页"));
        EXPECT_FALSE(dict.IsDocumentField(key, "姓名"));
    }
    const DictionaryKey students("学生档案", "学生档案");
    EXPECT_EQ(dict.GetFieldInputInfo(students, "当前状态").choices, (QStringList{"在读", "毕业", "休学"}));
    // Six classes are offered, although only five are asked for above when one class is the
    // current one.
    EXPECT_EQ(dict.GetFieldInputInfo(students, "班级").choices.size(), 6) << "the 初三 classes wait for promotion";

    const DictionaryKey scores("成绩流水", "成绩流水");
    const FooterFields f = dict.GetFooterFields(scores);
    EXPECT_EQ(f.sum, (QStringList{"成绩"}));
    EXPECT_EQ(f.average, (QStringList{"成绩"}));
    // The score log sums and averages 成绩, but it counts no field.
    EXPECT_TRUE(f.count.isEmpty());
    EXPECT_EQ(dict.GetStatisticsFields(scores).names, (QStringList{"科目"}));
}

// Runs without the demo library, against a bare INI file.
TEST(DemoSettings, WrittenOnceAndAUsersColumnsKept)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("vek2000.Ini");
    {
        IniFile ini(path);
        // The section already exists with a FieldList but no calculated fields, so the demo column
        // must still be added.
        ASSERT_TRUE(ini.setValue("学生档案", "FieldList", "编号,姓名")); // the section exists, without columns
        WriteDemoSettings(ini);
        EXPECT_TRUE(ini.lastError().isEmpty());
    }
    IniFile ini(path); // read back from the file
    EXPECT_EQ(ini.value("学生档案", "CalcFieldCount"), "1");
    EXPECT_EQ(ini.value("学生档案", "CalcField0"), "年龄:now-出生日期");
    // An existing FieldList is left as it was.
    EXPECT_EQ(ini.value("学生档案", "FieldList"), "编号,姓名");
    // ReadCalcDefs splits each stored value at the colon into a caption and an expression.
    const QList<CalcDef> defs = ReadCalcDefs(ini, "学生档案");
    ASSERT_EQ(defs.size(), 1);
    EXPECT_EQ(defs[0].caption, "年龄");
    EXPECT_EQ(defs[0].expression, "now-出生日期");

    // A user's own column survives a second make-demo, whichever key he set.
    ASSERT_TRUE(ini.setValue("学生档案", "CalcField0", "总分:入学成绩+10"));
    // The section now holds a user's CalcField0, so a second run writes nothing over it.
    WriteDemoSettings(ini);
    EXPECT_EQ(IniFile(path).value("学生档案", "CalcField0"), "总分:入学成绩+10");

    IniFile other(QDir(dir.path()).filePath("other.Ini"));
    ASSERT_TRUE(other.setValue("学生档案", "CalcField0", "序号"));
    // Here only CalcField0 is set, with no CalcFieldCount. WriteDemoSettings still leaves the
    // section alone and adds no count.
    WriteDemoSettings(other);
    EXPECT_FALSE(IniFile(other.path()).contains("学生档案", "CalcFieldCount"));
    EXPECT_EQ(IniFile(other.path()).value("学生档案", "CalcField0"), "序号");
}
