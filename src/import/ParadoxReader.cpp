#include "ParadoxReader.h"

#include "import/ChildProcess.h"
#include "import/CompanionFile.h"
#include "import/SourceError.h"
#include "import/SourceValues.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
extern "C" {
#include <paradox.h>
}
#include <vector>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

// Paradox counts days from 1 January of year 1; pxlib's calendar counts from 4714 BC.
constexpr long kSdnOffset = 1721425;
constexpr int kOpenSeconds = 5;

void ignoreError(pxdoc_t *, int, const char *, void *) {}

void recordError(pxdoc_t *, int, const char *message, void *data)
{
    auto *last = static_cast<QString *>(data);
    if (last->isEmpty())
        *last = QString::fromUtf8(message);
}

QDate dateOfDays(long days)
{
    if (days <= 0 || days > 3652059) // beyond 9999-12-31 is no date
        return {};
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(days + kSdnOffset, &y, &m, &d);
    return QDate(y, m, d);
}

// pxlib trusts the file: a loop in the chain of data blocks keeps it reading forever. The
// header and the chain are checked here first; the reason when they are damaged, and the
// records the chain holds.
QString checkFile(const QString &path, qint64 *records)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const QByteArray h = f.read(0x60);
    if (h.size() < 0x60)
        return QStringLiteral("不是 Paradox 数据表。");
    const auto *b = reinterpret_cast<const uchar *>(h.constData());
    const int recordSize = qFromLittleEndian<quint16>(b);
    const qint64 headerSize = qFromLittleEndian<quint16>(b + 2);
    const int maxTable = b[5];
    const int fileBlocks = qFromLittleEndian<quint16>(b + 0x0C);
    const int firstBlock = qFromLittleEndian<quint16>(b + 0x0E);
    const int fields = qFromLittleEndian<quint16>(b + 0x21);
    const int version = b[0x39];
    if ((b[4] != 0 && b[4] != 2) || recordSize < 1 || headerSize < 0x58 || fields < 1 || fields > 255
        || !QList<int>({1, 2, 3, 4, 8, 16, 32}).contains(maxTable))
        return QStringLiteral("不是 Paradox 数据表，或表头已损坏。");
    // Unencrypted tables carry 0 or FF00FF00 in the old key field; pxlib's decryption of
    // the others can run without end, so they are refused.
    const quint32 oldKey = qFromLittleEndian<quint32>(b + 0x25);
    if ((oldKey != 0 && oldKey != 0xFF00FF00u) || (version >= 4 && qFromLittleEndian<quint32>(b + 0x5C) != 0))
        return QStringLiteral("数据表已加密。");
    const qint64 blockSize = qint64(maxTable) * 1024;
    if (headerSize + qint64(fileBlocks) * blockSize > f.size() || recordSize > blockSize - 6)
        return QStringLiteral("文件不完整。");
    QList<bool> seen(fileBlocks + 1, false);
    *records = 0;
    for (int block = fileBlocks > 0 ? firstBlock : 0; block != 0;) {
        if (block < 1 || block > fileBlocks || seen[block])
            return QStringLiteral("数据块链已损坏。");
        seen[block] = true;
        if (!f.seek(headerSize + qint64(block - 1) * blockSize))
            return f.errorString();
        const QByteArray head = f.read(6);
        if (head.size() < 6)
            return QStringLiteral("文件不完整。");
        const qint16 used = qFromLittleEndian<qint16>(head.constData() + 4);
        if (used >= 0) {
            if (used + recordSize > blockSize - 6)
                return QStringLiteral("数据块已损坏。");
            *records += used / recordSize + 1;
        }
        block = qFromLittleEndian<quint16>(head.constData());
    }
    return {};
}

// The pxlib document, freed also when the table's constructor throws.
struct PxDoc {
    pxdoc_t *doc = nullptr;
    ~PxDoc()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }
};

class ParadoxTable : public SourceTable {
public:
    ParadoxTable(const QString &path, const QString &name) : m_path(path), m_name(name)
    {
        qint64 chainRecords = 0;
        const QString damage = checkFile(path, &chainRecords);
        if (!damage.isEmpty())
            throw SourceError(path, damage,
                              damage == u"数据表已加密。" ? SourceError::Kind::Locked : SourceError::Kind::Unreadable);
        // pxlib can loop without end over some damaged files: a child opens it first.
        const QByteArray file = QFile::encodeName(path);
        const std::optional<int> opened = ChildProcess::run(
            [&file] {
                pxdoc_t *doc = PX_new2(ignoreError, nullptr, nullptr, nullptr);
                return doc && PX_open_file(doc, file.constData()) >= 0 ? 0 : 1;
            },
            kOpenSeconds);
        if (opened != 0)
            throw SourceError(path, QStringLiteral("不是 Paradox 数据表，或已损坏。"));
        m_px.doc = m_doc = PX_new2(recordError, nullptr, nullptr, nullptr);
        if (!m_doc)
            throw SourceError(path, QStringLiteral("内存不足。"));
        m_doc->errorhandler_user_data = &m_error;
        if (PX_open_file(m_doc, QFile::encodeName(path).constData()) < 0)
            fail(QStringLiteral("不是 Paradox 数据表，或已损坏。"));
        pxhead_t *head = m_doc->px_head;
        if (!head || head->px_numfields <= 0 || !head->px_fields || head->px_recordsize <= 0)
            fail(QStringLiteral("表头损坏。"));
        const int codePage = head->px_doscodepage;
        m_decoder = QStringDecoder(codePage == 936 ? "GB18030" : QByteArray("windows-" + QByteArray::number(codePage)).constData());
        if (!m_decoder.isValid())
            m_decoder = QStringDecoder(QByteArray("IBM" + QByteArray::number(codePage)).constData());
        if (!m_decoder.isValid())
            m_decoder = QStringDecoder(QStringDecoder::Latin1);

        // Blobs are read here, not by pxlib: its reader of .mb headers overruns its stack.
        const QString blobs = CompanionFile::find(path, QStringLiteral("mb"));
        if (!blobs.isEmpty()) {
            m_blobs.setFileName(blobs);
            m_blobs.open(QIODevice::ReadOnly);
        }

        int offset = 0;
        for (int i = 0; i < head->px_numfields; ++i) {
            const pxfield_t &pf = head->px_fields[i];
            if (pf.px_flen <= 0 || offset + pf.px_flen > head->px_recordsize)
                fail(QStringLiteral("字段定义超出了记录长度。"));
            m_offsets << offset;
            offset += pf.px_flen;
            m_fields << describe(pf);
        }
        m_count = qMin<qint64>(qMax(0, head->px_numrecords), chainRecords);
        m_record.assign(size_t(head->px_recordsize), 0);
    }

    QString name() const override { return m_name; }
    SourceFieldList fields() const override { return m_fields; }
    std::optional<qint64> rowCount() const override { return m_count; }

    bool next(QVariantList &row) override
    {
        if (m_next >= m_count)
            return false;
        m_error.clear();
        if (!PX_get_record(m_doc, m_next, m_record.data()))
            fail(QStringLiteral("第%1个记录无法读取。").arg(m_next + 1));
        ++m_next;
        row.clear();
        const pxfield_t *pf = m_doc->px_head->px_fields;
        for (int i = 0; i < m_fields.size(); ++i)
            row << value(pf[i], m_record.data() + m_offsets[i]);
        return true;
    }

private:
    [[noreturn]] void fail(const QString &reason)
    {
        throw SourceError(m_path, m_error.isEmpty() ? reason : reason + QStringLiteral("（") + m_error + QStringLiteral("）"));
    }

    QString takeText(char *value)
    {
        const QString s = m_decoder.decode(QByteArrayView(value, qstrlen(value)));
        m_doc->free(m_doc, value);
        return s;
    }

    SourceField describe(const pxfield_t &pf)
    {
        SourceField f;
        f.name = m_decoder.decode(QByteArrayView(pf.px_fname ? pf.px_fname : ""));
        switch (pf.px_ftype) {
        case pxfAlpha: f.kind = Kind::Text; f.size = pf.px_flen; break;
        case pxfDate: f.kind = Kind::Date; break;
        case pxfShort: f.kind = Kind::Integer; f.size = 5; break;
        case pxfLong: f.kind = Kind::Integer; f.size = 10; break;
        case pxfAutoInc: f.kind = Kind::Integer; f.size = 10; f.autoIncrement = true; break;
        case pxfCurrency: f.kind = Kind::Currency; f.size = 19; f.decimals = 4; break;
        case pxfNumber: f.kind = Kind::Float; break;
        case pxfLogical: f.kind = Kind::Boolean; break;
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: f.kind = Kind::Memo; break;
        case pxfBLOb:
        case pxfOLE:
        case pxfGraphic:
        case pxfBytes: f.kind = Kind::Blob; break;
        case pxfTime: f.kind = Kind::DateTime; f.timeOnly = true; break;
        case pxfTimestamp: f.kind = Kind::DateTime; break;
        case pxfBCD: f.kind = Kind::Float; f.size = 32; f.decimals = pf.px_fdc; break;
        default: f.kind = Kind::Other; break;
        }
        f.primaryKey = (&pf - m_doc->px_head->px_fields) < m_doc->px_head->px_primarykeyfields;
        return f;
    }

    // The bytes of a blob: in the record when short enough, else in the .mb file, either
    // a block of its own (index 0xFF) or one of up to 64 in a shared block.
    std::optional<QByteArray> blobBytes(const char *data, int len)
    {
        const int leader = len - 10;
        if (leader < 0)
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(data + leader);
        const quint32 pointer = qFromLittleEndian<quint32>(p);
        const qint64 size = qFromLittleEndian<quint32>(p + 4);
        if (size == 0)
            return std::nullopt;
        if (size <= leader)
            return QByteArray(data, size);
        if (!m_blobs.isOpen())
            return std::nullopt;
        const int index = pointer & 0xFF;
        const qint64 block = pointer & 0xFFFFFF00u;
        const qint64 fileSize = m_blobs.size();
        if (!m_blobs.seek(block))
            return std::nullopt;
        const QByteArray head = m_blobs.read(index == 0xFF ? 9 : 12);
        qint64 at = 0;
        if (index == 0xFF) {
            if (head.size() < 9 || head.at(0) != 0x02 || qFromLittleEndian<quint32>(head.constData() + 3) != size)
                return std::nullopt;
            at = block + 9;
        } else {
            if (head.size() < 12 || head.at(0) != 0x03 || index >= 64 || !m_blobs.seek(block + 12 + index * 5))
                return std::nullopt;
            const QByteArray entry = m_blobs.read(5);
            if (entry.size() < 5 || (qint64(uchar(entry.at(1))) - 1) * 16 + uchar(entry.at(4)) != size)
                return std::nullopt;
            at = block + qint64(uchar(entry.at(0))) * 16;
        }
        if (at + size > fileSize || !m_blobs.seek(at))
            return std::nullopt;
        return m_blobs.read(size);
    }

    QVariant blob(const pxfield_t &pf, const char *data, bool text)
    {
        const std::optional<QByteArray> b = blobBytes(data, pf.px_flen);
        if (!b)
            return {};
        return text ? QVariant(m_decoder.decode(*b)) : QVariant(*b);
    }

    QVariant value(const pxfield_t &pf, char *data)
    {
        const int len = pf.px_flen;
        // An empty field is all zero bytes; pxlib reads an empty long as -2^31.
        if (std::all_of(data, data + len, [](char c) { return c == 0; }))
            return {};
        switch (pf.px_ftype) {
        case pxfAlpha: {
            char *s = nullptr;
            // pxlib decodes nothing itself: the table's code page is ours to read.
            return PX_get_data_alpha(m_doc, data, len, &s) > 0 && s ? QVariant(takeText(s)) : QVariant();
        }
        case pxfDate: {
            long days = 0;
            if (PX_get_data_long(m_doc, data, len, &days) <= 0)
                return {};
            const QDate d = dateOfDays(days);
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case pxfShort: {
            short n = 0;
            return PX_get_data_short(m_doc, data, len, &n) > 0 ? QVariant(qlonglong(n)) : QVariant();
        }
        case pxfLong:
        case pxfAutoInc: {
            long n = 0;
            return PX_get_data_long(m_doc, data, len, &n) > 0 ? QVariant(qlonglong(n)) : QVariant();
        }
        case pxfCurrency:
        case pxfNumber: {
            double x = 0;
            if (PX_get_data_double(m_doc, data, len, &x) <= 0 || !std::isfinite(x))
                return {};
            if (pf.px_ftype == pxfNumber)
                return x;
            // Money is a double in the file; four places is all it ever means.
            return SourceValues::decimal(QString::number(x, 'f', 4));
        }
        case pxfLogical: {
            char b = 0;
            return PX_get_data_byte(m_doc, data, len, &b) > 0 ? QVariant(b != 0) : QVariant();
        }
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: return blob(pf, data, true);
        case pxfBLOb:
        case pxfOLE:
        case pxfGraphic: return blob(pf, data, false);
        case pxfBytes: {
            char *b = nullptr;
            if (PX_get_data_bytes(m_doc, data, len, &b) <= 0 || !b)
                return {};
            const QByteArray bytes(b, len);
            m_doc->free(m_doc, b);
            return bytes;
        }
        case pxfTime: {
            long ms = 0;
            if (PX_get_data_long(m_doc, data, len, &ms) <= 0 || ms < 0 || ms >= 86400000)
                return {};
            return QTime::fromMSecsSinceStartOfDay(int(ms));
        }
        case pxfTimestamp: {
            double ms = 0;
            if (PX_get_data_double(m_doc, data, len, &ms) <= 0 || !std::isfinite(ms) || ms < 0)
                return {};
            const double seconds = std::floor(ms / 1000.0);
            const QDate d = dateOfDays(long(seconds / 86400.0));
            if (!d.isValid())
                return {};
            return QDateTime(d, QTime(0, 0).addSecs(int(std::fmod(seconds, 86400.0))));
        }
        case pxfBCD: {
            char *s = nullptr;
            if (PX_get_data_bcd(m_doc, reinterpret_cast<unsigned char *>(data), pf.px_fdc, &s) <= 0 || !s)
                return {};
            const QString d = SourceValues::decimal(takeText(s));
            return d.isEmpty() ? QVariant() : QVariant(d);
        }
        default: return {};
        }
    }

    QString m_path;
    QString m_name;
    QString m_error;
    PxDoc m_px;
    pxdoc_t *m_doc = nullptr;
    QStringDecoder m_decoder;
    QFile m_blobs;
    QList<int> m_offsets;
    SourceFieldList m_fields;
    std::vector<char> m_record;
    qint64 m_count = 0;
    int m_next = 0;
};

} // namespace

ParadoxReader::ParadoxReader(const QString &path) : SingleTableReader(path)
{
    ParadoxTable check(path, QString()); // a damaged header fails here, when the file is chosen
}

std::unique_ptr<SourceTable> ParadoxReader::openTable(const QString &name) const
{
    return std::make_unique<ParadoxTable>(path(), name);
}

} // namespace vek
