/*
 * Exercises TableDesign on both engines; it turns a table name and a list of DesignField entries
 * into a new table, or adds one column to an existing table. The first test designs one field of
 * each kind and checks the column kinds, the automatic ID column, the extra kzm text column beside
 * an attachment, and that each default is stored in typed form. The second test feeds names,
 * fields and defaults that must be refused and checks the exact message and that no table appears.
 * The third adds fields to a table that already holds a row, then checks the refusals.
 */
#include "catalog/TableDesign.h"
#include "catalog/TreeFixture.h"
#include "platform/ColumnInfo.h"

using namespace vek;
using Kind = DesignField::Kind;

namespace {

// Sets only name, kind, default and required; length, precision and scale keep the DesignField
// defaults unless a test sets them afterwards.
DesignField field(const QString &name, Kind kind, const QString &def = {}, bool required = false)
{
    DesignField f;
    f.name = name;
    f.kind = kind;
    f.defaultValue = def;
    f.required = required;
    return f;
}

// Matches names without regard to case, as the database may report them in either case. The
// pointer points into the caller's list and is null when no column matches.
const ColumnInfo *columnNamed(const ColumnList &columns, const QString &name)
{
    for (const ColumnInfo &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace

// A library with its catalog, on either engine.
class TableDesigner : public vek::test::TreeTest {
protected:
    int count(const QString &table)
    {
        // The table name goes through the dialect's quoting so that Chinese names work on both
        // engines.
        return Query::scalar(db(), "SELECT count(*) FROM " + db().dialect().quoteIdent(table)).toInt();
    }
};

TEST_P(TableDesigner, EveryKindCreatesItsColumnWithChineseNamesAndDefaults)
{
    TableDesign t;
    t.table = "学生档案";
    // The default holds both a single and a double quote, so the generated DDL must quote the
    // literal correctly for the read-back below to match.
    DesignField name = field("姓名", Kind::Text, "O'Brien \"x\"", true);
    name.length = 20;
    DesignField score = field("成绩", Kind::Number, "59.5");
    score.precision = 6;
    score.scale = 1;
    t.fields = {name, score, field("年龄", Kind::Integer, "7"), field("学费", Kind::Currency, "1234.5678"),
                field("生日", Kind::Date, "2010-09-01"), field("登记时间", Kind::DateTime, "2024-03-04 08:30:00"),
                field("住校", Kind::YesNo, "是"), field("简历", Kind::Memo), field("照片", Kind::Picture),
                field("档案", Kind::Attachment)};
    // create returns no value on success and the user-facing message otherwise, which lets each
    // test compare the exact text.
    ASSERT_EQ(t.create(db()), std::nullopt);

    const ColumnList columns = db().columns("学生档案");
    const struct {
        const char *name;
        ColumnInfo::Kind kind;
    } expected[] = {{"ID", ColumnInfo::Kind::Integer},    {"姓名", ColumnInfo::Kind::Text},
                    {"成绩", ColumnInfo::Kind::Float},     {"年龄", ColumnInfo::Kind::Integer},
                    {"学费", ColumnInfo::Kind::Currency},  {"生日", ColumnInfo::Kind::Date},
                    {"登记时间", ColumnInfo::Kind::DateTime}, {"住校", ColumnInfo::Kind::Boolean},
                    {"简历", ColumnInfo::Kind::Memo},      {"照片", ColumnInfo::Kind::Blob},
                    {"档案", ColumnInfo::Kind::Blob},      {"档案kzm", ColumnInfo::Kind::Text}};
    // Ten designed fields give twelve columns: the automatic ID first, and one extra kzm text
    // column added for the attachment field.
    ASSERT_EQ(columns.size(), std::size(expected));
    const bool server = GetParam() == Engine::Postgres;
    for (const auto &e : expected) {
        const ColumnInfo *c = columnNamed(columns, QString::fromUtf8(e.name));
        ASSERT_NE(c, nullptr) << e.name;
        ColumnInfo::Kind kind = e.kind;
        // The server's schema gives "numeric" without its scale, and its text is an
        // ordinary string type.
        if (server && kind == ColumnInfo::Kind::Currency)
            kind = ColumnInfo::Kind::Float;
        if (server && kind == ColumnInfo::Kind::Memo)
            kind = ColumnInfo::Kind::Text;
        // The kinds are compared as ints so that a mismatch prints numbers, and the declared type
        // is shown to tell which engine mapping differed.
        EXPECT_EQ(int(c->kind), int(kind)) << e.name << " " << c->declaredType.toStdString();
    }
    // ID is not among the designed fields, so create must add it and make it auto-increment.
    EXPECT_TRUE(columnNamed(columns, "ID")->autoIncrement);
    EXPECT_TRUE(columnNamed(columns, "姓名")->notNull);
    // The size reported for the text column is the length of 20 set on the design.
    EXPECT_EQ(columnNamed(columns, "姓名")->size, 20);

    // A row with nothing given takes every default, as typed.
    const QString q = db().dialect().quoteIdent("简历");
    // Only the memo column gets a value, so every other column is filled from its default.
    Query::run(db(), "INSERT INTO " + db().dialect().quoteIdent("学生档案") + " (" + q + ") VALUES ('x')");
    Query read(db(), "SELECT * FROM " + db().dialect().quoteIdent("学生档案"));
    ASSERT_TRUE(read.next());
    const auto value = [&](const char *n) { return read.value(QString::fromUtf8(n)); };
    EXPECT_EQ(value("姓名").toString(), "O'Brien \"x\"");
    EXPECT_DOUBLE_EQ(value("成绩").toDouble(), 59.5);
    EXPECT_EQ(value("年龄").toInt(), 7);
    EXPECT_DOUBLE_EQ(value("学费").toDouble(), 1234.5678) << "currency keeps its fraction";
    // Only the date prefix is compared because an engine may return a date with a time part
    // attached.
    EXPECT_TRUE(value("生日").toString().startsWith("2010-09-01"));
    // The yes/no default is given as a word, yet it must read back as a true boolean.
    EXPECT_TRUE(value("住校").toBool());
    EXPECT_EQ(count("学生档案"), 1);
}

TEST_P(TableDesigner, HostileAndClashingNamesAreRefusedAndNothingIsCreated)
{
    // This snapshot of the table list proves afterwards that no refused design left a table
    // behind, even a partial one.
    const QStringList before = db().tableNames();
    // The cases cover these refusals: names with quotes, semicolons or brackets, a leading digit,
    // or 70 characters; the usys_ prefix in any case; an empty name; no fields. They also cover
    // names that clash without regard to case, with the automatic id, or with an attachment's kzm
    // companion. The last cases are defaults that are not valid for their kind.
    const struct {
        QString table;
        QList<DesignField> fields;
        QString message;
    } cases[] = {
        {"学生\"; DROP TABLE usys_users; --", {field("a", Kind::Text)},
         "“学生\"; DROP TABLE usys_users; --”不能用作名称：名称只能由文字、数字和下划线组成，不能以数字开头。"},
        {"学生", {field("x] OR 1=1", Kind::Text)},
         "“x] OR 1=1”不能用作名称：名称只能由文字、数字和下划线组成，不能以数字开头。"},
        {"学生", {field("a'b", Kind::Integer)}, "“a'b”不能用作名称：名称只能由文字、数字和下划线组成，不能以数字开头。"},
        {"1班", {field("a", Kind::Text)}, "“1班”不能用作名称：名称只能由文字、数字和下划线组成，不能以数字开头。"},
        {"学生", {field(QString(70, u'长'), Kind::Text)},
         "“" + QString(70, u'长') + "”不能用作名称：名称只能由文字、数字和下划线组成，不能以数字开头。"},
        {"usys_users", {field("a", Kind::Text)}, "“usys_users”是系统表的名称，不能用作数据表名称。"},
        {"USYS_new", {field("a", Kind::Text)}, "“USYS_new”是系统表的名称，不能用作数据表名称。"},
        {"", {field("a", Kind::Text)}, "数据表名称不能为空!"},
        {"学生", {}, "数据表至少需要一个字段!"},
        {"学生", {field("Name", Kind::Text), field("name", Kind::Integer)}, "字段“name”重复!"},
        {"学生", {field("id", Kind::Text)}, "字段“id”重复!"},
        {"学生", {field("照片", Kind::Attachment), field("照片kzm", Kind::Text)}, "字段“照片kzm”重复!"},
        {"学生", {field("年龄", Kind::Integer, "七")}, "字段“年龄”的默认值“七”不是有效的整数。"},
        {"学生", {field("生日", Kind::Date, "2024-13-01")}, "字段“生日”的默认值“2024-13-01”不是有效的日期。"},
        {"学生", {field("住校", Kind::YesNo, "也许")}, "字段“住校”的默认值“也许”不是有效的是/否。"},
        {"学生", {field("照片", Kind::Picture, "x")}, "字段“照片”的默认值“x”不是有效的图片。"},
    };
    // A fresh TableDesign is used for each case so that nothing carries over, and the whole
    // message must match.
    for (const auto &c : cases) {
        TableDesign t;
        t.table = c.table;
        t.fields = c.fields;
        EXPECT_EQ(t.create(db()), std::optional<QString>(c.message)) << c.table.toStdString();
    }
    // A default longer than the field's length is refused. Only the presence of a message is
    // checked, not its wording.
    DesignField tooLong = field("名称", Kind::Text, "abc");
    tooLong.length = 2;
    TableDesign t;
    t.table = "学生";
    t.fields = {tooLong};
    EXPECT_TRUE(t.create(db()).has_value()) << "a default longer than the field";
    EXPECT_EQ(db().tableNames(), before);
    // The usys_users table still existing shows that the DROP text inside a name was treated as
    // part of a name, never as a statement.
    EXPECT_TRUE(db().tableExists("usys_users"));

    t.fields = {field("名称", Kind::Text)};
    ASSERT_EQ(t.create(db()), std::nullopt);
    // A second create with the same valid design is refused with the message for an existing
    // table.
    EXPECT_EQ(t.create(db()), QString("数据表“学生”已经存在!"));
}

TEST_P(TableDesigner, AddingFieldsToAnExistingTable)
{
    TableDesign t;
    t.table = "教师";
    t.fields = {field("姓名", Kind::Text)};
    ASSERT_EQ(t.create(db()), std::nullopt);
    const QString table = db().dialect().quoteIdent("教师");
    // The row is inserted before any field is added, so the new columns must fill an existing row.
    Query::run(db(), "INSERT INTO " + table + " (" + db().dialect().quoteIdent("姓名") + ") VALUES ('王')");

    // Adding an attachment adds two columns, the field itself and its kzm companion, as checked
    // below.
    EXPECT_EQ(TableDesign::addField(db(), "教师", field("证件", Kind::Attachment)), std::nullopt);
    // A required field may be added to a table with rows because a default is given; that default
    // fills the existing row.
    EXPECT_EQ(TableDesign::addField(db(), "教师", field("在职", Kind::YesNo, "1", true)), std::nullopt);
    const ColumnList columns = db().columns("教师");
    EXPECT_NE(columnNamed(columns, "证件"), nullptr);
    EXPECT_NE(columnNamed(columns, "证件kzm"), nullptr);
    EXPECT_TRUE(Query::scalar(db(), "SELECT " + db().dialect().quoteIdent("在职") + " FROM " + table).toBool())
        << "the row already there takes the default";

    // The refusals are: a duplicate of an existing column or of a kzm companion, a required field
    // without a default, a bad name, a system table, and a table that does not exist.
    const struct {
        QString table;
        DesignField f;
        QString message;
    } refused[] = {
        {"教师", field("姓名", Kind::Memo), "字段“姓名”重复!"},
        {"教师", field("证件kzm", Kind::Text), "字段“证件kzm”重复!"},
        {"教师", field("工号", Kind::Integer, {}, true), "给已有的数据表增加必填字段“工号”时，需要给出默认值。"},
        {"教师", field("x\"y", Kind::Integer), "“x\"y”不能用作名称：名称只能由文字、数字和下划线组成，不能以数字开头。"},
        {"usys_system", field("新", Kind::Integer), "数据表“usys_system”不存在或不能修改!"},
        {"没有", field("新", Kind::Integer), "数据表“没有”不存在或不能修改!"},
    };
    for (const auto &r : refused)
        EXPECT_EQ(TableDesign::addField(db(), r.table, r.f), std::optional<QString>(r.message)) << r.f.name.toStdString();
    // The column count is unchanged, so none of the refused additions left a column behind.
    EXPECT_EQ(db().columns("教师").size(), columns.size());
}

VEK_BOTH_ENGINES(TableDesigner);
