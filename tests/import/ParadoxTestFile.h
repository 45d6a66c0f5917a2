/*
 * Writes Paradox tables with pxlib so that reader tests get files of known content. PxWriter
 * creates the .db file, and optionally the blob file, in its constructor and computes each field's
 * offset in the record. Each put() then fills a zeroed record with the matching pxlib put routine
 * per value and appends it. The document is closed in the destructor, which is why tests scope the
 * writer in a block before reading the file back.
 */
#pragma once

// Paradox tables written by pxlib, for the tests of what reads them.

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QVariantList>
#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}
#include <vector>

namespace vek::test {

// Subtracted from QDate::toJulianDay() to get the day count stored for date fields and used as the
// day base for timestamps.
inline constexpr long kSdnOffset = 1721425;

// One column: its name, its pxlib type code such as pxfAlpha, its byte length in the record and
// its decimal places.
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
        // The field descriptors, one per field, and their name buffers are allocated with the
        // document's own allocator before being handed to PX_create_file.
        auto *pf = static_cast<pxfield_t *>(m_doc->malloc(m_doc, sizeof(pxfield_t) * fields.size(), "test"));
        for (int i = 0; i < fields.size(); ++i) {
            const QByteArray name(fields[i].name);
            pf[i].px_fname = static_cast<char *>(m_doc->malloc(m_doc, name.size() + 1, "test"));
            qstrcpy(pf[i].px_fname, name.constData());
            pf[i].px_ftype = fields[i].type;
            pf[i].px_flen = fields[i].length;
            pf[i].px_fdc = fields[i].decimals;
            // Offsets accumulate: for fields of lengths 4, 20 and 4 they are 0, 4 and 24, and
            // m_size ends at 28.
            m_offsets << m_size;
            m_size += fields[i].length;
        }
        m_fields = fields;
        EXPECT_GE(PX_create_file(m_doc, pf, int(fields.size()), QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
        // The code page is recorded after the file exists; for example 936 where alpha fields hold
        // GBK bytes.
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
        // The record is zero-filled, so any field that is skipped stays empty.
        std::vector<char> rec(size_t(m_size), 0);
        for (int i = 0; i < m_fields.size(); ++i) {
            // value() yields an invalid QVariant past the end of the list, so a short list leaves
            // the remaining fields empty.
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
            // Days counted from the offset: QDate(1999, 3, 15) stores its Julian day minus
            // 1721425.
            case pxfDate: PX_put_data_long(m_doc, at, len, int(v.toDate().toJulianDay() - kSdnOffset)); break;
            case pxfShort: PX_put_data_short(m_doc, at, len, short(v.toInt())); break;
            case pxfLong:
            case pxfAutoInc: PX_put_data_long(m_doc, at, len, v.toInt()); break;
            case pxfCurrency:
            case pxfNumber: PX_put_data_double(m_doc, at, len, v.toDouble()); break;
            case pxfLogical: PX_put_data_byte(m_doc, at, len, v.toBool() ? 1 : 0); break;
            // Milliseconds since midnight: 08:30 stores 30600000.
            case pxfTime: PX_put_data_long(m_doc, at, len, v.toTime().msecsSinceStartOfDay()); break;
            case pxfTimestamp: {
                const QDateTime dt = v.toDateTime();
                const double days = double(dt.date().toJulianDay() - kSdnOffset);
                // Whole seconds since the offset day, scaled to milliseconds; the integer division
                // drops any sub-second part, so 13:45:30 adds 49530 s.
                PX_put_data_double(m_doc, at, len, (days * 86400.0 + dt.time().msecsSinceStartOfDay() / 1000) * 1000.0);
                break;
            }
            case pxfMemoBLOb:
            case pxfBLOb: {
                QByteArray b = v.toByteArray();
                PX_put_data_blob(m_doc, at, len, b.data(), int(b.size()));
                break;
            }
            // Any other type code is reported as a test failure and leaves the field zeroed.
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

} // namespace vek::test
