/*
 * Reads one worksheet part as rows without parsing the whole XML: fill pulls fixed-size pieces
 * from the zip stream into a buffer, next cuts the buffer after the last complete row end tag or
 * at the sheetData end tag, and parse loads just that fragment with pugixml and queues its rows.
 * Before any rows, next finds the sheetData start tag and takes the writer's prefix from it, so
 * the end tags it searches for match. cellValue types each cell from the shared strings, date
 * styles and 1904 flag of a SheetContext built by the helpers here. m_started, m_finished and
 * m_eof carry how far stream and buffer have got between calls.
 */
#include "XlsxSheetRows.h"

#include "import/SourceError.h"

#include <QDateTime>
#include <cmath>

namespace vek::xlsx {

namespace {

constexpr unsigned kParse = pugi::parse_default | pugi::parse_ws_pcdata;
// Bytes asked of the stream per fill; the buffer grows by this until it holds a complete row, up
// to kMaxRow.
constexpr qint64 kPiece = 256 * 1024;
// One row larger than this is a damaged part, not a row.
constexpr qsizetype kMaxRow = 64 * 1024 * 1024;
// The column count of a sheet, XFD being the last column; columnOf and parse refuse anything
// beyond.
constexpr int kMaxColumns = 16384;

// "x:row" -> "row"; a name without a colon is returned unchanged.
std::string_view afterPrefix(const char *name)
{
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The first child with that local name, or an empty node, whose text is empty and which has no
// children, so callers can chain on it.
pugi::xml_node child(const pugi::xml_node &node, std::string_view name)
{
    for (pugi::xml_node c : node.children()) {
        if (localName(c) == name)
            return c;
    }
    return {};
}

// The text of a string item: its t, or the t of each run; phonetic runs left out.
QString itemText(const pugi::xml_node &item)
{
    QString text;
    for (pugi::xml_node n : item.children()) {
        const std::string_view name = localName(n);
        if (name == "t")
            text += QString::fromUtf8(n.text().get());
        else if (name == "r")
            text += QString::fromUtf8(child(n, "t").text().get());
    }
    return text;
}

QVariant fromSerial(double serial, XlsxReader::DateStyle style, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return serial; // no date: the number itself
    // Rounding to whole milliseconds before splitting keeps days and time of day consistent.
    // Example: 45000.75 gives 45000 days and 64800000 ms, 18:00.
    const qint64 ms = std::llround(serial * 86400000.0);
    const qint64 days = ms / 86400000;
    const int msOfDay = int(ms % 86400000);
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate base = date1904 ? QDate(1904, 1, 1) : days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = base.addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(msOfDay);
    // A Time style gives a bare QTime only when the serial has no day part, a Date style a bare
    // QDate only when there is no time; every other case is a QDateTime.
    if (style == XlsxReader::DateStyle::Time && days == 0)
        return time;
    if (style == XlsxReader::DateStyle::Date && msOfDay == 0)
        return date;
    return QDateTime(date, time);
}

} // namespace

std::string_view localName(const pugi::xml_node &node)
{
    return afterPrefix(node.name());
}

std::string_view localName(const pugi::xml_attribute &attribute)
{
    return afterPrefix(attribute.name());
}

QStringList readSharedStrings(const ZipPackage &zip, const QString &part)
{
    // Index i of the returned list is the i-th si item, the index a cell of type s refers to.
    const auto bytes = zip.read(part);
    pugi::xml_document doc;
    if (!bytes || !doc.load_buffer(bytes->constData(), size_t(bytes->size()), kParse))
        throw SourceError(zip.path(), QStringLiteral("工作簿已损坏（%1）。").arg(part));
    QStringList out;
    for (pugi::xml_node si : doc.document_element().children()) {
        if (localName(si) == "si")
            out << itemText(si);
    }
    return out;
}

// One DateStyle per xf of cellXfs, in order, since a cell's s attribute indexes that list; a
// custom format's code is found by its id in numFmts.
QList<XlsxReader::DateStyle> readStyles(const ZipPackage &zip, const QString &part)
{
    QList<XlsxReader::DateStyle> out;
    const auto bytes = zip.read(part, 64 * 1024 * 1024);
    pugi::xml_document doc;
    if (!bytes || !doc.load_buffer(bytes->constData(), size_t(bytes->size()), kParse))
        return out; // without styles every number is a number
    QHash<int, QString> codes;
    for (pugi::xml_node f : child(doc.document_element(), "numFmts").children()) {
        if (localName(f) == "numFmt")
            codes.insert(f.attribute("numFmtId").as_int(), QString::fromUtf8(f.attribute("formatCode").value()));
    }
    for (pugi::xml_node xf : child(doc.document_element(), "cellXfs").children()) {
        if (localName(xf) != "xf")
            continue;
        const int id = xf.attribute("numFmtId").as_int();
        out << XlsxReader::dateStyleOf(id, codes.value(id));
    }
    return out;
}

// Reads at most four leading letters in either case as bijective base 26, stopping at the first
// other character: "AB12" is 1 × 26 + 2 = 28, returned as 27. No leading letter, or a column past
// kMaxColumns, gives -1.
int columnOf(std::string_view reference)
{
    int column = 0;
    size_t i = 0;
    for (; i < reference.size() && i < 4; ++i) {
        const char c = reference[i];
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c - 'a' + 1);
        else
            break;
    }
    if (i == 0 || column > kMaxColumns)
        return -1;
    return column - 1;
}

XlsxSheetRows::XlsxSheetRows(const ZipPackage &zip, const QString &part, const SheetContext &context)
    : m_zip(zip), m_stream(zip, part), m_context(context)
{
    if (!m_stream.isOpen())
        throw SourceError(zip.path(), QStringLiteral("工作簿已损坏（没有 %1）。").arg(part));
}

// An empty piece marks the end of the stream and returns false; the size check covers everything
// not yet parsed, so it fires when no row ends within kMaxRow bytes.
bool XlsxSheetRows::fill()
{
    const QByteArray piece = m_stream.read(kPiece);
    if (piece.isEmpty()) {
        m_eof = true;
        return false;
    }
    m_buffer += piece;
    if (m_buffer.size() > kMaxRow)
        throw SourceError(m_zip.path(), QStringLiteral("工作表已损坏（一行过长）。"));
    return true;
}

bool XlsxSheetRows::next(QVariantList &cells)
{
    while (m_queue.isEmpty()) {
        if (m_finished)
            return false;
        if (!m_started) {
            // Before any rows, everything up to the end of the sheetData start tag is skipped;
            // until that tag is whole in the buffer, more is read.
            const qsizetype at = m_buffer.indexOf("sheetData");
            const qsizetype close = at < 0 ? -1 : m_buffer.indexOf('>', at);
            if (close < 0) {
                // The stream ended before a sheetData tag, so the sheet yields no rows.
                if (!fill() && m_eof)
                    m_finished = true; // no rows at all
                continue;
            }
            // The prefix is what stands between the "<" and the name, e.g. "x:" for
            // "<x:sheetData>", so the end tags searched for carry the same prefix.
            const qsizetype open = m_buffer.lastIndexOf('<', at);
            const QByteArray prefix = open < 0 ? QByteArray() : m_buffer.mid(open + 1, at - open - 1);
            m_rowEnd = "</" + prefix + "row>";
            m_dataEnd = "</" + prefix + "sheetData>";
            m_started = true;
            // A self-closing sheetData holds no rows, so nothing after it is read.
            m_finished = m_buffer.at(close - 1) == '/';
            m_buffer.remove(0, close + 1);
            continue;
        }
        // The cut ends at the sheetData end tag when present, else just after the last complete
        // row end tag, so the fragment given to parse never ends inside a row.
        const qsizetype dataEnd = m_buffer.indexOf(m_dataEnd);
        qsizetype length = dataEnd;
        if (length < 0) {
            const qsizetype lastRow = m_buffer.lastIndexOf(m_rowEnd);
            length = lastRow < 0 ? -1 : lastRow + m_rowEnd.size();
        }
        if (length < 0) {
            // No complete row is in the buffer yet; a stream that ends here leaves a row cut off.
            if (!fill())
                throw SourceError(m_zip.path(), QStringLiteral("工作表已损坏（不完整）。"));
            continue;
        }
        parse(length);
        m_buffer.remove(0, length);
        // Once the sheetData end has been parsed, the rest of the part is never read.
        m_finished = dataEnd >= 0;
    }
    cells = m_queue.takeFirst();
    return true;
}

void XlsxSheetRows::parse(qsizetype length)
{
    pugi::xml_document doc;
    // parse_fragment lets the cut hold several top-level row elements; other nodes among them are
    // ignored.
    const pugi::xml_parse_result ok = doc.load_buffer(m_buffer.constData(), size_t(length), kParse | pugi::parse_fragment);
    if (!ok)
        throw SourceError(m_zip.path(), QStringLiteral("工作表已损坏（%1）。").arg(QString::fromUtf8(ok.description())));
    for (pugi::xml_node row : doc.children()) {
        if (localName(row) != "row")
            continue;
        QVariantList cells;
        int next = 0;
        for (pugi::xml_node c : row.children()) {
            if (localName(c) != "c")
                continue;
            const pugi::xml_attribute r = c.attribute("r");
            // A cell without r takes the column after the previous cell, so unreferenced cells
            // listed in order still land right, and a referenced one sets where the next follows.
            const int column = r ? columnOf(r.value()) : next;
            if (column < 0 || column >= kMaxColumns)
                throw SourceError(m_zip.path(), QStringLiteral("工作表已损坏（单元格 %1）。").arg(QString::fromUtf8(r.value())));
            next = column + 1;
            const QVariant value = cellValue(c);
            // Empty and error cells leave a gap and the list grows only to the last cell with a
            // value, so rows differ in length: cells in A and C give three entries, the middle one
            // invalid.
            if (!value.isValid())
                continue;
            if (cells.size() <= column)
                cells.resize(column + 1);
            cells[column] = value;
        }
        // Each row element queues one entry, an empty list if it has no valued cell; row numbers
        // skipped between elements add no rows.
        m_queue << cells;
    }
}

QVariant XlsxSheetRows::cellValue(const pugi::xml_node &c) const
{
    const std::string_view type = c.attribute("t").value();
    // An inline string has its text in is, not in v.
    if (type == "inlineStr")
        return itemText(child(c, "is"));
    const pugi::xml_node v = child(c, "v");
    if (!v)
        return {};
    const QString text = QString::fromUtf8(v.text().get());
    if (type == "s") {
        bool ok = false;
        const int index = text.trimmed().toInt(&ok);
        // A non-numeric or out-of-range index gives an invalid value, so the cell is left empty.
        return ok && index >= 0 && index < m_context.shared.size() ? QVariant(m_context.shared.at(index)) : QVariant();
    }
    if (type == "str")
        return text;
    if (type == "b")
        return text.trimmed() == QLatin1String("1") || text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (type == "e")
        return {};
    if (type == "d") {
        const QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (dt.isValid())
            return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    if (!ok)
        return text.isEmpty() ? QVariant() : QVariant(text);
    const int style = c.attribute("s").as_int(0);
    // A style index past the styles list, or no styles at all, leaves a plain number.
    const XlsxReader::DateStyle dateStyle = m_context.styles.value(style, XlsxReader::DateStyle::None);
    if (dateStyle == XlsxReader::DateStyle::None)
        return x;
    return fromSerial(x, dateStyle, m_context.date1904);
}

} // namespace vek::xlsx
