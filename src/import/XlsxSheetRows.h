#pragma once

#include "import/SheetTable.h"
#include "import/XlsxReader.h"
#include "import/ZipPackage.h"

#include <QStringList>
#include <pugixml.hpp>
#include <string_view>

namespace vek::xlsx {

// Writers differ in namespace prefixes (x:row); names are matched without them.
std::string_view localName(const pugi::xml_node &node);
std::string_view localName(const pugi::xml_attribute &attribute);

// What the cells of every sheet refer to.
struct SheetContext {
    bool date1904 = false;
    QStringList shared;
    QList<XlsxReader::DateStyle> styles; // by cell style index
};

QStringList readSharedStrings(const ZipPackage &zip, const QString &part);
QList<XlsxReader::DateStyle> readStyles(const ZipPackage &zip, const QString &part);

// The 0-based column of a cell reference ("AB12" -> 27), -1 when it is none.
int columnOf(std::string_view reference);

// The rows of one worksheet part, read from the package piece by piece: only the rows
// of one piece are parsed at a time, so a big sheet never sits whole in memory.
class XlsxSheetRows : public SheetRows {
public:
    XlsxSheetRows(const ZipPackage &zip, const QString &part, const SheetContext &context);
    bool next(QVariantList &cells) override;

private:
    bool fill();
    void parse(qsizetype length);
    QVariant cellValue(const pugi::xml_node &c) const;

    const ZipPackage &m_zip;
    ZipPackage::Stream m_stream;
    const SheetContext &m_context;
    QByteArray m_buffer;
    QByteArray m_rowEnd;
    QByteArray m_dataEnd;
    bool m_started = false;
    bool m_finished = false;
    bool m_eof = false;
    QList<QVariantList> m_queue;
};

} // namespace vek::xlsx
