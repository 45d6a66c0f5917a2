/*
 * Writes a report source as rowset XML. A schema comes first, with one AttributeType per column
 * giving its title, its 1-based number and a data type taken from its kind. Then an rs:data
 * element holds one empty z:row per record, whose attributes carry the cell texts. Rows stream to
 * the device one at a time, and the progress callback can stop the writing between rows.
 */
#include "RowsetXmlWriter.h"

#include "ExportText.h"

#include <QDateTime>
#include <QIODevice>
#include <QXmlStreamWriter>

namespace vek {

namespace {

// Number, Date and DateTime get their own type names; Text and Binary both fall through to string.
const char *dataType(ReportColumn::Kind kind)
{
    switch (kind) {
    case ReportColumn::Kind::Number:
        return "number";
    case ReportColumn::Kind::Date:
        return "date";
    case ReportColumn::Kind::DateTime:
        return "dateTime";
    case ReportColumn::Kind::Binary:
    case ReportColumn::Kind::Text:
        break;
    }
    return "string";
}

// Dates and times in the form XML schema types use; other values as the grid shows them.
QString attributeText(const ReportSource &source, int row, int column, ReportColumn::Kind kind)
{
    // A DateTime value is tried as a QDateTime, then as ISO text, then as "yyyy-MM-dd HH:mm:ss"
    // text. If none of these parses, and for every other kind including Date, the export text is
    // used.
    if (kind == ReportColumn::Kind::DateTime) {
        const QVariant v = source.value(row, column);
        QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                          : QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return ExportText::cell(source, row, column, kind);
}

} // namespace

bool RowsetXmlWriter::write(QIODevice &out, const ReportSource &source, const TableExport::Progress &progress)
{
    const QList<ReportColumn> cols = source.columns();
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("xml"));
    // The writer uses the prefix declared for a namespace URI, so the strings below must match
    // these declarations exactly for elements to come out as s:, dt:, rs: and z:.
    xml.writeNamespace(QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"), QStringLiteral("s"));
    xml.writeNamespace(QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"), QStringLiteral("dt"));
    xml.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:rowset"), QStringLiteral("rs"));
    xml.writeNamespace(QStringLiteral("#RowsetSchema"), QStringLiteral("z"));
    const QString s = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
    const QString dt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
    const QString rs = QStringLiteral("urn:schemas-microsoft-com:rowset");
    const QString z = QStringLiteral("#RowsetSchema");

    xml.writeStartElement(s, QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    xml.writeStartElement(s, QStringLiteral("ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    QStringList names;
    for (int c = 0; c < cols.size(); ++c) {
        // Attribute names come from the column index (c0, c1, …); the real title goes into
        // rs:name.
        names << QStringLiteral("c%1").arg(c);
        xml.writeStartElement(s, QStringLiteral("AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), names.last());
        xml.writeAttribute(rs, QStringLiteral("name"), cols.at(c).title);
        xml.writeAttribute(rs, QStringLiteral("number"), QString::number(c + 1));
        xml.writeAttribute(rs, QStringLiteral("nullable"), QStringLiteral("true"));
        // writeEmptyElement makes datatype the current element, so dt:type lands on it; the
        // writeEndElement that follows closes AttributeType.
        xml.writeEmptyElement(s, QStringLiteral("datatype"));
        xml.writeAttribute(dt, QStringLiteral("type"), QString::fromLatin1(dataType(cols.at(c).kind)));
        xml.writeEndElement();
    }
    xml.writeEmptyElement(s, QStringLiteral("extends"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    xml.writeEndElement(); // ElementType
    xml.writeEndElement(); // Schema

    xml.writeStartElement(rs, QStringLiteral("data"));
    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        // Each row is an empty element; its attributes are added right after it.
        xml.writeEmptyElement(z, QStringLiteral("row"));
        for (int c = 0; c < cols.size(); ++c) {
            // A null cell gets no attribute at all, while an empty text still gives an empty
            // attribute.
            if (!source.isNull(r, c))
                xml.writeAttribute(names.at(c), attributeText(source, r, c, cols.at(c).kind));
        }
        // A stop returns at once, before data, xml and the document are closed.
        if (progress && !progress(r + 1, rows))
            return false;
    }
    xml.writeEndElement(); // data
    xml.writeEndElement(); // xml
    xml.writeEndDocument();
    return true; // a failed write shows when the file is committed
}

} // namespace vek
