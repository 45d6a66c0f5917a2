/*
 * Picks the reader for a file and checks table names against a reader's list. open() first
 * requires the path to exist and to be a readable file, throwing SourceError otherwise. It then
 * matches the lower-cased suffix against the extensions that extensions() lists and builds the
 * matching reader. Any other suffix is a SourceError.
 */
#include "SourceReader.h"

#include "import/CsvReader.h"
#include "import/DbfReader.h"
#include "import/MdbReader.h"
#include "import/ParadoxReader.h"
#include "import/SourceError.h"
#include "import/XlsReader.h"
#include "import/XlsxReader.h"

#include <QFileInfo>

namespace vek {

QStringList SourceReader::extensions()
{
    return {QStringLiteral("mdb"), QStringLiteral("accdb"), QStringLiteral("xls"), QStringLiteral("xlsx"),
            QStringLiteral("db"),  QStringLiteral("dbf"),   QStringLiteral("csv"), QStringLiteral("txt")};
}

std::unique_ptr<SourceReader> SourceReader::open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw SourceError(path, QStringLiteral("文件不存在。"));
    if (!info.isFile() || !info.isReadable())
        throw SourceError(path, QStringLiteral("不是可读的文件。"));
    // The suffix is lowered, so "DATA.XLSX" and "data.xlsx" open alike; .mdb/.accdb and .csv/.txt
    // each share one reader.
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb"))
        return std::make_unique<MdbReader>(path);
    if (ext == QLatin1String("xls"))
        return std::make_unique<XlsReader>(path);
    if (ext == QLatin1String("xlsx"))
        return std::make_unique<XlsxReader>(path);
    if (ext == QLatin1String("db"))
        return std::make_unique<ParadoxReader>(path);
    if (ext == QLatin1String("dbf"))
        return std::make_unique<DbfReader>(path);
    if (ext == QLatin1String("csv") || ext == QLatin1String("txt"))
        return std::make_unique<CsvReader>(path);
    throw SourceError(path, QStringLiteral("不支持这种文件（可导入 .mdb .accdb .xls .xlsx .db .dbf .csv .txt）。"));
}

// tables() is asked anew on each call and matched case-sensitively; the error names the reader's
// file.
void SourceReader::requireTable(const QString &name) const
{
    if (!tables().contains(name))
        throw SourceError(m_path, QStringLiteral("没有数据表“%1”。").arg(name));
}

} // namespace vek
