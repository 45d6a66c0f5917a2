/*
 * Holds the query-builder state for one table and turns it into a Condition and an ORDER BY text.
 * The constructor fixes the offered fields and counts the records under the window's standing
 * condition, and valueList uses that count to decide whether to list values. Terms added with add,
 * or text given to setTypedExpression, feed condition. Whichever was set last wins, because add
 * and clear drop the typed text.
 */
#include "QueryBuilder.h"

#include "dictionary/FieldDictionary.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/StoredFilter.h"
#include "platform/TDModule.h"
#include "util/WeekDates.h"

namespace vek {

namespace {

QString where(const Condition &c)
{
    // An empty condition adds no WHERE clause at all.
    return c.isEmpty() ? QString() : " WHERE " + c.sql();
}

} // namespace

QList<QueryField> QueryBuilder::offeredFields(TDModule &db, const QString &table, const DictionaryKey &key)
{
    FieldDictionary dict(db);
    QList<QueryField> fields;
    for (const ColumnInfo &c : db.columns(table)) {
        // What cannot be compared, and numbers the engine gives itself, are not offered.
        if (c.autoIncrement || c.kind == ColumnInfo::Kind::Memo || c.kind == ColumnInfo::Kind::Blob
            || c.kind == ColumnInfo::Kind::Other || c.name.compare(QLatin1String("ShareMemo"), Qt::CaseInsensitive) == 0)
            continue;
        const QString caption = dict.GetFieldCaption(key, c.name);
        // A blank caption falls back to the column name.
        fields.append({c.name, caption.trimmed().isEmpty() ? c.name : caption, c.kind});
    }
    return fields;
}

QueryBuilder::QueryBuilder(TDModule &db, const QString &table, Condition rows, const DictionaryKey &key)
    : m_db(db), m_table(table), m_rows(std::move(rows)), m_fields(offeredFields(db, table, key))
{
    Query q(db);
    q.prepare("SELECT count(*) FROM " + db.dialect().quoteIdent(table) + where(m_rows));
    q.bind(m_rows.binds());
    q.exec();
    // When no row comes back the count stays 0.
    if (q.next())
        m_records = q.value(0).toLongLong();
}

const QueryField *QueryBuilder::field(const QString &name) const
{
    for (const QueryField &f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList QueryBuilder::valueList(const QueryField &f) const
{
    // The check uses the count taken at construction, so a big table is refused without running
    // any query.
    if (m_records > kValueListRecords)
        return {};
    const SqlDialect &d = m_db.dialect();
    const QString expr = d.quoteIdent(f.name);
    Query q(m_db);
    q.prepare("SELECT DISTINCT " + expr + " FROM " + d.quoteIdent(m_table) + where(m_rows) + " ORDER BY 1"
              + d.limit(kMaxValues + 1));
    q.bind(m_rows.binds());
    q.exec();
    QStringList values;
    while (q.next()) {
        const QVariant v = q.value(0);
        // NULL is left out of the choices.
        if (v.isNull())
            continue;
        values << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
    }
    return values;
}

QPair<QDate, QDate> QueryBuilder::dateSpan(const QString &choice, const QDate &today)
{
    if (choice == u"本年")
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    if (choice == u"本季度") {
        // Example: August gives (8 − 1) / 3 × 3 + 1 = 7, so the span runs from July 1 to September
        // 30.
        const QDate first(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
        return {first, first.addMonths(3).addDays(-1)};
    }
    if (choice == u"本月") {
        const QDate first(today.year(), today.month(), 1);
        // The span ends the day before the next month's first day, e.g. February 2024 ends on the
        // 29th.
        return {first, first.addMonths(1).addDays(-1)};
    }
    if (choice == u"本周") {
        const WeekSpan w = WeekBounds(today.year(), weekOfDate(today));
        return {w.first, w.last};
    }
    // Any other choice gives the single day today.
    return {today, today};
}

void QueryBuilder::add(QueryTerm term)
{
    // The first term never has a join, and a later term that has none is joined with OR.
    if (m_terms.isEmpty())
        term.join = QueryTerm::Join::None;
    else if (term.join == QueryTerm::Join::None)
        term.join = QueryTerm::Join::Or;
    // The condition is built only for its check: a bad value throws before anything is appended,
    // and the result is discarded.
    QueryTermCondition(m_db.dialect(), term); // refuses a value the field cannot hold
    m_terms.append(std::move(term));
    // Adding a term drops any hand-typed text, so the terms' lines show again.
    m_typed = false;
}

void QueryBuilder::clear()
{
    m_terms.clear();
    m_typed = false;
    m_typedText.clear();
}

QStringList QueryBuilder::sentences() const
{
    QStringList out;
    for (const QueryTerm &t : m_terms)
        out << QueryTermSentence(t);
    return out;
}

QString QueryBuilder::expression() const
{
    if (m_typed)
        return m_typedText;
    QStringList lines;
    for (const QueryTerm &t : m_terms)
        lines << QueryTermLine(t);
    return lines.join('\n');
}

void QueryBuilder::setTypedExpression(const QString &text)
{
    // Text equal to the generated expression does not count as typed, so leaving the editor
    // unchanged keeps the terms in control.
    m_typed = !text.trimmed().isEmpty() && text != expression();
    m_typedText = m_typed ? text : QString();
}

Condition QueryBuilder::condition(const QDate &today) const
{
    if (m_typed) {
        QStringList names;
        for (const QueryField &f : m_fields)
            names << f.name;
        // Only the offered field names are accepted in the typed text.
        return ReadFilterExpression(m_db.dialect(), m_typedText, names, today);
    }
    // AND binds closer than OR, as in the expression the user reads.
    QList<Condition> anyOf;
    QList<Condition> allOf;
    for (const QueryTerm &t : m_terms) {
        // Example: A, AND B, OR C, AND D gives (A AND B) OR (C AND D); each OR closes the current
        // AND group.
        if (t.join == QueryTerm::Join::Or && !allOf.isEmpty()) {
            anyOf << Condition::allOf(allOf);
            allOf.clear();
        }
        allOf << QueryTermCondition(m_db.dialect(), t);
    }
    if (!allOf.isEmpty())
        anyOf << Condition::allOf(allOf);
    return Condition::anyOf(anyOf);
}

QString QueryBuilder::orderBy() const
{
    QStringList parts;
    for (const auto &[name, descending] : m_sort) {
        // Names that are not among the offered fields are dropped silently; the rest are quoted as
        // the sort gives them.
        if (!field(name))
            continue;
        parts << m_db.dialect().quoteIdent(name) + (descending ? QStringLiteral(" DESC") : QString());
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace vek
