/*
 * Reads rows of the system catalog table by id, or all of them, into name-addressed rows.
 * Requested column names are matched against the catalog definition before any SQL is built. Only
 * the catalog's own spelling, quoted by the dialect, reaches the statement text. Each row keeps
 * the record's field names and values side by side, and lookups by name ignore case.
 */
#include "SystemRow.h"

#include "CatalogTables.h"

#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QSqlRecord>
#include <algorithm>

namespace vek {

namespace {

// The select list for columns, each checked against the catalog's definition and
// quoted as the catalog spells it.
QString selectList(const SqlDialect &d, const QStringList &columns)
{
    // Lookup is case-insensitive but the output uses the catalog's spelling; for example, "FLAG"
    // is emitted as the quoted catalog name.
    const QList<CatalogColumn> &known = CatalogDefinition(CatalogTable::System).columns;
    QStringList out;
    for (const QString &c : columns) {
        const auto it = std::find_if(known.begin(), known.end(),
                                     [&](const CatalogColumn &k) { return k.name.compare(c, Qt::CaseInsensitive) == 0; });
        if (it == known.end())
            throw DbError(QStringLiteral("字段不存在: %1").arg(c));
        out << d.quoteIdent(it->name);
    }
    // An empty column list would give "SELECT  FROM", so it is refused before building SQL.
    if (out.isEmpty())
        throw DbError(QStringLiteral("没有要读的字段"));
    return out.join(QStringLiteral(", "));
}

QList<SystemRow> readRows(TDModule &db, const QStringList &columns, const QString &where, Binds binds)
{
    const SqlDialect &d = db.dialect();
    // where is appended directly and must begin with a space or be empty. Ordering by id gives
    // readAll its id order.
    Query q(db, "SELECT " + selectList(d, columns) + " FROM " + d.quoteIdent(CatalogName(CatalogTable::System)) + where
                    + " ORDER BY " + d.quoteIdent(QStringLiteral("id")),
            binds);
    QList<SystemRow> rows;
    while (q.next())
        rows << SystemRow(q.record());
    return rows;
}

} // namespace

SystemRow::SystemRow(const QSqlRecord &record)
{
    // Names and values are kept at matching positions; indexOf relies on this pairing.
    for (int i = 0; i < record.count(); ++i) {
        m_columns << record.fieldName(i);
        m_values << record.value(i);
    }
}

std::optional<SystemRow> SystemRow::read(TDModule &db, int id, const QStringList &columns)
{
    // The id is bound as :HostId rather than written into the text.
    const QList<SystemRow> rows = readRows(db, columns, " WHERE " + db.dialect().quoteIdent(QStringLiteral("id")) + " = :HostId",
                                           {{":HostId", id}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<SystemRow> SystemRow::readAll(TDModule &db, const QStringList &columns, Rows rows)
{
    const QString flag = db.dialect().quoteIdent(QStringLiteral("Flag"));
    // Under SQL comparison rules, a NULL Flag also fails "<> ''", so Resources keeps only
    // non-empty, non-NULL kinds.
    return readRows(db, columns, rows == Rows::Resources ? " WHERE " + flag + " <> ''" : QString(), {});
}

int SystemRow::indexOf(const QString &column) const
{
    // Linear scan with case-insensitive match; with duplicate names, the first wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant SystemRow::value(const QString &column) const
{
    const int i = indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("字段不存在: %1").arg(column));
    return m_values.at(i);
}

} // namespace vek
