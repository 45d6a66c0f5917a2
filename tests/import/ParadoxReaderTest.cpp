/*
 * Checks the Paradox reader against tables that PxWriter writes into a per-test temporary
 * directory. Each test writes a .db file, and a .mb file when there are blob fields, sometimes
 * damages its bytes, then reads it back through readOnlyTable or ParadoxReader. It then compares
 * the reported field kinds and row values. Cases cover every field type with GBK text, blobs of
 * three sizes with a truncated blob file, an empty table, unreadable files and a table marked as
 * encrypted.
 */
#include "DbfTestFile.h"
#include "ParadoxTestFile.h"
#include "ImportTestSupport.h"

#include "import/ParadoxReader.h"
#include "import/SourceError.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::test;
using Kind = ColumnInfo::Kind;

namespace {

class ParadoxReaderTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(ParadoxReaderTest, KindsValuesGbkTextAndBlobFile)
{
    // Twelve fields in record order whose lengths add up to an 84-byte record; NOTE and PIC get
    // only 11 and 10 bytes of it, so longer contents depend on staff.mb.
    const QList<PxField> fields = {{"ID", pxfAutoInc, 4}, {"NAME", pxfAlpha, 20}, {"BORN", pxfDate, 4},
                                   {"N", pxfShort, 2},    {"L", pxfLong, 4},      {"PAY", pxfCurrency, 8},
                                   {"RATE", pxfNumber, 8}, {"OK", pxfLogical, 1}, {"AT", pxfTimestamp, 8},
                                   {"T", pxfTime, 4},     {"NOTE", pxfMemoBLOb, 11}, {"PIC", pxfBLOb, 10}};
    // 300 CJK characters encode to 600 GBK bytes, far more than the 11 record bytes NOTE has; with
    // code page 936 the reader must decode them back to the same text.
    const QByteArray longNote = gbk(QString(300, QChar(0x5B66)));
    const QByteArray picture(500, '\x7F');
    {
        // The writer lives in its own block so that its destructor closes both files before they
        // are read.
        PxWriter w(file("staff.db"), fields, 936, file("staff.mb"));
        w.put({1, gbk("张三"), QDate(1999, 3, 15), -7, 123456, 12.34, 2.5, true,
               QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QTime(8, 30), longNote, picture});
        // Only eight values are given: the trailing NOTE and PIC are left as zero bytes, like the
        // invalid QVariants.
        w.put({2, QByteArray("x"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false});
    }
    SourceFieldList got;
    const auto rows = readOnlyTable(file("staff.db"), &got);
    const QList<Kind> kinds = {Kind::Integer, Kind::Text,   Kind::Date,     Kind::Integer,
                               Kind::Integer, Kind::Currency, Kind::Float,  Kind::Boolean,
                               Kind::DateTime, Kind::DateTime, Kind::Memo,  Kind::Blob};
    ASSERT_EQ(got.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(got[i].kind, kinds[i]) << got[i].name.toStdString();
    EXPECT_TRUE(got[0].autoIncrement);
    EXPECT_EQ(got[1].size, 20);
    EXPECT_TRUE(got[9].timeOnly);
    ASSERT_EQ(rows.size(), 2);
    // Integer-like fields come back as qlonglong, the currency as its decimal text "12.34", the
    // number as a double and the time field as a QTime.
    EXPECT_EQ(rows[0], QVariantList({1LL, "张三", QDate(1999, 3, 15), -7LL, 123456LL, "12.34", 2.5, true,
                                     QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QTime(8, 30),
                                     QString(300, QChar(0x5B66)), picture}));
    EXPECT_EQ(rows[1].value(1), QVariant("x"));
    EXPECT_EQ(rows[1].value(7), QVariant(false));
    // The ID and text at 0 and 1 and the logical false at 7 must stay non-null, while these unset
    // fields must read as null.
    for (int i : {2, 3, 4, 5, 6, 10, 11})
        EXPECT_TRUE(rows[1].value(i).isNull()) << i << " " << rows[1].value(i).toString().toStdString();
}

TEST_F(ParadoxReaderTest, BlobsOfEverySizeAndADamagedBlobFile)
{
    // Three blobs of very different sizes, from 5 to 20000 bytes, all in one 20-byte field.
    const QList<QByteArray> blobs = {QByteArray("short"), QByteArray(700, 'm'), QByteArray(20000, 'L')};
    {
        PxWriter w(file("b.db"), {{"B", pxfBLOb, 20}}, 1252, file("b.mb"));
        for (const QByteArray &b : blobs)
            w.put({b});
    }
    QList<QVariantList> expected;
    for (const QByteArray &b : blobs)
        expected << QVariantList{b};
    EXPECT_EQ(readOnlyTable(file("b.db")), expected);

    // Cut the blob file: what it no longer holds is empty, the rest still reads.
    QFile mb(file("b.mb"));
    // Only 4196 bytes of the blob file remain, so the 20000-byte third blob cannot be in it and
    // must read as null.
    ASSERT_TRUE(mb.resize(4096 + 100));
    const auto rows = readOnlyTable(file("b.db"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0], QVariant(blobs[0])) << "kept in the record itself";
    EXPECT_TRUE(rows[2][0].isNull());
}

TEST_F(ParadoxReaderTest, EmptyTable)
{
    { PxWriter w(file("e.db"), {{"A", pxfAlpha, 5}}, 936); }
    SourceFieldList got;
    // A table with no records still reports its one field.
    EXPECT_TRUE(readOnlyTable(file("e.db"), &got).isEmpty());
    EXPECT_EQ(namesOf(got), QStringList({"A"}));
}

TEST_F(ParadoxReaderTest, DamagedFilesAreRefusedNamingTheFile)
{
    { PxWriter w(file("good.db"), {{"A", pxfAlpha, 5}}, 936); }
    QFile good(file("good.db"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"text", QByteArray("hello paradox")},
        {"header cut", bytes.left(60)},
    };
    // Each case labels the bytes handed to expectRefused: nothing at all, plain text, and the real
    // header cut to 60 bytes.
    expectRefused(file("bad.db"), cases);
}

TEST_F(ParadoxReaderTest, AnEncryptedTableIsToldApartAsLocked)
{
    { PxWriter w(file("locked.db"), {{"A", pxfAlpha, 5}}, 936); }
    QFile f(file("locked.db"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(0x25); // the key field of an encrypted table
    f.write(QByteArray::fromHex("78563412"));
    f.close();
    // Either opening or table() may raise the refusal, so both calls sit inside the try; reaching
    // FAIL means no SourceError was thrown.
    try {
        ParadoxReader reader(file("locked.db"));
        // value(0) gives an empty name instead of failing if no table is listed.
        reader.table(reader.tables().value(0));
        FAIL() << "an encrypted table was read";
    } catch (const SourceError &e) {
        EXPECT_TRUE(e.locked()) << e.message().toStdString();
    }
}

} // namespace
