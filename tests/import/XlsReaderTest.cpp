/*
 * Builds legacy Excel workbooks byte by byte and checks the XLS reader on them. put and record
 * write little-endian fields and length-prefixed records, and biffString writes text in the BIFF8
 * layout. XlsWriter assembles a globals section first: fixed records, one custom format, five cell
 * styles, an entry per sheet and the shared string table. After it come each sheet's cell records,
 * and the whole result is wrapped as the single stream of a minimal compound file. The tests read
 * it back through SourceReader::open, checking sheet names, field names and kinds, typed values
 * and dates, and that damaged files are refused.
 */
#include "ImportTestSupport.h"

#include "import/SourceError.h"
#include "import/XlsReader.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtEndian>

using namespace vek;
using namespace vek::test;
using Kind = ColumnInfo::Kind;

namespace {

template <typename T>
void put(QByteArray &b, T v)
{
    // Bytes are written in little-endian order whatever the host, as both BIFF records and
    // compound files store them.
    char raw[sizeof(T)];
    qToLittleEndian(v, raw);
    b.append(raw, sizeof(T));
}

// Each record is a 2-byte type and a 2-byte payload length followed by the payload, so the length
// field limits a payload to 65535 bytes.
QByteArray record(quint16 type, const QByteArray &data)
{
    QByteArray r;
    put<quint16>(r, type);
    put<quint16>(r, quint16(data.size()));
    return r + data;
}

// Text as BIFF8 keeps it: UTF-16 with a flag byte, after a count of 1 or 2 bytes.
QByteArray biffString(const QString &s, bool shortCount)
{
    QByteArray b;
    // shortCount picks a 1-byte count, used for sheet names, over a 2-byte one; the flag byte 1
    // marks 2-byte UTF-16 characters, so "AB" with a short count becomes 02 01 41 00 42 00.
    if (shortCount)
        b += char(s.size());
    else
        put<quint16>(b, quint16(s.size()));
    b += char(1);
    for (QChar c : s)
        put<quint16>(b, c.unicode());
    return b;
}

// A BIFF8 workbook of one or more sheets, each cell a record; put into an OLE compound
// file the way Excel 97-2003 saves it.
class XlsWriter {
public:
    // One cell: its zero-based position, a value whose QVariant type picks the record written, and
    // the index of the style it uses.
    struct Cell {
        int row, column;
        QVariant value;
        int xf = 0; // 0 General, 1 date, 2 date-time, 3 custom date, 4 time
    };

    void addSheet(const QString &name, const QList<Cell> &cells) { m_sheets << std::pair{name, cells}; }

    QByteArray workbookStream() const
    {
        // Each distinct string value is collected once, in first-seen order, so that cells can
        // refer to it by its index in the string table.
        QStringList strings;
        for (const auto &[name, cells] : m_sheets) {
            for (const Cell &c : cells) {
                if (c.value.typeId() == QMetaType::QString && !strings.contains(c.value.toString()))
                    strings << c.value.toString();
            }
        }
        // The globals begin with a begin record of kind 0x0005, while each sheet section uses
        // 0x0010.
        QByteArray globals = record(0x0809, bof(0x0005));
        QByteArray d;
        put<quint16>(d, 1200);
        globals += record(0x0042, d);
        d.clear();
        put<quint16>(d, 0);
        globals += record(0x0022, d);
        d.clear();
        put<quint16>(d, 164);
        // Custom format 164 puts quoted literals between its date parts; the test expects a cell
        // in this style to be read as a Date.
        globals += record(0x041E, d + biffString(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), false));
        // Style n takes the n-th format of this list, matching Cell::xf: General, 14, 22, custom
        // 164 and 20, so xf 3 gives the custom date.
        for (const quint16 format : {quint16(0), quint16(14), quint16(22), quint16(164), quint16(20)}) {
            QByteArray xf;
            put<quint16>(xf, 0);
            put<quint16>(xf, format);
            put<quint16>(xf, 0x0001);
            xf += QByteArray(14, 0);
            globals += record(0x00E0, xf);
        }
        // Each sheet entry starts with a 4-byte stream position that is not known yet; the +4
        // skips the record header, so the saved offset points at that field for patching.
        QList<qsizetype> sheetOffsetsAt;
        for (const auto &[name, cells] : m_sheets) {
            QByteArray bs;
            put<quint32>(bs, 0);
            bs += QByteArray(2, 0);
            sheetOffsetsAt << globals.size() + 4;
            globals += record(0x0085, bs + biffString(name, true));
        }
        QByteArray sst;
        put<quint32>(sst, quint32(strings.size()));
        put<quint32>(sst, quint32(strings.size()));
        for (const QString &s : strings)
            sst += biffString(s, false);
        globals += record(0x00FC, sst) + record(0x000A, {});

        // The stream begins with the globals unchanged, so the saved offsets are still valid
        // positions in it.
        QByteArray stream = globals;
        for (int i = 0; i < m_sheets.size(); ++i) {
            // Each sheet's entry is patched with the position where its section starts before the
            // section is appended; the first sheet's value equals globals.size().
            qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + sheetOffsetsAt[i]);
            stream += sheet(m_sheets[i].second, strings);
        }
        return stream;
    }

    void save(const QString &path) const { writeBytes(path, compoundFile(workbookStream())); }

private:
    static QByteArray bof(quint16 kind)
    {
        QByteArray b;
        put<quint16>(b, 0x0600);
        put<quint16>(b, kind);
        put<quint16>(b, 0x0DBB);
        put<quint16>(b, 0x07CC);
        put<quint32>(b, 0);
        put<quint32>(b, 0x06);
        return b;
    }

    static QByteArray sheet(const QList<Cell> &cells, const QStringList &strings)
    {
        // The dimensions are one past the largest row and column used, so cells up to (2, 9) give
        // 3 rows and 10 columns.
        int rows = 0, columns = 0;
        for (const Cell &c : cells) {
            rows = qMax(rows, c.row + 1);
            columns = qMax(columns, c.column + 1);
        }
        QByteArray s = record(0x0809, bof(0x0010));
        QByteArray dim;
        put<quint32>(dim, 0);
        put<quint32>(dim, quint32(rows));
        put<quint16>(dim, 0);
        put<quint16>(dim, quint16(columns));
        put<quint16>(dim, 0);
        s += record(0x0200, dim);
        for (const Cell &c : cells) {
            // Every cell record starts with row, column and style index, followed by a value part
            // chosen by the QVariant type.
            QByteArray d;
            put<quint16>(d, quint16(c.row));
            put<quint16>(d, quint16(c.column));
            put<quint16>(d, quint16(c.xf));
            switch (c.value.typeId()) {
            case QMetaType::QString:
                // Strings are stored as their index in the list built in workbookStream.
                put<quint32>(d, quint32(strings.indexOf(c.value.toString())));
                s += record(0x00FD, d);
                break;
            case QMetaType::Bool:
                // Booleans carry a value byte followed by a second, zero byte.
                d += char(c.value.toBool() ? 1 : 0);
                d += char(0);
                s += record(0x0205, d);
                break;
            default:
                // Everything else, ints included, is written as an 8-byte double.
                put<double>(d, c.value.toDouble());
                s += record(0x0203, d);
                break;
            }
        }
        return s + record(0x000A, {});
    }

    // A version 3 compound file: sector 0 the FAT, 1 the directory, 2… the stream,
    // padded past the 4096 bytes below which a stream would go to the mini stream.
    static QByteArray compoundFile(QByteArray stream)
    {
        // The stream length is at least 4096, so a 2000-byte stream becomes 4096 bytes, which is
        // eight sectors.
        const quint64 size = quint64(qMax<qsizetype>(stream.size(), 4096));
        stream += QByteArray(qsizetype(size) - stream.size(), 0);
        // Then it is rounded up to whole 512-byte sectors, so 4100 bytes would become 4608.
        stream += QByteArray((512 - stream.size() % 512) % 512, 0);
        const int sectors = int(stream.size() / 512);
        // One FAT sector holds 128 entries; two go to the FAT and directory sectors, which leaves
        // 126 for the stream.
        EXPECT_LE(sectors, 126);

        QByteArray header;
        header += QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, 0);
        // Version fields, byte-order mark and sector shifts follow; shift 9 gives the 512-byte
        // sectors used throughout, and shift 6 gives 64-byte mini sectors.
        put<quint16>(header, 0x003E);
        put<quint16>(header, 0x0003);
        put<quint16>(header, 0xFFFE);
        put<quint16>(header, 9);
        put<quint16>(header, 6);
        header += QByteArray(6, 0);
        put<quint32>(header, 0);          // directory sectors (v3: 0)
        put<quint32>(header, 1);          // FAT sectors
        put<quint32>(header, 1);          // first directory sector
        put<quint32>(header, 0);
        put<quint32>(header, 4096);       // mini stream cutoff
        put<quint32>(header, 0xFFFFFFFE); // no mini FAT
        put<quint32>(header, 0);
        put<quint32>(header, 0xFFFFFFFE); // no DIFAT sectors
        put<quint32>(header, 0);
        put<quint32>(header, 0);          // DIFAT[0]: the FAT is sector 0
        // The rest of the header is DIFAT slots, all unused.
        while (header.size() < 512)
            put<quint32>(header, 0xFFFFFFFF);

        QByteArray fat;
        // FAT entries 0 and 1 mark the FAT sector itself and end the one-sector directory chain.
        put<quint32>(fat, 0xFFFFFFFD);
        put<quint32>(fat, 0xFFFFFFFE);
        // Stream sector i is file sector i + 2 and chains to i + 3; with 8 sectors, file sectors 2
        // to 9 link in order and sector 9 ends the chain.
        for (int i = 0; i < sectors; ++i)
            put<quint32>(fat, i + 1 < sectors ? quint32(i + 3) : 0xFFFFFFFE);
        while (fat.size() < 512)
            put<quint32>(fat, 0xFFFFFFFF);

        // Builds one 128-byte directory entry. It holds a 64-byte UTF-16 name and the name's byte
        // length including the terminator ("Workbook" gives 18). Then come the type, the colour,
        // two empty sibling links, the child, 36 zero bytes, the start sector and the stream size.
        const auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint64 length) {
            QByteArray e;
            for (QChar c : name)
                put<quint16>(e, c.unicode());
            e += QByteArray(64 - e.size(), 0);
            put<quint16>(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
            e += char(type);
            e += char(1);
            put<quint32>(e, 0xFFFFFFFF);
            put<quint32>(e, 0xFFFFFFFF);
            put<quint32>(e, child);
            e += QByteArray(36, 0);
            put<quint32>(e, start);
            put<quint64>(e, length);
            return e;
        };
        // Root (type 5) has entry 1 as its child and no mini stream; Workbook (type 2) starts at
        // sector 2 with length size; two empty entries fill the 512-byte sector.
        QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0)
                               + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, size)
                               + entry({}, 0, 0xFFFFFFFF, 0, 0) + entry({}, 0, 0xFFFFFFFF, 0, 0);
        return header + fat + directory + stream;
    }

    // Sheets in the order they were added, kept until workbookStream encodes them.
    QList<std::pair<QString, QList<Cell>>> m_sheets;
};

class XlsReaderTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(XlsReaderTest, SheetsHeaderTypedCellsAndDates)
{
    XlsWriter w;
    // Column 1 mixes text and a number, column 8 has neither header nor value, and the cell at (2,
    // 9) creates a tenth column that has no header.
    w.addSheet(QStringLiteral("成绩"), {
        {0, 0, "姓名"}, {0, 1, "编号"}, {0, 2, "分数"}, {0, 3, "生日"}, {0, 4, "到校"}, {0, 5, "考试"}, {0, 6, "时刻"}, {0, 7, "及格"},
        {1, 0, "张三"}, {1, 1, "00123"}, {1, 2, 95.5}, {1, 3, 39569.0, 1}, {1, 4, 45536.3125, 2}, {1, 5, 45000.0, 3}, {1, 6, 0.5, 4}, {1, 7, true},
        {2, 0, "李四"}, {2, 1, 7.0}, {2, 2, 60.0}, {2, 7, false}, {2, 9, 3.0},
    });
    w.addSheet(QStringLiteral("Sheet2"), {{0, 0, "A"}});
    w.save(file("book.xls"));

    const auto reader = SourceReader::open(file("book.xls"));
    ASSERT_EQ(reader->tables(), QStringList({"成绩", "Sheet2"}));
    const auto table = reader->table("成绩");
    const SourceFieldList fields = table->fields();
    // Headerless columns are named F plus their 1-based position, which gives F9 and F10.
    EXPECT_EQ(namesOf(fields), QStringList({"姓名", "编号", "分数", "生日", "到校", "考试", "时刻", "及格", "F9", "F10"}));
    // Booleans come back as Integer, and the column holding both text and 7.0 is Text.
    const QList<Kind> kinds = {Kind::Text, Kind::Text, Kind::Float, Kind::Date, Kind::DateTime,
                               Kind::Date, Kind::DateTime, Kind::Integer, Kind::Text, Kind::Integer};
    for (int i = 0; i < kinds.size() && i < fields.size(); ++i)
        EXPECT_EQ(fields[i].kind, kinds[i]) << fields[i].name.toStdString();
    const auto rows = readRows(*table);
    ASSERT_EQ(rows.size(), 2);
    // Serials use the 1900 calendar: 39569.0 is 2008-05-01, 45536.3125 adds 0.3125 × 24 = 7.5
    // hours to give 07:30, and 0.5 under the time style is 12:00.
    EXPECT_EQ(rows[0], QVariantList({"张三", "00123", 95.5, QDate(2008, 5, 1), QDateTime(QDate(2024, 9, 1), QTime(7, 30)),
                                     QDate(2023, 3, 15), QTime(12, 0), 1LL, QVariant(), QVariant()}));
    // The number 7 in the Text column arrives as "7", and missing cells arrive as null.
    EXPECT_EQ(rows[1], QVariantList({"李四", "7", 60.0, QVariant(), QVariant(), QVariant(), QVariant(), 0LL, QVariant(), 3LL}));
    // Sheet2 holds only a header row, so it yields no rows.
    EXPECT_TRUE(readRows(*reader->table("Sheet2")).isEmpty());
}

TEST_F(XlsReaderTest, DamagedWorkbooksAreRefusedNamingTheFile)
{
    XlsWriter w;
    w.addSheet("S", {{0, 0, "A"}, {1, 0, 1.0}});
    w.save(file("good.xls"));
    QFile good(file("good.xls"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // "cut" keeps the first 1536 bytes, which are the header, FAT and directory sectors, and none
    // of the stream.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a workbook")},
        {"cut", bytes.left(1536)},
    };
    expectRefused(file("bad.xls"), cases);
}

} // namespace
