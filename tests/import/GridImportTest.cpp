/*
 * Checks GridImport, which copies a source file's records into a grid's table through the
 * RecordSet that RecordRules guard, on both database engines. The fixture creates t_pupil with an
 * identity key, one seed row, a registered resource and dictionary rows that make bh unique and
 * keep xm from staying empty. start() then builds the rules, opens and attaches the record set and
 * wires a GridImport with the field list. Each test writes a CSV, XLSX or DBF, runs the import and
 * checks the returned count, the prompts recorded by ScriptedPrompter and the rows read back.
 */
#include "DbfTestFile.h"
#include "ImportTestSupport.h"
#include "dictionary/DictionaryFixture.h"
#include "security/RightsFixture.h"

#include "grid/RecordRules.h"
#include "import/GridImport.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"

#include <QDir>
#include <xlsxwriter.h>

using namespace vek;
using namespace vek::test;
using Answer = Prompter::Answer;
using Icon = Prompter::Icon;

namespace {

const QString kTitle = QStringLiteral("学生档案");

} // namespace

// Records of a file copied into a grid's table through the record rules, on both engines.
class GridImportTest : public RightsFixture {
protected:
    void SetUp() override
    {
        RightsFixture::SetUp();
        // Stops here when the base fixture has skipped the test, before any table is created.
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        Query::run(db(), "CREATE TABLE t_pupil (id " + d.identityPrimaryKey() + ", bh varchar(10), xm varchar(20), cj integer, "
                             "rq " + d.dateType() + ", bz " + d.textType() + ", lr varchar(10))");
        m_id = addResource(kTitle, "t_pupil", "1", "admin", false);
        // This seed row precedes every import, and rows() filters it out by its bh.
        Query::run(db(), "INSERT INTO t_pupil (bh, xm) VALUES ('A0', '老生')");
        addDictRow(db(), {{"TableName", kTitle}, {"EField", "bh"}, {"CField", "编号"}, {"isUnique", true}});
        addDictRow(db(), {{"TableName", kTitle}, {"EField", "xm"}, {"CField", "姓名"}, {"IsNull", true}});
    }
    void TearDown() override
    {
        m_rs.reset();
        m_rules.reset();
        RightsFixture::TearDown();
    }

    GridImport &start()
    {
        RuleResource r;
        r.id = m_id;
        r.title = kTitle;
        r.table = "t_pupil";
        // The record set is opened on t_pupil and the rules are set up and attached to it before
        // GridImport is built, so each record the import posts passes the dictionary rules, and
        // any refusal arrives as a prompt.
        m_rules = std::make_unique<RecordRules>(db(), prompter, clock, CurrentUser{"admin", 0}, r);
        m_rs = std::make_unique<RecordSet>(db());
        m_rs->open("t_pupil");
        m_rules->setUp(*m_rs);
        m_rules->attach(*m_rs);
        // id and lr carry false as their third member and are never written: the tests find
        // neither the file's ids 98 and 99 nor the hack values.
        m_import = std::make_unique<GridImport>(*m_rs, prompter,
                                                QList<GridImportField>{{"id", "id", false},
                                                                       {"bh", "编号"},
                                                                       {"xm", "姓名"},
                                                                       {"cj", "成绩"},
                                                                       {"rq", "日期"},
                                                                       {"bz", "备注"},
                                                                       {"lr", "录入", false}});
        return *m_import;
    }
    QString file(const QString &name) { return testDb().dir() + '/' + name; }
    void writeText(const QString &name, const QString &text) { writeBytes(file(name), text.toUtf8()); }
    // Every row but the first, as "bh|xm|cj|rq|bz|lr".
    QStringList rows()
    {
        QStringList out;
        Query q(db(), "SELECT bh, xm, cj, rq, bz, lr FROM t_pupil WHERE bh <> 'A0' ORDER BY id");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 6; ++i)
            {
                const QVariant v = q.value(i);
                // Nulls show as -, dates appear in ISO form and everything else is cut to 10
                // characters.
                cells << (v.isNull() ? QStringLiteral("-")
                          : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                           : v.toString().left(10));
            }
            out << cells.join('|');
        }
        return out;
    }

    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    int m_id = 0;
    std::unique_ptr<RecordRules> m_rules;
    std::unique_ptr<RecordSet> m_rs;
    std::unique_ptr<GridImport> m_import;
};

TEST_P(GridImportTest, CsvMapsColumnsByCaptionAndSkipsWhatMayNotBeWritten)
{
    GridImport &g = start();
    // An unknown column in the middle, a field named by its own name in other case, the key
    // and a read-only field that must stay empty, a memo with "#", a number and a date the
    // fields reject.
    writeText("in.csv", "id,编号,未知,XM,成绩,日期,备注,录入\r\n"
                        "99,B1,x,张三,90,2024-03-01,第一行#第二行,hack\r\n"
                        "98, B2 ,y,\"李,四\",abc,not a date,,hack\r\n");
    // Traced: the unknown column is skipped, XM finds xm by name ignoring case, and " B2 " is
    // trimmed. abc and not a date are left null instead of refusing the record, the empty note is
    // null, and "#" in a memo becomes CRLF.
    ASSERT_EQ(g.run(file("in.csv"), GridImport::Mode::Append), 2);
    EXPECT_EQ(rows(), (QStringList{"B1|张三|90|2024-03-01|第一行\r\n第二行|-", "B2|李,四|-|-|-|-"}));
    EXPECT_EQ(prompter.texts(), QStringList{"共导入2条数据"});
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM t_pupil WHERE id IN (98, 99)").toInt(), 0)
        << "the auto-increment key is the table's own";

    prompter.clear();
    // No header matches a caption or a writable field name, so a warning is shown, nullopt is
    // returned and nothing is written.
    writeText("bad.csv", "甲,乙\r\n1,2\r\n");
    EXPECT_EQ(g.run(file("bad.csv"), GridImport::Mode::Append), std::nullopt);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, "导入的数据和当前表数据结构不同，导入失败！");
    EXPECT_EQ(prompter.shown()[0].icon, Icon::Warning);
    EXPECT_EQ(rows().size(), 2);
}

TEST_P(GridImportTest, ARefusedRecordStopsTheImportAndTheCountIsTheRecordsSaved)
{
    GridImport &g = start();
    // The third record repeats a unique number, the fourth would be fine.
    writeText("in.csv", "编号,姓名\r\nB1,甲\r\nB2,乙\r\nb1,丙\r\nB4,丁\r\n");
    // b1 clashes with B1, so the unique check ignores letter case. The refusal ends the run before
    // B4, and the result counts only the two records that were saved.
    ASSERT_EQ(g.run(file("in.csv"), GridImport::Mode::Append), 2);
    EXPECT_EQ(prompter.texts(), (QStringList{"【bh】字段内容不能重复,请检查!", "共导入2条数据"}));
    EXPECT_EQ(rows(), (QStringList{"B1|甲|-|-|-|-", "B2|乙|-|-|-|-"}));
    EXPECT_EQ(m_rs->state(), RecordSet::State::Browse) << "the refused record is not left pending";

    // A required field left empty stops it the same way.
    prompter.clear();
    writeText("gap.csv", "编号,姓名\r\nC1,戊\r\nC2,\r\n");
    // C2's empty name is refused by the required rule, so this file leaves one record saved.
    EXPECT_EQ(g.run(file("gap.csv"), GridImport::Mode::Append), 1);
    EXPECT_EQ(prompter.texts(), (QStringList{"xm(姓名)字段不能为空,请检查!", "共导入1条数据"}));
}

TEST_P(GridImportTest, TablesImportByPositionOrByNameAfterAsking)
{
    GridImport &g = start();
    // Same names at the same positions (a shorter source is no difference): by position.
    const QString sheet = file("same.xlsx");
    {
        // The sheet's header id, bh, xm, cj equals the first four field names in place, so
        // GridImport only asks for confirmation. No writes nothing and returns nullopt, and Yes
        // imports the row.
        lxw_workbook *wb = workbook_new(QFile::encodeName(sheet).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
        const char *header[] = {"id", "bh", "xm", "cj"};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
        worksheet_write_number(ws, 1, 0, 7, nullptr);
        worksheet_write_string(ws, 1, 1, "X1", nullptr);
        worksheet_write_string(ws, 1, 2, "甲", nullptr);
        worksheet_write_number(ws, 1, 3, 88, nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    prompter.answerNext(Answer::No);
    EXPECT_EQ(g.run(sheet, GridImport::Mode::Append), std::nullopt);
    EXPECT_EQ(prompter.shown().last().text, "确定要导入数据吗？");
    EXPECT_EQ(prompter.shown().last().icon, Icon::Information);
    EXPECT_TRUE(rows().isEmpty());
    prompter.answerNext(Answer::Yes);
    EXPECT_EQ(g.run(sheet, GridImport::Mode::Append), 1);
    EXPECT_EQ(rows(), QStringList{"X1|甲|88|-|-|-"});

    // dBase keeps names in capitals, in another order: the structure question, then by
    // name in any letter case; LR is read-only and stays empty.
    DbfFile d;
    d.fields = {{"XM", 'C', 10}, {"BH", 'C', 10}, {"LR", 'C', 4}, {"RQ", 'D', 8}};
    d.add({gbk("乙"), "X2", "hack", "20240301"});
    // A blank date reads as null, so X3 keeps rq empty.
    d.add({gbk("丙"), "X3", "hack", "        "});
    writeBytes(file("pupil.dbf"), d.bytes());
    prompter.clear();
    prompter.answerNext(Answer::Yes);
    EXPECT_EQ(g.run(file("pupil.dbf"), GridImport::Mode::Insert), 2);
    EXPECT_EQ(prompter.texts(), (QStringList{"导入的表和当前表数据结构不同，要继续使用导入功能吗？", "共导入2条数据"}));
    EXPECT_EQ(rows(), (QStringList{"X1|甲|88|-|-|-", "X2|乙|-|2024-03-01|-|-", "X3|丙|-|-|-|-"}));

    // No namesake at all: the failure message, nothing written.
    d.fields = {{"AA", 'C', 10}, {"LR", 'C', 4}};
    // records and deleted are cleared together because bytes() indexes deleted by record.
    d.records.clear();
    d.deleted.clear();
    d.add({"q", "r"});
    writeBytes(file("other.dbf"), d.bytes());
    prompter.clear();
    prompter.answerNext(Answer::Yes);
    EXPECT_EQ(g.run(file("other.dbf"), GridImport::Mode::Append), std::nullopt);
    // There are two prompts: the structure question answered Yes, then the error, because LR names
    // only the unwritable lr.
    ASSERT_EQ(prompter.shown().size(), 2);
    EXPECT_EQ(prompter.shown()[1].text, GridImport::noNamesakeMessage());
    EXPECT_EQ(prompter.shown()[1].icon, Icon::Error);
    EXPECT_EQ(rows().size(), 3);

    // A file no reader opens has no table.
    prompter.clear();
    writeBytes(file("broken.xls"), "not a workbook");
    EXPECT_EQ(g.run(file("broken.xls"), GridImport::Mode::Append), std::nullopt);
    EXPECT_TRUE(prompter.lastText().startsWith("没发现表！")) << prompter.lastText().toStdString();
}

TEST_P(GridImportTest, CancellingKeepsTheRecordsSavedSoFar)
{
    GridImport &g = start();
    writeText("in.csv", "编号,姓名\r\nB1,甲\r\nB2,乙\r\nB3,丙\r\n");
    // The callback receives the count saved so far. Returning false once 2 are saved stops the
    // import, and the summary still reports 2.
    EXPECT_EQ(g.run(file("in.csv"), GridImport::Mode::Append, [](qint64 saved) { return saved < 2; }), 2);
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(prompter.lastText(), "共导入2条数据");
}

VEK_BOTH_ENGINES(GridImportTest);

TEST(GridImportRules, MatchingAndValues)
{
    // samePositions compares each source name exactly with the target name at the same index, so a
    // shorter source matches its prefix.
    EXPECT_TRUE(GridImport::samePositions({"a", "b", "c"}, {"a", "b"}));
    EXPECT_FALSE(GridImport::samePositions({"a", "b", "c"}, {"a", "x", "c"}));
    EXPECT_FALSE(GridImport::samePositions({"a", "b"}, {"A", "b"})) << "positions compare exactly";
    // byName gives, for each name in the first list, its index in the second: an exact match first
    // (name to 1), otherwise one ignoring case (a to 2), otherwise -1.
    EXPECT_EQ(GridImport::byName({"a", "name", "c"}, {"NAME", "name", "A"}), (QList<int>{2, 1, -1}));

    const QList<GridImportField> fields{{"xm", "姓名"}, {"xb", "性别"}, {"nl", "年龄"}, {"id", "id", false}};
    // mapHeader gives each header column a field index by caption or, ignoring case, by name. ID
    // gets -1 because id is marked false, and the 1100-column header shows that the result holds
    // at most 1023 entries.
    EXPECT_EQ(GridImport::mapHeader({"姓名", "未知", "年龄", "ID", "XB"}, fields), (QList<int>{0, -1, 2, -1, 1}));
    QStringList wide;
    for (int i = 0; i < 1100; ++i)
        wide << "姓名";
    EXPECT_EQ(GridImport::mapHeader(wide, fields).size(), 1023);

    using K = ColumnInfo::Kind;
    // valueFor returns nullopt for a value the kind rejects and a null QVariant for an empty one;
    // run() stores a rejected value as null, as it did with abc above.
    const auto fit = [](K kind, const QVariant &v) {
        ColumnInfo c;
        c.kind = kind;
        return GridImport::valueFor(c, v);
    };
    // Traced: " 12 " is trimmed to 12, and 3.0 is whole and fits Integer while 3.5 does not. Text
    // turns a date into ISO form and 95.5 into "95.5".
    EXPECT_EQ(fit(K::Integer, " 12 "), QVariant(12LL));
    EXPECT_EQ(fit(K::Integer, 3.0), QVariant(3LL));
    EXPECT_EQ(fit(K::Integer, 3.5), std::nullopt);
    EXPECT_EQ(fit(K::Integer, ""), QVariant());
    EXPECT_EQ(fit(K::Currency, "12.34"), QVariant(12.34));
    EXPECT_EQ(fit(K::Boolean, "是"), QVariant(true));
    EXPECT_EQ(fit(K::Boolean, "maybe"), std::nullopt);
    EXPECT_EQ(fit(K::Date, "2024/3/1"), QVariant(QDate(2024, 3, 1)));
    EXPECT_EQ(fit(K::DateTime, "2024-03-01 08:05:00"), QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 5))));
    EXPECT_EQ(fit(K::Text, QDate(2024, 3, 1)), QVariant("2024-03-01"));
    EXPECT_EQ(fit(K::Text, 95.5), QVariant("95.5"));
}
