/*
 * Builds Condition values. Each factory quotes the field through the SqlDialect, asks the dialect
 * for engine-specific text, and binds the value under a name from freshParam, so the SQL text and
 * its bindings always travel together. allOf and anyOf join the texts of their parts and merge
 * their bind maps, skipping empty parts. Placeholder names are unique within a process, so merged
 * maps never overwrite each other. An empty condition places no limit on rows, while never()
 * matches none.
 */
#include "Condition.h"

#include "SqlDialect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>

namespace vek {

namespace {

// Each operator text carries its own spaces; the return after the switch gives " = " for any value
// that is not one of the enumerators.
const char *opText(Condition::Op op)
{
    switch (op) {
    case Condition::Op::Eq: return " = ";
    case Condition::Op::Ne: return " <> ";
    case Condition::Op::Lt: return " < ";
    case Condition::Op::Le: return " <= ";
    case Condition::Op::Gt: return " > ";
    case Condition::Op::Ge: return " >= ";
    }
    return " = ";
}

Condition bound(const QString &sqlWithParam, const QString &param, const QVariant &value)
{
    return Condition(sqlWithParam, QVariantMap{{param, value}});
}

} // namespace

QString Condition::freshParam()
{
    // A single counter serves every thread; the pre-increment makes the first name :HostC1, and
    // each later call gets the next number.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral(":HostC%1").arg(++counter);
}

Condition Condition::compare(const SqlDialect &d, const QString &field, Op op, const QVariant &value)
{
    const QString f = d.quoteIdent(field);
    // Only Eq and Ne turn a null into IS NULL or IS NOT NULL; a null with Lt and the other
    // operators is still bound as a value.
    if (value.isNull() && (op == Op::Eq || op == Op::Ne))
        return Condition(f + (op == Op::Eq ? " IS NULL" : " IS NOT NULL"), {});
    const QString p = freshParam();
    return bound(f + opText(op) + p, p, value);
}

Condition Condition::compareNumber(const SqlDialect &d, const QString &field, Op op, double value)
{
    const QString p = freshParam();
    // typedParam lets the dialect mark the placeholder as a number, so the comparison is numeric
    // on every engine.
    return bound(d.quoteIdent(field) + opText(op) + d.typedParam(p, SqlDialect::ValueType::Number), p, value);
}

Condition Condition::equalsIgnoringCase(const SqlDialect &d, const QString &field, const QString &value)
{
    const QString p = freshParam();
    return bound(d.ciEquals(d.quoteIdent(field), p), p, value);
}

Condition Condition::isNull(const SqlDialect &d, const QString &field)
{
    return Condition(d.quoteIdent(field) + " IS NULL", {});
}

Condition Condition::isNullOrEmpty(const SqlDialect &d, const QString &field)
{
    const QString f = d.quoteIdent(field);
    const QString p = freshParam();
    // The empty text is bound like any other value, and the field is compared through asText.
    return Condition("(" + f + " IS NULL OR " + d.asText(f) + " = " + p + ")", QVariantMap{{p, QString("")}});
}

Condition Condition::contains(const SqlDialect &d, const QString &field, const QString &value)
{
    const QString p = freshParam();
    // likeEscape makes % and _ in value literal before the wildcards are added; for example "ab"
    // is bound as "%ab%".
    return bound(d.likeClause(d.quoteIdent(field), p), p, "%" + SqlDialect::likeEscape(value) + "%");
}

Condition Condition::startsWith(const SqlDialect &d, const QString &field, const QString &value)
{
    const QString p = freshParam();
    return bound(d.likeClause(d.quoteIdent(field), p), p, SqlDialect::likeEscape(value) + "%");
}

Condition Condition::inSet(const SqlDialect &d, const QString &field, const QStringList &values)
{
    // An empty list matches no row, so never() is returned instead of building an empty IN list.
    if (values.isEmpty())
        return never();
    const QString f = d.quoteIdent(field);
    const QString p = freshParam();
    // All values go in one parameter as a compact JSON array, such as ["a","b"]; textSet expands
    // it on the engine side.
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
    return bound(d.asText(f) + " IN " + d.textSet(p), p, json);
}

Condition Condition::monthDay(const SqlDialect &d, const QString &field, int month, int day)
{
    const QString f = d.quoteIdent(field);
    const QString pm = freshParam();
    const QString pd = freshParam();
    const QString date = d.asDate(f);
    return Condition("(" + d.monthOf(date) + " = " + pm + " AND " + d.dayOf(date) + " = " + pd + ")",
                     QVariantMap{{pm, month}, {pd, day}});
}

Condition Condition::month(const SqlDialect &d, const QString &field, int month)
{
    const QString p = freshParam();
    return bound(d.monthOf(d.asDate(d.quoteIdent(field))) + " = " + p, p, month);
}

Condition Condition::operator!() const
{
    // The empty condition matches every row, so its negation is never().
    if (isEmpty())
        return never();
    return Condition("NOT (" + m_sql + ")", m_binds);
}

Condition Condition::never()
{
    return Condition(QStringLiteral("1 = 0"), {});
}

// With no non-empty parts, the join gives empty text, which is the empty condition. A single part
// is returned without brackets, and two or more are each bracketed before AND.
Condition Condition::allOf(const QList<Condition> &parts)
{
    QStringList texts;
    QVariantMap binds;
    for (const Condition &c : parts) {
        if (c.isEmpty())
            continue;
        texts << c.m_sql;
        binds.insert(c.m_binds);
    }
    if (texts.size() == 1)
        return Condition(texts.first(), binds);
    for (QString &t : texts)
        t = "(" + t + ")";
    return Condition(texts.join(" AND "), binds);
}

Condition Condition::anyOf(const QList<Condition> &parts)
{
    QStringList texts;
    QVariantMap binds;
    for (const Condition &c : parts) {
        if (c.isEmpty())
            continue;
        // Each part is bracketed even when it stands alone. If every part is empty, the result is
        // the empty condition, which matches every row, not never().
        texts << "(" + c.m_sql + ")";
        binds.insert(c.m_binds);
    }
    if (texts.size() == 1)
        return Condition(texts.first(), binds);
    return Condition(texts.join(" OR "), binds);
}

} // namespace vek
