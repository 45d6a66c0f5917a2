/*
 * Checks the CSV and text reader through SourceReader::open and the shared helpers: quoting, blank
 * and short records, encoding chosen from the bytes, records longer than a read chunk,
 * tab-separated .txt files, surplus values, the GridLines token form and the factory's refusals.
 * Each test writes its bytes into the fixture's temporary directory and reads them back as one
 * QVariantList per record.
 */
#include "ImportTestSupport.h"

#include "import/CsvReader.h"
#include "import/SourceError.h"

#include <QStringEncoder>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::test;

namespace {

class CsvReaderTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(CsvReaderTest, QuotedFieldsLineBreaksAndShortRows)
{
    // The second record's note is quoted and holds both a doubled quote and a CRLF, so one record
    // spans two physical lines.
    writeBytes(file("people.csv"), "name,note,age\r\n\"Wang, Li\",\"say \"\"hi\"\"\r\nagain\",30\r\n\r\nZhao,,\r\nQian\r\n");
    SourceFieldList fields;
    const auto rows = readOnlyTable(file("people.csv"), &fields);
    EXPECT_EQ(namesOf(fields), QStringList({"name", "note", "age"}));
    EXPECT_EQ(fields[2].kind, ColumnInfo::Kind::Text);
    ASSERT_EQ(rows.size(), 3) << "the blank line is no record";
    EXPECT_EQ(rows[0], QVariantList({"Wang, Li", "say \"hi\"\r\nagain", "30"}));
    // Trailing empty fields come back as empty strings, but fields that a short record lacks come
    // back as null QVariants, so the two cases stay apart.
    EXPECT_EQ(rows[1], QVariantList({"Zhao", "", ""}));
    EXPECT_EQ(rows[2], QVariantList({"Qian", QVariant(), QVariant()}));
}

TEST_F(CsvReaderTest, EncodingIsDecidedByTheBytes)
{
    const QString text = QStringLiteral("学校,系统\n甲,乙\n");
    QStringEncoder gbk("GB18030");
    // GB18030 bytes, plain UTF-8 and UTF-8 behind a byte order mark must all decode to the same
    // names and values, and the mark never reaches the first name.
    for (const QByteArray &bytes : {QByteArray(gbk.encode(text)), text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8()}) {
        writeBytes(file("t.csv"), bytes);
        SourceFieldList fields;
        EXPECT_EQ(readOnlyTable(file("t.csv"), &fields), QList<QVariantList>({{"甲", "乙"}})) << bytes.toHex().constData();
        EXPECT_EQ(namesOf(fields), QStringList({"学校", "系统"}));
    }
}

TEST_F(CsvReaderTest, ARecordSpanningReadChunksComesWhole)
{
    const QByteArray longValue(200000, 'x');
    QByteArray bytes = "a,b\n";
    for (int i = 0; i < 3000; ++i)
        bytes += QByteArray::number(i) + ",\"line\nbreak\"\n";
    // The last field is two 200000-byte runs around a quoted newline, 2 * 200000 + 1 = 400001
    // characters that must be joined across reads.
    bytes += "last,\"" + longValue + "\n" + longValue + "\"\n";
    writeBytes(file("big.csv"), bytes);
    const auto rows = readOnlyTable(file("big.csv"));
    ASSERT_EQ(rows.size(), 3001);
    EXPECT_EQ(rows[2999], QVariantList({"2999", "line\nbreak"}));
    EXPECT_EQ(rows[3000][1].toString().size(), 2 * longValue.size() + 1);
}

TEST_F(CsvReaderTest, TextFilesWithTabsAndHeadersWithoutNames)
{
    // The tab is the separator here, so "1,5" stays one value, and the unnamed second header
    // becomes F2 after its 1-based position.
    writeBytes(file("t.txt"), "a\t\tc\n1,5\t2\t3\n");
    SourceFieldList fields;
    EXPECT_EQ(readOnlyTable(file("t.txt"), &fields), QList<QVariantList>({{"1,5", "2", "3"}}));
    EXPECT_EQ(namesOf(fields), QStringList({"a", "F2", "c"}));
}

TEST_F(CsvReaderTest, AValueWithoutAFieldIsAnErrorNotALoss)
{
    // Traced: "1,2," ends in a separator with nothing after it and gives two values, while "1,2,3"
    // carries a third value with no field and must throw.
    writeBytes(file("x.csv"), "a,b\n1,2,\n1,2,3\n");
    const auto reader = SourceReader::open(file("x.csv"));
    const auto table = reader->table("x");
    QVariantList row;
    ASSERT_TRUE(table->next(row)) << "a trailing separator is no value";
    EXPECT_EQ(row, QVariantList({"1", "2"}));
    EXPECT_THROW(table->next(row), SourceError);
}

TEST_F(CsvReaderTest, GridLineTokens)
{
    // splitLine differs from the file reader: it trims blanks around values, drops text after a
    // closing quote, lets an unclosed quote run to the line's end and keeps an empty token after a
    // trailing comma.
    const QList<std::pair<QString, QStringList>> cases = {
        {"a, b ,c", {"a", "b", "c"}},
        {"a,,c", {"a", "", "c"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"x\"junk,z", {"x", "z"}},
        {"\"say \"\"hi\"\"\",1", {"say \"hi\"", "1"}},
        {"\"open", {"open"}},
        {"  ", {""}},
        {"a,", {"a", ""}},
    };
    for (const auto &[line, tokens] : cases)
        EXPECT_EQ(CsvReader::splitLine(line), tokens) << line.toStdString();
}

TEST_F(CsvReaderTest, GridLinesReadsTheGridExportForm)
{
    writeBytes(file("g.csv"), " 姓名 , 备注 \r\n张三, 甲#乙 \r\n\"李,四\"x,b\r\n");
    CsvReader reader(file("g.csv"), CsvReader::Tokens::GridLines);
    const auto table = reader.table("g");
    EXPECT_EQ(namesOf(table->fields()), QStringList({"姓名", "备注"}));
    // This reader trims header names and keeps "#" inside a value, and it drops the text after the
    // closing quote of "李,四" as splitLine does.
    EXPECT_EQ(readRows(*table), QList<QVariantList>({{"张三", "甲#乙"}, {"李,四", "b"}}));
}

TEST_F(CsvReaderTest, FactoryRefusals)
{
    EXPECT_THROW(SourceReader::open(file("missing.csv")), SourceError);
    writeBytes(file("a.pdf"), "x");
    try {
        SourceReader::open(file("a.pdf"));
        ADD_FAILURE() << "a .pdf was opened";
    } catch (const SourceError &e) {
        EXPECT_TRUE(e.message().contains("a.pdf")) << e.message().toStdString();
    }
    writeBytes(file("one.csv"), "a\n1\n");
    EXPECT_THROW(SourceReader::open(file("one.csv"))->table("other"), SourceError);
}

} // namespace
