/*
 * Writes a report's rows as one Word table inside a minimal .docx package. DocumentXml builds the
 * document part in memory and needs its calls in order: begin opens the table and records the
 * column widths, row reuses those widths for every cell, and end closes the table and the
 * document. write then zips the content types, the package relationships and the document into a
 * .part file beside path and hands that file to TableExport::moveIntoPlace. A cancel returns
 * before any file is made, and a failed zip removes its partial file.
 */
#include "DocxTableWriter.h"

#include "ExportText.h"
#include "ZipWriter.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>

namespace vek {

namespace {

// WordprocessingML namespace; every element and attribute below is written in it under the prefix
// w.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Declares the package's part types: .rels and .xml files by extension, and word/document.xml as
// the main document.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

// The package relationship that names word/document.xml as the office document, which is how a
// reader finds the body.
const char kRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/></Relationships>)";

// XML 1.0 has no place for most control characters.
QString xmlSafe(QString text)
{
    // Removes every code below 0x20 except newline and tab, so the writer never emits a character
    // XML 1.0 forbids.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\n' && c != u'\t'; });
    return text;
}

class DocumentXml {
public:
    explicit DocumentXml(QBuffer *buffer) : m_xml(buffer) {}

    void begin(const QList<ReportColumn> &cols)
    {
        // The namespace is declared before the first element, so its declaration lands on the root
        // document element.
        m_xml.writeStartDocument(QStringLiteral("1.0"), true);
        m_xml.writeNamespace(kW, QStringLiteral("w"));
        m_xml.writeStartElement(kW, QStringLiteral("document"));
        m_xml.writeStartElement(kW, QStringLiteral("body"));
        m_xml.writeStartElement(kW, QStringLiteral("tbl"));
        m_xml.writeStartElement(kW, QStringLiteral("tblPr"));
        // Width 0 of type auto leaves the table's total width to its grid columns.
        element("tblW", {{"w", "0"}, {"type", "auto"}});
        m_xml.writeStartElement(kW, QStringLiteral("tblBorders"));
        // The same single black line on the four outer edges and between all rows and columns.
        for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            element(side, {{"val", "single"}, {"sz", "4"}, {"space", "0"}, {"color", "000000"}});
        m_xml.writeEndElement();
        m_xml.writeEndElement(); // tblPr
        m_xml.writeStartElement(kW, QStringLiteral("tblGrid"));
        for (const ReportColumn &c : cols) {
            // A column's width times 15 gives twips, after raising anything below 1 to 1: width 80
            // gives 1200, width 0 gives 15. The strings are kept for each cell's tcW.
            m_widths << QString::number(qMax(1, c.width) * 15); // twips
            m_xml.writeEmptyElement(kW, QStringLiteral("gridCol"));
            m_xml.writeAttribute(kW, QStringLiteral("w"), m_widths.last());
        }
        m_xml.writeEndElement();
    }

    void row(const QStringList &cells, bool title)
    {
        m_xml.writeStartElement(kW, QStringLiteral("tr"));
        // The title row is marked tblHeader, so Word repeats it at the top of every page; its runs
        // are also bold.
        if (title) {
            m_xml.writeStartElement(kW, QStringLiteral("trPr"));
            element("tblHeader", {});
            m_xml.writeEndElement();
        }
        // m_widths.value yields an empty width, not an out-of-range access, for a cell past the
        // last grid column.
        for (int c = 0; c < cells.size(); ++c) {
            m_xml.writeStartElement(kW, QStringLiteral("tc"));
            m_xml.writeStartElement(kW, QStringLiteral("tcPr"));
            element("tcW", {{"w", m_widths.value(c)}, {"type", "dxa"}});
            m_xml.writeEndElement();
            m_xml.writeStartElement(kW, QStringLiteral("p"));
            // An empty cell still gets its paragraph, since a table cell must hold one, but no
            // run.
            if (!cells.at(c).isEmpty()) {
                m_xml.writeStartElement(kW, QStringLiteral("r"));
                if (title) {
                    m_xml.writeStartElement(kW, QStringLiteral("rPr"));
                    element("b", {});
                    m_xml.writeEndElement();
                }
                QString text = xmlSafe(cells.at(c));
                const QStringList lines = text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                              .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                              .split(QLatin1Char('\n'));
                // Each line gets its own t element with a br before every line after the first:
                // "a\nb" gives t(a), br, t(b).
                for (int i = 0; i < lines.size(); ++i) {
                    if (i > 0)
                        element("br", {});
                    m_xml.writeStartElement(kW, QStringLiteral("t"));
                    // preserve keeps leading and trailing spaces that a reader would otherwise
                    // drop from the text.
                    m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                    m_xml.writeCharacters(lines.at(i));
                    m_xml.writeEndElement();
                }
                m_xml.writeEndElement(); // r
            }
            m_xml.writeEndElement(); // p
            m_xml.writeEndElement(); // tc
        }
        m_xml.writeEndElement(); // tr
    }

    void end()
    {
        m_xml.writeEndElement(); // tbl
        // An empty paragraph follows the table, because Word expects the body not to end with a
        // table.
        m_xml.writeEmptyElement(kW, QStringLiteral("p"));
        // A4 with 2 cm margins.
        m_xml.writeStartElement(kW, QStringLiteral("sectPr"));
        element("pgSz", {{"w", "11906"}, {"h", "16838"}});
        element("pgMar", {{"top", "1134"}, {"right", "1134"}, {"bottom", "1134"}, {"left", "1134"}});
        m_xml.writeEndElement();
        m_xml.writeEndElement(); // body
        m_xml.writeEndElement(); // document
        m_xml.writeEndDocument();
    }

private:
    // Writes an empty element with each attribute in the w namespace; an empty list gives a bare
    // element such as b, br or tblHeader.
    void element(const char *name, std::initializer_list<std::pair<const char *, QString>> attributes)
    {
        m_xml.writeEmptyElement(kW, QString::fromLatin1(name));
        for (const auto &[key, value] : attributes)
            m_xml.writeAttribute(kW, QString::fromLatin1(key), value);
    }

    QXmlStreamWriter m_xml;
    QStringList m_widths;
};

} // namespace

TableExport::Result DocxTableWriter::write(const ReportSource &source, const QString &path,
                                           const TableExport::Progress &progress, const QSet<int> &leaveOut)
{
    TableExport::Result r;
    const QList<ReportColumn> cols = source.columns();
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    DocumentXml xml(&buffer);
    xml.begin(cols);
    // The header row takes its texts from the column titles and is the only row marked as a title.
    xml.row(ExportText::titles(cols), true);
    const int rows = source.rowCount();
    QStringList cells;
    for (int row = 0; row < rows; ++row) {
        cells.clear();
        for (int c = 0; c < cols.size(); ++c)
            cells << (leaveOut.contains(c) ? QString() : ExportText::cell(source, row, c, cols.at(c).kind));
        xml.row(cells, false);
        // progress gets rows done and the total after each row; false stops the export before any
        // file exists.
        if (progress && !progress(row + 1, rows)) {
            r.cancelled = true;
            return r;
        }
    }
    xml.end();
    buffer.close();

    // The package is written beside the target first, so path is only replaced through
    // moveIntoPlace.
    const QString temp = path + QStringLiteral(".part");
    {
        // The inner block ends zip's lifetime before the temporary file is removed or moved.
        ZipWriter zip(temp);
        // The || chain stops at the first failing step; document is moved in because the buffer is
        // no longer used.
        if (!zip.add(QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes))
            || !zip.add(QStringLiteral("_rels/.rels"), QByteArray(kRels))
            || !zip.add(QStringLiteral("word/document.xml"), std::move(document)) || !zip.commit()) {
            r.error = zip.errorString();
            // On any zip failure the partial file is deleted and r carries zip's reason.
            QFile::remove(temp);
            return r;
        }
    }
    // The move's own result is returned as the export's result.
    return TableExport::moveIntoPlace(temp, path);
}

} // namespace vek
