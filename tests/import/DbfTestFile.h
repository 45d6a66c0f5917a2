/*
 * Builds .dbf images in memory: a DbfFile collects field descriptors and fixed-width records, and
 * bytes() lays out the 32-byte file header, one 32-byte descriptor per field, the 0x0D terminator,
 * each record behind its deletion mark and a closing 0x1A. The free helpers encode GB18030 text
 * and pad or pack values to a field's width.
 */
#pragma once

// A .dbf written byte by byte, as the programs that made them did, for the tests.
#include <QByteArray>
#include <QList>
#include <QStringEncoder>
#include <QtEndian>

namespace vek::test {

inline QByteArray gbk(const QString &s)
{
    QStringEncoder e("GB18030");
    return e.encode(s);
}

inline QByteArray padded(const QByteArray &b, int n, char fill = ' ')
{
    // Cuts to n bytes or fills up to n, so padded("ab", 4) is "ab  " and a longer value loses its
    // tail.
    return b.left(n) + QByteArray(qMax<qsizetype>(0, n - b.size()), fill);
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray le64(qint64 v)
{
    QByteArray b(8, 0);
    qToLittleEndian(v, b.data());
    return b;
}

struct DbfFile {
    struct Field {
        QByteArray name;
        char type;
        int length;
        int decimals = 0;
        quint8 flags = 0;
    };
    quint8 version = 0x03;
    quint8 languageDriver = 0;
    QList<Field> fields;
    QList<QByteArray> records; // the values, each padded to its field
    QList<bool> deleted;
    // Below zero the header count is records.size(); any other value is written as it stands,
    // whether or not it matches the records.
    qint64 declaredCount = -1;

    void add(const QList<QByteArray> &values, bool isDeleted = false)
    {
        QByteArray r;
        for (int i = 0; i < fields.size(); ++i)
            r += padded(values.value(i), fields[i].length);
        records << r;
        deleted << isDeleted;
    }

    QByteArray bytes() const
    {
        int recordLength = 1;
        for (const Field &f : fields)
            recordLength += f.length;
        // One field at version 0x03 gives 32 + 32 + 1 = 65. Versions 0x30 and 0x31 also reserve
        // 263 zero bytes after the terminator, which the padding below fills.
        const int headerLength = 32 + 32 * int(fields.size()) + 1 + (version == 0x30 || version == 0x31 ? 263 : 0);
        QByteArray h(32, 0);
        h[0] = char(version);
        qToLittleEndian<quint32>(quint32(declaredCount < 0 ? records.size() : declaredCount), h.data() + 4);
        qToLittleEndian<quint16>(quint16(headerLength), h.data() + 8);
        qToLittleEndian<quint16>(quint16(recordLength), h.data() + 10);
        h[29] = char(languageDriver);
        for (const Field &f : fields) {
            QByteArray d(32, 0);
            d.replace(0, qMin<qsizetype>(f.name.size(), 10), f.name.left(10));
            d[11] = f.type;
            // Only the low byte of the length is stored.
            d[16] = char(f.length & 0xFF);
            d[17] = char(f.decimals);
            d[18] = char(f.flags);
            h += d;
        }
        h += '\x0D';
        h += QByteArray(headerLength - h.size(), 0);
        for (int i = 0; i < records.size(); ++i)
            h += (deleted[i] ? '*' : ' ') + records[i];
        return h + '\x1A';
    }
};

} // namespace vek::test
