/*
 * Reads an .xls workbook in two stages: a child process run through ChildProcess opens it with
 * freexl and writes the used cells of every sheet into a temporary file, then the parent walks
 * that file once to record each sheet's name, size and the offset of its first cell. The child's
 * exit status carries the outcome: 0 read, 3 password-protected, any other status or none a
 * damaged workbook. Book owns the temporary file and the sheet list and is shared by the reader
 * and by the row factory of each table it hands out. Each XlsRows opens its own handle on the
 * file, seeks to its sheet's offset and decodes one row of cells per call.
 */
#include "XlsReader.h"

#include "import/ChildProcess.h"
#include "import/SheetTable.h"
#include "import/SourceError.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <freexl.h>
#include <unistd.h>

namespace vek {

namespace {

// The cells file: per sheet its name, rows and columns, then each cell as a type byte
// and its value. Written by the child, read by the parent.
enum CellType : char { Empty = 0, Number = 1, Text = 2, Day = 3, Moment = 4, Clock = 5 };

// freexl runs without end on some damaged workbooks: the child is stopped after this
// long (a whole sheet of 65536 rows takes a few seconds), and a fuzzer waits less.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int kSeconds = 3;
#else
constexpr int kSeconds = 30;
#endif

// The child's writer: plain write(2) on a buffer, nothing of Qt.
class ChildOut {
public:
    explicit ChildOut(int fd) : m_fd(fd) {}
    ~ChildOut() { flush(); }
    // Copies into the 64 KiB buffer in chunks and writes the buffer out whenever it is full, so a
    // call may pass any length.
    void bytes(const void *data, size_t n)
    {
        const char *p = static_cast<const char *>(data);
        while (n > 0) {
            if (m_used == sizeof m_buffer)
                flush();
            const size_t take = std::min(n, sizeof m_buffer - m_used);
            std::memcpy(m_buffer + m_used, p, take);
            m_used += take;
            p += take;
            n -= take;
        }
    }
    // Fixed little-endian order keeps the file's layout independent of the host; CellsIn::u32
    // reads it back the same way.
    void u32(quint32 v)
    {
        char raw[4];
        qToLittleEndian(v, raw);
        bytes(raw, 4);
    }
    // A string is its byte length as u32 followed by the bytes with no terminator; a null pointer
    // is written as length 0.
    void text(const char *s)
    {
        const size_t n = s ? std::strlen(s) : 0;
        u32(quint32(n));
        bytes(s, n);
    }
    // Loops because write(2) may take fewer bytes than asked; a zero or negative result is kept as
    // failure in m_ok, which the final flush in dumpWorkbook then reports.
    bool flush()
    {
        size_t done = 0;
        while (done < m_used) {
            const ssize_t w = ::write(m_fd, m_buffer + done, m_used - done);
            if (w <= 0)
                return m_ok = false;
            done += size_t(w);
        }
        m_used = 0;
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    int m_fd;
    char m_buffer[65536];
    size_t m_used = 0;
    bool m_ok = true;
};

// In the child: the whole workbook into fd. The exit status tells the parent the outcome.
int dumpWorkbook(const char *path, int fd)
{
    const void *handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK)
        return 2;
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return 3;
    unsigned int sheets = 0;
    // Bounding the count at 65535 lets the unsigned short index s reach sheets, so the loop below
    // ends.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets > 65535)
        return 2;
    ChildOut out(fd);
    // Layout: the sheet count, then for each sheet its name, used rows, used columns and rows ×
    // columns cells in row-major order.
    out.u32(sheets);
    for (unsigned short s = 0; s < sheets; ++s) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK || freexl_select_active_worksheet(handle, s) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            return 2;
        // A sheet of this format has at most 65536 rows and 256 columns; more is damage.
        if (rows > 65536 || columns > 256)
            return 2;
        // Only the rows and columns up to the last cell that holds something: a sheet
        // that claims its whole size but holds a few cells is read as those few.
        unsigned int usedRows = 0;
        unsigned short usedColumns = 0;
        // First pass finds the used area. Example: a sheet claiming 65536 rows × 256 columns with
        // only B3 filled gives usedRows 3 and usedColumns 2, so 6 cells are written.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK && cell.type != FREEXL_CELL_NULL) {
                    usedRows = r + 1;
                    usedColumns = std::max<unsigned short>(usedColumns, c + 1);
                }
            }
        }
        rows = usedRows;
        columns = usedColumns;
        out.text(name);
        out.u32(rows);
        out.u32(columns);
        // Second pass writes every cell of the used area, empty ones included, so the parent can
        // step over a sheet knowing only rows × columns.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                // A cell freexl cannot read, or of any type not listed, is written as Empty: one
                // type byte and no value.
                char type = Empty;
                if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
                    switch (cell.type) {
                    // Integers are widened to double so the file has one number encoding.
                    case FREEXL_CELL_INT: type = Number; cell.value.double_value = cell.value.int_value; break;
                    case FREEXL_CELL_DOUBLE: type = Number; break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT: type = Text; break;
                    case FREEXL_CELL_DATE: type = Day; break;
                    case FREEXL_CELL_DATETIME: type = Moment; break;
                    case FREEXL_CELL_TIME: type = Clock; break;
                    default: break;
                    }
                }
                out.bytes(&type, 1);
                if (type == Number) {
                    char raw[8];
                    qToLittleEndian(cell.value.double_value, raw);
                    out.bytes(raw, 8);
                } else if (type != Empty) {
                    // Text, dates, date-times and times all travel as freexl's text; CellsIn::cell
                    // parses the latter three back by their expected formats.
                    out.text(cell.value.text_value);
                }
            }
        }
    }
    freexl_close(handle);
    // Status 4 marks a file whose last write failed; the parent treats it like any non-zero status
    // as a damaged workbook.
    return out.flush() ? 0 : 4;
}

// The parent's reader of the cells file; every count is checked against what is left.
class CellsIn {
public:
    explicit CellsIn(const QString &file) : m_file(file) { m_ok = m_file.open(QIODevice::ReadOnly); }
    bool ok() const { return m_ok; }
    qint64 pos() const { return m_file.pos(); }
    bool seek(qint64 at) { return m_ok = m_ok && m_file.seek(at); }
    quint32 u32()
    {
        char raw[4];
        m_ok = m_ok && m_file.read(raw, 4) == 4;
        return m_ok ? qFromLittleEndian<quint32>(raw) : 0;
    }
    QString text()
    {
        const quint32 n = u32();
        // A length larger than the bytes left fails before reading, so a damaged count cannot make
        // it read past the file's end.
        if (!m_ok || n > m_file.size() - m_file.pos())
            return m_ok = false, QString();
        return QString::fromUtf8(m_file.read(n));
    }
    QVariant cell()
    {
        char type = Empty;
        m_ok = m_ok && m_file.getChar(&type);
        if (!m_ok || type == Empty)
            return {};
        if (type == Number) {
            char raw[8];
            m_ok = m_file.read(raw, 8) == 8;
            return m_ok ? QVariant(qFromLittleEndian<double>(raw)) : QVariant();
        }
        // Text, Day, Moment and Clock all carry a string; the type byte only chooses how it is
        // parsed.
        const QString t = text();
        switch (type) {
        case Day: {
            const QDate d = QDate::fromString(t, Qt::ISODate);
            // A value not in the expected format is kept as its text instead of being dropped.
            return d.isValid() ? QVariant(d) : QVariant(t);
        }
        case Moment: {
            const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return dt.isValid() ? QVariant(dt) : QVariant(t);
        }
        case Clock: {
            const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
            return tm.isValid() ? QVariant(tm) : QVariant(t);
        }
        default: return t;
        }
    }

private:
    QFile m_file;
    bool m_ok = false;
};

// What the parent learns of one sheet from the cells file; offset lets a table seek straight to
// its first cell without rereading earlier sheets.
struct Sheet {
    QString name;
    quint32 rows = 0;
    quint32 columns = 0;
    qint64 offset = 0; // of its first cell
};

} // namespace

// Owns the temporary file with all cells; since the reader and each table's factory hold it by
// shared_ptr, the file is removed only when the last of them is gone.
struct XlsReader::Book {
    QTemporaryFile cells;
    QList<Sheet> sheets;
};

namespace {

class XlsRows : public SheetRows {
public:
    // m_keep holds the Book only to keep the cells file alive while these rows are read.
    XlsRows(std::shared_ptr<const void> keep, const QString &cells, const Sheet &sheet, const QString &path)
        : m_keep(std::move(keep)), m_in(cells), m_sheet(sheet), m_path(path)
    {
        if (!m_in.seek(sheet.offset))
            throw SourceError(path, QStringLiteral("工作表无法读取。"));
    }

    // Gives each of the sheet's rows once, each with exactly columns cells, an invalid QVariant
    // for an empty one; one ok() check after the row covers every read in it.
    bool next(QVariantList &cells) override
    {
        if (m_row >= m_sheet.rows)
            return false;
        cells.clear();
        for (quint32 c = 0; c < m_sheet.columns; ++c)
            cells << m_in.cell();
        if (!m_in.ok())
            throw SourceError(m_path, QStringLiteral("工作表无法读取。"));
        ++m_row;
        return true;
    }

private:
    std::shared_ptr<const void> m_keep;
    CellsIn m_in;
    Sheet m_sheet;
    QString m_path;
    quint32 m_row = 0;
};

} // namespace

XlsReader::XlsReader(const QString &path) : SourceReader(path), m_book(std::make_shared<Book>())
{
    const auto damaged = [&path] { return SourceError(path, QStringLiteral("不是可读的 Excel 97-2003 工作簿，或已损坏。")); };
    if (!m_book->cells.open())
        throw SourceError(path, m_book->cells.errorString());
    const QByteArray file = QFile::encodeName(path);
    const int fd = m_book->cells.handle();
    // The child gets the path as local 8-bit bytes and the temporary file's descriptor; an empty
    // status (timeout or crash) equals neither 3 nor 0, so it ends in damaged().
    const std::optional<int> status = ChildProcess::run([&file, fd] { return dumpWorkbook(file.constData(), fd); }, kSeconds);
    if (status == 3)
        throw SourceError(path, QStringLiteral("工作簿有密码保护。"), SourceError::Kind::Locked);
    if (status != 0)
        throw damaged();

    // Reopens the file by name, so the parent reads with its own position independent of the
    // descriptor the child wrote through.
    CellsIn in(m_book->cells.fileName());
    const quint32 count = in.u32();
    for (quint32 s = 0; s < count && in.ok(); ++s) {
        Sheet sheet;
        sheet.name = in.text();
        sheet.rows = in.u32();
        sheet.columns = in.u32();
        sheet.offset = in.pos();
        // Steps over each sheet's cells to find where the next sheet begins, decoding them only to
        // validate the layout; the product is taken in 64 bits because both counts are arbitrary
        // u32 values read from the file.
        for (quint64 n = quint64(sheet.rows) * sheet.columns; n > 0 && in.ok(); --n)
            in.cell();
        m_book->sheets << sheet;
    }
    // A short or inconsistent file fails the whole reader; no partial sheet list is kept.
    if (!in.ok())
        throw damaged();
}

XlsReader::~XlsReader() = default;

QStringList XlsReader::tables() const
{
    QStringList names;
    for (const Sheet &s : m_book->sheets)
        names << s.name;
    return names;
}

std::unique_ptr<SourceTable> XlsReader::table(const QString &name) const
{
    requireTable(name);
    // Of sheets sharing a name, indexOf picks the first.
    const Sheet sheet = m_book->sheets.at(tables().indexOf(name));
    std::shared_ptr<const void> keep = m_book;
    const QString cells = m_book->cells.fileName();
    const QString file = path();
    // Each call of the factory builds an XlsRows with its own file handle, starting at the sheet's
    // first row.
    return std::make_unique<SheetTable>(name, [keep, cells, sheet, file]() -> std::unique_ptr<SheetRows> {
        return std::make_unique<XlsRows>(keep, cells, sheet, file);
    });
}

} // namespace vek
