/*
 * Turns dictionary rows into dependent-list rules and runs each rule's lookup. read reduces the
 * rows from DictionaryRows to one rule per chosen-in field. values builds a quoted,
 * parameter-bound DISTINCT query against the rule's table. forComboBox and forEdit decide what the
 * dependent control does with the result. Column names are matched to the schema without regard to
 * case, so the query always uses the schema's own spelling.
 */
#include "DependentLists.h"

#include "ChoiceItems.h"

#include "dictionary/DictionaryRows.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek::DependentLists {

namespace {

// The column's name as the schema spells it; throws DbError when the table lacks it.
QString schemaColumn(const ColumnList &columns, const QString &table, const QString &name)
{
    // The name is trimmed and case is ignored, so " code " finds a column spelled "CODE"; the
    // first matching column wins.
    for (const ColumnInfo &c : columns) {
        if (c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return c.name;
    }
    throw DbError(QStringLiteral("字段不存在: %1.%2").arg(table, name));
}

} // namespace

QList<DependentRule> read(TDModule &db, const DictionaryKey &key)
{
    QList<DependentRule> out;
    QStringList seen;
    // Rows are taken in the order load returns them, so a field's earliest row is the one that
    // becomes its rule.
    const DictionaryRows rows = DictionaryRows::load(db, key, true);
    for (const DictionaryRow &r : rows.rows()) {
        const DependentRule rule{r.field, r.text("FromTable"), r.text("FromFieldName"), r.text("childField"),
                                 r.text("RField")};
        // A row also makes no rule when its chosen-in field is empty; duplicates are compared
        // without regard to case.
        if (rule.field.isEmpty() || rule.dependentField.isEmpty() || rule.childColumn.isEmpty()
            || seen.contains(rule.field, Qt::CaseInsensitive))
            continue;
        seen << rule.field;
        out << rule;
    }
    return out;
}

QStringList values(TDModule &db, const DependentRule &rule, const QString &chosen)
{
    const QString table = db.actualTableName(rule.fromTable.trimmed());
    if (table.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(rule.fromTable));
    const ColumnList columns = db.columns(table);
    // With "code,name" and chosen "01|North", split yields an item, so the column is "code" and
    // the value "01". A plain "North" uses "name" and is bound untrimmed.
    const int comma = rule.fromFieldName.indexOf(',');
    const auto item = ChoiceItems::split(chosen);
    QString column = rule.fromFieldName;
    if (comma >= 0)
        column = item ? rule.fromFieldName.left(comma) : rule.fromFieldName.mid(comma + 1);
    const QString value = item ? item->code.trimmed() : chosen;

    const SqlDialect &d = db.dialect();
    // Both the child column and the source column pass through schemaColumn, so a missing column
    // throws before any query runs.
    const QString child = d.quoteExactIdent(schemaColumn(columns, table, rule.childColumn));
    Query q(db,
            "SELECT DISTINCT " + child + " FROM " + d.quoteExactIdent(table) + " WHERE "
                + d.quoteExactIdent(schemaColumn(columns, table, column)) + " = :HostField ORDER BY " + child,
            {{":HostField", value}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

DependentUpdate forComboBox(const QStringList &values)
{
    DependentUpdate u{values, std::nullopt};
    // None or several values leave value unset, so the field keeps what it holds.
    if (values.size() == 1)
        u.value = values.first();
    return u;
}

DependentUpdate forEdit(const QStringList &values)
{
    DependentUpdate u;
    if (!values.isEmpty())
        u.value = values.first();
    return u;
}

} // namespace vek::DependentLists
