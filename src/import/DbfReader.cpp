/*
 * Reads a dBase or FoxPro .dbf as one SourceTable. DbfTable reads the 32-byte file header and the
 * field descriptors, picks a text decoder from the code-page byte or from the bytes themselves,
 * describes each field as a ColumnInfo kind, and opens the memo file when a memo or blob field
 * exists. next() then reads fixed-length records in order and converts each visible field with
 * value(), fetching memo fields through DbfMemo. DbfReader builds one table to check the header
 * when constructed, and a fresh one for each openTable().
 */
#include "DbfReader.h"

#include "import/DbfMemo.h"
#include "import/SourceError.h"
#include "import/SourceValues.h"
#include "platform/OutsideText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

// One field descriptor: its SourceField, its type letter, its byte offset within the record and
// its byte width.
struct DbfField {
    SourceField field;
    char type = 'C';
    int offset = 0;
    int length = 0;
    bool hidden = false; // FoxPro's own columns (_NullFlags)
};

// The version bytes read as FoxPro; these choose the FoxPro memo layout.
bool isFoxPro(quint8 version)
{
    return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
}

// The subset of those versions where the hidden-column flag and the 8-byte double form of 'B'
// apply.
bool isVisualFoxPro(quint8 version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

// Drops trailing spaces and NUL characters, the padding of character fields; leading spaces stay.
QString trimmedRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && (s.at(n - 1) == u' ' || s.at(n - 1) == QChar(0)))
        --n;
    return s.left(n);
}

class DbfTable : public SourceTable {
public:
    DbfTable(const QString &path, const QString &name) : m_path(path), m_name(name), m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw SourceError(path, m_file.errorString());
        readHeader();
    }

    QString name() const override { return m_name; }
    SourceFieldList fields() const override
    {
        SourceFieldList out;
        for (const DbfField &f : m_fields) {
            if (!f.hidden)
                out << f.field;
        }
        return out;
    }
    std::optional<qint64> rowCount() const override { return m_count; }

    bool next(QVariantList &row) override
    {
        // Records are read in order from the current position; m_read counts those consumed,
        // deleted ones included, and never passes m_count.
        while (m_read < m_count) {
            const QByteArray rec = m_file.read(m_recordLength);
            ++m_read;
            // A short read or a record starting with byte 0x1A ends the table, and m_read is then
            // set to m_count so later calls also return false. A record flagged '*' is deleted and
            // skipped.
            if (rec.size() < m_recordLength || rec.at(0) == '\x1A')
                break;
            if (rec.at(0) == '*')
                continue;
            row.clear();
            for (const DbfField &f : m_fields) {
                if (!f.hidden)
                    row << value(f, rec.constData() + f.offset);
            }
            return true;
        }
        m_read = m_count;
        return false;
    }

private:
    [[noreturn]] void damaged(const QString &what) const { throw SourceError(m_path, what); }

    void readHeader()
    {
        // The 32-byte header gives the version at byte 0, the declared record count at 4, the
        // header length at 8 and the record length at 10, all little-endian.
        const QByteArray head = m_file.read(32);
        if (head.size() < 32)
            damaged(QStringLiteral("文件太短，不是 dBase 表。"));
        const auto *h = reinterpret_cast<const uchar *>(head.constData());
        m_version = h[0];
        const qint64 declared = qFromLittleEndian<quint32>(h + 4);
        const int headerLength = qFromLittleEndian<quint16>(h + 8);
        m_recordLength = qFromLittleEndian<quint16>(h + 10);
        // The header must hold at least one byte past the fixed 32 and must fit in the file.
        if (headerLength < 33 || m_recordLength < 1 || headerLength > m_file.size())
            damaged(QStringLiteral("表头损坏。"));

        const QByteArray descriptors = m_file.read(headerLength - 32);
        // The language-driver byte is at offset 29; codePageOf() gives empty for any byte it does
        // not list.
        const QByteArray codePage = DbfReader::codePageOf(h[29]);
        if (codePage.isEmpty()) {
            // No code page named: the bytes decide, as for any outside text.
            const qint64 sample = qMin<qint64>(m_file.size() - headerLength, 64 * 1024);
            m_file.seek(headerLength);
            m_textEncoding = OutsideText::detect(descriptors + m_file.read(sample));
        }
        m_decoder = QStringDecoder(codePage.isEmpty() ? (m_textEncoding == TextEncoding::Gb18030 ? "GB18030" : "UTF-8")
                                                      : codePage.constData());
        // A name the Qt build cannot decode falls back to Latin-1, which accepts every byte.
        if (!m_decoder.isValid())
            m_decoder = QStringDecoder(QStringDecoder::Latin1);

        int offset = 1;
        // Descriptors are 32 bytes each and end at a 0x0D byte or when fewer than 32 bytes remain.
        // Offsets start at 1 because each record begins with its deletion flag.
        for (qsizetype at = 0; at + 32 <= descriptors.size() && descriptors.at(at) != '\x0D'; at += 32) {
            const auto *d = reinterpret_cast<const uchar *>(descriptors.constData() + at);
            DbfField f;
            QByteArray rawName(reinterpret_cast<const char *>(d), 11);
            // The name is up to 11 bytes, cut at the first NUL.
            rawName.truncate(rawName.indexOf('\0') < 0 ? 11 : rawName.indexOf('\0'));
            f.field.name = decode(rawName).trimmed();
            f.type = char(d[11]);
            f.length = d[16];
            int decimals = d[17];
            // For a C field the decimal-count byte is read as the high byte of the length: a
            // length byte of 16 with decimals 1 gives 272, and the field then has no decimals.
            if (f.type == 'C' && decimals > 0) {
                f.length += decimals * 256; // long character fields keep their high byte here
                decimals = 0;
            }
            f.offset = offset;
            // Bit 0x01 of the flag byte marks a hidden column only in the Visual FoxPro versions;
            // both bits of 0x0C together mark an auto-increment field.
            f.hidden = isVisualFoxPro(m_version) && (d[18] & 0x01);
            // Each field must end within the record: in a 30-byte record, a 10-byte field at
            // offset 25 is refused.
            if (f.length == 0 || offset + f.length > m_recordLength)
                damaged(QStringLiteral("字段“%1”的定义超出了记录长度。").arg(f.field.name));
            offset += f.length;
            describe(f, decimals, (d[18] & 0x0C) == 0x0C);
            m_fields << f;
        }
        if (m_fields.isEmpty())
            damaged(QStringLiteral("表中没有字段。"));

        // The count is the smaller of the declared count and what the file holds: 1000 bytes with
        // a 200-byte header and 50-byte records hold 16 records, whatever the header claims.
        const qint64 available = (m_file.size() - headerLength) / m_recordLength;
        m_count = qMin(declared, available);
        // Leaves the file at the first record, where next() starts reading.
        if (!m_file.seek(headerLength))
            damaged(m_file.errorString());

        const bool memos = std::any_of(m_fields.cbegin(), m_fields.cend(), [](const DbfField &f) {
            return f.field.kind == Kind::Memo || f.field.kind == Kind::Blob;
        });
        if (memos) {
            // The memo form follows the version: the FoxPro versions first, then bit 0x08 for
            // dBase IV, otherwise dBase III. A memo file that does not open leaves memo fields
            // null, since read() then returns nothing.
            const DbfMemo::Form form = isFoxPro(m_version) ? DbfMemo::Form::FoxPro
                                       : (m_version & 0x08)  ? DbfMemo::Form::DBase4
                                                             : DbfMemo::Form::DBase3;
            m_memo.open(m_path, form);
        }
    }

    // Sets kind, size and decimals from the type letter; the fixed-width types treat any other
    // length as damage.
    void describe(DbfField &f, int decimals, bool autoIncrement)
    {
        SourceField &s = f.field;
        s.size = f.length;
        const auto fixed = [&](int bytes) {
            if (f.length != bytes)
                damaged(QStringLiteral("字段“%1”的长度不对。").arg(s.name));
        };
        switch (f.type) {
        case 'C': s.kind = Kind::Text; break;
        case 'N':
        case 'F':
            s.decimals = decimals;
            // Without decimals, a number of at most 18 digits fits a 64-bit integer; wider or
            // decimal ones are Float.
            s.kind = decimals == 0 && f.length <= 18 ? Kind::Integer : Kind::Float;
            break;
        case 'D': s.kind = Kind::Date; fixed(8); break;
        case 'L': s.kind = Kind::Boolean; s.size = 0; break;
        case 'M': s.kind = Kind::Memo; s.size = 0; break;
        case 'G':
        case 'P':
        case 'W': s.kind = Kind::Blob; s.size = 0; break;
        case 'B':
            if (isVisualFoxPro(m_version)) {
                fixed(8);
                s.kind = Kind::Float;
                s.decimals = decimals;
            } else {
                s.kind = Kind::Blob;
            }
            s.size = 0;
            break;
        case 'I':
            fixed(4);
            s.kind = Kind::Integer;
            s.size = 10;
            s.autoIncrement = autoIncrement;
            s.primaryKey = autoIncrement;
            break;
        case 'Y':
            fixed(8);
            s.kind = Kind::Currency;
            s.size = 19;
            s.decimals = 4;
            break;
        case 'T': fixed(8); s.kind = Kind::DateTime; s.size = 0; break;
        default: s.kind = Kind::Text; break; // read as its characters
        }
    }

    QString decode(const QByteArray &bytes)
    {
        return m_decoder.decode(bytes);
    }

    // A 4-byte pointer is a little-endian block number; any other width holds the number as
    // space-padded digits. A pointer that is not a number, or a block read() cannot supply, gives
    // null.
    QVariant memo(const char *p, int length, bool text)
    {
        quint32 block = 0;
        if (length == 4) {
            block = qFromLittleEndian<quint32>(p);
        } else {
            bool ok = false;
            block = QByteArray(p, length).trimmed().toUInt(&ok);
            if (!ok)
                return {};
        }
        const std::optional<QByteArray> bytes = m_memo.read(block);
        if (!bytes)
            return {};
        return text ? QVariant(decode(*bytes)) : QVariant(*bytes);
    }

    // p points at the field's bytes within the record; the result is null for blank or unreadable
    // values.
    QVariant value(const DbfField &f, const char *p)
    {
        const QByteArray raw(p, f.length);
        switch (f.type) {
        case 'N':
        case 'F': {
            const QByteArray t = raw.trimmed();
            bool ok = false;
            // Integer fields parse as qlonglong; fields with decimals stay text through
            // SourceValues::decimal, where an empty result gives null; the rest parse as double.
            if (f.field.kind == Kind::Integer) {
                const qlonglong n = t.toLongLong(&ok);
                return ok ? QVariant(n) : QVariant();
            }
            if (f.field.decimals > 0) {
                const QString d = SourceValues::decimal(QString::fromLatin1(t));
                return d.isEmpty() ? QVariant() : QVariant(d);
            }
            const double x = t.toDouble(&ok);
            return ok ? QVariant(x) : QVariant();
        }
        case 'D': {
            // A blank date of eight spaces does not parse and gives null.
            const QDate d = QDate::fromString(QString::fromLatin1(raw), QStringLiteral("yyyyMMdd"));
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case 'L': {
            // T, Y, F and N are read in either case; any other byte, such as a space or '?', gives
            // null.
            const char c = raw.at(0);
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
                return true;
            if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
                return false;
            return {};
        }
        case 'M': return memo(p, f.length, true);
        case 'G':
        case 'P':
        case 'W': return memo(p, f.length, false);
        case 'B':
            // In Visual FoxPro, 'B' is a little-endian double; otherwise it is a memo pointer to
            // binary data.
            if (f.field.kind == Kind::Float)
                return qFromLittleEndian<double>(p);
            return memo(p, f.length, false);
        case 'I': return qlonglong(qFromLittleEndian<qint32>(p));
        case 'Y': {
            // Currency is a little-endian 64-bit count of ten-thousandths, passed with 4 decimals
            // to SourceValues::fixedPoint.
            const qint64 units = qFromLittleEndian<qint64>(p);
            return SourceValues::fixedPoint(units, 4);
        }
        case 'T': {
            // A date-time is a little-endian Julian day number followed by milliseconds since
            // midnight; a day of 0 or less is null, and milliseconds outside one day give
            // midnight.
            const qint32 day = qFromLittleEndian<qint32>(p);
            const qint32 ms = qFromLittleEndian<qint32>(p + 4);
            if (day <= 0)
                return {};
            const QDate d = QDate::fromJulianDay(day);
            const QTime t = QTime::fromMSecsSinceStartOfDay(ms >= 0 && ms < 86400000 ? ms : 0);
            return d.isValid() ? QVariant(QDateTime(d, t)) : QVariant();
        }
        // Character and unlisted types are decoded and stripped of trailing padding.
        default: return trimmedRight(decode(raw));
        }
    }

    QString m_path;
    QString m_name;
    QFile m_file;
    quint8 m_version = 0;
    int m_recordLength = 0;
    qint64 m_count = 0;
    qint64 m_read = 0;
    QList<DbfField> m_fields;
    TextEncoding m_textEncoding = TextEncoding::Utf8;
    QStringDecoder m_decoder;
    DbfMemo m_memo;
};

} // namespace

DbfReader::DbfReader(const QString &path) : SingleTableReader(path)
{
    // Building a table here reads the whole header, so a damaged file throws SourceError while the
    // reader is built.
    DbfTable check(path, QString()); // a damaged header fails here, when the file is chosen
}

std::unique_ptr<SourceTable> DbfReader::openTable(const QString &name) const
{
    return std::make_unique<DbfTable>(path(), name);
}

// Maps the byte to a decoder name through a fixed table; several bytes can give the same name, and
// unlisted bytes give empty.
QByteArray DbfReader::codePageOf(quint8 languageDriver)
{
    switch (languageDriver) {
    case 0x4D:
    case 0x7A: return "GB18030"; // GBK, read as its superset
    case 0x4F:
    case 0x78: return "Big5";
    case 0x13:
    case 0x7B: return "Shift_JIS";
    case 0x4E:
    case 0x79: return "windows-949";
    case 0x01: return "IBM437";
    case 0x02: return "IBM850";
    case 0x64: return "IBM852";
    case 0x26:
    case 0x65: return "IBM866";
    case 0x7C: return "windows-874";
    case 0xC8: return "windows-1250";
    case 0xC9: return "windows-1251";
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59: return "windows-1252";
    case 0xCB: return "windows-1253";
    case 0xCA: return "windows-1254";
    case 0x7D: return "windows-1255";
    case 0x7E: return "windows-1256";
    default: return {};
    }
}

} // namespace vek
