/*
 * Copies every table of a foreign file, or of each .dbf in a folder, into a database file inside a
 * temporary folder owned by this object. load() opens each file with SourceReader, skips catalog
 * tables and refused or repeated target names, and imports each remaining table through
 * TableImport, forwarding row counts to the caller's progress callback.
 */
#include "ForeignCopy.h"

#include "import/SourceError.h"
#include "import/SourceReader.h"
#include "import/TableImport.h"
#include "platform/DbError.h"

#include <QDir>
#include <QFileInfo>

namespace vek {

ForeignCopy::ForeignCopy(const QString &sourcePath) : m_source(sourcePath) {}

QString ForeignCopy::libraryPath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("browse.vek"));
}

std::optional<QStringList> ForeignCopy::load(TDModule &db, const Progress &progress)
{
    if (!m_dir.isValid())
        throw DbError(QStringLiteral("不能建立临时文件夹：") + m_dir.errorString());
    // A folder of dBase tables is browsed as the tables of its .dbf files.
    QStringList files{m_source};
    // Files are taken in name order ignoring case, so when two tables map to the same target name
    // (case ignored), the earlier file's table is kept.
    if (QFileInfo(m_source).isDir()) {
        files.clear();
        const QDir dir(m_source);
        for (const QString &name : dir.entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
            files << dir.filePath(name);
        if (files.isEmpty())
            throw SourceError(m_source, QStringLiteral("文件夹中没有 dBase 数据表（*.dbf）。"));
    }
    QStringList names;
    for (const QString &file : files) {
        const std::unique_ptr<SourceReader> reader = SourceReader::open(file);
        for (const QString &name : TableImport::withoutCatalogNames(reader->tables())) {
            const QString target = TableImport::targetNameForTable(name);
            if (TableImport::isRefusedTarget(target) || names.contains(target, Qt::CaseInsensitive))
                continue;
            const std::unique_ptr<SourceTable> table = reader->table(name);
            bool cancelled = false;
            const auto copied = TableImport::importTable(db, *table, target, true, true, [&](qint64 rows) {
                // An empty progress callback never cancels.
                cancelled = progress && !progress(target, rows);
                return !cancelled;
            });
            if (!copied || cancelled)
                return std::nullopt;
            names << target;
        }
    }
    return names;
}

} // namespace vek
