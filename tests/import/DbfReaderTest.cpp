/*
 * Checks DbfReader on tables built with DbfFile: dBase III with a .DBT memo and GB18030 text,
 * Visual FoxPro binary types with an .FPT memo, dBase IV memo blocks that carry their length,
 * encoding chosen from the bytes, the language driver table, and empty, overstated, dangling or
 * damaged files. Each memo file is written beside its .dbf under the same base name, once in other
 * letter case.
 */
#include "DbfTestFile.h"
#include "ImportTestSupport.h"

#include "import/DbfReader.h"
#include "import/SourceError.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

using namespace vek;
using namespace vek::test;
using Kind = ColumnInfo::Kind;

namespace {

// Lays out a FoxPro memo: a 512-byte header with the block size as a big-endian 16-bit value at
// offset 6, then each block aligned to a multiple of that size, with a big-endian type and length
// ahead of its data.
QByteArray fptMemo(int blockSize, const QList<QPair<quint32, QByteArray>> &blocks)
{
    QByteArray m(512, 0);
    qToBigEndian<quint16>(quint16(blockSize), m.data() + 6);
    for (const auto &[type, data] : blocks) {
        while (m.size() % blockSize)
            m += '\0';
        QByteArray head(8, 0);
        qToBigEndian<quint32>(type, head.data());
        qToBigEndian<quint32>(quint32(data.size()), head.data() + 4);
        m += head + data;
    }
    return m;
}

class DbfReaderTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(DbfReaderTest, DBase3WithMemoGbkTextAndADeletedRecord)
{
    DbfFile d;
    d.version = 0x83;
    d.languageDriver = 0x4D;
    d.fields = {{gbk("姓名"), 'C', 10}, {"AGE", 'N', 3}, {"PAY", 'N', 8, 2},  {"BORN", 'D', 8},
                {"OK", 'L', 1},         {"NOTE", 'M', 10}};
    // A memo field holds a block number as right-aligned text, and block 1 is the first 512 bytes
    // after the .DBT header block.
    d.add({gbk("张三"), "  7", "  123.45", "19990315", "T", "         1"});
    d.add({gbk("李四"), " 40", "    1.50", "20010101", "N", "         2"}, true);
    // A record of blanks and "?": every value except the text comes back null, and the empty text
    // comes back as an empty string.
    d.add({"", "", "", "        ", "?", "          "});
    writeBytes(file("student.dbf"), d.bytes());
    // dBase III memo: 512-byte blocks, each text ends at 0x1A.
    QByteArray dbt(512, 0);
    dbt += padded(gbk("第一行\r\n第二行") + "\x1A\x1A", 512, 0);
    dbt += padded(gbk("删掉的") + "\x1A\x1A", 512, 0);
    writeBytes(file("STUDENT.DBT"), dbt);

    SourceFieldList fields;
    const auto rows = readOnlyTable(file("student.dbf"), &fields);
    EXPECT_EQ(namesOf(fields), QStringList({"姓名", "AGE", "PAY", "BORN", "OK", "NOTE"}));
    const QList<Kind> kinds = {Kind::Text, Kind::Integer, Kind::Float, Kind::Date, Kind::Boolean, Kind::Memo};
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(fields[i].kind, kinds[i]) << i;
    EXPECT_EQ(fields[0].size, 10);
    EXPECT_EQ(fields[2].decimals, 2);

    ASSERT_EQ(rows.size(), 2) << "the deleted record is skipped";
    // The number with decimals comes back as its text "123.45", the date as a QDate and the memo
    // decoded with its CRLF kept.
    EXPECT_EQ(rows[0], QVariantList({"张三", 7LL, "123.45", QDate(1999, 3, 15), true, "第一行\r\n第二行"}));
    for (const QVariant &v : rows[1].mid(1))
        EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
    EXPECT_EQ(rows[1][0], QString());
}

TEST_F(DbfReaderTest, VisualFoxProTypesAndFptMemo)
{
    DbfFile d;
    d.version = 0x30;
    d.languageDriver = 0x7A;
    d.fields = {{"ID", 'I', 4, 0, 0x0C}, {"PRICE", 'Y', 8}, {"AT", 'T', 8},    {"RATE", 'B', 8, 3},
                {"MEMO", 'M', 4},        {"PIC", 'G', 4},   {"_NullFlags", '0', 1, 0, 0x05}};
    QByteArray rate(8, 0);
    qToLittleEndian(2.5, rate.data());
    const QDateTime at(QDate(2024, 2, 29), QTime(13, 45, 30, 250));
    // A T value is two little-endian 32-bit numbers, the Julian day and the milliseconds since
    // midnight, so 13:45:30.250 gives 49530250.
    d.add({le32(5), le64(123400), le32(quint32(at.date().toJulianDay())) + le32(quint32(at.time().msecsSinceStartOfDay())),
           rate, le32(8), le32(9), QByteArray(1, 0)});
    // Currency is an integer in ten-thousandths, so 123400 reads as "12.34" and -5000 as "-0.5".
    // An all-zero time and memo block 0 both read as null.
    d.add({le32(6), le64(-5000), QByteArray(8, 0), rate, le32(0), le32(0), QByteArray(1, 0)});
    writeBytes(file("goods.dbf"), d.bytes());
    // With 64-byte blocks the 512-byte header fills blocks 0 to 7, so the text lands in block 8.
    // Its 8-byte head plus 6 bytes of text pad to 64, which puts the picture in block 9; these are
    // the numbers that MEMO and PIC hold.
    writeBytes(file("goods.fpt"), fptMemo(64, {{1, gbk("备注甲")}, {0, QByteArray("\x89PNG\0\x01", 6)}}));

    SourceFieldList fields;
    const auto rows = readOnlyTable(file("goods.dbf"), &fields);
    ASSERT_EQ(namesOf(fields), QStringList({"ID", "PRICE", "AT", "RATE", "MEMO", "PIC"})) << "the null-flags column stays hidden";
    EXPECT_TRUE(fields[0].autoIncrement);
    EXPECT_EQ(fields[1].kind, Kind::Currency);
    EXPECT_EQ(fields[1].decimals, 4);
    EXPECT_EQ(fields[2].kind, Kind::DateTime);
    EXPECT_EQ(fields[3].kind, Kind::Float);
    EXPECT_EQ(fields[5].kind, Kind::Blob);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QVariantList({5LL, "12.34", at, 2.5, "备注甲", QByteArray("\x89PNG\0\x01", 6)}));
    EXPECT_EQ(rows[1][1], QVariant("-0.5"));
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_TRUE(rows[1][4].isNull());
}

TEST_F(DbfReaderTest, DBase4MemoBlocksCarryTheirLength)
{
    DbfFile d;
    d.version = 0x8B;
    d.fields = {{"NOTE", 'M', 10}};
    d.add({"         1"});
    writeBytes(file("d4.dbf"), d.bytes());
    QByteArray dbt(512, 0);
    qToLittleEndian<quint16>(512, dbt.data() + 20);
    // After a 4-byte marker comes the block's little-endian length, 8 + 5, which counts its own
    // head and 5 bytes of text, so the 0x1A inside the value is kept instead of ending it.
    dbt += QByteArray("\xFF\xFF\x08\x00", 4) + le32(8 + 5) + "a\x1A" "bcd";
    writeBytes(file("d4.dbt"), dbt);
    EXPECT_EQ(readOnlyTable(file("d4.dbf")), QList<QVariantList>({{QVariant("a\x1A" "bcd")}}));
}

TEST_F(DbfReaderTest, WithoutALanguageDriverTheBytesDecide)
{
    // Language driver 0 leaves the choice to the bytes, and the GB18030 and UTF-8 forms of the
    // same name must both decode to it.
    for (const auto &[text, bytes] : {std::pair{QStringLiteral("学校系统"), gbk("学校系统")},
                                      std::pair{QStringLiteral("学校系统"), QStringLiteral("学校系统").toUtf8()}}) {
        DbfFile d;
        d.fields = {{"NAME", 'C', 20}};
        d.add({bytes});
        writeBytes(file("t.dbf"), d.bytes());
        EXPECT_EQ(readOnlyTable(file("t.dbf")), QList<QVariantList>({{QVariant(text)}})) << bytes.toHex().constData();
    }
}

TEST_F(DbfReaderTest, CodePagesOfLanguageDrivers)
{
    EXPECT_EQ(DbfReader::codePageOf(0x7A), "GB18030");
    EXPECT_EQ(DbfReader::codePageOf(0x4D), "GB18030");
    EXPECT_EQ(DbfReader::codePageOf(0x78), "Big5");
    EXPECT_EQ(DbfReader::codePageOf(0x00), "");
}

TEST_F(DbfReaderTest, EmptyTableHasFieldsAndNoRows)
{
    DbfFile d;
    d.fields = {{"A", 'C', 5}};
    writeBytes(file("e.dbf"), d.bytes());
    SourceFieldList fields;
    EXPECT_TRUE(readOnlyTable(file("e.dbf"), &fields).isEmpty());
    EXPECT_EQ(namesOf(fields), QStringList({"A"}));
}

TEST_F(DbfReaderTest, ACountBeyondTheFileReadsOnlyWhatIsThere)
{
    DbfFile d;
    d.fields = {{"A", 'C', 5}};
    d.add({"x"});
    // The header claims 4000000000 records but only one follows, and both rowCount and reading
    // stop at what the file holds.
    d.declaredCount = 4000000000LL;
    writeBytes(file("c.dbf"), d.bytes());
    const auto reader = SourceReader::open(file("c.dbf"));
    const auto table = reader->table("c");
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(readRows(*table), QList<QVariantList>({{QVariant("x")}}));
}

TEST_F(DbfReaderTest, AMemoPointerOutsideTheMemoFileIsNull)
{
    DbfFile d;
    d.version = 0xF5;
    d.fields = {{"M", 'M', 10}};
    // Block 999999 lies far past the .fpt, which holds only its 512-byte header, and it reads as
    // null instead of failing.
    d.add({"    999999"});
    writeBytes(file("m.dbf"), d.bytes());
    writeBytes(file("m.fpt"), fptMemo(64, {}));
    EXPECT_TRUE(readOnlyTable(file("m.dbf")).value(0).value(0).isNull());
}

TEST_F(DbfReaderTest, DamagedFilesAreRefusedNamingTheFile)
{
    DbfFile wide;
    wide.fields = {{"A", 'C', 5}};
    QByteArray overlong = wide.bytes();
    qToLittleEndian<quint16>(3, overlong.data() + 10); // records shorter than the field
    DbfFile badInt;
    badInt.fields = {{"N", 'I', 3}};
    // Each case breaks the header in a different way, and expectRefused requires the SourceError
    // to name bad.dbf.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"short header", QByteArray(20, 3)},
        {"header length past the end", QByteArray("\x03\0\0\0\0\0\0\0\xFF\x7F\x10\0", 12) + QByteArray(20, 0)},
        {"field past the record", overlong},
        {"integer of 3 bytes", badInt.bytes()},
        {"no fields", QByteArray("\x03\0\0\0\0\0\0\0\x21\0\x01\0", 12) + QByteArray(20, 0) + "\x0D"},
    };
    expectRefused(file("bad.dbf"), cases);
}

} // namespace
