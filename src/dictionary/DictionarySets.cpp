/*
 * Works on sets of usys_dict rows for the dictionary window: filter turns a set name into a
 * condition with bound values, which count and deleteSet append through where(). createRows builds
 * a resource's rows from the columns of its table, and lookupError tests a lookup definition
 * against the database before it is stored. deleteSet and createRows call requireSystemUser before
 * opening their transaction.
 */
#include "DictionarySets.h"

#include "DictionaryWriter.h"
#include "FieldList.h"

#include "catalog/CatalogTables.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "security/Permissions.h"

namespace vek {

namespace {

QString where(const DictionarySets::Filter &f)
{
    // The all-rows set has no condition, so no WHERE is added and the statement covers the whole
    // table.
    return f.condition.isEmpty() ? QString() : " WHERE " + f.condition;
}

bool hasColumn(const ColumnList &columns, const QString &name)
{
    for (const ColumnInfo &c : columns)
        if (c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

DictionarySets::Filter DictionarySets::filter(const QString &name)
{
    // Set names are tested first, so a resource titled exactly like either of them is read as that
    // set.
    if (name == allRows())
        return {};
    if (name == publicRows())
        return {QStringLiteral("(TableName IS NULL OR TableName = '')"), {}};
    return {QStringLiteral("TableName = :HostTitle"), {{QStringLiteral(":HostTitle"), name}}};
}

QStringList DictionarySets::titles() const
{
    QStringList out;
    Query q(m_db, "SELECT AppTitle FROM usys_system WHERE Flag IN ('0', '1') AND AppTitle IS NOT NULL "
                  "GROUP BY AppTitle ORDER BY " + m_db.dialect().pinyinOrder("AppTitle"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int DictionarySets::count(const QString &name) const
{
    const Filter f = filter(name);
    Query q(m_db);
    q.prepare("SELECT count(*) FROM usys_dict" + where(f));
    q.bind(f.binds);
    q.exec();
    return q.next() ? q.value(0).toInt() : 0;
}

void DictionarySets::requireSystemUser() const
{
    Permissions::require(m_user.isSystemUser());
}

int DictionarySets::deleteSet(const QString &name)
{
    requireSystemUser();
    const Filter f = filter(name);
    Transaction tx(m_db);
    int n = 0;
    {
        Query q(m_db);
        q.prepare("DELETE FROM usys_dict" + where(f));
        q.bind(f.binds);
        q.exec();
        // Read while the query still exists; the block closes it before the commit.
        n = q.numRowsAffected();
    }
    tx.commit();
    return n;
}

int DictionarySets::createRows(const QString &title)
{
    requireSystemUser();
    QString table;
    QVariant fieldList;
    {
        Query q(m_db, "SELECT FirstTable, FirstFieldList FROM usys_system WHERE AppTitle = :TableName "
                      "AND FirstTable <> :HostEmpty ORDER BY id",
                {{":TableName", title}, {":HostEmpty", QString(QLatin1String(""))}});
        // Only the first system row by id with a nonempty FirstTable is used.
        if (!q.next())
            throw DbError(QStringLiteral("资源“%1”没有数据表。").arg(title));
        table = q.value(0).toString().trimmed();
        fieldList = q.value(1);
    }
    const QString actual = m_db.actualTableName(table);
    if (actual.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(table));
    // Exact names of the list, not parts of them.
    const FieldList wanted = fieldList.isNull() ? FieldList() : FieldList(fieldList.toString());
    const SqlDialect &d = m_db.dialect();
    const QString no = d.boolLiteral(false);
    const QString sql = "INSERT INTO usys_dict (TableName, EField, CField, Type, FieldSize, IsDefine, Maxvalue, "
                        "Minvalue, " + d.quoteIdent("IsNull") + ", AutoAdd, isUnique, ChooseInput, Radio, DocFile, Event, "
                        + d.quoteIdent("readonly") + ", CountFlag, fvtSum, fvtAvg, fvtCount, choosegrid) "
                        "VALUES (:HostTitle, :HostField, :HostField, :HostType, :HostSize, 1, 0, 0, "
                        + QStringList(13, no).join(", ") + ")";
    Transaction tx(m_db);
    int written = 0;
    for (const ColumnInfo &c : m_db.columns(actual)) {
        if (!wanted.contains(c.name))
            continue;
        Query::run(m_db, sql,
                   {{":HostTitle", title},
                    {":HostField", c.name},
                    {":HostType", DictionaryWriter::TypeNameFor(c)},
                    {":HostSize", c.size != 0 ? QVariant(c.size) : QVariant(QMetaType::fromType<int>())}});
        ++written;
    }
    tx.commit();
    return written;
}

std::optional<QString> DictionarySets::lookupError(const QString &table, const QString &field,
                                                   const QString &childField, const QString &statement) const
{
    const QString actual = m_db.actualTableName(table.trimmed());
    // A catalog table is refused with the same message as a missing one.
    if (table.trimmed().isEmpty() || actual.isEmpty() || IsCatalogTable(actual))
        return QStringLiteral("数据表不存在: %1").arg(table.trimmed());
    const ColumnList columns = m_db.columns(actual);
    for (const QString &f : {field, childField})
        if (!f.trimmed().isEmpty() && !hasColumn(columns, f))
            return QStringLiteral("字段“%1”不在表“%2”中。").arg(f.trimmed(), actual);
    if (!statement.trimmed().isEmpty()) {
        // Read as a query inside another, so that only one query passes, and no row is read.
        QString inner = statement.trimmed();
        // Trailing semicolons are cut so the statement fits inside the parentheses: "SELECT a FROM
        // t;;" becomes "SELECT a FROM t".
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        try {
            // Building the query runs it; WHERE 1 = 0 keeps it from returning rows, and text the
            // server cannot run as one derived table throws DbError, which is reported with its
            // reason.
            Query q(m_db, "SELECT * FROM (" + inner + ") vek_lookup WHERE 1 = 0");
        } catch (const DbError &e) {
            return WithReason(QStringLiteral("查询语句无效，只能是一条查询。"), e);
        }
    }
    return std::nullopt;
}

} // namespace vek
