/*
 * Looks in the table's folder for a file named like the table but with the given extension,
 * ignoring letter case; the result is empty when there is none.
 */
#include "CompanionFile.h"

#include <QDir>
#include <QFileInfo>

namespace vek {

QString CompanionFile::find(const QString &tablePath, const QString &extension)
{
    const QFileInfo info(tablePath);
    // For orders.v2.dbf and fpt the wanted name is orders.v2.fpt, which also matches
    // ORDERS.V2.FPT.
    const QString wanted = info.completeBaseName() + u'.' + extension;
    const QDir dir = info.absoluteDir();
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

} // namespace vek
