/*
 * Resolves a table and its fields against the schema and returns them quoted the engine's way. The
 * first constructor asks the engine for the table's spelling and columns; the second takes both as
 * given. field then looks names up in the kept list.
 */
#include "TableNames.h"

#include "platform/DbError.h"
#include "platform/TDModule.h"

namespace vek {

TableNames::TableNames(TDModule &db, const QString &table) : m_db(db)
{
    // The name is trimmed first. An unknown table comes back empty and is refused.
    const QString actual = db.actualTableName(table.trimmed());
    if (actual.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(table));
    m_quotedTable = db.dialect().quoteExactIdent(actual);
    for (const ColumnInfo &c : db.columns(actual))
        m_fields << c.name;
}

TableNames::TableNames(TDModule &db, const QString &actualTable, const QStringList &fields)
    : m_db(db), m_quotedTable(db.dialect().quoteExactIdent(actualTable)), m_fields(fields)
{
}

QString TableNames::field(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const QString &f : m_fields) {
        // Matching ignores case, and the schema's spelling is what gets quoted, so "id" yields a
        // field stored as ID.
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return m_db.dialect().quoteExactIdent(f);
    }
    throw DbError(QStringLiteral("字段不存在: %1").arg(name));
}

} // namespace vek
