/*
 * Builds and runs one grouped query over one table for a cross table, and keeps the user's choice
 * of grouping fields and aggregates in a settings-file section named after the table. The
 * constructor reads the column list once, and fields, isSummable and run look names up in it
 * without regard to case. run nests the window's condition inside a subquery aliased T and
 * left-joins one lookup table for each grouping field that has a complete lookup pair. It returns
 * each group's texts together with its aggregate values as doubles, while readSetup and writeSetup
 * round-trip the FieldList, SumList and AutoLoad keys.
 */
#include "CrossTab.h"

#include "dictionary/FieldDictionary.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QDate>

namespace vek {

namespace {

// Memo, Blob and Other columns are left out of the choosable fields; every other kind may group.
bool groups(ColumnInfo::Kind k)
{
    return k != ColumnInfo::Kind::Memo && k != ColumnInfo::Kind::Blob && k != ColumnInfo::Kind::Other;
}

// Splits a stored comma list, trims each item and drops empty ones, so "a, ,b " gives ["a", "b"].
QStringList listOf(const QString &stored)
{
    QStringList out;
    for (const QString &item : stored.split(','))
        if (!item.trimmed().isEmpty())
            out << item.trimmed();
    return out;
}

// Dates become ISO text so that group keys do not depend on the locale; other values use
// QVariant's own text conversion.
QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

} // namespace

QString CrossAggregate::text() const
{
    // The function is always written in lower case, so parsing this text gives back an equal
    // aggregate.
    return (kind == Kind::Sum ? QStringLiteral("sum(") : QStringLiteral("count(")) + field + ')';
}

// Example: "Sum( score )" has open = 3, so fn is "sum" and mid(4, 12 - 3 - 2 = 7) trimmed gives
// field "score". "COUNT(x)" is accepted because fn is lowered, while "max(x)" and "count()" give
// nothing.
std::optional<CrossAggregate> CrossAggregate::parse(const QString &entry)
{
    const QString t = entry.trimmed();
    const qsizetype open = t.indexOf('(');
    if (open < 0 || !t.endsWith(')'))
        return std::nullopt;
    const QString fn = t.left(open).trimmed().toLower();
    const QString field = t.mid(open + 1, t.size() - open - 2).trimmed();
    if (field.isEmpty() || (fn != u"sum" && fn != u"count"))
        return std::nullopt;
    return CrossAggregate{fn == u"sum" ? Kind::Sum : Kind::Count, field};
}

CrossTab::CrossTab(TDModule &db, const QString &table, Condition rows, const DictionaryKey &key)
    : m_db(db), m_table(table), m_rows(std::move(rows)), m_key(key), m_columns(db.columns(table))
{
}

// The returned pointer points into m_columns, which is filled once in the constructor, so it stays
// valid while this object lives.
const ColumnInfo *CrossTab::column(const QString &name) const
{
    for (const ColumnInfo &c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList CrossTab::fields() const
{
    QStringList out;
    for (const ColumnInfo &c : m_columns)
        if (groups(c.kind))
            out << c.name;
    return out;
}

bool CrossTab::isSummable(const QString &field) const
{
    const ColumnInfo *c = column(field);
    return c && c->isNumeric();
}

CrossSetup CrossTab::readSetup(const IniFile &ini, const QString &table)
{
    CrossSetup s;
    s.outputs = listOf(ini.value(table, QStringLiteral("FieldList")));
    for (const QString &entry : listOf(ini.value(table, QStringLiteral("SumList"))))
        if (const auto a = CrossAggregate::parse(entry))
            s.aggregates << *a;
    return s;
}

bool CrossTab::autoLoad(const IniFile &ini, const QString &table)
{
    // true is passed as the fallback, so a section without an AutoLoad key reads as true.
    return ini.boolValue(table, QStringLiteral("AutoLoad"), true);
}

bool CrossTab::writeSetup(IniFile &ini, const QString &table, const CrossSetup &setup, bool autoLoad)
{
    QStringList sums;
    for (const CrossAggregate &a : setup.aggregates)
        sums << a.text();
    // The writes short-circuit: once one of them fails, the later keys are not written and false
    // is returned.
    return ini.setValue(table, QStringLiteral("FieldList"), setup.outputs.join(','))
           && ini.setValue(table, QStringLiteral("SumList"), sums.join(','))
           && ini.setBool(table, QStringLiteral("AutoLoad"), autoLoad);
}

CrossResult CrossTab::run(const CrossSetup &setup) const
{
    if (setup.outputs.isEmpty())
        throw DbError(QStringLiteral("要输出的字段不能为空!"));
    if (setup.aggregates.isEmpty())
        throw DbError(QStringLiteral("没有选择统计字段!"));
    const SqlDialect &d = m_db.dialect();
    FieldDictionary dict(m_db);
    QStringList shown, joins;
    // Join aliases are numbered T1, T2 and so on, so each lookup table gets its own alias, apart
    // from the subquery's T.
    int k = 0;
    for (const QString &f : setup.outputs) {
        const ColumnInfo *c = column(f);
        if (!c)
            throw DbError(QStringLiteral("数据表%1没有字段%2").arg(m_table, f));
        const QString field = "T." + d.quoteIdent(c->name);
        const auto pair = dict.GetLookupPair(m_key, c->name);
        // A pair is joined only when it names a table, a code column and a name column; any other
        // field groups by its raw value.
        if (pair && !pair->table.isEmpty() && !pair->codeColumn.isEmpty() && !pair->nameColumn.isEmpty()) {
            // The lookup's name stands for the code; a code without a name row shows itself.
            const QString alias = QStringLiteral("T%1").arg(++k);
            // Both sides go through asText, so a numeric code can still match a text code column.
            // LEFT OUTER keeps the rows whose code has no lookup row.
            joins << " LEFT OUTER JOIN " + d.quoteIdent(pair->table) + ' ' + alias + " ON " + d.asText(field) + " = "
                         + d.asText(alias + '.' + d.quoteIdent(pair->codeColumn));
            shown << "COALESCE(" + d.asText(alias + '.' + d.quoteIdent(pair->nameColumn)) + ", " + d.asText(field) + ")";
        } else {
            shown << field;
        }
    }
    QStringList aggregates;
    for (const CrossAggregate &a : setup.aggregates) {
        const ColumnInfo *c = column(a.field);
        if (!c)
            throw DbError(QStringLiteral("数据表%1没有字段%2").arg(m_table, a.field));
        // count accepts a field of any kind, but sum accepts only a numeric one.
        if (a.kind == CrossAggregate::Kind::Sum && !c->isNumeric())
            throw DbError(QStringLiteral("字段%1不是数字，不能求和").arg(a.field));
        // The column's own stored name is quoted and qualified with T, not the spelling the setup
        // gave.
        aggregates << (a.kind == CrossAggregate::Kind::Sum ? "sum(" : "count(") + ("T." + d.quoteIdent(c->name)) + ')';
    }
    // The window's condition names the table's columns unqualified: it runs inside.
    QString from = "(SELECT * FROM " + d.quoteIdent(m_table);
    if (!m_rows.isEmpty())
        from += " WHERE " + m_rows.sql();
    from += ") T";
    // GROUP BY and ORDER BY repeat the shown expressions, so groups form and sort by the lookup
    // name where one is joined. For example, outputs [class] with sum(score) gives SELECT T.class,
    // sum(T.score) FROM (SELECT * FROM table WHERE …) T GROUP BY T.class ORDER BY T.class.
    const QString sql = "SELECT " + shown.join(", ") + ", " + aggregates.join(", ") + " FROM " + from + joins.join(QString())
                        + " GROUP BY " + shown.join(", ") + " ORDER BY " + shown.join(", ");
    Query q(m_db);
    q.prepare(sql);
    // Only the subquery's WHERE holds placeholders, so the window's binds are the only values the
    // statement needs.
    q.bind(m_rows.binds());
    q.exec();
    CrossResult r;
    r.dimensions = setup.outputs;
    for (const CrossAggregate &a : setup.aggregates)
        r.measures << a.text();
    // Each result row holds n dimension columns followed by m aggregate columns, in the order of
    // shown and aggregates.
    const int n = int(shown.size());
    const int m = int(aggregates.size());
    while (q.next()) {
        QStringList key;
        for (int i = 0; i < n; ++i)
            key << textOf(q.value(i));
        QVector<double> values(m);
        for (int i = 0; i < m; ++i)
            values[i] = q.value(n + i).toDouble();
        r.keys << key;
        r.values << values;
    }
    return r;
}

} // namespace vek
