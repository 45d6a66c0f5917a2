/*
 * Opens an .xlsx package and finds its sheets by following relationships: the root relations point
 * to the workbook part, and the workbook's relations map each sheet's id to a worksheet part and
 * name the shared-strings and styles parts. Sheet names and part paths are kept in two parallel
 * lists in workbook order; shared strings, per-style date kinds and the 1904 flag go into one
 * SheetContext. Workbook is shared between the reader and each table's row factory, so its zip and
 * context stay alive while an XlsxSheetRows reads one part. dateStyleOf classifies number formats
 * for that context.
 */
#include "XlsxReader.h"

#include "import/SheetTable.h"
#include "import/SourceError.h"
#include "import/XlsxSheetRows.h"
#include "import/ZipPackage.h"

#include <QHash>
#include <pugixml.hpp>

namespace vek {

namespace {

// parse_ws_pcdata keeps text nodes made only of whitespace, so a cell or string of spaces keeps
// its value.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_ws_pcdata;

// Turns a relationship target into a package path: an absolute target drops its leading slash, a
// relative one is appended to base, and . and .. are folded, a .. at the top being ignored.
// Example: base "xl/", target "../docProps/app.xml" gives "docProps/app.xml".
QString resolve(const QString &base, const QString &target)
{
    QString path = target.startsWith(u'/') ? target.mid(1) : base + target;
    QStringList parts;
    for (const QString &p : path.split(u'/')) {
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (!p.isEmpty() && p != QLatin1String("."))
            parts << p;
    }
    return parts.join(u'/');
}

// The part's folder with its trailing slash, "xl/workbook.xml" -> "xl/", or empty for a part at
// the root.
QString dirOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Relationship ids and targets of a part, with the ending of their type.
struct Relation {
    QString target;
    QString type;
};

QHash<QString, Relation> relations(const ZipPackage &zip, const QString &part)
{
    QHash<QString, Relation> out;
    // The relations of "xl/workbook.xml" are looked up in "xl/_rels/workbook.xml.rels"; when
    // nothing is read or the XML does not parse, the result is empty rather than an error.
    const QString rels = dirOf(part) + QStringLiteral("_rels/") + part.mid(dirOf(part).size()) + QStringLiteral(".rels");
    const auto bytes = zip.read(rels, 16 * 1024 * 1024);
    if (!bytes)
        return out;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes->constData(), size_t(bytes->size()), kParse))
        return out;
    for (pugi::xml_node r : doc.document_element().children()) {
        if (xlsx::localName(r) != "Relationship")
            continue;
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        out.insert(QString::fromUtf8(r.attribute("Id").value()),
                   {resolve(dirOf(part), QString::fromUtf8(r.attribute("Target").value())), type.mid(type.lastIndexOf(u'/') + 1)});
    }
    return out;
}

} // namespace

// names and parts are parallel: index i of one belongs to index i of the other.
struct XlsxReader::Workbook {
    explicit Workbook(const QString &path) : zip(path) {}
    ZipPackage zip;
    QStringList names;
    QStringList parts;
    xlsx::SheetContext context;
};

XlsxReader::XlsxReader(const QString &path) : SourceReader(path), m_book(std::make_shared<Workbook>(path))
{
    const ZipPackage &zip = m_book->zip;
    // Used when the root relations name no officeDocument; of several such relations the last one
    // wins.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relation &r : relations(zip, QStringLiteral(".rels"))) {
        if (r.type == QLatin1String("officeDocument"))
            workbookPart = r.target;
    }
    const auto bytes = zip.read(workbookPart, 64 * 1024 * 1024);
    pugi::xml_document doc;
    if (!bytes || !doc.load_buffer(bytes->constData(), size_t(bytes->size()), kParse))
        throw SourceError(path, QStringLiteral("工作簿已损坏（没有可读的 %1）。").arg(workbookPart));
    const QHash<QString, Relation> rels = relations(zip, workbookPart);
    for (pugi::xml_node n : doc.document_element().children()) {
        const std::string_view name = xlsx::localName(n);
        if (name == "workbookPr")
            m_book->context.date1904 = n.attribute("date1904").as_bool();
        if (name != "sheets")
            continue;
        for (pugi::xml_node sheet : n.children()) {
            if (xlsx::localName(sheet) != "sheet")
                continue;
            QString id;
            // The sheet's relation id sits in an attribute with the local name id under whatever
            // prefix the writer chose, so it is matched by local name.
            for (pugi::xml_attribute a : sheet.attributes()) {
                if (xlsx::localName(a) == "id")
                    id = QString::fromUtf8(a.value());
            }
            // An id missing from the relations gives a default Relation, whose empty type and
            // target skip the sheet.
            const Relation r = rels.value(id);
            if (r.type != QLatin1String("worksheet") || r.target.isEmpty())
                continue; // a chart sheet holds no cells
            m_book->names << QString::fromUtf8(sheet.attribute("name").value());
            m_book->parts << r.target;
        }
    }
    // A shared-strings part that cannot be read throws and fails the reader, while unreadable
    // styles only leave every number a number.
    for (const Relation &r : rels) {
        if (r.type == QLatin1String("sharedStrings"))
            m_book->context.shared = xlsx::readSharedStrings(zip, r.target);
        if (r.type == QLatin1String("styles"))
            m_book->context.styles = xlsx::readStyles(zip, r.target);
    }
}

XlsxReader::~XlsxReader() = default;

QStringList XlsxReader::tables() const
{
    return m_book->names;
}

std::unique_ptr<SourceTable> XlsxReader::table(const QString &name) const
{
    requireTable(name);
    const QString part = m_book->parts.at(m_book->names.indexOf(name));
    std::shared_ptr<Workbook> book = m_book;
    // The lambda holds a share of the workbook, whose zip and context each XlsxSheetRows refers
    // to.
    return std::make_unique<SheetTable>(name, [book, part]() -> std::unique_ptr<SheetRows> {
        return std::make_unique<xlsx::XlsxSheetRows>(book->zip, part, book->context);
    });
}

XlsxReader::DateStyle XlsxReader::dateStyleOf(int id, const QString &code)
{
    // Built-in ids are decided by fixed ranges before any code is looked at; other ids below 164
    // are never dates, nor is a custom id with no code.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58))
        return DateStyle::Date;
    if (id == 22)
        return DateStyle::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47))
        return DateStyle::Time;
    if (id < 164 || code.isEmpty())
        return DateStyle::None;
    // The letters outside quotes, brackets and escapes decide; of several sections the first.
    QString letters;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            // [h], [mm], [ss]: elapsed time; any other bracket (colour, locale) says nothing.
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // A bracket made of one repeated h, m or s letter counts as hours, so "[h]:mm" is a
            // Time.
            if (!inside.isEmpty() && (inside.count(u'h') == inside.size() || inside.count(u'm') == inside.size()
                                      || inside.count(u's') == inside.size()))
                letters += u'h';
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u';')
            break;
        else
            letters += c.toLower();
    }
    if (letters.contains(QLatin1String("general")))
        return DateStyle::None;
    const bool hours = letters.contains(u'h') || letters.contains(u's');
    // m alone is a month, but beside h or s it is read as minutes: "mm:ss" is Time, "mmm yyyy" is
    // Date.
    const bool days = letters.contains(u'y') || letters.contains(u'd') || (letters.contains(u'm') && !hours);
    if (days && hours)
        return DateStyle::DateTime;
    if (days)
        return DateStyle::Date;
    return hours ? DateStyle::Time : DateStyle::None;
}

} // namespace vek
