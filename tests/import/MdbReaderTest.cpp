/*
 * Checks MdbReader against the Access sample files in VEK_ACCESS_FIXTURES and skips every test
 * when that directory is absent. It covers the table list without system tables, each column's
 * name, kind, size and key flags, row values from Jet 3 and Jet 4 files, GB18030 text patched into
 * a Jet 3 file, and refusals of cut or foreign files.
 */
#include "ImportTestSupport.h"

#include "import/MdbReader.h"
#include "import/SourceError.h"

#include <QDateTime>
#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::test;
using Kind = ColumnInfo::Kind;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(VEK_ACCESS_FIXTURES "/") + name;
}

QByteArray fixtureBytes(const QString &name)
{
    QFile f(fixture(name));
    // A fixture that cannot be opened gives an empty QByteArray instead of an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MdbReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDir(QStringLiteral(VEK_ACCESS_FIXTURES)).exists())
            GTEST_SKIP() << "no Access fixtures at " VEK_ACCESS_FIXTURES;
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(MdbReaderTest, Jet3TableWithEveryCommonKind)
{
    const auto reader = SourceReader::open(fixture("testV1997.mdb"));
    EXPECT_EQ(reader->tables(), QStringList({"Table1", "Table2", "Table3", "Table4"})) << "no MSys tables";
    const auto table = reader->table("Table1");
    EXPECT_EQ(table->rowCount(), 2);
    const SourceFieldList fields = table->fields();
    // Size follows the kind: text reports its declared length, the three integer columns report 3,
    // 5 and 10, currency reports 19 and the rest report 0.
    const QList<std::tuple<QString, Kind, int>> expected = {
        {"A", Kind::Text, 50},     {"B", Kind::Text, 100},   {"C", Kind::Integer, 3},
        {"D", Kind::Integer, 5},   {"E", Kind::Integer, 10}, {"F", Kind::Float, 0},
        {"G", Kind::DateTime, 0},  {"H", Kind::Currency, 19}, {"I", Kind::Boolean, 0},
    };
    ASSERT_EQ(fields.size(), expected.size());
    for (int i = 0; i < fields.size(); ++i) {
        const auto &[name, kind, size] = expected[i];
        EXPECT_EQ(fields[i].name, name);
        EXPECT_EQ(fields[i].kind, kind) << name.toStdString();
        EXPECT_EQ(fields[i].size, size) << name.toStdString();
    }
    EXPECT_TRUE(fields[0].primaryKey);
    EXPECT_EQ(fields[7].decimals, 4);
    const auto rows = readRows(*table);
    ASSERT_EQ(rows.size(), 2);
    // Currency comes back as text ("3.5" here, "0" in the first row), the float as a double, the
    // date as a midnight QDateTime and the flag as a bool.
    EXPECT_EQ(rows[1], QVariantList({"abcdefg", "hijklmnop", 2LL, 222LL, 333333333LL, 444.555,
                                     QDateTime(QDate(1974, 9, 21), QTime(0, 0)), "3.5", true}));
    EXPECT_EQ(rows[0][7], QVariant("0"));
    EXPECT_EQ(rows[0][8], QVariant(false));
}

TEST_F(MdbReaderTest, AutoNumberAndEmptyTables)
{
    const auto reader = SourceReader::open(fixture("testV1997.mdb"));
    const auto table = reader->table("Table3");
    const SourceFieldList fields = table->fields();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_TRUE(fields[0].autoIncrement);
    EXPECT_TRUE(fields[0].primaryKey);
    EXPECT_FALSE(fields[1].autoIncrement);
    EXPECT_TRUE(readRows(*table).isEmpty());
    EXPECT_EQ(reader->table("Table4")->fields().value(1).size, 38) << "a replication id is its text";
}

TEST_F(MdbReaderTest, Jet4FixedPointAndMemo)
{
    const auto reader = SourceReader::open(fixture("fixedNumericTestV2000.mdb"));
    ASSERT_EQ(reader->tables(), QStringList({"test"}));
    const auto table = reader->table("test");
    const SourceFieldList fields = table->fields();
    EXPECT_EQ(fields.value(0).kind, Kind::Memo);
    EXPECT_EQ(fields.value(1).kind, Kind::Float);
    // Jet 4 fixed-point numbers come back as their text, such as "1" and "-1", and the first
    // column is a memo.
    EXPECT_EQ(readRows(*table), QList<QVariantList>({{"some data", "1", "0", "0", "4", "-1", "1"}}));
}

TEST_F(MdbReaderTest, Jet3TextIsGbk)
{
    // The same file with GBK bytes where a text value was: as a Chinese office's would be.
    QByteArray bytes = fixtureBytes("testV1997.mdb");
    QStringEncoder gbk("GB18030");
    const QByteArray chinese = gbk.encode(QStringLiteral("学校系统x"));
    // "学校系统x" takes 4 * 2 + 1 = 9 bytes in GB18030, the same length as hijklmnop, so swapping them
    // keeps every offset, and the count check ensures that only this one value is patched.
    ASSERT_EQ(chinese.size(), 9);
    ASSERT_EQ(bytes.count("hijklmnop"), 1);
    bytes.replace("hijklmnop", chinese);
    writeBytes(file("gbk.mdb"), bytes);
    const auto reader = SourceReader::open(file("gbk.mdb"));
    const auto rows = readRows(*reader->table("Table1"));
    EXPECT_EQ(rows.value(1).value(1), QVariant("学校系统x"));
}

TEST_F(MdbReaderTest, FilesMdbtoolsCannotReadAreRefused)
{
    const QByteArray jet = fixtureBytes("testV1997.mdb");
    // Plain text, an empty file, the first 3000 bytes and the first 4096 bytes of a valid file
    // must each be refused with the file named, and so must an .accdb that holds only text.
    expectRefused(file("bad.mdb"), {{"text", QByteArray("not a database at all")},
                                    {"empty", QByteArray()},
                                    {"half a page", jet.left(3000)},
                                    {"no catalog", jet.left(4096)}});
    expectRefused(file("bad.accdb"), {{"text", QByteArray("Standard ACE DB")}});
}

} // namespace
