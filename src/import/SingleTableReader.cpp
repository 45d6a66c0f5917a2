/*
 * Presents the file as one table named after it, checked by requireTable() before openTable() is
 * called.
 */
#include "SingleTableReader.h"

#include <QFileInfo>

namespace vek {

QStringList SingleTableReader::tables() const
{
    // completeBaseName keeps inner dots: "a.b.dbf" gives "a.b".
    return {QFileInfo(path()).completeBaseName()};
}

std::unique_ptr<SourceTable> SingleTableReader::table(const QString &name) const
{
    requireTable(name);
    return openTable(name);
}

} // namespace vek
