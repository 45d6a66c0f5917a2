#include "DbfTestFile.h"
#include "ImportTestSupport.h"

#include "import/ParadoxReader.h"
#include "import/SourceError.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QTemporaryDir>
extern "C" {
#include <paradox.h>
}
#include <vector>

using namespace vek;
using namespace vek::test;
using Kind = ColumnInfo::Kind;

namespace {

constexpr long kSdnOffset = 1721425;

struct PxField {
    const char *name;
    char type;
    int length;
    int decimals = 0;
};

// A Paradox table written by pxlib, one record a call of put().
class PxWriter {
public:
    PxWriter(const QString &path, const QList<PxField> &fields, int codePage, const QString &blobPath = {})
    {
        m_doc = PX_new();
        auto *pf = static_cast<pxfield_t *>(m_doc->malloc(m_doc, sizeof(pxfield_t) * fields.size(), "test"));
        for (int i = 0; i < fields.size(); ++i) {
            const QByteArray name(fields[i].name);
            pf[i].px_fname = static_cast<char *>(m_doc->malloc(m_doc, name.size() + 1, "test"));
            qstrcpy(pf[i].px_fname, name.constData());
            pf[i].px_ftype = fields[i].type;
            pf[i].px_flen = fields[i].length;
            pf[i].px_fdc = fields[i].decimals;
            m_offsets << m_size;
            m_size += fields[i].length;
        }
        m_fields = fields;
        EXPECT_GE(PX_create_file(m_doc, pf, int(fields.size()), QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
        PX_set_value(m_doc, "codepage", float(codePage));
        if (!blobPath.isEmpty())
            EXPECT_GE(PX_set_blob_file(m_doc, QFile::encodeName(blobPath).constData()), 0);
    }
    ~PxWriter()
    {
        PX_close(m_doc);
        PX_delete(m_doc);
    }

    // Values in field order; an invalid QVariant leaves the field empty.
    void put(const QVariantList &values)
    {
        std::vector<char> rec(size_t(m_size), 0);
        for (int i = 0; i < m_fields.size(); ++i) {
            const QVariant &v = values.value(i);
            if (!v.isValid())
                continue;
            char *at = rec.data() + m_offsets[i];
            const int len = m_fields[i].length;
            switch (m_fields[i].type) {
            case pxfAlpha: {
                QByteArray b = v.toByteArray();
                PX_put_data_alpha(m_doc, at, len, b.data());
                break;
            }
            case pxfDate: PX_put_data_long(m_doc, at, len, int(v.toDate().toJulianDay() - kSdnOffset)); break;
            case pxfShort: PX_put_data_short(m_doc, at, len, short(v.toInt())); break;
            case pxfLong:
            case pxfAutoInc: PX_put_data_long(m_doc, at, len, v.toInt()); break;
            case pxfCurrency:
            case pxfNumber: PX_put_data_double(m_doc, at, len, v.toDouble()); break;
            case pxfLogical: PX_put_data_byte(m_doc, at, len, v.toBool() ? 1 : 0); break;
            case pxfTime: PX_put_data_long(m_doc, at, len, v.toTime().msecsSinceStartOfDay()); break;
            case pxfTimestamp: {
                const QDateTime dt = v.toDateTime();
                const double days = double(dt.date().toJulianDay() - kSdnOffset);
                PX_put_data_double(m_doc, at, len, (days * 86400.0 + dt.time().msecsSinceStartOfDay() / 1000) * 1000.0);
                break;
            }
            case pxfMemoBLOb:
            case pxfBLOb: {
                QByteArray b = v.toByteArray();
                PX_put_data_blob(m_doc, at, len, b.data(), int(b.size()));
                break;
            }
            default: ADD_FAILURE() << "no writer for type " << int(m_fields[i].type);
            }
        }
        EXPECT_GE(PX_put_record(m_doc, rec.data()), 0);
    }

private:
    pxdoc_t *m_doc = nullptr;
    QList<PxField> m_fields;
    QList<int> m_offsets;
    int m_size = 0;
};

class ParadoxReaderTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(ParadoxReaderTest, KindsValuesGbkTextAndBlobFile)
{
    const QList<PxField> fields = {{"ID", pxfAutoInc, 4}, {"NAME", pxfAlpha, 20}, {"BORN", pxfDate, 4},
                                   {"N", pxfShort, 2},    {"L", pxfLong, 4},      {"PAY", pxfCurrency, 8},
                                   {"RATE", pxfNumber, 8}, {"OK", pxfLogical, 1}, {"AT", pxfTimestamp, 8},
                                   {"T", pxfTime, 4},     {"NOTE", pxfMemoBLOb, 11}, {"PIC", pxfBLOb, 10}};
    const QByteArray longNote = gbk(QString(300, QChar(0x5B66)));
    const QByteArray picture(500, '\x7F');
    {
        PxWriter w(file("staff.db"), fields, 936, file("staff.mb"));
        w.put({1, gbk("张三"), QDate(1999, 3, 15), -7, 123456, 12.34, 2.5, true,
               QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QTime(8, 30), longNote, picture});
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
    EXPECT_EQ(rows[0], QVariantList({1LL, "张三", QDate(1999, 3, 15), -7LL, 123456LL, "12.34", 2.5, true,
                                     QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QTime(8, 30),
                                     QString(300, QChar(0x5B66)), picture}));
    EXPECT_EQ(rows[1].value(1), QVariant("x"));
    EXPECT_EQ(rows[1].value(7), QVariant(false));
    for (int i : {2, 3, 4, 5, 6, 10, 11})
        EXPECT_TRUE(rows[1].value(i).isNull()) << i << " " << rows[1].value(i).toString().toStdString();
}

TEST_F(ParadoxReaderTest, BlobsOfEverySizeAndADamagedBlobFile)
{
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
    expectRefused(file("bad.db"), cases);
}

} // namespace
