#include "ForeignCopy.h"

#include "import/SourceError.h"
#include "import/SourceReader.h"
#include "import/TableImport.h"
#include "platform/DbError.h"

#include <QDir>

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
    const std::unique_ptr<SourceReader> reader = SourceReader::open(m_source);
    QStringList names;
    for (const QString &name : TableImport::withoutCatalogNames(reader->tables())) {
        QString target = TableImport::targetNameForTable(name);
        if (TableImport::isRefusedTarget(target) || names.contains(target, Qt::CaseInsensitive))
            continue;
        const std::unique_ptr<SourceTable> table = reader->table(name);
        bool cancelled = false;
        const auto copied = TableImport::importTable(db, *table, target, true, true, [&](qint64 rows) {
            cancelled = progress && !progress(target, rows);
            return !cancelled;
        });
        if (!copied || cancelled)
            return std::nullopt;
        names << target;
    }
    return names;
}

} // namespace vek
